#include "trend/GlmxTrendPage.h"

#include "startup/GlmxGlobals.h"
#include "trend/GlmxTrend.h"

namespace kv::glmx {

GlmxTrendPage::GlmxTrendPage(kv::appkit::TrendHost& host, kv::appkit::TrendSetup setup,
                             QWidget* parent)
    : CTrendPage(host, std::move(setup), parent) {}

// Each set-up starts at the transmitter's level range, with the setpoint ticked with the
// controller.
void GlmxTrendPage::OnInitDialog() {
    CTrendPage::OnInitDialog();
    if (!Model().IsInitialized()) {
        return;  // the offline start found no file
    }
    Model().SetChannelOn(kSetpointCurve, Glmx().controllerEnabled);
    // The chart's left title starts a little left of the page: two blanks keep its first letter
    // in view, as in the other trends' titles.
    Model().SetAxisTitle(kv::appkit::CTrendChart::kLeftAxis, "  " + GlmxLevelAxisTitle());
    Model().SetYValues(Bound<float>("Lowerlevel"), Bound<float>("UpperLevel"));
    Model().SetValueRange(Model().YLow(), Model().YHigh());
    LoadControls();
    Changed();
}

void GlmxTrendPage::OnSetActive() {
    ShowChannel(kSetpointCurve, Glmx().controllerEnabled);
    CTrendPage::OnSetActive();
}

}  // namespace kv::glmx
