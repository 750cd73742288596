#pragma once
// "Pressure" checker: the standard test, for a variable whose map holds the pressure units
// variable "PresUnits"; without it the check raises CKvHartException 10003.

#include <cstdint>
#include <memory>

#include "kv/hartcmds/variables/CHartRangeChecker.h"

class CHartPressureRangeChecker : public CHartRangeChecker {
public:
    CHartPressureRangeChecker(std::int32_t type, std::int32_t count);
    CHartPressureRangeChecker(const CHartPressureRangeChecker& source);
    ~CHartPressureRangeChecker() override;

    std::unique_ptr<CRangeChecker> Clone(CKvVariable* parent) const override;
    bool IsValueOutOfRange(const char* text) override;
};
