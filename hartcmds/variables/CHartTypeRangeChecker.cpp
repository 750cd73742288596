/*
 * Limits a value to what its HART type can hold. The constructor lets the base build the storages,
 * then asks CKvHartVariable for the type's smallest and largest value and enters them as text.
 * RangeErrorStr words the failure, and RangeStr gives the same text.
 */
#include "kv/hartcmds/variables/CHartTypeRangeChecker.h"

#include "kv/hartcmds/values/CVarValue.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/platform/KvVariant.h"

namespace {

// A limit as the text the bound storage reads; false when the type has none.
bool LimitText(const KvVariant& limit, std::string& text) {
    KvVariant asText;
    // A limit that cannot be turned into text counts as no limit, like an empty one; text is then
    // left untouched.
    if (limit.Type() == VT_EMPTY || FAILED(KvVariantChangeType(asText, limit, VT_BSTR))) {
        return false;
    }
    text = asText.Bstr();
    return true;
}

}  // namespace

CHartTypeRangeChecker::CHartTypeRangeChecker(std::int32_t type, std::int32_t count)
    : CHartRangeChecker(type, count) {
    KvVariant limit;
    std::string text;
    CKvHartVariable::GetMinValueForType(type, limit);
    if (LimitText(limit, text)) {
        UpdateMinValue(text.c_str());
    } else {
        m_minValue.reset();  // a type without limits tests none
    }
    CKvHartVariable::GetMaxValueForType(type, limit);
    if (LimitText(limit, text)) {
        UpdateMaxValue(text.c_str());
    } else {
        m_maxValue.reset();
    }
}

CHartTypeRangeChecker::CHartTypeRangeChecker(const CHartTypeRangeChecker& source)
    : CHartRangeChecker(source) {}

CHartTypeRangeChecker::~CHartTypeRangeChecker() = default;

std::string CHartTypeRangeChecker::RangeErrorStr() const {
    // The first match wins: a text set for this checker, then too many values in the last
    // conversion, then the float wording, then the standard one. RangeStr therefore also depends
    // on the last conversion.
    if (!m_rangeStr.empty()) {
        return m_rangeStr;
    }
    if (LastConversionHadTooMany()) {
        return TooManyStr();
    }
    if (m_parent != nullptr && m_parent->GetVariantType() == VT_R4) {
        return "must be within the range of the float data type";
    }
    return StandardRangeErrorStr();
}

std::unique_ptr<CRangeChecker> CHartTypeRangeChecker::Clone(CKvVariable* parent) const {
    return CloneAs(*this, parent);
}

std::string CHartTypeRangeChecker::RangeStr() const {
    return RangeErrorStr();
}
