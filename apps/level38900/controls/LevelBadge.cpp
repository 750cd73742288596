/*
 * Gives a label the caption, colour and size of the 38900 badge.
 */
#include "controls/LevelBadge.h"

#include <QString>
#include <cstdint>

#include "ui/ColorRef.h"
#include "ui/LabelControl.h"

namespace kv::level38900 {
namespace {

// A COLORREF holds blue in its high byte, so this is pure blue.
constexpr std::uint32_t kBadgeColour = 0xFF0000;  // COLORREF
constexpr double kBadgeSize = 1.5;

}  // namespace

void ShowLevelBadge(kv::ui::LabelControl& badge) {
    badge.SetColor(kv::ui::ColorFromColorRef(kBadgeColour));
    badge.SetSizeFactor(kBadgeSize);
    badge.SetCaption(QStringLiteral("38900"));
}

}  // namespace kv::level38900
