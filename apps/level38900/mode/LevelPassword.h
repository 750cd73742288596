#pragma once
// The device password as the user types it and as "Device Password" carries it: the entry's
// two groups of hexadecimal digits, stored second group first, and the two elements written
// before a protected command. Pure except WriteDevicePasswordElements (UI thread). The
// password never reaches a log.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kv::level38900 {

// Splits a password entry at `separator`: no pieces for an empty text; else the groups (at
// most 8 characters each, a first group longer than 8 before a separator cut after its eighth
// character with its rest as the next piece; without a separator the first 8 and the next up
// to 8 characters) and finally an empty piece.
std::vector<std::string> SplitText(const std::string& text, char separator);
// The stored password of an entry: upper case, split at ' ', the second piece then the first,
// each left-padded with '0' to 8 characters, 16 characters in all.
std::string DevicePasswordTextOf(const std::string& entry);
// The texts of the two elements of "Device Password" ("%x"): element 0 the entry's first group,
// element 1 its second; "0" for a part that is empty or not hexadecimal.
std::pair<std::string, std::string> DevicePasswordElements(const std::string& passwordText);
// The same as numbers.
std::pair<std::uint32_t, std::uint32_t> DevicePasswordValues(const std::string& passwordText);
// Writes the elements of the stored password into "Device Password".
void WriteDevicePasswordElements();

}  // namespace kv::level38900
