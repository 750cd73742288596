#include "core/StartedProcesses.h"

#include <sys/wait.h>

namespace kv::launcher {

bool IsProcessRunning(pid_t id) {
    int status = 0;
    return id > 0 && ::waitpid(id, &status, WNOHANG) == 0;
}

bool StartedProcesses::AnyRunning() {
    for (pid_t& id : m_ids) {
        if (id == 0) {
            continue;
        }
        if (IsProcessRunning(id)) {
            return true;
        }
        id = 0;
    }
    return false;
}

}  // namespace kv::launcher
