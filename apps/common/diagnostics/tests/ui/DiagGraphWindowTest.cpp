/*
 * Drives the diagnostic graph at two levels: the bare graph control, and the dialog that puts up
 * to three curve slots on it. The dialog tests share a fixture whose device, chooser dialogs and
 * message boxes are scripted, so a test sets device values, queues answers and then clicks or
 * calls handlers. Curves for the first slot come from the shared state behind Diagnostics(), which
 * has to be filled before the dialog is initialised or opened. Results are read back from the
 * graph's window and point counts, the labels, the exported CSV and the number of message boxes.
 */
#include <gtest/gtest.h>

#include <QAbstractAxis>
#include <QChart>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QValueAxis>
#include <vector>

#include "DiagGraphTestSupport.h"
#include "DiagTestSupport.h"
#include "Screenshots.h"
#include "diagnostics/CDiagGraphDlg.h"
#include "diagnostics/DiagGraphModel.h"
#include "diagnostics/DiagGraphWidget.h"
#include "diagnostics/DiagnosticsPageModel.h"
#include "diagnostics/DiagnosticsState.h"
#include "ui/LabelControl.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::appkit::diag_graph_window_test {

using diag_test::FakeDiagDevice;
using diag_test::FakeGraphDialogs;
using diag_test::Ramp;

// Makes the folder first, because saving an image does not create missing folders and would just
// return false.
QString ShotPath(const char* name) {
    const QString dir = kv::ui::test::ShotsDir();
    QDir().mkpath(dir);
    return dir + "/i47b-" + name + ".png";
}

// A signature half: pressures rising with travel, offset between the two halves.
DiagCurveSet SignatureCurves(float lower, float friction) {
    // Two pressure and travel pairs of 9 points each. SignatureCurves(6, 2) starts one half at 6
    // and the other at 8 over the same travel.
    return {Ramp(9, lower, 1.6F), Ramp(9, 10, 10), Ramp(9, lower + friction, 1.6F),
            Ramp(9, 10, 10)};
}

ChosenCurves Chosen(const char* kind, const char* title, const char* caption, DiagCurveSet curves) {
    ChosenCurves chosen;
    chosen.kind = kind;
    chosen.title = title;
    chosen.caption = caption;
    chosen.curves = std::move(curves);
    // The same unit number the fixture's device reports under "Pressure Units".
    chosen.pressureUnit = 6;
    return chosen;
}

// Tests build their dialog as a local, so it is gone before the device and dialogs it was given,
// which are members here.
class DiagGraphWindowTest : public ::testing::Test {
protected:
    DiagGraphWindowTest() {
        device.bytes["Pressure Units"] = {6};
        device.numbers["Supply Pressure"] = 35;
        device.texts["Tag"] = "VALVE-07";
    }
    diag_test::DiagScratch scratch;
    kv::platform::ScriptedNotifier notifier;
    FakeDiagDevice device;
    FakeGraphDialogs dialogs;
};

TEST(DiagGraphWidgetTest, ABackwardsTimeAxisAndARightAxisForCurveFour) {
    DiagGraphWidget graph;
    std::vector<GraphWindow> reported;
    QObject::connect(&graph, &DiagGraphWidget::WindowChanged,
                     [&reported](GraphWindow window) { reported.push_back(window); });
    // The x range runs from 180 down to 0: a low end greater than the high end is what turns the
    // axis round. The y range is 2 to 40.
    graph.SetWindow({180.0F, 0.0F, 2.0F, 40.0F});
    EXPECT_EQ(graph.Window(), (GraphWindow{180.0F, 0.0F, 2.0F, 40.0F}));
    EXPECT_TRUE(reported.empty()) << "the program's own change is not reported";
    const std::vector<float> ages{150.0F, 75.0F, 0.0F};
    const std::vector<float> currents{4.0F, 12.0F, 20.0F};
    graph.SetCurve(kRightAxisCurve, ages, currents);
    // Points alone do not create the right axis; SetRightAxis does, and the curve set before it
    // keeps its 3 points.
    EXPECT_EQ(graph.RightAxis(), nullptr);
    graph.SetRightAxis(4.0F, 20.0F);
    graph.SetRightAxisTitle("mA");
    ASSERT_NE(graph.RightAxis(), nullptr);
    EXPECT_EQ(graph.RightAxis()->min(), 4.0);
    EXPECT_EQ(graph.RightAxis()->max(), 20.0);
    EXPECT_EQ(graph.RightAxis()->titleText(), QStringLiteral("mA"));
    EXPECT_EQ(graph.CurvePointCount(kRightAxisCurve), 3);
    // The age 150 s lies left of the age 0 on the backwards axis; 20 mA is the right axis's top.
    QChart* chart = graph.chart();
    // The lookup by index relies on the chart holding its series in curve number order.
    auto* curve = qobject_cast<QLineSeries*>(chart->series().at(kRightAxisCurve));
    ASSERT_NE(curve, nullptr);
    // The series is passed so that its own axes do the mapping. On the left range of 2 to 40, a
    // value of 20 would land near mid height, not at the top.
    const QPointF old = chart->mapToPosition(QPointF(150.0, 4.0), curve);
    const QPointF newest = chart->mapToPosition(QPointF(0.0, 20.0), curve);
    // Widget y grows downwards, so the top of the plot has the smaller y.
    EXPECT_LT(old.x(), newest.x());
    EXPECT_NEAR(newest.y(), chart->plotArea().top(), 1.0);
    EXPECT_NEAR(old.y(), chart->plotArea().bottom(), 1.0);
    // The user's zoom is reported, still backwards.
    chart->zoomIn(QRectF(chart->plotArea().topLeft(),
                         QSizeF(chart->plotArea().width() / 2, chart->plotArea().height())));
    // Zooming into the left half of 180..0 leaves 180..90. The high end comes out of pixel
    // arithmetic, hence the tolerance.
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back().xLow, 180.0F);
    EXPECT_NEAR(reported.back().xHigh, 90.0F, 1e-3);
    graph.SetBackgroundColour({220, 255, 220});
    EXPECT_EQ(chart->plotAreaBackgroundBrush().color(), QColor(220, 255, 220));
}

TEST_F(DiagGraphWindowTest, ThreeSlotsAreDrawnAndLabelled) {
    Diagnostics().diagCurves = SignatureCurves(6, 2);
    std::vector<std::string> opened;
    // The export goes to the scratch folder, and the open callback only notes the path, so no
    // outside program is started.
    CDiagGraphDlg dialog(nullptr, device, dialogs,
                         {[&] { return scratch.Folder() / "temp.csv"; },
                          [&](const std::string& path) {
                              opened.push_back(path);
                              return true;
                          }});
    dialog.Model().Slot(0).kind = 1;
    dialog.Model().Slot(0).isSignature = true;
    ASSERT_TRUE(dialog.Initialise());
    // Choices are handed out in queue order: the click on 1162 gets "Saved", the one on 1163 gets
    // "Baseline".
    dialogs.choices.push_back(Chosen("SIG-S", "Saved", "VALVE-07 - 05/01/2026", SignatureCurves(7, 3)));
    dialogs.choices.push_back(
        Chosen("SIG-F", "Baseline", "VALVE-07 - 01/01/2025", SignatureCurves(5, 1.5F)));
    dialog.show();
    dialog.findChild<QPushButton*>(kv::dialogs::ControlName(1162))->click();
    dialog.findChild<QPushButton*>(kv::dialogs::ControlName(1163))->click();

    EXPECT_EQ(dialog.Graph().size(), QSize(DiagGraphWidget::kWidth, DiagGraphWidget::kHeight));
    // Every curve of the graph must have its 9 points, which proves that all three slots were
    // drawn.
    for (int curve = 0; curve < kGraphCurves; ++curve) {
        EXPECT_EQ(dialog.Graph().CurvePointCount(curve), 9) << curve;
    }
    EXPECT_EQ(dialog.findChild<kv::ui::LabelControl*>(kv::dialogs::ControlName(1010))->Caption(),
              "VALVE-07 - 05/01/2026");
    EXPECT_EQ(dialog.findChild<QLabel*>(kv::dialogs::ControlName(1262))->text(),
              "Show Diagnostic Info");
    EXPECT_TRUE(kv::ui::test::Render(dialog, 1.0).save(ShotPath("graph")));

    dialog.findChild<QPushButton*>(kv::dialogs::ControlName(1260))->click();
    ASSERT_EQ(opened.size(), 1U);
    // Titles stand four columns apart, one column for each of the four lists in a slot's curve
    // set.
    EXPECT_NE(diag_test::DiagScratch::ReadFile(opened[0]).find("Current,,,,Saved,,,,Baseline"),
              std::string::npos);
}

TEST_F(DiagGraphWindowTest, ViewEditsMoveTheGraphAndBadNumbersAreRefused) {
    CDiagGraphDlg dialog(nullptr, device, dialogs);
    ASSERT_TRUE(dialog.Initialise());
    dialog.show();
    auto* xHigh = dialog.findChild<QLineEdit*>(kv::dialogs::ControlName(1022));
    ASSERT_NE(xHigh, nullptr);
    EXPECT_EQ(xHigh->text(), "100");
    xHigh->setText("50");
    // Called directly, so the test does not depend on which window holds the keyboard focus.
    dialog.OnKillFocusRange();
    EXPECT_EQ(dialog.Graph().Window(), (GraphWindow{0, 50, 0, 100}));
    xHigh->setText("fifty");
    dialog.OnKillFocusRange();
    EXPECT_EQ(dialog.Graph().Window(), (GraphWindow{0, 50, 0, 100}));
    // One box in total: the valid 50 raised none, and "fifty" raised one while the window stayed
    // at 0..50.
    EXPECT_EQ(notifier.Boxes().size(), 1U);
}

TEST_F(DiagGraphWindowTest, ShortOptionConfigShowsTheErrorAndNoDialog) {
    Diagnostics().diagCurves = SignatureCurves(6, 2);
    // One byte here, where the diagnostics page's tests supply two.
    device.bytes["OptionConfig"] = {3};
    kv::ui::ScriptedModalRunner runner;
    CDiagGraphDlg dialog(nullptr, device, dialogs);
    dialog.Model().Slot(0).kind = 6;
    EXPECT_EQ(dialog.Open(), IDCANCEL);
    // No modal record means the failure came before the dialog was shown.
    EXPECT_TRUE(runner.Records().empty());
    EXPECT_EQ(notifier.Boxes().size(), 1U);
}

TEST_F(DiagGraphWindowTest, ThePagesRequestSetsTheCurrentSlot) {
    Diagnostics().diagCurves = {Ramp(5, 0, 1), Ramp(5, 40, 5), Ramp(5, 0, 1), Ramp(5, 60, -5)};
    DiagGraphRequest request;
    request.kind = 2;
    request.date = " 5/ 3/2026  9: 5";
    request.xTitle = "time";
    request.yTitle = "position";
    kv::ui::ScriptedModalRunner runner;
    // Stays -1 if the scripted step never runs, so a dialog that was not shown cannot pass.
    int points = -1;
    QString xTitle;
    // Holds the event's accepted flag: true means the key was taken and goes no further.
    bool helpIgnored = false;
    // Runs while the dialog is up, the one moment to inspect it, since OpenDiagGraph hands back
    // only the result. The cast relies on that call showing a CDiagGraphDlg.
    runner.QueueResult(IDOK, [&](QDialog& shown) {
        auto& dialog = static_cast<CDiagGraphDlg&>(shown);
        points = dialog.Graph().CurvePointCount(0);
        xTitle = dialog.Graph().chart()->axes(Qt::Horizontal).at(0)->titleText();
        // sendEvent delivers at once and takes no ownership, so the event can live on the stack.
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &f1);
        // Taken by the graph, so no window behind it opens its help.
        helpIgnored = f1.isAccepted();
    });
    EXPECT_EQ(OpenDiagGraph(nullptr, device, dialogs, request), IDOK);
    EXPECT_EQ(points, 5);
    EXPECT_EQ(xTitle, "time");
    EXPECT_TRUE(helpIgnored);
    EXPECT_TRUE(notifier.Boxes().empty());
}

}  // namespace kv::appkit::diag_graph_window_test
