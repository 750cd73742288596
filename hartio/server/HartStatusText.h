#pragma once
// The texts of the command-failure box: communication status (the control block's status or a
// request's error number) and the device's response code. Also the one rule for which response
// codes count as success.

#include <cstdint>
#include <string>

namespace kv::hartio {

// The caption of the server's error boxes.
inline constexpr char kErrorCaption[] = "Error";

// Response codes that count as success (8 and above as warnings): 0, 8, 14, 24..27, 30, 31 and
// 96..127. A first status byte with bit 7 set is a communication-error byte, never success.
bool IsSuccessResponseCode(int responseCode);
// The response code of a 16-bit status word (response code x 256 + device status).
constexpr int ResponseCodeOf(int statusWord) {
    return (statusWord >> 8) & 0xFF;
}

// The text of a response code, by the whole status word and the command that was sent.
std::string HartResponseCodeText(int statusWord, int command);
// The text of a communication status (1, 0, -1 .. -13); the status word and the command are
// used by the two status cases.
std::string HartCommStatusText(int status, int statusWord, int command);

}  // namespace kv::hartio
