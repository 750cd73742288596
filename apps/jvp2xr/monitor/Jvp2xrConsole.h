#pragma once
// The HART console of Orlent JVP II XR's Monitor page: its command list, the preparation of a
// command (support, write protection, access level, the input dialogs), the send through the
// server's command tables on the bound values, and the reply texts, which are functions of the
// bound values (the report reads FormatVersionText too). Runs on the table-driven console of
// the device applications. UI thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/TableConsole.h"

class CmdCtrlBlock;

namespace kv::jvp2xr {

inline constexpr char kWriteProtectText[] = "Device in Write Protect mode.";

using ConsoleTagData = kv::appkit::ConsoleTagData;
using Jvp2xrConsoleHooks = kv::appkit::TableConsoleHooks;

// The list's lines in order, separators included.
const std::vector<std::string>& Jvp2xrConsoleLines();

// The program's rules before a request (the standard requests' dialogs follow in the shared
// console): -9 not supported, 1 send, any other value stop.
int PrepareConsoleCommand(int command);
// The reply text of the block's command from the bound values.
std::string FormatCommandResponse(const CmdCtrlBlock& block);
std::string FormatFaultText();
std::string FormatVersionText();
std::string FormatConfigText();
// The control-mode name of command 154's "ControlMode".
std::string ModeText(int code);

// "Send Cmd" on a line: the output's new text, or nothing when it stays as it is.
std::optional<std::string> RunJvp2xrConsoleLine(std::string_view line,
                                                const Jvp2xrConsoleHooks& hooks);

}  // namespace kv::jvp2xr
