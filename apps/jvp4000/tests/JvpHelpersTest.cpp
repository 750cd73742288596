#include "helpers/JvpHelpers.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "cmdline/LaunchParameters.h"

namespace kv::jvp4000::jvp_helpers_test {
namespace {

namespace df = kv::devframework;

struct RevisionCase {
    const char* name;
    std::uint8_t hwRev;
    std::int32_t connectionState;
    int muxType;
    int shown;
};

TEST(JvpHelpersTest, TheHardwareRevisionIsShownAsTheConnectionReportsIt) {
    const RevisionCase cases[] = {
        {"modem", 0x48, df::ConnModem, 0, 9},
        {"multiplexer type 5", 0x48, df::ConnMux, 5, 1},
        {"multiplexer type 3", 0xC8, df::ConnMux, 3, 3},
        {"multiplexer type 1", 0x48, df::ConnMux, 1, 9},
        {"type 5 without a multiplexer", 0x48, df::ConnHartServer, 5, 9},
        {"highest byte", 0xFF, df::ConnModem, 0, 31},
    };
    for (const RevisionCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DisplayedHardwareRevision(c.hwRev, c.connectionState, c.muxType), c.shown);
    }
}

struct PaddedCase {
    const char* text;
    const char* field;  // the eight characters written
};

TEST(JvpHelpersTest, TextsAreCopiedUpperCasedAndBlankPadded) {
    const PaddedCase cases[] = {
        {"abc", "ABC     "},
        {"", "        "},
        {"Valve-12x", "VALVE-12"},
        {"a1 b2", "A1 B2   "},
    };
    for (const PaddedCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::array<char, 9> field{};
        field.fill('#');
        CopyUpperPadded(c.text, std::span<char>(field.data(), 8));
        EXPECT_EQ(std::string(field.data(), 8), c.field);
        EXPECT_EQ(field[8], '#') << "nothing is written past the field";
    }
}

}  // namespace
}  // namespace kv::jvp4000::jvp_helpers_test
