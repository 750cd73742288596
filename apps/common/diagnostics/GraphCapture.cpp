#include "diagnostics/GraphCapture.h"

#include <QChart>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include "diagnostics/DiagGraphReportOwner.h"
#include "diagnostics/DiagGraphWidget.h"
#include "hart/WaitWithMessages.h"

namespace kv::appkit {

namespace {

// Long enough for the graph to be drawn again on its new background before it is grabbed.
constexpr int kRedrawSettleMs = 1000;

}  // namespace

bool CaptureGraphToClipboard(DiagGraphWidget& graph, const std::function<void(int)>& wait) {
    graph.chart()->setBackgroundBrush(Qt::white);
    graph.chart()->setBackgroundVisible(true);
    graph.setBackgroundBrush(Qt::white);  // the view around the chart
    graph.Redraw();
    graph.window()->update();
    if (wait) {
        wait(kRedrawSettleMs);
    } else {
        WaitWithMessages(kRedrawSettleMs);
    }
    const QImage image = graph.size().isEmpty() ? QImage() : graph.grab().toImage();
    if (image.isNull()) {
        // Whatever the clipboard held before must not go into the report as the graph.
        QGuiApplication::clipboard()->clear();
        return false;
    }
    QGuiApplication::clipboard()->setImage(image);
    return true;
}

PrintReportOutcome PrintGraphReport(DiagGraphModel& model, DiagGraphWidget& graph,
                                    const TestResultTextOptions& texts,
                                    const DiagReportPrintOptions& print) {
    DiagGraphReportOwner owner(model, texts, [&graph] { (void)CaptureGraphToClipboard(graph); });
    return PrintDiagReport(owner, print);
}

}  // namespace kv::appkit
