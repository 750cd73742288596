#pragma once
// The HART console of Orlent GLMX's Monitor page: its 39 list lines, the preparation of a command
// (the input dialogs of 11, 17, 18 and 19, the access level of the writes, the assembly number's
// range, the controller reads that need the controller's hardware), the send through the
// server's command tables on the bound values with the conversions of an answered command, and
// the reply texts: each a function of the bound values and the program's texts, so that other
// pages can show a reply without the console. Runs on the table-driven console of the device
// applications; the tag that Read ID by Tag searches for never stays in the bound "Tag". UI
// thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/TableConsole.h"

class CmdCtrlBlock;

namespace kv::glmx {

// The dialogs and page work the console needs: the table-driven programs' console hooks.
using GlmxConsoleHooks = kv::appkit::TableConsoleHooks;

// The list's lines in order, separators and the empty last line included.
const std::vector<std::string>& GlmxConsoleLines();

// GLMX's own rule before a request (the table-driven console asks for the values of 11, 17, 18
// and 19): 1 to send; the controller's reads of a transmitter without the controller's hardware
// are refused (the user was told why) with another value.
int RunHartConsoleCommand(int command);

// The reply text of the block's command from the bound values; empty for a command without one.
std::string FormatConsoleResponse(const CmdCtrlBlock& block);
// The texts of the set fault bits, or the no-fault text when none is set.
std::string FormatFaultBits(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4);
// The configuration flags of 138, one text per flag.
std::string FormatConfigurationFlags();
// The chamber and option bytes of 142.
std::string FormatTransmitterData();

// "Send Cmd" on a line: the output's new text, or nothing when it stays as it is (a separator,
// the empty line, a cancelled dialog, a refused request).
std::optional<std::string> RunGlmxConsoleLine(std::string_view line, const GlmxConsoleHooks& hooks);

}  // namespace kv::glmx
