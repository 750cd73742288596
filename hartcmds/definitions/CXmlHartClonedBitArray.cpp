/*
 * Works in two stages. Loading stores the name, parent, start bit, byte size and suffix while the
 * document is there; CreateVariable later gets the parent and builds the array from the members
 * whose bit numbers fall in its range. Copies of those members go into the parent's variable map
 * under their suffixed names, which the new array lists.
 */
#include "definitions/CXmlHartClonedBitArray.h"

#include <vector>

#include "definitions/DefinitionErrors.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvBitArrayVariable.h"

CXmlHartClonedBitArray::CXmlHartClonedBitArray() = default;

CXmlHartClonedBitArray::~CXmlHartClonedBitArray() = default;

void CXmlHartClonedBitArray::LoadClonedBitArray(const pugi::xml_node& node) {
    SetNode(node);
    ReadName();
    ReadParent();
    bool given = false;
    m_startBit = GetIntAttribute("StartBitNum", true, given);
    m_maxSize = GetCountAttributeOr("MaxSize", 0, true, given);
    m_suffix = GetAttribute("Suffix", false);
    // The node is dropped because this definition is kept for later; CreateVariable works from the
    // stored fields alone.
    SetNode(pugi::xml_node());
}

std::unique_ptr<CKvHartVariable> CXmlHartClonedBitArray::CreateVariable(CKvHartVariable& source) {
    auto* parent = dynamic_cast<CKvHartStructVariable*>(&source);
    if (parent == nullptr) {
        kv::hartcmds::RaiseXmlError(10105, "Parent %s of bit array %s is not a bit array",
                                    m_parent.c_str(), GetName().c_str());
    }
    auto array =
        std::make_unique<CKvBitArrayVariable>(GetName().c_str(), source.GetHartType(), m_maxSize);
    array->SetStartBitNum(m_startBit);
    array->SetAsStringFormat(source.GetAsStringFormat().c_str());
    array->SetDescription(source.GetDescription());
    array->SetHartVariableMap(source.GetHartVariableMap());

    // 64-bit bounds: a large size must not wrap the last bit number.
    const std::int64_t first = m_startBit;
    // Both bounds are inclusive: start bit 8 with size 2 gives last = 8 + 16 - 1 = 23, so bits 8
    // to 23 are kept.
    const std::int64_t last = first + std::int64_t{8} * m_maxSize - 1;
    // Members are collected first and copied afterwards, so the map is not added to while the
    // parent's members are still being looked up.
    std::vector<std::pair<CKvHartVariable*, std::string>> kept;
    const std::vector<std::string> parentMembers = parent->GetVariableNameVec();
    for (const std::string& memberName : parentMembers) {
        CKvHartVariable* member = source.GetVarNamed(memberName.c_str(), true);
        if (member == nullptr) {
            // A parent outside any map has no members to look up.
            continue;
        }
        const std::int64_t bit = member->GetBitNumber();
        if (bit >= first && bit <= last) {
            kept.emplace_back(member, memberName + m_suffix);
            array->GetVariableNameVec().push_back(kept.back().second);
        }
    }
    if (CHartVariableMap* map = source.GetHartVariableMap()) {
        for (const auto& [member, newName] : kept) {
            // A variable already known under the new name is left as it is and serves as the
            // member. Otherwise the copy changes only its name here: its bit number is not rebased
            // to the start bit.
            if (map->FindVariableByName(newName.c_str(), false) == nullptr) {
                std::unique_ptr<CKvHartVariable> copy = member->CloneHartVariable();
                copy->SetName(newName.c_str());
                map->AddVariable(std::move(copy), true);
            }
        }
    }
    // Must come after the copies are in the map, since the array lists its members by name.
    array->GetVariables();
    return array;
}
