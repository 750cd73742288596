/*
 * Turns the status and response word of a command block into yes/no answers and display texts, and
 * publishes both values to threads that poll the block. GetStatusText picks the source of the
 * text: host-side failures come from a table indexed by status, while answered commands go on to
 * GetResponseCodeText, which separates communication errors from response codes. The texts are
 * string literals, so callers never free them. The Publish functions and PolledStatus use atomic
 * access, and the order of their stores is part of the contract.
 */
#include "kv/hartio/CmdCtrlBlock.h"

#include <array>
#include <atomic>
#include <cstddef>

#include "server/BlockStatus.h"
#include "server/HartStatusText.h"

namespace {

struct CodeText {
    int code;
    const char* text;
};

constexpr int kAnyOtherCode = -1;
// The catch-all entry must stay last, because GetResponseCodeText returns back() when no code
// matches.
constexpr std::array<CodeText, 33> kResponseCodeTexts{{
    {0, ""},
    {2, "Invalid Data Selection"},
    {3, "Parameter value too large"},
    {4, "Parameter value too small"},
    {5, "Too few request bytes"},
    {6, "Transmitter specific error"},
    {7, "Write protect mode"},
    {8, "Warning"},
    {9, "RV low too high"},
    {10, "RV low too low"},
    {11, "RV high too high"},
    {12, "RV high too low"},
    {13, "RV both out of range"},
    {16, "Access restricted"},
    {17, "Too many items requested"},
    {29, "RV span invalid"},
    {32, "Device busy"},
    {33, "Wrong mode"},
    {35, "Can't change mode"},
    {36, "Find stops failed"},
    {37, "Calibration failed"},
    {38, "Diagnostics not allowed"},
    {39, "Auto tune not allowed"},
    {40, "Read file failed"},
    {41, "Can't start diagnostics"},
    {42, "PST not allowed"},
    {43, "Operation failed"},
    {64, "Command not implemented"},
    {93, "Calibration failed"},
    {94, "Find stops failed"},
    {95, "Can't change mode"},
    {255, "Server Disconnected from Device"},
    {kAnyOtherCode, "Unknown error"},
}};

// Response code 9 means something else for the commands that set the loop-current mode.
constexpr int kWrongOutputModeCode = 9;
constexpr std::array<int, 2> kOutputModeCommands{45, 46};
constexpr const char* kWrongOutputMode = "Wrong output mode";

// Bit 7 of the first status byte marks a communication-error byte; its other bits name the
// error, the first set bit in this order.
constexpr int kCommErrorWordBit = 0x8000;
// The server's own "disconnected" word is not a communication-error byte.
constexpr int kDisconnectedWord = 0xFF00;
// Order matters, as the first match wins: an error byte of 0xC8 has both 0x40 and 0x08 set and
// reads "Parity error".
constexpr std::array<CodeText, 5> kCommErrorBits{{
    {0x40, "Parity error"},
    {0x20, "Overrun error"},
    {0x10, "Message error"},
    {0x08, "Checksum error"},
    {0x02, "Input buffer overrun"},
}};
constexpr const char* kUnknownCommError = "Unknown communications error";

constexpr int kAnswered = 1;
constexpr int kNotCompleted = 0;
constexpr int kTimeout = -3;
// Host-side statuses -1 .. -13, in that order.
constexpr std::array<const char*, 13> kHostStatusTexts{{
    "Checksum Error",           // -1
    "KvHartCom Busy",           // -2
    "Timeout",                  // -3
    "HART Frame Error",         // -4
    "User Aborted Command",     // -5
    "HART Error",               // -6
    "Mux Set to Wrong Gender",  // -7
    "Mux Busy",                 // -8
    "Command not Implemented",  // -9
    "Wrong Protocol",           // -10
    "Wrong Device",             // -11
    "Wrong Master",             // -12
    "COM Error",                // -13
}};
constexpr const char* kUnknownStatus = "Unknown Error";
constexpr const char* kDeviceBusy = "Device Busy";

constexpr int kWordMask = 0xFFFF;

int ResponseCodeOfWord(int rspWord) {
    return kv::hartio::ResponseCodeOf(rspWord & kWordMask);
}

const char* CommErrorText(int word) {
    // The error byte is the high byte of the word. 0x8800 gives 0x88 and so "Checksum error";
    // 0x8400 gives 0x84, which has no listed bit, and falls through to the unknown text.
    const int errorByte = word >> 8;
    for (const CodeText& bit : kCommErrorBits) {
        if ((errorByte & bit.code) != 0) {
            return bit.text;
        }
    }
    return kUnknownCommError;
}

bool IsOutputModeCommand(int cmd) {
    for (int outputCommand : kOutputModeCommands) {
        if (cmd == outputCommand) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Accepts whatever code IsSuccessResponseCode lets through, whereas IsCommOk insists on code 0.
bool CmdCtrlBlock::IsResponseOk() const {
    return m_Status == kAnswered &&
           kv::hartio::IsSuccessResponseCode(ResponseCodeOfWord(m_RspWord));
}

bool CmdCtrlBlock::IsTimeout() const {
    return m_Status == kTimeout;
}

bool CmdCtrlBlock::IsCommOk() const {
    return m_Status == kAnswered && ResponseCodeOfWord(m_RspWord) == 0;
}

const char* CmdCtrlBlock::GetStatusText(int status, int rspWord, int cmd) {
    // Only the low 16 bits count, read as signed, so 0xFFFD and -3 both mean a timeout.
    const int shortStatus = static_cast<std::int16_t>(status & kWordMask);
    if (shortStatus == kAnswered) {
        return GetResponseCodeText(rspWord, cmd);
    }
    if (shortStatus == kNotCompleted) {
        // Code 0 has an empty text in the table, so a command that did not complete is reported as
        // busy instead.
        return ResponseCodeOfWord(rspWord) == 0 ? kDeviceBusy : GetResponseCodeText(rspWord, cmd);
    }
    // Maps -1 to index 0 and -13 to index 12. A positive status gives a negative index and -14
    // gives 13; both fail the range check and read as unknown.
    const int index = -shortStatus - 1;
    if (index >= 0 && index < static_cast<int>(kHostStatusTexts.size())) {
        return kHostStatusTexts[static_cast<std::size_t>(index)];
    }
    return kUnknownStatus;
}

const char* GetResponseCodeText(int rspWord, int cmd) {
    // Drops the upper bits that sign extension may have set, so the comparison with
    // kDisconnectedWord sees a plain 16-bit value.
    const int word = rspWord & kWordMask;
    if ((word & kCommErrorWordBit) != 0 && word != kDisconnectedWord) {
        return CommErrorText(word);
    }
    const int code = kv::hartio::ResponseCodeOf(word);
    // Must come before the table search, which would give code 9 its general text.
    if (code == kWrongOutputModeCode && IsOutputModeCommand(cmd)) {
        return kWrongOutputMode;
    }
    for (const CodeText& entry : kResponseCodeTexts) {
        if (entry.code == code) {
            return entry.text;
        }
    }
    return kResponseCodeTexts.back().text;
}

namespace kv::hartio {

void PublishStatus(CmdCtrlBlock& block, std::int32_t status) {
    std::atomic_ref(block.m_Status).store(status, std::memory_order_release);
}

void PublishOutcome(CmdCtrlBlock& block, std::int32_t rspWord, std::int32_t status) {
    if (status != kStatusPending) {
        std::atomic_ref(block.m_Status).store(kStatusChecksum, std::memory_order_release);
    }
    std::atomic_ref(block.m_RspWord).store(rspWord, std::memory_order_release);
    // The final status is stored after the word with release order, so a poller that reads it
    // through PolledStatus also sees the matching response word.
    std::atomic_ref(block.m_Status).store(status, std::memory_order_release);
}

void PublishNoOutcome(CmdCtrlBlock& block, std::int32_t rspWord) {
    // Here the status goes first: a reader that acquires the new word also sees the status already
    // reset to 0, not one left from an earlier outcome.
    std::atomic_ref(block.m_Status).store(0, std::memory_order_release);
    std::atomic_ref(block.m_RspWord).store(rspWord, std::memory_order_release);
}

std::int32_t PolledStatus(const CmdCtrlBlock& block) {
    // The cast only gives atomic_ref the non-const object it is built on; the load writes nothing.
    return std::atomic_ref(const_cast<std::int32_t&>(block.m_Status))
        .load(std::memory_order_acquire);
}

}  // namespace kv::hartio
