#pragma once
// "DeviceIDTmr" checker: eight decimal digits yywwxxxx (year 01..16, week 01..54, sequence
// 0001..9999). Years from 17 on are refused by design.

#include <cstdint>
#include <memory>

#include "kv/hartcmds/variables/CKvDeviceIDChecker.h"

class CKvTmrDeviceIDChecker : public CKvDeviceIDChecker {
public:
    CKvTmrDeviceIDChecker(std::int32_t type, std::int32_t count);
    CKvTmrDeviceIDChecker(const CKvTmrDeviceIDChecker& source);
    ~CKvTmrDeviceIDChecker() override;

    std::string RangeErrorStr() const override;
    std::unique_ptr<CRangeChecker> Clone(CKvVariable* parent) const override;
    std::string RangeStr() const override;
    bool IsValueOutOfRange(const char* text) override;
};
