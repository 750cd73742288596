/*
 * Drives the trend page through real Qt widgets, from taking samples to painting, zooming, menu
 * commands and the separate window the page can be detached into. FakeHost plays the application:
 * it owns the sheet and the Tools menu, and counts the calls the trend code makes back to it. Feed
 * moves a fake clock and samples whichever page is current, so the same call serves the main page
 * and the detached one. Tests on the fixture share one default set-up, while the
 * TrendPageHooksTest cases change options first and build their own host, since the page takes its
 * set-up when constructed.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>

#include "Screenshots.h"
#include "TrendTestSupport.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/TestClocks.h"
#include "trend/CQ2TrendDetached.h"
#include "trend/CTrendPage.h"
#include "trend/TrendGlobals.h"
#include "trend/TrendHost.h"
#include "ui/LinearControl.h"
#include "ui/PropertySheet.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::appkit {
namespace {

using namespace std::chrono_literals;

// A main sheet with an Overview page and the trend page, as an application builds it.
class FakeHost final : public TrendHost {
public:
    // The page is made current here, so CurrentTrendPage() has a page before a test takes its
    // first sample. The setup has to be complete by now, as it goes straight into the page's
    // constructor.
    explicit FakeHost(const TrendSetup& setup) : sheet(QStringLiteral("Orlent Pallas")) {
        sheet.setObjectName(QStringLiteral("mainSheet"));
        overview = new kv::ui::PropertyPage(QStringLiteral("Overview"));
        main = new CTrendPage(*this, setup);
        sheet.AddPage(overview);
        sheet.AddPage(main);
        SetCurrentTrendPage(main);
    }
    // The order matters. Reattaching calls back into this host and its sheet, so it runs in the
    // destructor body while both still exist. The deferred deletes are then delivered by hand,
    // because no event loop runs to do it, and the global page pointer is cleared last so that it
    // does not outlive the page. Tests that detach nothing come through here too, with no window
    // to reattach.
    ~FakeHost() override {
        ReattachTrendPage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetCurrentTrendPage(nullptr);
    }

    QMenu* ToolsMenu() override { return &tools; }
    CTrendPage* MainTrendPage() override { return main; }
    QWidget* MainWindow() override { return &sheet; }
    // The page leaves the sheet but stays alive: tests go on reading main's model while the window
    // is detached, and AttachTrendPage adds the same object again.
    void RemoveTrendPage() override {
        sheet.RemovePage(main);
        ++removed;
    }
    void AttachTrendPage() override {
        sheet.AddPage(main);
        ++attached;
    }
    // The result is stored even when it is null, which is what a second call gives while a window
    // is already open.
    void DetachTrend() override { detached = DetachTrendPage(*this, QStringLiteral("PALLAS Trend")); }
    void ShowSheetHelp() override { ++sheetHelps; }
    void ShowHelp(int context) override { helps.push_back(context); }
    bool StartAbandoned() const override { return false; }
    std::string ProductTitle() const override { return "Orlent Pallas"; }

    kv::ui::PropertySheet sheet;
    QMenu tools;
    kv::ui::PropertyPage* overview;
    CTrendPage* main;
    // Holds what the last DetachTrend returned, not whether a window is open now. A refused second
    // call sets it to null and a reattach leaves it unchanged, so use DetachedTrend() to ask about
    // the present state.
    CQ2TrendDetached* detached = nullptr;
    int removed = 0;
    int attached = 0;
    int sheetHelps = 0;
    std::vector<int> helps;
};

// Members are built in declaration order and destroyed in reverse. The clock therefore comes
// before the scope that takes it, and the sources before the host whose set-up reads them; the
// host goes first at the end, while clock and notifier still exist.
class TrendWindowTest : public ::testing::Test {
protected:
    TrendWindowTest()
        : scoped(clock),
          sources(std::make_shared<test::FakeSources>()),
          host(test::PallasLikeSetup(sources)) {
        // The sheet opens with the Overview page added first, so the trend page has to be made
        // active before tests can look at its widgets and model as shown.
        host.sheet.Create();
        host.sheet.SetActivePage(host.main);
    }

    // Samples every 3 s with moving values, as the Overview page's poll would deliver them.
    void Feed(int count) {
        // The values are written before AddSamples because the channel sources read them during
        // that call. For the first sample, fed is 1 and the channels get about 12.9 and 20.0.
        // Channel 1 stays within 6 to 18 and channel 2 within 16 to 20, so both fit the default
        // range of 0 to 24. The other channels keep their fixed values.
        for (int i = 0; i < count; ++i) {
            clock.Advance(3s);
            ++fed;
            sources->values[0] = 12.0f + 6.0f * std::sin(static_cast<float>(fed) * 0.15f);
            sources->values[1] = 18.0f + 2.0f * std::cos(static_cast<float>(fed) * 0.07f);
            CurrentTrendPage()->AddSamples();
        }
    }

    // The assertion sits in a helper, so a failed save marks the test as failed but returns from
    // Save alone; the calling test carries on.
    void Save(QWidget& widget, const char* name) {
        const QString folder = kv::ui::test::ArtifactsDir(QStringLiteral("appkit"));
        QDir().mkpath(folder);
        const QImage image = kv::ui::test::Render(widget, 1.0);
        ASSERT_TRUE(image.save(folder + QLatin1Char('/') + QLatin1String(name)));
    }

    // Fractions run from the left and from the top, so a smaller fy means a higher value on the Y
    // axis. With a plot from x = 50 to 450, fx = 0.25 gives 150. The rectangle is that of the main
    // page, so the points do not apply to a detached window.
    QPoint PlotPoint(float fx, float fy) const {
        const TrendRect r = host.main->Model().Chart().GetPlotRect();
        return QPoint(r.left + static_cast<int>(static_cast<float>(r.right - r.left) * fx),
                      r.top + static_cast<int>(static_cast<float>(r.bottom - r.top) * fy));
    }

    // Entries are found by object name; edit1019 holds the low end of the Y axis and edit1020 the
    // high end.
    QLineEdit* Edit(CTrendPage& page, const char* name) {
        return page.findChild<QLineEdit*>(QLatin1String(name));
    }

    kv::platform::FakeTimeSource clock;
    kv::platform::ScopedTimeSource scoped;
    kv::platform::ScriptedNotifier notifier;
    std::shared_ptr<test::FakeSources> sources;
    FakeHost host;
    // Counts samples over the whole test and is not reset between Feed calls, so the curves
    // continue smoothly when a test feeds in several steps.
    int fed = 0;
};

TEST_F(TrendWindowTest, LiveSamplesAreDrawnFromTheNewestEnd) {
    CTrendPage& page = *host.main;
    ASSERT_TRUE(page.Model().IsInitialized());
    ASSERT_TRUE(page.Model().IsRecording());
    Feed(120);
    QScrollBar* bar = page.ScrollBar();
    // The bar counts seconds: the view is 300 wide and its newest position is the maximum, 10501.
    // Standing there means an age of zero, which the cursor text confirms.
    EXPECT_EQ(bar->maximum(), 10501);
    EXPECT_EQ(bar->pageStep(), 300);
    EXPECT_EQ(bar->value(), 10501);
    EXPECT_EQ(page.CursorText(), QStringLiteral("( Age:  0 hour, 0 minute and 0 second ) ->|"));
    EXPECT_EQ(Edit(page, "edit1020")->text(), QStringLiteral("24.00"));
    EXPECT_EQ(Edit(page, "edit1019")->text(), QStringLiteral("0.00"));
    Save(host.sheet, "trend-live.png");
    // The plot shows the blue channel-1 pen somewhere inside the chart.
    const QImage& painted = page.LastPaint();
    // Looks for one exact pixel and stops at the first hit. The set-up gives channel 1 the pen
    // 0xFF0000, which must come out as blue, so this also guards the byte order of pen colours:
    // red is in the lowest byte.
    const TrendRect r = page.Model().Chart().GetPlotRect();
    bool blue = false;
    for (int x = r.left; x <= r.right && !blue; ++x) {
        for (int y = r.top; y <= r.bottom && !blue; ++y) {
            blue = painted.pixelColor(x, y) == QColor(0, 0, 255);
        }
    }
    EXPECT_TRUE(blue);
}

TEST_F(TrendWindowTest, ARubberBandZoomsAndTheScrollBarGoesBack) {
    CTrendPage& page = *host.main;
    Feed(150);
    // On the default axis of 0 to 24, a quarter down from the top is 24 - 0.25 * 24 = 18 and three
    // quarters down is 6. The tolerance of 0.2 below allows for rounding to whole pixels.
    const QPoint from = PlotPoint(0.3f, 0.25f);
    const QPoint to = PlotPoint(0.6f, 0.75f);
    QTest::mousePress(&page, Qt::LeftButton, {}, from);
    QTest::mouseMove(&page, to);
    QTest::mouseRelease(&page, Qt::LeftButton, {}, to);
    const float high = page.Model().YHigh();
    const float low = page.Model().YLow();
    EXPECT_NEAR(high, 18.0f, 0.2f);
    EXPECT_NEAR(low, 6.0f, 0.2f);
    EXPECT_EQ(Edit(page, "edit1020")->text(), QString::asprintf("%.2f", static_cast<double>(high)));

    // One single step is a quarter of the page step: 10501 - 75 = 10426, shown as an age of 75
    // seconds, or 1 minute 15. A page step then moves the full 300, to 10126.
    page.ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(page.Model().ScrollPosition(), 10426);
    EXPECT_EQ(page.ScrollBar()->value(), 10426);
    EXPECT_EQ(page.CursorText(), QStringLiteral("( Age:  0 hour, 1 minute and 15 seconds ) ->|"));
    page.ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(page.ScrollBar()->value(), 10126);
    Save(host.sheet, "trend-zoomed-scrolled.png");

    // Double click: the axes go back, the entries stay; right click: both go back.
    QTest::mouseDClick(&page, Qt::LeftButton, {}, PlotPoint(0.5f, 0.5f));
    // The wanted range is what the axes aim for, and YHigh is what the entry holds. After the
    // double click they differ on purpose, and the right click brings them together again.
    EXPECT_EQ(page.Model().WantedRange(), (ValueRange{0.0f, 24.0f}));
    EXPECT_FLOAT_EQ(page.Model().YHigh(), high);
    QTest::mouseClick(&page, Qt::RightButton, {}, PlotPoint(0.5f, 0.5f));
    EXPECT_EQ(Edit(page, "edit1020")->text(), QStringLiteral("24.00"));
    EXPECT_EQ(Edit(page, "edit1019")->text(), QStringLiteral("0.00"));
}

TEST_F(TrendWindowTest, EnterMovesOnAndTheEntryIsCorrected) {
    CTrendPage& page = *host.main;
    QLineEdit* yHigh = Edit(page, "edit1020");
    // Qt gives keyboard focus to widgets of the active window, so the sheet is activated first;
    // without it the hasFocus assertion could fail before the entry is tested at all.
    QApplication::setActiveWindow(&host.sheet);
    yHigh->setFocus();
    ASSERT_TRUE(yHigh->hasFocus());
    yHigh->setText(QStringLiteral("250"));
    QTest::keyClick(yHigh, Qt::Key_Return);
    EXPECT_FALSE(yHigh->hasFocus());
    // 250 is above the highest value accepted and is cut to 100, both in the entry's text and in
    // the range the chart uses.
    EXPECT_EQ(yHigh->text(), QStringLiteral("100.00"));
    EXPECT_FLOAT_EQ(page.Model().WantedRange().max, 100.0f);
    EXPECT_TRUE(host.sheet.isVisible()) << "Enter did not press OK";
}

TEST_F(TrendWindowTest, ARightClickOutsideThePlotOpensTheToolsCommands) {
    CTrendPage& page = *host.main;
    // Moves the entries off their defaults, so that a wrongly triggered reset would show as 24
    // instead of 8.
    page.Model().SetYValues(2.0f, 8.0f);
    const TrendRect r = page.Model().Chart().GetPlotRect();
    QTest::mouseClick(&page, Qt::RightButton, {}, QPoint(r.left - 20, r.bottom + 20));
    // The click has already returned while the menu is open, so the menu must be shown without
    // blocking. The 8 actions are six commands and two separators.
    QMenu* popup = page.PopupMenu();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->actions().size(), 8);
    EXPECT_FLOAT_EQ(page.Model().YHigh(), 8.0f) << "nothing is reset outside the plot";
    popup->hide();
}

TEST_F(TrendWindowTest, ABadEntryIsRefusedAndTheValuesStay) {
    CTrendPage& page = *host.main;
    QLineEdit* yLow = Edit(page, "edit1019");
    QApplication::setActiveWindow(&host.sheet);
    yLow->setFocus();
    ASSERT_TRUE(yLow->hasFocus());
    yLow->setText(QStringLiteral("abc"));
    // Moving the focus away is what makes the page check the entry. The refusal must give exactly
    // one message and leave model and range as they were.
    Edit(page, "edit1020")->setFocus();
    ASSERT_EQ(notifier.Boxes().size(), 1u);
    EXPECT_EQ(notifier.Boxes()[0].text, "Please enter a number");
    EXPECT_FLOAT_EQ(page.Model().YLow(), 0.0f);
    EXPECT_EQ(page.Model().WantedRange(), (ValueRange{0.0f, 24.0f}));
}

TEST_F(TrendWindowTest, ToolsMenuCarriesTheTrendCommands) {
    host.main->BuildToolsMenu();
    QStringList texts;
    // Separators are actions with empty text, which is why they appear as empty strings in the
    // expected list.
    for (QAction* action : host.tools.actions()) {
        texts << action->text();
    }
    EXPECT_EQ(texts, (QStringList{"Refresh", "Stop", "", "Open Trend Data File...",
                                  "Save Trend Data File...", "", "Detach Trend", "Help"}));
    // Gives Refresh something to clear. The steps that follow are a sequence: Stop ends recording,
    // then Refresh must both start it again and drop the points.
    Feed(3);
    host.tools.findChild<QAction*>(QStringLiteral("command32787"))->trigger();
    EXPECT_FALSE(host.main->Model().IsRecording());
    host.tools.findChild<QAction*>(QStringLiteral("command32786"))->trigger();
    EXPECT_TRUE(host.main->Model().IsRecording());
    EXPECT_FALSE(host.main->Model().HasPoints());
    host.tools.findChild<QAction*>(QStringLiteral("command32789"))->trigger();
    EXPECT_EQ(host.sheetHelps, 1);
}

TEST_F(TrendWindowTest, CaptureToClipboardPutsTheWindowThere) {
    // Emptied first, so an image left on the clipboard earlier cannot make the test pass. The size
    // check shows that the whole sheet is captured, not just the page.
    QGuiApplication::clipboard()->clear();
    host.main->findChild<QPushButton*>(QStringLiteral("button1178"))->click();
    const QImage image = QGuiApplication::clipboard()->image();
    EXPECT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), host.sheet.size());
}

TEST_F(TrendWindowTest, DetachAndReattachMoveEveryPoint) {
    Feed(40);
    // Goes through the page's command, so the comparison of window with host.detached also proves
    // that the command reached the host's DetachTrend.
    host.main->RunCommand(TrendCommandIds{}.detach);
    CQ2TrendDetached* window = DetachedTrend();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window, host.detached);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("PALLAS Trend"));
    EXPECT_EQ(host.sheet.GetPageIndex(host.main), -1);
    EXPECT_EQ(CurrentTrendPage(), &window->Page());
    EXPECT_FALSE(host.main->Model().HasPoints());
    EXPECT_EQ(window->Page().Model().Points(0).size(), 40u);

    // The refused call overwrites host.detached with null, so the rest of the test uses the window
    // pointer taken before.
    host.DetachTrend();  // one window at most
    EXPECT_EQ(host.detached, nullptr);
    EXPECT_EQ(DetachedTrend(), window);

    Feed(25);  // the samples go to the detached page
    EXPECT_EQ(window->Page().Model().Points(1).size(), 65u);
    EXPECT_FALSE(host.main->Model().HasPoints());
    // The button sits 250 px from the right, 28 px from the bottom of the grown window.
    QPushButton* button = window->ReattachButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Attach"));
    // For a window of 800 by 600 the button would be at (550, 572), 60 wide and 20 high.
    EXPECT_EQ(button->geometry(),
              QRect(window->width() - 250, window->height() - 28, 60, 20));
    Save(*window, "trend-detached.png");

    // Gives the detached page a range of its own. The check for 0 to 24 near the end shows that
    // the points travel back to the main page but this range does not.
    window->Page().Model().SetValueRange(3.0f, 9.0f);
    button->click();
    // Delivers pending deleteLater calls now, as the test runs no event loop that would do so.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(DetachedTrend(), nullptr);
    EXPECT_EQ(CurrentTrendPage(), host.main);
    EXPECT_EQ(host.attached, 1);
    EXPECT_EQ(host.sheet.GetPageIndex(host.main), host.sheet.GetPageCount() - 1);
    // Channels that are switched off must have all 40 + 25 = 65 points as well, since sampling
    // does not depend on what is drawn.
    for (int ch = 0; ch < kTrendChannelCount; ++ch) {
        EXPECT_EQ(host.main->Model().Points(ch).size(), 65u) << ch;
    }
    host.sheet.SetActivePage(host.main);
    CTrendPage& page = *host.main;
    ASSERT_TRUE(page.Model().IsInitialized());
    EXPECT_TRUE(page.Model().IsRecording());
    EXPECT_TRUE(page.Model().ChannelOn(0));
    EXPECT_TRUE(page.Model().ChannelOn(1));
    EXPECT_FALSE(page.Model().ChannelOn(2));
    EXPECT_EQ(Edit(page, "edit1019")->text(), QStringLiteral("0.00"));
    EXPECT_EQ(Edit(page, "edit1020")->text(), QStringLiteral("24.00"));
    EXPECT_EQ(page.Model().WantedRange(), (ValueRange{0.0f, 24.0f}));
    Feed(1);
    EXPECT_EQ(host.main->Model().Points(0).size(), 66u);
}

TEST_F(TrendWindowTest, TheCloseBoxReattachesLikeTheButton) {
    Feed(5);
    host.DetachTrend();
    ASSERT_NE(DetachedTrend(), nullptr);
    // Closing must hand the points back before the window is deleted; the 5 points on the main
    // page and the single attach show that this happened once.
    host.detached->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(DetachedTrend(), nullptr);
    EXPECT_EQ(host.main->Model().Points(0).size(), 5u);
    EXPECT_EQ(host.attached, 1);
}

TEST_F(TrendWindowTest, F1OpensTheDetachedWindowsHelp) {
    host.DetachTrend();
    ASSERT_NE(host.detached, nullptr);
    QTest::keyClick(host.detached, Qt::Key_F1);
    // The detached window asks for a help context by number through ShowHelp, unlike the Help
    // command of the main page, which calls ShowSheetHelp.
    EXPECT_EQ(host.helps, (std::vector<int>{25}));
}

TEST_F(TrendWindowTest, MinimisingTheDetachedWindowMinimisesTheMainWindow) {
    host.DetachTrend();
    ASSERT_NE(host.detached, nullptr);
    host.detached->setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(host.sheet.isMinimized());
    host.detached->setWindowState(Qt::WindowNoState);
    EXPECT_FALSE(host.sheet.isMinimized());
    EXPECT_TRUE(host.sheet.isVisible()) << "restoring does not hide the main window";
}

TEST(TrendPageHooksTest, AnApplicationsCommandIdsAndSetpointScale) {
    auto sources = std::make_shared<test::FakeSources>();
    TrendSetup setup = test::PallasLikeSetup(sources);
    // Replaced ids take the place of the defaults rather than adding to them, so the test later
    // expects no action named after the default stop id 32787.
    setup.options.commands.refresh = 32783;
    setup.options.commands.stop = 32784;
    // The callback keeps a reference to this vector, so it is declared before the host and
    // outlives it.
    std::vector<float> setpoints;
    setup.setpointChanged = [&setpoints](float value) { setpoints.push_back(value); };
    FakeHost host(setup);
    host.sheet.Create();
    host.sheet.SetActivePage(host.main);
    host.main->BuildToolsMenu();
    ASSERT_NE(host.tools.findChild<QAction*>(QStringLiteral("command32784")), nullptr);
    EXPECT_EQ(host.tools.findChild<QAction*>(QStringLiteral("command32787")), nullptr);
    host.tools.findChild<QAction*>(QStringLiteral("command32784"))->trigger();
    EXPECT_FALSE(host.main->Model().IsRecording());
    host.main->RunCommand(32783);
    EXPECT_TRUE(host.main->Model().IsRecording());

    auto* scale = host.main->findChild<kv::ui::LinearControl*>(QStringLiteral("scale1014"));
    ASSERT_NE(scale, nullptr);
    EXPECT_TRUE(scale->isVisible());
    // Emits the signal the scale sends when a pointer is let go, here pointer 0 at 42.5, which the
    // page must pass on to setpointChanged unchanged.
    emit scale->PointerReleased(0, 42.5);
    EXPECT_EQ(setpoints, (std::vector<float>{42.5f}));
}

TEST(TrendPageHooksTest, AHistoryChartAndTheReportCommands) {
    // Installed before the host is built, so the page sees the fake time from its start.
    kv::platform::FakeTimeSource clock;
    kv::platform::ScopedTimeSource scoped(clock);
    auto sources = std::make_shared<test::FakeSources>();
    TrendSetup setup = test::PallasLikeSetup(sources);
    TrendOptions& o = setup.options;
    o.historyChart = true;
    o.sampleWhileStopped = true;
    o.refreshResetsY = false;
    o.productLabelShown = true;
    // An id of 0 leaves a command out of the menu. Its group then disappears together with its
    // separator, so the expected list has no two separators in a row.
    o.commands.open = 0;
    o.commands.save = 0;
    o.commands.reportSetup = 32950;
    o.commands.report = 32780;
    std::vector<std::string> ran;
    setup.reportSetup = [&ran] { ran.emplace_back("report setup"); };
    setup.report = [&ran] { ran.emplace_back("report"); };
    FakeHost host(setup);
    host.sheet.Create();
    host.sheet.SetActivePage(host.main);
    CTrendPage& page = *host.main;

    host.main->BuildToolsMenu();
    QStringList texts;
    for (QAction* action : host.tools.actions()) {
        texts << action->text();
    }
    EXPECT_EQ(texts, (QStringList{"Refresh", "Stop", "", "test: Report Setup", "test: Report", "",
                                  "Detach Trend", "Help"}));
    host.tools.findChild<QAction*>(QStringLiteral("command32950"))->trigger();
    host.tools.findChild<QAction*>(QStringLiteral("command32780"))->trigger();
    // Must match nothing, although open and save both have the id 0 here; the list of callbacks
    // run stays at two entries.
    page.RunCommand(0);  // the id of the commands not offered
    EXPECT_EQ(ran, (std::vector<std::string>{"report setup", "report"}));

    EXPECT_FALSE(page.ScrollBar()->isVisible());
    EXPECT_TRUE(page.findChild<QWidget*>(QStringLiteral("label1179"))->isVisible());
    // Samples fill the history while stopped; the chart draws none of them.
    page.RunCommand(o.commands.stop);
    page.Model().SetYValues(3.0f, 9.0f);
    for (int i = 0; i < 4; ++i) {
        clock.Advance(1s);
        page.AddSamples();
    }
    // Indexes count from 0, so four samples give 3, and -1 after Refresh means an empty history.
    // The history and the drawn points are separate stores: the first fills here while the second
    // stays empty.
    EXPECT_EQ(page.Model().NewestIndex(), 3);
    EXPECT_FALSE(page.Model().HasPoints());
    page.RunCommand(o.commands.refresh);
    EXPECT_EQ(page.Model().NewestIndex(), -1);
    EXPECT_FLOAT_EQ(page.Model().YHigh(), 9.0f) << "Refresh keeps the Y entries";
    // A right click in the plot area opens the commands instead of resetting the ranges.
    const TrendRect r = page.Model().Chart().GetPlotRect();
    QTest::mouseClick(&page, Qt::RightButton, {},
                      QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    EXPECT_TRUE(page.PopupMenu()->isVisible());
    EXPECT_FLOAT_EQ(page.Model().YLow(), 3.0f);
    page.PopupMenu()->hide();
}

TEST(TrendPageHooksTest, ReportCommandsFirstAScaleThatOnlyShowsAndAResetThatKeepsTheEntries) {
    auto sources = std::make_shared<test::FakeSources>();
    TrendSetup setup = test::PallasLikeSetup(sources);
    TrendOptions& o = setup.options;
    o.reportBeforeFiles = true;
    o.openText = "Open";
    o.saveText = "Save";
    o.rightClickResetsEntries = false;
    o.scaleShown = true;
    o.commands.reportSetup = 32900;
    o.commands.report = 32780;
    // The setpoint is reported as enabled, yet no setpointChanged is given. That missing callback
    // is what keeps the pointer from being draggable below.
    setup.setpointEnabled = [] { return true; };
    setup.scaleValues = [] { return std::array<float, 2>{40.0f, 45.0f}; };
    FakeHost host(setup);
    host.sheet.Create();
    host.sheet.SetActivePage(host.main);
    CTrendPage& page = *host.main;

    page.BuildToolsMenu();
    QStringList texts;
    for (QAction* action : host.tools.actions()) {
        texts << action->text();
    }
    EXPECT_EQ(texts, (QStringList{"Refresh", "Stop", "", "test: Report Setup", "test: Report", "",
                                  "Open", "Save", "", "Detach Trend", "Help"}));

    // The scale shows the values without a setpoint to set: its pointer stays where it is put,
    // also when the tag and mode are taken again.
    auto* scale = page.findChild<kv::ui::LinearControl*>(QStringLiteral("scale1014"));
    ASSERT_NE(scale, nullptr);
    EXPECT_TRUE(scale->isVisible());
    page.UpdateTagAndUnits();
    EXPECT_FALSE(scale->PointersDraggable());
    // Sampling also refreshes the scale from scaleValues: the first number, 40, becomes its value
    // and the second, 45, the position of pointer 0.
    page.AddSamples();
    EXPECT_EQ(scale->Value(), std::optional<double>(40.0));
    EXPECT_DOUBLE_EQ(scale->Pointer(0), 45.0);

    // Entries and range both start at 20 to 30, so after the click it is visible which of them was
    // reset: the range returns to 0 to 24 and the entries stay.
    page.Model().SetYValues(20.0f, 30.0f);
    page.Model().SetValueRange(20.0f, 30.0f);
    const TrendRect r = page.Model().Chart().GetPlotRect();
    QTest::mouseClick(&page, Qt::RightButton, {},
                      QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    EXPECT_FALSE(page.PopupMenu()->isVisible());
    EXPECT_EQ(page.Model().WantedRange(), (ValueRange{0.0f, 24.0f}));
    EXPECT_FLOAT_EQ(page.Model().YLow(), 20.0f) << "the entries keep the range before the reset";
    EXPECT_FLOAT_EQ(page.Model().YHigh(), 30.0f);
    EXPECT_EQ(page.findChild<QLineEdit*>(QStringLiteral("edit1020"))->text(),
              QStringLiteral("30.00"));
}

// Answers the load question and, while it is on screen, tries to re-attach.
class ReattachingNotifier final : public kv::platform::Notifier {
public:
    // Puts itself in place for its lifetime and restores the previous notifier on destruction. The
    // previous one is saved before SetNotifier replaces it, and has to outlive this object.
    ReattachingNotifier() : m_previous(&kv::platform::GetNotifier()) {
        kv::platform::SetNotifier(this);
    }
    ~ReattachingNotifier() override { kv::platform::SetNotifier(m_previous); }
    // The reattach is tried inside the call because the question counts as open until this
    // returns. The outcome is recorded at once for the same reason; the test can read it only
    // after the command has finished. Answering No declines the load.
    int MessageBox(const std::string& text, const std::string&, unsigned, std::uintptr_t) override {
        texts.push_back(text);
        ReattachTrendPage();
        stillDetached = DetachedTrend() != nullptr;
        return IDNO;
    }
    void RequestClose(int, std::uintptr_t) override {}
    void PumpEvents() override {}

    std::vector<std::string> texts;
    bool stillDetached = false;

private:
    kv::platform::Notifier* m_previous;
};

TEST_F(TrendWindowTest, TheLoadQuestionBlocksReattaching) {
    Feed(10);
    // The process id in the folder name keeps test runs at the same time from using each other's
    // file.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("trendwindow-" + std::to_string(QCoreApplication::applicationPid()));
    std::filesystem::create_directories(folder);
    const QString path = QString::fromStdString((folder / "saved.tre").string());
    kv::ui::ScriptedModalRunner dialogs;
    const auto choose = [&path](QDialog& d) { static_cast<QFileDialog&>(d).selectFile(path); };
    // Results are queued before the command that needs them, since the dialog runs inside
    // RunCommand. The callback picks the file in the dialog in place of a user.
    dialogs.QueueResult(QDialog::Accepted, choose);
    host.main->RunCommand(TrendCommandIds{}.save);
    ASSERT_TRUE(std::filesystem::exists(folder / "saved.tre"));
    EXPECT_EQ(dialogs.Records().at(0).title, QStringLiteral("Save Trend Data File"));

    host.DetachTrend();
    ASSERT_NE(host.detached, nullptr);
    {
        // The block limits this notifier to the open command, so the fixture's notifier is back
        // before the checks that follow.
        ReattachingNotifier question;
        dialogs.QueueResult(QDialog::Accepted, choose);
        host.detached->Page().RunCommand(TrendCommandIds{}.open);
        ASSERT_EQ(question.texts.size(), 1u);
        EXPECT_TRUE(question.stillDetached);
        EXPECT_EQ(dialogs.Records().at(1).title, QStringLiteral("Open Trend Data File"));
    }
    // No kept the data and recording.
    EXPECT_EQ(host.detached->Page().Model().Points(0).size(), 10u);
    EXPECT_TRUE(host.detached->Page().Model().IsRecording());
    // Both dialogs shown were the two queued ones, save and open.
    EXPECT_EQ(dialogs.Unexpected(), 0);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kv::appkit
