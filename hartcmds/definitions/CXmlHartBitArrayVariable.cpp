/*
 * Builds a bit array variable from one definition element, with errors in the attributes raised
 * before the variable is created.
 */
#include "definitions/CXmlHartBitArrayVariable.h"

#include "kv/hartcmds/variables/CKvBitArrayVariable.h"
#include "kv/hartcmds/variables/HartTypes.h"

CXmlHartBitArrayVariable::CXmlHartBitArrayVariable() = default;

CXmlHartBitArrayVariable::~CXmlHartBitArrayVariable() = default;

std::unique_ptr<CKvBitArrayVariable> CXmlHartBitArrayVariable::LoadBitArray(
    const pugi::xml_node& node) {
    SetNode(node);
    // The name comes first so that errors in the later attributes can tell which variable they
    // concern.
    ReadName();
    bool given = false;
    m_maxSize = GetCountAttributeOr("MaxSize", 1, false, given);
    // An absent StartBitNum raises an error, but an empty one reads as 0.
    const std::int32_t startBit = GetIntAttribute("StartBitNum", true, given);
    m_printf = GetAttribute("Printf", false);
    m_description = GetAttribute("Description", false);
    auto variable = std::make_unique<CKvBitArrayVariable>(GetName().c_str(), H_UCHAR, m_maxSize);
    variable->SetMaxStructArraySize(1);
    variable->SetStartBitNum(startBit);
    if (!m_printf.empty()) {
        variable->SetAsStringFormat(m_printf.c_str());
    }
    if (!m_description.empty()) {
        variable->SetDescription(m_description.c_str());
    }
    return variable;
}
