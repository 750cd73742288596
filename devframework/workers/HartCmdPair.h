#pragma once
// One (command, sub-command) entry of a command list. A list ends with the pair (0, 0) only:
// (0, -1) is HART command 0 without sub-command, (n, 0) command n with sub-command 0.

#include <cstdint>

struct HartCmdPair {
    std::int32_t cmd;
    std::int32_t subcmd;  // -1: the command has no sub-command

    bool IsEndOfList() const { return cmd == 0 && subcmd == 0; }
};
