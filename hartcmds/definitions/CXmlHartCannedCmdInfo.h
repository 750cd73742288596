#pragma once
// Reads a "Command" element of a "CannedCommands" section (and its "SubCommand" child) into a
// new canned command: the command number, the parameters with their fixed request values and
// the response parameters with the variables that receive them.

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "definitions/CXmlHartCmdInfo.h"

struct HartCannedCmdInfo_t;

class CXmlHartCannedCmdInfo : public CXmlHartCmdInfo {
public:
    CXmlHartCannedCmdInfo();
    ~CXmlHartCannedCmdInfo() override;

    // Raises 10104 (a missing "Name", "CmdNum" or response "Value") and 10106 (an empty
    // "Param").
    std::unique_ptr<HartCannedCmdInfo_t> LoadCannedCmd(const pugi::xml_node& node);

private:
    // A sub-command part has no sub-command of its own, so its "SubCommand" children are not
    // read (which also bounds the reading of nested elements).
    std::unique_ptr<HartCannedCmdInfo_t> LoadCannedCmd(const pugi::xml_node& node, bool subCommand);
    void LoadPairs(const pugi::xml_node& list, std::vector<std::string_view>& names,
                   std::vector<std::string_view>& values, bool valueRequired);

    // The lists of the command being read, viewing the document's texts (or m_joined) until the
    // command takes copies of them all at once; one reader serves a section, so their room is
    // reused.
    std::vector<std::string_view> m_rqstNames;
    std::vector<std::string_view> m_rqstValues;
    std::vector<std::string_view> m_rspNames;
    std::vector<std::string_view> m_rspValues;
    std::deque<std::string> m_joined;  // texts an element gave in several pieces
};
