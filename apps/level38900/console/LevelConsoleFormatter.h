#pragma once
// The 38900 console's response formatter: one HART exchange of the console (or of the
// Transmitter Diagnostics page's 160/0 and 160/10) becomes lines "label=value" appended to the
// process-wide console output text, which the consoles and that page then show. The formats are
// a table per command and sub-command; the controller twin adds its reads and two lines to
// command 3, and keeps its own running length into the same text. A failed exchange (status not
// 1 or any response code) becomes one failure line. It needs no page. UI thread only.

#include <cstddef>
#include <functional>
#include <string>

class CmdCtrlBlock;

namespace kv::level38900 {

// The output text keeps at most this many characters; what does not fit is cut.
inline constexpr std::size_t kConsoleTextLimit = 2047;

// The process-wide console output text.
std::string& ConsoleOutputText();

enum class ConsoleTwin { Monitor, Controller };

// What the formatter asks of the sheet: after 17, 18 and 19 the Basic Setup page's refresh,
// after 184 (controller twin) the controller monitor's PID edits again. Missing: nothing.
struct ConsoleFormatterHooks {
    std::function<void()> refreshBasicSetup;
    std::function<void()> cancelPid;
};

// The hooks through the running sheet (g_pBaseSheet) and its controller monitor page.
ConsoleFormatterHooks SheetFormatterHooks();

// Appends the response of (command, subCommand) to the output text (emptied first when `first`).
// Throws what a variable look-up throws (CKvHartException for a missing name) and
// CKvHartRspOvrException when "Tempr Units" has fewer than two elements for 3 or 143; the text
// written before stays.
void FormatConsoleResponse(ConsoleTwin twin, const CmdCtrlBlock& block, int command,
                           int subCommand, bool first,
                           const ConsoleFormatterHooks& hooks = SheetFormatterHooks());

}  // namespace kv::level38900
