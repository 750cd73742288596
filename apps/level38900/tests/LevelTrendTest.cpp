// The 38900's trend configuration without a window or a device: the signal and setpoint
// conversions onto the level axis, the 201-sample history, the right axis carried by the ratio,
// the Y entries' rules against the level range, the channels that get points, and the time
// shift of a restarted tick.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "kv/platform/Clock.h"
#include "kv/platform/TestClocks.h"
#include "trend/LevelTrend.h"
#include "trend/TrendPageModel.h"

namespace kv::level38900::level_trend_test {
namespace {

using kv::appkit::TrendPageModel;
using namespace std::chrono_literals;

constexpr kv::appkit::TrendRect kTrendClient{0, 0, 860, 430};

// Channel values the test sets, and the level range the resets go to.
struct TrendValues {
    float level = 0.0F;
    float signal = 0.0F;
    float setpoint = 0.0F;
    std::array<float, 2> range{0.0F, 100.0F};
};

// The callbacks share ownership of the values and read them when called, so a test can change a
// value after the model is built and the next sample or reset picks it up.
kv::appkit::TrendSetup TrendSetupOver(const std::shared_ptr<TrendValues>& v) {
    kv::appkit::TrendSetup setup = LevelTrendSetup();
    setup.channels[kLevelChannel].value = [v] { return v->level; };
    setup.channels[kSignalChannel].value = [v] { return v->signal; };
    setup.channels[kSetpointChannel].value = [v] { return v->setpoint; };
    setup.resetRange = [v] { return v->range; };
    setup.sampleTitle = {};
    return setup;
}

// The order of the members matters: the clock is built before the scope that installs it, and both
// before the model, which also needs m_values for its callbacks. Destruction runs the other way,
// so the model goes while its clock is still in place.
class LevelTrendTest : public ::testing::Test {
protected:
    // The clock moves first, so the sample carries the time after the step; two calls of 1s give
    // points one second apart.
    void Sample(std::chrono::milliseconds after) {
        m_clock.Advance(after);
        m_model.AddSamples();
    }
    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_scoped{m_clock};
    std::shared_ptr<TrendValues> m_values = std::make_shared<TrendValues>();
    TrendPageModel m_model{TrendSetupOver(m_values), "Orlent 38900"};
};

TEST(LevelTrendConversionTest, SignalAndRescaleOnTheNiceLevelRange) {
    struct Case {
        const char* name;
        float mA;
        float want;
    };
    const std::array<float, 2> nice = NiceLevelRange(0.0F, 100.0F);
    ASSERT_FLOAT_EQ(nice[0], 0.0F);
    ASSERT_FLOAT_EQ(nice[1], 100.0F);
    // The signal maps 4..20 mA linearly onto the level ends: 12 mA is 8 of 16 mA, so 50 on 0..100.
    // Nothing is clamped: 3.8 mA gives -0.2 / 16 * 100 = -1.25, below the axis.
    for (const Case& c : {Case{"4 mA at the low end", 4.0F, 0.0F},
                          Case{"12 mA half way", 12.0F, 50.0F},
                          Case{"20 mA at the high end", 20.0F, 100.0F},
                          Case{"3.8 mA below the axis", 3.8F, -1.25F}}) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(SignalAsLevel(c.mA, nice), c.want);
    }
    // A range that is not round gets the chart's rounded ends, in either order.
    const std::array<float, 2> odd = NiceLevelRange(3.3F, 47.2F);
    EXPECT_LE(odd[0], 3.3F);
    EXPECT_GE(odd[1], 47.2F);
    EXPECT_EQ(NiceLevelRange(47.2F, 3.3F), odd);
    EXPECT_FLOAT_EQ(RemapLevel(50.0F, {0.0F, 100.0F}, {0.0F, 200.0F}), 100.0F);
    // Equal source ends leave no span to divide by, so the value must come back unchanged instead
    // of as infinity or NaN.
    EXPECT_FLOAT_EQ(RemapLevel(7.0F, {5.0F, 5.0F}, {0.0F, 200.0F}), 7.0F) << "no span: kept";
}

TEST_F(LevelTrendTest, The202ndSampleLandsInSlot200AndTheIndexStaysThere) {
    m_model.Initialize(kTrendClient);
    // Sample 1 goes to slot 0 and sample 201 to slot 200. From sample 202 on the oldest value
    // drops out and the index stays at 200, so after 203 samples slot 0 holds sample 3. The point
    // list is not cut with it and keeps all 203.
    for (int i = 1; i <= 203; ++i) {
        m_values->level = static_cast<float>(i);
        Sample(1s);
        ASSERT_EQ(m_model.NewestIndex(), std::min(i - 1, 200)) << "sample " << i;
    }
    EXPECT_FLOAT_EQ(m_model.HistoryValue(kLevelChannel, 200), 203.0F);
    EXPECT_FLOAT_EQ(m_model.HistoryValue(kLevelChannel, 0), 3.0F);
    EXPECT_EQ(m_model.Points(kLevelChannel).size(), 203u) << "the points are not the history";
}

TEST_F(LevelTrendTest, PointsInTheOrderSignalLevelSetpointAndOnlyForChannelsThatAreOn) {
    int order = 0;
    std::array<int, 3> readAt{};
    kv::appkit::TrendSetup setup = TrendSetupOver(m_values);
    for (int ch = 0; ch < 3; ++ch) {
        // The channel number is captured by value because the loop changes it; the counter and the
        // array are captured by reference and are declared before the model that calls back into
        // them.
        setup.channels[static_cast<std::size_t>(ch)].value = [&, ch] {
            readAt[static_cast<std::size_t>(ch)] = ++order;
            return 1.0F;
        };
    }
    TrendPageModel model(setup, "Orlent 38900");
    model.Initialize(kTrendClient);
    model.SetChannelOn(kSetpointChannel, false);
    m_clock.Advance(1s);
    model.AddSamples();
    // The array is indexed by channel and holds the turn in which each was read: index 1 first,
    // index 0 second, index 2 third. The channel that is off is still read; it only gets no point.
    EXPECT_EQ(readAt, (std::array<int, 3>{2, 1, 3}));
    EXPECT_EQ(model.Points(kSignalChannel).size(), 1u);
    EXPECT_EQ(model.Points(kLevelChannel).size(), 1u);
    EXPECT_TRUE(model.Points(kSetpointChannel).empty()) << "channel off: no point";
}

TEST_F(LevelTrendTest, ASetpointWithoutANumberGetsNoPoint) {
    m_model.Initialize(kTrendClient);
    // NaN stands for a setpoint that is not available. It skips the point of that channel alone,
    // so the lists can differ in length and equal indexes in two channels need not mean the same
    // sample.
    m_values->setpoint = std::numeric_limits<float>::quiet_NaN();
    Sample(1s);
    m_values->setpoint = 40.0F;
    Sample(1s);
    ASSERT_EQ(m_model.Points(kSetpointChannel).size(), 1u);
    EXPECT_FLOAT_EQ(m_model.Points(kSetpointChannel)[0].y, 40.0F);
    EXPECT_EQ(m_model.Points(kLevelChannel).size(), 2u);
}

TEST_F(LevelTrendTest, ATickGoingBackShiftsEveryPointOfEveryChannel) {
    m_model.SetRecording(true);  // no set-up: nothing is trimmed
    // Recording and the channels are switched on by hand here, while the tests that call
    // Initialize sample right after it.
    m_model.SetChannelOn(kLevelChannel, true);
    m_model.SetChannelOn(kSignalChannel, true);
    m_model.SetChannelOn(kSetpointChannel, true);
    Sample(10s);
    // The tick counts milliseconds in 32 bits: 10000 + 2^32 - 5000 wraps to 5000, so the second
    // sample reads 5 s, earlier than the first at 10 s. The shift is done in 64 bits because 1 <<
    // 32 does not fit an int.
    Sample(std::chrono::milliseconds{(std::int64_t{1} << 32) - 5000});
    for (int ch = 0; ch < 3; ++ch) {
        SCOPED_TRACE(ch);
        ASSERT_EQ(m_model.Points(ch).size(), 2u);
        // The older point is moved left by the shift, from 10 to -2415909, so x still rises from
        // point to point. All channels must move alike, or their curves would part in time.
        EXPECT_FLOAT_EQ(m_model.Points(ch)[0].x, 10.0F - 2415919.0F);
        EXPECT_FLOAT_EQ(m_model.Points(ch)[1].x, 5.0F);
    }
}

TEST_F(LevelTrendTest, SetUpAndResetGoToTheLevelRangeWithTheRightAxisAt4To20) {
    m_values->range = {0.0F, 250.0F};
    m_model.Initialize(kTrendClient);
    EXPECT_FLOAT_EQ(m_model.YLow(), 0.0F);
    EXPECT_FLOAT_EQ(m_model.YHigh(), 250.0F);
    const std::array<float, 2> nice = NiceLevelRange(0.0F, 250.0F);
    EXPECT_EQ(m_model.RoundedRange(), (kv::appkit::ValueRange{nice[0], nice[1]}));
    EXPECT_EQ(m_model.RightRange(), (kv::appkit::ValueRange{4.0F, 20.0F}));
    // The right axis is carried from its low end by the ratio 16 mA / the level span.
    m_model.SetValueRange(50.0F, 100.0F);
    // The ratio comes from the rounded range of the set-up, not from the zoomed one. If that range
    // is 0..250, it is 16 / 250 = 0.064 mA per unit, and a zoomed low end of 50 puts the right
    // axis at 4 + 0.064 * 50 = 7.2 mA.
    const float ratio = 16.0F / (nice[1] - nice[0]);
    const kv::appkit::ValueRange zoomed = m_model.RoundedRange();
    EXPECT_FLOAT_EQ(m_model.RightRange().min, 4.0F + ratio * (zoomed.min - nice[0]));
    EXPECT_FLOAT_EQ(m_model.RightRange().max, 4.0F + ratio * (zoomed.max - nice[0]));
    EXPECT_GT(m_model.RightRange().min, 4.0F);
    // The reset asks the callback again, so the new range counts. The axis takes the rounded ends,
    // while the Y entries show the plain 10 and 90.
    m_values->range = {10.0F, 90.0F};
    m_model.ResetRanges(true);
    const std::array<float, 2> niceAgain = NiceLevelRange(10.0F, 90.0F);
    EXPECT_EQ(m_model.RoundedRange(), (kv::appkit::ValueRange{niceAgain[0], niceAgain[1]}));
    EXPECT_EQ(m_model.RightRange(), (kv::appkit::ValueRange{4.0F, 20.0F}));
    EXPECT_FLOAT_EQ(m_model.YHigh(), 90.0F);
    EXPECT_FLOAT_EQ(m_model.YLow(), 10.0F);
}

TEST_F(LevelTrendTest, YEntriesAndTheEqualEndsRule) {
    struct Case {
        const char* name;
        bool high;  // Y High committed, else Y Low
        float low, highValue, entry;
        float wantLow, wantHigh;
    };
    m_values->range = {0.0F, 80.0F};
    // The committed entry wins: if the ends are then closer than 0.1, the other end moves to 0.1
    // away from it. Y High 5 pushes Y Low from 4.95 to 4.9, and Y Low 49.95 pushes Y High from 50
    // to 50.05. An entry of too large a magnitude, of either sign, is replaced by the matching end
    // of the level range, here 80 for Y High and 0 for Y Low; 9999.9 is still taken.
    for (const Case& c : {
             Case{"Y High 5 with Y Low 4.95", true, 4.95F, 0.0F, 5.0F, 4.9F, 5.0F},
             Case{"Y High 12000 becomes PV_URV", true, 0.0F, 0.0F, 12000.0F, 0.0F, 80.0F},
             Case{"Y High -10000 becomes PV_URV", true, 0.0F, 0.0F, -10000.0F, 0.0F, 80.0F},
             Case{"Y High 9999.9 stays", true, 0.0F, 0.0F, 9999.9F, 0.0F, 9999.9F},
             Case{"Y Low 12000 becomes PV_LRV", false, 0.0F, 50.0F, 12000.0F, 0.0F, 50.0F},
             Case{"Y Low 49.95 under Y High 50", false, 0.0F, 50.0F, 49.95F, 49.95F, 50.05F},
         }) {
        SCOPED_TRACE(c.name);
        m_model.Initialize(kTrendClient);
        m_model.SetYValues(c.low, c.highValue);
        if (c.high) {
            m_model.CommitYHigh(c.entry);
        } else {
            m_model.CommitYLow(c.entry);
        }
        EXPECT_NEAR(m_model.YLow(), c.wantLow, 1e-4);
        EXPECT_NEAR(m_model.YHigh(), c.wantHigh, 1e-4);
    }
}

TEST_F(LevelTrendTest, ARangeWithoutSpanFollowsThe9999Rule) {
    m_model.Initialize(kTrendClient);
    // Equal ends keep the upper one and lower the other by 0.01. Reversed ends, 20 and 10 below,
    // keep the first as the minimum and put the maximum 0.01 above it, so the range never ends up
    // empty or upside down.
    m_model.SetValueRange(100.0F, 100.0F);
    EXPECT_FLOAT_EQ(m_model.WantedRange().min, 99.99F);
    EXPECT_FLOAT_EQ(m_model.WantedRange().max, 100.0F);
    m_model.SetValueRange(20.0F, 10.0F);
    EXPECT_FLOAT_EQ(m_model.WantedRange().min, 20.0F);
    EXPECT_FLOAT_EQ(m_model.WantedRange().max, 20.01F);
}

TEST_F(LevelTrendTest, RefreshEmptiesAndShows100And0WhileTheAxesStay) {
    m_values->range = {0.0F, 250.0F};
    m_model.Initialize(kTrendClient);
    Sample(1s);
    m_model.Refresh();
    // An index of -1 means an empty history. The Y entries go to 100 and 0 whatever the level
    // range is, so until the next reset they need not agree with the axis, which keeps its rounded
    // range.
    EXPECT_EQ(m_model.NewestIndex(), -1);
    EXPECT_FALSE(m_model.HasPoints());
    EXPECT_FLOAT_EQ(m_model.YHigh(), 100.0F);
    EXPECT_FLOAT_EQ(m_model.YLow(), 0.0F);
    const std::array<float, 2> nice = NiceLevelRange(0.0F, 250.0F);
    EXPECT_EQ(m_model.RoundedRange(), (kv::appkit::ValueRange{nice[0], nice[1]}));
}

TEST_F(LevelTrendTest, RemapRebuildsOneChannelFromTheHistoryOnly) {
    m_model.Initialize(kTrendClient);
    // The samples are 0..204 and the history keeps the last 201, which are 4..204. Doubling them
    // gives 8..408, and the channel's points shrink from 205 to 201 because they are built anew
    // from the history. The level channel is not touched and keeps 205.
    for (int i = 0; i < 205; ++i) {
        m_values->signal = static_cast<float>(i);
        Sample(1s);
    }
    m_model.RemapChannel(kSignalChannel, [](float v) { return v * 2.0F; });
    const auto& points = m_model.Points(kSignalChannel);
    ASSERT_EQ(points.size(), 201u);
    EXPECT_FLOAT_EQ(points.front().y, 8.0F);
    EXPECT_FLOAT_EQ(points.back().y, 408.0F);
    EXPECT_FLOAT_EQ(points.back().x, m_model.HistoryTime(200));
    EXPECT_FLOAT_EQ(m_model.HistoryValue(kSignalChannel, 200), 408.0F) << "stored back";
    EXPECT_EQ(m_model.Points(kLevelChannel).size(), 205u);
}

}  // namespace
}  // namespace kv::level38900::level_trend_test
