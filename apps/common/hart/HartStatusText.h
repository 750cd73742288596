#pragma once
// The explanation of a reply's device-status byte, one line per set bit, as the status texts of
// the device applications show it. Pure function.

#include <string>

namespace kv::appkit {

// `rspWord`: response code x 256 + device status (only the low 16 bits count). "No status set"
// when both bytes are 0, else one "\r\n"-ended line per set status bit, most urgent first.
std::string HartStatusText(int rspWord);

}  // namespace kv::appkit
