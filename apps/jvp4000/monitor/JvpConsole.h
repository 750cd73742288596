#pragma once
// Orlent JVp4000's HART command console on the Monitor page: its fixed list of lines, the
// request values (Orlent Pallas's prompts and refusals, plus the cleared fault flag of 138), the
// send (999 as command 3, 1000 and above as command 128 with the number's last three digits as
// its sub-command, 170 as its pneumatic read) and the response texts built from the device
// variables into the console text buffer. The shared console core (apps/common/console) runs
// them. UI thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Declares the console's line, request block and options, which this console's functions take
// as Orlent Pallas's do, and the prompts it runs.
#include "overview/PallasConsole.h"

namespace kv::jvp4000 {

// The console text buffer: 1024 characters, the last a terminator, so a text keeps at most
// 1023. Written by the response texts and FormatVersionText; the report keywords read it.
inline constexpr std::size_t kConsoleTextSize = 1024;
std::string& ConsoleText();

// The console's list, in its order (separator lines included).
const std::vector<std::string>& JvpConsoleLines();

// Asks for and stores the request values of the line's command (kConsoleSend, kConsoleRefused
// or another value when nothing is to be sent).
int JvpConsoleRequest(const kv::appkit::ConsoleLine& line, CmdCtrlBlock& block,
                      const kv::pallas::ConsolePrompts& prompts);

// The response text of an answered command into ConsoleText(), which it also returns; empty
// for a command without a text.
std::string JvpConsoleResponse(int command, const CmdCtrlBlock& block);

// The option text into ConsoleText(), which it also returns.
std::string FormatVersionText();

// What the console does around the core: `refreshPages` after 17, 18 and 19; `showCurve` shows
// the custom characterization read-only after 211 (when the option allows the command).
struct JvpConsoleHooks {
    kv::pallas::ConsolePrompts prompts;
    std::function<void()> refreshPages;
    std::function<void()> showCurve;
};

kv::appkit::HartConsoleOptions JvpConsoleOptions(JvpConsoleHooks hooks);

// Runs a line of the list; the text for the response box, or nothing when it stays.
std::optional<std::string> RunJvpConsoleLine(const std::string& line, const JvpConsoleHooks& hooks);

}  // namespace kv::jvp4000
