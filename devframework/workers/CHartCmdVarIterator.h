#pragma once
// Walks the response variables of one command (with its sub-command) of a command map, leaving
// out the sub-command selector "SubCmdNum". The command workers mark with it every variable a
// command answers. The variables belong to the map, which must outlive the iterator.

#include <cstddef>
#include <cstdint>
#include <vector>

class CHartCmdMap;
class CKvHartVariable;

class CHartCmdVarIterator {
public:
    // Stores the command; Load fetches its lists.
    CHartCmdVarIterator(CHartCmdMap* map, std::int32_t cmd, std::int32_t subcmd);
    // Command 0 without sub-command; SetCommand picks the command.
    explicit CHartCmdVarIterator(CHartCmdMap* map);
    virtual ~CHartCmdVarIterator();
    CHartCmdVarIterator(const CHartCmdVarIterator&) = delete;
    CHartCmdVarIterator& operator=(const CHartCmdVarIterator&) = delete;

    // Refills both lists from the map (its exceptions for an unknown command reach the caller)
    // and starts the walk again.
    void Load();
    void SetCommand(std::int32_t cmd, std::int32_t subcmd);
    // Null once every response variable was handed out.
    CKvHartVariable* NextRspVariable();

private:
    bool m_skipSubCmdSelector = true;
    std::int32_t m_subcmd = -1;
    std::int32_t m_cmd = 0;
    CHartCmdMap* m_map;
    std::vector<CKvHartVariable*> m_rqstVariables;
    std::vector<CKvHartVariable*> m_rspVariables;
    std::size_t m_rqstPosition = 0;
    std::size_t m_rspPosition = 0;
};
