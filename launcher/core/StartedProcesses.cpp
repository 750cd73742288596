/*
 * Finds ended children with a non-blocking waitpid and zeroes their ids in place.
 */
#include "core/StartedProcesses.h"

#include <sys/wait.h>

#include <algorithm>

namespace kv::launcher {

bool IsProcessRunning(pid_t id) {
    int status = 0;
    // waitpid takes ids of 0 or below as groups of children, so they are ruled out first.
    return id > 0 && ::waitpid(id, &status, WNOHANG) == 0;
}

void StartedProcesses::ReapEnded() {
    for (pid_t& id : m_ids) {
        if (id != 0 && !IsProcessRunning(id)) {
            id = 0;
        }
    }
}

bool StartedProcesses::AnyRunning() {
    ReapEnded();
    return std::any_of(m_ids.begin(), m_ids.end(), [](pid_t id) { return id != 0; });
}

}  // namespace kv::launcher
