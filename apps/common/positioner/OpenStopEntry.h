#pragma once
// The open stop adjustment typed on a positioner Calibrate page: blank means 0 (no adjustment);
// otherwise a number that is 0 or within 60..100 %. Pure functions.

#include <string>
#include <string_view>
#include <variant>

namespace kv::appkit {

// Why the entry is refused: the text to tell.
struct OpenStopRefusal {
    std::string message;
};

// The value to set, or the refusal: not a number (the framework's number message), or outside
// the range (the program's "sCL1_8").
std::variant<float, OpenStopRefusal> ParseOpenStopEntry(std::string_view text);

}  // namespace kv::appkit
