#pragma once
// Orlent GLMX's Trend page: the shared trend page (side panel with the channels, Y High and
// Y Low, tag, the "GLMX" badge, Capture to Clipboard, the Tools and pop-up commands) with the
// chart on the graph control. Each Monitor poll adds a sample to the history; while the page
// runs, the ticked curves are drawn from it. The Local Setpoint channel is shown and ticked with
// the controller. The sheet and the detached window each hold one. UI thread only.

#include "trend/CTrendPage.h"
#include "trend/GlmxTrendChart.h"

class QMenu;

namespace kv::appkit {
class DiagGraphWidget;
}

namespace kv::glmx {

class GlmxTrendPage final : public kv::appkit::CTrendPage {
    Q_OBJECT

public:
    static constexpr int kGraphId = 1029;

    GlmxTrendPage(kv::appkit::TrendHost& host, kv::appkit::TrendSetup setup,
                  QWidget* parent = nullptr);

    // One sample of the Monitor's poll: into the history, and onto the graph while the page
    // runs.
    void AddSample();
    // The trend commands as the sheet's Tools menu.
    void BuildMenu(QMenu& tools) { FillMenu(tools); }
    kv::appkit::DiagGraphWidget* Graph() const { return m_graph; }

protected:
    void OnInitDialog() override;
    void OnSetActive() override;
    void ValueRangeCommitted() override;

private:
    void TakeGraphWindow();

    kv::appkit::DiagGraphWidget* m_graph;
    GlmxTrendChart m_chart;
    bool m_windowPending = false;  // a range change of the graph waits to be taken
};

}  // namespace kv::glmx
