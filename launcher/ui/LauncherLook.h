#pragma once
// What the launcher's pages share in their look: the product label's colour and sizes, and the
// launcher's texts as Qt strings. UI thread.

#include <QString>
#include <cstdint>
#include <string_view>

#include "core/LauncherTexts.h"

namespace kv::launcher {

inline constexpr std::uint32_t kProductBlue = 0xC00000;  // RGB(0, 0, 192) as a colour reference
inline constexpr double kProductLabelSize = 2.0;
inline constexpr double kTrademarkLabelSize = 0.8;

// The launcher text of a symbol.
inline QString LauncherQText(const char* symbol) {
    const std::string_view text = LauncherText(symbol);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace kv::launcher
