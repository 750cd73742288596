#pragma once
// A variable frame that hands the request out as a pointer and a count instead of a request
// array.

#include <cstdint>

#include "kv/hartcmds/commands/CHartDataFrameVariable.h"

class CHartDataFrameVariableDTM : public CHartDataFrameVariable {
public:
    CHartDataFrameVariableDTM();
    ~CHartDataFrameVariableDTM() override;

    // Takes an open bit-map byte in and fixes the request length; writes no count byte and
    // builds no array.
    void CreateSafeReqDataArray() override;
    // The data count of the finalised request (modulo 256; 0 before finalising) and its bytes
    // after the count byte.
    void GetRqstPacket(std::uint8_t* count, const std::uint8_t** data) const;
};
