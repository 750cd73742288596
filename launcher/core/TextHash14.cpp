#include "core/TextHash14.h"

#include "core/UserFileConstants.h"

namespace kv::launcher {

namespace {

constexpr unsigned kTopBitsShift = 14;
constexpr std::uint16_t kLowBitsMask = kTextHashLimit - 1;

}  // namespace

std::uint16_t TextHash14(std::string_view text) {
    std::uint16_t h = 0;
    for (const char c : text) {
        if (c == '\0') {
            break;
        }
        // The byte counts signed, as the files were always hashed; the sum wraps at 16 bits.
        const auto byte = static_cast<std::int8_t>(c);
        h = static_cast<std::uint16_t>(h * userfile::kHashMultiplier + byte);
        const unsigned top = h >> kTopBitsShift;
        if (top != 0) {
            h = static_cast<std::uint16_t>((h & kLowBitsMask) ^
                                           (top << userfile::kHashFoldPosition));
        }
    }
    return h;
}

}  // namespace kv::launcher
