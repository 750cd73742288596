#pragma once
// Device-variable access of the Configure page's panels: numbers stored whatever the
// variable's width, texts blank-filled to their field, and the numbers read back. A name the
// current map lacks reads as 0 and is not stored. UI thread only.

#include <cstdint>
#include <string>

namespace kv::pallas {

// Stores `value` as the variable's own type and marks it to go with the next request.
void SetConfigNumber(const std::string& name, double value);
// Stores `text` blank-filled (and cut) to `width` characters and marks it.
void SetConfigText(const std::string& name, const std::string& text, int width);
// Stores one byte element and marks the variable.
void SetConfigByteAt(const std::string& name, int index, std::uint8_t value);
double ConfigNumber(const std::string& name);
// The value as an unsigned 32-bit integer (a float is truncated).
std::uint32_t ConfigInteger(const std::string& name);
std::string ConfigText(const std::string& name);
// `text` without its trailing blanks.
std::string TrimRight(const std::string& text);

// Adapter times are counts of 1/32 ms, shown as whole seconds.
inline constexpr std::uint32_t kCountsPerSecond = 32000;
inline std::uint32_t CountsToSeconds(std::uint32_t counts) {
    return counts / kCountsPerSecond;
}

}  // namespace kv::pallas
