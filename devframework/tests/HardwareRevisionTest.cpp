/*
 * Checks how the raw revision byte is turned into the number shown to the user, which depends on
 * the connection.
 */
#include "helpers/HardwareRevision.h"

#include <gtest/gtest.h>

#include "cmdline/LaunchParameters.h"

namespace kv::devframework::hardware_revision_test {
namespace {

struct RevisionCase {
    const char* name;
    std::uint8_t hwRev;
    std::int32_t connectionState;
    int muxType;
    int shown;
};

TEST(HardwareRevisionTest, TheRevisionIsShownAsTheConnectionReportsIt) {
    // Normally the low three bits are dropped: 0x48 is 72 and gives 9, and 0x07 gives 0. On a
    // multiplexer of type 3 or 5 six bits are dropped: 0x48 gives 1 and 0xC8 gives 3.
    const RevisionCase cases[] = {
        {"modem", 0x48, ConnModem, 0, 9},
        {"multiplexer type 5", 0x48, ConnMux, 5, 1},
        {"multiplexer type 3", 0xC8, ConnMux, 3, 3},
        {"multiplexer type 1", 0x48, ConnMux, 1, 9},
        {"type 5 without a multiplexer", 0x48, ConnHartServer, 5, 9},
        {"highest byte", 0xFF, ConnModem, 0, 31},
        {"signalling code only", 0x07, ConnModem, 0, 0},
    };
    for (const RevisionCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DisplayedHardwareRevision(c.hwRev, c.connectionState, c.muxType), c.shown);
    }
    // Called with the byte alone: 0x2A is 42, and 42 >> 3 is 5.
    EXPECT_EQ(DisplayedHardwareRevision(0x2A), 5) << "without a connection: the modem's rule";
}

}  // namespace
}  // namespace kv::devframework::hardware_revision_test
