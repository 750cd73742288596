/*
 * Adds named values to a variable through three maps: name to value text, value text to name, and
 * firmware name to value text. Each value text is first stored in the variable and printed back,
 * so that the map keys match what the variable prints later. On entry a name is turned into its
 * value text before the base class stores it; on output the printed value is turned back into its
 * name. Variables with a maximum count of two or more skip this translation when handled as a
 * whole, but not for single elements.
 */
#include "kv/hartcmds/variables/CKvHartVariableEnum.h"

#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/RaiseLogged.h"
#include "kv/hartcmds/values/CVarValue.h"
#include "kv/hartcmds/variables/CRangeChecker.h"
#include "kv/platform/KvVariant.h"

// One switch for all enum variables. When it is on, output shows value texts and IsEnum returns
// false, but names are still accepted as input.
std::atomic<bool> CKvHartVariableEnum::s_valueAsString{false};

CKvHartVariableEnum::CKvHartVariableEnum() {
    EnableRangeCheck(true);
}

CKvHartVariableEnum::CKvHartVariableEnum(const char* name, std::int32_t type, std::int32_t count)
    : CKvHartVariable(name, type, count) {}

CKvHartVariableEnum::CKvHartVariableEnum(const CKvHartVariableEnum& source)
    : CKvHartVariable(source),
      m_names(source.m_names),
      m_labels(source.m_labels),
      m_firmNames(source.m_firmNames) {}

CKvHartVariableEnum& CKvHartVariableEnum::operator=(const CKvHartVariableEnum& source) {
    if (&source == this) {
        return *this;
    }
    AssignMembersFrom(source);
    m_names = source.m_names;
    m_labels = source.m_labels;
    m_firmNames = source.m_firmNames;
    return *this;
}

CKvHartVariableEnum& CKvHartVariableEnum::operator=(const CKvHartVariableEnum* source) {
    if (source == nullptr || source == this) {
        return *this;
    }
    CKvHartVariable::operator=(source);
    ClearEnums();
    // The entries are added again one by one, not copied, so that each value text is printed by
    // this variable's own storage. AddEnumValue also rebuilds m_labels, which is why that map has
    // no loop of its own.
    for (const auto& [firmwareName, value] : source->m_firmNames) {
        AddFirmEnumValue(firmwareName.c_str(), value.c_str());
    }
    for (const auto& [name, value] : source->m_names) {
        AddEnumValue(name.c_str(), value.c_str());
    }
    return *this;
}

CKvHartVariableEnum::~CKvHartVariableEnum() = default;

std::unique_ptr<CKvVariable> CKvHartVariableEnum::Clone() const {
    return std::make_unique<CKvHartVariableEnum>(*this);
}

// ---- lists

std::string CKvHartVariableEnum::StoreCanonical(const char* value) {
    const char* used = value != nullptr ? value : "";
    // The update checks the text itself, except where it stores nothing checkable (no storage)
    // or empties a text: there the value must pass the check all the same. One check, not two.
    if (!m_value || (*used == '\0' && GetVariantType() == VT_BSTR)) {
        IsValueOutOfRangeThrow(used);
    }
    // The calls name CKvVariable outright to get past this class's Update and AsString, which
    // would translate between names and values. The variable's current value is overwritten on the
    // way.
    CKvVariable::Update(used);
    // Comes back empty when there is no storage, and also after an empty text in a VT_BSTR
    // variable, because Update then leaves the variable uninitialized.
    return CKvVariable::AsString(nullptr);
}

void CKvHartVariableEnum::AddEnumValue(const char* name, const char* value) {
    RecordName(name, StoreCanonical(value));
}

void CKvHartVariableEnum::AddFirmEnumValue(const char* firmwareName, const char* value) {
    // A null firmware name is filed under the empty key, and adding a firmware name again replaces
    // its value.
    m_firmNames[firmwareName != nullptr ? firmwareName : ""] = StoreCanonical(value);
}

void CKvHartVariableEnum::AddFirmAndEnumValue(const char* firmwareName, const char* name,
                                              const char* value) {
    const std::string canonical = StoreCanonical(value);
    m_firmNames[firmwareName != nullptr ? firmwareName : ""] = canonical;
    RecordName(name, canonical);
}

void CKvHartVariableEnum::RecordName(const char* name, const std::string& canonical) {
    const std::string key = name != nullptr ? name : "";
    m_names[key] = canonical;
    // Several names may share a value, but the last one added becomes its label. After "On" and
    // then "Active" for value 1, both can be entered, while 1 is shown as "Active".
    m_labels[canonical] = key;
}

std::string CKvHartVariableEnum::GetEnumForValue(std::uint32_t value) const {
    CVarValue* printer = TempValue();
    if (printer == nullptr) {
        return std::to_string(value);
    }
    // Printed the way a value text is printed, so the lookup meets the canonical texts.
    const KvVariant number(value);
    // This overwrites the scratch value that text comparisons also use, so nothing may rely on its
    // content across this call.
    printer->SetFromVariant(&number, 1);
    const std::string text = printer->AsString(nullptr);
    const auto found = m_labels.find(text);
    return found != m_labels.end() ? found->second : text;
}

void CKvHartVariableEnum::GetEnumList(std::vector<std::string>& names) const {
    for (const auto& entry : m_labels) {
        names.push_back(entry.second);
    }
}

void CKvHartVariableEnum::GetEnumValueList(std::vector<std::string>& names,
                                           std::vector<std::string>& values) const {
    for (const auto& [value, name] : m_labels) {
        names.push_back(name);
        values.push_back(value);
    }
}

void CKvHartVariableEnum::GetFirmEnumValueList(std::vector<std::string>& firmwareNames,
                                               std::vector<std::string>& values) const {
    for (const auto& [firmwareName, value] : m_firmNames) {
        firmwareNames.push_back(firmwareName);
        values.push_back(value);
    }
}

std::uint32_t CKvHartVariableEnum::GetNumberOfEnums() const {
    // Counts distinct values, not names: two names for one value count once, in step with
    // GetEnumList.
    return static_cast<std::uint32_t>(m_labels.size());
}

void CKvHartVariableEnum::ClearEnums() {
    m_names.clear();
    m_labels.clear();
    m_firmNames.clear();
}

// ---- the virtual operations

bool CKvHartVariableEnum::IsEnum() const {
    // Firmware names alone do not make the variable an enum; only m_names is looked at.
    return !s_valueAsString && !m_names.empty();
}

bool CKvHartVariableEnum::IsValueOutOfRange(const char* text) const {
    // A known name or value text is accepted without asking the range checker. Firmware names get
    // no such treatment.
    const std::string key = text != nullptr ? text : "";
    // Arrays take numbers only: a name passed on to their storage would be read as nothing.
    if (MaxCount() < 2 && (m_names.contains(key) || m_labels.contains(key))) {
        return false;
    }
    return CKvHartVariable::IsValueOutOfRange(text);
}

std::string CKvHartVariableEnum::LabelOf(const std::string& valueText) const {
    if (s_valueAsString) {
        return valueText;
    }
    const auto found = m_labels.find(valueText);
    return found != m_labels.end() ? found->second : valueText;
}

std::string CKvHartVariableEnum::AsString(const char* format) const {
    if (MaxCount() >= 2) {
        return CKvHartVariable::AsString(format);
    }
    // The caller's format is left out for a single value, because the label lookup needs the
    // default print that StoreCanonical used for the keys.
    return LabelOf(CKvHartVariable::AsString(nullptr));
}

std::string CKvHartVariableEnum::AsStringAt(std::int32_t index, const char*) const {
    return LabelOf(CKvHartVariable::AsStringAt(index, nullptr));
}

std::string CKvHartVariableEnum::ValueTextOf(const char* text) const {
    const std::string key = text != nullptr ? text : "";
    const auto found = m_names.find(key);
    // An unknown text is returned as it is, without a check or an error, which suits comparisons;
    // EntryText is the stricter form for writing.
    return found != m_names.end() ? found->second : key;
}

std::string CKvHartVariableEnum::EntryText(const char* text, const std::int32_t* index) const {
    const std::string key = text != nullptr ? text : "";
    // Names are tried before value texts. If "1" is the name of value 7, entering "1" therefore
    // stores 7, even where 1 is also a listed value.
    if (const auto found = m_names.find(key); found != m_names.end()) {
        return found->second;
    }
    if (m_labels.contains(key)) {
        return key;
    }
    if (IsRangeCheckEnabled()) {
        auto* checker = GetRangeChecker();
        // A null index means the variable is written as a single value; otherwise the checker
        // tests against the limits of that element.
        const bool refused = index != nullptr ? checker->IsValueOutOfRangeAt(key.c_str(), *index)
                                              : checker->IsValueOutOfRange(key.c_str());
        if (refused) {
            CKvHartException error(10006);
            error.Format("The value %s is invalid for variable %s", key.c_str(), GetDisplayName());
            kv::hartcmds::RaiseLogged(error);
        }
    }
    return key;
}

bool CKvHartVariableEnum::Update(const char* text) {
    if (MaxCount() >= 2) {
        return CKvHartVariable::Update(text);
    }
    return CKvHartVariable::Update(EntryText(text, nullptr).c_str());
}

bool CKvHartVariableEnum::UpdateAt(std::int32_t index, const char* text) {
    return CKvHartVariable::UpdateAt(index, EntryText(text, &index).c_str());
}

bool CKvHartVariableEnum::operator==(const char* text) const {
    return CKvHartVariable::operator==(ValueTextOf(text).c_str());
}

bool CKvHartVariableEnum::operator!=(const char* text) const {
    return !(*this == text);
}
