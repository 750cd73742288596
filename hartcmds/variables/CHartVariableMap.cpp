/*
 * Owns the HART variables, finds them by name, and keeps the definitions that clone or update them
 * until they are resolved. The Add...Def methods queue definitions; the matching Resolve methods
 * carry them out, looking variables up through FindVariableByName and adding clones through
 * AddVariable. A variable replaced by a later one of the same name moves to m_replaced, so
 * pointers to it stay valid until ClearMap. Methods that hold m_Mutex call others that lock it
 * again, so it has to let the same thread in twice.
 */
#include "kv/hartcmds/variables/CHartVariableMap.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "definitions/DefinitionErrors.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/hartcmds/support/CKvXmlException.h"
#include "kv/hartcmds/support/CMutexLock.h"
#include "kv/hartcmds/support/RaiseLogged.h"
#include "kv/hartcmds/variables/CKvHartStructVariable.h"
#include "kv/hartcmds/variables/ClonedVariableDef.h"
#include "kv/hartcmds/variables/UpdateVariableDef.h"

using kv::hartcmds::RaiseLogged;

CHartVariableMap::CHartVariableMap() = default;

CHartVariableMap::~CHartVariableMap() = default;

void CHartVariableMap::ClearMap() {
    CMutexLock lock(m_Mutex, true);
    // A new table, so that neither the entries nor their buckets are left in the memory given
    // back.
    m_variables = Variables(&m_entryMemory);
    // Only after the old table is gone: its entries live in this memory, and releasing it first
    // would leave them to be destroyed in freed storage.
    m_entryMemory.release();
    m_replaced.clear();
    m_clonedDefs.clear();
}

void CHartVariableMap::AddVariable(std::unique_ptr<CKvHartVariable> variable,
                                   bool duplicateIsError) {
    if (!variable) {
        return;
    }
    CMutexLock lock(m_Mutex, true);
    AddVariableHeld(std::move(variable), duplicateIsError);
}

// Expects m_Mutex to be held. The map takes the variable over; on a duplicate name it either
// destroys the new one and raises 10108, or puts it in the old one's place.
void CHartVariableMap::AddVariableHeld(std::unique_ptr<CKvHartVariable> variable,
                                       bool duplicateIsError) {
    if (!variable) {
        return;
    }
    variable->SetHartVariableMap(this);
    // One lookup: try_emplace moves not the variable when the name is taken. The key is the
    // variable's own name.
    const std::string_view key(variable->Name());
    const auto [found, added] = m_variables.try_emplace(key, std::move(variable));
    // Taken from the stored variable, since the new one is destroyed before the duplicate error is
    // worded.
    const char* const name = found->second->Name();
    if (added) {
        kv::hartcmds::DefinitionLog().Log(kLogInfo, "Adding definition for variable \"%s\"", name);
        return;
    }
    if (duplicateIsError) {
        variable.reset();
        CKvXmlException error(10108);
        error.Format("Duplicate variable name \"%s\"", name);
        RaiseLogged(error);
    }
    kv::hartcmds::DefinitionLog().Log(
        kLogWarn,
        "Found definition of variable \"%s\" already exists; deleting it before adding "
        "the new definition",
        name);
    // The entry takes the new variable's name as its key: the replaced one keeps its own.
    auto entry = m_variables.extract(found);
    // Kept alive, not destroyed: structs may still point to it, and ResolveStructsHolding searches
    // for it by its address next.
    m_replaced.push_back(std::move(entry.mapped()));
    entry.key() = key;
    entry.mapped() = std::move(variable);
    m_variables.insert(std::move(entry));
    // Comes after the insert, so that the name already leads to the new variable when the structs
    // resolve their members again.
    ResolveStructsHolding(m_replaced.back().get());
}

// The table is hashed and has no order of its own. The result points into it, so it is good only
// while the lock is held and nothing is removed.
std::vector<const CHartVariableMap::Variables::value_type*> CHartVariableMap::InNameOrder() const {
    std::vector<const Variables::value_type*> entries;
    entries.reserve(m_variables.size());
    for (const auto& entry : m_variables) {
        entries.push_back(&entry);
    }
    std::ranges::sort(entries, {}, [](const auto* entry) { return entry->first; });
    return entries;
}

void CHartVariableMap::ResolveStructsHolding(const CKvHartVariable* replaced) {
    // Collected first, then resolved in name order as they always were: only the few holders
    // are sorted, as a definition may replace many variables.
    std::vector<std::pair<std::string_view, CKvHartStructVariable*>> holders;
    for (const auto& [name, variable] : m_variables) {
        auto* grouped = dynamic_cast<CKvHartStructVariable*>(variable.get());
        if (grouped != nullptr && grouped->HasMember(replaced)) {
            holders.emplace_back(name, grouped);
        }
    }
    std::ranges::sort(holders, {}, &std::pair<std::string_view, CKvHartStructVariable*>::first);
    for (const auto& holder : holders) {
        holder.second->GetVariables();
    }
}

// A null name is looked up as the empty string, and the map keeps ownership of the result. A miss
// is logged and gives null, or raises 10003 if missingIsError is set.
CKvHartVariable* CHartVariableMap::FindVariableByName(const char* name, bool missingIsError) {
    const char* const key = name != nullptr ? name : "";
    CMutexLock lock(m_Mutex, true);
    const auto found = m_variables.find(std::string_view(key));
    if (found != m_variables.end()) {
        return found->second.get();
    }
    kv::hartcmds::DefinitionLog().Log(
        kLogInfo,
        "Could not find variable \"%s\".  Note, could be normal if it is actually a struct", key);
    if (missingIsError) {
        CKvHartException error(10003);
        error.Format("Could not find variable \"%s\"", key);
        RaiseLogged(error);
    }
    return nullptr;
}

// Appends in name order; what the caller's vector already holds stays in front.
void CHartVariableMap::GetAllEnumVariables(std::vector<CKvHartVariable*>& variables) {
    CMutexLock lock(m_Mutex, true);
    for (const auto* entry : InNameOrder()) {
        if (entry->second->IsEnum()) {
            variables.push_back(entry->second.get());
        }
    }
}

void CHartVariableMap::GetSortListAllVarNames(std::vector<std::string>& names) {
    CMutexLock lock(m_Mutex, true);
    for (const auto& entry : m_variables) {
        names.emplace_back(entry.first);
    }
    // Sorts the caller's whole vector, including names it held before the call.
    std::sort(names.begin(), names.end());
}

// Touches neither the map nor the variables, only the caller's list; null entries stay in it.
void CHartVariableMap::RemoveVariableByNameFrom(const char* name,
                                                std::vector<CKvHartVariable*>& list) {
    const std::string key = name != nullptr ? name : "";
    std::erase_if(list, [&key](const CKvHartVariable* variable) {
        return variable != nullptr && key == variable->Name();
    });
}

// ---- setting values by name

CKvHartVariable* CHartVariableMap::FindNamed(const char* name) {
    // Asks for null on a miss so that the error can be raised here with its own wording; callers
    // never get null back.
    auto* variable = FindVariableByName(name, false);
    if (variable == nullptr) {
        CKvHartException error(10003);
        error.Format("Could not find variable named %s", name);
        RaiseLogged(error);
    }
    return variable;
}

namespace {

// A text of a value-setting list as the lookups take it: a string's own, or a copy of a view
// in scratch.
const char* TextOf(const std::string& text, std::string&) {
    return text.c_str();
}

// A view need not end in a zero, which the lookups need, so it is copied. The pointer lasts until
// the next use of the same scratch.
const char* TextOf(std::string_view text, std::string& scratch) {
    scratch.assign(text);
    return scratch.c_str();
}

}  // namespace

template <class Text>
void CHartVariableMap::SetValues(std::span<const Text> names, std::span<const Text> values,
                                 bool surrogatesOnly) {
    // Checked before anything is set, so a list that is too short changes nothing. Surplus values
    // are ignored.
    if (values.size() < names.size()) {
        throw std::invalid_argument("fewer values than variable names");
    }
    CMutexLock lock(m_Mutex, true);
    std::string nameScratch;
    std::string valueScratch;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Looked up even when the value is empty, so an unknown name raises in either case. Pairs
        // handled before it keep their new values.
        auto* target = FindNamed(TextOf(names[i], nameScratch));
        if (values[i].empty()) {
            continue;
        }
        const char* const value = TextOf(values[i], valueScratch);
        // A value that names a variable stands for that variable's value. With name "A" and value
        // "B", A takes B's value if B is in the map; otherwise the text "B" itself is stored,
        // unless surrogatesOnly is set, which leaves A alone.
        if (auto* surrogate = FindVariableByName(value, false)) {
            surrogate->GetValue(target);
        } else if (!surrogatesOnly) {
            target->Update(value);
            target->AutoFillToEnd();
        }
    }
}

void CHartVariableMap::SetVariableValues(const std::vector<std::string>& names,
                                         const std::vector<std::string>& values) {
    // The element type is spelled out because the compiler cannot deduce it for a span parameter
    // from a vector.
    SetValues<std::string>(names, values, false);
}

void CHartVariableMap::SetVariableValues(std::span<const std::string_view> names,
                                         std::span<const std::string_view> values) {
    SetValues(names, values, false);
}

void CHartVariableMap::SetVariableValuesFromSurrogatesOnly(const std::vector<std::string>& names,
                                                           const std::vector<std::string>& values) {
    SetValues<std::string>(names, values, true);
}

template <class Text>
void CHartVariableMap::SetValuesFrom(std::span<const Text> sources, std::span<const Text> targets,
                                     bool ignoreMissingTargets) {
    if (targets.size() < sources.size()) {
        throw std::invalid_argument("fewer targets than source variables");
    }
    CMutexLock lock(m_Mutex, true);
    // Two buffers, as both names are in use at the same time; with one, sourceName would turn into
    // the target's text.
    std::string sourceScratch;
    std::string targetScratch;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const char* const sourceName = TextOf(sources[i], sourceScratch);
        const char* const targetName = TextOf(targets[i], targetScratch);
        auto* source = FindVariableByName(sourceName, false);
        auto* target = FindVariableByName(targetName, false);
        // A missing source raises whatever ignoreMissingTargets says; the flag forgives only a
        // missing target, whose pair is then skipped.
        if (source == nullptr) {
            FindNamed(sourceName);  // raises
        }
        if (target != nullptr) {
            target->SetValue(source);
        } else if (!ignoreMissingTargets) {
            FindNamed(targetName);  // raises
        }
    }
}

void CHartVariableMap::SetValuesFromVariable(const std::vector<std::string>& sources,
                                             const std::vector<std::string>& targets,
                                             bool ignoreMissingTargets) {
    SetValuesFrom<std::string>(sources, targets, ignoreMissingTargets);
}

void CHartVariableMap::SetValuesFromVariable(std::span<const std::string_view> sources,
                                             std::span<const std::string_view> targets,
                                             bool ignoreMissingTargets) {
    SetValuesFrom(sources, targets, ignoreMissingTargets);
}

// ---- pending definitions

void CHartVariableMap::AddClonedVariableDef(
    std::unique_ptr<kv::hartcmds::ClonedVariableDef> definition) {
    // The source is not looked up here, so it may still be added to the map later, up to
    // ResolveClonedVarDefs.
    m_clonedDefs.push_back(std::move(definition));
}

void CHartVariableMap::AddClonedVariableDefDelayed(
    std::unique_ptr<kv::hartcmds::ClonedVariableDef> definition) {
    m_clonedDefsDelayed.push_back(std::move(definition));
}

void CHartVariableMap::AddUpdateVariableDef(
    std::unique_ptr<kv::hartcmds::UpdateVariableDef> definition) {
    m_updateDefs.push_back(std::move(definition));
}

void CHartVariableMap::AddUpdateVariableDefDoLater(
    std::unique_ptr<kv::hartcmds::UpdateVariableDef> definition) {
    m_updateDefsDoLater.push_back(std::move(definition));
}

// Takes the definitions in the order they were added, so a clone may serve as the source of one
// further down the list. When an error is passed on, clear() is not reached and the whole list
// stays, including the definitions already carried out.
void CHartVariableMap::ResolveCloned(ClonedDefs& definitions, bool duplicateIsError,
                                     bool continueOnError, bool delayed) {
    for (std::size_t i = 0; i < definitions.size(); ++i) {
        auto* definition = definitions[i].get();
        if (definition == nullptr) {
            continue;
        }
        try {
            auto* source = FindVariableByName(definition->SourceName().c_str(), true);
            // The lock is not held at this point, so the clone goes in through AddVariable, which
            // takes it.
            AddVariable(definition->CreateVariable(*source), duplicateIsError);
        } catch (const CKvHartException& error) {
            if (!continueOnError) {
                throw;
            }
            // Carrying on gives the failed definition up: the list is cleared at the end all the
            // same.
            if (delayed) {
                kv::hartcmds::DefinitionLog().Log(kLogError, "Resolve Cloned Delayed Error: %s",
                                                  error.GetErrorMessage().c_str());
            } else {
                kv::hartcmds::DefinitionLog().Log(kLogError, "Resolve Cloned Error: %s",
                                                  error.GetErrorMessage().c_str());
            }
        }
    }
    definitions.clear();
}

// Changes variables in place rather than adding any. As in ResolveCloned, an error passed on
// leaves the list uncleared, so another call would apply the earlier updates again.
void CHartVariableMap::ResolveUpdates(UpdateDefs& definitions, bool strict, bool continueOnError) {
    for (std::size_t i = 0; i < definitions.size(); ++i) {
        auto* definition = definitions[i].get();
        if (definition == nullptr) {
            continue;
        }
        try {
            auto* target = FindVariableByName(definition->TargetName().c_str(), true);
            definition->ApplyTo(*target, strict);
        } catch (const CKvHartException& error) {
            if (!continueOnError) {
                throw;
            }
            // The update passes report under the cloned pass's words, as they always have.
            kv::hartcmds::DefinitionLog().Log(kLogError, "Resolve Cloned Error: %s",
                                              error.GetErrorMessage().c_str());
        }
    }
    definitions.clear();
}

void CHartVariableMap::ResolveClonedVarDefs(bool duplicateIsError, bool continueOnError) {
    ResolveCloned(m_clonedDefs, duplicateIsError, continueOnError, false);
}

void CHartVariableMap::ResolveClonedVarDefsDelayed(bool duplicateIsError, bool continueOnError) {
    ResolveCloned(m_clonedDefsDelayed, duplicateIsError, continueOnError, true);
}

// An update whose target is itself a clone needs that clone resolved first, since a target not in
// the map is an error.
void CHartVariableMap::ResolveUpdateVarDefs(bool strict, bool continueOnError) {
    ResolveUpdates(m_updateDefs, strict, continueOnError);
}

void CHartVariableMap::ResolveUpdateVarDefsDoLater(bool strict, bool continueOnError) {
    ResolveUpdates(m_updateDefsDoLater, strict, continueOnError);
}

void CHartVariableMap::ClearClonedVarDefs() {
    m_clonedDefs.clear();
}

void CHartVariableMap::ClearClonedVarDefsDelayed() {
    m_clonedDefsDelayed.clear();
}

void CHartVariableMap::ClearUpdateVarDefs() {
    m_updateDefs.clear();
}

void CHartVariableMap::ClearUpdateVarDefsDoLater() {
    m_updateDefsDoLater.clear();
}
