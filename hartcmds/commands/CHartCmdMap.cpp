/*
 * Holds command records by number, where a record may own a nested map of sub-commands, and
 * prepares them for lookups. Definitions are added first; then struct names are resolved, lengths
 * are summed from the variables, and padding names are appended to shorter sub-commands. The
 * lookups read the name lists that these steps rewrite, so their results depend on how far the
 * preparation has gone. A map built with a parent uses the parent's variables and structs. Locking
 * methods call one another, so m_Mutex must allow its owning thread to take it again.
 */
#include "kv/hartcmds/commands/CHartCmdMap.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "commands/CommandErrors.h"
#include "kv/hartcmds/commands/CHartCannedCmdMap.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/hartcmds/support/CKvXmlException.h"
#include "kv/hartcmds/support/CMutexLock.h"
#include "kv/hartcmds/support/RaiseLogged.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvBitArrayVariable.h"
#include "kv/hartcmds/variables/CKvHartArrayVariable.h"
#include "kv/hartcmds/variables/CKvHartIndexedArrayVariable.h"
#include "kv/hartcmds/variables/CKvHartStructVariable.h"

using kv::hartcmds::CommandLog;
using kv::hartcmds::RaiseHartError;

namespace {

// The highest number FillListOfCmds looks at, itself included. A record outside 0 to this value
// can still be found by number but does not appear in the list.
constexpr std::int32_t kLastCmdNumber = 65534;
// These texts serve both as entries in the parameter name lists and as the names under which the
// padding variables are looked up, so the two uses must stay equal.
const char* const kRqstPadding = "RqstPadding";
const char* const kRspPadding = "RspPadding";

bool IsPaddingName(const std::string& name) {
    return name == kRqstPadding || name == kRspPadding;
}

void AppendOnce(std::vector<std::string>& names, const char* name) {
    // A second length pass must not add the padding a second time.
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        names.emplace_back(name);
    }
}

// Goes depth first and leaves out the names of the structs themselves: a struct with members A and
// T, where T holds B and C, gives A, B, C. The variable must not be null, because a failed cast
// leads straight to its Name().
void AddLeafNames(CKvHartVariable* variable, std::vector<std::string>& out) {
    const auto* structVar = dynamic_cast<CKvHartStructVariable*>(variable);
    if (structVar == nullptr) {
        out.emplace_back(variable->Name());
        return;
    }
    // Structs refuse members that contain them, so this descent ends.
    for (std::int32_t i = 0; i < variable->GetNumOfMembers(); ++i) {
        AddLeafNames(variable->GetVariableAt(i), out);
    }
}

}  // namespace

// The own variable map is created even when a shared one will be used, because ClearMap calls it
// without a null test.
CHartCmdMap::CHartCmdMap()
    : m_ownVarMap(std::make_unique<CHartVariableMap>()),
      m_cannedCmdMap(std::make_unique<CHartCannedCmdMap>()) {}

// Asks the parent for the maps it uses itself, not for those it owns, so deeper nesting still ends
// at the same variables and structs. The pointers are not owned here; the maps behind them must
// outlive this one's use of them.
CHartCmdMap::CHartCmdMap(CHartCmdMap* parent) : CHartCmdMap() {
    m_sharedVarMap = parent->GetVariableMap();
    m_sharedStructMap = parent->GetStructMap();
    m_topMap = parent->GetCmdMap();
}

CHartCmdMap::~CHartCmdMap() {
    ClearMap();
}

// A number not yet present is simply added. For a known number, changing between having and not
// having sub-commands is an error. If both records have sub-commands, a complete new one replaces
// the old and an incomplete one is dropped; if neither has, throwOnRedefine decides between an
// error and a replacement.
void CHartCmdMap::AddHartCmdInfo(std::unique_ptr<HartCmdInfo_t> record, bool containsStruct,
                                 bool throwOnRedefine) {
    CMutexLock lock(m_Mutex, true);
    // Read before the record is moved into the map, since the number is still needed afterwards.
    const std::int32_t cmd = record->m_cmdNumber;
    if (containsStruct) {
        // Queued before the duplicate check, so the number is pending even if the existing record
        // is kept. ResolveStructs works on whichever record the map holds by then.
        m_pendingStructCmds.push_back(cmd);
        CommandLog().Log(
            kLogInfo, "Definition for cmd %d contains a struct that will get resolved later", cmd);
    }
    auto found = m_cmds.find(cmd);
    if (found == m_cmds.end()) {
        CommandLog().Log(kLogInfo, "Adding definition for cmd %d", cmd);
        m_cmds.emplace(cmd, std::move(record));
        // An empty list is the sign for GetListOfCmds to build it again, so a change of records
        // has to clear it.
        m_cmdList.clear();
        return;
    }
    CommandLog().Log(kLogWarn,
                     "Found definition of cmd %d already exists; depending on subcmd and exception "
                     "setting, will replace existing or throw exception.",
                     cmd);
    const bool oldHasSubs = found->second->HasSubCmds();
    const bool newHasSubs = record->HasSubCmds();
    if (oldHasSubs && !newHasSubs) {
        RaiseHartError(10017, "Command number %d is being redefined to not have sub commands", cmd);
    }
    if (!oldHasSubs && newHasSubs) {
        RaiseHartError(10017, "Command number %d is being redefined to have sub commands.", cmd);
    }
    if (oldHasSubs) {
        // The sub-command map is shared by both records, so either may go.
        if (record->IsFullyDefined()) {
            CommandLog().Log(kLogInfo, "Use the new definition for Cmd %d", cmd);
            found->second = std::move(record);
            m_cmdList.clear();
        } else {
            CommandLog().Log(kLogInfo, "Keeping the existing definition for Cmd %d", cmd);
        }
        return;
    }
    if (throwOnRedefine) {
        CKvXmlException error(10109);
        error.Format("Command number %d is being redefined", cmd);
        kv::hartcmds::RaiseLogged(error);
    }
    found->second = std::move(record);
    m_cmdList.clear();
}

void CHartCmdMap::AddHartStructInfo(std::unique_ptr<HartCmdInfo_t> record) {
    CMutexLock lock(m_Mutex, true);
    // Struct definitions live with the top-level map (its lock is taken inside this one).
    if (m_topMap != nullptr) {
        m_topMap->AddHartStructInfo(std::move(record));
        return;
    }
    StructMap& structs = *GetStructMap();
    // For a struct record the command name is the key. It is copied because the record is moved
    // away before the last use of the name.
    const std::string name = record->m_cmdName;
    auto found = structs.find(name);
    if (found != structs.end()) {
        CommandLog().Log(kLogWarn,
                         "Found definition of struct %s already exists; deleting it before adding "
                         "the new definition",
                         name.c_str());
        // The old record is destroyed here, and with it the member list that
        // GetVariableListForStruct may have handed out earlier.
        found->second = std::move(record);
        return;
    }
    CommandLog().Log(kLogInfo, "Adding definition for struct %s", name.c_str());
    structs.emplace(name, std::move(record));
}

void CHartCmdMap::AddVarArray(const std::string& name) {
    CMutexLock lock(m_Mutex, true);
    m_varArrays.push_back(name);
}

void CHartCmdMap::ClearVarArrayList() {
    CMutexLock lock(m_Mutex, true);
    m_varArrays.clear();
}

// A shared map takes precedence for good; the own one is used only when no parent supplied its
// map.
CHartVariableMap* CHartCmdMap::GetVariableMap() {
    return m_sharedVarMap != nullptr ? m_sharedVarMap : m_ownVarMap.get();
}

CHartCmdMap::StructMap* CHartCmdMap::GetStructMap() {
    return m_sharedStructMap != nullptr ? m_sharedStructMap : &m_ownStructMap;
}

// While a temporary map is set, it hides the own one. ClearMap empties only the own one.
CHartCmdMap::BitArrayMap* CHartCmdMap::GetBitArrayMap() {
    return m_tempBitArrayMap != nullptr ? m_tempBitArrayMap : &m_bitArrayMap;
}

// Touches only what this object owns. A sub-command map can therefore be cleared or destroyed
// without emptying the variables and structs it shares with its parent.
void CHartCmdMap::ClearMap() {
    CMutexLock lock(m_Mutex, true);
    m_cmds.clear();
    m_pendingStructCmds.clear();
    m_cmdList.clear();
    m_ownVarMap->ClearMap();
    ClearStructMap();
    m_varArrays.clear();
    m_cannedCmdMap->ClearCannedCmdMap();
    m_bitArrayMap.clear();
}

void CHartCmdMap::ClearStructMap() {
    CMutexLock lock(m_Mutex, true);
    m_ownStructMap.clear();
}

// Builds a new list and leaves the given one alone, so an error halfway changes nothing in the
// caller's list. A name stays if it is a plain variable or a struct variable that already has
// members. With names A and S, where S has no variable but is defined as B and C, the result is A,
// B, C: the members take the place of the struct name, which keeps the order of the data.
std::vector<std::string> CHartCmdMap::ResolveNames(const std::vector<std::string>& names) {
    std::vector<std::string> resolved;
    CHartVariableMap* variables = GetVariableMap();
    for (const auto& name : names) {
        CKvHartVariable* variable = variables->FindVariableByName(name.c_str(), false);
        auto* structVar = dynamic_cast<CKvHartStructVariable*>(variable);
        if ((variable != nullptr && structVar == nullptr) ||
            (structVar != nullptr && structVar->GetNumOfMembers() >= 1)) {
            resolved.push_back(name);
            continue;
        }
        const std::vector<std::string>* members = GetVariableListForStruct(name);
        if (members == nullptr) {
            RaiseHartError(10002,
                           "Could not find the definition for the variable or struct named %s",
                           name.c_str());
        }
        // The struct variable exists but is still empty: it receives its member names from the
        // definition, and its own name stays in the list.
        if (structVar != nullptr) {
            auto& own = structVar->GetVariableNameVec();
            own.insert(own.end(), members->begin(), members->end());
            // Called for its effect, as the result is not used. It must come after the member
            // names are in place.
            structVar->GetVariables();
            resolved.push_back(name);
        } else {
            resolved.insert(resolved.end(), members->begin(), members->end());
        }
    }
    return resolved;
}

// Sub-commands are reached only through a queued parent, so the parent's number must be queued
// here for the structs in its sub-commands to be resolved by this call.
void CHartCmdMap::ResolveStructs() {
    CMutexLock lock(m_Mutex, true);
    for (std::int32_t cmd : m_pendingStructCmds) {
        auto found = m_cmds.find(cmd);
        if (found == m_cmds.end()) {
            continue;
        }
        HartCmdInfo_t& record = *found->second;
        CommandLog().Log(kLogInfo, "Resolving structs for cmd %d", cmd);
        // Each list is replaced only once it has been resolved as a whole. An error in the
        // response names leaves the request names already resolved.
        record.m_rqstParamNames = ResolveNames(record.m_rqstParamNames);
        record.m_rspParamNames = ResolveNames(record.m_rspParamNames);
        CommandLog().Log(kLogInfo, "Structs resolved for cmd %d", cmd);
        if (record.HasSubCmds()) {
            record.GetSubCmdMap()->ResolveStructs();
        }
    }
    // Reached only if no command raised an error; otherwise the numbers stay queued.
    m_pendingStructCmds.clear();
}

void CHartCmdMap::ResolveVarArrays() {
    CMutexLock lock(m_Mutex, true);
    // Array names follow the same rules as parameter names, so a struct name without a variable is
    // replaced by its members here too.
    m_varArrays = ResolveNames(m_varArrays);
}

// Adds up the type sizes of the named variables. With unresolvedStructs, a name without a variable
// may also be a struct definition: A of size 1 and S made of B with 2 and C with 4 give 7.
std::int32_t CHartCmdMap::LengthOfNames(const std::vector<std::string>& names,
                                        bool unresolvedStructs) {
    std::int32_t length = 0;
    CHartVariableMap* variables = GetVariableMap();
    for (const auto& name : names) {
        // Padding fills up to the longest sub-command; it is no part of the sub-command's own
        // length.
        if (IsPaddingName(name)) {
            continue;
        }
        CKvHartVariable* variable = variables->FindVariableByName(name.c_str(), false);
        if (variable == nullptr && unresolvedStructs) {
            if (const auto* members = GetVariableListForStruct(name)) {
                // The members are looked up with false, so they must be variables themselves. A
                // struct definition nested in another one ends in the error below.
                length += LengthOfNames(*members, false);
                continue;
            }
        }
        if (variable == nullptr) {
            RaiseHartError(10003, "Could not find variable %s", name.c_str());
        }
        length += variable->GetHartTypeSize();
    }
    return length;
}

// A command with sub-commands is as long as its own names plus its longest sub-command. With own
// request names of 2 and sub-commands of 3 and 7, the command gets 9, and if padding is required
// the shorter sub-command gets 4 of filler.
void CHartCmdMap::CalculateLengths(bool unresolvedStructs) {
    CMutexLock lock(m_Mutex, true);
    for (auto& [cmd, record] : m_cmds) {
        std::int32_t rq = 0;
        std::int32_t rs = 0;
        if (record->HasSubCmds()) {
            CHartCmdMap* subs = record->GetSubCmdMap();
            // The sub-commands must be measured first, because the maximum is taken from the
            // lengths this call stores in their records.
            subs->CalculateLengths(unresolvedStructs);
            subs->CalculateMaxPacketLength(rq, rs);
            if (record->IsPaddingRequired()) {
                subs->SetPaddingFor(rq, rs);
                CommandLog().Log(kLogInfo,
                                 "Padding required for cmd %d; maxSubRqstSize=%d, maxSubRspSize=%d",
                                 cmd, rq, rs);
            }
        }
        // Added to the sub-command maximum already held in rq and rs, which is 0 for a command
        // without sub-commands.
        rq += LengthOfNames(record->m_rqstParamNames, unresolvedStructs);
        rs += LengthOfNames(record->m_rspParamNames, unresolvedStructs);
        record->m_rqstMaxPacketLength = rq;
        record->m_rspMaxPacketLength = rs;
    }
}

void CHartCmdMap::CalculatePacketLengths() {
    CalculateLengths(false);
}

void CHartCmdMap::CalculatePacketLengthsWithUnresolvedStructs() {
    CalculateLengths(true);
}

// Reads lengths stored earlier and computes none, so CalculateLengths has to run before it. An
// empty map gives 0 for both.
void CHartCmdMap::CalculateMaxPacketLength(std::int32_t& maxRqst, std::int32_t& maxRsp) {
    CMutexLock lock(m_Mutex, true);
    maxRqst = 0;
    maxRsp = 0;
    for (const auto& entry : m_cmds) {
        maxRqst = std::max(maxRqst, entry.second->m_rqstMaxPacketLength);
        maxRsp = std::max(maxRsp, entry.second->m_rspMaxPacketLength);
    }
}

// Unlike LengthOfNames, this counts a padding variable if it is in the list. It uses no member
// data and so takes no lock; the pointers must not be null.
std::int32_t CHartCmdMap::CalPacketLengthFor(const std::vector<CKvHartVariable*>& variables) {
    std::int32_t length = 0;
    for (const auto* variable : variables) {
        length += variable->GetHartTypeSize();
    }
    return length;
}

// The maxima must be at least as large as the stored lengths of the records in this map, as they
// are when CalculateMaxPacketLength supplied them.
void CHartCmdMap::SetPaddingFor(std::int32_t maxRqst, std::int32_t maxRsp) {
    CMutexLock lock(m_Mutex, true);
    for (auto& entry : m_cmds) {
        HartCmdInfo_t& record = *entry.second;
        // Set even for the longest sub-command, whose filler is 0. The size, not this mark, tells
        // whether a padding name is added.
        record.m_paddingRequired = true;
        // The difference must lie between 0 and 255, as the cast keeps only the low eight bits.
        record.m_rqstPaddingSize =
            static_cast<std::uint8_t>(maxRqst - record.m_rqstMaxPacketLength);
        record.m_rspPaddingSize = static_cast<std::uint8_t>(maxRsp - record.m_rspMaxPacketLength);
        if (record.m_rqstPaddingSize != 0) {
            AppendOnce(record.m_rqstParamNames, kRqstPadding);
        }
        if (record.m_rspPaddingSize != 0) {
            AppendOnce(record.m_rspParamNames, kRspPadding);
        }
    }
}

// The padding variable is found by a fixed name and shared by the sub-commands, so its size must
// be set for the sub-command at hand before the request is used.
void CHartCmdMap::SetRqstPaddingVarFor(std::int32_t sub) {
    CMutexLock lock(m_Mutex, true);
    HartCmdInfo_t* record = MustFind(sub, "Could not find command %d");
    if (!record->IsPaddingRequired()) {
        return;
    }
    CKvHartVariable* padding = GetVariableMap()->FindVariableByName(kRqstPadding, true);
    // No filler: the name is not in this sub-command's list and the variable is left alone.
    if (record->m_rqstPaddingSize == 0) {
        return;
    }
    // The size comes first, so that the fill works on this sub-command's filler and not on a size
    // left by another one.
    padding->ResizeVarValue(record->m_rqstPaddingSize);
    padding->SetActualCount(0);
    padding->AutoFillToEnd();
}

// Sets only the size; unlike on the request side, no count is reset and no content is filled in.
void CHartCmdMap::SetRspPaddingVarFor(std::int32_t sub) {
    CMutexLock lock(m_Mutex, true);
    HartCmdInfo_t* record = MustFind(sub, "Could not find command %d");
    if (!record->IsPaddingRequired()) {
        return;
    }
    CKvHartVariable* padding = GetVariableMap()->FindVariableByName(kRspPadding, true);
    if (record->m_rspPaddingSize != 0) {
        padding->ResizeVarValue(record->m_rspPaddingSize);
    }
}

// Adds bits and removes none, and only on this level of the map.
void CHartCmdMap::SetCmdFlagAll(std::uint32_t bits) {
    CMutexLock lock(m_Mutex, true);
    for (auto& entry : m_cmds) {
        entry.second->m_cmdFlags |= bits;
    }
}

// Besides checking, this changes records, since the factory flag is handed down on the way. The
// first incomplete record ends the check with an error.
void CHartCmdMap::CheckAllCmdsFullyDefined() {
    CMutexLock lock(m_Mutex, true);
    for (auto& [cmd, record] : m_cmds) {
        if (record->HasSubCmds()) {
            if (record->IsFactoryCmd()) {
                // Must come before the nested check: a sub-command that names no flags of its own
                // takes this one from its parent, and IsFullyDefined requires flags other than 0.
                record->GetSubCmdMap()->SetCmdFlagAll(HC_FACTORY_COMMAND);
            }
            record->GetSubCmdMap()->CheckAllCmdsFullyDefined();
        }
        if (!record->IsFullyDefined()) {
            // In a sub-command map the own number is not unique, so the message gives the parent
            // number as well.
            if (IsSubCmdMap()) {
                RaiseHartError(10018,
                               "Cmd %d, %d is not fully defined- cmdName, cmdFlags, allowedModes",
                               m_parentCmdNum, cmd);
            }
            RaiseHartError(10018, "Cmd %d is not fully defined- cmdName, cmdFlags, allowedModes",
                           cmd);
        }
    }
}

// Write commands must have matching request and response names, and the response of a sub-command
// must contain its number. Factory commands are skipped together with their sub-commands. The
// parent is the number of the owning command when this runs on a sub-command map.
void CHartCmdMap::ChkParamNamesMatch(std::int32_t parent) {
    CMutexLock lock(m_Mutex, true);
    std::int32_t lastCode = 0;
    for (auto& [cmd, record] : m_cmds) {
        // The try block stands inside the loop so that one failing command does not keep the
        // others from being checked.
        try {
            if (record->IsFactoryCmd()) {
                continue;
            }
            if (record->HasSubCmds()) {
                record->GetSubCmdMap()->ChkParamNamesMatch(cmd);
            }
            if (record->IsWriteCmd()) {
                record->CompareParamNames(parent);
            }
            if (IsSubCmdMap()) {
                std::vector<std::string> names;
                // The list joins the parent's response names with those of the sub-command, so the
                // number may stand in either of them.
                GetCmdMap()->GetRspVariableNamesFor(parent, cmd, names);
                const bool echoed =
                    std::find(names.begin(), names.end(), "SubCmdNum") != names.end() ||
                    std::find(names.begin(), names.end(), "SubCmdNumEx") != names.end();
                if (!echoed) {
                    RaiseHartError(10019, "Cmd (%d, %d) response does not contain the SubCmdNum.",
                                   parent, cmd);
                }
            }
        } catch (const CKvHartException& error) {
            // Only the most recent code is kept. If one command fails with 10019 and a later one
            // with 10010, the caller receives 10010. Errors from a nested map arrive here in the
            // same way, as a single code.
            lastCode = error.GetErrorCode();
        }
    }
    if (lastCode != 0) {
        throw CKvHartException(lastCode);
    }
}

void CHartCmdMap::ResolveSequences() {
    m_cannedCmdMap->ResolveSequences(this);
}

void CHartCmdMap::SetExcludeFlags(std::uint32_t flags) {
    CMutexLock lock(m_Mutex, true);
    // Must be stored before the list is filled, because FillListOfCmds filters by this member.
    m_excludeFlags = flags;
    FillListOfCmds();
    for (auto& entry : m_cmds) {
        if (entry.second->HasSubCmds()) {
            entry.second->GetSubCmdMap()->SetExcludeFlags(flags);
        }
    }
}

// The pointer still belongs to the map and the lock ends with the call. It stays usable until the
// record is replaced or the map is cleared.
HartCmdInfo_t* CHartCmdMap::FindHartCmdInfoFor(std::int32_t cmd, bool mustExist) {
    CMutexLock lock(m_Mutex, true);
    auto found = m_cmds.find(cmd);
    if (found != m_cmds.end()) {
        return found->second.get();
    }
    if (mustExist) {
        RaiseHartError(10010, "Could not find command %d", cmd);
    }
    return nullptr;
}

// For a command without sub-commands, sub is ignored and the command's own record is returned. For
// one with sub-commands, a negative or unknown sub gives null or an error, not the parent record.
HartCmdInfo_t* CHartCmdMap::FindHartCmdInfoFor(std::int32_t cmd, std::int32_t sub, bool mustExist) {
    CMutexLock lock(m_Mutex, true);
    HartCmdInfo_t* record = FindHartCmdInfoFor(cmd, mustExist);
    if (record == nullptr || !record->HasSubCmds()) {
        return record;
    }
    // Searched without demanding a result, so that the error below can name both numbers.
    HartCmdInfo_t* subRecord =
        sub >= 0 ? record->GetSubCmdMap()->FindHartCmdInfoFor(sub, false) : nullptr;
    if (subRecord == nullptr && mustExist) {
        RaiseHartError(10010, "Could not find command %d, %d", cmd, sub);
    }
    return subRecord;
}

// Takes no lock itself, so the caller must hold m_Mutex while using it. The format must contain
// exactly one %d.
HartCmdInfo_t* CHartCmdMap::MustFind(std::int32_t cmd, const char* format) {
    auto found = m_cmds.find(cmd);
    if (found == m_cmds.end()) {
        char text[64];
        std::snprintf(text, sizeof text, format, cmd);
        // The finished text is passed as an argument and not as the format, so it is not
        // interpreted a second time.
        RaiseHartError(10010, "%s", text);
    }
    return found->second.get();
}

// Appends one variable per name, in the same order and with repeats. If a name is missing, those
// found before it are already in the output.
void CHartCmdMap::GetVariablesFor(const std::vector<std::string>& names,
                                  std::vector<CKvHartVariable*>& out) {
    CMutexLock lock(m_Mutex, true);
    CHartVariableMap* variables = GetVariableMap();
    for (const auto& name : names) {
        CKvHartVariable* variable = variables->FindVariableByName(name.c_str(), false);
        if (variable == nullptr) {
            RaiseHartError(10003, "Could not find variable %s", name.c_str());
        }
        out.push_back(variable);
    }
}

// Appends the command's names and then those of the sub-command, which is their order in the
// packet lengths as well as in the lookups. A command with SubCmdNum and a sub-command with A and
// B give SubCmdNum, A, B. A negative sub asks for the command's names alone.
void CHartCmdMap::NamesFor(std::int32_t cmd, std::int32_t sub, bool rqst,
                           std::vector<std::string>& out) {
    CMutexLock lock(m_Mutex, true);
    HartCmdInfo_t* record = MustFind(cmd, "Could not find command number %d");
    const auto& names = rqst ? record->m_rqstParamNames : record->m_rspParamNames;
    out.insert(out.end(), names.begin(), names.end());
    if (sub < 0) {
        return;
    }
    if (!record->HasSubCmds()) {
        RaiseHartError(10010, "Could not find command number %d, %d", cmd, sub);
    }
    // The -1 stops the descent after one level.
    record->GetSubCmdMap()->NamesFor(sub, -1, rqst, out);
}

void CHartCmdMap::VariablesFor(std::int32_t cmd, std::int32_t sub, bool rqst,
                               std::vector<CKvHartVariable*>& out) {
    CMutexLock lock(m_Mutex, true);
    // The names are gathered locally first, so an unknown command raises its error before anything
    // is added to the output.
    std::vector<std::string> names;
    NamesFor(cmd, sub, rqst, names);
    GetVariablesFor(names, out);
}

// This getter and those after it only choose the direction and the level; -1 stands for no
// sub-command.
void CHartCmdMap::GetRqstVariableNamesFor(std::int32_t cmd, std::vector<std::string>& out) {
    NamesFor(cmd, -1, true, out);
}

void CHartCmdMap::GetRspVariableNamesFor(std::int32_t cmd, std::vector<std::string>& out) {
    NamesFor(cmd, -1, false, out);
}

void CHartCmdMap::GetRqstVariableNamesFor(std::int32_t cmd, std::int32_t sub,
                                          std::vector<std::string>& out) {
    NamesFor(cmd, sub, true, out);
}

void CHartCmdMap::GetRspVariableNamesFor(std::int32_t cmd, std::int32_t sub,
                                         std::vector<std::string>& out) {
    NamesFor(cmd, sub, false, out);
}

void CHartCmdMap::GetRqstVariablesFor(std::int32_t cmd, std::vector<CKvHartVariable*>& out) {
    VariablesFor(cmd, -1, true, out);
}

void CHartCmdMap::GetRspVariablesFor(std::int32_t cmd, std::vector<CKvHartVariable*>& out) {
    VariablesFor(cmd, -1, false, out);
}

void CHartCmdMap::GetRqstVariablesFor(std::int32_t cmd, std::int32_t sub,
                                      std::vector<CKvHartVariable*>& out) {
    VariablesFor(cmd, sub, true, out);
}

void CHartCmdMap::GetRspVariablesFor(std::int32_t cmd, std::int32_t sub,
                                     std::vector<CKvHartVariable*>& out) {
    VariablesFor(cmd, sub, false, out);
}

// On a sub-command map, cmd is a sub-command number, and the parent's variables are put in front.
// The result matches asking the upper map for the parent and sub-command together.
void CHartCmdMap::GetAllRqstVariablesFor(std::int32_t cmd, std::vector<CKvHartVariable*>& out) {
    CMutexLock lock(m_Mutex, true);
    if (IsSubCmdMap()) {
        GetCmdMap()->GetRqstVariablesFor(m_parentCmdNum, out);
    }
    GetRqstVariablesFor(cmd, out);
}

void CHartCmdMap::GetAllRspVariablesFor(std::int32_t cmd, std::vector<CKvHartVariable*>& out) {
    CMutexLock lock(m_Mutex, true);
    if (IsSubCmdMap()) {
        GetCmdMap()->GetRspVariablesFor(m_parentCmdNum, out);
    }
    GetRspVariablesFor(cmd, out);
}

void CHartCmdMap::GetVariablesFor(std::int32_t cmd, std::vector<CKvHartVariable*>& rqstOut,
                                  std::vector<CKvHartVariable*>& rspOut) {
    CMutexLock lock(m_Mutex, true);
    // An unknown command leaves both outputs as they are, whereas the getters called below would
    // raise an error.
    if (m_cmds.count(cmd) == 0) {
        return;
    }
    GetRqstVariablesFor(cmd, rqstOut);
    GetRspVariablesFor(cmd, rspOut);
}

std::uint32_t CHartCmdMap::GetFlagsForCmd(std::int32_t cmd) {
    CMutexLock lock(m_Mutex, true);
    return MustFind(cmd, "Could not find command %d")->m_cmdFlags;
}

// A factory command makes its sub-commands count as factory too, so sub is looked at only if the
// command itself is not one. An unknown sub then raises an error, while a sub given for a command
// without sub-commands yields false.
bool CHartCmdMap::IsFactoryCmd(std::int32_t cmd, std::int32_t sub) {
    CMutexLock lock(m_Mutex, true);
    HartCmdInfo_t* record = MustFind(cmd, "Could not find command %d");
    if (record->IsFactoryCmd()) {
        return true;
    }
    if (sub >= 0 && record->HasSubCmds()) {
        return record->GetSubCmdMap()->IsFactoryCmd(sub, -1);
    }
    return false;
}

// A struct keeps its members in the request name list of its record. The result points into that
// record, so it is valid only until the struct is replaced or cleared; null means that no such
// struct is defined.
const std::vector<std::string>* CHartCmdMap::GetVariableListForStruct(const std::string& name) {
    CMutexLock lock(m_Mutex, true);
    if (m_topMap != nullptr) {
        return m_topMap->GetVariableListForStruct(name);
    }
    StructMap& structs = *GetStructMap();
    auto found = structs.find(name);
    return found != structs.end() ? &found->second->m_rqstParamNames : nullptr;
}

void CHartCmdMap::GetStructList(std::vector<std::string>& out, bool skipArrays) {
    CMutexLock lock(m_Mutex, true);
    CHartVariableMap* variables = GetVariableMap();
    for (const auto& entry : *GetStructMap()) {
        if (skipArrays) {
            CKvHartVariable* variable = variables->FindVariableByName(entry.first.c_str(), false);
            // A struct without a variable is listed too, since casting a null pointer gives null
            // and neither test applies.
            if (dynamic_cast<CKvBitArrayVariable*>(variable) != nullptr ||
                dynamic_cast<CKvHartArrayVariable*>(variable) != nullptr) {
                continue;  // the indexed array is an array too
            }
        }
        out.push_back(entry.first);
    }
}

// Counts through the numbers so that the list is in ascending order. That takes 65535 lookups,
// which is why the result is kept in m_cmdList. The caller must hold the lock.
void CHartCmdMap::FillListOfCmds() {
    m_cmdList.clear();
    for (std::int32_t cmd = 0; cmd <= kLastCmdNumber; ++cmd) {
        std::string text = GetCmdStringForCmd(cmd, m_excludeFlags);
        if (!text.empty()) {
            m_cmdList.push_back(std::move(text));
        }
    }
}

// Returns the kept list itself and no copy, so adding a command, changing the filter or clearing
// the map alters what the caller sees. A list that stays empty is built anew on each call.
const std::vector<std::string>& CHartCmdMap::GetListOfCmds() {
    CMutexLock lock(m_Mutex, true);
    if (m_cmdList.empty()) {
        FillListOfCmds();
    }
    return m_cmdList;
}

// One common bit with excludeFlags is enough to leave a command out, and it then looks the same as
// an unknown one: an empty text. Command 7 named Name becomes "  7 : Name", the form that
// ExtractCmd and ExtractName take apart.
std::string CHartCmdMap::GetCmdStringForCmd(std::int32_t cmd, std::uint32_t excludeFlags) {
    CMutexLock lock(m_Mutex, true);
    auto found = m_cmds.find(cmd);
    if (found == m_cmds.end() || (found->second->m_cmdFlags & excludeFlags) != 0) {
        return {};
    }
    char number[16];
    std::snprintf(number, sizeof number, "%3d", cmd);
    return std::string(number) + " : " + found->second->m_cmdName;
}

// Repeats are kept, as many commands may use the same variable; GetAllNativeVariableNames removes
// them.
void CHartCmdMap::CollectNames(std::vector<std::string>& out) {
    CMutexLock lock(m_Mutex, true);
    for (auto& entry : m_cmds) {
        const HartCmdInfo_t& record = *entry.second;
        if (record.HasSubCmds()) {
            record.GetSubCmdMap()->CollectNames(out);
        }
        out.insert(out.end(), record.m_rspParamNames.begin(), record.m_rspParamNames.end());
        out.insert(out.end(), record.m_rqstParamNames.begin(), record.m_rqstParamNames.end());
    }
}

void CHartCmdMap::GetAllNativeVariableNames(std::vector<std::string>& out, bool expandStructs) {
    CMutexLock lock(m_Mutex, true);
    std::vector<std::string> names;
    CollectNames(names);
    if (expandStructs) {
        std::vector<CKvHartVariable*> variables;
        // Expanding needs the variables themselves, so a name without one raises an error here.
        // Without expansion the names are passed on unchecked.
        GetVariablesFor(names, variables);
        names.clear();
        for (CKvHartVariable* variable : variables) {
            AddLeafNames(variable, names);
        }
    }
    // The set removes repeats and sorts: B, A, B becomes A, B. Names already in the output before
    // the call are not compared.
    const std::set<std::string> unique(names.begin(), names.end());
    out.insert(out.end(), unique.begin(), unique.end());
}

void CHartCmdMap::GetAllNativeEnumVariables(std::vector<CKvHartVariable*>& out) {
    CMutexLock lock(m_Mutex, true);
    std::vector<std::string> names;
    // Structs are expanded so that enums inside them are found as well. As the names come back
    // unique, each is looked up once.
    GetAllNativeVariableNames(names, true);
    std::vector<CKvHartVariable*> variables;
    GetVariablesFor(names, variables);
    for (CKvHartVariable* variable : variables) {
        if (variable->IsEnum()) {
            out.push_back(variable);
        }
    }
}

// SubCmdNum and SubCmdNumEx are also the names that ChkParamNamesMatch searches for in sub-command
// responses.
void CHartCmdMap::GetFilteredKnownVarNames(std::vector<std::string>& out) {
    out.emplace_back("SubCmdNum");
    out.emplace_back("CCSelector");
    out.emplace_back("SubCmdNumEx");
}

// From "  7 : Name" the part before the colon is "  7 "; strtol skips the leading blanks and stops
// at the trailing one, giving 7. Without a colon the whole text is read, and a text that starts
// with no number gives 0, the same as command 0.
std::int32_t CHartCmdMap::ExtractCmd(const std::string& text) {
    return static_cast<std::int32_t>(
        std::strtol(text.substr(0, text.find(':')).c_str(), nullptr, 10));
}

// Splits at the first colon, so further colons remain part of the name. The blank after the colon
// is kept: "  7 : Name" gives " Name". Without a colon the result is empty.
std::string CHartCmdMap::ExtractName(const std::string& text) {
    const auto colon = text.find(':');
    return colon == std::string::npos ? std::string() : text.substr(colon + 1);
}
