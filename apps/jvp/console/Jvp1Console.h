#pragma once
// The HART console of Orlent JVP's Monitor page: its 32 list lines, the preparation of a command
// (the input dialogs of 11, 17, 18 and 19, the access level of the writes, the modes in which
// the status can be cleared), the send through the server's command tables on the bound values,
// and the reply texts: each a function of the bound values and the program's texts. Runs on the
// console core of the device applications; the tag that Read ID by Tag searches for never stays
// in the bound "Tag". UI thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CmdCtrlBlock;

namespace kv::jvp {

// The console's command that reads the variables and shows their reply's device status.
inline constexpr int kConsoleStatusOfVariables = 999;

// What the tag-data dialog shows and gives back.
struct Jvp1TagData {
    std::string tag;
    std::string descriptor;
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    std::uint8_t year = 0;  // year - 1900
};

// The dialogs and page work the console needs; a missing dialog counts as cancelled.
struct Jvp1ConsoleHooks {
    // Input Value with the prompt, text kind; nothing on Cancel.
    std::function<std::optional<std::string>(const std::string& prompt)> inputText;
    // Input Value, integer kind.
    std::function<std::optional<std::int32_t>(const std::string& prompt)> inputInteger;
    // Input Tag Data preset with the bound values.
    std::function<std::optional<Jvp1TagData>(const Jvp1TagData& preset)> inputTagData;
    // After 17, 18 and 19: the sheet refreshes its pages and its caption.
    std::function<void()> refreshPages;
    // After 211: the custom characterization of the bound "Custom", read-only.
    std::function<void()> showCustomCurve;
};

// The list's lines in order, separators included.
const std::vector<std::string>& Jvp1ConsoleLines();

// 1 to send, any other value to send nothing.
int PrepareConsoleCommand(int command, CmdCtrlBlock& block, const Jvp1ConsoleHooks& hooks);
// The reply text of the block's command from the bound values.
std::string FormatConsoleResponse(const CmdCtrlBlock& block);
std::string FaultCodeText();
std::string LimitSwitchText();
std::string ConfigurationText();

// "Send Cmd" on a line: the output's new text, or nothing when it stays as it is (a separator,
// a cancelled dialog, a refused write).
std::optional<std::string> RunJvp1ConsoleLine(std::string_view line, const Jvp1ConsoleHooks& hooks);

}  // namespace kv::jvp
