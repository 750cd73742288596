#pragma once
// Walks a canned command or a sequence by name and hands out its canned commands one after the
// other, depth first through nested sequences. A sequence already on the walk path is not
// entered again: CKvHartException 10010 "Sequence %s contains itself".
//
// The maps belong to the caller and must outlive the sequencer. One walk, one thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CHartCmdMap;
class CHartCannedCmdMap;
struct HartCannedCmdInfo_t;
struct HartCannedCmdSequence_t;

class CHartCmdSequencer {
public:
    // Nothing to walk.
    CHartCmdSequencer();
    // A sequence of that name, else a canned command, else a command number as text ("n" or
    // "n,m"); none: CKvHartException 10010.
    CHartCmdSequencer(CHartCmdMap* cmdMap, const std::string& name);
    virtual ~CHartCmdSequencer();
    CHartCmdSequencer(const CHartCmdSequencer&) = delete;
    CHartCmdSequencer& operator=(const CHartCmdSequencer&) = delete;

    // Null when the walk is over.
    HartCannedCmdInfo_t* GetNextCannedCmd();
    // The next step's name of the sequence at this level (the step counts as taken), or null.
    const char* GetNextStepName();

protected:
    HartCannedCmdInfo_t* LocalGetNextCannedCmd();
    void DeleteNestedCmdSeq();
    HartCannedCmdInfo_t* CreateDynamicCannedCommandFrom(const std::string& text);

private:
    CHartCmdSequencer(CHartCmdMap* cmdMap, const std::string& name,
                      const std::vector<std::string>& path);

    HartCannedCmdInfo_t* m_pending = nullptr;
    std::unique_ptr<CHartCmdSequencer> m_nested;
    CHartCannedCmdMap* m_cannedMap = nullptr;
    CHartCmdMap* m_cmdMap = nullptr;
    HartCannedCmdSequence_t* m_sequence = nullptr;
    std::int32_t m_nextStep = 0;
    // Sequences from the outermost walk down to this one.
    std::vector<std::string> m_path;
};
