#pragma once
// The HART command console of Orlent 38900's Monitor page (and, with its five controller reads,
// of the Controller Monitor): the list of fixed commands, the request values of the three write
// commands (user level, write protection, then the dialogs), a single command after a 500 ms
// pause on the platform clock, the fixed series of the commands with sub-commands (with their
// selector values and the option-dependent steps), "042 Reset" through the page's Reset, and
// the responses through the formatter into the shared output text. A failed exchange is logged
// at ERROR, shows no box and ends a series. Runs on the console core of the device
// applications. UI thread only.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/LevelConsoleFormatter.h"

namespace kv::level38900 {

inline constexpr char kSelectCommandText[] = "Please select a command to send.";
inline constexpr auto kConsoleSendPause = std::chrono::milliseconds{500};
inline constexpr std::int64_t kMaxAssemblyNumber = 16777215;

// The list of the twin, without "142" when the DO option is missing and without "210" below
// firmware 10104.
std::vector<std::string> LevelConsoleItems(ConsoleTwin twin, bool discreteOutputs,
                                           std::uint16_t firmware);
// The same from "Factory Options" and the program's firmware number.
std::vector<std::string> ReadLevelConsoleItems(ConsoleTwin twin);

// One exchange of a series: the sub-command and, when `selector` is set, the one-byte request
// variable set just before it.
struct ConsoleStep {
    int subCommand;
    const char* selector = nullptr;
    std::uint8_t selectorValue = 0;
    friend bool operator==(const ConsoleStep& a, const ConsoleStep& b) {
        return a.subCommand == b.subCommand && std::string_view(a.selector ? a.selector : "") ==
                                                   std::string_view(b.selector ? b.selector : "") &&
               a.selectorValue == b.selectorValue;
    }
};
// The steps of a series command; empty for a single command.
std::vector<ConsoleStep> ConsoleSeries(int command, bool discreteOutputs, bool secondOutput);

// The dialogs of the write commands; a missing one counts as cancelled.
struct LevelConsolePrompts {
    // The message dialog (text mode) preset with the current message; nothing on Cancel.
    std::function<std::optional<std::string>(const std::string& prompt, const std::string& text)>
        message;
    // The whole-number dialog preset with the current assembly number; nothing on Cancel.
    std::function<std::optional<long long>(const std::string& prompt, long long value)> number;
    // The tag-data dialog: tag, descriptor and date bytes (day, month, year - 1900) edited in
    // place; false on Cancel.
    std::function<bool(std::string& tag, std::string& descriptor, std::uint8_t date[3])> tagData;
};

struct LevelConsoleHooks {
    ConsoleTwin twin = ConsoleTwin::Monitor;
    LevelConsolePrompts prompts;
    // The page's Reset command (asks, sends 42 itself).
    std::function<void()> reset;
    ConsoleFormatterHooks formatter = SheetFormatterHooks();
};

inline constexpr int kConsoleCancelled = 2;

// The request values of 17, 18 and 19: 1 to send, kConsoleCancelled when refused or cancelled.
// Any other command: 1.
int WriteConsoleCommand(int command, const LevelConsoleHooks& hooks);

// "Send Cmd" on an item: the output box's new text, or nothing when nothing is selected.
std::optional<std::string> RunLevelConsoleItem(std::string_view item,
                                               const LevelConsoleHooks& hooks);

}  // namespace kv::level38900
