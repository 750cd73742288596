#pragma once
// The GLMX trend drawn on the graph control: the set-up calls in their order, the ticked curves
// from the sample history placed by age on a time axis from 180 s on the left to 0 on the right,
// the level axis from the Y entries, and the user's range change on the graph taken into the Y
// entries. It holds no widget: the page hands it the model and the graph's typed surface. UI
// thread only.

#include <string>

namespace kv::appkit {
class DiagGraphSurface;
class TrendPageModel;
struct GraphWindow;
}  // namespace kv::appkit

namespace kv::glmx {

// What the chart is set up with.
struct GlmxTrendScale {
    std::string levelTitle;  // the level axis title, with the level unit
    float lowerLevel = 0.0F;
    float upperLevel = 100.0F;
    float lowerSignal = 4.0F;
    float upperSignal = 20.0F;
};

// The transmitter's scale as the bound variables hold it now.
GlmxTrendScale GlmxTrendScaleNow();

class GlmxTrendChart {
public:
    static constexpr float kTimeSpan = 180.0F;  // the oldest age shown, seconds
    static constexpr float kMinLevelSpan = 0.1F;

    GlmxTrendChart(kv::appkit::TrendPageModel& model, kv::appkit::DiagGraphSurface& graph);

    // Colours, titles, the full scale, the level range of the Y entries and the right axis.
    void SetUp(const GlmxTrendScale& scale);
    // One sample into the history (also while the drawing is stopped), drawn while the page is
    // set up and runs.
    void AddSample(bool setpointDrawn);
    // The ticked curves from the history and a redraw: each curve gets the samples older than
    // the newest (none after the first sample). The setpoint curve stays empty unless
    // `setpointDrawn` (the controller is on).
    void Draw(bool setpointDrawn);
    // The level axis from the model's Y Low and Y High, with the whole time axis.
    void ShowYRange();
    // The user's range change on the graph: its level ends become the Y entries; a span below
    // kMinLevelSpan becomes one of that span around its middle, which the graph then shows.
    void TakeWindow(const kv::appkit::GraphWindow& window);

private:
    void DrawCurve(int curve, bool ticked);

    kv::appkit::TrendPageModel& m_model;
    kv::appkit::DiagGraphSurface& m_graph;
};

}  // namespace kv::glmx
