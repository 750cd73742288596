#pragma once
// The rules for numbers typed into edit fields, apart from any widget: the window layer reads
// the field's text, calls these, and on an empty result shows the message in a box, puts the
// focus back and selects the whole text. Pure functions; any thread.
//
// Trailing white space is ignored. Before the first digit only blanks and one '-' may stand
// (a number may also start with '.'); after it only digits (and, for a number, '.'). No '+', no
// exponent, no blank inside. The value is read up to the first character that does not continue
// it, so a number "1.2.3" is 1.2. A value outside the type's range is refused too.

#include <cstdint>
#include <optional>
#include <string_view>

namespace kv::devframework {

constexpr const char* kIntegerEntryMessage = "Please enter an integer";
constexpr const char* kNumberEntryMessage = "Please enter a number";

std::optional<std::int32_t> ParseIntegerEntry(std::string_view text);
std::optional<float> ParseNumberEntry(std::string_view text);

}  // namespace kv::devframework
