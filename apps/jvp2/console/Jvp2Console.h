#pragma once
// The HART console of Orlent JVP2's Monitor page: its command list, the preparation of a command
// (support, access level, the input dialogs), the send through the server's command tables on
// the bound values, and the reply texts, which are functions of the bound values (the device
// report reads the fault, option and configuration texts too). Runs on the table-driven console
// of the device applications. UI thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/TableConsole.h"

class CmdCtrlBlock;

namespace kv::jvp2 {

// The list's 28 lines in order, separators included.
const std::vector<std::string>& Jvp2ConsoleLines();

// The program's rules before a request (the standard requests' dialogs follow in the shared
// console): -9 not supported, 1 send.
int PrepareConsoleCommand(int command);
// The reply text of the block's command from the bound values.
std::string FormatCommandReply(const CmdCtrlBlock& block);
std::string FormatFaultText();
std::string FormatOptionText();
std::string FormatConfigText();

// "Send Cmd" on a line: the output's new text, or nothing when it stays as it is.
std::optional<std::string> RunJvp2ConsoleLine(std::string_view line,
                                              const kv::appkit::TableConsoleHooks& hooks);

}  // namespace kv::jvp2
