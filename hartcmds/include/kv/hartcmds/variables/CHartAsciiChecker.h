#pragma once
// "Ascii" checker of a text sent as HART packed ASCII: packed ASCII has no lower-case range
// above the letter z and no grave accent, so those characters are refused, and the text may
// not be longer than the parent's MaxCount. Bytes 128 to 255 (parts of UTF-8 characters) pass;
// the device boundary turns them into '?'.

#include <cstdint>
#include <memory>

#include "kv/hartcmds/variables/CHartRangeChecker.h"

class CHartAsciiChecker : public CHartRangeChecker {
public:
    CHartAsciiChecker(std::int32_t type, std::int32_t count);
    CHartAsciiChecker(const CHartAsciiChecker& source);
    ~CHartAsciiChecker() override;

    std::string RangeErrorStr() const override;
    std::unique_ptr<CRangeChecker> Clone(CKvVariable* parent) const override;
    std::string RangeStr() const override;
    bool IsValueOutOfRange(const char* text) override;

protected:
    // The parent's MaxCount; 0 without a parent.
    std::int32_t ParentCount() const;
    // True when text is longer than the parent's MaxCount (never without a parent).
    bool IsTooLong(const char* text) const;
};
