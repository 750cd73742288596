#pragma once
// The explanation of a reply's device-status byte, one line per set bit, as the status texts of
// the device applications show it. Pure function.

#include <string>

namespace kv::appkit {

// The line for device-status bit 0x02: the positioners' "Position Error", or the wording of the
// first-generation JVP, which reports a non-prime variable out of its limits there.
enum class StatusBit1Text { PositionError, NonPrimeVariable };

// `rspWord`: response code x 256 + device status (only the low 16 bits count). "No status set"
// when both bytes are 0, else one "\r\n"-ended line per set status bit, most urgent first.
std::string HartStatusText(int rspWord, StatusBit1Text bit1 = StatusBit1Text::PositionError);

}  // namespace kv::appkit
