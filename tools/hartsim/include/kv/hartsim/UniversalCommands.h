#pragma once
// The universal commands every simulated device answers, as a table: number, the first universal
// revision that has it, its handler and a short name for the frame log. Commands 38 and 48 were
// common practice before revision 6 and nearly every revision 5 device has them, so the table
// lists them from revision 5; so are the burst-mode commands 108 (which command to burst) and
// 109 (burst on or off), which every device that bursts answers.

#include <cstdint>
#include <span>

#include "kv/hartsim/DeviceCommand.h"

namespace kv::hartsim {

// The highest polling address before and from universal revision 6.
inline constexpr std::uint8_t kMaxPollingAddressRev5 = 15;
inline constexpr std::uint8_t kMaxPollingAddress = 63;

struct UniversalCommand {
    std::uint8_t number;
    std::uint8_t firstRevision;
    CommandResult (*handler)(SimDevice& device, const CommandRequest& request);
    const char* name;
};

std::span<const UniversalCommand> UniversalCommands();
// The command of that number a device of that revision has, or null.
const UniversalCommand* FindUniversalCommand(std::uint8_t number, std::uint8_t revision);
// The short name of a universal command, or "" when there is none of that number.
const char* UniversalCommandName(std::uint8_t number);

}  // namespace kv::hartsim
