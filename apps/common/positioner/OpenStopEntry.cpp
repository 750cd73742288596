/*
 * Turns typed text into a percentage or a refusal, testing for blank first, then for a number,
 * then for the range.
 */
#include "positioner/OpenStopEntry.h"

#include <optional>

#include "helpers/NumericEntry.h"
#include "kv/rc/ProgramTexts.h"

namespace kv::appkit {

namespace {

// The adjustment's range in percent of travel.
constexpr float kOpenStopLowest = 60.0F;
constexpr float kOpenStopHighest = 100.0F;

}  // namespace

std::variant<float, OpenStopRefusal> ParseOpenStopEntry(std::string_view text) {
    if (text.find_first_not_of(" \t") == std::string_view::npos) {
        return 0.0F;
    }
    const std::optional<float> number = kv::devframework::ParseNumberEntry(text);
    if (!number) {
        return OpenStopRefusal{kv::devframework::kNumberEntryMessage};
    }
    // The range test is negated so that NaN, which fails both comparisons, is refused. 0, 60 and
    // 100 pass; 59.9 is refused.
    if (*number != 0.0F && !(*number >= kOpenStopLowest && *number <= kOpenStopHighest)) {
        return OpenStopRefusal{std::string(kv::rc::ProgramText("sCL1_8"))};
    }
    return *number;
}

}  // namespace kv::appkit
