#pragma once
// "Date" checker: a text is a date when the HART date reader finds a valid day, month and
// year in it. Element by element (day, month, year) it tests the day against 1..31 and the
// month against 1..12 by setting its own bounds, and the year only for being a number.

#include <cstdint>
#include <memory>

#include "kv/hartcmds/variables/CHartRangeChecker.h"

class CHartDateChecker : public CHartRangeChecker {
public:
    CHartDateChecker(std::int32_t type, std::int32_t count);
    CHartDateChecker(const CHartDateChecker& source);
    ~CHartDateChecker() override;

    std::string RangeErrorStr() const override;
    bool IsValueOutOfRangeAt(const char* text, std::int32_t index) override;
    std::unique_ptr<CRangeChecker> Clone(CKvVariable* parent) const override;
    std::string RangeStr() const override;
    bool IsValueOutOfRange(const char* text) override;
};
