/*
 * Keeps canned commands and command sequences by name and owns both. Commands enter through
 * AddCannedCmd and sequences through AddSequence, and the names of both kinds go into one shared
 * list, m_names. Adding, looking up and clearing take m_Mutex, but a returned pointer outlives
 * that lock and stays valid only until its entry is replaced or cleared. Each command packs its
 * parameter texts into one block of its own, which the getters later copy out as pairs of name and
 * value lists.
 */
#include "kv/hartcmds/commands/CHartCannedCmdMap.h"

#include <algorithm>
#include <iterator>

#include "commands/CommandErrors.h"
#include "kv/hartcmds/commands/CHartCmdSequencer.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/hartcmds/support/CMutexLock.h"

using kv::hartcmds::CommandLog;

namespace {

const char* const kReplacing =
    "Found definition of canned cmd %s already exists; deleting it before adding the new "
    "definition";

// Appends to both outputs, leaving what they already hold. Three names with two values give a
// third value of "", and values beyond the last name are dropped.
void AppendParams(HartCannedCmdInfo_t::Texts names, HartCannedCmdInfo_t::Texts values,
                  std::vector<std::string>& namesOut, std::vector<std::string>& valuesOut) {
    namesOut.insert(namesOut.end(), names.begin(), names.end());
    // The two lists travel in step even when a definition gave fewer values than names.
    for (std::size_t i = 0; i < names.size(); ++i) {
        valuesOut.emplace_back(i < values.size() ? values[i] : std::string_view());
    }
}

}  // namespace

// Copies four lists into one character block, with one vector of views over it and four spans over
// that vector. The allocations come before any member changes, so a failed one leaves the command
// as it was.
void HartCannedCmdInfo_t::SetParams(const std::vector<std::string_view>& rqstNames,
                                    const std::vector<std::string_view>& rqstValues,
                                    const std::vector<std::string_view>& rspNames,
                                    const std::vector<std::string_view>& rspValues) {
    const std::vector<std::string_view>* const lists[] = {&rqstNames, &rqstValues, &rspNames,
                                                          &rspValues};
    std::size_t count = 0;
    std::size_t bytes = 0;
    for (const auto* list : lists) {
        count += list->size();
        for (const std::string_view text : *list) {
            // The extra byte is for the terminating zero: "A", "BC" and "1" need 2 + 3 + 2 = 7
            // bytes.
            bytes += text.size() + 1;
        }
    }
    // Built aside first: a list may view the command's present block.
    std::vector<std::string_view> views;
    views.reserve(count);
    std::unique_ptr<char[]> block;
    if (bytes != 0) {
        block = std::make_unique_for_overwrite<char[]>(bytes);
    }
    char* next = block.get();
    for (const auto* list : lists) {
        for (const std::string_view text : *list) {
            std::copy(text.begin(), text.end(), next);
            next[text.size()] = '\0';
            views.emplace_back(next, text.size());
            next += text.size() + 1;
        }
    }
    // From here the old block may go, since its texts are already copied. Moving the vector and
    // the block keeps their storage in place, so the new views stay valid.
    m_views = std::move(views);
    m_text = std::move(block);
    const std::string_view* at = m_views.data();
    Texts* const spans[] = {&m_rqstParamNames, &m_rqstValues, &m_rspParamNames, &m_rspValues};
    // The spans follow the order in which the lists were copied: sizes 2, 2, 1 and 1 start at
    // views 0, 2, 4 and 5.
    for (std::size_t i = 0; i < std::size(spans); ++i) {
        *spans[i] = Texts(at, lists[i]->size());
        at += lists[i]->size();
    }
}

CHartCannedCmdMap::CHartCannedCmdMap() = default;

CHartCannedCmdMap::~CHartCannedCmdMap() {
    ClearCannedCmdSeqMap();
    ClearCannedCmdMap();
}

HartCannedCmdInfo_t* CHartCannedCmdMap::AddCannedCmd(std::unique_ptr<HartCannedCmdInfo_t> cmd) {
    CMutexLock lock(m_Mutex, true);
    HartCannedCmdInfo_t* added = cmd.get();
    // The command lives on in the map: its own name serves as the key.
    const std::string_view name = added->m_name;
    // One search finds the entry or the place of a new one.
    auto found = m_cmds.lower_bound(name);
    // lower_bound gives the first key not less than the name, so a greater key means the name is
    // absent. With "A" and "C" stored, "B" finds "C" and goes in before it.
    if (found == m_cmds.end() || name < found->first) {
        CommandLog().Log(kLogInfo, "Adding definition for canned cmd %s", added->m_name.c_str());
        m_cmds.emplace_hint(found, name, std::move(cmd));
        m_names.emplace_back(name);
    } else {
        CommandLog().Log(kLogWarn, kReplacing, added->m_name.c_str());
        // The key is the replaced command's name, which goes with it: the entry takes the new
        // command's.
        auto entry = m_cmds.extract(found);
        // The key must be switched before the next line destroys the old command, whose name it
        // views. m_names needs no change, as it already holds this name.
        entry.key() = name;
        entry.mapped() = std::move(cmd);
        m_cmds.insert(std::move(entry));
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
    // An update merges into the stored sequence, which keeps its address: steps A, B updated with
    // B, C become A, B, C. Without it the stored sequence is destroyed and pointers to it dangle.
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

// Takes no lock itself; ResolveSequences holds m_Mutex around its call.
void CHartCannedCmdMap::GetListOfSequences(std::vector<std::string>& out) const {
    for (const auto& entry : m_sequences) {
        out.push_back(entry.first);
    }
}

void CHartCannedCmdMap::GetSortedListOfCmds(std::vector<std::string>& out) const {
    // Sorting a copy leaves m_names in the order of adding. The result includes sequence names
    // too, and is sorted only within itself, after whatever the output already held.
    std::vector<std::string> sorted = m_names;
    std::sort(sorted.begin(), sorted.end());
    out.insert(out.end(), sorted.begin(), sorted.end());
}

void CHartCannedCmdMap::GetCannedCmdRqstParamNamesAndValues(const HartCannedCmdInfo_t& cmd,
                                                            std::vector<std::string>& names,
                                                            std::vector<std::string>& values) {
    // The command's own parameters come first, then those of its sub-command, one level deep.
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
        // The lock covers only the copying of the names. The walks below run without it, and over
        // the copy, so a change to m_sequences cannot invalidate the loop.
        CMutexLock lock(m_Mutex, true);
        GetListOfSequences(names);
    }
    for (const auto& name : names) {
        CHartCmdSequencer walk(cmdMap, name);
        // The body is empty because the calls themselves do the work; a null ends the walk.
        while (walk.GetNextCannedCmd() != nullptr) {
        }
    }
}

void CHartCannedCmdMap::ClearCannedCmdMap() {
    CMutexLock lock(m_Mutex, true);
    m_cmds.clear();
    m_names.clear();
    // Sequences go as well, since their names were in the list just cleared. The call locks
    // m_Mutex a second time on this thread, so the mutex has to be recursive.
    ClearCannedCmdSeqMap();
}

void CHartCannedCmdMap::ClearCannedCmdSeqMap() {
    CMutexLock lock(m_Mutex, true);
    m_sequences.clear();
}
