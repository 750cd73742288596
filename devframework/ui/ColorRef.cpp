#include "ui/ColorRef.h"

namespace kv::ui {

namespace {
constexpr std::uint32_t kByteMask = 0xFF;
constexpr int kGreenShift = 8;
constexpr int kBlueShift = 16;
}  // namespace

QColor ColorFromColorRef(std::uint32_t colorRef) {
    // The top byte selects palette modes in GDI; a plain RGB value has it zero, so it is ignored.
    return QColor(static_cast<int>(colorRef & kByteMask),
                  static_cast<int>((colorRef >> kGreenShift) & kByteMask),
                  static_cast<int>((colorRef >> kBlueShift) & kByteMask));
}

std::uint32_t ColorRefFromColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return static_cast<std::uint32_t>(rgb.red()) |
           (static_cast<std::uint32_t>(rgb.green()) << kGreenShift) |
           (static_cast<std::uint32_t>(rgb.blue()) << kBlueShift);
}

}  // namespace kv::ui
