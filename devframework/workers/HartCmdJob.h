#pragma once
// The jobs a command worker hands to its thread object. Each job owns its texts and entries; the
// control blocks they point to belong to the worker (periodic jobs) or to the caller (a single
// command) and must stay valid while the job's thread runs.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "workers/ThreadJob.h"

class CmdCtrlBlock;

namespace kv::devframework {

struct HartCmdJobEntry {
    std::int32_t cmd = 0;
    std::int32_t subcmd = 0;  // -1: no sub-command
    CmdCtrlBlock* block = nullptr;

    bool IsEndOfList() const { return cmd == 0 && subcmd == 0; }
};

// A command list (or one command): the entries, then the final (0, 0) entry.
class HartCmdListJob final : public ThreadJob {
public:
    std::vector<HartCmdJobEntry> entries;
};

// A canned command or sequence of the current command map, by name.
class HartCannedCmdJob final : public ThreadJob {
public:
    HartCannedCmdJob(std::string cannedName, CmdCtrlBlock* ctrlBlock)
        : name(std::move(cannedName)), block(ctrlBlock) {}

    std::string name;
    CmdCtrlBlock* block;
};

}  // namespace kv::devframework
