/*
 * Turns one XML element into a stored change and applies it to an existing variable later.
 * LoadUpdateVariable copies attributes and children into members and lets go of the document;
 * ApplyTo passes the stored entries to Apply, where an empty text or a switch that was not given
 * leaves the target as it was. Enumeration entries come from the element itself or, through
 * CopyEnumsFrom, from another variable looked up when the change is applied. Order matters inside
 * Apply: format before range, enumeration before default value.
 */
#include "definitions/CXmlHartUpdateVariable.h"

#include "definitions/DefinitionErrors.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartcmds/variables/CKvHartVariableEnum.h"
#include "kv/hartcmds/variables/CRangeChecker.h"

CXmlHartUpdateVariable::CXmlHartUpdateVariable() = default;

CXmlHartUpdateVariable::~CXmlHartUpdateVariable() = default;

// One reader takes one element: m_entries and m_range are not reset here, so a second load would
// mix with the first. Several "EnumValues" children add up in document order, while a second
// "Range" replaces the first.
void CXmlHartUpdateVariable::LoadUpdateVariable(const pugi::xml_node& node) {
    SetNode(node);
    ReadName();
    m_displayName = GetAttribute("DisplayName", false);
    m_description = GetAttribute("Description", false);
    m_units = GetAttribute("Units", false);
    m_printf = GetAttribute("Printf", false);
    m_default = GetAttribute("Default", false);
    m_rangeCheck.value = GetIntAttribute("EnRangeCheck", false, m_rangeCheck.given);
    m_littleEndian.value = GetIntAttribute("LittleEndian", false, m_littleEndian.given);
    m_noCompress.value = GetIntAttribute("NoCompressAscii", false, m_noCompress.given);
    m_bitNum.value = GetIntAttribute("BitNum", false, m_bitNum.given);
    m_numBits.value = GetIntAttribute("NumBits", false, m_numBits.given);
    m_enumFrom = GetAttribute("EnumFromVarName", false);
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        const std::string childName = child.name();
        if (childName == "Range") {
            m_range.emplace();
            m_range->LoadRange(child, GetName());
        } else if (childName == "EnumValues") {
            LoadEnumList(child);
        }
    }
    // The change outlives the load, so the reader must not keep a node of the document; all that
    // Apply needs is in members by now.
    SetNode(pugi::xml_node());
}

void CXmlHartUpdateVariable::LoadEnumList(const pugi::xml_node& enumValues) {
    std::vector<EnumEntry> entries = ReadEnumEntries(enumValues);
    m_entries.insert(m_entries.end(), entries.begin(), entries.end());
}

void CXmlHartUpdateVariable::ApplyTo(CKvHartVariable& target, bool strict) {
    Apply(target, m_entries, strict);
}

void CXmlHartUpdateVariable::Apply(CKvHartVariable& target, const std::vector<EnumEntry>& entries,
                                   bool checkFirmNames) {
    if (!m_displayName.empty()) {
        target.SetDisplayName(m_displayName.c_str());
    }
    if (!m_description.empty()) {
        target.SetDescription(m_description.c_str());
    }
    if (!m_units.empty()) {
        target.SetUnitsStr(m_units.c_str());
    }
    if (!m_printf.empty()) {
        target.SetAsStringFormat(m_printf.c_str());
    }
    if (m_rangeCheck.given) {
        target.EnableRangeCheck(m_rangeCheck.value != 0);
    }
    if (m_littleEndian.given) {
        target.SetLittleEndian(m_littleEndian.value != 0);
    }
    if (m_noCompress.given) {
        target.SetNoAsciiCompression(m_noCompress.value != 0);
    }
    // The checker takes its type, maximum count and text format from the target as it stands, so a
    // new Printf has to be set before this.
    if (m_range.has_value()) {
        target.SetRangeChecker(m_range->CreateChecker(target));
    }
    if (m_bitNum.value != 0) {
        target.SetBitNumber(static_cast<unsigned>(m_bitNum.value));
    }
    // An update that names no width keeps the target's own.
    if (m_numBits.given && m_numBits.value != 1) {
        target.SetNumberOfBits(static_cast<unsigned>(m_numBits.value));
    }
    // EnumFromVarName wins over the element's own entries, which are then ignored. Own entries for
    // a target that is not an enumeration are passed over without an error, whereas CopyEnumsFrom
    // raises 10105.
    if (!m_enumFrom.empty()) {
        CopyEnumsFrom(target);
    } else if (auto* enumTarget = dynamic_cast<CKvHartVariableEnum*>(&target);
               enumTarget != nullptr && !entries.empty()) {
        // Must come before ClearEnums, since it compares with the names the target still holds.
        if (checkFirmNames) {
            CheckFirmEnumNames(*enumTarget, entries);
        }
        enumTarget->ClearEnums();
        AddEnumEntries(*enumTarget, entries);
    }
    // Comes last because AddEnumEntries leaves the last display name as the value; a given default
    // then replaces it.
    if (!m_default.empty()) {
        target.Update(m_default.c_str());
    }
}

// Values are compared as text, and only a value both sides have can fail. If the target has "3" as
// "Off", an entry "3" named "Stop" raises 10104, while a new value "7" passes, and so does a
// target value that the entries leave out.
void CXmlHartUpdateVariable::CheckFirmEnumNames(const CKvHartVariableEnum& target,
                                                const std::vector<EnumEntry>& entries) const {
    std::vector<std::string> firmNames;
    std::vector<std::string> values;
    target.GetFirmEnumValueList(firmNames, values);
    for (const EnumEntry& entry : entries) {
        for (std::size_t i = 0; i < values.size() && i < firmNames.size(); ++i) {
            if (values[i] == entry.value && firmNames[i] != entry.firmwareName) {
                kv::hartcmds::RaiseXmlError(
                    10104,
                    "In Enum Update for variable %s the firmware names for value %s do not "
                    "match.  old %s != new %s",
                    GetName().c_str(), entry.value.c_str(), firmNames[i].c_str(),
                    entry.firmwareName.c_str());
            }
        }
    }
}

// Works in two passes because the source returns display names and firmware names as separate
// lists, each with its own values. The target's present entries are not cleared first.
void CXmlHartUpdateVariable::CopyEnumsFrom(CKvHartVariable& target) {
    CKvHartVariable* source = target.GetVarNamed(m_enumFrom.c_str(), true);
    auto* enumTarget = dynamic_cast<CKvHartVariableEnum*>(&target);
    if (enumTarget == nullptr) {
        kv::hartcmds::RaiseXmlError(
            10105, "Cannot Update enums for variable %s because  it is not an enum.",
            GetName().c_str());
    }
    // A null source fails this cast too, so the copying below always has an enumeration to read.
    auto* enumSource = dynamic_cast<CKvHartVariableEnum*>(source);
    if (enumSource == nullptr) {
        kv::hartcmds::RaiseXmlError(
            10105, "Cannot Update enums for variable %s from %s  because  %s is not an enum.",
            GetName().c_str(), m_enumFrom.c_str(), m_enumFrom.c_str());
    }
    std::vector<std::string> names;
    std::vector<std::string> values;
    enumSource->GetEnumValueList(names, values);
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
        enumTarget->AddEnumValue(names[i].c_str(), values[i].c_str());
    }
    names.clear();
    values.clear();
    enumSource->GetFirmEnumValueList(names, values);
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
        enumTarget->AddFirmEnumValue(names[i].c_str(), values[i].c_str());
    }
    enumTarget->SetInitialized(false);
}
