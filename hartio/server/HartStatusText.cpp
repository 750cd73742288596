#include "server/HartStatusText.h"

#include <array>
#include <string_view>

namespace kv::hartio {

namespace {

struct CodeText {
    int code;
    std::string_view text;
};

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
    {-1, "Unknown error"},  // any other code
}};

// Response code 9 means something else for the commands that set the loop-current mode.
constexpr int kWrongOutputModeCode = 9;
constexpr std::array<int, 2> kOutputModeCommands{45, 46};
constexpr std::string_view kWrongOutputMode = "Wrong output mode";

// Bit 7 of the first status byte marks a communication-error byte; its other bits name the
// error, the first set bit in this order.
constexpr int kCommErrorWordBit = 0x8000;
// The server's own "disconnected" word is not a communication-error byte.
constexpr int kDisconnectedWord = 0xFF00;
constexpr std::array<CodeText, 5> kCommErrorBits{{
    {0x40, "Parity error"},
    {0x20, "Overrun error"},
    {0x10, "Message error"},
    {0x08, "Checksum error"},
    {0x02, "Input buffer overrun"},
}};
constexpr std::string_view kUnknownCommError = "Unknown communications error";

constexpr std::array<std::string_view, 14> kCommStatusTexts{{
    "",  // 1 and 0 take the response-code text
    "",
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
}};
constexpr std::string_view kComError = "COM Error";  // -13
constexpr std::string_view kUnknownStatus = "Unknown Error";
constexpr std::string_view kDeviceBusy = "Device Busy";

struct SuccessRange {
    int first;
    int last;
};
constexpr std::array<SuccessRange, 6> kSuccessCodes{{
    {0, 0},
    {8, 8},
    {14, 14},
    {24, 27},
    {30, 31},
    {96, 127},
}};

}  // namespace

bool IsSuccessResponseCode(int responseCode) {
    for (const SuccessRange& range : kSuccessCodes) {
        if (responseCode >= range.first && responseCode <= range.last) {
            return true;
        }
    }
    return false;
}

std::string HartResponseCodeText(int statusWord, int command) {
    const int word = statusWord & 0xFFFF;
    if ((word & kCommErrorWordBit) != 0 && word != kDisconnectedWord) {
        const int errorByte = word >> 8;
        for (const CodeText& bit : kCommErrorBits) {
            if ((errorByte & bit.code) != 0) {
                return std::string(bit.text);
            }
        }
        return std::string(kUnknownCommError);
    }
    const int code = ResponseCodeOf(word);
    if (code == kWrongOutputModeCode) {
        for (int outputCommand : kOutputModeCommands) {
            if (command == outputCommand) {
                return std::string(kWrongOutputMode);
            }
        }
    }
    for (const CodeText& entry : kResponseCodeTexts) {
        if (entry.code == code) {
            return std::string(entry.text);
        }
    }
    return std::string(kResponseCodeTexts.back().text);
}

std::string HartCommStatusText(int status, int statusWord, int command) {
    if (status == 1) {
        return HartResponseCodeText(statusWord, command);
    }
    if (status == 0) {
        return ResponseCodeOf(statusWord) == 0 ? std::string(kDeviceBusy)
                                               : HartResponseCodeText(statusWord, command);
    }
    constexpr int kComErrorStatus = -13;
    if (status == kComErrorStatus) {
        return std::string(kComError);
    }
    // -1 .. -12 index the table from its third entry.
    const int index = 1 - status;
    if (status < 0 && index < static_cast<int>(kCommStatusTexts.size())) {
        return std::string(kCommStatusTexts[static_cast<std::size_t>(index)]);
    }
    return std::string(kUnknownStatus);
}

}  // namespace kv::hartio
