#pragma once
// The core of the device applications' HART command console: a line of the console's list
// names a command ("013 Read Tag & Descriptor") and, for an extended command, its sub-command
// ("031, 774 Read Network ID"); the host asks for request values, the command goes out under
// the HART lock, a failure is reported once, and the host formats the answer from the device
// variables. Hosts differ in their hooks only. UI thread only.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hart/HartLock.h"

class CmdCtrlBlock;
class CKvDbException;

namespace kv::appkit {

struct ConsoleLine {
    int command = 0;
    int subCommand = -1;  // -1: none
    friend bool operator==(const ConsoleLine&, const ConsoleLine&) = default;
};

// The command of a line: its leading decimal number, and "n,m" (blanks allowed after the comma)
// gives the sub-command m. A line without a leading number (a separator) names none.
std::optional<ConsoleLine> ParseConsoleLine(std::string_view line);

inline constexpr int kConsoleRefused = -9;  // the request hook: not supported in this mode
inline constexpr int kConsoleSend = 1;      // the request hook: send

inline constexpr char kConsoleNotSupported[] = "Not Supported";
inline constexpr char kConsoleFailed[] = "Failed";

// A table-driven server packs Read ID by Tag's request from the bound tag, so the request hook
// puts the typed search text there. The guard keeps the bound tag the connected device's: it is
// copied before the request hook and put back after the exchange, answered or not (also when the
// hook stops or the send throws), so titles, files and a later Write Tag never see the search
// text. An answer writes the found device's identity into the variables the reply binds (and the
// host's after-answer work derives values from them): these come back once the reply's text is
// made, so the text shows the device that answered while the program keeps the connected one's.
// Only a search that no device answered is an outcome of the search (the host's formatter gives
// its text); a refused send, a frame or checksum error is the console's failure.
struct ConsoleTagGuard {
    int command = 11;
    std::span<std::uint8_t> tag;  // the bound tag's bytes
    // What the reply binds and the host derives from it.
    std::vector<std::span<std::uint8_t>> reply;
};

// The bytes of the variables Read ID by Tag's reply binds in the servers' tables (Dummy, MfgID,
// DeviceType, Preambles, CmdRev, TXRev, SWRev, HWRev, Flags, DeviceID), each found by `bytesOf`.
std::vector<std::span<std::uint8_t>> TagSearchReplyBytes(
    const std::function<std::uint8_t*(std::string_view name)>& bytesOf);

struct HartConsoleOptions {
    HartMutex* lock = nullptr;
    std::string caption;  // of the failure box
    // Asks for and stores the request values; kConsoleRefused, kConsoleSend or another value
    // (nothing is sent). May change the block's flags. Absent: send.
    std::function<int(const ConsoleLine&, CmdCtrlBlock&)> requestValues;
    // Sends through the device object; may throw the device object's exception.
    std::function<void(const ConsoleLine&, CmdCtrlBlock&)> send;
    // After an answered request (status 1): the command rules and the host's own work.
    std::function<void(const ConsoleLine&)> afterAnswer;
    // The response text of an answered request.
    std::function<std::string(const ConsoleLine&, const CmdCtrlBlock&)> formatResponse;
    // A failed send: reports it and gives the response box's text. Absent: the failure box and
    // kConsoleFailed.
    std::function<std::string(CKvDbException&, const CmdCtrlBlock&)> failure;
    // Absent: no line changes the bound tag for good.
    std::optional<ConsoleTagGuard> tagGuard;
};

// The program library's text `symbol` with each "%s" replaced by the next value and "%%" by "%".
// The library's texts never reach printf: a text with other conversions cannot read past its
// values (a missing value gives an empty text).
std::string FillProgramText(const char* symbol, std::initializer_list<std::string> values);

// Runs the line; the text for the response box, or nothing when the box stays as it is (no
// line, or the request hook stopped it).
std::optional<std::string> RunConsoleLine(std::string_view line, const HartConsoleOptions& options);

}  // namespace kv::appkit
