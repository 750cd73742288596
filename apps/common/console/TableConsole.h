#pragma once
// The HART console of the table-driven programs, whose requests and replies travel through the
// server's command tables on bound variables: the dialogs a request asks for, the page work
// after an answer, and the run of a list line on the console core. The programs differ in their
// command rules, texts and hooks only. UI thread.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/HartConsole.h"

class CInputTagDataDlg;
class CmdCtrlBlock;
class QWidget;

namespace kv::appkit {

// What the tag-data dialog shows and gives back.
struct ConsoleTagData {
    std::string tag;
    std::string descriptor;
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    std::uint8_t year = 0;  // years since 1900
};

// The dialogs and page work the console needs; a missing function cancels its dialog or does
// nothing.
struct TableConsoleHooks {
    // Input Value with the prompt: the text as typed (kind 0), nothing on Cancel.
    std::function<std::optional<std::string>(const std::string& prompt)> inputText;
    // Input Value, integer kind.
    std::function<std::optional<std::int32_t>(const std::string& prompt)> inputInteger;
    // Input Tag Data preset with the bound values.
    std::function<std::optional<ConsoleTagData>(const ConsoleTagData& preset)> inputTagData;
    // The main sheet refreshes its pages (after an answered 17, 18, 19).
    std::function<void()> refreshPages;
    // The custom characterization, read-only, on the bound "Custom" (after an answered 211).
    std::function<void()> showCustomCurve;
};

// The standard requests every table-driven console asks for alike, on the bound variables by
// their parameter names: Read ID by Tag (11) puts the typed search text upper-cased and
// blank-filled into "Tag" and shows no failure box; the writes from access level 2 (below it
// sGen1): Write Message (17) into "Message", Write Tag, Descriptor and Date (18) through the
// tag-data dialog, Write Final Assembly Number (19) into "AssyNumber" within 24 bits (else the
// range message). A write the device did not take (refused, busy, unanswered) leaves the bound
// values as they were before the request.
struct ConsoleStandardRequests {
    // The bytes of the bound variable `name`.
    std::function<std::uint8_t*(std::string_view name)> boundBytes;
    std::function<int()> userLevel;
    // The message of an assembly number outside 0..16777215.
    const char* assemblyRangeSymbol = "sCF3_19";
};

// The program's side of a run.
struct TableConsoleProgram {
    std::string caption;  // of a failure box
    // The program's own rules before a request: -9 (kConsoleRefused) not supported, 1
    // (kConsoleSend) send (after the standard requests' dialogs and checks, when the program
    // has them), any other value stop.
    std::function<int(int command, CmdCtrlBlock& block)> prepare;
    // Sends the line's command through the server; throws for a failed server call.
    std::function<void(int command, CmdCtrlBlock& block)> send;
    // The conversions of the bound values after an answer.
    std::function<void(int command)> postProcess;
    // The reply text of the block's command (the line's) from the bound values.
    std::function<std::string(const CmdCtrlBlock& block)> format;
    // After an answered 211: whether the device keeps a curve to show. Absent: it does.
    std::function<bool()> keepsCustomCurve;
    // Read ID by Tag's search text leaves the bound tag as it was.
    std::optional<ConsoleTagGuard> tagGuard;
    std::optional<ConsoleStandardRequests> standard;
};

// Write Tag and Descriptor's request: the tag-data dialog preset with the bound fields (each
// text up to its first zero); OK stores the texts upper-cased and blank-filled and the three date
// bytes (day, month, years since 1900). kConsoleSend, or 2 when the dialog is cancelled or
// missing.
int RequestTagData(const TableConsoleHooks& hooks, std::span<char> tag, std::span<char> descriptor,
                   std::span<std::uint8_t, 3> date);

// Tells the user why a request is not sent (the program's text `symbol` in a box with the
// caption); the stop value 2 for a request preparation.
int RefuseConsoleRequest(const std::string& caption, const char* symbol);

// The identity text (of 0, and of an answered Read ID by Tag) from the bound identity fields;
// the hardware revision is given as the program keeps it.
std::string ConsoleIdentityText(
    const std::function<std::uint8_t*(std::string_view name)>& boundBytes, int hardwareRevision);

// Read ID by Tag found a device: answered with response code 0.
bool TagSearchAnswered(const CmdCtrlBlock& block);

// The list lines of the universal requests the programs' consoles start with (0 to 3,
// 11 to 13, 16 to 19, 38, then a separator's place is the program's), followed by `own`. A
// program whose device names one of these requests otherwise, or has one more of the universal
// requests, gives it in `universal`: a line of a command already listed takes that line's place,
// a line of another command goes in at its number's place.
std::vector<std::string> StandardConsoleLines(std::initializer_list<const char*> own,
                                              std::initializer_list<const char*> universal = {});

// The reply texts every table-driven console gives alike from the bound values: the identity
// (0, and 11 when a device answered, else "sHC500"); Read Message (12) "sHC6"; Read Tag,
// Descriptor and Date (13) "sHC10"; Read Assembly Number (16) "sHC11". Nothing for another
// command.
struct ConsoleBoundReader {
    std::function<std::string()> identity;
    std::function<std::uint32_t()> assembly;
    // The bound text `name` up to its first zero.
    std::function<std::string(const char* name)> text;
    std::function<std::uint8_t*(std::string_view name)> bytes;
};
std::optional<std::string> StandardReplyText(const CmdCtrlBlock& block,
                                             const ConsoleBoundReader& bound);

// "Send Cmd" on a line: the output's new text, or nothing when it stays as it is (a separator,
// a stopped request). A line's number from 1000 on is the program's own (the block's command
// is set to it after the send, whatever the server put there).
std::optional<std::string> RunTableConsoleLine(std::string_view line,
                                               const TableConsoleProgram& program,
                                               const TableConsoleHooks& hooks);

// The console's dialogs (Input Value as text and as integer, Input Tag Data opening with the
// preset's date) with `parent` as their parent.
void SetConsoleDialogs(TableConsoleHooks& hooks, QWidget* parent);

// The Input Tag Data dialog with `parent`, preset with `data`; `prepare` sets the program's
// options on it before it opens. OK puts the dialog's texts and date into `data` (true); Cancel
// leaves it as it was (false).
bool EditTagData(QWidget* parent, ConsoleTagData& data,
                 const std::function<void(CInputTagDataDlg&)>& prepare = {});

// The same over a program's own fields, the date as day, month and years since 1900 in three
// numbers of the program's type.
template <typename DateNumber>
bool EditTagData(QWidget* parent, std::string& tag, std::string& descriptor, DateNumber date[3],
                 const std::function<void(CInputTagDataDlg&)>& prepare = {}) {
    ConsoleTagData data{tag, descriptor, static_cast<std::uint8_t>(date[0]),
                        static_cast<std::uint8_t>(date[1]), static_cast<std::uint8_t>(date[2])};
    if (!EditTagData(parent, data, prepare)) {
        return false;
    }
    tag = data.tag;
    descriptor = data.descriptor;
    date[0] = data.day;
    date[1] = data.month;
    date[2] = data.year;
    return true;
}

}  // namespace kv::appkit
