#pragma once
// The command definitions of a device: one record per command number (with an optional map of
// sub-commands), the struct definitions, the canned-command map and the variable-array list.
// Answers which variables travel in the request and the response of a command and sub-command.
//
// Parameter lists hold names; variables are looked up in the variable map on every request, so
// a variable replaced in the variable map is seen at the next lookup.
//
// A sub-command map is made with the constructor that takes its parent map: it shares the
// parent's variable map and struct map and knows the top-level map, to which it forwards its
// struct operations.
//
// Errors are CKvHartException values (logged at ERROR first); a redefinition refused under
// throwOnRedefine is a CKvXmlException 10109.
//
// Threading: each map has its own re-entrant m_Mutex, held for the whole of each public
// operation; an operation descending into a sub-command map holds both, top map first. The
// load-time passes run on one thread.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kv/hartcmds/commands/CHartCmdInfo.h"
#include "kv/hartcmds/support/CKvMutex.h"

class CHartVariableMap;
class CHartCannedCmdMap;
class CKvHartVariable;
class CKvBitArrayVariable;
struct HartCannedCmdInfo_t;

class CHartCmdMap {
public:
    using StructMap = std::map<std::string, std::unique_ptr<HartCmdInfo_t>>;
    using BitArrayMap = std::map<std::string, CKvBitArrayVariable*>;

    CHartCmdMap();
    // A sub-command map of parent (parent command number set later by the loader).
    explicit CHartCmdMap(CHartCmdMap* parent);
    virtual ~CHartCmdMap();
    CHartCmdMap(const CHartCmdMap&) = delete;
    CHartCmdMap& operator=(const CHartCmdMap&) = delete;

    // Building.
    void AddHartCmdInfo(std::unique_ptr<HartCmdInfo_t> record, bool containsStruct,
                        bool throwOnRedefine);
    void AddHartStructInfo(std::unique_ptr<HartCmdInfo_t> record);
    void AddVarArray(const std::string& name);
    void ClearVarArrayList();
    void SetVariableMap(CHartVariableMap* map) { m_sharedVarMap = map; }
    void SetStructMap(StructMap* map) { m_sharedStructMap = map; }
    void SetParentCmdNum(std::int32_t cmd) { m_parentCmdNum = cmd; }
    void SetBitArrayTempMap(BitArrayMap* map) { m_tempBitArrayMap = map; }
    CHartVariableMap* GetVariableMap();
    StructMap* GetStructMap();
    BitArrayMap* GetBitArrayMap();
    CHartCannedCmdMap* GetCannedCmdMap() { return m_cannedCmdMap.get(); }
    CHartCmdMap* GetCmdMap() { return m_topMap != nullptr ? m_topMap : this; }
    std::int32_t GetParentCmdNum() const { return m_parentCmdNum; }
    bool IsSubCmdMap() const { return m_parentCmdNum >= 0; }
    void ClearMap();
    void ClearStructMap();

    // Load-time passes.
    void ResolveStructs();
    void ResolveVarArrays();
    void CalculatePacketLengths();
    // Parameter names that name a struct definition but no variable count as its members.
    void CalculatePacketLengthsWithUnresolvedStructs();
    void CheckAllCmdsFullyDefined();
    void SetExcludeFlags(std::uint32_t flags);
    void ChkParamNamesMatch(std::int32_t parent);
    void ResolveSequences();
    // ORs bits into the flags of every record of this map.
    void SetCmdFlagAll(std::uint32_t bits);
    // The passes a loaded definition needs, in their required order: ResolveStructs,
    // CalculatePacketLengths, CheckAllCmdsFullyDefined, then on the variable map
    // ResolveUpdateVarDefs and ResolveClonedVarDefs, ResolveVarArrays, then
    // ResolveClonedVarDefsDelayed and ResolveUpdateVarDefsDoLater. The two flags go to the
    // variable map's passes (the first as duplicateIsError or strict).
    void ResolveLoadedDefinitions(bool duplicateIsError, bool continueOnError);

    // Lookups.
    HartCmdInfo_t* FindHartCmdInfoFor(std::int32_t cmd, bool mustExist);
    HartCmdInfo_t* FindHartCmdInfoFor(std::int32_t cmd, std::int32_t sub, bool mustExist);
    void GetRqstVariablesFor(std::int32_t cmd, std::vector<CKvHartVariable*>& out);
    void GetRspVariablesFor(std::int32_t cmd, std::vector<CKvHartVariable*>& out);
    void GetRqstVariablesFor(std::int32_t cmd, std::int32_t sub,
                             std::vector<CKvHartVariable*>& out);
    void GetRspVariablesFor(std::int32_t cmd, std::int32_t sub, std::vector<CKvHartVariable*>& out);
    void GetAllRqstVariablesFor(std::int32_t cmd, std::vector<CKvHartVariable*>& out);
    void GetAllRspVariablesFor(std::int32_t cmd, std::vector<CKvHartVariable*>& out);
    void GetRqstVariableNamesFor(std::int32_t cmd, std::vector<std::string>& out);
    void GetRspVariableNamesFor(std::int32_t cmd, std::vector<std::string>& out);
    void GetRqstVariableNamesFor(std::int32_t cmd, std::int32_t sub, std::vector<std::string>& out);
    void GetRspVariableNamesFor(std::int32_t cmd, std::int32_t sub, std::vector<std::string>& out);
    void GetVariablesFor(const std::vector<std::string>& names, std::vector<CKvHartVariable*>& out);
    void GetVariablesFor(std::int32_t cmd, std::vector<CKvHartVariable*>& rqstOut,
                         std::vector<CKvHartVariable*>& rspOut);
    std::uint32_t GetFlagsForCmd(std::int32_t cmd);
    bool IsFactoryCmd(std::int32_t cmd, std::int32_t sub);
    // Null when there is no struct definition of that name.
    const std::vector<std::string>* GetVariableListForStruct(const std::string& name);
    void GetStructList(std::vector<std::string>& out, bool skipArrays);
    const std::vector<std::string>& GetListOfCmds();
    // "%3d : name"; empty for an undefined command or one sharing a bit with excludeFlags.
    std::string GetCmdStringForCmd(std::int32_t cmd, std::uint32_t excludeFlags);
    void GetAllNativeVariableNames(std::vector<std::string>& out, bool expandStructs);
    void GetAllNativeEnumVariables(std::vector<CKvHartVariable*>& out);
    static void GetFilteredKnownVarNames(std::vector<std::string>& out);
    static std::int32_t ExtractCmd(const std::string& text);
    static std::string ExtractName(const std::string& text);

    // Canned commands and sequences by name (as CHartCmdSequencer takes them): the variables
    // and names their steps send and fill, in exchange order. A step's parameter pairs rename
    // the command's parameters (first occurrence); an unmatched response pair is appended.
    void GetRspVariablesForCannedCmd(const std::string& name, std::vector<CKvHartVariable*>& out);
    void GetRqstVariablesForCannedCmd(const std::string& name,
                                      std::vector<CKvHartVariable*>& out);
    // steps[i] is the step that variables[i] came from.
    void GetRspVariablesAndCmdsForCannedCmd(const std::string& name,
                                            std::vector<CKvHartVariable*>& variables,
                                            std::vector<HartCannedCmdInfo_t*>& steps);
    void GetRspVariableNamesForCC(const HartCannedCmdInfo_t& step, std::vector<std::string>& out);
    // Leaf names (struct members expanded) of every step's response, without those in exclude.
    void GetRspVariableNamesForCC(const std::string& name, std::vector<std::string>& out,
                                  const std::vector<std::string>* exclude = nullptr);
    void GetRspVariableNamesAndCmdsForCC(const std::string& name, std::vector<std::string>& out,
                                         std::vector<HartCannedCmdInfo_t*>& steps);
    // A request value replaces its parameter only when it names a variable.
    void GetRqstVariableNamesForCC(const HartCannedCmdInfo_t& step, std::vector<std::string>& out);
    // Every request value replaces its parameter, fixed values included.
    void GetRqstVariableNamesOrValuesForCC(const HartCannedCmdInfo_t& step,
                                           std::vector<std::string>& out);
    // Without missing: false at the first uninitialised leaf; with it every one is appended.
    bool AreAllRqstVarsInitializedForSeq(const std::string& name,
                                         std::vector<std::string>* missing = nullptr);
    // True when b's request variables are the first ones of a's, and so are its responses.
    bool AreTheseCannedCommandsEquivalent(const std::string& a, const std::string& b);
    std::int32_t GetNumCmdsInSeq(const std::string& name);

    // Padding, on a sub-command map.
    void SetRqstPaddingVarFor(std::int32_t sub);
    void SetRspPaddingVarFor(std::int32_t sub);
    void SetPaddingFor(std::int32_t maxRqst, std::int32_t maxRsp);
    void CalculateMaxPacketLength(std::int32_t& maxRqst, std::int32_t& maxRsp);
    static std::int32_t CalPacketLengthFor(const std::vector<CKvHartVariable*>& variables);

    CKvMutex m_Mutex;

private:
    using Records = std::map<std::int32_t, std::unique_ptr<HartCmdInfo_t>>;

    HartCmdInfo_t* MustFind(std::int32_t cmd, const char* format);
    // The names (variables) of cmd, then of sub in its sub-command map when sub >= 0.
    void NamesFor(std::int32_t cmd, std::int32_t sub, bool rqst, std::vector<std::string>& out);
    void VariablesFor(std::int32_t cmd, std::int32_t sub, bool rqst,
                      std::vector<CKvHartVariable*>& out);
    std::vector<std::string> ResolveNames(const std::vector<std::string>& names);
    void CalculateLengths(bool unresolvedStructs);
    std::int32_t LengthOfNames(const std::vector<std::string>& names, bool unresolvedStructs);
    void FillListOfCmds();
    void CollectNames(std::vector<std::string>& out);

    Records m_cmds;
    std::vector<std::string> m_cmdList;
    std::unique_ptr<CHartVariableMap> m_ownVarMap;
    StructMap m_ownStructMap;
    std::unique_ptr<CHartCannedCmdMap> m_cannedCmdMap;
    std::vector<std::int32_t> m_pendingStructCmds;
    CHartVariableMap* m_sharedVarMap = nullptr;
    StructMap* m_sharedStructMap = nullptr;
    CHartCmdMap* m_topMap = nullptr;
    std::int32_t m_parentCmdNum = -1;
    std::uint32_t m_excludeFlags = 0;
    BitArrayMap m_bitArrayMap;
    BitArrayMap* m_tempBitArrayMap = nullptr;
    std::vector<std::string> m_varArrays;
};
