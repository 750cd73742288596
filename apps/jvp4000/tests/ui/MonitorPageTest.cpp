/*
 * Drives the Monitor page inside the program's real sheet, with an offline device and a recording
 * server in place of a live line. The fixture builds shell state, device variables and sheet in
 * that order, and the tests then write variables by name, ask the page or its model to refresh,
 * and read the result back from widgets found by object name. Message boxes and modal dialogs are
 * scripted: answers are queued before the action that opens them, because that action does not
 * return until the dialog has closed. The shell, the server pointer and the device are
 * process-wide, so each test sets them up and tears them down again.
 */
#include "monitor/MonitorPage.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "DeviceTestEnvironment.h"
#include "JvpTestSupport.h"
#include "RecordingHartServer.h"
#include "Screenshots.h"
#include "device/CHartDevice.h"
#include "diagnostics/JvpDiagnosticsHost.h"
#include "helpers/UnitsCode.h"
#include "io/ProcessHartIO.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/MonitorModel.h"
#include "overview/OverviewMenu.h"
#include "report/JvpReport.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"
#include "setup/CSetupWizardDlg.h"
#include "sheet/JvpSheet.h"
#include "sheet/MainSheet.h"
#include "sheet/ShellState.h"
#include "trend/CQ2TrendDetached.h"
#include "trend/CTrendPage.h"
#include "trend/TrendGlobals.h"
#include "ui/HorizontalScale.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::jvp4000::monitor_page_test {
namespace {

using kv::appkit::Shell;
using test::SetJvpByte;

// Passes the address of the local copy with a count of 1, so exactly one float is written. This
// changes the variable alone; tests that check a widget afterwards call the model or the page to
// have it redrawn.
void SetMonitorFloat(const char* name, float value) {
    test::JvpVariable(name)->SetValue(&value, 1);
}

// The program's sheet over its Monitor page, offline, with the recording server.
class MonitorPageTest : public ::testing::Test {
protected:
    // The shell is reset before its reference is taken and before pointers to its fields are
    // registered. Mode, user level, device identity and options are filled in before the sheet is
    // created, so the pages start on a complete device. A fatal failure here makes the framework
    // skip the test body, so tests may use m_sheet and m_page without checking them.
    void SetUp() override {
        kv::appkit::ResetShell();
        ASSERT_NO_FATAL_FAILURE(test::LoadOfflineJvpDevice());
        kv::devframework::SetProcessHartIO(m_server.Get());
        kv::appkit::ShellState& g = Shell();
        kv::devframework::RegisterApplication(
            {"JVP4000", kJvpTitle, &g.frameworkGlobals, &g.boundValues, CKvLogging::Instance()});
        Shell().offlineMode = 1;
        Shell().launch.userLevel = 9;
        Shell().deviceName = "JVp4000";
        Shell().sheetTitle = "Orlent JVp4000 - Offline ";
        SetJvpByte("MfgID", kJvpMfgId);
        SetJvpByte("DeviceType", kJvpDeviceType);
        // The first byte becomes 7 and the other 15 are zero-initialised. The whole array is
        // written, so no option bytes from an earlier state remain.
        std::uint8_t options[16] = {0x07};
        test::JvpVariable("OptionConfig")->SetValue(options, 16);
        m_sheet = CreateJvpSheet(m_pages, [this](int topic) { m_helpTopics.push_back(topic); });
        ASSERT_NE(m_sheet, nullptr);
        m_sheet->resize(820, 600);
        m_sheet->Create();
        m_sheet->show();
        // The Monitor's start is a queued call.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
        // The cast gives null if page 0 is some other type, and the assertion below then stops the
        // test before anything uses the pointer.
        m_page = qobject_cast<MonitorPage*>(m_sheet->GetPage(0));
        ASSERT_NE(m_page, nullptr);
    }
    // The sheet goes first, while the server and the device its pages work with still exist. The
    // global server pointer is cleared before the m_server member lets go of its object, and
    // objects waiting in deleteLater are destroyed before the device instance is.
    void TearDown() override {
        m_sheet.reset();
        kv::devframework::SetProcessHartIO(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CHartDevice::DestroyInstance();
    }

    // Joins the recorded box texts for failure messages. Two boxes "A" and "B" give "A|B|", and no
    // boxes give an empty string.
    std::string Boxes() const {
        std::string texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts += box.text + "|";
        }
        return texts;
    }
    // Renders the whole sheet, not just the page, as a PNG in the artifacts folder. The folder is
    // created first because saving an image does not create directories. A failed save fails the
    // test but lets it run on.
    void Shot(const char* name) {
        const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("jvp4000"));
        QDir().mkpath(dir);
        EXPECT_TRUE(kv::ui::test::Render(*m_sheet, 1.0)
                        .save(dir + QStringLiteral("/") + QString::fromUtf8(name) +
                              QStringLiteral(".png")));
    }
    // The sheet's trend page, made active (its dialog is created on the first activation).
    kv::appkit::CTrendPage* ActiveTrendPage() {
        EXPECT_TRUE(m_sheet->SetActivePage(1));
        QCoreApplication::processEvents();
        // Null if page 1 is not a trend page, which is why callers assert the result before using
        // it.
        return qobject_cast<kv::appkit::CTrendPage*>(m_sheet->GetPage(1));
    }
    // A point of the trend's plot at fractions of its width and height.
    static QPoint PlotPoint(const kv::appkit::CTrendPage& trend, double x, double y) {
        // Fractions are measured from the top left corner, so a larger y lies lower on the screen.
        // With left 100 and right 300, x = 0.5 gives 100 + 200 * 0.5 = 200; the offset is cut to a
        // whole pixel.
        const kv::appkit::TrendRect r = trend.Model().Chart().GetPlotRect();
        return {r.left + static_cast<int>((r.right - r.left) * x),
                r.top + static_cast<int>((r.bottom - r.top) * y)};
    }
    // Y Low and Y High as the page shows them.
    static QString YEdits(const kv::appkit::CTrendPage& trend) {
        // The two edits are joined as "low..high", for example "0.00..100.00", so one comparison
        // covers both. If either edit is missing the result is "(none)", which matches no real
        // range.
        const auto* low = trend.findChild<QLineEdit*>(QStringLiteral("edit1019"));
        const auto* high = trend.findChild<QLineEdit*>(QStringLiteral("edit1020"));
        return low != nullptr && high != nullptr ? low->text() + QStringLiteral("..") + high->text()
                                                 : QStringLiteral("(none)");
    }
    // The user zooms the value axis with a band over the middle of the plot.
    static void ZoomTrend(kv::appkit::CTrendPage& trend) {
        // The press is at a quarter of the height and the release at three quarters, both at half
        // the width, so the band covers the middle half of the value axis. Callers compare the
        // range afterwards to make sure the zoom took effect.
        QTest::mousePress(&trend, Qt::LeftButton, {}, PlotPoint(trend, 0.5, 0.25));
        QTest::mouseRelease(&trend, Qt::LeftButton, {}, PlotPoint(trend, 0.5, 0.75));
    }
    // A missing edit yields "(none)", so a renamed field shows up as a readable mismatch instead
    // of a null dereference.
    QString Field(const char* name) {
        auto* edit = m_page->findChild<QLineEdit*>(QString::fromUtf8(name));
        return edit != nullptr ? edit->text() : QStringLiteral("(none)");
    }

    // Members are destroyed in reverse order, so the notifier, the server and the page set all
    // outlive the sheet even when TearDown has not reset it.
    kv::platform::ScriptedNotifier m_notifier;
    KvComPtr<kv::launcher::test::RecordingHartServer> m_server =
        KvComPtr<kv::launcher::test::RecordingHartServer>::Adopt(
            new kv::launcher::test::RecordingHartServer());
    JvpPages m_pages{&MakeMonitorPage};
    std::unique_ptr<kv::appkit::MainSheet> m_sheet;
    // Not owned: it points at the sheet's page 0 and is dangling once m_sheet has been reset.
    MonitorPage* m_page = nullptr;
    // Filled by the help callback handed to CreateJvpSheet, one entry for each help request, in
    // order.
    std::vector<int> m_helpTopics;
};

TEST_F(MonitorPageTest, AnOfflineStartShowsManualAndAddsThePages) {
    EXPECT_EQ(m_sheet->StatusText()->text(), QStringLiteral("Manual"));
    // The count holds only after the queued start has run, which is why SetUp turns the event loop
    // several times before a test begins.
    EXPECT_EQ(m_sheet->GetPageCount(), 6);
    EXPECT_TRUE(m_notifier.Boxes().empty()) << Boxes();
    EXPECT_NE(m_pages.MonitorModes(), nullptr) << "the sheet's mode button reaches the page";
}

// The signal of 12 lies halfway between 4 and 20: (12 - 4) / (20 - 4) = 50 %, the figure expected
// in both setpoint fields. No manual setpoint is written here, so the second one has to come from
// the signal.
TEST_F(MonitorPageTest, ShowsTheValuesAndTheModes) {
    SetJvpByte("Device Mode", 3);
    SetJvpByte("Device Submode", 0);
    SetMonitorFloat("Position", 42.25F);
    SetMonitorFloat("Signal", 12.0F);
    SetMonitorFloat("Low Signal", 4.0F);
    SetMonitorFloat("High Signal", 20.0F);
    SetJvpByte("Air Action", 1);
    m_page->Model().ShowDeviceMode(kShowNormal);
    m_page->Model().RefreshMonitorValues();

    EXPECT_EQ(m_sheet->StatusText()->text(), QStringLiteral("Normal"));
    // 42.25 is exact in binary, so one decimal is a true tie, and the page is expected to show
    // 42.2, not 42.3.
    EXPECT_EQ(Field("position"), QStringLiteral("42.2"));
    EXPECT_EQ(Field("signal"), QStringLiteral("12.00"));
    EXPECT_EQ(Field("signalSetpoint"), QStringLiteral("50.0"));
    EXPECT_EQ(Field("setpoint"), QStringLiteral("50.0")) << "in Normal the setpoint follows";
    Shot("monitor_normal");

    // The submode adds to the mode text: mode 0 with 0x80 must show both parts, joined by a slash.
    SetJvpByte("Device Mode", 0);
    SetJvpByte("Device Submode", 0x80);
    m_page->Model().ShowModeAfterChange(kShowSetup);
    EXPECT_EQ(m_sheet->StatusText()->text(), QStringLiteral("Setup / Marginal Power"));
    Shot("monitor_setup_marginal");

    // The variables still hold the setup values from above, so the communication text must come
    // from the argument, not from the device mode.
    m_page->Model().ShowDeviceMode(kShowNoComm);
    EXPECT_EQ(m_sheet->StatusText()->text(),
              QString::fromUtf8(kv::rc::ProgramText("sQ2MON6").data()));
    Shot("monitor_comm_lost");
}

TEST_F(MonitorPageTest, TheConsoleShowsTheAnswer) {
    SetJvpByte("Device Mode", 0);
    // 6 has two bits set, 2 and 4, and the expected answer has two lines. A decoder that compared
    // the submode as one value would miss this case.
    SetJvpByte("Device Submode", 6);
    auto* lines = m_page->findChild<QComboBox*>(QStringLiteral("consoleLines"));
    ASSERT_NE(lines, nullptr);
    // In a combo box that is not editable this selects the entry with exactly this text and leaves
    // the selection alone if there is none, so the string must match the list.
    lines->setCurrentText(QStringLiteral("249 Read Operating Mode"));

    m_page->OnSendCmd();

    auto* response = m_page->findChild<QPlainTextEdit*>(QStringLiteral("consoleResponse"));
    ASSERT_NE(response, nullptr);
    // Carriage returns and outer blanks are stripped, so the comparison covers the words and the
    // line break between them, not the console's line-ending style.
    EXPECT_EQ(response->toPlainText().remove(QLatin1Char('\r')).trimmed(),
              QStringLiteral("Failsafe\nDevice Failure"))
        << Boxes();
    Shot("monitor_console");
}

TEST_F(MonitorPageTest, TheTrendPageShowsThePositionersChannels) {
    SetJvpByte("Device Mode", 1);
    SetMonitorFloat("Position", 42.0F);
    SetMonitorFloat("Signal", 12.0F);
    SetMonitorFloat("Low Signal", 4.0F);
    SetMonitorFloat("High Signal", 20.0F);
    SetMonitorFloat("Manual Setpoint", 40.0F);
    ASSERT_TRUE(m_sheet->SetActivePage(1));
    // Each round refreshes the monitor values and then lets queued events run, so the picture is
    // taken after several updates with the trend page in front.
    for (int i = 0; i < 3; ++i) {
        m_page->Model().RefreshMonitorValues();
        QCoreApplication::processEvents();
    }

    EXPECT_EQ(m_sheet->GetPage(1)->Caption(), QStringLiteral("Trend"));
    Shot("trend");
}

// One row of the scale test: the device state and user level to set, then the two results to
// expect.
struct TrendScaleCase {
    const char* name;
    std::uint8_t mode;
    std::uint8_t submode;
    int level;
    // Whether the scale should let the user drag its pointers, checked separately from whether a
    // released value is written.
    bool movable;
    float manualAfterRelease;  // "Manual Setpoint" after the pointer is let go at 50 %
};

TEST_F(MonitorPageTest, TheTrendScaleFollowsTheMonitorAndMovesTheSetpointOnlyInManualOrSetup) {
    SetJvpByte("Device Mode", 1);
    SetJvpByte("Pressure Units", 7);
    SetMonitorFloat("Position", 42.0F);
    SetMonitorFloat("Manual Setpoint", 40.0F);
    kv::appkit::CTrendPage* trend = ActiveTrendPage();
    ASSERT_NE(trend, nullptr);
    auto* scale = trend->findChild<kv::ui::HorizontalScale*>(QStringLiteral("scale1014"));
    ASSERT_NE(scale, nullptr);
    // One refresh feeds both parts of the scale: the position 42 becomes its value and the manual
    // setpoint 40 becomes pointer 0. The differing numbers would expose a swap.
    m_page->Model().RefreshMonitorValues();
    ASSERT_TRUE(scale->Value().has_value());
    EXPECT_DOUBLE_EQ(*scale->Value(), 42.0);
    EXPECT_DOUBLE_EQ(scale->Pointer(0), 40.0);

    const TrendScaleCase cases[] = {
        {"manual", 1, 0, 1, true, 50.0F},
        // The pointer cannot be moved here; a value that still arrives is written as in Manual.
        {"manual at level 0", 1, 0, 0, false, 50.0F},
        {"setup", 0, 0, 1, true, 50.0F},
        {"setup in fail-safe", 0, 2, 9, false, 50.0F},
        {"normal", 3, 0, 9, false, 40.0F},
    };
    for (const TrendScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetJvpByte("Device Mode", c.mode);
        SetJvpByte("Device Submode", c.submode);
        // Back to 40 for each row, since an earlier row leaves 50 behind. Without this the
        // "normal" row could not tell a refused write from an old one.
        SetMonitorFloat("Manual Setpoint", 40.0F);
        Shell().launch.userLevel = c.level;
        // The mode and level were changed directly in the variables and the shell, so the page is
        // told to update before the drag permission is read.
        trend->UpdateTagAndUnits();
        EXPECT_EQ(scale->PointersDraggable(), c.movable);

        // Emitting the signal skips the widget's own drag handling, so the page's handler also
        // gets 50 in rows where dragging is off. In Normal the handler must leave 40 in place; in
        // the other rows 50 is written.
        emit scale->PointerReleased(0, 50.0);

        EXPECT_FLOAT_EQ(test::JvpVariable("Manual Setpoint")->operator float(),
                        c.manualAfterRelease);
    }
    EXPECT_TRUE(m_notifier.Boxes().empty()) << Boxes();
}

TEST_F(MonitorPageTest, ADoubleClickInTheTrendPlotSetsYTo0And100) {
    SetJvpByte("Pressure Units", 7);
    kv::appkit::CTrendPage* trend = ActiveTrendPage();
    ASSERT_NE(trend, nullptr);
    EXPECT_EQ(YEdits(*trend), QStringLiteral("0.00..100.00"));
    ZoomTrend(*trend);
    // Fatal, because without a changed range the double click would have nothing to restore and
    // the checks below would pass for no reason.
    ASSERT_NE(YEdits(*trend), QStringLiteral("0.00..100.00")) << "the band zoomed";

    QTest::mouseDClick(trend, Qt::LeftButton, {}, PlotPoint(*trend, 0.5, 0.5));

    EXPECT_EQ(YEdits(*trend), QStringLiteral("0.00..100.00"));
    // The model's range is checked as well as the edits, so a reset that touched just the
    // displayed text would fail.
    EXPECT_EQ(trend->Model().WantedRange(), (kv::appkit::ValueRange{0.0F, 100.0F}));
}

TEST_F(MonitorPageTest, DetachAndReattachKeepTheUsersTrendRange) {
    SetJvpByte("Pressure Units", 7);
    kv::appkit::CTrendPage* trend = ActiveTrendPage();
    ASSERT_NE(trend, nullptr);
    ZoomTrend(*trend);
    const QString edits = YEdits(*trend);
    const kv::appkit::ValueRange wanted = trend->Model().WantedRange();
    // The zoomed range must differ from 0 to 100, or a reattach that fell back to that default
    // would go unnoticed.
    ASSERT_NE(wanted, (kv::appkit::ValueRange{0.0F, 100.0F}));

    m_sheet->DetachTrend();
    kv::appkit::CQ2TrendDetached* detached = kv::appkit::DetachedTrend();
    ASSERT_NE(detached, nullptr);
    detached->ReattachButton()->click();
    // Deferred deletions are sent explicitly because processEvents does not handle them. Without
    // this the detached window could still exist when the pointer is checked below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();

    ASSERT_EQ(kv::appkit::DetachedTrend(), nullptr);
    EXPECT_EQ(trend->Model().WantedRange(), wanted);
    EXPECT_EQ(YEdits(*trend), edits);
}

TEST_F(MonitorPageTest, TheTrendsPressureChannelsCarryTheUnitName) {
    // The unit, the revision and the options are set before the trend page is first activated,
    // since that is when its dialog is created. Unit code 12 is the one the labels must show as
    // kPa.
    SetJvpByte("Pressure Units", 12);
    Shell().deviceRevisionCode = 30105;
    std::uint8_t options[16] = {0x03, 0x00};
    test::JvpVariable("OptionConfig")->SetValue(options, 16);
    SetMonitorFloat("Position", 42.0F);
    SetMonitorFloat("Manual Setpoint", 40.0F);
    kv::appkit::CTrendPage* trend = ActiveTrendPage();
    ASSERT_NE(trend, nullptr);

    const auto* first = trend->findChild<QCheckBox*>(QStringLiteral("check1021"));
    const auto* second = trend->findChild<QCheckBox*>(QStringLiteral("check1022"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->text(), QStringLiteral("Pressure 1 (kPa)"));
    EXPECT_EQ(second->text(), QStringLiteral("Pressure 2 (kPa)"));
    EXPECT_TRUE(first->isEnabled() && second->isEnabled()) << "both sensors exist";
    // Enabled and visible are separate here: the boxes stay usable while hidden. The check fails
    // if either one is visible.
    EXPECT_FALSE(first->isVisible() || second->isVisible()) << "the pressures stay hidden";
    for (int i = 0; i < 4; ++i) {
        m_page->Model().RefreshMonitorValues();
        QCoreApplication::processEvents();
    }
    m_sheet->resize(920, 600);  // the trend page is wider than the Monitor
    QCoreApplication::processEvents();
    Shot("trend_pressure_labels");
}

TEST_F(MonitorPageTest, TheDiagnosticsHostReachesTheMonitorAndTheSheet) {
    std::vector<kv::appkit::DiagTestTask> runs;
    // The page and the sheet are passed as functions, so the host can ask for them at each use.
    // The runner notes the task and succeeds for the ramp alone, which gives RunTest one true and
    // one false result to pass on.
    JvpDiagnosticsHost host({[this] { return m_page; }, [this] { return m_sheet.get(); },
                             [&](const kv::appkit::DiagTestRequest& test) {
                                 runs.push_back(test.task);
                                 return test.task == kv::appkit::DiagTestTask::RampTest;
                             }});

    // Around the ramp the Monitor's refresh timer stops and starts again.
    host.SetRefreshTimer(false);
    EXPECT_FALSE(m_page->IsTimerActive(kPollTimer));
    host.SetRefreshTimer(true);
    EXPECT_TRUE(m_page->IsTimerActive(kPollTimer));

    kv::appkit::DiagTestRequest ramp;
    ramp.task = kv::appkit::DiagTestTask::RampTest;
    kv::appkit::DiagTestRequest step;
    step.task = kv::appkit::DiagTestTask::StepResponse;
    EXPECT_TRUE(host.RunTest(ramp));
    EXPECT_FALSE(host.RunTest(step)) << "the runner's result";
    // Both requests must reach the runner in call order, including the one that reports failure.
    EXPECT_EQ(runs, (std::vector{ramp.task, step.task}));

    host.ShowHelp();
    EXPECT_EQ(m_helpTopics, std::vector<int>{kMonitorHelp}) << "the sheet's help: the active page";
    EXPECT_FALSE(host.TrendDetached());
    host.DetachTrend();
    EXPECT_TRUE(host.TrendDetached());
    ASSERT_NE(kv::appkit::DetachedTrend(), nullptr);
    // Reattaching is done through the window's own button, and the deferred deletion is flushed so
    // that TrendDetached can turn false again.
    kv::appkit::DetachedTrend()->ReattachButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_FALSE(host.TrendDetached());

    // Without a runner a test never reports success.
    JvpDiagnosticsHost bare({[] { return nullptr; }, [] { return nullptr; }, {}});
    EXPECT_FALSE(bare.RunTest(ramp));
    // The page and the sheet are null here, so both calls must cope with having no target. The
    // topic count stays at 1, from the help call made through the first host.
    bare.SetRefreshTimer(false);
    bare.ShowHelp();
    EXPECT_EQ(m_helpTopics.size(), 1U);
}

TEST_F(MonitorPageTest, TheProgramsDiagnosticsHostRunsTestsInTheSetupTaskRunner) {
    // This host is built from the page set the sheet was created with, so its timer and help calls
    // must arrive at the same m_page and help callback.
    JvpDiagnosticsHost host(JvpProgramDiagnostics(m_pages));
    host.SetRefreshTimer(false);
    EXPECT_FALSE(m_page->IsTimerActive(kPollTimer));
    host.SetRefreshTimer(true);
    EXPECT_TRUE(m_page->IsTimerActive(kPollTimer));
    host.ShowHelp();
    EXPECT_EQ(m_helpTopics, std::vector<int>{kMonitorHelp});

    kv::ui::ScriptedModalRunner runner;
    // Queued before RunTest, which opens the progress dialog and returns after it closes. The
    // cancelled dialog must come back as false.
    runner.QueueResult(IDCANCEL);
    kv::appkit::DiagTestRequest step;
    step.task = kv::appkit::DiagTestTask::StepResponse;
    step.completeText = "Signature Complete";
    step.failedText = "Signature Failed";
    step.start = 20.0F;
    step.end = 80.0F;
    step.time = 10;
    step.sampleRate = 10;
    EXPECT_FALSE(host.RunTest(step)) << "cancelled";
    ASSERT_EQ(runner.Records().size(), 1U);
    EXPECT_EQ(runner.Records()[0].objectName, QStringLiteral("setupProgressDialog"));
    EXPECT_EQ(runner.Records()[0].title, QStringLiteral("Diagnostics"));
}

TEST_F(MonitorPageTest, TheSetupWizardRunsItsChoicesInTheSetupTaskRunner) {
    kv::ui::ScriptedModalRunner runner;
    // The callback runs while the wizard dialog is open. The notifier's answer has to be queued
    // before OK is clicked, because the confirmation box appears inside that click.
    runner.QueueResult(IDOK, [&](QDialog& dialog) {
        dialog.findChild<QCheckBox*>(
                  kv::dialogs::ControlName(kv::appkit::CSetupWizardDlg::kIdReport))
            ->click();
        m_notifier.QueueAnswer(IDOK);  // the confirmation
        dialog.findChild<QPushButton*>(kv::dialogs::ControlName(IDOK))->click();
    });
    runner.QueueResult(IDCANCEL);

    m_page->findChild<QPushButton*>(QStringLiteral("setupWizardButton"))->click();

    // The default runner opens a second dialog after the wizard, so record 0 is the wizard and
    // record 1 the progress. No unexpected dialogs means that nothing beyond the two queued ones
    // was opened.
    ASSERT_EQ(runner.Records().size(), 2U);
    EXPECT_EQ(runner.Records()[1].objectName, QStringLiteral("setupProgressDialog"));
    EXPECT_EQ(runner.Records()[1].title, QStringLiteral("Setup Wizard"));
    EXPECT_EQ(runner.Unexpected(), 0);
}

TEST_F(MonitorPageTest, TheSetupWizardButtonHandsTheConfirmedChoicesToTheRunner) {
    std::vector<WizardRequest> runs;
    // Replaces the page's runner with one that stores the request, so no progress dialog follows
    // and the modal runner sees a single record.
    m_page->SetWizardRunner({[&](const WizardRequest& request) { runs.push_back(request); },
                             [] { return false; }, [] {}});
    SetJvpByte("Pressure Units", 6);
    // The expected label comes from the same formatter for code 6, so the test checks that the
    // dialog shows the device's unit without fixing its spelling.
    const std::string unit = kv::devframework::FormatUnitsCode(6);
    kv::ui::ScriptedModalRunner runner;
    QString shownUnit;
    runner.QueueResult(IDOK, [&](QDialog& dialog) {
        // Copied while the dialog is open, since the label belongs to the dialog and may be gone
        // once the button click below returns.
        shownUnit =
            dialog
                .findChild<QLabel*>(kv::dialogs::ControlName(kv::appkit::CSetupWizardDlg::kIdUnit))
                ->text();
        dialog
            .findChild<QCheckBox*>(kv::dialogs::ControlName(kv::appkit::CSetupWizardDlg::kIdReport))
            ->click();
        m_notifier.QueueAnswer(IDOK);  // the confirmation
        dialog.findChild<QPushButton*>(kv::dialogs::ControlName(IDOK))->click();
    });

    m_page->findChild<QPushButton*>(QStringLiteral("setupWizardButton"))->click();

    ASSERT_EQ(runner.Records().size(), 1U);
    EXPECT_EQ(runner.Records()[0].objectName, QStringLiteral("setupWizardDlg"));
    EXPECT_EQ(shownUnit.toStdString(), unit);
    ASSERT_EQ(runs.size(), 1U);
    EXPECT_TRUE(runs[0].reportAndBackup);
    // Just the report box was clicked, so the other choices must arrive as false.
    EXPECT_FALSE(runs[0].findStops || runs[0].autoTune || runs[0].setTag);

    // Cancel runs nothing.
    runner.QueueResult(IDCANCEL);
    m_page->findChild<QPushButton*>(QStringLiteral("setupWizardButton"))->click();
    EXPECT_EQ(runs.size(), 1U);
    EXPECT_EQ(runner.Unexpected(), 0);
}

}  // namespace
}  // namespace kv::jvp4000::monitor_page_test

namespace kv::jvp4000::monitor_page_test {
namespace {

// The Monitor's Report writes "Temp.rtf" from the template of [JVP4000] without a question and
// opens it with the program named there; Report Setup opens its dialog.
TEST_F(MonitorPageTest, TheReportCommandsWriteTheReportAndOpenTheSetup) {
    kv::devframework::test::TempFolder folder;
    const auto temp = folder.Path() / "tmp";
    std::filesystem::create_directories(temp);
    // Both variables are redirected before the settings path is requested and the report is
    // written, so the test works inside its temporary folder. The scoped objects must stay alive
    // until the end of the test.
    kv::devframework::test::ScopedEnvironmentVariable tmpdir("TMPDIR", temp.string());
    kv::devframework::test::ScopedEnvironmentVariable appData(
        "ORLENT_COMMON_APPDATA", (folder.Path() / "data").string());
    const auto settings = kv::devframework::GetSettingsPath();
    std::filesystem::create_directories(settings.parent_path());
    const auto templatePath = folder.Path() / "monitor.txt";
    // The unnamed stream closes at the end of this statement, so the template is completely on
    // disk before the report command reads it.
    std::ofstream(templatePath, std::ios::binary) << "Mode $$Mode, $$AirAction";
    ASSERT_TRUE(kv::platform::WritePrivateProfileString(kJvpReportSection, "Report",
                                                        templatePath.c_str(), settings));
    // /bin/true exits at once with success, so the step that opens the report starts a real
    // program without leaving a window behind.
    ASSERT_TRUE(kv::platform::WritePrivateProfileString(kJvpReportSection, "Program", "/bin/true",
                                                        settings));
    SetJvpByte("Device Mode", 3);
    SetJvpByte("Air Action", 0);

    m_page->OnCommand(kv::pallas::kCmdReport);
    std::ifstream in(temp / "Temp.rtf", std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Mode 3 fills in "Normal" and air action 0 "Air to Close". The comma after the first
    // placeholder ends its name and is kept as text.
    EXPECT_EQ(report, "Mode Normal, Air to Close");
    EXPECT_TRUE(m_notifier.Boxes().empty()) << Boxes();

    kv::ui::ScriptedModalRunner runner;
    runner.QueueResult(IDCANCEL);
    m_page->OnCommand(kv::pallas::kCmdReportSetup);
    ASSERT_EQ(runner.Records().size(), 1U);
    EXPECT_EQ(runner.Records()[0].title, QStringLiteral("Report Setup"));
}

}  // namespace
}  // namespace kv::jvp4000::monitor_page_test
