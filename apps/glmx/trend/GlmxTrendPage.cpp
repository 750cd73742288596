#include "trend/GlmxTrendPage.h"

#include <QMetaObject>

#include "diagnostics/DiagGraphWidget.h"
#include "startup/GlmxGlobals.h"
#include "trend/GlmxTrend.h"
#include "ui/ExceptionBoundary.h"

namespace kv::glmx {

namespace {

constexpr int kGraphMargin = 4;

}  // namespace

GlmxTrendPage::GlmxTrendPage(kv::appkit::TrendHost& host, kv::appkit::TrendSetup setup,
                             QWidget* parent)
    : CTrendPage(host, std::move(setup), parent),
      m_graph(new kv::appkit::DiagGraphWidget(this)),
      m_chart(Model(), *m_graph) {
    m_graph->setObjectName(QStringLiteral("graph%1").arg(kGraphId));
    // A zoom changes both axes one after the other: the range is taken once, after the zoom.
    connect(m_graph, &kv::appkit::DiagGraphWidget::WindowChanged, this, [this] {
        if (m_windowPending) {
            return;
        }
        m_windowPending = true;
        QMetaObject::invokeMethod(
            this, kv::ui::Guarded("trend graph range", [this] { TakeGraphWindow(); }),
            Qt::QueuedConnection);
    });
}

void GlmxTrendPage::OnInitDialog() {
    CTrendPage::OnInitDialog();
    if (!Model().IsInitialized()) {
        return;  // the offline start found no file
    }
    const bool controller = Glmx().controllerEnabled;
    Model().SetChannelOn(kSetpointCurve, controller);
    Model().SetYValues(Bound<float>("Lowerlevel"), Bound<float>("UpperLevel"));
    const QRect area =
        ChartArea().adjusted(kGraphMargin, kGraphMargin, -kGraphMargin, -kGraphMargin);
    m_graph->setFixedSize(area.size());
    m_graph->move(area.topLeft());
    m_chart.SetUp(GlmxTrendScaleNow());
    LoadControls();
}

void GlmxTrendPage::OnSetActive() {
    ShowChannel(kSetpointCurve, Glmx().controllerEnabled);
    CTrendPage::OnSetActive();
}

void GlmxTrendPage::AddSample() {
    m_chart.AddSample(Glmx().controllerEnabled);
}

void GlmxTrendPage::ValueRangeCommitted() {
    m_chart.ShowYRange();
}

void GlmxTrendPage::TakeGraphWindow() {
    m_windowPending = false;
    if (!Model().IsInitialized()) {
        return;
    }
    m_chart.TakeWindow(m_graph->Window());
    LoadControls();
}

}  // namespace kv::glmx
