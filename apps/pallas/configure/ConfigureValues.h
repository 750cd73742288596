#pragma once
// Device-variable access of the Configure page's panels: numbers stored whatever the
// variable's width, texts blank-filled to their field, and the numbers read back. A name the
// current map lacks reads as 0 and is not stored. UI thread only.

#include <cstdint>
#include <initializer_list>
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

// A HART command of a panel's read or write (`sub` for command 31's expanded number).
struct ConfigCommand {
    int command;
    int sub = -1;
};
// The read of a panel: the commands in order under the HART lock, failures not reported (the
// panel then shows what the variables hold).
void ReadSilently(std::initializer_list<ConfigCommand> commands);
// The write of a panel: the commands in order under the HART lock; the first failure ends them
// with its status text in an error box. True when all went through.
bool WriteShowingFailure(std::initializer_list<ConfigCommand> commands);

// A list control's selection for a device value: the value as index, none (-1) when the list
// has no such entry.
int ListSelection(std::uint32_t value, int items);
// The value a list control stands for: its selection, or the variable's own value when nothing
// is selected (a device value outside the list is written back as it came).
std::uint32_t ListValue(int selection, const std::string& variable);

// Adapter times are counts of 1/32 ms, shown as whole seconds.
inline constexpr std::uint32_t kCountsPerSecond = 32000;
inline std::uint32_t CountsToSeconds(std::uint32_t counts) {
    return counts / kCountsPerSecond;
}

}  // namespace kv::pallas
