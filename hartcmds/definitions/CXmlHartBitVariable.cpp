/*
 * Builds one bit variable from its element. The attributes are read first, since the constructor
 * needs the name, type and size; the optional texts and settings are then applied to the finished
 * object, and the caller takes ownership. Texts that are empty are not applied, so whatever the
 * constructor set stays in force.
 */
#include "definitions/CXmlHartBitVariable.h"

#include "kv/hartcmds/variables/CKvHartBitVariable.h"
#include "kv/hartcmds/variables/HartTypes.h"

CXmlHartBitVariable::CXmlHartBitVariable() = default;

CXmlHartBitVariable::~CXmlHartBitVariable() = default;

std::unique_ptr<CKvHartBitVariable> CXmlHartBitVariable::LoadBitVariable(
    const pugi::xml_node& node) {
    SetNode(node);
    ReadName();
    ReadTexts();
    m_description = GetAttribute("Description", false);
    bool given = false;
    const std::int32_t noCompress = GetIntAttribute("NoCompressAscii", false, given);
    // An absent attribute counts as false, as does an explicit 0; this is written on each load, so
    // a reused reader keeps no earlier setting.
    m_noCompressAscii = given && noCompress != 0;
    // A bit variable is one byte unless its token names another type.
    m_type = CKvHartVariable::GetHartTypeFromStr(GetAttribute("DataType", false).c_str());
    if (m_type < 0) {
        m_type = H_UCHAR;
    }
    const std::int32_t bitNum = GetIntAttribute("BitNum", true, given);
    const std::int32_t numBits = GetIntAttributeOr("NumBits", 0, false, given);
    const std::int32_t alarmLevel = GetIntAttributeOr("AlarmLevel", 0, false, given);
    const std::int32_t faultCategory = GetIntAttributeOr("FaultCategory", 0, false, given);
    m_maxSize = GetCountAttributeOr("MaxSize", 1, false, given);

    auto variable = std::make_unique<CKvHartBitVariable>(GetName().c_str(), m_type, m_maxSize);
    for (const pugi::xml_node& child : node.children("EnumValues")) {
        if (!m_printf.empty()) {
            variable->SetAsStringFormat(m_printf.c_str());
        }
        LoadEnumValues(*variable, child);
    }
    if (!m_description.empty()) {
        variable->SetDescription(m_description.c_str());
    }
    // Zero stands for both an absent NumBits and an explicit 0, and leaves the width the
    // constructor chose.
    if (numBits != 0) {
        variable->SetNumberOfBits(static_cast<unsigned>(numBits));
    }
    variable->SetBitNumber(static_cast<unsigned>(bitNum));
    // The default goes in after the enum values, width and bit number, so the update meets a
    // variable already set up.
    if (!m_default.empty()) {
        variable->Update(m_default.c_str());
    }
    if (!m_displayName.empty()) {
        variable->SetDisplayName(m_displayName.c_str());
    }
    variable->SetAlarmLevel(alarmLevel);
    variable->SetFaultCategory(faultCategory);
    if (!m_printf.empty()) {
        variable->SetAsStringFormat(m_printf.c_str());
    }
    variable->SetNoAsciiCompression(m_noCompressAscii);
    return variable;
}
