// Orlent JVP2's Diagnostics page offscreen in the program's sheet over the recording server
// (which answers as a device would, 192 with the simulated JVP2's signature), with a fake test
// runner: the radios by the option, each test chosen, run and shown with its entries and result
// in the program's Diagnostic Graph, the Tools menu with Diagnostic Report (the graph in report
// mode), and a picture of the page per test and of the graph opened from the page to look at.

#include "diagnostics/Jvp2DiagnosticsPage.h"

#include <gtest/gtest.h>

#include <QAbstractAxis>
#include <QChart>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cstring>
#include <vector>

#include "Jvp2Model.h"
#include "Jvp2SheetFixture.h"
#include "Screenshots.h"
#include "ValveMotion.h"
#include "diagnostics/DiagGraphWidget.h"
#include "diagnostics/DiagnosticsPageModel.h"
#include "diagnostics/DiagnosticsState.h"
#include "diagnostics/Jvp2DiagGraph.h"
#include "dialogs/DialogBase.h"
#include "helpers/Jvp2Bound.h"
#include "helpers/Jvp2PressureScale.h"
#include "kv/platform/Notifier.h"
#include "sheet/Jvp2ProgramSheet.h"
#include "startup/Jvp2Globals.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::jvp2::diagnostics_page_test {
namespace {

namespace ak = kv::appkit;
namespace sim = kv::hartsim::table;

class FilledRunner final : public Jvp2DiagRunner {
public:
    int runs = 0;
    bool Run(const ak::DiagTestRequest& request) override {
        ++runs;
        ak::DiagCurveSet curves;
        const bool step = request.task == ak::DiagTestTask::StepResponse;
        for (int i = 0; i <= 20; ++i) {
            const float t = static_cast<float>(i) * 0.5F;
            curves.A1.push_back(step ? t : 5.0F + static_cast<float>(i) * 0.5F);
            curves.A2.push_back(step ? (t < 1.0F ? 40.0F : 60.0F) : static_cast<float>(i) * 5.0F);
            curves.A3.push_back(step ? t : 4.0F + static_cast<float>(i) * 0.5F);
            curves.A4.push_back(step ? (t < 1.0F ? 40.0F : 60.0F) : static_cast<float>(i) * 5.0F);
        }
        ak::Diagnostics().diagCurves = curves;
        return true;
    }
};

class Jvp2DiagnosticsPageTest : public test::Jvp2SheetTest {
protected:
    void SetUp() override {
        ak::ResetDiagnostics();
        m_server->SetDevice([](int command) {
            if (command == 139) {
                SetBound<std::uint32_t>("Travel", 123456);
                SetBound<std::uint32_t>("Cycles", 789);
                SetBound<std::uint32_t>("TimeOpen", 7200);
            }
            return 1;
        });
        Jvp2Globals& g = Jvp2();
        g.appTitleText = "Orlent JVP2 - Modem COM1 ";
        SetBound<std::uint8_t>("OptionConfig", 0x01);
        SetBound<std::uint8_t>("PresUnits", 6);
        SetBound<std::uint16_t>("ResponseOpen", 12);
        SetBound<std::uint16_t>("ResponseClosed", 11);
        SetBound("Friction", 1.5F);
        SetBound("LowerSpringRange", 6.0F);
        SetBound("UpperSpringRange", 18.0F);
        SetBound("LowPressureActual", 7.5F);
        SetBound("HighPressureActual", 19.5F);
        // The scale the Monitor sets for the simulated JVP2's firmware (1.2.4).
        SetNominalPressureScale();
        // The signature the simulated JVP2 answers with 192 after its standard signature.
        const kv::hartsim::Jvp2Model device({}, {});
        const sim::ScaledSpringRange range = sim::SpringRangeIn(device.SignatureScale());
        SetBound<std::int16_t>("LowerSpringRangeScaled", static_cast<std::int16_t>(range.lower));
        SetBound<std::int16_t>("UpperSpringRangeScaled", static_cast<std::int16_t>(range.upper));
        SetBound<std::uint8_t>("Speed", 4);
        const std::vector<std::uint8_t> signature =
            sim::SignatureCounts(device.SignatureScale(), 0);
        std::copy(signature.begin(), signature.end(), BoundBytes("SignatureIn"));
        g.boundValues.AssyNumber = 123456;
        const std::uint8_t date[] = {14, 12, 126};
        std::memcpy(BoundBytes("Date"), date, sizeof date);
        ASSERT_NO_FATAL_FAILURE(StartSheet(1000, 660));
        g.frameworkGlobals.Offline = 0;
        m_page = m_pages->Diagnostics();
        ASSERT_NE(m_page, nullptr);
        m_page->Host().SetRunner(&m_runner);
        ASSERT_TRUE(m_sheet->SetActivePage(m_page));
        m_page->EnableControls(true);
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        Jvp2SheetTest::TearDown();
        ak::ResetDiagnostics();
    }

    void Shot(const char* name) {
        QCoreApplication::processEvents();
        Jvp2SheetTest::Shot(*m_sheet, name);
    }
    template <class W>
    W* Control(int id) const {
        W* widget = m_page->findChild<W*>(kv::dialogs::ControlName(id));
        EXPECT_NE(widget, nullptr) << id;
        return widget;
    }
    // Chooses the test of radio `id`, runs it (the question answered OK, the graph closed) and
    // pictures the page.
    void RunTest(int id, const char* shot) {
        auto* radio = Control<QRadioButton>(id);
        ASSERT_NE(radio, nullptr);
        ASSERT_TRUE(radio->isEnabled());
        radio->click();
        m_notifier.QueueAnswer(IDOK);  // the question before the test
        m_modal.QueueResult(IDOK);     // the graph of the result
        const std::size_t graphs = m_modal.Records().size();
        m_page->OnCommand(1127);
        EXPECT_EQ(m_modal.Records().size(), graphs + 1) << "the result's graph after " << shot;
        Shot(shot);
    }
    // What a graph the page opened showed: its title, the points of each curve, whether Print
    // Report could be pressed.
    struct GraphSeen {
        QString title;
        std::vector<int> points;
        bool printEnabled = false;
        QString xTitle;
        ak::GraphWindow window;
        std::vector<QList<QPointF>> curves;  // the current slot's two curves as drawn
    };
    // Closes the next graph with OK after noting what it showed (and picturing it as `shot`).
    void SeeGraph(GraphSeen& seen, const char* shot = nullptr) {
        m_modal.QueueResult(IDOK, [&seen, shot](QDialog& dialog) {
            seen.title = dialog.windowTitle();
            auto* graph = dialog.findChild<ak::DiagGraphWidget*>();
            ASSERT_NE(graph, nullptr);
            for (int curve = 0; curve < ak::kGraphCurves; ++curve) {
                seen.points.push_back(graph->CurvePointCount(curve));
            }
            seen.window = graph->Window();
            const QList<QAbstractAxis*> xAxes = graph->chart()->axes(Qt::Horizontal);
            ASSERT_FALSE(xAxes.isEmpty());
            seen.xTitle = xAxes.front()->titleText();
            // The series in the order of the graph's curves: the current slot's come first.
            const QList<QAbstractSeries*> series = graph->chart()->series();
            for (qsizetype curve = 0; curve < 2 && curve < series.size(); ++curve) {
                auto* line = qobject_cast<QLineSeries*>(series[curve]);
                ASSERT_NE(line, nullptr);
                seen.curves.push_back(line->points());
            }
            auto* print =
                dialog.findChild<QPushButton*>(kv::dialogs::ControlName(kPrintReportButton));
            ASSERT_NE(print, nullptr);
            seen.printEnabled = print->isEnabled();
            if (shot != nullptr) {
                dialog.show();
                EXPECT_TRUE(kv::ui::test::Render(dialog, 1.0)
                                .save(kv::ui::test::ShotsDir() + QStringLiteral("/") +
                                      QString::fromUtf8(shot)));
            }
        });
    }

    kv::ui::ScriptedModalRunner m_modal;
    Jvp2DiagnosticsPage* m_page = nullptr;
    FilledRunner m_runner;
};

TEST_F(Jvp2DiagnosticsPageTest, EachTestRunsAndShowsItsResult) {
    EXPECT_EQ(Control<QRadioButton>(1030)->text(), QStringLiteral("Std. Actuator Signature"));
    EXPECT_EQ(Control<QRadioButton>(1042)->text(), QStringLiteral("Positioner Sig."));
    EXPECT_FALSE(Control<QRadioButton>(1043)->isHidden());
    EXPECT_TRUE(Control<QRadioButton>(1044)->isHidden());
    Shot("jvp2-diagnostics.png");

    RunTest(1030, "jvp2-diagnostics-signature.png");
    EXPECT_NE(Control<QPlainTextEdit>(1003)->toPlainText().indexOf("Lower Spring Range"), -1);
    RunTest(1041, "jvp2-diagnostics-step.png");
    EXPECT_FALSE(Control<QLineEdit>(1034)->isHidden()) << "the step size";
    RunTest(1042, "jvp2-diagnostics-positioner.png");
    RunTest(1043, "jvp2-diagnostics-extended.png");
    EXPECT_NE(Control<QPlainTextEdit>(1003)->toPlainText().indexOf("Friction"), -1);
    EXPECT_EQ(m_runner.runs, 4);
    ASSERT_EQ(m_modal.Records().size(), 4U) << "every result in the program's graph";
    for (const auto& record : m_modal.Records()) {
        EXPECT_EQ(record.title, QStringLiteral("Diagnostic Graph"));
    }
    EXPECT_EQ(m_modal.Unexpected(), 0);

    QMenu tools;
    m_page->BuildToolsMenu(tools);
    QStringList texts;
    for (QAction* action : tools.actions()) {
        if (!action->isSeparator()) {
            texts << action->text();
        }
    }
    EXPECT_EQ(texts, (QStringList{"View Diagnostic Graph", "Save Diagnostic Data",
                                  "Diagnostic Report", "Save as 'Last'", "Save as Baseline",
                                  "Reset Continuous Diagnostics", "Detach Trend", "Help"}));
}

// The standard signature's graph over the simulated JVP2's signature, in psi: the answered
// spring range taken through the program's PresSlope and PresOffset gives back the valve's
// 6..18 psi, so each point drawn is the valve's pressure at its position (1.5 psi of friction
// above the spring line opening, below it closing), held to the range, to half a count (a 256th
// of the range); the pressure axis shows them all, and the page's result lines the spring range
// 191 states. A picture of it to look at.
TEST_F(Jvp2DiagnosticsPageTest, TheStandardSignatureGraphShowsTheValvesPressuresInPsi) {
    Control<QRadioButton>(1030)->click();
    GraphSeen seen;
    SeeGraph(seen, "jvp2-diagnostics-signature-graph.png");
    m_notifier.QueueAnswer(IDOK);  // the question before the test
    m_page->OnCommand(1127);
    EXPECT_EQ(seen.points, (std::vector<int>{9, 9, 0, 0, 0, 0}));
    EXPECT_TRUE(seen.xTitle.endsWith(QStringLiteral("psi"))) << seen.xTitle.toStdString();
    constexpr float kRange = sim::kSpringUpperPsi - sim::kSpringLowerPsi;
    constexpr float kCount = kRange / 256.0F;
    const auto drawn = [](float percent, bool opening) {
        return std::clamp(sim::SignaturePressure(percent, opening), sim::kSpringLowerPsi,
                          sim::kSpringUpperPsi - kCount);
    };
    ASSERT_EQ(seen.curves.size(), 2U);
    for (const auto& [curve, opening] : {std::pair{0, true}, std::pair{1, false}}) {
        SCOPED_TRACE(opening ? "opening" : "closing");
        const QList<QPointF>& points = seen.curves[static_cast<std::size_t>(curve)];
        ASSERT_EQ(points.size(), 9);
        for (int k = 0; k < 9; ++k) {
            const auto percent = static_cast<float>(10 * (k + 1));
            SCOPED_TRACE(percent);
            EXPECT_FLOAT_EQ(static_cast<float>(points[k].y()), percent);
            EXPECT_NEAR(points[k].x(), drawn(percent, opening), kCount / 2.0F + 1e-4F);
            EXPECT_GE(points[k].x(), seen.window.xLow) << "on the pressure axis";
            EXPECT_LE(points[k].x(), seen.window.xHigh) << "on the pressure axis";
        }
    }
    // The result lines take 191's values over by the ratio of the upper ends: 1 here.
    const QString results = Control<QPlainTextEdit>(1003)->toPlainText();
    for (const char* line : {"Friction = 1.50 psi", "Lower Spring Range = 6.00 psi",
                             "Upper Spring Range = 18.00 psi"}) {
        EXPECT_TRUE(results.contains(QString::fromUtf8(line))) << line << "\n"
                                                               << results.toStdString();
    }
}

TEST_F(Jvp2DiagnosticsPageTest, TheCountersShowTheDeviceValues) {
    m_page->OnSetActive();
    EXPECT_EQ(Control<QLineEdit>(1012)->text(), QStringLiteral("123456"));
    EXPECT_EQ(Control<QLineEdit>(1078)->text(), QStringLiteral("7200"));
}

TEST_F(Jvp2DiagnosticsPageTest, ViewGraphAndDiagnosticReportOpenTheProgramsGraph) {
    RunTest(1041, "jvp2-diagnostics-step.png");
    // View Diagnostic Graph: the step test's curves in slot 0, the comparison slots empty.
    GraphSeen viewed;
    SeeGraph(viewed, "jvp2-diagnostics-graph.png");
    auto* view = Control<QPushButton>(1167);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isEnabled());
    view->click();
    EXPECT_EQ(viewed.title, QStringLiteral("Diagnostic Graph"));
    EXPECT_EQ(viewed.points, (std::vector<int>{21, 21, 0, 0, 0, 0}));
    EXPECT_TRUE(viewed.printEnabled);
    // Diagnostic Report: the same graph in report mode, its buttons held until it has run.
    GraphSeen report;
    SeeGraph(report);
    m_page->OnCommand(32841);
    EXPECT_EQ(report.title, QStringLiteral("Diagnostic Graph"));
    EXPECT_FALSE(report.printEnabled);
    EXPECT_EQ(m_modal.Records().size(), 3U);
    EXPECT_EQ(m_modal.Unexpected(), 0);
    for (const auto& box : m_notifier.Boxes()) {
        EXPECT_EQ(box.text.find("not available"), std::string::npos) << box.text;
    }
}

}  // namespace
}  // namespace kv::jvp2::diagnostics_page_test
