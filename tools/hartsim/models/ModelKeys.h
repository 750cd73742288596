#pragma once
// Value parsers the table-driven models' keys share: a firmware given as H.T.S or as its number,
// a row of bytes given in hex, a flag and a procedure's outcome.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kv::hartsim {

// "H.T.S" or the firmware number H*10000 + T*100 + S (H 0-31, T and S 0-99) into hardware,
// transmitter and software revision; `example` is a number the error names. Returns the error,
// empty on success (the target is then changed).
std::string ParseFirmware(std::string_view value, std::string_view example,
                          std::array<std::uint8_t, 3>& firmware);
// Exactly 2 x target.size() hex digits; returns the error naming `what`, empty on success.
std::string ParseHexBytes(std::span<std::uint8_t> target, std::string_view value,
                          std::string_view what);
// "0" or "1"; returns the error naming `what`, empty on success.
std::string ParseFlag(bool& target, std::string_view value, std::string_view what);
// "ok" or "fail" (`fails` set for "fail"); returns the error naming `what`, empty on success.
std::string ParseOutcome(bool& fails, std::string_view value, std::string_view what);

}  // namespace kv::hartsim
