/*
 * Keeps what a clone changes, then applies it to a copy of the parent once that is supplied. The
 * element must be read before CreateVariable is called, which uses only stored fields and leaves
 * the source's own settings to the copy where nothing replaces them.
 */
#include "definitions/CXmlHartClonedVariable.h"

#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartcmds/variables/CRangeChecker.h"

CXmlHartClonedVariable::CXmlHartClonedVariable() = default;

CXmlHartClonedVariable::~CXmlHartClonedVariable() = default;

void CXmlHartClonedVariable::ReadParent() {
    m_parent = GetAttribute("Parent", true);
}

void CXmlHartClonedVariable::ReadDeferredRange(const pugi::xml_node& node) {
    for (const pugi::xml_node& range : node.children("Range")) {
        // Each further Range discards the one before, so ranges are not merged.
        m_range.emplace();
        m_range->LoadRange(range, GetName());
    }
}

void CXmlHartClonedVariable::LoadClonedVariable(const pugi::xml_node& node) {
    SetNode(node);
    ReadName();
    ReadParent();
    m_displayName = GetAttribute("DisplayName", false);
    m_description = GetAttribute("Description", false);
    bool given = false;
    m_maxSize = GetCountAttributeOr("MaxSize", 1, false, given);
    ReadDeferredRange(node);
    // The definition outlives the document.
    SetNode(pugi::xml_node());
}

std::unique_ptr<CKvHartVariable> CXmlHartClonedVariable::CreateVariable(CKvHartVariable& source) {
    std::unique_ptr<CKvHartVariable> variable = source.CloneHartVariable();
    variable->SetName(GetName().c_str());
    // The parent's display name is never inherited, unlike its description, which stays when the
    // element gives none.
    variable->SetDisplayName(m_displayName.empty() ? GetName().c_str() : m_displayName.c_str());
    if (!m_description.empty()) {
        variable->SetDescription(m_description.c_str());
    }
    // Size 1 is also what an absent MaxSize yields, so it keeps the parent's size.
    if (m_maxSize > 1) {
        variable->ResizeVarValue(m_maxSize);
    }
    if (m_range.has_value()) {
        // Built from the copy after resizing, not from the source.
        variable->SetRangeChecker(m_range->CreateChecker(*variable));
    }
    return variable;
}
