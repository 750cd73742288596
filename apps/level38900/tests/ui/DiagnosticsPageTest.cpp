// Orlent 38900's Transmitter Diagnostics page in the running sheet through the real server on the
// simulated line: the SG meter poll while the page is shown (screenshot), the sweep end to end
// with its graph (screenshot), the Detail Diagnostics dialog and the record picker (screenshots),
// and the graph's rescaling from its edits.

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <memory>

#include "LevelLineFixture.h"
#include "Screenshots.h"
#include "diag/CL1Diag.h"
#include "diag/CL1DiagDetailDlg.h"
#include "diag/LevelDiagFile.h"
#include "diag/SweepGraph.h"
#include "diagnostics/CDiagGraphDlg.h"
#include "diagnostics/CPickDiagDataDlg.h"
#include "diagnostics/DgnFile.h"
#include "diagnostics/DiagGraphWidget.h"
#include "diagnostics/DiagnosticsState.h"
#include "diagnostics/GraphDialogWindows.h"
#include "diagnostics/HartDiagDevice.h"
#include "monitor/LevelMonitorPage.h"
#include "procedure/RunningProcedureModel.h"
#include "settings/ProductSettings.h"
#include "sheet/LevelPages.h"
#include "sheet/LevelSheet.h"
#include "sheet/LevelSheetLink.h"
#include "ui/IndicatorLamp.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::level38900::diagnostics_page_test {
namespace {

// Runs the Transmitter Diagnostics page inside a live sheet and follows its work from the wire to
// the screen. OpenSheet joins the pages, the link and the sheet on top of a simulated device in
// mode 0, and TearDown takes them apart in reverse. The meter tests count commands on the wire to
// see whether polling runs, pauses or stops, so they clear the log before each count. The sweep
// goes through scripted dialogs and leaves its readings in process-wide series. The graph, detail
// and picker dialogs are also built directly, without the page's buttons.
constexpr int kWaitMs = 60000;

// The picture is a by-product: the result of save is not checked, so a picture that cannot be
// written does not fail the test.
void SaveShot(QWidget& widget, const char* name) {
    const QString folder = kv::ui::test::ArtifactsDir(QStringLiteral("level38900"));
    QDir().mkpath(folder);
    kv::ui::test::Render(widget, 1.0).save(folder + QStringLiteral("/%1.png").arg(name));
}

// The sheet is built on the pages and the link, and the link on the pages, so the order of
// creation and destruction matters here.
class DiagnosticsPageTest : public test::LevelLineTest {
protected:
    void OpenSheet() {
        ASSERT_NO_FATAL_FAILURE(StartLevel({}, false));
        // Settings go to a file in the test's own folder, so no test reads or changes the real
        // ones; TearDown sets the path back to empty.
        kv::devframework::SetSettingsPath(m_folder.Path() / "data" / "KVSettings.ini");
        // The diagnostics state is shared by the whole process, so it is reset before the title is
        // put in. The picker test later finds this title as the caption of its message.
        kv::appkit::ResetDiagnostics();
        kv::appkit::Diagnostics().context.appTitle = kLevelTitle;
        // The mode is set on both sides, in the simulated device and in the program's stored
        // value, so the page can be edited at once without waiting for a mode poll.
        m_line.EditDevice(0, [this](kv::hartsim::SimDevice&) { m_level->SetModeLocally(0); });
        SetLevelByte("Device Mode", 0);
        m_pages = std::make_unique<LevelPages>();
        m_link = std::make_unique<LevelSheetLink>(*m_pages);
        m_monitor = new LevelMonitorPage(*m_link);
        m_pages->Install(LevelPage::Monitor, m_monitor);
        m_page = InstallLevelDiagnosticsPage(*m_pages);
        kv::appkit::SheetOptions options;
        options.showHelp = [this](int topic) { m_helpTopics.push_back(topic); };
        m_sheet =
            std::make_unique<LevelSheet>("Orlent 38900 - ", *m_pages, *m_link, std::move(options));
        // Attach needs the finished sheet and the monitor's model, so it comes after both are
        // built and before Create.
        m_link->Attach(*m_sheet, m_monitor->Model());
        m_sheet->resize(900, 760);
        // Qt reports a control as visible only when its window is shown too, so the visibility
        // checks rely on this call.
        m_sheet->show();
        m_sheet->Create();
    }
    // The sheet goes first, then the link, then the pages, so nothing is destroyed while an object
    // built on it still exists. The sweep series and the settings path outlive the fixture and are
    // cleared by hand, before the base class ends the line.
    void TearDown() override {
        m_sheet.reset();
        m_link.reset();
        m_pages.reset();
        SetSweepSeries({});
        kv::devframework::SetSettingsPath({});
        test::LevelLineTest::TearDown();
    }
    // Counts from the last ClearWire on, so a test must clear the log at the moment its count is
    // meant to begin.
    int CountOf(int command) {
        const std::vector<int> commands = Commands();
        return static_cast<int>(std::count(commands.begin(), commands.end(), command));
    }
    QString Text(int control) const {
        const auto* edit = qobject_cast<QLineEdit*>(m_page->Control(control));
        return edit != nullptr ? edit->text() : QStringLiteral("<none>");
    }
    // Also false for a control whose page is not the active one, so the page has to be shown
    // before this says anything about the control itself.
    bool Visible(int control) const { return m_page->Control(control)->isVisible(); }

    std::unique_ptr<LevelPages> m_pages;
    std::unique_ptr<LevelSheetLink> m_link;
    std::unique_ptr<LevelSheet> m_sheet;
    LevelMonitorPage* m_monitor = nullptr;
    CL1Diag* m_page = nullptr;
    std::vector<int> m_helpTopics;
};

TEST_F(DiagnosticsPageTest, ThePagesHelpCommandOpensContext11AndTheSheetsHelpTopic98) {
    ASSERT_NO_FATAL_FAILURE(OpenSheet());
    m_sheet->SetActivePage(m_page);
    m_page->OnHelp();
    EXPECT_EQ(m_helpTopics, std::vector<int>{11});
    // Cleared so that the second check sees only the topic of the sheet's button, which differs
    // from the page's own 11.
    m_helpTopics.clear();
    m_sheet->GetButton(kv::ui::PropertySheet::Button::Help)->click();
    EXPECT_EQ(m_helpTopics, std::vector<int>{kDiagnosticsHelp});
}

TEST_F(DiagnosticsPageTest, MeterPollRunsOnlyWhileThePageIsShown) {
    ASSERT_NO_FATAL_FAILURE(OpenSheet());
    m_line.EditDevice(0, [this](kv::hartsim::SimDevice&) { m_level->SetSgMeterRange(0, 1000); });
    m_sheet->SetActivePage(m_page);
    // Checked first because the meter needs the page in its editing state; otherwise a failure
    // further down would be hard to place.
    ASSERT_TRUE(m_page->Model().Editing());
    ClearWire();
    m_page->OnSgMeter();
    ASSERT_TRUE(m_page->Model().MeterOn()) << ::testing::PrintToString(BoxTexts());
    // Two reads show that the poll repeats, where one could be just the first read. The wait ends
    // as soon as the condition holds, so the long limit costs time only on failure.
    ASSERT_TRUE(QTest::qWaitFor([this] { return CountOf(151) >= 2; }, kWaitMs));
    // A reply on the wire and its text on the page are separate steps, so the text gets a wait of
    // its own.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Text(diag_ctl::kSgMeter).isEmpty(); }, kWaitMs));
    EXPECT_TRUE(Text(diag_ctl::kSgMeter).contains('.'));
    EXPECT_TRUE(static_cast<kv::ui::IndicatorLamp*>(m_page->Control(1031))->IsLit());
    EXPECT_FALSE(Visible(1115)) << "Save Diag. waits for a sweep";
    SaveShot(*m_sheet, "level-diagnostics-meter");

    // Another page: the poll pauses (at most a pass already running).
    m_sheet->SetActivePage(m_monitor);
    ClearWire();
    // The mode poll serves as the clock: after two 249s enough time has passed for a running meter
    // poll to show up as more than one 151.
    ASSERT_TRUE(QTest::qWaitFor([this] { return CountOf(249) >= 2; }, kWaitMs));
    EXPECT_LE(CountOf(151), 1);
    // Back: it goes on.
    m_sheet->SetActivePage(m_page);
    ClearWire();
    EXPECT_TRUE(QTest::qWaitFor([this] { return CountOf(151) >= 2; }, kWaitMs));

    // Leaving setup mode switches the check off.
    m_link->DeviceLeftSetup();
    EXPECT_FALSE(m_page->Model().MeterOn());
    EXPECT_FALSE(static_cast<kv::ui::IndicatorLamp*>(m_page->Control(1031))->IsLit());
    EXPECT_TRUE(Text(diag_ctl::kSgMeter).isEmpty());
    EXPECT_FALSE(m_page->Control(1033)->isEnabled());
    // At most a pass already running reads 151 after this; two mode polls show the check off.
    ClearWire();
    ASSERT_TRUE(QTest::qWaitFor([this] { return CountOf(249) >= 2; }, kWaitMs));
    EXPECT_LE(CountOf(151), 1);
}

TEST_F(DiagnosticsPageTest, SweepEndToEndShowsTheGraph) {
    ASSERT_NO_FATAL_FAILURE(OpenSheet());
    m_sheet->SetActivePage(m_page);
    kv::ui::ScriptedModalRunner runner;
    // The Running Procedure dialog runs for real; the graph is looked at, then closed.
    runner.QueueResult(IDOK, [](QDialog& dialog) { dialog.exec(); });
    int drawn = -1;
    kv::appkit::GraphWindow window;
    runner.QueueResult(IDOK, [&](QDialog& dialog) {
        auto& graph = static_cast<kv::appkit::CDiagGraphDlg&>(dialog);
        // Copied out while the graph dialog is open, for comparison with the series once OnAoSweep
        // has returned.
        drawn = graph.Graph().CurvePointCount(0);
        window = graph.Graph().Window();
        dialog.show();
        SaveShot(dialog, "level-sweep-graph");
    });
    // The sweep asks before it starts, so the answer must already be waiting.
    m_notifier.QueueAnswer(IDYES);
    static_cast<QLineEdit*>(m_page->Control(diag_ctl::kIncrement))->setText(QStringLiteral("2"));
    m_page->OnAoSweep();
    ASSERT_EQ(runner.Records().size(), 2U) << ::testing::PrintToString(BoxTexts());
    EXPECT_FALSE(kv::appkit::g_sweepSetpoints.empty());
    EXPECT_EQ(kv::appkit::g_sweepSetpoints.size(), kv::appkit::g_sweepReadbacks.size());
    EXPECT_EQ(drawn, static_cast<int>(kv::appkit::g_sweepSetpoints.size()));
    // The setpoints lie along the x axis, so the left edge of the window is the smallest of them.
    EXPECT_FLOAT_EQ(window.xLow, *std::min_element(kv::appkit::g_sweepSetpoints.begin(),
                                                   kv::appkit::g_sweepSetpoints.end()));
    EXPECT_TRUE(Visible(1115));
    EXPECT_TRUE(Visible(1114));

    // A cancelled sweep hides them again.
    runner.QueueResult(IDCANCEL);
    m_notifier.QueueAnswer(IDYES);
    m_page->OnAoSweep();
    EXPECT_FALSE(Visible(1115));
    EXPECT_FALSE(Visible(1114));
    EXPECT_EQ(runner.Unexpected(), 0);
}

TEST_F(DiagnosticsPageTest, GraphDrawsTheFirstPairAndRescalesFromItsEdits) {
    ASSERT_NO_FATAL_FAILURE(OpenSheet());
    kv::appkit::HartDiagDevice device;
    kv::appkit::GraphDialogWindows dialogs(nullptr, device);
    // The pairs are chosen to tell drawing from scaling. The first starts at x = 4 and peaks at
    // 12.1, the second starts at x = 2 and peaks at 22, so a window from 2 up to 22 can only come
    // from using both.
    const kv::appkit::DiagCurveSet series{{4, 8, 12}, {4.1F, 8.2F, 12.1F}, {2, 20}, {1, 22}};
    kv::appkit::DiagGraphOptions options;
    options.title = "TANK1";
    // Holds the series by reference, so the series must outlive the dialog; being declared earlier
    // in the same scope ensures that.
    options.draw = [&series](kv::appkit::DiagGraphSurface& surface) {
        return DrawSweep(surface, series, "AO (mA)", "AO Read back (mA)");
    };
    kv::appkit::CDiagGraphDlg dialog(nullptr, device, dialogs, options);
    ASSERT_TRUE(dialog.Initialise());
    dialog.show();
    EXPECT_EQ(dialog.Graph().CurvePointCount(0), 3);
    EXPECT_EQ(dialog.Graph().CurvePointCount(2), 0) << "the second pair is not drawn";
    EXPECT_FLOAT_EQ(dialog.Graph().Window().xLow, 2.0F) << "but widens the extent";
    EXPECT_FLOAT_EQ(dialog.Graph().Window().yHigh, 22.0F);
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("idc1260"))->isVisible(), false)
        << "no export";
    auto* xLow = dialog.findChild<QLineEdit*>(QStringLiteral("idc1021"));
    ASSERT_NE(xLow, nullptr);
    EXPECT_EQ(xLow->text(), QStringLiteral("2")) << "the edits show the scaled window";
    xLow->setText(QStringLiteral("6"));
    // setText moves no focus, so the handler that takes over the edits is called directly.
    dialog.OnKillFocusRange();
    EXPECT_FLOAT_EQ(dialog.Graph().Window().xLow, 6.0F);
}

TEST_F(DiagnosticsPageTest, DetailShowsTheHistogram) {
    ASSERT_NO_FATAL_FAILURE(OpenSheet());
    CL1DiagDetailDlg dialog;
    ASSERT_TRUE(dialog.Initialise());
    dialog.show();
    int total = 0;
    for (const int id : CL1DiagDetailDlg::kBarIds) {
        auto* bar = dialog.findChild<QProgressBar*>(kv::dialogs::ControlName(id));
        ASSERT_NE(bar, nullptr);
        // The bars are read as shares of one whole, so together they may not exceed 100.
        total += bar->value();
    }
    EXPECT_LE(total, 100);
    SaveShot(dialog, "level-detail");

    // A read that fails closes it before it shows.
    m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 1.0);
    // With no reply to its read, Open gives Cancel without showing the dialog, and exactly one
    // message reports the failure.
    CL1DiagDetailDlg failing;
    EXPECT_EQ(failing.Open(), IDCANCEL);
    m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 0.0);
    EXPECT_FALSE(failing.isVisible());
    EXPECT_EQ(BoxTexts().size(), 1U);
}

TEST_F(DiagnosticsPageTest, PickerListsSweepRecords) {
    ASSERT_NO_FATAL_FAILURE(OpenSheet());
    const std::string path = (m_folder.Path() / "picker.dgn").string();
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is opened for reading. Its header carries the tag TANK1 and the number 12345 that are passed
    // below, and the two records differ in length and values so that they can be told apart.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << "WLQ1.0  WLQ DATA   TANK1 0012345 7/ 3/2014  9: 5\r\n"
           "SWEEP     7/ 3/2014  9: 6\r\n    4.00\t    8.00\t\r\n    4.01\t    8.02\t\r\n\r\n\r\n"
           "SWEEP     7/ 4/2014 10:15\r\n    4.00\t\r\n    4.03\t\r\n\r\n\r\n";
    kv::appkit::DgnFile file;
    std::string chosen;
    std::string fileTag;
    // Stands in for the file dialog and answers each request with the same path.
    struct OneFile final : kv::appkit::DgnFileChooser {
        std::string path;
        std::optional<std::string> Choose(const kv::appkit::DgnDialogRequest&) override {
            return path;
        }
    } chooser;
    chooser.path = path;
    ASSERT_EQ(SaveDiagnosticData(file, false, chooser, chosen, fileTag, "TANK1", 12345), 1);
    kv::appkit::CPickDiagDataDlg dialog(file, kSweepKindFilter, "", kv::appkit::DgnFileKind::Other,
                                        LevelPickOptions());
    dialog.show();
    auto* list = dialog.findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("SWEEP     7/ 4/2014 10:15"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Pick Diagnostic Data"));
    list->setCurrentRow(0);
    dialog.adjustSize();
    // Lets pending layout and paint events run, so that the picture shows the adjusted size.
    QCoreApplication::processEvents();
    SaveShot(dialog, "level-picker");
    // Qt keeps the current row and the selection apart, so both are cleared to make sure that
    // nothing is chosen.
    list->setCurrentRow(-1);
    // OK without a choice: the message, the dialog stays.
    list->clearSelection();
    dialog.findChild<QPushButton*>(QStringLiteral("idc1"))->click();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_EQ(BoxTexts().back(), kNoSelectionMade);
    EXPECT_EQ(m_notifier.Boxes().back().caption, kLevelTitle);
    // A double click loads that record at once.
    list->setCurrentRow(1);
    emit list->itemDoubleClicked(list->item(1));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), IDOK);
    ASSERT_EQ(dialog.Model().Chosen().size(), 1U);
    // 4.03 occurs only in the second record, which proves that the double-clicked one was loaded.
    EXPECT_EQ(dialog.Model().Chosen().front().curves.A2, std::vector<float>{4.03F});
}

}  // namespace
}  // namespace kv::level38900::diagnostics_page_test
