#pragma once
// The device applications the launcher started, by process id. An entry becomes 0 once its
// process is found ended; entries are never removed. UI thread only.

#include <sys/types.h>

#include <vector>

namespace kv::launcher {

class StartedProcesses {
public:
    void Remember(pid_t id) { m_ids.push_back(id); }
    // Whether a remembered process still runs; every ended one is reaped and cleared.
    bool AnyRunning();
    // Reaps every remembered process that has ended (so none stays a zombie) and clears it.
    void ReapEnded();
    const std::vector<pid_t>& Ids() const { return m_ids; }

private:
    std::vector<pid_t> m_ids;
};

// Whether a child of this process has not ended yet (it is reaped when it has).
bool IsProcessRunning(pid_t id);

}  // namespace kv::launcher
