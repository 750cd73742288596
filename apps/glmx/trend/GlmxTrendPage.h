#pragma once
// Orlent GLMX's Trend page: the shared trend page (side panel with the channels, Y High and
// Y Low, tag, the "GLMX" badge, Capture to Clipboard, the Tools and pop-up commands) with its
// chart drawn from the sample history. Each Monitor poll adds a sample to the history; while the
// page runs, the ticked curves are drawn from it. The Local Setpoint channel is shown and ticked
// with the controller. The sheet and the detached window each hold one. UI thread only.

#include "trend/CTrendPage.h"

class QMenu;

namespace kv::glmx {

class GlmxTrendPage final : public kv::appkit::CTrendPage {
    Q_OBJECT

public:
    GlmxTrendPage(kv::appkit::TrendHost& host, kv::appkit::TrendSetup setup,
                  QWidget* parent = nullptr);

    // One sample of the Monitor's poll: into the history, and onto the chart while the page
    // runs.
    void AddSample() { AddSamples(); }
    // The trend commands as the sheet's Tools menu.
    void BuildMenu(QMenu& tools) { FillMenu(tools); }

protected:
    void OnInitDialog() override;
    void OnSetActive() override;
};

}  // namespace kv::glmx
