#include "workers/HartCmdPasses.h"

#include <stdexcept>
#include <vector>

#include "device/CHartDevice.h"
#include "kv/hartcmds/commands/CHartCmdMap.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/CMutexLock.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "workers/CHartCmdVarIterator.h"
#include "workers/HartCmdJob.h"
#include "workers/HartCmdPair.h"
#include "workers/WorkerThreadCore.h"

namespace kv::devframework {

namespace {

// Status of a request that got no answer in time, as the device object puts it into its
// exception.
constexpr std::int16_t kStatusTimeout = -3;
// "Could not find variable" of the variable map.
constexpr int kErrorVariableMissing = 10003;

enum class Mark { Polled, NotPolled, NotInitialized };

CHartDevice& Device() {
    return *CHartDevice::GetInstance(true);
}

void Apply(CKvHartVariable* variable, Mark mark) {
    if (variable == nullptr) {
        return;
    }
    if (mark == Mark::NotInitialized) {
        variable->SetInitialized(false);
    } else {
        variable->SetPolled(mark == Mark::Polled);
    }
}

// Every member of the variable (a plain variable is its own single member) and, with two
// levels, every member of each member.
void ApplyToMembers(CKvHartVariable* variable, int levels, Mark mark) {
    if (variable == nullptr) {
        return;
    }
    const std::int32_t count = variable->GetNumOfMembers();
    for (std::int32_t i = 0; i < count; ++i) {
        CKvHartVariable* member = variable->GetVariableAt(i);
        Apply(member, mark);
        if (levels > 1 && member != nullptr) {
            const std::int32_t inner = member->GetNumOfMembers();
            for (std::int32_t j = 0; j < inner; ++j) {
                Apply(member->GetVariableAt(j), mark);
            }
        }
    }
}

CHartCmdMap& CurrentCmdMap() {
    CHartCmdMap* map = Device().GetCurrentCmdMap();
    if (map == nullptr) {
        throw std::logic_error("command worker: the device object has no command map");
    }
    return *map;
}

// One command's response variables, walked under the variable map's lock.
void MarkCommand(CHartCmdMap& map, CHartCmdVarIterator& walk, Mark mark) {
    CMutexLock lock(map.GetVariableMap()->m_Mutex);
    while (CKvHartVariable* variable = walk.NextRspVariable()) {
        ApplyToMembers(variable, 1, mark);
    }
}

void MarkCanned(const std::string& name, int levels, Mark mark) {
    CHartCmdMap& map = CurrentCmdMap();
    std::vector<CKvHartVariable*> variables;
    map.GetRspVariablesForCannedCmd(name, variables);
    CMutexLock lock(map.GetVariableMap()->m_Mutex);
    for (CKvHartVariable* variable : variables) {
        if (levels == 0) {
            Apply(variable, mark);
        } else {
            ApplyToMembers(variable, levels, mark);
        }
    }
}

HartCmdListJob& RequireCmdListJob(const WorkerThreadCore& thread) {
    HartCmdListJob* job = CmdListJobOf(thread);
    if (job == nullptr || job->entries.empty()) {
        throw std::logic_error("command worker: the thread carries no command job");
    }
    return *job;
}

HartCannedCmdJob& RequireCannedJob(const WorkerThreadCore& thread) {
    HartCannedCmdJob* job = CannedJobOf(thread);
    if (job == nullptr) {
        throw std::logic_error("command worker: the thread carries no canned command job");
    }
    return *job;
}

}  // namespace

std::unique_ptr<HartCmdListJob> MakeCmdListJob(const HartCmdPair* list, CmdCtrlBlock* block) {
    auto job = std::make_unique<HartCmdListJob>();
    for (const HartCmdPair* pair = list; pair != nullptr && !pair->IsEndOfList(); ++pair) {
        job->entries.push_back({pair->cmd, pair->subcmd, block});
    }
    job->entries.push_back({0, 0, block});
    return job;
}

std::unique_ptr<HartCmdListJob> MakeSingleCmdJob(std::int32_t cmd, std::int32_t subcmd,
                                                 CmdCtrlBlock* block) {
    auto job = std::make_unique<HartCmdListJob>();
    job->entries.push_back({cmd, subcmd, block});
    job->entries.push_back({0, 0, block});
    return job;
}

HartCmdListJob* CmdListJobOf(const WorkerThreadCore& thread) {
    return dynamic_cast<HartCmdListJob*>(thread.GetJobData());
}

HartCannedCmdJob* CannedJobOf(const WorkerThreadCore& thread) {
    return dynamic_cast<HartCannedCmdJob*>(thread.GetJobData());
}

int RunSingleCmdPass(WorkerThreadCore& thread) {
    const HartCmdJobEntry entry = RequireCmdListJob(thread).entries.front();
    entry.block->m_ShowErrors = 0;
    // A block that does not throw would let a failed request read as success.
    entry.block->SetThrowOnError(true);
    try {
        Device().SendHartCmd(entry.cmd, entry.block, entry.subcmd);
        return 1;
    } catch (const CKvHartException& error) {
        thread.SetException(error);
        return error.GetErrorCode();
    }
}

int RunCmdListPass(WorkerThreadCore& thread) {
    const HartCmdListJob& job = RequireCmdListJob(thread);
    for (const HartCmdJobEntry& entry : job.entries) {
        if (entry.IsEndOfList() || thread.IsStopRequested()) {
            break;
        }
        // The server sets m_Wait once it holds its lock; clearing it keeps every request of a
        // background pass at the short wait, so the user's own commands keep priority.
        entry.block->m_Wait = 0;
        entry.block->m_ShowErrors = 0;
        try {
            Device().SendHartCmd(entry.cmd, entry.block, entry.subcmd);
        } catch (const CKvHartException&) {
            break;  // the pass ends; the next one retries after the period
        }
        if (entry.block->IsTimeout()) {
            break;
        }
    }
    return 0;
}

int RunCannedCmdPass(WorkerThreadCore& thread) {
    const HartCannedCmdJob& job = RequireCannedJob(thread);
    try {
        Device().SendCannedCmd(job.name.c_str(), job.block);
    } catch (const CKvHartException& error) {
        if (error.GetStatus() == kStatusTimeout) {
            try {
                MarkCanned(job.name, 0, Mark::NotInitialized);
            } catch (const CKvHartException&) {
                // A name the map lacks has no variables to mark; the pass has failed anyway.
            }
        }
    }
    return 0;
}

int RunSingleCannedCmdPass(WorkerThreadCore& thread) {
    const HartCannedCmdJob& job = RequireCannedJob(thread);
    // A block that does not throw would let a failed step read as success.
    job.block->SetThrowOnError(true);
    try {
        Device().SendCannedCmd(job.name.c_str(), job.block);
        return 1;
    } catch (const CKvHartException& error) {
        thread.SetException(error);
        return error.GetErrorCode();
    }
}

void SetCannedRspPolled(const std::string& name, bool polled) {
    try {
        MarkCanned(name, 2, polled ? Mark::Polled : Mark::NotPolled);
    } catch (CKvHartException& error) {
        error.Format("Exception occurred in SetRspVarIsPollFor:\n%s ",
                     error.GetErrorMessage().c_str());
        throw;
    }
}

void SetCmdRspPolled(std::int32_t cmd, std::int32_t subcmd, bool polled) {
    CHartCmdMap& map = CurrentCmdMap();
    try {
        CHartCmdVarIterator walk(&map, cmd, subcmd);
        walk.Load();
        MarkCommand(map, walk, polled ? Mark::Polled : Mark::NotPolled);
    } catch (const CKvHartException&) {
        // A command the map lacks answers no variable: there is nothing to mark.
    }
}

void MarkCannedRspNotInitialized(const HartCannedCmdJob& job) {
    try {
        MarkCanned(job.name, 2, Mark::NotInitialized);
    } catch (const CKvHartException&) {
        // A name the map lacks answers no variable: there is nothing to mark.
    }
}

void MarkCmdListRspNotInitialized(const HartCmdListJob& job) {
    CHartCmdMap& map = CurrentCmdMap();
    CHartCmdVarIterator walk(&map);
    for (const HartCmdJobEntry& entry : job.entries) {
        if (entry.IsEndOfList()) {
            break;
        }
        walk.SetCommand(entry.cmd, entry.subcmd);
        MarkCommand(map, walk, Mark::NotInitialized);
    }
}

CKvHartVariable* FindDeviceVariable(const char* name, bool throwIfMissing) {
    CHartVariableMap* variables = Device().GetCurrentVariableMap();
    if (variables != nullptr) {
        return variables->FindVariableByName(name, throwIfMissing);
    }
    if (throwIfMissing) {
        CKvHartException error(kErrorVariableMissing);
        error.Format("Could not find variable \"%s\"", name != nullptr ? name : "");
        throw error;
    }
    return nullptr;
}

}  // namespace kv::devframework
