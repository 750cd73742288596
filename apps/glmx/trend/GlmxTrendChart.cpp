/*
 * Draws the model's sample history on the graph surface. SetUp takes a scale, normally read just
 * before from the bound variables, and gives the graph its colours, axes and titles; after that
 * each sample goes into the model first and Draw hands the curves over from there. The level range
 * travels both ways: ShowYRange sends the model's Y values to the graph, TakeWindow brings the
 * graph's range back into the model. The chart keeps references only, so model and graph must
 * outlive it.
 */
#include "trend/GlmxTrendChart.h"

#include <cstdint>
#include <span>

#include "diagnostics/DiagGraphSurface.h"
#include "helpers/UnitsCode.h"
#include "kv/rc/ProgramTexts.h"
#include "startup/GlmxGlobals.h"
#include "trend/GlmxTrend.h"
#include "trend/TrendPageModel.h"

namespace kv::glmx {

namespace {

constexpr kv::appkit::GraphColour kBackground{220, 255, 220};
constexpr kv::appkit::GraphColour kGrid{192, 192, 192};
constexpr char kSignalUnit[] = "mA";
constexpr float kNewestAge = 0.0F;

// A channel's pen (COLORREF 0x00BBGGRR) as the graph's colour.
kv::appkit::GraphColour PenColour(std::uint32_t pen) {
    // COLORREF keeps red in the lowest byte: the pen 0xFF0000 gives {0, 0, 255}, which is blue.
    return {static_cast<std::uint8_t>(pen & 0xFFU), static_cast<std::uint8_t>((pen >> 8U) & 0xFFU),
            static_cast<std::uint8_t>((pen >> 16U) & 0xFFU)};
}

}  // namespace

GlmxTrendScale GlmxTrendScaleNow() {
    GlmxTrendScale scale;
    scale.levelTitle = std::string(kv::rc::ProgramText("sCL5_75")) + " (" +
                       kv::devframework::FormatUnitsCode(Bound<std::uint8_t>("LevUnits")) + ")";
    scale.lowerLevel = Bound<float>("Lowerlevel");
    scale.upperLevel = Bound<float>("UpperLevel");
    scale.lowerSignal = Bound<float>("LowerSignal");
    scale.upperSignal = Bound<float>("UpperSignal");
    return scale;
}

GlmxTrendChart::GlmxTrendChart(kv::appkit::TrendPageModel& model,
                               kv::appkit::DiagGraphSurface& graph)
    : m_model(model), m_graph(graph) {}

void GlmxTrendChart::SetUp(const GlmxTrendScale& scale) {
    m_graph.SetBackgroundColour(kBackground);
    m_graph.SetGridColour(kGrid);
    for (int curve = 0; curve < kv::appkit::kTrendChannelCount; ++curve) {
        m_graph.SetCurveColour(
            curve, PenColour(m_model.Setup().channels[static_cast<std::size_t>(curve)].penColor));
    }
    m_graph.SetAxisTitles(std::string(), scale.levelTitle);
    // The full scale is the transmitter's level range; ShowYRange then sets the window from the Y
    // entries, which may differ from it.
    m_graph.SetScale({kTimeSpan, kNewestAge, scale.lowerLevel, scale.upperLevel});
    ShowYRange();
    m_graph.SetRightAxis(scale.lowerSignal, scale.upperSignal);
    m_graph.SetRightAxisTitle(kSignalUnit);
}

void GlmxTrendChart::AddSample(bool setpointDrawn) {
    m_model.AddSamples();
    if (m_model.IsInitialized() && m_model.IsRecording()) {
        Draw(setpointDrawn);
    }
}

void GlmxTrendChart::DrawCurve(int curve, bool ticked) {
    if (!ticked) {
        // Empty spans, not a skipped call, so that points handed over by an earlier draw do not
        // stay on the graph.
        m_graph.SetCurve(curve, {}, {});
        return;
    }
    // The newest sample has age 0; the n samples before it are drawn.
    const int newest = m_model.NewestIndex();
    // With the newest index 5 the entries 0 to 4 are drawn. An index below zero must become 0
    // before the cast, or it would turn into a huge count.
    const auto count = static_cast<std::size_t>(newest > 0 ? newest : 0);
    m_graph.SetCurve(curve, m_model.HistoryAges().first(count),
                     m_model.HistoryValues(curve).first(count));
}

void GlmxTrendChart::Draw(bool setpointDrawn) {
    DrawCurve(kLevelCurve, m_model.ChannelOn(kLevelCurve));
    DrawCurve(kSetpointCurve, m_model.ChannelOn(kSetpointCurve) && setpointDrawn);
    DrawCurve(kSignalCurve, m_model.ChannelOn(kSignalCurve));
    m_graph.Redraw();
}

void GlmxTrendChart::ShowYRange() {
    m_graph.SetWindow({kTimeSpan, kNewestAge, m_model.YLow(), m_model.YHigh()});
}

void GlmxTrendChart::TakeWindow(const kv::appkit::GraphWindow& window) {
    const float low = window.yLow;
    const float high = window.yHigh;
    m_model.SetYValues(low, high);
    // A range of 50.00 to 50.04 has its middle at 50.02 and becomes 49.97 to 50.07. A range with
    // its ends swapped gives a negative difference and is widened here too.
    if (high - low < kMinLevelSpan) {
        const float centredLow = (low + high) / 2.0F - kMinLevelSpan / 2.0F;
        m_model.SetYValues(centredLow, centredLow + kMinLevelSpan);
        ShowYRange();
    }
}

}  // namespace kv::glmx
