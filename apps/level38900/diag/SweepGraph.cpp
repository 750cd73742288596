/*
 * Turns a set of four series into what the graph surface shows. The extent is taken over both
 * pairs, but DrawSweep draws only the first pair, so points of the second can widen the window
 * without being visible. The surface holds the scale, window and curves; nothing is kept here
 * between calls.
 */
#include "diag/SweepGraph.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace kv::level38900 {

namespace {

using kv::appkit::GraphColour;
using kv::appkit::GraphWindow;

// Set before the data is looked at, and left in place when the set currents give no width to scale
// to.
constexpr GraphWindow kInitialScale{0.0F, 100.0F, 0.0F, 100.0F};
// A flat read-back still gets a visible band around it (mA).
constexpr float kFlatMargin = 1.0F;

// COLORREF (0x00BBGGRR) as the graph's colour.
constexpr GraphColour Colour(std::uint32_t colorRef) {
    // A COLORREF keeps red in its lowest byte, so 0xFF8080 splits into 0x80, 0x80 and 0xFF, a
    // light blue.
    return {static_cast<std::uint8_t>(colorRef & 0xFFU),
            static_cast<std::uint8_t>((colorRef >> 8) & 0xFFU),
            static_cast<std::uint8_t>((colorRef >> 16) & 0xFFU)};
}

// `first` is the index of the pair's first curve, and the second curve is `first + 1`.
// `firstColour` and `firstDark` belong to the first curve, `bright` and `dark` to the second.
struct PairColours {
    int first;
    std::uint32_t firstColour;
    std::uint32_t bright;
    std::uint32_t dark;
    std::uint32_t firstDark;
};
constexpr std::array kPairColours{
    PairColours{0, 0xFF0000, 0xFF8080, 0x0000C0, 0x0000FF},
    PairColours{2, 0xFF0000, 0xFF8080, 0xA00000, 0xFF0000},
    PairColours{4, 0x000000, 0xFF8080, 0xA0A0A0, 0x000000},
};

// Only grows the extent, so the caller must start it from a real point.
void Widen(SweepExtent& extent, const std::vector<float>& x, const std::vector<float>& y) {
    const std::size_t count = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < count; ++i) {
        extent.xMin = std::min(extent.xMin, x[i]);
        extent.xMax = std::max(extent.xMax, x[i]);
        extent.yMin = std::min(extent.yMin, y[i]);
        extent.yMax = std::max(extent.yMax, y[i]);
    }
}

}  // namespace

SweepExtent SweepDataExtent(const kv::appkit::DiagCurveSet& series) {
    if (series.A1.empty() || series.A2.empty()) {
        return {};
    }
    // Starting from the first point instead of zeros keeps 0 out of the extent: a 4 to 20 mA sweep
    // gives xMin 4, not 0.
    SweepExtent extent{series.A1[0], series.A1[0], series.A2[0], series.A2[0]};
    Widen(extent, series.A1, series.A2);
    Widen(extent, series.A3, series.A4);
    return extent;
}

void SetCurveColours(kv::appkit::DiagGraphSurface& surface, int pair, bool bright) {
    if (pair < 0 || pair >= static_cast<int>(kPairColours.size())) {
        return;
    }
    const PairColours& colours = kPairColours[static_cast<std::size_t>(pair)];
    surface.SetCurveColour(colours.first, Colour(bright ? colours.firstColour : colours.firstDark));
    surface.SetCurveColour(colours.first + 1, Colour(bright ? colours.bright : colours.dark));
}

GraphWindow DrawSweep(kv::appkit::DiagGraphSurface& surface, const kv::appkit::DiagCurveSet& series,
                      const std::string& xTitle, const std::string& yTitle) {
    surface.SetAxisTitles(xTitle, yTitle);
    surface.SetScale(kInitialScale);
    surface.SetWindow(kInitialScale);
    const SweepExtent extent = SweepDataExtent(series);
    // Also true for empty series, whose extent is all 0.
    if (extent.xMin == extent.xMax) {
        surface.SetCurve(0, {}, {});
        surface.SetCurve(1, {}, {});
    } else {
        const std::size_t count = std::min(series.A1.size(), series.A2.size());
        surface.SetCurve(0, std::span(series.A1).first(count), std::span(series.A2).first(count));
        float yLow = extent.yMin;
        float yHigh = extent.yMax;
        // A constant read-back of 12 mA is shown from 11 to 13, as a window of no height could not
        // be scaled.
        if (yLow == yHigh) {
            yLow -= kFlatMargin;
            yHigh += kFlatMargin;
        }
        const GraphWindow scaled{extent.xMin, extent.xMax, yLow, yHigh};
        surface.SetScale(scaled);
        surface.SetWindow(scaled);
    }
    const GraphWindow shown = surface.Window();
    SetCurveColours(surface, 0, true);
    surface.SetPointMarkers(0, false);
    surface.Redraw();
    return shown;
}

}  // namespace kv::level38900
