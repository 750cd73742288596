/*
 * Checks how the program's trend setup turns bound device values into chart points, axis ranges
 * and setpoint writes. The first group sets bound values and the Monitor's state by hand, moves a
 * fake clock and calls the page model directly. The later groups run the Monitor against a
 * simulated device, with its samples passing through a small link into the same page model. Bound
 * values and Monitor state are shared by the whole program, so the fixture resets them before a
 * case writes its own. A model takes samples once it is initialized or set to record.
 */
#include "trend/Jvp2xrTrend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Jvp2xrMonitorFixture.h"
#include "helpers/Jvp2xrBound.h"
#include "monitor/Jvp2xrMonitorCommands.h"
#include "sheet/Jvp2xrSheetRoutines.h"
#include "trend/TrendPageModel.h"
#include "trend/tests/TrendLineChecks.h"

namespace kv::jvp2xr::trend_test {
namespace {

using kv::appkit::TrendPageModel;
using namespace std::chrono_literals;

constexpr kv::appkit::TrendRect kClient{0, 0, 860, 430};
// These indices follow the order of the setup's channels, and the expected array in the first test
// is written in the same order. A reordered channel list must change both.
constexpr int kPosition = 0;
constexpr int kManualSetpoint = 1;
constexpr int kSignalSetpoint = 2;
constexpr int kPressure1 = 3;
constexpr int kPressure2 = 4;
// Unit codes as the device stores them in PresUnits. The pressure factors tested below are 10 for
// bar, 0.1 for kPa and 1 for psi, which bring 10 bar, 1000 kPa and 100 psi to the same height of
// 100.
constexpr std::uint8_t kBar = 7;
constexpr std::uint8_t kKpa = 12;
constexpr std::uint8_t kPsi = 6;

// The program's trend link over a page model instead of the page's window: the Monitor's
// samples and unit calls reach the model.
class ModelTrendLink final : public TrendHooks {
public:
    // The link keeps a reference and owns nothing, so the model has to outlive it.
    explicit ModelTrendLink(TrendPageModel& model) : m_model(model) {}
    void AddSamples() override { m_model.AddSamples(); }
    void SetPressureUnits(int code) override { m_model.SetPressureUnits(code); }
    void UpdatePressureLabels() override {}
    // Setting the unit code and applying it are two calls: SetPressureUnits hands over the code,
    // and UpdateUnits then brings the axis into line with it.
    void ApplyPressureUnits() override { m_model.UpdateUnits(); }
    void RefreshUnits() override {}

private:
    TrendPageModel& m_model;
};

// The trend's channels over the bound values, on a fake clock.
class Jvp2xrTrendSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetJvp2xr();
        ResetMonitorState();
        std::string error;
        // A fatal failure here makes gtest skip the test body, so no case runs without its
        // captions and titles.
        ASSERT_TRUE(kv::rc::LoadProgramTexts("jvp2xr", error)) << error;
    }
    void TearDown() override {
        kv::rc::SetProgramTexts(nullptr);
        ResetJvp2xr();
    }

    kv::platform::FakeTimeSource m_clock;
    // Declared after the clock because members are built in order and destroyed in reverse: the
    // scope that installs the clock has to end before the clock does.
    kv::platform::ScopedTimeSource m_scoped{m_clock};
    kv::platform::ScriptedNotifier m_notifier;
};

// The last two fields are the expected points. Pressure 1 is (Pres + QV) times the unit factor and
// pressure 2 is QV times the factor: for bar (1.0 + 0.5) x 10 = 15 and 0.5 x 10 = 5, for kPa (400
// + 100) x 0.1 = 50 and 100 x 0.1 = 10.
struct ChannelCase {
    const char* name;
    std::uint8_t unit;
    float pres;
    float qv;
    float pressure1;
    float pressure2;
};

TEST_F(Jvp2xrTrendSetupTest, OneSampleTakesTheFiveChannelsWithTheUnitFactor) {
    const ChannelCase cases[] = {
        {"bar", kBar, 1.0F, 0.5F, 15.0F, 5.0F},
        {"kPa", kKpa, 400.0F, 100.0F, 50.0F, 10.0F},
        {"psi", kPsi, 30.0F, 20.0F, 50.0F, 20.0F},
        {"another code reads as psi", 8, 3.0F, 1.0F, 4.0F, 1.0F},
    };
    for (const ChannelCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for each case starts with an empty history, which is why index 0 is the
        // newest sample every time round.
        TrendPageModel trend(Jvp2xrTrendSetup({}), kProgramTitle);
        trend.Initialize(kClient);
        SetBound("Pos", 42.5F);
        SetBound("Pres", c.pres);
        SetBound("QV", c.qv);
        SetBound<std::uint8_t>("PresUnits", c.unit);
        Monitor().setpointPercent = 40.0F;
        Monitor().setpointSignal = 60.0F;
        // No fake time has passed since the model was built, so the sample lies 2500 ms after the
        // start and its time is 2500 x 0.001 = 2.5 s.
        m_clock.Advance(2500ms);
        trend.AddSamples();
        ASSERT_EQ(trend.NewestIndex(), 0);
        EXPECT_FLOAT_EQ(trend.HistoryTime(0), 2.5F) << "(tick - start tick) x 0.001";
        const float want[] = {42.5F, 40.0F, 60.0F, c.pressure1, c.pressure2};
        for (int ch = 0; ch < kv::appkit::kTrendChannelCount; ++ch) {
            SCOPED_TRACE(ch);
            // Fatal, because the next two lines read element 0.
            ASSERT_EQ(trend.Points(ch).size(), 1U);
            EXPECT_FLOAT_EQ(trend.Points(ch)[0].y, want[ch]);
            EXPECT_FLOAT_EQ(trend.Points(ch)[0].x, 2.5F);
        }
    }
}

TEST_F(Jvp2xrTrendSetupTest, NothingIsSampledBeforeThePageIsSetUp) {
    TrendPageModel trend(Jvp2xrTrendSetup({}), kProgramTitle);
    m_clock.Advance(3s);
    trend.AddSamples();
    // -1 is the index of an empty history. The poll test below relies on the same value for a tab
    // that was not opened.
    EXPECT_EQ(trend.NewestIndex(), -1);
    EXPECT_FALSE(trend.HasPoints());
}

TEST_F(Jvp2xrTrendSetupTest, ATickGoingBackMoreThanASecondDropsTheOlderPoints) {
    TrendPageModel trend(Jvp2xrTrendSetup({}), kProgramTitle);
    trend.Initialize(kClient);
    m_clock.Advance(10s);
    trend.AddSamples();
    m_clock.Advance(10s);
    trend.AddSamples();
    // The 32-bit tick restarts: the next sample is 5 s after the start again.
    m_clock.Advance(std::chrono::milliseconds{(std::int64_t{1} << 32) - 15000});
    trend.AddSamples();
    for (int ch = 0; ch < kv::appkit::kTrendChannelCount; ++ch) {
        SCOPED_TRACE(ch);
        ASSERT_EQ(trend.Points(ch).size(), 1U) << "the older points fell out at the trim";
        // The sample went from 20 s back to 5 s. The older points were moved far to the left by
        // the restart shift and trimmed, so the one left is the new sample.
        EXPECT_FLOAT_EQ(trend.Points(ch)[0].x, 5.0F);
    }
    EXPECT_EQ(trend.Options().restartShift, -134217.73F);
}

TEST_F(Jvp2xrTrendSetupTest, ARestartShiftMovesThePointsBeyondTheRetainedSpan) {
    TrendPageModel trend(Jvp2xrTrendSetup({}), kProgramTitle);
    // Recording alone lets the model take samples, so Initialize is left out here on purpose: the
    // shifted point must survive to be looked at.
    trend.SetRecording(true);  // without the dialog nothing is trimmed
    m_clock.Advance(10s);
    trend.AddSamples();
    // From 10000 ms this reaches 2^32 + 5000, again 5 s after the start. That is 5 s behind the
    // first sample and so counts as a restart.
    m_clock.Advance(std::chrono::milliseconds{(std::int64_t{1} << 32) - 5000});
    trend.AddSamples();
    ASSERT_EQ(trend.Points(kPosition).size(), 2U);
    // The old point keeps its distance to the shift: 10 - 134217.73 = -134207.73 s, well before
    // the new sample at 5 s.
    EXPECT_FLOAT_EQ(trend.Points(kPosition)[0].x, 10.0F - 134217.73F);
}

TEST_F(Jvp2xrTrendSetupTest, TheRightAxisReadsThePressureUnitOncePerChange) {
    TrendPageModel trend(Jvp2xrTrendSetup({}), kProgramTitle);
    SetBound<std::uint8_t>("PresUnits", kKpa);
    trend.SetPressureUnits(kKpa);
    trend.Initialize(kClient);
    trend.UpdateUnits();
    EXPECT_EQ(trend.RightRange(), (kv::appkit::ValueRange{0.0F, 1000.0F}));
    EXPECT_EQ(trend.Chart().AxisTitle(kv::appkit::CTrendChart::kRightAxis), "     (kPa)");
    EXPECT_EQ(trend.RoundedRange(), (kv::appkit::ValueRange{0.0F, 100.0F}));
    // 500 kPa is drawn at 50 on the left axis, which the right axis reads as 500.
    SetBound("Pres", 500.0F);
    // With QV at 0 the first pressure is Pres alone, (500 + 0) x 0.1 = 50.
    SetBound("QV", 0.0F);
    m_clock.Advance(2s);
    trend.AddSamples();
    EXPECT_FLOAT_EQ(trend.Points(kPressure1).back().y, 50.0F);
    // The unit applied stays applied: typed Y values survive another call.
    trend.SetYValues(10.0F, 90.0F);
    // The unit is still kPa, so this call has to leave the axes alone. If it applied the unit
    // again, the typed 10 would go back to 0.
    trend.UpdateUnits();
    EXPECT_FLOAT_EQ(trend.YLow(), 10.0F);
    struct UnitCase {
        std::uint8_t unit;
        const char* title;
        float top;
    };
    // The order matters. kPa is applied when the loop starts, so bar, psi and kPa are each a real
    // change, and the loop ends on kPa, which the reset below expects with its top of 1000.
    for (const UnitCase& c :
         {UnitCase{kBar, "     (bar)", 10.0F}, UnitCase{kPsi, "     (psi)", 100.0F},
          UnitCase{kKpa, "     (kPa)", 1000.0F}}) {
        SCOPED_TRACE(c.title);
        trend.SetPressureUnits(c.unit);
        trend.UpdateUnits();
        EXPECT_EQ(trend.Chart().AxisTitle(kv::appkit::CTrendChart::kRightAxis), c.title);
        EXPECT_EQ(trend.RightRange(), (kv::appkit::ValueRange{0.0F, c.top}));
        // A change of unit also puts the left axis back to 0 to 100. The first pass proves it,
        // because the typed values 10 and 90 are still set then.
        EXPECT_FLOAT_EQ(trend.YLow(), 0.0F);
        EXPECT_FLOAT_EQ(trend.YHigh(), 100.0F);
    }
    // A reset of the zoom forgets the unit applied and sets the right axis again.
    trend.SetValueRange(20.0F, 40.0F);
    trend.ResetRanges(true);
    EXPECT_EQ(trend.RightRange(), (kv::appkit::ValueRange{0.0F, 1000.0F}));
    EXPECT_EQ(trend.RoundedRange(), (kv::appkit::ValueRange{0.0F, 100.0F}));
}

// Input and result of leaving one of the two Y entries. An edited value out of limits goes back to
// its own end of the scale, 100 for Y High and 0 for Y Low. When the two are closer than 0.1, the
// end that was not edited gives way: Y High 5 over Y Low 5 gives 4.9 to 5, and Y Low 99.95 under
// 100 pushes the top to 100.05, past 100.
struct EntryCase {
    const char* name;
    float low;
    float high;
    bool highEdited;  // Y High lost the focus, else Y Low
    float wantLow;
    float wantHigh;
};

TEST_F(Jvp2xrTrendSetupTest, TheYEntriesKeepTheirLimitsAndTheTenthGap) {
    const EntryCase cases[] = {
        {"Y High 250 becomes 100", 0.0F, 250.0F, true, 0.0F, 100.0F},
        {"Y High -150 becomes 100", 0.0F, -150.0F, true, 0.0F, 100.0F},
        {"Y Low 99.95 under 100", 99.95F, 100.0F, false, 99.95F, 100.05F},
        {"Y High 5 over Y Low 5", 5.0F, 5.0F, true, 4.9F, 5.0F},
        {"Y Low 300 becomes 0", 300.0F, 100.0F, false, 0.0F, 100.0F},
        {"in range", 10.0F, 60.0F, true, 10.0F, 60.0F},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        TrendPageModel trend(Jvp2xrTrendSetup({}), kProgramTitle);
        trend.Initialize(kClient);
        // Puts both raw values in place without the entry checks. The commit on the next line then
        // checks as if the edited field had just lost the focus.
        trend.SetYValues(c.low, c.high);
        c.highEdited ? trend.CommitYHigh(c.high) : trend.CommitYLow(c.low);
        // Compared with a tolerance because sums such as 99.95 + 0.1 are not exact in float.
        EXPECT_NEAR(trend.YLow(), c.wantLow, 1e-4);
        EXPECT_NEAR(trend.YHigh(), c.wantHigh, 1e-4);
        EXPECT_NEAR(trend.WantedRange().min, c.wantLow, 1e-4);
        EXPECT_NEAR(trend.WantedRange().max, c.wantHigh, 1e-4);
    }
}

TEST_F(Jvp2xrTrendSetupTest, EqualEndsOfTheValueAxesOpenUp) {
    TrendPageModel trend(Jvp2xrTrendSetup({}), kProgramTitle);
    trend.Initialize(kClient);
    trend.SetValueRange(100.0F, 100.0F);
    // At the top of the scale there is no room above, so the range opens downwards by 0.01.
    // Elsewhere, as with 50 below, it opens upwards.
    EXPECT_EQ(trend.WantedRange(), (kv::appkit::ValueRange{99.99F, 100.0F}));
    trend.SetValueRange(50.0F, 50.0F);
    EXPECT_EQ(trend.WantedRange(), (kv::appkit::ValueRange{50.0F, 50.01F}));
    // Both ends lie above 100 and come down to it, which makes them equal, so the result is the
    // same as for 100 and 100.
    trend.SetValueRange(150.0F, 120.0F);
    EXPECT_EQ(trend.WantedRange(), (kv::appkit::ValueRange{99.99F, 100.0F}));
}

TEST_F(Jvp2xrTrendSetupTest, TheAgeAtTheOldestEndIsTheLongForm) {
    TrendPageModel trend(Jvp2xrTrendSetup({}), kProgramTitle);
    trend.Initialize(kClient);
    trend.Scroll(kv::appkit::TrendScroll::Home);
    EXPECT_EQ(trend.AgeText({}, 0), "( Age:  2 hours, 55 minutes and 1 second ) ->|");
    // The callback stands for the text measurement: it reports 500 for any text against a room of
    // 300, so the short form is chosen. Without a callback, as above, the long form stays.
    EXPECT_EQ(trend.AgeText([](const std::string&) { return 500; }, 300), "(Age: 2h, 55m, 1s)->|");
}

TEST_F(Jvp2xrTrendSetupTest, ARubberBandUnderATenThousandthChangesNothing) {
    TrendPageModel trend(Jvp2xrTrendSetup({}), kProgramTitle);
    trend.Initialize(kClient);
    const kv::appkit::TrendRect plot = trend.Chart().GetPlotRect();
    // Both rows are the same, so the band has no height. The call returns false and the range
    // stays as it was.
    EXPECT_FALSE(trend.ZoomToRows(plot.top + 40, plot.top + 40));
    EXPECT_EQ(trend.WantedRange(), (kv::appkit::ValueRange{0.0F, 100.0F}));
    // A band from the top to the middle of the plot keeps the upper half, 50 to 100. Rows are
    // whole pixels and the height may be odd, hence the wide tolerance of 0.5 at the lower end.
    ASSERT_TRUE(trend.ZoomToRows(plot.top, plot.bottom - (plot.bottom - plot.top) / 2));
    EXPECT_NEAR(trend.YHigh(), 100.0F, 1e-3);
    EXPECT_NEAR(trend.YLow(), 50.0F, 0.5);
}

// The pressure channels by firmware and sensors: captions, shown check boxes, the sensors the
// device has and the second pressure drawn.
struct SensorCase {
    const char* name;
    std::uint16_t firmware;
    // In the cases below bit 0 goes with the first sensor and bit 1 with the second: 0x57 has
    // both, 0x55 lacks the second, 0x54 lacks both.
    std::uint8_t option0;
    // 0x02 makes the device single: the second pressure is then neither shown nor drawn, even
    // though its sensor is available.
    std::uint8_t option1;
    const char* caption1;
    const char* caption2;
    bool secondShown;
    bool firstAvailable;
    bool secondAvailable;
    bool secondDrawn;
};

TEST_F(Jvp2xrTrendSetupTest, PressureLabelsFollowFirmwareAndSensors) {
    const SensorCase cases[] = {
        {"30104 dual", 30104, 0x57, 0x00, "Pressure (psi)", "Pressure 2", true, true, true, true},
        {"30104 single", 30104, 0x57, 0x02, "Pressure (psi)", "Pressure 2", false, true, true,
         false},
        {"30105 dual", 30105, 0x57, 0x00, "Pressure 1 (psi)", "Pressure 2 (psi)", true, true, true,
         true},
        {"30105 single", 30105, 0x57, 0x02, "Pressure (psi)", "Pressure 2", false, true, true,
         false},
        {"no second sensor", 30105, 0x55, 0x00, "Pressure 1 (psi)", "Pressure 2 (psi)", true, true,
         false, true},
        {"no sensors", 30105, 0x54, 0x00, "Pressure 1 (psi)", "Pressure 2 (psi)", true, false,
         false, true},
    };
    for (const SensorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Firmware and option bytes have to be in place before the setup is built and the labels
        // are made. From 30105 on, a dual device numbers both captions and gives both the unit;
        // 30104 has the same captions for dual and single.
        Jvp2xr().firmwareNumber = c.firmware;
        BoundBytes("OptionConfig")[0] = c.option0;
        BoundBytes("OptionConfig")[1] = c.option1;
        kv::appkit::TrendSetup setup = Jvp2xrTrendSetup({});
        // A copy, because the label call writes captions and shown flags into the list it is
        // given.
        auto channels = setup.channels;
        TrendPressureLabels(kPsi, channels);
        EXPECT_EQ(channels[kPressure1].caption, c.caption1);
        EXPECT_EQ(channels[kPressure2].caption, c.caption2);
        EXPECT_TRUE(channels[kPressure1].shown);
        EXPECT_EQ(channels[kPressure2].shown, c.secondShown);
        EXPECT_EQ(TrendPressureAvailable(kPressure1), c.firstAvailable);
        EXPECT_EQ(TrendPressureAvailable(kPressure2), c.secondAvailable);
        // Drawn and available are separate answers: with 0x55 and 0x00 the second sensor is
        // missing, yet its channel is still drawn.
        EXPECT_EQ(TrendChannelDrawn(kPressure2), c.secondDrawn);
        EXPECT_TRUE(TrendChannelDrawn(kPressure1));
    }
}

struct PointerCase {
    const char* name;
    std::uint8_t mode;
    std::uint8_t subMode;
    int level;
    bool enabled;
};

// The refused cases outside Manual use level 4 or 9, so it is the mode or the sub-mode that stops
// them and not the access level.
TEST_F(Jvp2xrTrendSetupTest, TheSetpointPointerMovesInManualOrPlainSetup) {
    const PointerCase cases[] = {
        {"manual", kManualMode, 0, 1, true},  {"manual, level 0", kManualMode, 0, 0, false},
        {"setup", kSetupMode, 0, 1, true},    {"setup with a sub-mode", kSetupMode, 2, 4, false},
        {"normal", kNormalMode, 0, 9, false}, {"failsafe", 8, 0, 9, false},
    };
    for (const PointerCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetBound<std::uint8_t>("Mode", c.mode);
        SetBound<std::uint8_t>("SubMode", c.subMode);
        Jvp2xr().launch.userLevel = c.level;
        EXPECT_EQ(TrendSetpointEnabled(), c.enabled);
        std::vector<float> sent;
        // The callback has to check the same condition itself. A refused move must not reach the
        // handler, so the list stays empty.
        Jvp2xrTrendSetup([&](float percent) { sent.push_back(percent); }).setpointChanged(37.5F);
        EXPECT_EQ(sent, c.enabled ? std::vector<float>{37.5F} : std::vector<float>{});
    }
}

// The Monitor on the simulated device, its samples going to a trend page model.
class Jvp2xrTrendLineTest : public test::Jvp2xrMonitorLine {
protected:
    void WithTrend(const std::function<void(Jvp2xrMonitorModel&, TrendPageModel&)>& body) {
        RunProgram([&] {
            Jvp2xrMonitorModel model(m_view);
            ASSERT_TRUE(model.OnInitDialog());
            TrendPageModel trend(Jvp2xrTrendSetup({}), kProgramTitle);
            ModelTrendLink link(trend);
            // Set after OnInitDialog and cleared before the lambda ends, because the link and the
            // model are locals and the view outlives them. A fatal assertion in the body returns
            // from the body alone, so the clearing still runs.
            m_view.pages.trend = &link;
            body(model, trend);
            m_view.pages.trend = nullptr;
        });
    }
};

// The Monitor's poll feeds the trend through the real server: one sample per shown poll, at most
// one per 1.5 s, none before the page is set up; a disturbed poll costs its sample only.
class Jvp2xrTrendPollTest : public Jvp2xrTrendLineTest,
                            public ::testing::WithParamInterface<kv::appkit::test::TrendPollCase> {
};

TEST_P(Jvp2xrTrendPollTest, SamplesFollowTheShownPolls) {
    const kv::appkit::test::TrendPollCase& c = GetParam();
    StartLine();
    WithTrend([&](Jvp2xrMonitorModel& model, TrendPageModel& trend) {
        Tick(model, 8);
        EXPECT_EQ(trend.NewestIndex(), -1) << "the Trend tab was never opened";
        trend.Initialize(kClient);
        // The count before the faults is the baseline: samples are compared with the readouts
        // added since the page was set up.
        const std::size_t shownBefore = m_view.readouts.size();
        m_line.ScriptFaults(0, c.faults);
        Tick(model, 24);
        kv::appkit::test::ExpectOneSamplePerShownPoll(trend, m_view.readouts.size() - shownBefore);
        // The newest sample holds the values of the last poll.
        const int newest = trend.NewestIndex();
        EXPECT_FLOAT_EQ(trend.HistoryValue(kPosition, newest), Bound<float>("Pos"));
        // The sum is compared without a factor, which fits a unit drawn one to one, as psi is.
        EXPECT_FLOAT_EQ(trend.HistoryValue(kPressure1, newest),
                        Bound<float>("Pres") + Bound<float>("QV"));
        EXPECT_FLOAT_EQ(trend.HistoryValue(kSignalSetpoint, newest), Monitor().setpointSignal);
        EXPECT_FLOAT_EQ(trend.HistoryValue(kManualSetpoint, newest), Monitor().setpointPercent);
        EXPECT_TRUE(trend.IsRecording());
    });
}

INSTANTIATE_TEST_SUITE_P(Faults, Jvp2xrTrendPollTest,
                         ::testing::ValuesIn(kv::appkit::test::kTrendPollCases),
                         kv::appkit::test::TrendPollCaseName);

TEST_F(Jvp2xrTrendLineTest, AGoneLineStopsTheSamplesAndKeepsThePoints) {
    StartLine();
    WithTrend([&](Jvp2xrMonitorModel& model, TrendPageModel& trend) {
        trend.Initialize(kClient);
        Tick(model, 10);
        // Makes sure that there are points to keep before the line is taken away.
        ASSERT_GE(trend.NewestIndex(), 1);
        LoseLine();
        kv::appkit::test::ExpectTheSamplesStopWithTheLine(
            trend, kPosition, [&](int ticks) { Tick(model, ticks); },
            [&] { return model.LineLost(); }, 4);
    });
}

// The sent list holds the expected command numbers in order; an empty list means that the move is
// refused.
struct DragCase {
    const char* name;
    std::uint8_t startMode;
    int level;
    std::vector<int> sent;
};

class Jvp2xrTrendDragTest : public test::Jvp2xrMonitorLine,
                            public ::testing::WithParamInterface<DragCase> {};

// A pointer moved on the setpoint scale reaches the Monitor's manual setpoint (251, then 155
// with the value) only in Manual or plain Setup at access level 1 or more.
TEST_P(Jvp2xrTrendDragTest, ADraggedSetpointIsWrittenOnlyWhereThePointerMoves) {
    const DragCase& c = GetParam();
    kv::hartsim::Jvp2XrOptions options;
    options.mode = c.startMode;
    StartLine(options);
    RunProgram([&] {
        Jvp2xrMonitorModel model(m_view);
        ASSERT_TRUE(model.OnInitDialog());
        Jvp2xrMonitorCommands commands(model, m_view);
        Jvp2xr().launch.userLevel = c.level;
        const kv::appkit::TrendSetup setup =
            Jvp2xrTrendSetup([&commands](float percent) { commands.SetManualSetpoint(percent); });
        // Drops the traffic of the start-up, so Commands() below holds what the move alone caused.
        ClearWire();
        setup.setpointChanged(37.5F);
        EXPECT_EQ(Commands(), c.sent);
        if (!c.sent.empty()) {
            EXPECT_FLOAT_EQ(Monitor().setpointPercent, 37.5F);
        }
    });
}

// Each refused case fails on one condition: Normal has level 4 but the wrong mode, and the last
// one has the right mode but level 0.
const DragCase kDragCases[] = {
    {"Manual", kManualMode, 4, {251, 155}},
    {"Setup", kSetupMode, 4, {251, 155}},
    {"Normal", kNormalMode, 4, {}},
    {"ManualAtLevel0", kManualMode, 0, {}},
};

// gtest accepts letters, digits and underscores in these names, so the case names above have no
// spaces, unlike those used with SCOPED_TRACE.
INSTANTIATE_TEST_SUITE_P(Modes, Jvp2xrTrendDragTest, ::testing::ValuesIn(kDragCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::jvp2xr::trend_test
