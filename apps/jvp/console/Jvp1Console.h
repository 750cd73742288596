#pragma once
// The HART console of Orlent JVP's Monitor page: its 32 list lines, the preparation of a command
// (the input dialogs of 11, 17, 18 and 19, the access level of the writes, the modes in which
// the status can be cleared), the send through the server's command tables on the bound values,
// and the reply texts: each a function of the bound values and the program's texts. Runs on the
// table-driven console of the device applications; the tag that Read ID by Tag searches for never
// stays in the bound "Tag". UI thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/TableConsole.h"

class CmdCtrlBlock;

namespace kv::jvp {

// The console's command that reads the variables and shows their reply's device status.
inline constexpr int kConsoleStatusOfVariables = 999;

// The dialogs and page work the console needs: the table-driven programs' console hooks.
using Jvp1ConsoleHooks = kv::appkit::TableConsoleHooks;

// The list's lines in order, separators included.
const std::vector<std::string>& Jvp1ConsoleLines();

// The program's rules before a request (the standard requests' dialogs follow in the shared
// console): 1 to send, any other value to send nothing.
int PrepareConsoleCommand(int command);
// The reply text of the block's command from the bound values.
std::string FormatConsoleResponse(const CmdCtrlBlock& block);
std::string FaultCodeText();
std::string LimitSwitchText();
std::string ConfigurationText();

// "Send Cmd" on a line: the output's new text, or nothing when it stays as it is (a separator,
// a cancelled dialog, a refused write).
std::optional<std::string> RunJvp1ConsoleLine(std::string_view line, const Jvp1ConsoleHooks& hooks);

}  // namespace kv::jvp
