#pragma once
// "MultiRange" checker: a value is in range when one of its sub-checkers accepts it. An
// inverted sub-checker (a range that excludes) settles the question only when it is the only
// one. Has no storages of its own; owns its sub-checkers, in definition order.

#include <cstdint>
#include <memory>
#include <vector>

#include "kv/hartcmds/variables/CHartRangeChecker.h"

class CMultiRangeChecker : public CHartRangeChecker {
public:
    CMultiRangeChecker();
    CMultiRangeChecker(const CMultiRangeChecker& source);
    ~CMultiRangeChecker() override;

    // The range text; without one, the sub-checkers' descriptions, one a line.
    std::string RangeErrorStr() const override;
    std::unique_ptr<CRangeChecker> Clone(CKvVariable* parent) const override;
    void Parent(CKvVariable* parent) override;
    std::string RangeStr() const override;
    bool IsValueOutOfRange(const char* text) override;

    // Takes the sub-checker over; it gets this checker's parent.
    void AddRangeChecker(std::unique_ptr<CRangeChecker> checker);
    std::size_t GetRangeCheckerCount() const { return m_checkers.size(); }

private:
    std::vector<std::unique_ptr<CRangeChecker>> m_checkers;
};
