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
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kv/hartcmds/support/CKvMutex.h"

class CHartCmdMap;

// The parameter lists view texts the command keeps in one block of its own, set together by
// SetParams: they stay valid as long as the command and are not copied with it (a command
// moves, but is not copied). Each text is followed by a '\0' in that block.
struct HartCannedCmdInfo_t {
    HartCannedCmdInfo_t() = default;
    ~HartCannedCmdInfo_t() = default;
    HartCannedCmdInfo_t(const HartCannedCmdInfo_t&) = delete;
    HartCannedCmdInfo_t& operator=(const HartCannedCmdInfo_t&) = delete;
    HartCannedCmdInfo_t(HartCannedCmdInfo_t&&) noexcept = default;
    HartCannedCmdInfo_t& operator=(HartCannedCmdInfo_t&&) noexcept = default;

    using Texts = std::span<const std::string_view>;

    // Copies the texts of the four lists into the command's block; the earlier lists go. A
    // values list may be shorter than its names list.
    void SetParams(const std::vector<std::string_view>& rqstNames,
                   const std::vector<std::string_view>& rqstValues,
                   const std::vector<std::string_view>& rspNames,
                   const std::vector<std::string_view>& rspValues);

    std::int32_t m_number = 0;
    // Keys the command in the map: it does not change while the map holds the command.
    std::string m_name;
    Texts m_rqstParamNames;
    Texts m_rqstValues;
    // Owned by the map together with its parent; it has no sub-command part of its own.
    std::shared_ptr<HartCannedCmdInfo_t> m_subCmd;
    Texts m_rspParamNames;
    Texts m_rspValues;

private:
    std::vector<std::string_view> m_views;  // the four lists one after another
    std::unique_ptr<char[]> m_text;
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
    // Keyed by the command's own name (its text, not a copy).
    std::map<std::string_view, std::unique_ptr<HartCannedCmdInfo_t>> m_cmds;
    std::map<std::string, std::unique_ptr<HartCannedCmdSequence_t>> m_sequences;
    std::vector<std::string> m_names;
};
