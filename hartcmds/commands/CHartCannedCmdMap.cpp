#include "kv/hartcmds/commands/CHartCannedCmdMap.h"

#include <algorithm>

#include "commands/CommandErrors.h"
#include "kv/hartcmds/commands/CHartCmdSequencer.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/hartcmds/support/CMutexLock.h"

using kv::hartcmds::CommandLog;

namespace {

const char* const kReplacing =
    "Found definition of canned cmd %s already exists; deleting it before adding the new "
    "definition";

void AppendParams(const std::vector<std::string>& names, const std::vector<std::string>& values,
                  std::vector<std::string>& namesOut, std::vector<std::string>& valuesOut) {
    namesOut.insert(namesOut.end(), names.begin(), names.end());
    // The two lists travel in step even when a definition gave fewer values than names.
    for (std::size_t i = 0; i < names.size(); ++i) {
        valuesOut.push_back(i < values.size() ? values[i] : std::string());
    }
}

}  // namespace

CHartCannedCmdMap::CHartCannedCmdMap() = default;

CHartCannedCmdMap::~CHartCannedCmdMap() {
    ClearCannedCmdSeqMap();
    ClearCannedCmdMap();
}

HartCannedCmdInfo_t* CHartCannedCmdMap::AddCannedCmd(std::unique_ptr<HartCannedCmdInfo_t> cmd) {
    CMutexLock lock(m_Mutex, true);
    HartCannedCmdInfo_t* added = cmd.get();
    // The command lives on in the map: its own name serves as the text of the look-up.
    const std::string& name = added->m_name;
    // One search finds the entry or the place of a new one.
    auto found = m_cmds.lower_bound(name);
    if (found == m_cmds.end() || name < found->first) {
        CommandLog().Log(kLogInfo, "Adding definition for canned cmd %s", name.c_str());
        m_cmds.emplace_hint(found, name, std::move(cmd));
        m_names.push_back(name);
    } else {
        CommandLog().Log(kLogWarn, kReplacing, name.c_str());
        found->second = std::move(cmd);
    }
    return added;
}

void CHartCannedCmdMap::AddSequence(std::unique_ptr<HartCannedCmdSequence_t> sequence,
                                    bool update) {
    CMutexLock lock(m_Mutex, true);
    const std::string name = sequence->m_name;
    auto found = m_sequences.find(name);
    if (found == m_sequences.end()) {
        CommandLog().Log(kLogInfo, "Adding definition for cmd sequence %s", name.c_str());
        m_sequences.emplace(name, std::move(sequence));
        m_names.push_back(name);
        return;
    }
    if (update) {
        auto& steps = found->second->m_steps;
        for (const auto& step : sequence->m_steps) {
            if (std::find(steps.begin(), steps.end(), step) == steps.end()) {
                steps.push_back(step);
            }
        }
        return;
    }
    CommandLog().Log(kLogWarn, kReplacing, name.c_str());
    found->second = std::move(sequence);
}

HartCannedCmdInfo_t* CHartCannedCmdMap::GetCannedCmdNamed(const std::string& name) {
    CMutexLock lock(m_Mutex, true);
    auto found = m_cmds.find(name);
    return found != m_cmds.end() ? found->second.get() : nullptr;
}

HartCannedCmdSequence_t* CHartCannedCmdMap::GetSequenceNamed(const std::string& name) {
    CMutexLock lock(m_Mutex, true);
    auto found = m_sequences.find(name);
    return found != m_sequences.end() ? found->second.get() : nullptr;
}

void CHartCannedCmdMap::GetListOfSequences(std::vector<std::string>& out) const {
    for (const auto& entry : m_sequences) {
        out.push_back(entry.first);
    }
}

void CHartCannedCmdMap::GetSortedListOfCmds(std::vector<std::string>& out) const {
    std::vector<std::string> sorted = m_names;
    std::sort(sorted.begin(), sorted.end());
    out.insert(out.end(), sorted.begin(), sorted.end());
}

void CHartCannedCmdMap::GetCannedCmdRqstParamNamesAndValues(const HartCannedCmdInfo_t& cmd,
                                                            std::vector<std::string>& names,
                                                            std::vector<std::string>& values) {
    AppendParams(cmd.m_rqstParamNames, cmd.m_rqstValues, names, values);
    if (cmd.m_subCmd) {
        AppendParams(cmd.m_subCmd->m_rqstParamNames, cmd.m_subCmd->m_rqstValues, names, values);
    }
}

void CHartCannedCmdMap::GetCannedCmdRspParamNamesAndValues(const HartCannedCmdInfo_t& cmd,
                                                           std::vector<std::string>& names,
                                                           std::vector<std::string>& values) {
    AppendParams(cmd.m_rspParamNames, cmd.m_rspValues, names, values);
    if (cmd.m_subCmd) {
        AppendParams(cmd.m_subCmd->m_rspParamNames, cmd.m_subCmd->m_rspValues, names, values);
    }
}

void CHartCannedCmdMap::ResolveSequences(CHartCmdMap* cmdMap) {
    std::vector<std::string> names;
    {
        CMutexLock lock(m_Mutex, true);
        GetListOfSequences(names);
    }
    for (const auto& name : names) {
        CHartCmdSequencer walk(cmdMap, name);
        while (walk.GetNextCannedCmd() != nullptr) {
        }
    }
}

void CHartCannedCmdMap::ClearCannedCmdMap() {
    CMutexLock lock(m_Mutex, true);
    m_cmds.clear();
    m_names.clear();
    ClearCannedCmdSeqMap();
}

void CHartCannedCmdMap::ClearCannedCmdSeqMap() {
    CMutexLock lock(m_Mutex, true);
    m_sequences.clear();
}
