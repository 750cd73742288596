/*
 * Decides whether a text lies between a minimum and a maximum by converting it into a temporary
 * storage and comparing its elements with the bounds as doubles. The temporary storage keeps its
 * state after the check, and the error texts read it to tell an overlong array from a value
 * outside the bounds. They therefore belong to the latest conversion and should be fetched before
 * another text is checked. A range text of its own, when set, replaces the generated messages.
 */
#include "kv/hartcmds/variables/CRangeChecker.h"

#include <string>

#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/values/CVarValue.h"
#include "variables/StorageHelpers.h"

using kv::hartcmds::StringPrintf;

CRangeChecker::CRangeChecker() = default;

// Takes nothing over from the source: a copy made here starts from the defaults of the members.
CRangeChecker::CRangeChecker(const CRangeChecker&) {}

CRangeChecker::~CRangeChecker() = default;

std::string CRangeChecker::RangeErrorStr() const {
    return StandardRangeErrorStr();
}

std::string CRangeChecker::RangeErrorStr(std::int32_t) const {
    return RangeErrorStr();
}

// The index is ignored because one pair of bounds serves every element; a checker with bounds per
// element overrides this.
bool CRangeChecker::IsValueOutOfRangeAt(const char* text, std::int32_t) {
    return IsValueOutOfRange(text);
}

std::unique_ptr<CRangeChecker> CRangeChecker::Clone(CKvVariable* parent) const {
    return CloneAs(*this, parent);
}

std::string CRangeChecker::RangeTextOr(const std::string& generated) const {
    return m_rangeStr.empty() ? generated : m_rangeStr;
}

void CRangeChecker::Parent(CKvVariable* parent) {
    m_parent = parent;
}

std::string CRangeChecker::RangeStr() const {
    return RangeErrorStr();
}

// With inclusive bounds 1 to 5, the text 3 is inside and gives false, or true when the checker is
// inverted.
bool CRangeChecker::IsValueOutOfRange(const char* text) {
    if (!ConvertTempValue(text)) {
        return true;  // whatever the invert setting
    }
    const bool out = IsTempOutsideBounds();
    return IsInverted() ? !out : out;
}

// A null or empty text is refused before Update, so the temporary storage still holds the state of
// the conversion before it.
bool CRangeChecker::ConvertTempValue(const char* text) {
    if (text == nullptr || *text == '\0' || !m_tempValue) {
        return false;
    }
    m_tempValue->Update(text);
    return !m_tempValue->LastUpdateRefused();
}

// Needs a temporary storage, which a successful ConvertTempValue guarantees. A missing or
// unreadable bound leaves its side open, and the first element outside decides for the whole
// value. Unless m_inclusive is 1 the bounds themselves are outside: 5 fails against a maximum of
// 5.
bool CRangeChecker::IsTempOutsideBounds() const {
    double minimum = 0.0;
    double maximum = 0.0;
    const bool hasMin = m_minValue && m_minValue->GetElementAsDouble(0, minimum);
    const bool hasMax = m_maxValue && m_maxValue->GetElementAsDouble(0, maximum);
    const std::int32_t count = m_tempValue->GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        double value = 0.0;
        if (!m_tempValue->GetElementAsDouble(i, value)) {
            return true;
        }
        // Written as "inside" so that a NaN, which compares false both ways, is outside.
        const bool inside = m_inclusive == 1
                                ? (!hasMin || minimum <= value) && (!hasMax || value <= maximum)
                                : (!hasMin || minimum < value) && (!hasMax || value < maximum);
        if (!inside) {
            return true;
        }
    }
    return false;
}

bool CRangeChecker::LastConversionHadTooMany() const {
    return m_tempValue && m_tempValue->HasTooMany();
}

std::string CRangeChecker::TooManyStr() const {
    const std::int32_t capacity = m_tempValue ? m_tempValue->GetCapacity() : 0;
    // The message says "less than", hence the added one: a capacity of 4 gives "less than 5
    // entries", so 4 are still allowed.
    return StringPrintf("array must contain less than %d entries.", capacity + 1);
}

std::string CRangeChecker::StandardRangeErrorStr() const {
    if (!m_rangeStr.empty()) {
        return m_rangeStr;
    }
    if (LastConversionHadTooMany()) {
        return TooManyStr();
    }
    return StringPrintf("must be between %s and %s.", MinValueAsString(nullptr).c_str(),
                        MaxValueAsString(nullptr).c_str());
}

void CRangeChecker::UpdateTempValue(const char* text) {
    if (m_tempValue) {
        m_tempValue->Update(text != nullptr ? text : "");
    }
}

void CRangeChecker::UpdateMinValue(const char* text) {
    if (m_minValue) {
        m_minValue->Update(text != nullptr ? text : "");
    }
}

void CRangeChecker::UpdateMaxValue(const char* text) {
    if (m_maxValue) {
        m_maxValue->Update(text != nullptr ? text : "");
    }
}

std::string CRangeChecker::MinValueAsString(const char* format) const {
    return m_minValue ? m_minValue->AsString(format) : std::string();
}

std::string CRangeChecker::MaxValueAsString(const char* format) const {
    return m_maxValue ? m_maxValue->AsString(format) : std::string();
}

void CRangeChecker::SetAsStringFormat(const char* format) {
    // The format goes to all three storages, so that entered values and the bounds in messages
    // keep the same notation.
    for (auto* storage : {m_tempValue.get(), m_minValue.get(), m_maxValue.get()}) {
        if (storage != nullptr) {
            kv::hartcmds::ApplyDisplayFormat(*storage, format);
        }
    }
}

void CRangeChecker::ResizeVarValue(std::int32_t count) {
    if (m_tempValue) {
        m_tempValue->Resize(count);
    }
}

bool CRangeChecker::IsValueGreater(const void* value) const {
    return m_maxValue && value != nullptr && !m_maxValue->IsLess(value);
}
