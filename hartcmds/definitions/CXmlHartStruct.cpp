/*
 * Stores a struct as a command record, using only the name and the request parameter list for its
 * members; the other fields keep their initial values.
 */
#include "definitions/CXmlHartStruct.h"

#include "definitions/DefinitionErrors.h"
#include "kv/hartcmds/commands/CHartCmdInfo.h"

CXmlHartStruct::CXmlHartStruct() = default;

CXmlHartStruct::~CXmlHartStruct() = default;

std::unique_ptr<HartCmdInfo_t> CXmlHartStruct::LoadStruct(const pugi::xml_node& node) {
    SetNode(node);
    auto record = std::make_unique<HartCmdInfo_t>();
    record->m_cmdName = ReadName();
    for (const pugi::xml_node& param : node.children("Param")) {
        std::string member = ElementText(param);
        if (member.empty()) {
            kv::hartcmds::RaiseXmlError(10106, "Missing variable name for struct named %s",
                                        GetName().c_str());
        }
        // Names are kept unresolved and duplicates are not filtered out.
        record->m_rqstParamNames.push_back(std::move(member));
    }
    return record;
}
