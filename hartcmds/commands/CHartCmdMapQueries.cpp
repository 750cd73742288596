// The canned-command queries and the post-load passes of CHartCmdMap: which variables the
// steps of a canned command or sequence send and fill.

#include <algorithm>

#include "kv/hartcmds/commands/CHartCannedCmdMap.h"
#include "kv/hartcmds/commands/CHartCmdMap.h"
#include "kv/hartcmds/commands/CHartCmdSequencer.h"
#include "kv/hartcmds/support/CMutexLock.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "variables/VariableArena.h"

namespace {

using Names = std::vector<std::string>;

// The rules part at two points in ApplyPairs: kAppendUnmatched acts when the pair's name is not
// found, kOnlyVariables when it is. Under both request rules a pair whose name is not in the list
// is dropped.
enum class Rename {
    kAppendUnmatched,  // response: a value whose name is not in the list is appended
    kOnlyVariables,    // request: a value replaces its name only when it names a variable
    kAlways,           // request: every value replaces its name
};

// A canned command's texts end with '\0' where they lie (see HartCannedCmdInfo_t).
void ApplyPairs(Names& names, HartCannedCmdInfo_t::Texts pairNames,
                HartCannedCmdInfo_t::Texts pairValues, Rename rule, CHartVariableMap& variables) {
    // When the two lists differ in length, the surplus entries of the longer one are ignored.
    const std::size_t pairs = std::min(pairNames.size(), pairValues.size());
    for (std::size_t i = 0; i < pairs; ++i) {
        // The search runs over the list as earlier pairs have left it, and takes the first match.
        // With names {A, B} and the pairs A=B, B=C, the first pair gives {B, B} and the second
        // then changes the first entry, giving {C, B}.
        const auto found = std::find(names.begin(), names.end(), pairNames[i]);
        if (found == names.end()) {
            if (rule == Rename::kAppendUnmatched) {
                names.emplace_back(pairValues[i]);
            }
            continue;
        }
        // A fixed value such as a number leaves the variable's name in place, so the list still
        // holds names that can be looked up.
        if (rule == Rename::kOnlyVariables &&
            variables.FindVariableByName(pairValues[i].data(), false) == nullptr) {
            continue;
        }
        *found = pairValues[i];
    }
}

// The step's own pairs, then its sub-command part's.
void RenameByStep(Names& names, const HartCannedCmdInfo_t& step, bool request, Rename rule,
                  CHartVariableMap& variables) {
    // The order matters, because the sub-command's pairs match against names the step's own pairs
    // have already put in. A step without a sub-command gives a null part, which the loop skips.
    const HartCannedCmdInfo_t* const parts[] = {&step, step.m_subCmd.get()};
    for (const HartCannedCmdInfo_t* part : parts) {
        if (part == nullptr) {
            continue;
        }
        if (request) {
            ApplyPairs(names, part->m_rqstParamNames, part->m_rqstValues, rule, variables);
        } else {
            ApplyPairs(names, part->m_rspParamNames, part->m_rspValues, rule, variables);
        }
    }
}

std::int32_t SubNumber(const HartCannedCmdInfo_t& step) {
    // -1 means no sub-command. The sequencer follows the same rule and makes a sub-command part
    // from 0 upwards.
    return step.m_subCmd != nullptr ? step.m_subCmd->m_number : -1;
}

// Each member's own members: a struct gives its leaf variables, a plain variable itself.
template <class Visit>
void ForEachLeaf(CKvHartVariable& variable, Visit&& visit) {
    // Exactly two levels are walked. A struct lying one level deeper than that is visited as a
    // single leaf and is not opened.
    const std::int32_t members = variable.GetNumOfMembers();
    for (std::int32_t i = 0; i < members; ++i) {
        CKvHartVariable* member = variable.GetVariableAt(i);
        if (member == nullptr) {
            continue;
        }
        const std::int32_t leaves = member->GetNumOfMembers();
        for (std::int32_t j = 0; j < leaves; ++j) {
            if (CKvHartVariable* leaf = member->GetVariableAt(j)) {
                visit(*leaf);
            }
        }
    }
}

}  // namespace

// The two flags reach the four variable-map passes and not the passes of this class. The order is
// part of the contract: updates come before clones in the first round, then the arrays are
// resolved, and the delayed round after them takes clones before updates.
void CHartCmdMap::ResolveLoadedDefinitions(bool duplicateIsError, bool continueOnError) {
    // The variables the passes make share blocks of memory, as the loaded ones do.
    const kv::hartcmds::VariableArena::Scope arena;
    CHartVariableMap* variables = GetVariableMap();
    ResolveStructs();
    CalculatePacketLengths();
    CheckAllCmdsFullyDefined();
    variables->ResolveUpdateVarDefs(duplicateIsError, continueOnError);
    variables->ResolveClonedVarDefs(duplicateIsError, continueOnError);
    ResolveVarArrays();
    variables->ResolveClonedVarDefsDelayed(duplicateIsError, continueOnError);
    variables->ResolveUpdateVarDefsDoLater(duplicateIsError, continueOnError);
}

void CHartCmdMap::GetRspVariableNamesForCC(const HartCannedCmdInfo_t& step, Names& out) {
    // Callers in this class already hold the lock when they get here, so the mutex has to let the
    // same thread take it again.
    CMutexLock lock(m_Mutex, true);
    // The renaming works on a local list because out may already hold names of earlier steps, and
    // a pair of this step must not match those.
    Names names;
    GetRspVariableNamesFor(step.m_number, SubNumber(step), names);
    RenameByStep(names, step, false, Rename::kAppendUnmatched, *GetVariableMap());
    out.insert(out.end(), names.begin(), names.end());
}

void CHartCmdMap::GetRqstVariableNamesForCC(const HartCannedCmdInfo_t& step, Names& out) {
    CMutexLock lock(m_Mutex, true);
    Names names;
    GetRqstVariableNamesFor(step.m_number, SubNumber(step), names);
    // Variables named by the pairs take the place of the defined ones, while fixed values are left
    // out, so the result suits GetVariablesFor.
    RenameByStep(names, step, true, Rename::kOnlyVariables, *GetVariableMap());
    out.insert(out.end(), names.begin(), names.end());
}

// Works like GetRqstVariableNamesForCC, but fixed values also replace their names. The caller has
// to tell the two apart by looking each entry up, as AreAllRqstVarsInitializedForSeq does.
void CHartCmdMap::GetRqstVariableNamesOrValuesForCC(const HartCannedCmdInfo_t& step, Names& out) {
    CMutexLock lock(m_Mutex, true);
    Names names;
    GetRqstVariableNamesFor(step.m_number, SubNumber(step), names);
    RenameByStep(names, step, true, Rename::kAlways, *GetVariableMap());
    out.insert(out.end(), names.begin(), names.end());
}

void CHartCmdMap::GetRspVariablesForCannedCmd(const std::string& name,
                                              std::vector<CKvHartVariable*>& out) {
    // The steps are collected because the shared walk needs somewhere to put them, and are then
    // dropped. The lock is taken inside that walk.
    std::vector<HartCannedCmdInfo_t*> steps;
    GetRspVariablesAndCmdsForCannedCmd(name, out, steps);
}

void CHartCmdMap::GetRqstVariablesForCannedCmd(const std::string& name,
                                               std::vector<CKvHartVariable*>& out) {
    CMutexLock lock(m_Mutex, true);
    // The constructor raises an error for a name that is no sequence, canned command or command
    // number, so in that case out is left untouched.
    CHartCmdSequencer sequencer(this, name);
    while (HartCannedCmdInfo_t* step = sequencer.GetNextCannedCmd()) {
        Names names;
        GetRqstVariableNamesForCC(*step, names);
        GetVariablesFor(names, out);
    }
}

void CHartCmdMap::GetRspVariablesAndCmdsForCannedCmd(const std::string& name,
                                                     std::vector<CKvHartVariable*>& variables,
                                                     std::vector<HartCannedCmdInfo_t*>& steps) {
    CMutexLock lock(m_Mutex, true);
    CHartCmdSequencer sequencer(this, name);
    while (HartCannedCmdInfo_t* step = sequencer.GetNextCannedCmd()) {
        Names names;
        GetRspVariableNamesForCC(*step, names);
        const std::size_t before = variables.size();
        GetVariablesFor(names, variables);
        // The step is repeated once for each variable it added, so that steps[i] belongs to
        // variables[i]: a step that adds three variables is entered three times. Measuring the
        // growth keeps this right however many variables the names lead to. The pairing holds only
        // if both lists came in equally long.
        steps.insert(steps.end(), variables.size() - before, step);
    }
}

void CHartCmdMap::GetRspVariableNamesAndCmdsForCC(const std::string& name, Names& out,
                                                  std::vector<HartCannedCmdInfo_t*>& steps) {
    CMutexLock lock(m_Mutex, true);
    std::vector<CKvHartVariable*> variables;
    std::vector<HartCannedCmdInfo_t*> variableSteps;
    GetRspVariablesAndCmdsForCannedCmd(name, variables, variableSteps);
    for (std::size_t i = 0; i < variables.size(); ++i) {
        // A struct can give several leaves, and each is entered with the step of the struct it
        // came from, so out and steps grow together.
        ForEachLeaf(*variables[i], [&](CKvHartVariable& leaf) {
            out.emplace_back(leaf.Name());
            steps.push_back(variableSteps[i]);
        });
    }
}

void CHartCmdMap::GetRspVariableNamesForCC(const std::string& name, Names& out,
                                           const Names* exclude) {
    Names leaves;
    std::vector<HartCannedCmdInfo_t*> steps;
    GetRspVariableNamesAndCmdsForCC(name, leaves, steps);
    // Names are compared exactly and their order is kept. A name that occurs twice stays twice,
    // since nothing but the exclude list filters here.
    for (std::string& leaf : leaves) {
        if (exclude != nullptr &&
            std::find(exclude->begin(), exclude->end(), leaf) != exclude->end()) {
            continue;
        }
        out.push_back(std::move(leaf));
    }
}

// With a null missing list the answer is given at the first uninitialized leaf. With a list, the
// check goes on to the end and appends the name of each such leaf, without clearing the list
// first.
bool CHartCmdMap::AreAllRqstVarsInitializedForSeq(const std::string& name, Names* missing) {
    CMutexLock lock(m_Mutex, true);
    CHartVariableMap& variables = *GetVariableMap();
    Names entries;
    CHartCmdSequencer sequencer(this, name);
    while (HartCannedCmdInfo_t* step = sequencer.GetNextCannedCmd()) {
        // Names or values are asked for so that a variable replaced by a fixed value is not
        // checked. If a pair puts "3" in place of a variable, the lookup below finds no variable
        // called "3" and passes over it.
        GetRqstVariableNamesOrValuesForCC(*step, entries);
    }
    bool all = true;
    for (const std::string& entry : entries) {
        CKvHartVariable* variable = variables.FindVariableByName(entry.c_str(), false);
        if (variable == nullptr) {
            continue;  // a fixed value
        }
        bool stop = false;
        ForEachLeaf(*variable, [&](CKvHartVariable& leaf) {
            // ForEachLeaf has no early exit, so once stop is set the remaining leaves are still
            // visited but ignored.
            if (stop || leaf.IsInitialized()) {
                return;
            }
            all = false;
            if (missing == nullptr) {
                stop = true;
            } else {
                missing->emplace_back(leaf.Name());
            }
        });
        if (stop) {
            return false;
        }
    }
    return all;
}

// The relation is one-sided: the variables of b must be the leading part of those of a, for
// requests and for responses. If a sends {x, y, z} and b sends {x, y}, the request test passes,
// but with a and b swapped it fails. Variables are compared by pointer and in order, and an empty
// list leads any other.
bool CHartCmdMap::AreTheseCannedCommandsEquivalent(const std::string& a, const std::string& b) {
    CMutexLock lock(m_Mutex, true);
    const auto leads = [](const std::vector<CKvHartVariable*>& longer,
                          const std::vector<CKvHartVariable*>& shorter) {
        // The size test has to come first, because this form of std::equal would read past the end
        // of a shorter second list.
        return shorter.size() <= longer.size() &&
               std::equal(shorter.begin(), shorter.end(), longer.begin());
    };
    std::vector<CKvHartVariable*> rqstA;
    std::vector<CKvHartVariable*> rqstB;
    GetRqstVariablesForCannedCmd(a, rqstA);
    GetRqstVariablesForCannedCmd(b, rqstB);
    if (!leads(rqstA, rqstB)) {
        return false;
    }
    std::vector<CKvHartVariable*> rspA;
    std::vector<CKvHartVariable*> rspB;
    GetRspVariablesForCannedCmd(a, rspA);
    GetRspVariablesForCannedCmd(b, rspB);
    return leads(rspA, rspB);
}

// Counts by walking, so nested sequences count with their steps, an empty sequence gives 0 and a
// single canned command gives 1. The walk can add to the canned command map when a name is a bare
// command number.
std::int32_t CHartCmdMap::GetNumCmdsInSeq(const std::string& name) {
    CMutexLock lock(m_Mutex, true);
    CHartCmdSequencer sequencer(this, name);
    std::int32_t count = 0;
    while (sequencer.GetNextCannedCmd() != nullptr) {
        ++count;
    }
    return count;
}
