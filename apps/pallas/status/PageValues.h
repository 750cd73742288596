#pragma once
// Reads and request values of the device variables as the Status, Alerts, Battery and
// Communication pages use them. A name the current map lacks reads as 0 or empty and is not
// stored, so a refresh completes with what the map holds. UI thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class CmdCtrlBlock;

namespace kv::pallas {

// The first value byte.
std::uint8_t PageByte(const char* name);
// Element `index` of an array variable; 0 past the elements the variable holds.
std::uint8_t PageByteAt(const char* name, int index);
// The value as a number, truncated to an integer.
std::int64_t PageInteger(const char* name);
// The value as text in the variable's own format.
std::string PageText(const char* name);
// Stores a one-byte request value and marks it to go with the next request.
void SetPageRequest(const char* name, std::uint8_t value);

// A box with `text` under the program's title (OK).
void ShowPageMessage(const std::string& text);
// The same with the warning icon.
void ShowPageWarning(const std::string& text);
// The data exchange of an integer field: a whole number (blanks around it allowed) in
// [min, max], else its message is shown and the result is empty.
std::optional<long long> ExchangeInteger(const std::string& text, long long min, long long max);
// The same for a float field.
std::optional<float> ExchangeFloat(const std::string& text, float min, float max);

// The error box of a failed write or read sequence: the block's status text, MB_ICONERROR.
void ShowCommandFailure(const CmdCtrlBlock& block);

// Runs the commands that `sends` sends with a block that throws (waits, shows no errors of its
// own), under the HART lock. A failed command ends them; the lock is released before its error
// box. True when every command went through.
bool SendShowingFailure(const std::function<void(CmdCtrlBlock& block)>& sends);

}  // namespace kv::pallas
