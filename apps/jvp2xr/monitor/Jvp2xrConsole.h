#pragma once
// The HART console of Orlent JVP II XR's Monitor page: its command list, the preparation of a
// command (support, write protection, access level, the input dialogs), the send through the
// server's command tables on the bound values, and the reply texts, which are functions of the
// bound values (the report reads FormatVersionText too). Runs on the console core of the
// device applications. UI thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CmdCtrlBlock;

namespace kv::jvp2xr {

inline constexpr char kWriteProtectText[] = "Device in Write Protect mode.";

// What the tag-data dialog shows and gives back.
struct ConsoleTagData {
    std::string tag;
    std::string descriptor;
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    std::uint8_t year = 0;
};

// The dialogs and page work the console needs; a missing function cancels its dialog or does
// nothing.
struct Jvp2xrConsoleHooks {
    // Input Value with the prompt: the text as typed (kind 0), nothing on Cancel.
    std::function<std::optional<std::string>(const std::string& prompt)> inputText;
    // Input Value, integer kind.
    std::function<std::optional<std::int32_t>(const std::string& prompt)> inputInteger;
    // Input Tag Data preset with the bound values.
    std::function<std::optional<ConsoleTagData>(const ConsoleTagData& preset)> inputTagData;
    // The main sheet refreshes every page (after 17, 18, 19).
    std::function<void()> refreshPages;
    // The custom characterization, read-only, on the bound "Custom" (after 211).
    std::function<void()> showCustomCurve;
};

// The list's lines in order, separators included.
const std::vector<std::string>& Jvp2xrConsoleLines();

// -9 not supported, 1 send, any other value stop.
int PrepareConsoleCommand(int command, CmdCtrlBlock& block, const Jvp2xrConsoleHooks& hooks);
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
