#pragma once
// Reads a "Command" element of a "CannedCommands" section (and its "SubCommand" child) into a
// new canned command: the command number, the parameters with their fixed request values and
// the response parameters with the variables that receive them.

#include <memory>
#include <string>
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
    void LoadRqstParams(const pugi::xml_node& list, HartCannedCmdInfo_t& cmd);
    void LoadRspParams(const pugi::xml_node& list, HartCannedCmdInfo_t& cmd);
    void LoadPairs(const pugi::xml_node& list, std::vector<std::string>& names,
                   std::vector<std::string>& values, bool valueRequired);
};
