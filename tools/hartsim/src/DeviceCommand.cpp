#include "kv/hartsim/DeviceCommand.h"

#include <algorithm>
#include <array>

namespace kv::hartsim {

bool CarriesData(std::uint8_t responseCode) {
    // Single-meaning warning codes, and the range kept for command-specific warnings.
    constexpr std::array<std::uint8_t, 8> kWarnings{8, 14, 24, 25, 26, 27, 30, 31};
    constexpr std::uint8_t kFirstSpecificWarning = 96;
    constexpr std::uint8_t kLastSpecificWarning = 127;
    return responseCode == kRcSuccess || std::ranges::find(kWarnings, responseCode) != kWarnings.end() ||
           (responseCode >= kFirstSpecificWarning && responseCode <= kLastSpecificWarning);
}

}  // namespace kv::hartsim
