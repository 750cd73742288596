#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "diagnostics/DiagGraphSurface.h"
#include "helpers/UnitsCode.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/TestClocks.h"
#include "kv/rc/ProgramTexts.h"
#include "startup/GlmxGlobals.h"
#include "trend/GlmxTrend.h"
#include "trend/GlmxTrendChart.h"
#include "trend/TrendPageModel.h"

namespace kv::glmx::glmx_trend_test {
namespace {

using namespace std::chrono_literals;
using kv::appkit::GraphColour;
using kv::appkit::GraphWindow;
using Values = std::vector<float>;

constexpr kv::appkit::TrendRect kClient{0, 0, 860, 430};
constexpr auto kPollPeriod = 750ms;

std::string Text(const GraphWindow& w) {
    return std::to_string(w.xLow) + "," + std::to_string(w.xHigh) + "," + std::to_string(w.yLow) +
           "," + std::to_string(w.yHigh);
}

std::string Text(GraphColour c) {
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

// The graph control's calls in their order, and what each curve holds.
class RecordingGraph final : public kv::appkit::DiagGraphSurface {
public:
    std::vector<std::string> calls;
    std::array<Values, kv::appkit::kGraphCurves> x;
    std::array<Values, kv::appkit::kGraphCurves> y;
    std::array<int, kv::appkit::kGraphCurves> sets{};
    GraphWindow window;

    void SetScale(const GraphWindow& full) override {
        calls.push_back("scale " + Text(full));
        window = full;
    }
    void SetWindow(const GraphWindow& visible) override {
        calls.push_back("window " + Text(visible));
        window = visible;
    }
    GraphWindow Window() const override { return window; }
    void SetCurve(int curve, std::span<const float> xs, std::span<const float> ys) override {
        const auto c = static_cast<std::size_t>(curve);
        x.at(c).assign(xs.begin(), xs.end());
        y.at(c).assign(ys.begin(), ys.end());
        ++sets.at(c);
        calls.push_back("curve " + std::to_string(curve) + " " + std::to_string(xs.size()));
    }
    void SetCurveColour(int curve, GraphColour colour) override {
        calls.push_back("colour " + std::to_string(curve) + " " + Text(colour));
    }
    void SetPointMarkers(int curve, bool shown) override {
        calls.push_back("markers " + std::to_string(curve) + (shown ? " on" : " off"));
    }
    void SetAxisTitles(const std::string& xTitle, const std::string& yTitle) override {
        calls.push_back("titles '" + xTitle + "' '" + yTitle + "'");
    }
    void Redraw() override { calls.emplace_back("redraw"); }
    void SetBackgroundColour(GraphColour colour) override {
        calls.push_back("background " + Text(colour));
    }
    void SetGridColour(GraphColour colour) override { calls.push_back("grid " + Text(colour)); }
    void SetRightAxis(float low, float high) override {
        calls.push_back("right axis " + std::to_string(low) + "," + std::to_string(high));
    }
    void SetRightAxisTitle(const std::string& title) override {
        calls.push_back("right title " + title);
    }
};

// The trend's model and chart as the page holds them, on a fake clock, with the bound values the
// Monitor's poll would have left.
class GlmxTrendTest : public ::testing::Test {
protected:
    GlmxTrendTest() : scoped(clock) {
        ResetGlmx();
        std::string error;
        if (kv::rc::ProgramTexts() == nullptr || kv::rc::ProgramText("sCL5_75").empty()) {
            EXPECT_TRUE(kv::rc::LoadProgramTexts("glmx", error)) << error;
        }
        model = std::make_unique<kv::appkit::TrendPageModel>(GlmxTrendSetup(), kProgramTitle);
        chart = std::make_unique<GlmxTrendChart>(*model, graph);
    }
    ~GlmxTrendTest() override { ResetGlmx(); }

    // The page's set-up: the shared part, then the level range and the controller's channel.
    void SetUpPage(bool controller) {
        Glmx().controllerEnabled = controller;
        model->Initialize(kClient);
        model->SetChannelOn(kSetpointCurve, controller);
        model->SetYValues(0.0F, 48.0F);
    }

    // One Monitor poll: the values it read, then the sample a poll period later.
    void Poll(float level, float signal, float setpoint) {
        SetBound<float>("Level", level);
        SetBound<float>("Sig", signal);
        Glmx().setpointLevel = setpoint;
        clock.Advance(kPollPeriod);
        chart->AddSample(Glmx().controllerEnabled);
    }

    kv::platform::FakeTimeSource clock;
    kv::platform::ScopedTimeSource scoped;
    kv::platform::ScriptedNotifier notifier;
    RecordingGraph graph;
    std::unique_ptr<kv::appkit::TrendPageModel> model;
    std::unique_ptr<GlmxTrendChart> chart;
};

TEST_F(GlmxTrendTest, TheHistoryKeeps201SamplesWithTheirAges) {
    SetUpPage(true);
    for (int i = 1; i <= 250; ++i) {
        Poll(static_cast<float>(i), 4.0F + static_cast<float>(i) / 100.0F, 2.0F * i);
    }
    ASSERT_EQ(model->NewestIndex(), 200);
    // Samples 50 to 250 stay, taken 0.75 s apart from the page's start tick.
    EXPECT_FLOAT_EQ(model->HistoryTime(0), 50 * 0.75F);
    EXPECT_FLOAT_EQ(model->HistoryTime(200), 250 * 0.75F);
    EXPECT_FLOAT_EQ(model->HistoryValue(kLevelCurve, 0), 50.0F);
    EXPECT_FLOAT_EQ(model->HistoryValue(kLevelCurve, 200), 250.0F);
    EXPECT_FLOAT_EQ(model->HistoryValue(kSetpointCurve, 200), 500.0F);
    EXPECT_FLOAT_EQ(model->HistoryValue(kSignalCurve, 0), 4.5F);
    for (const int j : {0, 1, 100, 199}) {
        SCOPED_TRACE(j);
        EXPECT_FLOAT_EQ(model->HistoryAge(j), (200 - j) * 0.75F);
    }
    // Each drawn curve holds the 200 samples older than the newest, placed by age.
    for (const int curve : {kLevelCurve, kSetpointCurve, kSignalCurve}) {
        SCOPED_TRACE(curve);
        const auto c = static_cast<std::size_t>(curve);
        ASSERT_EQ(graph.x[c].size(), 200U);
        EXPECT_FLOAT_EQ(graph.x[c].front(), 150.0F);
        EXPECT_FLOAT_EQ(graph.x[c].back(), 0.75F);
    }
    EXPECT_FLOAT_EQ(graph.y[kLevelCurve].front(), 50.0F);
    EXPECT_FLOAT_EQ(graph.y[kLevelCurve].back(), 249.0F);
    // The two controller channels are never fed.
    EXPECT_EQ(graph.sets[kControllerSetpointCurve], 0);
    EXPECT_EQ(graph.sets[kControllerPvCurve], 0);
}

TEST_F(GlmxTrendTest, AfterRefreshTheFirstSampleDrawsNothingAndTheSecondOnePointPerCurve) {
    SetUpPage(true);
    model->SetChannelOn(kSignalCurve, false);
    for (int i = 0; i < 5; ++i) {
        Poll(10.0F, 12.0F, 20.0F);
    }
    model->Refresh();
    EXPECT_EQ(model->NewestIndex(), -1);
    EXPECT_FLOAT_EQ(model->YHigh(), 48.0F) << "Refresh keeps the Y entries";

    graph.calls.clear();
    Poll(11.0F, 13.0F, 21.0F);
    EXPECT_EQ(graph.calls,
              (std::vector<std::string>{"curve 0 0", "curve 1 0", "curve 4 0", "redraw"}));

    graph.calls.clear();
    Poll(12.0F, 14.0F, 22.0F);
    EXPECT_EQ(graph.calls,
              (std::vector<std::string>{"curve 0 1", "curve 1 1", "curve 4 0", "redraw"}))
        << "an unticked curve is emptied";
    ASSERT_EQ(graph.x[kLevelCurve].size(), 1U);
    EXPECT_NEAR(graph.x[kLevelCurve][0], 0.75F, 1e-5F) << "the older sample's age";
    EXPECT_EQ(graph.y[kLevelCurve], Values{11.0F});
    EXPECT_EQ(graph.y[kSetpointCurve], Values{21.0F});
}

TEST_F(GlmxTrendTest, StopKeepsFillingTheHistoryAndRefreshDrawsAgain) {
    SetUpPage(false);
    Poll(1.0F, 4.0F, 0.0F);
    model->Stop();
    graph.calls.clear();
    for (int i = 2; i <= 6; ++i) {
        Poll(static_cast<float>(i), 4.0F, 0.0F);
    }
    EXPECT_EQ(model->NewestIndex(), 5);
    EXPECT_FLOAT_EQ(model->HistoryValue(kLevelCurve, 5), 6.0F);
    EXPECT_TRUE(graph.calls.empty()) << "nothing is drawn while stopped";

    model->Refresh();
    Poll(7.0F, 4.0F, 0.0F);
    Poll(8.0F, 4.0F, 0.0F);
    EXPECT_EQ(model->NewestIndex(), 1);
    EXPECT_EQ(graph.y[kLevelCurve], Values{7.0F});
}

TEST_F(GlmxTrendTest, TheSetpointCurveIsDrawnOnlyWithTheController) {
    struct Case {
        const char* name;
        bool controllerAtSetUp;
        bool controllerNow;
        bool ticked;
        std::size_t points;
    };
    const Case cases[] = {
        {"controller on", true, true, true, 2},
        {"controller off: unticked at set-up", false, false, false, 0},
        {"controller off, ticked anyway", false, false, true, 0},
        {"controller switched off after set-up", true, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpPage(c.controllerAtSetUp);
        EXPECT_EQ(model->ChannelOn(kSetpointCurve), c.controllerAtSetUp);
        model->SetChannelOn(kSetpointCurve, c.ticked);
        Glmx().controllerEnabled = c.controllerNow;
        model->Refresh();
        for (int i = 0; i < 3; ++i) {
            Poll(5.0F, 8.0F, 7.0F);
        }
        EXPECT_EQ(graph.y[kSetpointCurve].size(), c.points);
        EXPECT_EQ(graph.y[kLevelCurve].size(), 2U);
        EXPECT_FLOAT_EQ(model->HistoryValue(kSetpointCurve, 2), 7.0F) << "sampled all the same";
    }
}

TEST_F(GlmxTrendTest, TheYEntriesKeepATenthApartAndSetTheLevelAxis) {
    struct Case {
        const char* name;
        bool high;  // the entry that lost the focus
        float low;
        float highValue;
        float entered;
        float wantLow;
        float wantHigh;
    };
    const Case cases[] = {
        {"Y High 5 with Y Low 5", true, 5.0F, 20.0F, 5.0F, 4.9F, 5.0F},
        {"Y High below Y Low", true, 8.0F, 20.0F, 3.0F, 2.9F, 3.0F},
        {"Y High well above", true, 5.0F, 20.0F, 30.0F, 5.0F, 30.0F},
        {"Y Low 5 with Y High 5", false, 0.0F, 5.0F, 5.0F, 5.0F, 5.1F},
        {"Y Low above Y High", false, 0.0F, 5.0F, 9.0F, 9.0F, 9.1F},
        {"Y Low beyond the old limits", false, 0.0F, 5.0F, -5000.0F, -5000.0F, 5.0F},
    };
    SetUpPage(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->SetYValues(c.low, c.highValue);
        graph.calls.clear();
        if (c.high) {
            model->CommitYHigh(c.entered);
        } else {
            model->CommitYLow(c.entered);
        }
        chart->ShowYRange();
        EXPECT_FLOAT_EQ(model->YLow(), c.wantLow);
        EXPECT_FLOAT_EQ(model->YHigh(), c.wantHigh);
        EXPECT_EQ(graph.calls,
                  std::vector<std::string>{"window " +
                                           Text(GraphWindow{180.0F, 0.0F, c.wantLow, c.wantHigh})});
    }
}

TEST_F(GlmxTrendTest, ARangeChangeOnTheGraphBecomesTheYEntries) {
    struct Case {
        const char* name;
        GraphWindow window;
        float wantLow;
        float wantHigh;
        bool setsGraph;
    };
    const Case cases[] = {
        {"a zoom", {120.0F, 30.0F, 10.0F, 25.0F}, 10.0F, 25.0F, false},
        {"a span below 0.1 is centred", {120.0F, 30.0F, 2.0F, 2.04F}, 1.97F, 2.07F, true},
        {"no span", {180.0F, 0.0F, 6.0F, 6.0F}, 5.95F, 6.05F, true},
        {"reversed ends", {180.0F, 0.0F, 5.0F, 3.0F}, 3.95F, 4.05F, true},
    };
    SetUpPage(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graph.calls.clear();
        chart->TakeWindow(c.window);
        EXPECT_NEAR(model->YLow(), c.wantLow, 1e-5);
        EXPECT_NEAR(model->YHigh(), c.wantHigh, 1e-5);
        if (c.setsGraph) {
            // The level axis goes with the whole time axis.
            ASSERT_EQ(graph.calls.size(), 1U);
            EXPECT_EQ(graph.calls[0],
                      "window " + Text(GraphWindow{180.0F, 0.0F, model->YLow(), model->YHigh()}));
        } else {
            EXPECT_TRUE(graph.calls.empty()) << "the graph shows the user's range already";
        }
    }
}

TEST_F(GlmxTrendTest, TheSetUpCallsComeInTheControlsOrder) {
    constexpr std::uint8_t kFeet = 44;
    SetBound<std::uint8_t>("LevUnits", kFeet);
    SetBound<float>("Lowerlevel", 2.0F);
    SetBound<float>("UpperLevel", 50.0F);
    SetBound<float>("LowerSignal", 3.8F);
    SetBound<float>("UpperSignal", 20.5F);
    SetUpPage(false);
    model->SetYValues(10.0F, 40.0F);
    chart->SetUp(GlmxTrendScaleNow());
    const std::string unit = kv::devframework::FormatUnitsCode(kFeet);
    ASSERT_FALSE(unit.empty());
    EXPECT_EQ(graph.calls, (std::vector<std::string>{
                               "background 220,255,220", "grid 192,192,192", "colour 0 0,0,255",
                               "colour 1 0,0,0", "colour 2 255,0,0", "colour 3 0,192,0",
                               "colour 4 255,0,0", "titles '' 'Level (" + unit + ")'",
                               "scale " + Text(GraphWindow{180.0F, 0.0F, 2.0F, 50.0F}),
                               "window " + Text(GraphWindow{180.0F, 0.0F, 10.0F, 40.0F}),
                               "right axis " + std::to_string(3.8F) + "," + std::to_string(20.5F),
                               "right title mA"}));
}

TEST_F(GlmxTrendTest, SamplesBeforeThePageIsSetUpFillTheHistoryOnly) {
    for (int i = 1; i <= 3; ++i) {
        Poll(static_cast<float>(i), 4.0F, 0.0F);
    }
    EXPECT_EQ(model->NewestIndex(), 2);
    EXPECT_TRUE(graph.calls.empty());
    EXPECT_FALSE(model->HasPoints()) << "the graph draws from the history; no points are kept";
}

}  // namespace
}  // namespace kv::glmx::glmx_trend_test
