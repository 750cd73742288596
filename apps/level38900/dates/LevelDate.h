#pragma once
// Orlent 38900's reading of a typed HART date: the shared loose reader (hart/LooseHartDate.h)
// under the program's names. Pure functions; any thread.

#include <cstdint>
#include <string_view>

#include "hart/LooseHartDate.h"

namespace kv::level38900 {

inline constexpr std::uint8_t kUnreadYearByte = kv::appkit::kUnreadYearByte;

inline int ParseHartDate(std::uint8_t& day, std::uint8_t& month, std::uint8_t& year,
                         std::string_view text, std::string_view monthCodes) {
    return kv::appkit::ParseLooseHartDate(day, month, year, text, monthCodes);
}
inline int ParseHartDate(std::uint8_t& day, std::uint8_t& month, std::uint8_t& year,
                         std::string_view text) {
    return kv::appkit::ParseLooseHartDate(day, month, year, text);
}

}  // namespace kv::level38900
