/*
 * Checks the conversion between colour numbers, with red in the lowest byte, and QColor in both
 * directions.
 */
#include "ui/ColorRef.h"

#include <gtest/gtest.h>

namespace kv::ui {
namespace {

TEST(ColorRefTest, ColorRefsAreBlueGreenRed) {
    struct Case {
        std::uint32_t colorRef;
        QColor want;
    };
    const Case cases[] = {
        {0x0000FF, QColor(255, 0, 0)}, {0x00FF00, QColor(0, 255, 0)},
        {0xFF0000, QColor(0, 0, 255)}, {0x00FFFF, QColor(255, 255, 0)},
        {0x00CC00, QColor(0, 204, 0)}, {0x01C00000, QColor(0, 0, 192)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colorRef);
        EXPECT_EQ(ColorFromColorRef(c.colorRef), c.want);
        // The top byte does not survive the round trip: 0x01C00000 becomes blue 192 and comes back
        // as 0x00C00000.
        EXPECT_EQ(ColorRefFromColor(c.want), c.colorRef & 0xFFFFFFu);
    }
}

}  // namespace
}  // namespace kv::ui
