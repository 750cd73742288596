#pragma once
// The registry of a device's variables by name (case-sensitive). The map owns its variables
// and the pending definitions of cloned and updated variables, which its four resolution
// passes turn into variables after a definition file is read.
//
// A variable replaced under its name (AddVariable without duplicateIsError) is no longer found
// but stays alive until ClearMap or the map's end, so that commands that resolved it earlier
// never hold a dangling pointer (they see the old object until they resolve again). The struct,
// array and bit-array variables of the map whose members held it resolve their members again
// at once.
//
// Threading: every public operation except the pending-definition lists and the passes holds
// the map's re-entrant m_Mutex for its whole run (the passes lock through the lookups and
// additions they make); AddVariableHeld expects its caller to hold it. Loading and resolution
// run on one thread; the loader holds the lock while it reads a section of variables. Lock
// order: the map's lock before CKvVariable::m_Mutex (struct resolution takes them in that order
// too).

#include <cstddef>
#include <functional>
#include <memory>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kv/hartcmds/support/CKvMutex.h"

class CKvHartVariable;

namespace kv::hartcmds {
class ClonedVariableDef;
class UpdateVariableDef;
}  // namespace kv::hartcmds

class CHartVariableMap {
public:
    CHartVariableMap();
    virtual ~CHartVariableMap();
    CHartVariableMap(const CHartVariableMap&) = delete;
    CHartVariableMap& operator=(const CHartVariableMap&) = delete;

    // Deletes every variable and drops the pending cloned definitions.
    void ClearMap();

    // Registers the variable under its name and makes this map its map; the map keys it by
    // the variable's own name text, which therefore must not change while it is registered. A name already taken
    // raises CKvXmlException 10108 with duplicateIsError (the new variable is dropped), else
    // replaces the registered variable with a WARN line and re-resolves the structs that held
    // it (their resolution errors reach the caller; the replacement stands).
    void AddVariable(std::unique_ptr<CKvHartVariable> variable, bool duplicateIsError);
    // AddVariable for a caller that holds m_Mutex already: a reader adding a section of
    // variables takes the lock once for all of them rather than once for each.
    void AddVariableHeld(std::unique_ptr<CKvHartVariable> variable, bool duplicateIsError);
    // Null for a missing name (with an INFO line), or CKvHartException 10003 with
    // missingIsError.
    CKvHartVariable* FindVariableByName(const char* name, bool missingIsError);
    // Appended in name order.
    void GetAllEnumVariables(std::vector<CKvHartVariable*>& variables);
    // Appended, then the whole list is sorted in byte order.
    void GetSortListAllVarNames(std::vector<std::string>& names);
    static void RemoveVariableByNameFrom(const char* name, std::vector<CKvHartVariable*>& list);

    // Each names[i] takes values[i]: nothing for an empty text, the value of the variable that
    // values[i] names (a surrogate), else the text itself. A name that is not in the map raises
    // CKvHartException 10003; the entries before it stay set. values must be at least as long
    // as names (std::invalid_argument otherwise, before anything is set).
    void SetVariableValues(const std::vector<std::string>& names,
                           const std::vector<std::string>& values);
    // The same, but a value text that names no variable is skipped.
    void SetVariableValuesFromSurrogatesOnly(const std::vector<std::string>& names,
                                             const std::vector<std::string>& values);
    // Each targets[i] takes the value of sources[i]; a missing target raises 10003 unless
    // ignoreMissingTargets.
    void SetValuesFromVariable(const std::vector<std::string>& sources,
                               const std::vector<std::string>& targets, bool ignoreMissingTargets);
    // The same for lists of texts kept elsewhere (a canned command's parameter lists).
    void SetVariableValues(std::span<const std::string_view> names,
                           std::span<const std::string_view> values);
    void SetValuesFromVariable(std::span<const std::string_view> sources,
                               std::span<const std::string_view> targets,
                               bool ignoreMissingTargets);

    // Pending definitions; the map takes them over.
    void AddClonedVariableDef(std::unique_ptr<kv::hartcmds::ClonedVariableDef> definition);
    void AddClonedVariableDefDelayed(std::unique_ptr<kv::hartcmds::ClonedVariableDef> definition);
    void AddUpdateVariableDef(std::unique_ptr<kv::hartcmds::UpdateVariableDef> definition);
    void AddUpdateVariableDefDoLater(std::unique_ptr<kv::hartcmds::UpdateVariableDef> definition);

    // The passes: each goes over its list in order and empties it at the end. A
    // CKvHartException of one definition is logged and passed over with continueOnError, else
    // it reaches the caller at once and the list stays as it was. Other exceptions always reach
    // the caller.
    void ResolveClonedVarDefs(bool duplicateIsError, bool continueOnError);
    void ResolveClonedVarDefsDelayed(bool duplicateIsError, bool continueOnError);
    void ResolveUpdateVarDefs(bool strict, bool continueOnError);
    void ResolveUpdateVarDefsDoLater(bool strict, bool continueOnError);

    void ClearClonedVarDefs();
    void ClearClonedVarDefsDelayed();
    void ClearUpdateVarDefs();
    void ClearUpdateVarDefsDoLater();

    // Guards the variables; re-entrant, so an operation may call another while holding it.
    CKvMutex m_Mutex;

private:
    using ClonedDefs = std::vector<std::unique_ptr<kv::hartcmds::ClonedVariableDef>>;
    using UpdateDefs = std::vector<std::unique_ptr<kv::hartcmds::UpdateVariableDef>>;

    template <class Text>
    void SetValues(std::span<const Text> names, std::span<const Text> values, bool surrogatesOnly);
    template <class Text>
    void SetValuesFrom(std::span<const Text> sources, std::span<const Text> targets,
                       bool ignoreMissingTargets);
    // Structs whose members include replaced resolve again.
    void ResolveStructsHolding(const CKvHartVariable* replaced);
    // Finds a name of a value-setting list; raises 10003 "Could not find variable named %s".
    CKvHartVariable* FindNamed(const char* name);
    void ResolveCloned(ClonedDefs& definitions, bool duplicateIsError, bool continueOnError,
                       bool delayed);
    void ResolveUpdates(UpdateDefs& definitions, bool strict, bool continueOnError);

    // Hashed by name and looked up by the caller's text as it is. The key is the registered
    // variable's own name (its text, not a copy), so a registered variable keeps its name. The
    // walks that answer in name order sort what they collect.
    // The entries are placed one after another in memory of the map's own, given back as a
    // whole by ClearMap and the map's end (a load adds hundreds, a replacement reuses its entry).
    using Variables = std::pmr::unordered_map<std::string_view, std::unique_ptr<CKvHartVariable>>;
    // The entries sorted by name; under m_Mutex.
    std::vector<const Variables::value_type*> InNameOrder() const;

    std::pmr::monotonic_buffer_resource m_entryMemory;                    // guarded by m_Mutex
    Variables m_variables{&m_entryMemory};                                // guarded by m_Mutex
    std::vector<std::unique_ptr<CKvHartVariable>> m_replaced;             // guarded by m_Mutex
    ClonedDefs m_clonedDefs;
    ClonedDefs m_clonedDefsDelayed;
    UpdateDefs m_updateDefs;
    UpdateDefs m_updateDefsDoLater;
};
