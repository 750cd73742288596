// Orlent JVP2's Trend page offscreen in the program's sheet, offline over the recording server
// with the device's last values bound, its samples coming as the Monitor hands them on a fake
// clock: the four channels drawn live (no Pressure 2, "Y Low"/"Y High"), the Monitor's unit
// change on the right axis, the setpoint scale in Manual only, the file commands 32851/32852 with
// the program's title in their filters, help 105, and the detached window with its re-attach;
// screenshots of the live, the bar and the detached trend.

#include "trend/Jvp2Trend.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Jvp2SheetFixture.h"
#include "helpers/Jvp2Bound.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/TestClocks.h"
#include "kv/rc/ProgramTexts.h"
#include "positioner/MonitorPageParts.h"
#include "sheet/Jvp2ProgramSheet.h"
#include "startup/Jvp2Globals.h"
#include "trend/CQ2TrendDetached.h"
#include "trend/CTrendPage.h"
#include "trend/TrendGlobals.h"
#include "ui/LabelControl.h"
#include "ui/LinearControl.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::jvp2::trend_page_test {
namespace {

using kv::appkit::CQ2TrendDetached;
using kv::appkit::CTrendPage;
using namespace std::chrono_literals;

// Index of the trend tab while the sheet is in its first order. After a detach and re-attach the
// page sits at the end, so that test goes on with pages - 1 instead.
constexpr int kTrendTab = 1;
constexpr int kStop = 32787;
constexpr int kHelp = 32789;
// The Monitor's signal setpoint in every sample the test feeds.
constexpr float kFedSignalSetpoint = 55.0F;

// Fixture that owns the clock and the samples. SetUp fills the bound values, builds the sheet,
// stops the Monitor's timer and then puts in the fake clock; from there samples come from Feed or
// from a test's own call, so point counts and values can be checked exactly.
class Jvp2TrendPageTest : public test::Jvp2SheetTest {
protected:
    void SetUp() override {
        // What a device data file leaves: firmware 1.2.4 with a pressure sensor, in psi.
        SetBound<std::uint8_t>("OptionConfig", 0x01);
        // Unit code 6 is psi. Tests that want bar write 7 here later and then tell the trend
        // through the Monitor.
        SetBound<std::uint8_t>("PresUnits", 6);
        SetBound("LowSignal", 4.0F);
        SetBound("HighSignal", 20.0F);
        SetBound<std::uint8_t>("ConfigFlags1", 0x02);
        Jvp2SheetContext context = ProgramSheetContext();
        // The lambda keeps a pointer to the fixture, and each help request lands in m_helpTopics,
        // where tests compare the whole list.
        context.showHelp = [this](int topic) { m_helpTopics.push_back(topic); };
        // A fatal failure inside StartSheet would end just that function. The macro ends SetUp as
        // well, so the lines below do not touch a sheet that was not built.
        ASSERT_NO_FATAL_FAILURE(StartSheet(1000, 680, std::move(context)));
        ASSERT_GT(m_sheet->GetPageCount(), kTrendTab);
        // 10204 is 1 * 10000 + 2 * 100 + 4, the firmware 1.2.4 named above.
        ASSERT_EQ(Jvp2().firmwareNumber, 10204);
        // The samples are the test's own (Feed): the Monitor's poll, run by its window timer
        // whenever the event loop turns, would add samples of its own at the clock's time.
        m_pages->Monitor()->Model().StopRefreshTimer();
        // The scoped source refers to this object, so the fake has to be made first and must
        // outlive it.
        m_fake = std::make_unique<kv::platform::FakeTimeSource>();
        m_scoped = std::make_unique<kv::platform::ScopedTimeSource>(*m_fake);
    }
    // Undoes a detach first, so that no trend window is carried into the next test. The base class
    // then takes the sheet down while the fake clock is still in place, and the clock goes last.
    void TearDown() override {
        kv::appkit::ReattachTrendPage();
        // Objects given to deleteLater wait for an event loop, and none runs here. Sending the
        // deferred deletes by hand removes the closed window before the sheet goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Jvp2SheetTest::TearDown();
        m_scoped.reset();
    }

    // Gives the main page also while the trend is detached: the page is then out of the sheet
    // (index -1) but still exists.
    CTrendPage& Main() { return *m_sheet->MainTrendPage(); }
    void OpenTrendTab() { ASSERT_TRUE(m_sheet->SetActivePage(kTrendTab)); }
    Jvp2MonitorView& MonitorView() { return *m_pages->Monitor(); }

    // Samples every 2 s with moving values, handed on as the Monitor's shown poll does.
    void Feed(int count) {
        // m_fed runs on over several calls, so a second Feed continues the same curves. The
        // position swings between 20 and 80 %: sample 1 gives 50 + 30 * sin(0.08), about 52.4. One
        // wave takes about 79 samples.
        for (int i = 0; i < count; ++i) {
            ++m_fed;
            const float t = static_cast<float>(m_fed);
            const float position = 50.0F + 30.0F * std::sin(t * 0.08F);
            SetBound("Pos", position);
            // The same wave three samples later, which is 6 s, so the manual setpoint's curve does
            // not lie under the position's.
            SetBound("ManualPos", 50.0F + 30.0F * std::sin((t - 3.0F) * 0.08F));
            Jvp2Monitor().signalSetpoint = kFedSignalSetpoint;
            SetBound("Pres", m_pressure(position));
            // The clock moves before the sample is added, so each sample gets a time of its own, 2
            // s after the one before.
            m_fake->Advance(2s);
            kv::appkit::AddMonitorTrendSample(m_sheet.get());
        }
    }

    // Null when the page has no such box; the live test uses this to show that 1022 is absent.
    static QCheckBox* Check(CTrendPage& page, int id) {
        return page.findChild<QCheckBox*>(QStringLiteral("check%1").arg(id));
    }
    // Compares the whole text, and finds hidden labels too, since findChildren does not look at
    // visibility.
    static bool HasLabel(CTrendPage& page, const char* text) {
        for (const QLabel* label : page.findChildren<QLabel*>()) {
            if (label->text() == QString::fromUtf8(text)) {
                return true;
            }
        }
        return false;
    }
    // Searches the last painted image for one pixel of exactly this colour, so a blended edge
    // pixel does not count. The outermost lines of the plot rectangle are left out: a frame drawn
    // there must not pass for a curve. Call Repaint first, or the image may be older than the
    // samples.
    static bool Painted(const CTrendPage& page, const QColor& color) {
        const QImage& image = page.LastPaint();
        const kv::appkit::TrendRect r = page.Model().Chart().GetPlotRect();
        for (int x = r.left + 1; x < r.right; ++x) {
            for (int y = r.top + 1; y < r.bottom; ++y) {
                if (image.pixelColor(x, y) == color) {
                    return true;
                }
            }
        }
        return false;
    }
    // The trend holds the samples the test fed and no other: each signal setpoint drawn, the
    // newest too, is the fed one (a sample of the Monitor's own poll would bring its own).
    static void ExpectOnlyFedSetpoints(const CTrendPage& page) {
        const kv::appkit::TrendPageModel& model = page.Model();
        const auto& points = model.Points(kTrendSignalSetpoint);
        ASSERT_FALSE(points.empty());
        EXPECT_FLOAT_EQ(points.back().y, kFedSignalSetpoint);
        // The curve's points and the history are read separately, so the newest sample is checked
        // in both.
        EXPECT_FLOAT_EQ(model.HistoryValue(kTrendSignalSetpoint, model.NewestIndex()),
                        kFedSignalSetpoint);
        // An exact comparison is enough, because 55 has an exact float form and the value is not
        // calculated on its way.
        const auto other = std::find_if(points.begin(), points.end(), [](const auto& point) {
            return point.y != kFedSignalSetpoint;
        });
        // The message is built just when the check fails, so other is never read through while it
        // equals end().
        EXPECT_EQ(other, points.end()) << "a setpoint not fed at " << other->x << " s";
    }
    // Paints at once and then handles waiting events. Those events include window timers, which is
    // why SetUp has to stop the Monitor's.
    static void Repaint(CTrendPage& page) {
        page.repaint();
        QCoreApplication::processEvents();
    }
    // Rebuilds the menu on each call, so an action from an earlier call must not be used any more.
    // The result is null if the current menu lacks the command.
    QAction* ToolsAction(int id) {
        m_sheet->RebuildToolsMenu();
        return m_sheet->ToolsMenu()->findChild<QAction*>(QStringLiteral("command%1").arg(id));
    }

    // Declared before m_scoped, so it is destroyed after it even when TearDown did not get to the
    // reset.
    std::unique_ptr<kv::platform::FakeTimeSource> m_fake;
    std::unique_ptr<kv::platform::ScopedTimeSource> m_scoped;
    std::vector<int> m_helpTopics;
    // The pressure in psi at a position: an actuator of 30 psi supply.
    std::function<float(float)> m_pressure = [](float position) { return 0.3F * position; };
    // Samples fed so far in this test; it is the phase of the curves in Feed.
    int m_fed = 0;
};

// Follows the trend from psi to bar: first the boxes, labels and pens after 150 samples, then the
// right axis and the scaling of new pressure points after the unit change.
TEST_F(Jvp2TrendPageTest, LiveFourChannelsAndTheMonitorsUnitChange) {
    OpenTrendTab();
    CTrendPage& page = Main();
    ASSERT_TRUE(page.Model().IsRecording());
    const std::pair<int, const char*> boxes[] = {{1016, "Position (%)"},
                                                 {1017, "Manual Setpoint (%)"},
                                                 {1018, "Signal Setpoint (%)"},
                                                 {1021, "Pressure"}};
    for (const auto& [id, caption] : boxes) {
        SCOPED_TRACE(id);
        ASSERT_NE(Check(page, id), nullptr);
        EXPECT_TRUE(Check(page, id)->isVisible());
        EXPECT_TRUE(Check(page, id)->isEnabled());
        EXPECT_TRUE(Check(page, id)->isChecked());
        EXPECT_EQ(Check(page, id)->text().toStdString(), caption);
    }
    EXPECT_EQ(Check(page, 1022), nullptr) << "no Pressure 2 check box";
    EXPECT_TRUE(HasLabel(page, "Y Low"));
    EXPECT_TRUE(HasLabel(page, "Y High"));
    // 150 samples are 300 s and almost two waves, enough for each of the four pens to show in the
    // plot.
    Feed(150);
    Repaint(page);
    EXPECT_EQ(page.Model().Points(kTrendPosition).size(), 150U);
    ExpectOnlyFedSetpoints(page);
    EXPECT_TRUE(Painted(page, QColor(0, 0, 255))) << "the position's pen";
    EXPECT_TRUE(Painted(page, QColor(0, 0, 0))) << "the manual setpoint's pen";
    EXPECT_TRUE(Painted(page, QColor(255, 0, 0))) << "the signal setpoint's pen";
    EXPECT_TRUE(Painted(page, QColor(0, 255, 0))) << "the pressure's pen";
    EXPECT_FALSE(Painted(page, QColor(0, 127, 0))) << "nothing in the fifth list's pen";
    EXPECT_TRUE(page.Model().Points(kTrendUnusedList).empty());
    EXPECT_EQ(page.Model().Chart().AxisTitle(2), "     (%)") << "the set-up's unit is applied";
    EXPECT_EQ(page.findChild<kv::ui::LabelControl*>(QStringLiteral("label1009"))->Caption(),
              QStringLiteral("FV-101"));
    Shot(*m_sheet, "jvp2-trend-live.png");

    // The Monitor shows bar now: the right axis reads the drawn 0..100 as 0..10 bar.
    SetBound<std::uint8_t>("PresUnits", 7);
    // Setting the bound unit comes first; this call then takes it to the right axis.
    MonitorView().ChangeTrendRightAxisUnit();
    EXPECT_EQ(page.Model().Chart().AxisTitle(2), "     (bar)");
    EXPECT_EQ(page.Model().RightRange(), (kv::appkit::ValueRange{0.0F, 10.0F}));
    m_pressure = [](float position) { return 0.1F * position; };  // up to 10 bar
    Feed(40);
    // Points are kept on the drawn 0 to 100 scale, so a pressure in bar is multiplied by 10. The
    // last fed sample is about 6.46 bar and lies at about 64.6.
    EXPECT_FLOAT_EQ(page.Model().Points(kTrendPressure).back().y, Bound<float>("Pres") * 10.0F);
    // This sample is added without Feed, which would overwrite the pressure. The signal setpoint
    // keeps the value Feed left, so the later setpoint check still holds.
    SetBound("Pres", 5.0F);
    m_fake->Advance(2s);
    kv::appkit::AddMonitorTrendSample(m_sheet.get());
    EXPECT_FLOAT_EQ(page.Model().Points(kTrendPressure).back().y, 50.0F) << "5 bar at 50";
    // A mode change's unit call keeps the axis the Monitor set.
    MonitorView().ApplyTrendPressureUnits();
    EXPECT_EQ(page.Model().Chart().AxisTitle(2), "     (bar)");
    Repaint(page);
    ExpectOnlyFedSetpoints(page);
    Shot(*m_sheet, "jvp2-trend-bar.png");
}

// Clears the sensor option before the tab is opened. Neither a unit call with bar bound nor a
// reset of the ranges may then bring a pressure unit to the right axis.
TEST_F(Jvp2TrendPageTest, WithoutASensorThePressureIsOffAndTheRightAxisStaysPercent) {
    SetBound<std::uint8_t>("OptionConfig", 0x00);
    OpenTrendTab();
    CTrendPage& page = Main();
    EXPECT_FALSE(Check(page, 1021)->isEnabled());
    EXPECT_FALSE(Check(page, 1021)->isChecked());
    SetBound<std::uint8_t>("PresUnits", 7);
    MonitorView().ApplyTrendPressureUnits();
    page.Model().ResetRanges(true);
    EXPECT_EQ(page.Model().Chart().AxisTitle(2), "     (%)");
    // Feed still writes a pressure into each sample, so the missing green shows that the channel
    // is off, not that it had no data.
    Feed(20);
    Repaint(page);
    EXPECT_FALSE(Painted(page, QColor(0, 255, 0)));
}

// Works the scale once in Manual and once in Operating mode, and looks at both the calls to the
// server and the bound manual position.
TEST_F(Jvp2TrendPageTest, TheSetpointScaleMovesTheManualSetpointOnlyInManual) {
    OpenTrendTab();
    auto* scale = Main().findChild<kv::ui::LinearControl*>(QStringLiteral("scale1014"));
    ASSERT_NE(scale, nullptr);
    ASSERT_EQ(Bound<std::uint8_t>("Mode"), kManualMode) << "offline starts in manual mode";
    // The test calls this after a mode is in place, and expects the pointer's draggable state to
    // follow the mode.
    MonitorView().ApplyTrendPressureUnits();
    EXPECT_TRUE(scale->PointersDraggable());
    Feed(1);
    EXPECT_FLOAT_EQ(static_cast<float>(scale->Pointer(0)), Bound<float>("ManualPos"));
    // Drops the calls made so far, so that the comparison below sees just what the release of the
    // pointer sends.
    m_server->ClearCalls();
    emit scale->PointerReleased(0, 42.5);
    EXPECT_EQ(m_server->CallTexts(), std::vector<std::string>{"HartCmd(156)"});
    EXPECT_FLOAT_EQ(Bound<float>("ManualPos"), 42.5F);

    SetBound<std::uint8_t>("Mode", kOperatingMode);
    MonitorView().ApplyTrendPressureUnits();
    EXPECT_FALSE(scale->PointersDraggable());
    m_server->ClearCalls();
    // Emitting the signal goes round the draggable flag, so this checks that the release itself
    // does nothing outside Manual: no call, and the position stays at 42.5 instead of 60.
    emit scale->PointerReleased(0, 60.0);
    EXPECT_TRUE(m_server->CallTexts().empty());
    EXPECT_FLOAT_EQ(Bound<float>("ManualPos"), 42.5F);
}

// Saves 12 samples through the menu command, reads the end of the file, then opens the same file
// again and expects the 12 points back.
TEST_F(Jvp2TrendPageTest, FileCommandsHelpAndTheirTitles) {
    OpenTrendTab();
    CTrendPage& page = Main();
    EXPECT_EQ(ToolsAction(32845), nullptr);
    EXPECT_EQ(ToolsAction(32846), nullptr);
    // One build of the menu for both (each build replaces the actions).
    QAction* open = ToolsAction(kTrendOpenFile);
    QAction* save =
        m_sheet->ToolsMenu()->findChild<QAction*>(QStringLiteral("command%1").arg(kTrendSaveFile));
    ASSERT_NE(open, nullptr);
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(open->text().toStdString(), kv::rc::ProgramText("sCL5_86"));
    EXPECT_EQ(save->text().toStdString(), kv::rc::ProgramText("sCL5_87"));

    // The process id in the name keeps test programs that run at the same time out of each other's
    // folder.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("jvp2trend-" + std::to_string(QCoreApplication::applicationPid()));
    std::filesystem::create_directories(folder);
    const auto path = folder / "live.tre";
    QStringList filters;
    kv::ui::ScriptedModalRunner dialogs;
    // Runs inside the scripted dialog. The cast holds because both queued dialogs are file
    // dialogs; path and filters are captured by reference and must live until the last trigger.
    const auto choose = [&](QDialog& d) {
        auto& dialog = static_cast<QFileDialog&>(d);
        filters = dialog.nameFilters();
        dialog.selectFile(QString::fromStdString(path.string()));
    };
    Feed(12);
    // The answer is queued before the trigger, because the dialog runs while trigger() is still at
    // work.
    dialogs.QueueResult(QDialog::Accepted, choose);
    save->trigger();
    ASSERT_EQ(dialogs.Records().size(), 1U);
    EXPECT_EQ(dialogs.Records()[0].title, QStringLiteral("Save Trend Data File"));
    ASSERT_FALSE(filters.isEmpty());
    // The program's title (g_appTitleText) begins each filter text.
    EXPECT_EQ(filters.front().simplified(),
              QStringLiteral("Orlent JVP2 - Offline Trend Data Files 2.1T (*.tre)"));
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GE(bytes.size(), 4U);
    // A count of -1 in four bytes is FF FF FF FF, and with no points after it these are the last
    // bytes of the file.
    EXPECT_EQ(std::vector<char>(bytes.end() - 4, bytes.end()), std::vector<char>(4, '\xFF'))
        << "the fifth list: count -1, no point";

    // Recording is stopped before the file is opened, and a Yes is queued for the question that
    // opening asks.
    page.RunCommand(kStop);
    m_notifier.QueueAnswer(IDYES);
    dialogs.QueueResult(QDialog::Accepted, choose);
    open->trigger();
    ASSERT_EQ(dialogs.Records().size(), 2U);
    EXPECT_EQ(dialogs.Records()[1].title, QStringLiteral("Open Trend Data File"));
    EXPECT_EQ(filters.front().simplified(),
              QStringLiteral("Orlent JVP2 - Offline Trend Data Files (*.tre)"));
    EXPECT_TRUE(page.Model().Loaded());
    EXPECT_EQ(page.Model().Points(kTrendPosition).size(), 12U);
    EXPECT_TRUE(page.Model().Points(kTrendUnusedList).empty());
    EXPECT_EQ(dialogs.Unexpected(), 0);

    m_helpTopics.clear();
    ToolsAction(kHelp)->trigger();
    EXPECT_EQ(m_helpTopics, std::vector<int>{kTrendHelp});
    std::filesystem::remove_all(folder);
}

// Counts the samples through both moves: 30 before the detach, 20 in the window, 1 after the
// return. Each count is a sum, so a move that lost or doubled points would show.
TEST_F(Jvp2TrendPageTest, DetachAndReattachCarryTheTrendAndPutTheTabLast) {
    OpenTrendTab();
    Feed(30);
    const int pages = m_sheet->GetPageCount();
    ToolsAction(32824)->trigger();
    CQ2TrendDetached* window = kv::appkit::DetachedTrend();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("JVP2 Trend"));
    EXPECT_EQ(m_sheet->GetPageCount(), pages - 1);
    EXPECT_EQ(m_sheet->GetPageIndex(&Main()), -1);
    ASSERT_NE(window->ReattachButton(), nullptr);
    EXPECT_EQ(window->ReattachButton()->text(), QStringLiteral("Attach"));
    EXPECT_EQ(kv::appkit::CurrentTrendPage(), &window->Page());
    // Every page's Tools menu greys Detach Trend while the window exists.
    for (int i = 0; i < m_sheet->GetPageCount(); ++i) {
        SCOPED_TRACE(i);
        m_sheet->SetActivePage(i);
        m_sheet->RebuildToolsMenu();
        for (const QAction* action : m_sheet->ToolsMenu()->actions()) {
            if (action->text() == QStringLiteral("Detach Trend")) {
                EXPECT_FALSE(action->isEnabled());
            }
        }
    }
    m_helpTopics.clear();
    window->Page().RunCommand(kHelp);
    EXPECT_EQ(m_helpTopics, std::vector<int>{kTrendHelp});
    Feed(20);
    // 30 samples carried over and 20 fed since; the main page holds none in the meantime.
    EXPECT_EQ(window->Page().Model().Points(kTrendPosition).size(), 50U);
    EXPECT_TRUE(window->Page().Model().Points(kTrendUnusedList).empty());
    EXPECT_FALSE(Main().Model().HasPoints());
    Repaint(window->Page());
    ExpectOnlyFedSetpoints(window->Page());
    Shot(*window, "jvp2-trend-detached.png");

    window->close();  // the close box re-attaches
    // The closed window is deleted here, so that DetachedTrend can be checked for null right away.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(kv::appkit::DetachedTrend(), nullptr);
    ASSERT_EQ(m_sheet->GetPageCount(), pages);
    EXPECT_EQ(m_sheet->GetPage(pages - 1), &Main()) << "the Trend tab comes back last";
    Feed(1);
    EXPECT_EQ(kv::appkit::CurrentTrendPage(), &Main());
    // Goes through the channels numbered below the unused list; each must hold 50 + 1 points.
    for (int ch = 0; ch < kTrendUnusedList; ++ch) {
        EXPECT_EQ(Main().Model().Points(ch).size(), 51U) << ch;
    }
    EXPECT_TRUE(Main().Model().Points(kTrendUnusedList).empty());
    ASSERT_TRUE(m_sheet->SetActivePage(pages - 1));
    EXPECT_TRUE(Main().Model().IsInitialized());
    EXPECT_TRUE(Main().Model().IsRecording());
    EXPECT_TRUE(ToolsAction(32824)->isEnabled());
}

}  // namespace
}  // namespace kv::jvp2::trend_page_test
