#pragma once
// "StandardArray" checker: bounds per element, element i of the value against element i of
// the minimum and of the maximum. Only inclusive bounds are supported: with Inclusive other
// than 1 a whole value is out of range. An index at or beyond the bounds' element count is out
// of range; nothing is read past the bounds.

#include <cstdint>
#include <memory>

#include "kv/hartcmds/variables/CHartRangeChecker.h"

class CRangeCheckerArray : public CHartRangeChecker {
public:
    CRangeCheckerArray(std::int32_t type, std::int32_t count);
    CRangeCheckerArray(const CRangeCheckerArray& source);
    ~CRangeCheckerArray() override;

    // One line "[i] must be between min and max." per element of the minimum.
    std::string RangeErrorStr() const override;
    std::string RangeErrorStr(std::int32_t index) const override;
    bool IsValueOutOfRangeAt(const char* text, std::int32_t index) override;
    std::unique_ptr<CRangeChecker> Clone(CKvVariable* parent) const override;
    std::string RangeStr() const override;
    bool IsValueOutOfRange(const char* text) override;

private:
    // Elements both bounds hold.
    std::int32_t BoundCount() const;
    // Element index of the value against element index of the bounds; out when a bound lacks
    // the element.
    bool IsElementOutside(std::int32_t valueIndex, std::int32_t boundIndex) const;
};
