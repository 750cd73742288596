// Orlent JVP2's trend: its four channels over the bound values on a fake clock (the unit factor,
// the order of the points, the fifth list kept empty, in files too), the Pressure channel and
// the right axis by firmware and sensors, the right axis following the unit the Monitor shows,
// and the Monitor on the simulated positioner (real server, pseudo-terminal, fast clock) feeding
// the trend, changing its right axis and taking the setpoint moved on its scale.
#include "trend/Jvp2Trend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Jvp2MonitorFixture.h"
#include "helpers/Jvp2Bound.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/TestClocks.h"
#include "sheet/Jvp2SheetRoutines.h"
#include "trend/PressureTrend.h"
#include "trend/TrendFile.h"
#include "trend/TrendPageModel.h"
#include "trend/tests/TrendLineChecks.h"

namespace kv::jvp2::trend_test {
namespace {

using kv::appkit::TrendPageModel;
using kv::appkit::ValueRange;
using namespace std::chrono_literals;

constexpr kv::appkit::TrendRect kClient{0, 0, 860, 430};
constexpr std::uint8_t kPsi = 6;
constexpr std::uint8_t kBar = 7;
constexpr std::uint8_t kKpa = 12;
constexpr int kRightAxis = kv::appkit::CTrendChart::kRightAxis;

// A device with a pressure sensor, in operating mode, on a fake clock.
class Jvp2TrendSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetJvp2();
        ResetJvp2Monitor();
        std::string error;
        ASSERT_TRUE(kv::rc::LoadProgramTexts("jvp2", error)) << error;
        Jvp2().firmwareNumber = 10204;
        SetBound<std::uint8_t>("OptionConfig", 0x01);
        SetBound<std::uint8_t>("PresUnits", kPsi);
        SetBound<std::uint8_t>("Mode", kOperatingMode);
    }
    void TearDown() override {
        kv::rc::SetProgramTexts(nullptr);
        ResetJvp2();
    }

    static std::string RightTitle(const TrendPageModel& trend) {
        return trend.Chart().AxisTitle(kRightAxis);
    }

    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_scoped{m_clock};
    kv::platform::ScriptedNotifier m_notifier;
};

struct ChannelCase {
    const char* name;
    std::uint8_t unit;
    float pres;
    float drawn;  // the pressure point on the percent axis
};

TEST_F(Jvp2TrendSetupTest, OneSampleTakesTheFourChannelsAndLeavesTheFifthListEmpty) {
    const ChannelCase cases[] = {
        {"psi", kPsi, 30.0F, 30.0F},
        {"bar", kBar, 5.0F, 50.0F},
        {"kPa", kKpa, 400.0F, 40.0F},
        {"another code reads as psi", 8, 3.0F, 3.0F},
    };
    for (const ChannelCase& c : cases) {
        SCOPED_TRACE(c.name);
        TrendPageModel trend(Jvp2TrendSetup({}), kProgramTitle);
        trend.Initialize(kClient);
        SetBound("Pos", 42.5F);
        SetBound("ManualPos", 40.0F);
        Jvp2Monitor().signalSetpoint = 60.0F;
        SetBound("Pres", c.pres);
        SetBound<std::uint8_t>("PresUnits", c.unit);
        m_clock.Advance(2500ms);
        trend.AddSamples();
        ASSERT_EQ(trend.NewestIndex(), 0);
        EXPECT_FLOAT_EQ(trend.HistoryTime(0), 2.5F) << "(tick - start tick) x 0.001";
        const float want[] = {42.5F, 40.0F, 60.0F, c.drawn};
        for (int ch = 0; ch < kTrendUnusedList; ++ch) {
            SCOPED_TRACE(ch);
            ASSERT_EQ(trend.Points(ch).size(), 1U);
            EXPECT_FLOAT_EQ(trend.Points(ch)[0].y, want[ch]);
            EXPECT_FLOAT_EQ(trend.Points(ch)[0].x, 2.5F);
            EXPECT_FLOAT_EQ(trend.HistoryValue(ch, 0), want[ch]);
        }
        EXPECT_TRUE(trend.Points(kTrendUnusedList).empty());
        EXPECT_FALSE(trend.ChannelOn(kTrendUnusedList));
        EXPECT_FALSE(trend.Setup().channels[kTrendUnusedList].shown) << "no check box 1022";
    }
}

TEST_F(Jvp2TrendSetupTest, TheHistoryStopsAt302AndTheFifthListStaysEmpty) {
    TrendPageModel trend(Jvp2TrendSetup({}), kProgramTitle);
    trend.Initialize(kClient);
    for (int i = 0; i < 310; ++i) {
        SetBound("Pos", static_cast<float>(i));
        m_clock.Advance(1500ms);
        trend.AddSamples();
    }
    EXPECT_EQ(trend.NewestIndex(), 301);
    EXPECT_FLOAT_EQ(trend.HistoryValue(kTrendPosition, 301), 309.0F);
    EXPECT_FLOAT_EQ(trend.HistoryValue(kTrendPosition, 0), 8.0F);
    EXPECT_EQ(trend.Points(kTrendPosition).size(), 310U);
    EXPECT_TRUE(trend.Points(kTrendUnusedList).empty());
}

// The Pressure channel and the right axis's unit by firmware and sensors.
struct SensorCase {
    const char* name;
    std::uint16_t firmware;
    std::uint8_t optionConfig;
    bool pressure;  // check box enabled, pen on, right axis in the pressure unit
};

TEST_F(Jvp2TrendSetupTest, ThePressureAndItsUnitNeedFirmware10201AndASensor) {
    const SensorCase cases[] = {
        {"10204, first sensor", 10204, 0x01, true},     {"10201, second sensor", 10201, 0x02, true},
        {"10201, no sensor", 10201, 0x00, false},       {"10200, a sensor", 10200, 0x03, false},
        {"10204, other bits only", 10204, 0xC4, false},
    };
    for (const SensorCase& c : cases) {
        SCOPED_TRACE(c.name);
        Jvp2().firmwareNumber = c.firmware;
        SetBound<std::uint8_t>("OptionConfig", c.optionConfig);
        TrendPageModel trend(Jvp2TrendSetup({}), kProgramTitle);
        trend.Initialize(kClient);
        EXPECT_EQ(trend.ChannelAvailable(kTrendPressure), c.pressure);
        EXPECT_EQ(trend.ChannelOn(kTrendPressure), c.pressure);
        for (int ch = 0; ch < kTrendPressure; ++ch) {
            EXPECT_TRUE(trend.ChannelOn(ch)) << ch;
        }
        // The set-up's unit counts as applied: the right axis keeps "(%)".
        trend.UpdateUnits();
        EXPECT_EQ(RightTitle(trend), "     (%)");
        EXPECT_EQ(trend.RightRange(), (ValueRange{0.0F, 100.0F}));
        // A reset of the zoom applies the unit, with a sensor only.
        SetBound<std::uint8_t>("PresUnits", kKpa);
        trend.ResetRanges(true);
        EXPECT_EQ(RightTitle(trend), c.pressure ? "     (kPa)" : "     (%)");
        EXPECT_EQ(trend.RightRange(), (ValueRange{0.0F, c.pressure ? 1000.0F : 100.0F}));
        SetBound<std::uint8_t>("PresUnits", kPsi);
    }
}

struct UnitChangeCase {
    const char* name;
    std::uint8_t from;
    std::uint8_t to;
    const char* title;
    ValueRange right;
    float pres;   // a pressure in the new unit
    float drawn;  // where it is drawn on the percent axis
};

// The Monitor reports another unit: the right axis reads the drawn 0..100 in it, and a pressure
// in the new unit is drawn where the right axis reads it.
TEST_F(Jvp2TrendSetupTest, TheRightAxisTakesTheUnitTheMonitorShows) {
    const UnitChangeCase cases[] = {
        {"psi to bar", kPsi, kBar, "     (bar)", {0.0F, 10.0F}, 5.0F, 50.0F},
        {"psi to kPa", kPsi, kKpa, "     (kPa)", {0.0F, 1000.0F}, 250.0F, 25.0F},
        {"bar to psi", kBar, kPsi, "     (psi)", {0.0F, 100.0F}, 70.0F, 70.0F},
        {"kPa to bar", kKpa, kBar, "     (bar)", {0.0F, 10.0F}, 2.0F, 20.0F},
    };
    for (const UnitChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetBound<std::uint8_t>("PresUnits", c.from);
        TrendPageModel trend(Jvp2TrendSetup({}), kProgramTitle);
        trend.Initialize(kClient);
        trend.SetYValues(0.0F, 100.0F);
        SetBound<std::uint8_t>("PresUnits", c.to);
        trend.ChangeRightAxisUnit();
        EXPECT_EQ(RightTitle(trend), c.title);
        EXPECT_NEAR(trend.RightRange().min, c.right.min, 1e-4);
        EXPECT_NEAR(trend.RightRange().max, c.right.max, 1e-3);
        EXPECT_EQ(trend.RoundedRange(), (ValueRange{0.0F, 100.0F})) << "the left axis stays";
        SetBound("Pres", c.pres);
        m_clock.Advance(2s);
        trend.AddSamples();
        EXPECT_FLOAT_EQ(trend.Points(kTrendPressure).back().y, c.drawn);
        // The unit is applied: a mode change's ApplyPressureUnits keeps the axis and entries.
        trend.SetYValues(10.0F, 90.0F);
        trend.UpdateUnits();
        EXPECT_FLOAT_EQ(trend.YLow(), 10.0F);
        EXPECT_EQ(RightTitle(trend), c.title);
    }
}

TEST_F(Jvp2TrendSetupTest, TheSetpointPointerMovesOnlyInManual) {
    struct PointerCase {
        const char* name;
        std::uint8_t mode;
        int level;
        bool enabled;
        bool sent;
    };
    const PointerCase cases[] = {
        {"manual", kManualMode, 1, true, true},
        {"manual at level 0", kManualMode, 0, false, true},
        {"operating", kOperatingMode, 9, false, false},
        {"setup", kSetupMode, 9, false, false},
        {"failure", 8, 9, false, false},
    };
    for (const PointerCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetBound<std::uint8_t>("Mode", c.mode);
        Jvp2().launch.userLevel = c.level;
        EXPECT_EQ(TrendSetpointEnabled(), c.enabled);
        std::vector<float> sent;
        Jvp2TrendSetup([&](float percent) { sent.push_back(percent); }).setpointChanged(37.5F);
        EXPECT_EQ(sent, c.sent ? std::vector<float>{37.5F} : std::vector<float>{});
    }
}

// A trend saved here has its fifth list empty, and a page with five channels as JVP II XR's
// reads it back: four channels and an empty Pressure 2.
TEST_F(Jvp2TrendSetupTest, ASavedFileKeepsTheFifthListEmptyForAFiveChannelReader) {
    TrendPageModel trend(Jvp2TrendSetup({}), kProgramTitle);
    trend.Initialize(kClient);
    for (int i = 0; i < 20; ++i) {
        SetBound("Pos", 10.0F + static_cast<float>(i));
        SetBound("ManualPos", 30.0F);
        Jvp2Monitor().signalSetpoint = 35.0F;
        SetBound("Pres", 12.0F);
        m_clock.Advance(1500ms);
        trend.AddSamples();
    }
    const std::vector<std::uint8_t> bytes = kv::appkit::TrendFile::Store(trend);
    // The fifth list is the file's last word: the count -1 and no point.
    ASSERT_GE(bytes.size(), 4U);
    const std::vector<std::uint8_t> tail(bytes.end() - 4, bytes.end());
    EXPECT_EQ(tail, (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    // JVP II XR's trend page test loads the stored copy of this file through its own page.
    std::ifstream stored(std::filesystem::path(KV_TREND_TEST_DATA) / "Jvp2Trend.tre",
                         std::ios::binary);
    ASSERT_TRUE(stored.is_open());
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(std::istreambuf_iterator<char>(stored),
                                               std::istreambuf_iterator<char>()))
        << "the stored JVP2 trend file is what the program saves";

    kv::appkit::TrendSetup xr = Jvp2TrendSetup({});
    xr.channels[kTrendPressure].caption = "Pressure 1";
    xr.channels[kTrendUnusedList] = {"Pressure 2", 1022, 0x007F00, true, true, {}};
    xr.options.appendOrder = {2, 1, 3, 4, 5};
    xr.options.drawnChannels = kv::appkit::kTrendChannelCount;
    TrendPageModel reader(xr, "Orlent JVP II XR");
    reader.Initialize(kClient);
    ASSERT_EQ(kv::appkit::TrendFile::Load(bytes, reader),
              kv::appkit::TrendFile::LoadResult::Loaded);
    EXPECT_TRUE(reader.Loaded());
    for (int ch = 0; ch < kTrendUnusedList; ++ch) {
        EXPECT_EQ(reader.Points(ch), trend.Points(ch)) << ch;
        EXPECT_EQ(reader.Points(ch).size(), 20U) << ch;
    }
    EXPECT_TRUE(reader.Points(kTrendUnusedList).empty());
    EXPECT_TRUE(m_notifier.Boxes().empty()) << "an empty page asks nothing";
}

// The Monitor's line with its trend calls going to a trend page model.
class TrendMonitorView final : public test::RecordingMonitorView {
public:
    TrendPageModel* trend = nullptr;
    void AddTrendSample() override {
        RecordingMonitorView::AddTrendSample();
        if (trend != nullptr) {
            trend->AddSamples();
        }
    }
    void ApplyTrendPressureUnits() override {
        RecordingMonitorView::ApplyTrendPressureUnits();
        if (trend != nullptr) {
            trend->UpdateUnits();
        }
    }
    void ChangeTrendRightAxisUnit() override {
        RecordingMonitorView::ChangeTrendRightAxisUnit();
        if (trend != nullptr) {
            trend->ChangeRightAxisUnit();
        }
    }
};

template <class Param>
class Jvp2TrendLineOf : public test::Jvp2MonitorLineOf<Param> {
protected:
    // The Monitor's start on the line, then `body` with its trend.
    void WithTrend(const std::function<void(Jvp2MonitorModel&, TrendPageModel&)>& body) {
        this->RunProgram([&] {
            Jvp2MonitorModel model(m_trendView, this->m_services);
            ASSERT_TRUE(model.OnInitDialog());
            TrendPageModel trend(Jvp2TrendSetup({}), kProgramTitle);
            m_trendView.trend = &trend;
            body(model, trend);
            m_trendView.trend = nullptr;
        });
    }

    TrendMonitorView m_trendView;
};

class Jvp2TrendPollTest : public Jvp2TrendLineOf<kv::appkit::test::TrendPollCase> {};

// The Monitor's poll feeds the trend through the real server: one sample per shown poll, at most
// one per 1.5 s, none before the page is set up; a disturbed poll costs its sample only.
TEST_P(Jvp2TrendPollTest, SamplesFollowTheShownPolls) {
    const kv::appkit::test::TrendPollCase& c = GetParam();
    StartLine();
    WithTrend([&](Jvp2MonitorModel& model, TrendPageModel& trend) {
        Tick(model, 8);
        EXPECT_EQ(trend.NewestIndex(), -1) << "the Trend tab was never opened";
        trend.Initialize(kClient);
        const std::size_t shownBefore = m_trendView.readouts.size();
        m_line.ScriptFaults(0, c.faults);
        // Tick until three more polls were shown (a disturbed poll is asked again).
        for (int tick = 0; tick < 60 && m_trendView.readouts.size() < shownBefore + 4; ++tick) {
            Tick(model);
        }
        kv::appkit::test::ExpectOneSamplePerShownPoll(trend,
                                                      m_trendView.readouts.size() - shownBefore);
        // The newest sample holds the values of the last poll shown.
        const int newest = trend.NewestIndex();
        EXPECT_FLOAT_EQ(trend.HistoryValue(kTrendPosition, newest), Bound<float>("Pos"));
        EXPECT_FLOAT_EQ(trend.HistoryValue(kTrendManualSetpoint, newest),
                        Bound<float>("ManualPos"));
        EXPECT_FLOAT_EQ(trend.HistoryValue(kTrendSignalSetpoint, newest), 50.0F);
        EXPECT_FLOAT_EQ(trend.HistoryValue(kTrendPressure, newest), Bound<float>("Pres"));
        EXPECT_GT(trend.HistoryValue(kTrendPressure, newest), 0.0F);
        EXPECT_TRUE(trend.Points(kTrendUnusedList).empty());
        EXPECT_TRUE(trend.IsRecording());
    });
}

INSTANTIATE_TEST_SUITE_P(Faults, Jvp2TrendPollTest,
                         ::testing::ValuesIn(kv::appkit::test::kTrendPollCases),
                         kv::appkit::test::TrendPollCaseName);

using Jvp2TrendLineTest = Jvp2TrendLineOf<int>;

TEST_F(Jvp2TrendLineTest, AVanishedLineStopsTheSamplesAndKeepsThePoints) {
    StartLine();
    WithTrend([&](Jvp2MonitorModel& model, TrendPageModel& trend) {
        trend.Initialize(kClient);
        for (int tick = 0; tick < 40 && trend.NewestIndex() < 1; ++tick) {
            Tick(model);
        }
        ASSERT_GE(trend.NewestIndex(), 1);
        m_serial->Stop();
        // The poll sent in the last tick was answered before the line went: it is shown (with
        // its sample) at the next poll's time, or a tick later when that tick is the mode
        // read's; once the Monitor cleared its values for the lost line nothing more may come.
        kv::appkit::test::ExpectTheSamplesStopWithTheLine(
            trend, kTrendPosition, [&](int ticks) { Tick(model, ticks); },
            [&] { return !m_trendView.clearedAt.empty(); }, 8);
    });
}

// The unit the Monitor shows changes from psi to bar (the Configure page wrote it): at its next
// shown poll the trend's right axis reads 0..10 bar and the pressure is drawn by the bar factor.
TEST_F(Jvp2TrendLineTest, AUnitChangeTheMonitorShowsReachesTheRightAxis) {
    StartLine();
    WithTrend([&](Jvp2MonitorModel& model, TrendPageModel& trend) {
        trend.Initialize(kClient);
        for (int tick = 0; tick < 40 && trend.NewestIndex() < 0; ++tick) {
            Tick(model);
        }
        ASSERT_GE(trend.NewestIndex(), 0);
        EXPECT_EQ(m_trendView.Count("ChangeTrendRightAxisUnit"), 0);
        EXPECT_EQ(trend.Chart().AxisTitle(kRightAxis), "     (%)");
        SetBound<std::uint8_t>("PresUnits", kBar);
        const int before = trend.NewestIndex();
        for (int tick = 0; tick < 40 && trend.NewestIndex() < before + 2; ++tick) {
            Tick(model);
        }
        ASSERT_GE(trend.NewestIndex(), before + 2);
        EXPECT_EQ(m_trendView.Count("ChangeTrendRightAxisUnit"), 1) << "once per change";
        EXPECT_EQ(m_trendView.unitText, "(bar)");
        EXPECT_EQ(trend.Chart().AxisTitle(kRightAxis), "     (bar)");
        EXPECT_EQ(trend.RightRange(), (ValueRange{0.0F, 10.0F}));
        EXPECT_FLOAT_EQ(trend.Points(kTrendPressure).back().y, Bound<float>("Pres") * 10.0F);
    });
}

struct DragCase {
    const char* name;
    std::uint8_t startMode;
    std::vector<int> sent;
};

class Jvp2TrendDragTest : public Jvp2TrendLineOf<DragCase> {};

// A pointer moved on the trend's setpoint scale reaches the Monitor's manual setpoint (156 with
// the value) only in Manual.
TEST_P(Jvp2TrendDragTest, ADraggedSetpointIsWrittenOnlyInManual) {
    const DragCase& c = GetParam();
    kv::hartsim::Jvp2Options options;
    options.mode = c.startMode;
    StartLine(options);
    RunMonitor([&](Jvp2MonitorModel& model) {
        const float before = Bound<float>("ManualPos");
        const kv::appkit::TrendSetup setup =
            Jvp2TrendSetup([&model](float percent) { model.SetManualSetpoint(percent); });
        const std::size_t boxes = m_notifier.Boxes().size();
        ClearWire();
        setup.setpointChanged(37.5F);
        EXPECT_EQ(Commands(), c.sent);
        EXPECT_FLOAT_EQ(Bound<float>("ManualPos"), c.sent.empty() ? before : 37.5F);
        EXPECT_EQ(m_notifier.Boxes().size(), boxes) << "no refusal";
    });
}

const DragCase kDragCases[] = {
    {"Manual", kManualMode, {156}},
    {"Operating", kOperatingMode, {}},
    {"Setup", kSetupMode, {}},
};

INSTANTIATE_TEST_SUITE_P(Modes, Jvp2TrendDragTest, ::testing::ValuesIn(kDragCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::jvp2::trend_test
