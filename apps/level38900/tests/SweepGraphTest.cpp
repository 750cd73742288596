// What the transmitter's Diagnostic Graph draws, on a surface that keeps the calls: the first
// pair as curve 0, nothing for no data or equal set currents, the extent over both pairs, the
// colours of the pairs and the window read back after scaling.

#include "diag/SweepGraph.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace kv::level38900::sweep_graph_test {
namespace {

using kv::appkit::DiagCurveSet;
using kv::appkit::GraphColour;
using kv::appkit::GraphWindow;
using Values = std::vector<float>;

// Curve, redraw, background, grid and right-axis calls leave an entry in the ordered list, so an
// exact comparison of that list fails as soon as the drawing touches one of them unexpectedly.
// Scale, window, colours, markers and axis titles go to their fields only.
class KeepingSurface final : public kv::appkit::DiagGraphSurface {
public:
    std::map<int, std::pair<Values, Values>> curves;  // the last points each curve was given
    std::map<int, GraphColour> colours;
    std::map<int, bool> markers;
    std::vector<std::string> calls;
    GraphWindow scale;
    GraphWindow window;
    std::string xTitle;
    std::string yTitle;

    void SetScale(const GraphWindow& full) override { scale = full; }
    void SetWindow(const GraphWindow& visible) override { window = visible; }
    // Answers with whatever SetWindow stored last, unclipped, so a window read back through here
    // is exactly the one that was set.
    GraphWindow Window() const override { return window; }
    void SetCurve(int curve, std::span<const float> x, std::span<const float> y) override {
        // The points are copied because a span only views the caller's memory, which may be gone
        // when the test looks.
        curves[curve] = {Values(x.begin(), x.end()), Values(y.begin(), y.end())};
        calls.push_back("curve " + std::to_string(curve));
    }
    void SetCurveColour(int curve, GraphColour colour) override { colours[curve] = colour; }
    void SetPointMarkers(int curve, bool shown) override { markers[curve] = shown; }
    void SetAxisTitles(const std::string& x, const std::string& y) override {
        xTitle = x;
        yTitle = y;
    }
    void Redraw() override { calls.emplace_back("redraw"); }
    void SetBackgroundColour(GraphColour /*colour*/) override { calls.emplace_back("background"); }
    void SetGridColour(GraphColour /*colour*/) override { calls.emplace_back("grid"); }
    void SetRightAxis(float /*low*/, float /*high*/) override { calls.emplace_back("right axis"); }
    void SetRightAxisTitle(const std::string& /*title*/) override {
        calls.emplace_back("right title");
    }
};

// Both curves are still set, but with no points, and then redrawn, so an older sweep would be
// wiped. Set currents of 5, 5, 5 count as nothing to draw although their read-backs differ, and a
// filled second pair does not help an empty first one.
TEST(SweepGraph, NoDataOrEqualSetCurrentsDrawNothing) {
    struct Case {
        const char* name;
        DiagCurveSet series;
    };
    const Case cases[] = {
        {"NoData", {}},
        {"EqualSetCurrents", {{5, 5, 5}, {4.9F, 5.0F, 5.1F}, {}, {}}},
        {"OnlyTheSecondPair", {{}, {}, {4, 20}, {4, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeepingSurface surface;
        const GraphWindow shown = DrawSweep(surface, c.series, "AO (mA)", "AO Read back (mA)");
        EXPECT_EQ(surface.calls, (std::vector<std::string>{"curve 0", "curve 1", "redraw"}));
        EXPECT_TRUE(surface.curves[0].first.empty());
        EXPECT_TRUE(surface.curves[1].first.empty());
        EXPECT_EQ(shown, (GraphWindow{0, 100, 0, 100})) << "the initial scale stays";
        EXPECT_EQ(surface.xTitle, "AO (mA)");
        EXPECT_EQ(surface.yTitle, "AO Read back (mA)");
    }
}

TEST(SweepGraph, FirstPairDrawnSecondPairWidensTheExtent) {
    // The second pair reaches past the first on every side: x grows from 4..20 to 2..25 and y from
    // 4.1..19.9 to 1..26.
    const DiagCurveSet series{{4, 12, 20}, {4.1F, 12.0F, 19.9F}, {2, 25}, {1, 26}};
    EXPECT_EQ(SweepDataExtent(series), (SweepExtent{2, 25, 1, 26}));
    // An empty second pair must leave the extent alone and not pull it towards 0.
    EXPECT_EQ(SweepDataExtent({{4, 12, 20}, {4.1F, 12.0F, 19.9F}, {}, {}}),
              (SweepExtent{4, 20, 4.1F, 19.9F}));

    KeepingSurface surface;
    const GraphWindow shown = DrawSweep(surface, series, "AO (mA)", "AO Read Back (mA)");
    EXPECT_EQ(surface.curves[0].first, (Values{4, 12, 20}));
    EXPECT_EQ(surface.curves[0].second, (Values{4.1F, 12.0F, 19.9F}));
    // count() is used because operator[] would insert the missing curve.
    EXPECT_EQ(surface.curves.count(2), 0U) << "the second pair is not drawn";
    EXPECT_EQ(shown, (GraphWindow{2, 25, 1, 26})) << "the window read back after scaling";
    // COLORREF 0xFF0000 and 0xFF8080: blue and light blue.
    EXPECT_EQ(surface.colours[0], (GraphColour{0, 0, 255}));
    // PairColours lists these two for pair 1 bright on curves 2 and 3; the sweep puts them on
    // curves 0 and 1.
    EXPECT_EQ(surface.colours[1], (GraphColour{0x80, 0x80, 255}));
    EXPECT_FALSE(surface.markers[0]);
}

TEST(SweepGraph, ShorterSeriesOfAPairBoundsIt) {
    // A malformed file can load a pair whose series differ in length: the shorter one counts.
    const DiagCurveSet series{{4, 8, 12, 16}, {4, 8}, {1, 2, 3}, {30}};
    // The first pair counts two points, (4, 4) and (8, 8), the second one, (1, 30). So x runs 1..8
    // and y 4..30, and the unmatched 12, 16, 2 and 3 have no say.
    EXPECT_EQ(SweepDataExtent(series), (SweepExtent{1, 8, 4, 30}));
    KeepingSurface surface;
    DrawSweep(surface, series, "x", "y");
    EXPECT_EQ(surface.curves[0].first.size(), 2U);
    EXPECT_EQ(surface.curves[0].second.size(), 2U);
}

TEST(SweepGraph, PairColours) {
    struct Case {
        int pair;
        bool bright;
        int first;
        GraphColour a;
        GraphColour b;
    };
    // Pair p colours curves 2p and 2p + 1. For pairs 1 and 2 the bright flag changes the second
    // colour only.
    const Case cases[] = {
        {0, false, 0, {255, 0, 0}, {0xC0, 0, 0}},     {1, true, 2, {0, 0, 255}, {0x80, 0x80, 255}},
        {1, false, 2, {0, 0, 255}, {0, 0, 0xA0}},     {2, true, 4, {0, 0, 0}, {0x80, 0x80, 255}},
        {2, false, 4, {0, 0, 0}, {0xA0, 0xA0, 0xA0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pair) + (c.bright ? " bright" : " dark"));
        KeepingSurface surface;
        SetCurveColours(surface, c.pair, c.bright);
        // Exactly two entries means no other curve was recoloured. The size has to be checked
        // before the lookups below, since operator[] can add entries.
        ASSERT_EQ(surface.colours.size(), 2U);
        EXPECT_EQ(surface.colours[c.first], c.a);
        EXPECT_EQ(surface.colours[c.first + 1], c.b);
    }
    // Pair 3 lies past the last pair and must leave the surface untouched.
    KeepingSurface none;
    SetCurveColours(none, 3, true);
    EXPECT_TRUE(none.colours.empty());
}

}  // namespace
}  // namespace kv::level38900::sweep_graph_test
