/*
 * Builds HART command records and variables on the heap and hands them over to a command map. A
 * record starts out detached from any map, while a variable or a parent command goes straight into
 * the map it is given. The pointers returned for those two own nothing.
 */
#pragma once
// Builders of command definitions and variables for the command-map, sequencer and packet
// builder tests.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kv/hartcmds/commands/CHartCmdInfo.h"
#include "kv/hartcmds/commands/CHartCmdMap.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartcmds/variables/HartTypes.h"

namespace kv::hartcmds::test {

using Names = std::vector<std::string>;

inline std::unique_ptr<HartCmdInfo_t> Record(std::int32_t number, const char* name, Names rqst,
                                             Names rsp, std::uint32_t flags = HC_READ_COMMAND,
                                             std::uint32_t modes = HC_ALLOWED_MODE_ALL) {
    auto record = std::make_unique<HartCmdInfo_t>();
    record->m_cmdNumber = number;
    record->m_cmdName = name;
    record->m_rqstParamNames = std::move(rqst);
    record->m_rspParamNames = std::move(rsp);
    record->m_cmdFlags = flags;
    record->m_allowedModes = modes;
    return record;
}

// The variable belongs to the map's variable map after the call. Without a value it goes in
// without any Update, which is how a test gets one that was never set.
inline CKvHartVariable* AddVar(CHartCmdMap& map, const char* name, std::int32_t type,
                               std::int32_t count = 1, const char* value = nullptr) {
    auto variable = std::make_unique<CKvHartVariable>(name, type, count);
    if (value != nullptr) {
        variable->Update(value);
    }
    CKvHartVariable* raw = variable.get();
    map.GetVariableMap()->AddVariable(std::move(variable), true);
    return raw;
}

// A command with a sub-command map; returns the sub-command map.
inline CHartCmdMap* AddParent(CHartCmdMap& map, std::int32_t number, Names rqst, Names rsp,
                              bool padded = false) {
    auto record = Record(number, "Parent", std::move(rqst), std::move(rsp));
    record->m_subCmdMap = std::make_shared<CHartCmdMap>(&map);
    record->m_subCmdMap->SetParentCmdNum(number);
    record->m_paddingRequired = padded;
    // Fetched before the record is moved away, since the local pointer is null afterwards.
    CHartCmdMap* subs = record->GetSubCmdMap();
    map.AddHartCmdInfo(std::move(record), false, false);
    return subs;
}

}  // namespace kv::hartcmds::test
