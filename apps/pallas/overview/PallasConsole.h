#pragma once
// Orlent Pallas's lines of the HART command console and the response texts it builds from the
// device variables after an answer. The shared console core (apps/common/console) runs them.

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CmdCtrlBlock;

namespace kv::appkit {
struct ConsoleLine;
struct HartConsoleOptions;
}  // namespace kv::appkit

namespace kv::pallas {

// The console's list, in its order (separator lines included).
const std::vector<std::string>& PallasConsoleLines();

// The response text of an answered command from the current variables; empty for the write
// commands and for a command-31 line of another sub-command. `block` is the answered request's.
std::string PallasConsoleResponse(const kv::appkit::ConsoleLine& line, const CmdCtrlBlock& block);

// The console's input dialogs; an empty answer is Cancel.
struct ConsolePrompts {
    // A text of at most `maxLength` characters.
    std::function<std::optional<std::string>(const std::string& caption, int maxLength)> text;
    std::function<std::optional<long long>(const std::string& caption)> number;
    // Tag, descriptor and date (day, month, year - 1900) edited in place; false on Cancel.
    std::function<bool(std::string& tag, std::string& descriptor, int date[3])> tagData;
};

inline constexpr char kWriteProtectedText[] = "Device in Write Protect mode.";
inline constexpr long long kMaxAssemblyNumber = 16777215;

// Asks for and stores the request values of the line's command: kConsoleSend, kConsoleRefused
// or another value when nothing is to be sent (write protection, a user level below 2, Cancel,
// an assembly number out of range).
int PallasConsoleRequest(const kv::appkit::ConsoleLine& line, CmdCtrlBlock& block,
                         const ConsolePrompts& prompts);

// The console's run over the device object: the request values through `prompts`, the send
// under the program's HART lock, the command rules after an answer and the response texts;
// `refreshPages` runs after a write of the message, tag data or assembly number.
kv::appkit::HartConsoleOptions PallasConsoleOptions(ConsolePrompts prompts,
                                                    std::function<void()> refreshPages);

}  // namespace kv::pallas
