/*
 * Checks the number built from a device's revisions, the text for a status word, and the
 * conversion between level and setpoint. The conversion works in two steps: ComputeSetpointScaling
 * stores a scale and an offset in the shared LevelState, and the two conversion functions read
 * them when the scaled-setpoint flag is given. That state outlives a single test, so the setpoint
 * fixture resets it before and after each one.
 */
#include "monitor/LevelValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "cmdline/LaunchParameters.h"

namespace kv::level38900::level_values_test {
namespace {

namespace df = kv::devframework;

struct FirmwareCase {
    const char* name;
    std::uint8_t hwRev, txRev, swRev;
    std::int32_t connectionState;
    int muxType;
    std::uint16_t expected;
};

class LevelFirmwareNumberTest : public ::testing::TestWithParam<FirmwareCase> {};

// The number is the shifted hardware revision x 10000 + txRev x 100 + swRev. The shift is 3, but 6
// for a mux connection of type 3 or 5: 0x08 gives 1 and so 10103 on a modem, but 0 and so 103 on
// such a mux.
TEST_P(LevelFirmwareNumberTest, AddsTheRevisionsWithTheShiftOfTheConnection) {
    const FirmwareCase& c = GetParam();
    EXPECT_EQ(LevelFirmwareNumber(c.hwRev, c.txRev, c.swRev, c.connectionState, c.muxType),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelFirmwareNumberTest,
    ::testing::Values(FirmwareCase{"Modem", 0x08, 1, 3, df::ConnModem, 0, 10103},
                      FirmwareCase{"MuxType3", 0x08, 1, 3, df::ConnMux, 3, 103},
                      FirmwareCase{"MuxType5", 0x08, 1, 3, df::ConnMux, 5, 103},
                      FirmwareCase{"MuxType4KeepsShift3", 0x08, 1, 3, df::ConnMux, 4, 10103},
                      FirmwareCase{"Type3ButNotMux", 0x08, 1, 3, df::ConnHartServer, 3, 10103},
                      FirmwareCase{"MuxShift6", 0x48, 1, 4, df::ConnMux, 3, 10104},
                      FirmwareCase{"SignallingBitsIgnored", 0x0F, 1, 1, df::ConnModem, 0, 10101},
                      // 31 x 10000 + 255 x 100 + 255 = 335755, kept to 16 bits.
                      FirmwareCase{"WrapsAt65536", 0xFF, 255, 255, df::ConnModem, 0,
                                   static_cast<std::uint16_t>(335755 % 65536)}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the low byte is explained, one line for each bit set, the lower bit first: 0x90 is 0x10 and
// then 0x80. The text for no status needs the whole word to be zero, so 0x4000 gives an empty
// string.
TEST(LevelStatusText, ExplainsTheStatusByteAsThePagesShowIt) {
    struct {
        int word;
        const char* text;
    } const cases[] = {
        {0x0000, "No status set\r\n"},
        {0x0090, "Additional Status Available\r\nDevice Malfunction\r\n"},
        {0x4000, ""},  // a response code with status 0
        {0x0001, "Prime Variable Out-Of_Limits\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(HartStatusText(c.word), c.text);
    }
}

class LevelSetpointTest : public ::testing::Test {
protected:
    void SetUp() override { ResetLevelState(); }
    void TearDown() override { ResetLevelState(); }
};

TEST_F(LevelSetpointTest, ConvertsThroughTheScaleOnlyWithTheScaledSetpointFlag) {
    // PV 0..14 over setpoint 0..100: scale 0.14, offset 0.
    ComputeSetpointScaling(0.0F, 14.0F, 0.0F, 100.0F);
    EXPECT_FLOAT_EQ(LevelState().setpointScale, 0.14F);
    EXPECT_FLOAT_EQ(LevelState().setpointOffset, 0.0F);
    struct {
        float value;
        std::uint8_t flags;
        float setpoint;  // LevelToSetpointNow
        float level;     // SetpointToLevelNow
    } const cases[] = {
        {7.0F, kLcScaledSetpoint, 50.0F, 0.98F},
        {7.0F, 0, 7.0F, 7.0F},
        {7.0F, kLcTracking, 7.0F, 7.0F},
        {0.0F, kLcScaledSetpoint | kLcTracking, 0.0F, 0.0F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        SCOPED_TRACE(c.flags);
        ASSERT_TRUE(LevelToSetpointNow(c.value, c.flags).has_value());
        EXPECT_FLOAT_EQ(*LevelToSetpointNow(c.value, c.flags), c.setpoint);
        EXPECT_FLOAT_EQ(*SetpointToLevelNow(c.value, c.flags), c.level);
    }
}

TEST_F(LevelSetpointTest, OffsetAndScaleFollowTheRanges) {
    // PV 2..12 over setpoint 10..60: scale 0.2, offset 0.
    ComputeSetpointScaling(2.0F, 12.0F, 10.0F, 60.0F);
    EXPECT_FLOAT_EQ(LevelState().setpointScale, 0.2F);
    EXPECT_FLOAT_EQ(LevelState().setpointOffset, 0.0F);
    // Here the offset is not zero: the scale is 10 / 100 = 0.1 and the offset 5, so level 10 gives
    // (10 - 5) / 0.1 = 50 and setpoint 50 gives 50 * 0.1 + 5 = 10.
    ComputeSetpointScaling(5.0F, 15.0F, 0.0F, 100.0F);
    EXPECT_FLOAT_EQ(*LevelToSetpointNow(10.0F, kLcScaledSetpoint), 50.0F);
    EXPECT_FLOAT_EQ(*SetpointToLevelNow(50.0F, kLcScaledSetpoint), 10.0F);
}

TEST_F(LevelSetpointTest, AnUnusableScaleConvertsNothing) {
    const auto equalLimits = [] { ComputeSetpointScaling(0.0F, 14.0F, 40.0F, 40.0F); };
    const auto notComputed = [] { ResetLevelState(); };
    const auto emptyRange = [] { ComputeSetpointScaling(3.0F, 3.0F, 0.0F, 100.0F); };
    // The plus turns each lambda into a plain function pointer, since a braced list needs one
    // common type. Equal setpoint limits leave no span to divide by, and an empty PV range gives a
    // scale of 0, which cannot be divided by on the way to the setpoint.
    for (const auto& setUp : {+equalLimits, +notComputed, +emptyRange}) {
        setUp();
        EXPECT_FALSE(LevelToSetpointNow(7.0F, kLcScaledSetpoint).has_value());
        EXPECT_FALSE(SetpointToLevelNow(7.0F, kLcScaledSetpoint).has_value());
        // Without the flag nothing is scaled, so the value passes.
        EXPECT_EQ(LevelToSetpointNow(7.0F, 0), std::optional<float>(7.0F));
    }
}

}  // namespace
}  // namespace kv::level38900::level_values_test
