/*
 * Checks arrays whose elements have bounds of their own: element i of the minimum and maximum
 * storages limits element i of the value. A text for the whole array and a text for a single
 * element take separate entry points, but both convert into the temporary storage and share one
 * comparison. The error texts follow the same split, with one line per element or the bounds of
 * the element asked for.
 */
#include "kv/hartcmds/variables/CRangeCheckerArray.h"

#include <algorithm>

#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/values/CVarValue.h"
#include "variables/StorageHelpers.h"

using kv::hartcmds::StringPrintf;

CRangeCheckerArray::CRangeCheckerArray(std::int32_t type, std::int32_t count) {
    CreateValues(type, count, true);
}

CRangeCheckerArray::CRangeCheckerArray(const CRangeCheckerArray& source)
    : CHartRangeChecker(source) {}

CRangeCheckerArray::~CRangeCheckerArray() = default;

// The smaller count wins, so an index below it can be read from both storages: 4 minimums and 3
// maximums give 3. A result above zero also proves that both storages exist, which the callers
// rely on before they use them.
std::int32_t CRangeCheckerArray::BoundCount() const {
    if (!m_minValue || !m_maxValue) {
        return 0;
    }
    return std::min(m_minValue->GetCount(), m_maxValue->GetCount());
}

// Does not test the storages for null; callers must have converted a text and taken boundIndex
// from below BoundCount. The negated comparison puts a NaN outside.
bool CRangeCheckerArray::IsElementOutside(std::int32_t valueIndex, std::int32_t boundIndex) const {
    double value = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    if (!m_tempValue->GetElementAsDouble(valueIndex, value) ||
        !m_minValue->GetElementAsDouble(boundIndex, minimum) ||
        !m_maxValue->GetElementAsDouble(boundIndex, maximum)) {
        return true;
    }
    return !(minimum <= value && value <= maximum);
}

bool CRangeCheckerArray::IsValueOutOfRange(const char* text) {
    if (!ConvertTempValue(text) || m_inclusive != 1) {
        return true;
    }
    const std::int32_t bounds = BoundCount();
    bool out = false;
    if (m_tempValue->GetCount() >= bounds) {
        // Stops at the first element outside. With bounds 0 to 10 and 5 to 15, the values 3 and 4
        // fail at the second element.
        for (std::int32_t i = 0; i < bounds && !out; ++i) {
            out = IsElementOutside(i, i);
        }
    }
    return IsInverted() ? !out : out;
}

bool CRangeCheckerArray::IsValueOutOfRangeAt(const char* text, std::int32_t index) {
    if (!ConvertTempValue(text) || m_tempValue->GetCount() > 1) {
        return true;
    }
    if (index < 0 || index >= BoundCount()) {
        return true;  // no bounds for this element
    }
    if (m_inclusive != 1) {
        return IsInverted();
    }
    // The text holds one element, so its value sits at index 0 of the temporary storage while its
    // bounds sit at index.
    const bool out = IsElementOutside(0, index);
    return IsInverted() ? !out : out;
}

std::string CRangeCheckerArray::RangeErrorStr() const {
    if (!m_rangeStr.empty()) {
        return m_rangeStr;
    }
    if (LastConversionHadTooMany()) {
        return TooManyStr();
    }
    std::string text;
    const std::int32_t lines = m_minValue ? m_minValue->GetCount() : 0;
    for (std::int32_t i = 0; i < lines; ++i) {
        if (i > 0) {
            text += '\n';
        }
        text += StringPrintf("[%d] must be between %s and %s.", i,
                             m_minValue->AsStringAt(i, nullptr).c_str(),
                             m_maxValue ? m_maxValue->AsStringAt(i, nullptr).c_str() : "");
    }
    return text;
}

std::string CRangeCheckerArray::RangeErrorStr(std::int32_t index) const {
    if (!m_rangeStr.empty()) {
        return m_rangeStr;
    }
    if (LastConversionHadTooMany()) {
        return TooManyStr();
    }
    if (index < 0 || index >= BoundCount()) {
        // Without bounds for this index, the overload without an argument lists the ranges of all
        // elements instead.
        return RangeErrorStr();
    }
    return StringPrintf("must be between %s and %s.",
                        m_minValue->AsStringAt(index, nullptr).c_str(),
                        m_maxValue->AsStringAt(index, nullptr).c_str());
}

std::unique_ptr<CRangeChecker> CRangeCheckerArray::Clone(CKvVariable* parent) const {
    return CloneAs(*this, parent);
}

std::string CRangeCheckerArray::RangeStr() const {
    return RangeErrorStr();
}
