#pragma once
// "TypeRange" checker: the standard test with the limits of the HART type as its bounds. A
// variable without an enabled checker is tested with a temporary one of these.

#include <cstdint>
#include <memory>

#include "kv/hartcmds/variables/CHartRangeChecker.h"

class CHartTypeRangeChecker : public CHartRangeChecker {
public:
    CHartTypeRangeChecker(std::int32_t type, std::int32_t count);
    CHartTypeRangeChecker(const CHartTypeRangeChecker& source);
    ~CHartTypeRangeChecker() override;

    std::string RangeErrorStr() const override;
    std::unique_ptr<CRangeChecker> Clone(CKvVariable* parent) const override;
    std::string RangeStr() const override;
};
