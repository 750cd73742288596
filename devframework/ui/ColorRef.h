#pragma once
// Colours as the programs hand them over: Windows COLORREF values 0x00BBGGRR (so 0x0000FF is red
// and 0xFF0000 blue). The widgets take QColor; these convert at that boundary.

#include <QColor>
#include <cstdint>

namespace kv::ui {

QColor ColorFromColorRef(std::uint32_t colorRef);
std::uint32_t ColorRefFromColor(const QColor& color);

}  // namespace kv::ui
