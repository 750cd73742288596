#pragma once
// The indicator lamp colours of the pages, as Windows COLORREF values (0x00BBGGRR).

#include <cstdint>

namespace kv::appkit {

inline constexpr std::uint32_t kLampYellow = 0x00FFFF;
inline constexpr std::uint32_t kLampGreen = 0x00FF00;
inline constexpr std::uint32_t kLampRed = 0x0000FF;

}  // namespace kv::appkit
