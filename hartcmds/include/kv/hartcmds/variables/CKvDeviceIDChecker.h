#pragma once
// "DeviceID" checker: a device identification number written as seven decimal digits yywwxxx
// (year 09..99, week 01..54, sequence 001..999), within the limits of the HART type.

#include <cstdint>
#include <memory>

#include "kv/hartcmds/variables/CHartTypeRangeChecker.h"

class CKvDeviceIDChecker : public CHartTypeRangeChecker {
public:
    CKvDeviceIDChecker(std::int32_t type, std::int32_t count);
    CKvDeviceIDChecker(const CKvDeviceIDChecker& source);
    ~CKvDeviceIDChecker() override;

    std::string RangeErrorStr() const override;
    std::unique_ptr<CRangeChecker> Clone(CKvVariable* parent) const override;
    std::string RangeStr() const override;
    bool IsValueOutOfRange(const char* text) override;

protected:
    // The layout of the number: digits of the text, and the ranges of its three fields.
    struct Layout {
        std::size_t digits;
        std::uint32_t yearDivisor;  // v / yearDivisor is the year
        std::uint32_t weekDivisor;  // (v % yearDivisor) / weekDivisor is the week
        std::uint32_t minYear;
        std::uint32_t maxYear;
        std::uint32_t maxSequence;  // v % weekDivisor is the sequence, from 1
    };
    bool IsOutOfLayout(const char* text, const Layout& layout);
};
