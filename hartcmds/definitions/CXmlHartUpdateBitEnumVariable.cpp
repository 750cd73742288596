/*
 * Extends an enum update with entries derived from the members of named bit arrays. Loading only
 * notes the array names; the members are looked up in ApplyTo, through the target, when the update
 * is carried out.
 */
#include "definitions/CXmlHartUpdateBitEnumVariable.h"

#include "definitions/DefinitionErrors.h"
#include "kv/hartcmds/variables/CKvHartVariableEnum.h"
#include "kv/hartcmds/variables/HartTypes.h"

CXmlHartUpdateBitEnumVariable::CXmlHartUpdateBitEnumVariable() = default;

CXmlHartUpdateBitEnumVariable::~CXmlHartUpdateBitEnumVariable() = default;

std::unique_ptr<CKvHartVariableEnum> CXmlHartUpdateBitEnumVariable::LoadBitEnum(
    const pugi::xml_node& node) {
    LoadUpdateVariable(node);
    for (const pugi::xml_node& arrays : node.children("BitArrays")) {
        for (const pugi::xml_node& param : arrays.children("Param")) {
            m_bitArrays.push_back(ElementText(param));
        }
    }
    // This variable carries just the name, as a single byte; the entries gathered here reach a
    // variable only through ApplyTo.
    return std::make_unique<CKvHartVariableEnum>(GetName().c_str(), H_UCHAR, 1);
}

void CXmlHartUpdateBitEnumVariable::ApplyTo(CKvHartVariable& target, bool /*strict*/) {
    // Works on a copy, so applying the definition again does not pile up the derived entries.
    std::vector<EnumEntry> entries = m_entries;
    for (const std::string& arrayName : m_bitArrays) {
        CKvHartVariable* array = target.GetVarNamed(arrayName.c_str(), true);
        if (array == nullptr) {
            continue;
        }
        const std::int32_t members = array->GetNumOfMembers();
        for (std::int32_t i = 0; i < members; ++i) {
            const CKvHartVariable* member = array->GetVariableAt(i);
            if (member == nullptr) {
                continue;
            }
            // The bit number becomes the entry's value text: a member at bit 3 gives "3", its name
            // and its display name.
            entries.push_back(EnumEntry{std::to_string(member->GetBitNumber()), member->Name(),
                                        member->GetDisplayName()});
        }
    }
    Apply(target, entries, false);
}
