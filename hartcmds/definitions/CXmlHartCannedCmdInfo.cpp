/*
 * Reads one canned command, and at most one level of sub-command, into a new record. Names and
 * values are first gathered as string views in lists held by the reader, and SetParams then hands
 * them to the record in one call. The lists are cleared at the start of each load, so a reader can
 * be used again for the next element.
 */
#include "definitions/CXmlHartCannedCmdInfo.h"

#include <cstring>
#include <string_view>

#include "definitions/DefinitionErrors.h"
#include "kv/hartcmds/commands/CHartCannedCmdMap.h"
#include "kv/hartcmds/support/CKvLogging.h"

CXmlHartCannedCmdInfo::CXmlHartCannedCmdInfo() = default;

CXmlHartCannedCmdInfo::~CXmlHartCannedCmdInfo() = default;

std::unique_ptr<HartCannedCmdInfo_t> CXmlHartCannedCmdInfo::LoadCannedCmd(
    const pugi::xml_node& node) {
    return LoadCannedCmd(node, false);
}

std::unique_ptr<HartCannedCmdInfo_t> CXmlHartCannedCmdInfo::LoadCannedCmd(
    const pugi::xml_node& node, bool subCommand) {
    SetNode(node);
    // Two names asked for: each found by the parser library's own search.
    auto cmd = std::make_unique<HartCannedCmdInfo_t>();
    TakeName(AttributeText(node, "Name"));
    cmd->m_name = GetName();
    bool given = false;
    m_cmdNum = IntOf(Required("CmdNum", AttributeText(node, "CmdNum"), true), given);
    cmd->m_number = m_cmdNum;
    kv::hartcmds::DefinitionLog().Log(kLogInfo, "Loading canned cmd %d: %s", m_cmdNum,
                                      GetName().c_str());
    // Nothing of the previous command carries over.
    m_rqstNames.clear();
    m_rqstValues.clear();
    m_rspNames.clear();
    m_rspValues.clear();
    m_joined.clear();
    // Repeated RequestParams or ResponseParams elements append to the same lists, while a repeated
    // SubCommand replaces the one read before it.
    ForEachElementOf(node, [&](const pugi::xml_node& child) {
        const char* childName = child.name();
        if (std::strcmp(childName, "RequestParams") == 0) {
            LoadPairs(child, m_rqstNames, m_rqstValues, false);
        } else if (std::strcmp(childName, "ResponseParams") == 0) {
            LoadPairs(child, m_rspNames, m_rspValues, true);
        } else if (!subCommand && std::strcmp(childName, "SubCommand") == 0) {
            // The nested part needs a reader of its own: loading it through this one would clear
            // the lists the surrounding walk is still filling.
            CXmlHartCannedCmdInfo subReader;
            cmd->m_subCmd = subReader.LoadCannedCmd(child, true);
        }
    });
    cmd->SetParams(m_rqstNames, m_rqstValues, m_rspNames, m_rspValues);
    return cmd;
}

void CXmlHartCannedCmdInfo::LoadPairs(const pugi::xml_node& list,
                                      std::vector<std::string_view>& names,
                                      std::vector<std::string_view>& values, bool valueRequired) {
    for (pugi::xml_node param = list.child("Param"); param; param = param.next_sibling("Param")) {
        // The view may point into m_joined. A deque does not move its elements when it grows at
        // the end, so views taken for earlier parameters stay valid.
        const std::string_view name = ElementTextView(param, m_joined);
        if (name.empty()) {
            kv::hartcmds::RaiseXmlError(10106, "Missing value for %s in cmd %d: %s", "Param",
                                        m_cmdNum, GetName().c_str());
        }
        const char* value = FindAttributeOf(param, "Value", valueRequired);
        names.push_back(name);
        // A value is pushed even when the attribute is absent, which keeps both lists the same
        // length and paired by index: A with "5" and B without one give {A, B} and {"5", ""}.
        values.emplace_back(value != nullptr ? value : "");
    }
}
