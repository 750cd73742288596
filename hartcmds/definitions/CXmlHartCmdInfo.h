#pragma once
// Reads a "Command" or "SubCmdOnly" element of a "Commands" section (or of a "SubCommands"
// element) into a new command definition. "SubCommands" load, through a nested loader, into
// the command's sub-command map: the existing one when the map already holds this command with
// sub-commands, else a new one.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "definitions/CXmlHart.h"

class CHartCmdMap;
struct HartCmdInfo_t;

class CXmlHartCmdInfo : public CXmlHart {
public:
    CXmlHartCmdInfo();
    ~CXmlHartCmdInfo() override;

    // The map the definition is for; fileName names the file in the nested loaders' messages.
    void SetCmdMap(CHartCmdMap* cmdMap, const std::string& fileName);
    // subCmdOnly: the element is a "SubCmdOnly" element. Raises 10104, 10106, 10107; the flag
    // parsers raise their own errors.
    std::unique_ptr<HartCmdInfo_t> LoadCmd(const pugi::xml_node& node, bool subCmdOnly);
    // True when the definition holds a struct or sub-commands to resolve later.
    bool ContainsStruct() const { return m_containsStruct; }

protected:
    void LoadParams(const pugi::xml_node& list, std::vector<std::string>& names, bool request);

    std::int32_t m_cmdNum = 0;

private:
    void LoadSubCommands(const pugi::xml_node& subCommands, HartCmdInfo_t& record);

    CHartCmdMap* m_cmdMap = nullptr;
    std::string m_fileName;
    bool m_containsStruct = false;
    std::vector<std::string> m_readNames;  // a parameter list as it is read
};
