#pragma once
// "Ascii" checker of a text sent as plain ASCII: every character passes, only the length (the
// parent's MaxCount) is tested.

#include <cstdint>
#include <memory>

#include "kv/hartcmds/variables/CHartAsciiChecker.h"

class CHartNoCompressAsciiChecker : public CHartAsciiChecker {
public:
    CHartNoCompressAsciiChecker(std::int32_t type, std::int32_t count);
    CHartNoCompressAsciiChecker(const CHartNoCompressAsciiChecker& source);
    ~CHartNoCompressAsciiChecker() override;

    std::string RangeErrorStr() const override;
    std::unique_ptr<CRangeChecker> Clone(CKvVariable* parent) const override;
    std::string RangeStr() const override;
    bool IsValueOutOfRange(const char* text) override;
};
