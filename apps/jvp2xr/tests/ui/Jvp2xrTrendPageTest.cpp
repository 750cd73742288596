/*
 * Drives the trend page of the JVP II XR program offline and checks what it records, draws,
 * scrolls, saves and hands to a detached window and back. The fixture binds a set of device
 * values, shows the sheet and puts a fake clock in place. Feed then changes the bound values,
 * moves the clock and calls the trend hooks, and the tests read the result from the page's model,
 * its controls and the painted colours. Dialog results and message box answers are queued before
 * the command that needs them. Closing a detached window ends in a deferred delete, which the
 * tests deliver themselves before they look at the sheet again.
 */
#include "trend/Jvp2xrTrend.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Jvp2xrOfflineSheet.h"
#include "Screenshots.h"
#include "helpers/Jvp2xrBound.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/TestClocks.h"
#include "monitor/Jvp2xrMonitorPage.h"
#include "trend/CQ2TrendDetached.h"
#include "trend/CTrendPage.h"
#include "trend/TrendFile.h"
#include "trend/TrendGlobals.h"
#include "trend/tests/TrendPageProbe.h"
#include "ui/LabelControl.h"
#include "ui/LinearControl.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::jvp2xr::trend_page_test {
namespace {

using kv::appkit::CQ2TrendDetached;
using kv::appkit::CTrendPage;
using kv::appkit::test::TrendCheck;
using kv::appkit::test::TrendEdit;
using kv::appkit::test::TrendPainted;
using kv::appkit::test::TrendPlotPoint;
using kv::appkit::test::TrendRepaint;
using namespace std::chrono_literals;

// Index of the Trend page in the sheet while it is attached at its first place; SetUp checks that
// the sheet has more pages than this.
constexpr int kTrendTab = 1;
// Channel index of Pressure 2. As the other four channels come before it, the JVP2 file test also
// uses it as the upper bound of its loop over channels 0 to 3.
constexpr int kPressure2 = 4;
// Command numbers passed straight to RunCommand, so no menu has to be opened; they must stay equal
// to the numbers the page acts on.
constexpr int kOpen = 32845;
constexpr int kSave = 32846;
constexpr int kStop = 32787;

// The program's sheet offline over its own Monitor page with the device's last values bound;
// the trend's samples come through the program's trend link on a fake clock.
class Jvp2xrTrendPageTest : public ::testing::Test {
protected:
    // The device values are bound before the sheet is shown, so the pages already find them when
    // they come up. The fake clock goes in last. If an ASSERT fails here, gtest skips the test's
    // body but still runs TearDown.
    void SetUp() override {
        test::StartOfflineProgram(*m_server);
        // What a device data file leaves.
        SetBound<std::uint8_t>("MfgID", 101);
        SetBound<std::uint8_t>("DeviceType", 202);
        SetBound<std::uint8_t>("TXRev", 3);
        Jvp2xr().boundValues.HWRev = 3;
        SetBound("LowSignal", 4.0F);
        SetBound("HighSignal", 20.0F);
        // Exactly eight bytes are copied, six characters and two blanks, and the literal's closing
        // zero is left out. The live sample test expects the label to read FV-2XR without the
        // blanks.
        std::memcpy(BoundBytes("Tag"), "FV-2XR  ", 8);
        BoundBytes("OptionConfig")[0] = 0x57;
        // With code 6 the page shows psi and a right axis from 0 to 100; a later test changes to
        // code 12 and gets kPa and 0 to 1000.
        SetBound<std::uint8_t>("PresUnits", 6);
        SetBound<std::uint8_t>("Mode", kManualMode);
        test::UseProgramMonitor(m_pages);
        m_sheet = test::ShowOfflineSheet(m_pages, 1000, 680);
        ASSERT_NE(m_sheet, nullptr);
        ASSERT_GT(m_sheet->GetPageCount(), kTrendTab);
        // The Monitor's poll would add samples of its own whenever its real timer fires during a
        // slow test: every sample here is fed.
        auto* monitor = dynamic_cast<Jvp2xrMonitorPage*>(m_sheet->GetPage(0));
        ASSERT_NE(monitor, nullptr);
        monitor->Model().StopPollTimer();
        Jvp2xr().firmwareNumber = 30105;
        m_clock = std::make_unique<kv::platform::FakeTimeSource>();
        m_scoped = std::make_unique<kv::platform::ScopedTimeSource>(*m_clock);
    }
    // The order counts: a trend window still open is put back and its deferred delete delivered
    // while the sheet exists, then the fake clock is taken out, and the sheet is closed last.
    void TearDown() override {
        kv::appkit::ReattachTrendPage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_scoped.reset();
        test::CloseOfflineSheet(m_sheet);
    }

    // Stays usable while the trend is detached: the page leaves the sheet's page list but the
    // sheet still hands it out.
    CTrendPage& Main() { return *m_sheet->MainTrendPage(); }
    // A failed ASSERT in this helper returns from the helper only; the calling test goes on.
    void OpenTrendTab() { ASSERT_TRUE(m_sheet->SetActivePage(kTrendTab)); }

    // Samples every 2 s with moving values, as the Monitor's poll delivers them.
    void Feed(int count) {
        for (int i = 0; i < count; ++i) {
            // Counts over the whole test, so a second Feed carries the curves on instead of
            // starting them again. The first sample has t = 1.
            ++m_fed;
            const float t = static_cast<float>(m_fed);
            // Swings between 20 and 80, so the curve stays inside the 0 to 100 range of the axis.
            SetBound("Pos", 50.0F + 30.0F * std::sin(t * 0.08F));
            SetBound("Pres", 18.0F + 6.0F * std::sin(t * 0.08F));
            SetBound("QV", 9.0F + 3.0F * std::cos(t * 0.05F));
            // The same curve as the position but two samples behind, which is 4 s on the fake
            // clock, so the two lines can be told apart in the pictures.
            Monitor().setpointPercent = 50.0F + 30.0F * std::sin((t - 2.0F) * 0.08F);
            Monitor().setpointSignal = 55.0F;
            // The clock moves before the sample is taken, so each sample has a later time than the
            // one before. Feed(150) therefore covers 300 s.
            m_clock->Advance(2s);
            m_pages.Hooks().trend->AddSamples();
        }
    }

    void Shot(QWidget& widget, const char* name) {
        const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("jvp2xr"));
        QDir().mkpath(dir);
        // The picture is not compared with a stored one; the check fails only if it cannot be
        // written.
        EXPECT_TRUE(kv::ui::test::Render(widget, 1.0)
                        .save(dir + QStringLiteral("/") + QString::fromUtf8(name)));
    }
    kv::platform::ScriptedNotifier m_notifier;
    KvComPtr<kv::launcher::test::RecordingHartServer> m_server =
        KvComPtr<kv::launcher::test::RecordingHartServer>::Adopt(
            new kv::launcher::test::RecordingHartServer());
    // Declared before the sheet that is shown over these pages, so it is destroyed after the
    // sheet.
    Jvp2xrPages m_pages;
    std::unique_ptr<kv::appkit::MainSheet> m_sheet;
    std::unique_ptr<kv::platform::FakeTimeSource> m_clock;
    // Refers to the fake clock, so it has to go first: TearDown resets it, and the member order
    // gives the same sequence on destruction.
    std::unique_ptr<kv::platform::ScopedTimeSource> m_scoped;
    int m_fed = 0;
};

// One case of the live sample test: the option byte to set and what the page must then show.
struct SensorLook {
    const char* name;
    // Written to the second byte of OptionConfig. In the cases below 0x00 brings both pressure
    // channels and 0x02 only one.
    std::uint8_t option1;
    const char* caption1;
    bool second;  // Pressure 2 shown, on and drawn
    const char* shot;
};

TEST_F(Jvp2xrTrendPageTest, LiveSamplesWithOneOrTwoPressureSensors) {
    const SensorLook looks[] = {
        {"dual", 0x00, "Pressure 1 (psi)", true, "xr-trend-live-dual.png"},
        {"single", 0x02, "Pressure (psi)", false, "xr-trend-live-single.png"},
    };
    for (const SensorLook& look : looks) {
        SCOPED_TRACE(look.name);
        BoundBytes("OptionConfig")[1] = look.option1;
        // Leaving for the first page and coming back activates the Trend page anew once the option
        // byte is set. Without it the second case would find the tab already open from the first.
        m_sheet->SetActivePage(0);
        OpenTrendTab();
        CTrendPage& page = Main();
        ASSERT_TRUE(page.Model().IsRecording());
        Feed(150);
        TrendRepaint(page);
        EXPECT_EQ(TrendCheck(page, 1021)->text().toStdString(), look.caption1);
        EXPECT_EQ(TrendCheck(page, 1022)->isVisible(), look.second);
        EXPECT_EQ(page.Model().ChannelOn(kPressure2), look.second);
        // Compared with the expected flag, so the single sensor case fails if this colour appears
        // anywhere. It differs from Pressure 1's pen only in its green value, 127 against 255.
        EXPECT_EQ(TrendPainted(page, QColor(0, 127, 0)), look.second) << "Pressure 2's pen";
        EXPECT_TRUE(TrendPainted(page, QColor(0, 0, 255))) << "the position's pen";
        EXPECT_TRUE(TrendPainted(page, QColor(0, 255, 0))) << "Pressure 1's pen";
        EXPECT_EQ(page.Model().Chart().AxisTitle(2), "     (psi)");
        EXPECT_EQ(page.Model().RightRange(), (kv::appkit::ValueRange{0.0F, 100.0F}));
        EXPECT_EQ(page.findChild<kv::ui::LabelControl*>(QStringLiteral("label1009"))->Caption(),
                  QStringLiteral("FV-2XR"));
        EXPECT_EQ(page.findChild<kv::ui::LabelControl*>(QStringLiteral("label1179"))->Caption(),
                  QString::fromStdString(Jvp2xr().productName));
        Shot(*m_sheet, look.shot);
    }
}

TEST_F(Jvp2xrTrendPageTest, ZoomedInAndScrolledBack) {
    OpenTrendTab();
    CTrendPage& page = Main();
    Feed(400);
    // The drag marks the new range by fractions of the plot, counted from the top. On an axis from
    // 0 to 100, a fraction of 0.2 is the value 80 and 0.7 is 30; the tolerance of 1 below allows
    // for whole pixels.
    QTest::mousePress(&page, Qt::LeftButton, {}, TrendPlotPoint(page, 0.3F, 0.2F));
    QTest::mouseMove(&page, TrendPlotPoint(page, 0.6F, 0.7F));
    QTest::mouseRelease(&page, Qt::LeftButton, {}, TrendPlotPoint(page, 0.6F, 0.7F));
    EXPECT_NEAR(page.Model().YHigh(), 80.0F, 1.0F);
    EXPECT_NEAR(page.Model().YLow(), 30.0F, 1.0F);
    EXPECT_EQ(TrendEdit(page, 1020)->text(),
              QString::asprintf("%.2f", static_cast<double>(page.Model().YHigh())));
    // The right axis reads the pressure of the same rows.
    const kv::appkit::ValueRange left = page.Model().RoundedRange();
    // Both axes have the same numbers here only because the full psi range is 0 to 100 like the
    // left one. In a unit with another full range the two would differ.
    EXPECT_FLOAT_EQ(page.Model().RightRange().min, left.min);
    EXPECT_FLOAT_EQ(page.Model().RightRange().max, left.max);
    TrendRepaint(page);
    Shot(*m_sheet, "xr-trend-zoomed.png");

    page.ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    page.ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    // One page step and one single step together go back 375 positions from 10501. A position is
    // one second, as the cursor text shows: 6 × 60 + 15 = 375.
    EXPECT_EQ(page.Model().ScrollPosition(), 10501 - 375);
    EXPECT_EQ(page.CursorText(), QStringLiteral("( Age:  0 hour, 6 minutes and 15 seconds ) ->|"));
    TrendRepaint(page);
    Shot(*m_sheet, "xr-trend-scrolled-back.png");

    // A right click in the plot resets the zoom, the edits and the right axis for the unit.
    QTest::mouseClick(&page, Qt::RightButton, {}, TrendPlotPoint(page, 0.5F, 0.5F));
    EXPECT_EQ(page.Model().WantedRange(), (kv::appkit::ValueRange{0.0F, 100.0F}));
    EXPECT_EQ(page.Model().RightRange(), (kv::appkit::ValueRange{0.0F, 100.0F}));
    EXPECT_EQ(TrendEdit(page, 1020)->text(), QStringLiteral("100.00"));
    EXPECT_EQ(TrendEdit(page, 1019)->text(), QStringLiteral("0.00"));
}

TEST_F(Jvp2xrTrendPageTest, TheConfigurePagesUnitReachesTheRightAxis) {
    OpenTrendTab();
    CTrendPage& page = Main();
    SetBound<std::uint8_t>("PresUnits", 12);
    TrendHooks& trend = *m_pages.Hooks().trend;
    // The hooks get the new unit first, and only then are the captions and the right axis brought
    // up to date from it.
    trend.SetPressureUnits(12);
    trend.UpdatePressureLabels();
    trend.ApplyPressureUnits();
    EXPECT_EQ(page.Model().Chart().AxisTitle(2), "     (kPa)");
    EXPECT_EQ(page.Model().RightRange(), (kv::appkit::ValueRange{0.0F, 1000.0F}));
    EXPECT_EQ(TrendCheck(page, 1021)->text(), QStringLiteral("Pressure 1 (kPa)"));
    EXPECT_EQ(TrendCheck(page, 1022)->text(), QStringLiteral("Pressure 2 (kPa)"));
    SetBound("Pres", 500.0F);
    SetBound("QV", 0.0F);
    m_clock->Advance(2s);
    trend.AddSamples();
    // Pressure points are stored on the left axis' scale, as a share of the right range: 500 kPa
    // of 0 to 1000 is 50.
    EXPECT_FLOAT_EQ(page.Model().Points(3).back().y, 50.0F);
}

TEST_F(Jvp2xrTrendPageTest, TheSetpointScaleMovesTheManualSetpointOnlyInManual) {
    OpenTrendTab();
    auto* scale = Main().findChild<kv::ui::LinearControl*>(QStringLiteral("scale1014"));
    ASSERT_NE(scale, nullptr);
    EXPECT_TRUE(scale->isVisible());
    EXPECT_TRUE(scale->PointersDraggable());
    // Drops the calls made while the sheet came up, so the list below holds only what the
    // pointer's release causes.
    m_server->ClearCalls();
    // Emits the control's signal directly, as if pointer 0 had been dropped at 42.5 %.
    emit scale->PointerReleased(0, 42.5);
    // Compares the whole list, so a further call or another order fails too.
    EXPECT_EQ(m_server->CallTexts(), (std::vector<std::string>{"HartCmd(251)", "HartCmd(155)"}));
    EXPECT_FLOAT_EQ(Monitor().setpointPercent, 42.5F);

    SetBound<std::uint8_t>("Mode", kNormalMode);
    // Changing the bound mode alone is not enough for this check; this hook makes the page bring
    // the scale in line with it.
    m_pages.Hooks().trend->ApplyPressureUnits();
    EXPECT_FALSE(scale->PointersDraggable());
    m_server->ClearCalls();
    // The signal is sent although the pointers can no longer be dragged. This shows that the
    // handler looks at the mode itself: no command goes out and the setpoint keeps 42.5.
    emit scale->PointerReleased(0, 60.0);
    EXPECT_TRUE(m_server->CallTexts().empty());
    EXPECT_FLOAT_EQ(Monitor().setpointPercent, 42.5F);
}

TEST_F(Jvp2xrTrendPageTest, DetachAndReattachCarryTheTrend) {
    OpenTrendTab();
    Feed(30);
    const int pages = m_sheet->GetPageCount();
    m_sheet->DetachTrend();
    CQ2TrendDetached* window = kv::appkit::DetachedTrend();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("JVP II XR Trend"));
    EXPECT_EQ(window->parentWidget(), nullptr);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(m_sheet->GetPageCount(), pages - 1);
    EXPECT_EQ(m_sheet->GetPageIndex(&Main()), -1);
    EXPECT_EQ(window->Page().Model().Chart().AxisTitle(2), "     (psi)") << "units applied";
    QPushButton* button = window->ReattachButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Attach"));
    EXPECT_EQ(button->geometry(), QRect(window->width() - 250, window->height() - 28, 60, 20));

    m_sheet->DetachTrend();
    EXPECT_EQ(kv::appkit::DetachedTrend(), window) << "a second Detach does nothing";
    // Every Tools menu greys Detach Trend while the window exists.
    for (int i = 0; i < m_sheet->GetPageCount(); ++i) {
        SCOPED_TRACE(i);
        m_sheet->SetActivePage(i);
        m_sheet->RebuildToolsMenu();
        // Without this flag a menu that lacks the entry would pass, as the check inside the loop
        // would never run.
        bool found = false;
        for (const QAction* action : m_sheet->ToolsMenu()->actions()) {
            if (action->text() == QStringLiteral("Detach Trend")) {
                found = true;
                EXPECT_FALSE(action->isEnabled());
            }
        }
        EXPECT_TRUE(found);
    }
    Feed(20);
    // The 30 points taken over and the 20 fed since make 50, so the window goes on with the old
    // curve. The page in the sheet is left empty: the points are moved, not shared.
    EXPECT_EQ(window->Page().Model().Points(0).size(), 50U);
    EXPECT_FALSE(Main().Model().HasPoints());
    TrendRepaint(window->Page());
    Shot(*window, "xr-trend-detached.png");

    window->close();  // the close box is the button
    // No event loop runs in the test, so the pending deletion has to be delivered by hand before
    // the state after closing can be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(kv::appkit::DetachedTrend(), nullptr);
    EXPECT_EQ(m_sheet->GetPageCount(), pages);
    EXPECT_EQ(m_sheet->GetPage(pages - 1), &Main()) << "added back as the last page";
    // The page is back but not yet activated, so the wish to record is kept in this flag;
    // IsRecording is checked only after the tab is opened.
    EXPECT_TRUE(Main().Model().KeepRecording());
    Feed(1);
    EXPECT_EQ(kv::appkit::CurrentTrendPage(), &Main());
    for (int ch = 0; ch < kv::appkit::kTrendChannelCount; ++ch) {
        // The 50 points brought back plus the one just fed, in every channel. The sample is taken
        // although the tab has not been opened again.
        EXPECT_EQ(Main().Model().Points(ch).size(), 51U) << ch;
    }
    m_sheet->SetActivePage(pages - 1);
    EXPECT_TRUE(Main().Model().IsInitialized());
    EXPECT_TRUE(Main().Model().IsRecording());
    // The menus offer it again.
    m_sheet->RebuildToolsMenu();
    for (const QAction* action : m_sheet->ToolsMenu()->actions()) {
        if (action->text() == QStringLiteral("Detach Trend")) {
            EXPECT_TRUE(action->isEnabled());
        }
    }
}

TEST_F(Jvp2xrTrendPageTest, AStoppedTrendStaysStoppedOverADetach) {
    OpenTrendTab();
    Feed(10);
    Main().RunCommand(kStop);
    m_sheet->DetachTrend();
    CQ2TrendDetached* window = kv::appkit::DetachedTrend();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->Page().Model().IsRecording());
    Feed(5);
    // Ten samples have the indexes 0 to 9, so the newest index stays 9 when the five further feeds
    // are ignored.
    EXPECT_EQ(window->Page().Model().NewestIndex(), 9);
    window->ReattachButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_sheet->SetActivePage(m_sheet->GetPageCount() - 1);
    EXPECT_FALSE(Main().Model().IsRecording());
    Feed(5);
    EXPECT_EQ(Main().Model().NewestIndex(), 9);
}

TEST_F(Jvp2xrTrendPageTest, APageThatNeverSampledHandsOverOnlyItsTimeBase) {
    // The Trend tab was never opened: the window records on its own.
    m_sheet->DetachTrend();
    CQ2TrendDetached* window = kv::appkit::DetachedTrend();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Page().Model().IsRecording());
    EXPECT_EQ(window->Page().Model().NewestIndex(), -1);
    m_clock->Advance(7s);
    window->ReattachButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Main().Model().NewestIndex(), -1);
    // The fake clock stands still between calls, so the ticks can be compared exactly. The 7 s
    // tell a start tick set on reattaching from one set when the window opened.
    EXPECT_EQ(Main().Model().StartTick(), kv::platform::GetTickCount());
    EXPECT_FALSE(Main().Model().IsRecording()) << "nothing else was taken";
}

TEST_F(Jvp2xrTrendPageTest, TrendFilesSaveLoadAndRefuse) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("xrtrend-" + std::to_string(QCoreApplication::applicationPid()));
    std::filesystem::create_directories(folder);
    const auto choose = [](const std::filesystem::path& path) {
        // Holds the path by value, because the dialog asks for it only later, when the temporary
        // path given to choose is already gone.
        return [path](QDialog& d) {
            static_cast<QFileDialog&>(d).selectFile(QString::fromStdString(path.string()));
        };
    };
    kv::ui::ScriptedModalRunner dialogs;
    OpenTrendTab();
    CTrendPage& page = Main();
    // An empty trend is the 42-byte file.
    dialogs.QueueResult(QDialog::Accepted, choose(folder / "empty.tre"));
    page.RunCommand(kSave);
    EXPECT_EQ(std::filesystem::file_size(folder / "empty.tre"), 42U);
    ASSERT_EQ(dialogs.Records().size(), 1U);
    EXPECT_EQ(dialogs.Records()[0].title, QStringLiteral("Save Trend Data File"));

    Feed(25);
    std::vector<std::vector<CFloatPT>> saved;
    for (int ch = 0; ch < kv::appkit::kTrendChannelCount; ++ch) {
        saved.push_back(page.Model().Points(ch));
    }
    dialogs.QueueResult(QDialog::Accepted, choose(folder / "live.tre"));
    page.RunCommand(kSave);
    // Leaves 30 points on the page against 25 in the file, so the sizes below tell kept points
    // from loaded ones.
    Feed(5);

    // No keeps the points and switches sampling on, also after Stop.
    page.RunCommand(kStop);
    m_notifier.QueueAnswer(IDNO);
    dialogs.QueueResult(QDialog::Accepted, choose(folder / "live.tre"));
    page.RunCommand(kOpen);
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].text, kv::appkit::TrendFile::kLoadQuestion);
    // The mask picks the default button bits out of the message box type; 0x100 is MB_DEFBUTTON2,
    // the second button of a Yes/No box.
    EXPECT_EQ(m_notifier.Boxes()[0].type & 0xF00U, 0x100U) << "No is the default";
    EXPECT_EQ(page.Model().Points(0).size(), 30U);
    EXPECT_TRUE(page.Model().IsRecording());

    // Yes replaces them with the file's five lists in the table's order; sampling stays off.
    m_notifier.QueueAnswer(IDYES);
    dialogs.QueueResult(QDialog::Accepted, choose(folder / "live.tre"));
    page.RunCommand(kOpen);
    EXPECT_TRUE(page.Model().Loaded());
    EXPECT_FALSE(page.Model().IsRecording());
    for (int ch = 0; ch < kv::appkit::kTrendChannelCount; ++ch) {
        EXPECT_EQ(page.Model().Points(ch), saved[static_cast<std::size_t>(ch)]) << ch;
    }

    // Refusals name the path and change nothing.
    const std::size_t boxes = m_notifier.Boxes().size();
    const auto wrong = folder / "live.txt";
    // The same valid bytes under another extension, so only the name can be the reason for the
    // refusal.
    std::filesystem::copy_file(folder / "live.tre", wrong);
    dialogs.QueueResult(QDialog::Accepted, choose(wrong));
    page.RunCommand(kOpen);
    const auto missing = folder / "gone.tre";
    dialogs.QueueResult(QDialog::Accepted, choose(missing));
    page.RunCommand(kOpen);
    const auto told = m_notifier.Boxes();
    // Exactly one box for each refusal: the question about replacing the points is not asked for a
    // file that is turned down.
    ASSERT_EQ(told.size(), boxes + 2);
    EXPECT_EQ(told[boxes].text,
              "Error: Failed to open trend data file " + wrong.string() + " with wrong extention.");
    EXPECT_EQ(told[boxes + 1].text, "Error: Unable to open file " + missing.string() + ".");
    for (int ch = 0; ch < kv::appkit::kTrendChannelCount; ++ch) {
        EXPECT_EQ(page.Model().Points(ch), saved[static_cast<std::size_t>(ch)]) << ch;
    }
    EXPECT_EQ(dialogs.Unexpected(), 0);
    std::filesystem::remove_all(folder);
}

// A trend file Orlent JVP2 saved (its four channels, the fifth list empty; the same bytes as
// JVP2's trend test saves) opens on this program's own page: the four lists in the channels of
// the same names, Pressure 2 empty, nothing asked of an empty page.
TEST_F(Jvp2xrTrendPageTest, AJvp2FileOpensWithPressure2Empty) {
    const QString path = QString::fromStdString(
        (std::filesystem::path(KV_TREND_TEST_DATA) / "Jvp2Trend.tre").string());
    kv::ui::ScriptedModalRunner dialogs;
    OpenTrendTab();
    CTrendPage& page = Main();
    dialogs.QueueResult(QDialog::Accepted,
                        [&path](QDialog& d) { static_cast<QFileDialog&>(d).selectFile(path); });
    page.RunCommand(kOpen);
    EXPECT_EQ(dialogs.Unexpected(), 0);
    // gtest evaluates the streamed text only when the check fails, and then the list has a first
    // box to read.
    EXPECT_TRUE(m_notifier.Boxes().empty()) << m_notifier.Boxes().front().text;
    EXPECT_TRUE(page.Model().Loaded());
    EXPECT_FALSE(page.Model().IsRecording());
    // JVP2's samples, one every 1.5 s: the position from 10 to 29 %, the manual setpoint 30 %,
    // the signal setpoint 35 %, the pressure 12 psi.
    constexpr std::size_t kSamples = 20;
    // One function for each channel, in channel order, giving the expected value of sample i.
    const std::function<float(std::size_t)> values[] = {
        [](std::size_t i) { return 10.0F + static_cast<float>(i); },
        [](std::size_t) { return 30.0F; },
        [](std::size_t) { return 35.0F; },
        [](std::size_t) { return 12.0F; },
    };
    for (int ch = 0; ch < kPressure2; ++ch) {
        SCOPED_TRACE(ch);
        const std::vector<CFloatPT>& points = page.Model().Points(ch);
        ASSERT_EQ(points.size(), kSamples);
        for (std::size_t i = 0; i < kSamples; ++i) {
            // Times are in seconds from the start and the first sample is not at zero: sample 0 is
            // at 1.5 s and sample 19 at 30 s.
            EXPECT_FLOAT_EQ(points[i].x, 1.5F * static_cast<float>(i + 1));
            EXPECT_FLOAT_EQ(points[i].y, values[ch](i));
        }
    }
    EXPECT_TRUE(page.Model().Points(kPressure2).empty());
    Shot(*m_sheet, "xr-trend-jvp2-file.png");
}

TEST_F(Jvp2xrTrendPageTest, AFileLoadedWhileDetachedComesBack) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("xrtrend-d-" + std::to_string(QCoreApplication::applicationPid()));
    std::filesystem::create_directories(folder);
    const QString path = QString::fromStdString((folder / "kept.tre").string());
    kv::ui::ScriptedModalRunner dialogs;
    // Used for both the save and the load. It refers to path, which lives until the end of the
    // test.
    const auto choose = [&path](QDialog& d) { static_cast<QFileDialog&>(d).selectFile(path); };
    OpenTrendTab();
    Feed(12);
    dialogs.QueueResult(QDialog::Accepted, choose);
    Main().RunCommand(kSave);
    Main().RunCommand(32786);  // Refresh: an empty chart that records again
    // Three points, against twelve in the file: they make the window ask before loading, and they
    // show by the count whether the file replaced them.
    Feed(3);
    m_sheet->DetachTrend();
    CQ2TrendDetached* window = kv::appkit::DetachedTrend();
    ASSERT_NE(window, nullptr);
    m_notifier.QueueAnswer(IDYES);
    dialogs.QueueResult(QDialog::Accepted, choose);
    window->Page().RunCommand(kOpen);
    EXPECT_EQ(window->Page().Model().Points(0).size(), 12U);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The twelve loaded points, not the three that were there on detaching, come back to the
    // sheet's page.
    EXPECT_EQ(Main().Model().Points(0).size(), 12U);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kv::jvp2xr::trend_page_test
