/*
 * Joins several range checkers into one that accepts a text once a single range accepts it. It
 * owns the checkers added to it and passes its parent on to them, both on adding one and when its
 * own parent changes. Copying clones each range, so the ranges of source and copy can change
 * separately.
 */
#include "kv/hartcmds/variables/CMultiRangeChecker.h"

CMultiRangeChecker::CMultiRangeChecker() = default;

CMultiRangeChecker::CMultiRangeChecker(const CMultiRangeChecker& source)
    : CHartRangeChecker(source) {
    for (const auto& checker : source.m_checkers) {
        m_checkers.push_back(checker->Clone(nullptr));
    }
}

CMultiRangeChecker::~CMultiRangeChecker() = default;

std::string CMultiRangeChecker::RangeErrorStr() const {
    if (!m_rangeStr.empty()) {
        return m_rangeStr;
    }
    // Without a range text of its own the ranges describe themselves.
    std::string text;
    for (const auto& checker : m_checkers) {
        if (!text.empty()) {
            text += '\n';
        }
        text += checker->RangeStr();
    }
    return text;
}

std::unique_ptr<CRangeChecker> CMultiRangeChecker::Clone(CKvVariable* parent) const {
    return CloneAs(*this, parent);
}

void CMultiRangeChecker::Parent(CKvVariable* parent) {
    CRangeChecker::Parent(parent);
    for (auto& checker : m_checkers) {
        checker->Parent(parent);
    }
}

std::string CMultiRangeChecker::RangeStr() const {
    return RangeErrorStr();
}

// With the ranges 1 to 5 and 10 to 20, 12 fails the first, passes the second and returns false; 7
// fails both and returns true. An empty list rejects every text.
bool CMultiRangeChecker::IsValueOutOfRange(const char* text) {
    for (auto& checker : m_checkers) {
        if (checker->IsValueOutOfRange(text)) {
            continue;
        }
        // An excluding range alone says only what it excludes when it is the only range.
        if (!checker->IsInverted() || m_checkers.size() == 1) {
            return false;
        }
    }
    return true;
}

void CMultiRangeChecker::AddRangeChecker(std::unique_ptr<CRangeChecker> checker) {
    if (checker) {
        checker->Parent(m_parent);
        m_checkers.push_back(std::move(checker));
    }
}
