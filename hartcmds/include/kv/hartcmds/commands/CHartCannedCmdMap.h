#pragma once
// Canned commands (a command, an optional sub-command part and fixed parameter values) and
// sequences of named steps, each kept by exact, case-sensitive name in its own name space, plus
// the list of names in the order each was first added.
//
// Pointers handed out stay valid until the entry is replaced or the map is cleared.
//
// Threading: adding, looking up and clearing hold m_Mutex. GetListOfCmds, GetListOfSequences
// and GetSortedListOfCmds read without it: use them while no definitions are added.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kv/hartcmds/support/CKvMutex.h"

class CHartCmdMap;

struct HartCannedCmdInfo_t {
    std::int32_t m_number = 0;
    std::string m_name;
    std::vector<std::string> m_rqstParamNames;
    std::vector<std::string> m_rqstValues;
    // Owned by the map together with its parent; it has no sub-command part of its own.
    std::shared_ptr<HartCannedCmdInfo_t> m_subCmd;
    std::vector<std::string> m_rspParamNames;
    std::vector<std::string> m_rspValues;
};

struct HartCannedCmdSequence_t {
    std::string m_name;
    std::vector<std::string> m_steps;
};

class CHartCannedCmdMap {
public:
    CHartCannedCmdMap();
    virtual ~CHartCannedCmdMap();
    CHartCannedCmdMap(const CHartCannedCmdMap&) = delete;
    CHartCannedCmdMap& operator=(const CHartCannedCmdMap&) = delete;

    // A name already present is replaced (WARN); the names list keeps its place.
    HartCannedCmdInfo_t* AddCannedCmd(std::unique_ptr<HartCannedCmdInfo_t> cmd);
    // With update, the steps the stored sequence lacks are appended to it instead.
    void AddSequence(std::unique_ptr<HartCannedCmdSequence_t> sequence, bool update);
    HartCannedCmdInfo_t* GetCannedCmdNamed(const std::string& name);
    HartCannedCmdSequence_t* GetSequenceNamed(const std::string& name);
    const std::vector<std::string>& GetListOfCmds() const { return m_names; }
    void GetListOfSequences(std::vector<std::string>& out) const;
    // The names list in byte order.
    void GetSortedListOfCmds(std::vector<std::string>& out) const;
    // The command's parameters, then those of its sub-command part.
    static void GetCannedCmdRqstParamNamesAndValues(const HartCannedCmdInfo_t& cmd,
                                                    std::vector<std::string>& names,
                                                    std::vector<std::string>& values);
    static void GetCannedCmdRspParamNamesAndValues(const HartCannedCmdInfo_t& cmd,
                                                   std::vector<std::string>& names,
                                                   std::vector<std::string>& values);
    // Walks every sequence in name order: unknown steps raise now, command numbers written as
    // text become canned commands now.
    void ResolveSequences(CHartCmdMap* cmdMap);
    void ClearCannedCmdMap();

    CKvMutex m_Mutex;

protected:
    void ClearCannedCmdSeqMap();

private:
    std::map<std::string, std::unique_ptr<HartCannedCmdInfo_t>> m_cmds;
    std::map<std::string, std::unique_ptr<HartCannedCmdSequence_t>> m_sequences;
    std::vector<std::string> m_names;
};
