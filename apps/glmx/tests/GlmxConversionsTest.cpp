/*
 * Exercises the conversions that PostProcessCommandData runs for a command number, plus the helper
 * RoundToPlaces. The conversions work in place on the one global Glmx() state: 0 and 16 trim
 * identity numbers, 184 and 186 turn the bound counts into derived floats, and 185 and 187 turn
 * those floats back into counts. A test therefore sets the bound variables first, calls the
 * conversion and reads the same variables again. The fixture resets the global state around each
 * test, so no value leaks into the next.
 */
#include "values/GlmxConversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "startup/GlmxGlobals.h"
#include "startup/GlmxParameters.h"

namespace kv::glmx::glmx_conversions_test {
namespace {

class GlmxConversionsTest : public ::testing::Test {
protected:
    GlmxConversionsTest() { ResetGlmx(); }
    ~GlmxConversionsTest() override { ResetGlmx(); }

    // Every bound byte and the derived values, to see that nothing changed.
    static std::vector<std::uint8_t> GlmxSnapshot() {
        // A bound parameter contributes as many bytes as its width, so two snapshots compare equal
        // only when their bytes do.
        std::vector<std::uint8_t> bytes;
        for (const auto& parameter : GlmxParameters()) {
            const std::uint8_t* at = BoundBytes(parameter.name);
            bytes.insert(bytes.end(), at, at + parameter.width);
        }
        // The derived values are taken as raw bytes, so a change that a float comparison would
        // miss, such as 0.0 becoming -0.0, still shows.
        const auto* derived = reinterpret_cast<const std::uint8_t*>(&Glmx().derived);
        bytes.insert(bytes.end(), derived, derived + sizeof(GlmxDerivedValues));
        return bytes;
    }
};

struct GlmxIdentityCase {
    const char* name;
    bool offline;
    std::uint8_t rawHwRev;
    std::uint8_t hwRev;
};

TEST_F(GlmxConversionsTest, IdentityShiftsTheHardwareRevisionOnlineAndMasksTheDeviceId) {
    // Online the revision is the upper five bits: 0x2A is 00101 010, so 5 with 2 left over, and
    // 0xFF gives 31.
    const GlmxIdentityCase cases[] = {
        {"online: revision 5, signalling 2", false, 0x2A, 5},
        {"offline keeps the file's value", true, 0x2A, 0x2A},
        {"online revision 31", false, 0xFF, 31},
    };
    for (const GlmxIdentityCase& c : cases) {
        SCOPED_TRACE(c.name);
        Glmx().frameworkGlobals.Offline = c.offline ? 1 : 0;
        *BoundBytes("HWRev") = c.rawHwRev;
        // The top byte FF must go in the offline case too. Both variables are set anew in each
        // pass because the conversion overwrites them: a second shift would turn revision 5 into
        // 0.
        SetBound<std::uint32_t>("DeviceID", 0xFF123456);
        EXPECT_EQ(PostProcessCommandData(0), 0);
        EXPECT_EQ(*BoundBytes("HWRev"), c.hwRev);
        EXPECT_EQ(Bound<std::uint32_t>("DeviceID"), 0x123456U);
    }
}

TEST_F(GlmxConversionsTest, AssemblyNumberKeepsItsLow24Bits) {
    SetBound<std::uint32_t>("AssyNumber", 0xAB654321);
    PostProcessCommandData(16);
    EXPECT_EQ(Bound<std::uint32_t>("AssyNumber"), 0x654321U);
}

TEST_F(GlmxConversionsTest, PidGainsConvertBothWays) {
    // Kp counts hundredths and Ti tenths: 150 becomes 1.5 and 123 becomes 12.3.
    SetBound<std::int16_t>("Kp", 150);
    SetBound<std::int16_t>("Ti", 123);
    PostProcessCommandData(184);
    EXPECT_FLOAT_EQ(Glmx().derived.CtrlP, 1.5f);
    EXPECT_FLOAT_EQ(Glmx().derived.CtrlI, 12.3f);
    // Going back, a half is added before the cut: 2.07 gives 207.5 and so 207, which also absorbs
    // a product that lands slightly under 207.
    Glmx().derived.CtrlP = 2.07f;
    Glmx().derived.CtrlI = 0.449f;
    PostProcessCommandData(185);
    EXPECT_EQ(Bound<std::int16_t>("Kp"), 207);
    EXPECT_EQ(Bound<std::int16_t>("Ti"), 4) << "(4.49 + 0.5) cut toward zero";
}

struct GlmxControlCase {
    const char* name;
    bool fiftyHertz;
    std::int16_t periodCounts;
    std::int16_t rateLimit;
    std::int16_t deadBand;
    std::int16_t resetBias;
    float outputRate;  // after the read
};

TEST_F(GlmxConversionsTest, ControlParametersReadAndWrittenBackKeepTheirCounts) {
    // The rate is the limit divided by 0.1 (60 Hz) or 0.12 (50 Hz) times the period times 163.83:
    // 1638 with period 10 gives about 10.0 or 8.33. A period of 0 would divide by zero, hence the
    // case that treats it as 1.
    const GlmxControlCase cases[] = {
        {"60 Hz", false, 10, 1638, 164, 8192, 1638 / (0.1 * 10 * 163.83)},
        {"50 Hz", true, 10, 1638, 164, 8192, 1638 / (0.12 * 10 * 163.83)},
        {"period 0 counts as 1", false, 0, 300, 16384, 1, 300 / (0.1 * 163.83)},
        {"50 Hz, odd counts", true, 7, 12345, 3, 16383, 12345 / (0.12 * 7 * 163.83)},
    };
    for (const GlmxControlCase& c : cases) {
        SCOPED_TRACE(c.name);
        *BoundBytes("ConfigFlag3") = c.fiftyHertz ? 0x20 : 0x00;
        SetBound("PCount", c.periodCounts);
        SetBound("OutRateLimit", c.rateLimit);
        SetBound("DeadBand", c.deadBand);
        SetBound("ManualResetBias", c.resetBias);
        // The frequency flag and the period must be bound before this call, as the rate depends on
        // both.
        PostProcessCommandData(186);
        const GlmxDerivedValues& d = Glmx().derived;
        EXPECT_NEAR(d.OutputRate, c.outputRate, 1e-4);
        // A count is worth 100/16384, so 16384 reads as 100 and 8192 as 50.
        EXPECT_NEAR(d.CtrlDZ, c.deadBand * 0.006103515625, 1e-5);
        EXPECT_NEAR(d.ResetBias, c.resetBias * 0.006103515625, 1e-5);
        PostProcessCommandData(187);
        // One count of slack is allowed, because the trip through a float and the cut to an
        // integer may lose it.
        EXPECT_NEAR(Bound<std::int16_t>("OutRateLimit"), c.rateLimit, 1);
        EXPECT_NEAR(Bound<std::int16_t>("DeadBand"), c.deadBand, 1);
        EXPECT_NEAR(Bound<std::int16_t>("ManualResetBias"), c.resetBias, 1);
    }
}

TEST_F(GlmxConversionsTest, AValuePastTheSixteenBitRangeIsHeldAtItsEndInsteadOfWrapping) {
    Glmx().derived.CtrlDZ = 500.0f;      // 81920 counts
    Glmx().derived.ResetBias = -500.0f;  // -81920 counts
    // NaN has no count, and converting it to an integer is undefined in C++, so 0 is expected.
    Glmx().derived.OutputRate = NAN;
    PostProcessCommandData(187);
    EXPECT_EQ(Bound<std::int16_t>("DeadBand"), 32767);
    EXPECT_EQ(Bound<std::int16_t>("ManualResetBias"), -32768);
    EXPECT_EQ(Bound<std::int16_t>("OutRateLimit"), 0);
}

TEST_F(GlmxConversionsTest, AnyOtherCommandNumberChangesNothing) {
    *BoundBytes("HWRev") = 0x2A;
    SetBound<std::uint32_t>("DeviceID", 0xFF123456);
    SetBound<std::uint32_t>("AssyNumber", 0xAB654321);
    SetBound<std::int16_t>("Kp", 150);
    SetBound<std::int16_t>("OutRateLimit", 1638);
    // The derived values deliberately disagree with the counts, so a stray conversion shows in
    // either direction: Kp 150 would make CtrlP 1.5, and CtrlP 9.0 would make Kp 900.
    Glmx().derived.CtrlP = 9.0f;
    Glmx().derived.OutputRate = 3.0f;
    const std::vector<std::uint8_t> before = GlmxSnapshot();
    // Most of these are neighbours of the handled numbers; 256 would act as command 0 if the
    // number were cut to a byte.
    for (const int command : {-1, 1, 3, 15, 17, 183, 188, 189, 255, 256}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(PostProcessCommandData(command), 0);
        EXPECT_EQ(GlmxSnapshot(), before);
    }
}

struct GlmxRoundCase {
    double value;
    int places;
    double rounded;
};

TEST_F(GlmxConversionsTest, RoundToPlacesRoundsHalfAwayFromZero) {
    // For -2.345 to 2 places the scaled value -234.5 goes to -235, giving -2.35; 12.25 to 1 place
    // goes from 122.5 to 123, giving 12.3.
    const GlmxRoundCase cases[] = {
        {-2.345, 2, -2.35},
        {2.344, 2, 2.34},
        {2.5, 0, 3.0},
        {-2.5, 0, -3.0},
        {0.0, 3, 0.0},
        {-0.004, 2, 0.0},
        {12.25, 1, 12.3},
        {7.0, 0, 7.0},
        // Past the 32-bit range there is nothing to round: the value stays.
        {1e12, 2, 1e12},
        {-3e9, 0, -3e9},
    };
    for (const GlmxRoundCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " to " << c.places);
        EXPECT_DOUBLE_EQ(RoundToPlaces(c.value, c.places), c.rounded);
    }
    // NaN stands outside the table because it compares unequal even to itself.
    EXPECT_TRUE(std::isnan(RoundToPlaces(NAN, 2)));
}

}  // namespace
}  // namespace kv::glmx::glmx_conversions_test
