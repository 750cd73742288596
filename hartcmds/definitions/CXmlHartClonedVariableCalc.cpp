#include "definitions/CXmlHartClonedVariableCalc.h"

#include "kv/hartcmds/variables/CKvHartVariableCalc.h"

CXmlHartClonedVariableCalc::CXmlHartClonedVariableCalc() = default;

CXmlHartClonedVariableCalc::~CXmlHartClonedVariableCalc() = default;

void CXmlHartClonedVariableCalc::ReadParent() {
    m_parent = m_description.substr(0, m_description.find_first_of("-+/*"));
    // "Flow * Scale" names Flow, as the calculated variable reads its own operand.
    const std::size_t first = m_parent.find_first_not_of(" \t");
    const std::size_t last = m_parent.find_last_not_of(" \t");
    m_parent =
        first == std::string::npos ? std::string() : m_parent.substr(first, last - first + 1);
}

void CXmlHartClonedVariableCalc::LoadCalculateVariable(const pugi::xml_node& node) {
    SetNode(node);
    ReadName();
    m_description = GetAttribute("Description", false);
    m_displayName = GetAttribute("DisplayName", false);
    ReadParent();
    // A range is allowed in the element but a calculated value is never range checked.
    ReadDeferredRange(node);
    SetNode(pugi::xml_node());
}

std::unique_ptr<CKvHartVariable> CXmlHartClonedVariableCalc::CreateVariable(
    CKvHartVariable& source) {
    auto variable = std::make_unique<CKvHartVariableCalc>(source);
    variable->SetDescription(m_description.c_str());
    variable->SetDisplayName(m_displayName.c_str());
    variable->SetName(GetName().c_str());
    variable->SetExpression(m_description.c_str());
    return variable;
}
