// Orlent GLMX's Trend page in the program's sheet (offscreen, fake clock): the chart set up from
// the transmitter's ranges, samples of the Monitor's poll drawn by age, the Y entries and the
// rubber band, the Tools menu, and the detached trend window taking the samples with it and back.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>

#include "GlmxShots.h"
#include "ScratchEnvironment.h"
#include "helpers/UnitsCode.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/TestClocks.h"
#include "kv/rc/ProgramTexts.h"
#include "settings/ProductSettings.h"
#include "sheet/GlmxSheet.h"
#include "startup/GlmxGlobals.h"
#include "trend/CQ2TrendDetached.h"
#include "trend/CTrendChart.h"
#include "trend/GlmxTrend.h"
#include "trend/GlmxTrendLink.h"
#include "trend/GlmxTrendPage.h"
#include "trend/TrendGlobals.h"
#include "ui/LabelControl.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::glmx::glmx_trend_page_test {
namespace {

using namespace std::chrono_literals;

// The sheet's pages: the program's trend page through its link, placeholders for the others.
class GlmxTrendTestPages final : public GlmxPages {
public:
    // The link is declared before the page, so it is already constructed when its address or
    // reference goes to the new page. SetPage then closes the loop, and samples given to the link
    // have a page to reach.
    GlmxTrendTestPages() : page(new GlmxTrendPage(link, GlmxTrendSetup())) {
        Place(GlmxPage::Trend, page);
        link.SetPage(page);
    }
    // Hands the sheet the same link the tests feed, so the sheet's detach command and the tests'
    // samples act on one object. The other hooks keep their defaults.
    GlmxPageSet Hooks() override {
        GlmxPageSet set;
        set.trend = &link;
        return set;
    }

    GlmxTrendLink link;
    // A QPointer, so it reads null once the page widget is destroyed instead of dangling.
    QPointer<GlmxTrendPage> page;
};

// Builds a visible sheet on the Trend page with a fake clock. The transmitter values and the
// controller flag are program-wide state, so they are reset before and after each test.
class GlmxTrendPageTest : public ::testing::Test {
protected:
    GlmxTrendPageTest() : scoped(clock) {
        ResetGlmx();
        *BoundBytes("Mode") = kOperatingMode;
        // The bound values go in before the sheet is created and the page activated, because the
        // chart's axes, titles and entries are set up from them. The expected numbers in the tests
        // rest on these ranges.
        SetBound<float>("Lowerlevel", 0.0F);
        SetBound<float>("UpperLevel", 48.0F);
        SetBound<float>("LowerSignal", 4.0F);
        SetBound<float>("UpperSignal", 20.0F);
        SetBound<std::uint8_t>("LevUnits", 47);
        SetTag("LT-101  ");
        // Shows and ticks the setpoint channel. A test that clears it has to activate the page
        // again for the change to show.
        Glmx().controllerEnabled = true;
        sheet = std::make_unique<GlmxSheet>(QStringLiteral("Orlent GLMX - "), pages,
                                            [this](int context) { helps.push_back(context); });
        sheet->resize(900, 560);
        sheet->show();
        sheet->Create();
        sheet->SetActivePage(pages.page);
    }
    ~GlmxTrendPageTest() override {
        // A test can end with the trend window still open, so that goes first, then the sheet
        // while the pages and the help list it refers to still exist. No event loop runs here, so
        // deferred deletions must be sent by hand before the shared state is reset.
        pages.link.DestroyDetached();
        sheet.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetGlmx();
    }

    // Monitor polls 750 ms apart with a level that moves, the current following it.
    void Poll(int count) {
        for (int i = 0; i < count; ++i) {
            // Counts on across calls, so a later Poll continues the same wave instead of starting
            // it again.
            ++polled;
            // The level swings between 12 and 36, well inside the range 0 to 48.
            const float level = 24.0F + 12.0F * std::sin(static_cast<float>(polled) * 0.05F);
            SetBound<float>("Level", level);
            // The current of a level a little behind: the two curves stay apart.
            const float lagging = 24.0F + 12.0F * std::sin(static_cast<float>(polled - 8) * 0.05F);
            // Maps 0 to 48 onto 4 to 20 mA: a lagging level of 24 gives 4 + 24 / 48 * 16 = 12 mA.
            // The lag of 8 polls is 0.4 radians of the wave.
            SetBound<float>("Sig", 4.0F + lagging / 48.0F * 16.0F);
            Glmx().setpointLevel = 26.0F;
            // The clock moves before the sample is taken, so neighbouring samples are 0.75 s
            // apart, also across two calls of Poll.
            clock.Advance(750ms);
            pages.link.AddSample();
        }
    }
    // The tag as the server leaves it: eight characters, blank-padded.
    static void SetTag(const char (&tag)[9]) { std::memcpy(BoundBytes("Tag"), tag, 8); }
    // The chart and the side panel lay themselves out from posted events, as on screen.
    static void SaveShot(QWidget& window, const char* name) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        test::GlmxSaveShot(window, QString::fromLatin1(name));
    }
    // Gives null when the page has no entry of that name; callers that use the result directly
    // rely on the name being right.
    static QLineEdit* Edit(GlmxTrendPage& page, const char* name) {
        return page.findChild<QLineEdit*>(QLatin1String(name));
    }
    static kv::appkit::AxisRange Axis(const GlmxTrendPage& page, int axis) {
        return page.Model().Chart().GetAxisRange(axis);
    }
    // Counts the points drawn for a curve, not the samples held. After polling, the tests expect
    // one point fewer than samples.
    static std::size_t Points(const GlmxTrendPage& page, int curve) {
        return page.Model().Points(curve).size();
    }
    // The pixels of the last painted chart in a pen's colour (COLORREF 0x00BBGGRR).
    static int PixelsOf(const GlmxTrendPage& page, std::uint32_t pen) {
        const QImage image = page.LastPaint().convertToFormat(QImage::Format_RGB32);
        // The lowest byte of the pen is red and the third is blue, the reverse of QRgb: pen
        // 0xFF0000 becomes qRgb(0, 0, 255), blue. Format_RGB32 reads back with full alpha, as qRgb
        // makes it, so whole pixels can be compared.
        const QRgb wanted = qRgb(static_cast<int>(pen & 0xFFU), static_cast<int>((pen >> 8U) & 0xFFU),
                                 static_cast<int>((pen >> 16U) & 0xFFU));
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Counts exact matches, so pixels blended with the background at a curve's edge
                // are left out.
                count += image.pixel(x, y) == wanted ? 1 : 0;
            }
        }
        return count;
    }
    // A rubber band over the plot from the row of one level to the row of another.
    static void DrawBand(GlmxTrendPage& page, float fromLevel, float toLevel) {
        const kv::appkit::CTrendChart& chart = page.Model().Chart();
        const kv::appkit::TrendRect plot = chart.GetPlotRect();
        const int x = (plot.left + plot.right) / 2;
        // Both rows are worked out before the press, on the axis as it stands then, since taking
        // the band changes that axis. Just the y of ToPixels is used; the time 0 passed in has no
        // effect on the band.
        const QPoint from(x, chart.ToPixels(0.0F, fromLevel).y);
        const QPoint to(x + 40, chart.ToPixels(0.0F, toLevel).y);
        QTest::mousePress(&page, Qt::LeftButton, {}, from);
        QTest::mouseMove(&page, to);
        QTest::mouseRelease(&page, Qt::LeftButton, {}, to);
    }
    // Marks a disabled command with a trailing "-", so one list comparison checks text, order and
    // state. Separators appear as empty strings.
    static QStringList MenuTexts(const QMenu& menu) {
        QStringList texts;
        for (const QAction* action : menu.actions()) {
            texts << action->text() + (action->isEnabled() ? QString() : QStringLiteral("-"));
        }
        return texts;
    }

    // Declared ahead of the scope that installs it, so the clock is constructed first and outlives
    // its use as the time source.
    kv::platform::FakeTimeSource clock;
    kv::platform::ScopedTimeSource scoped;
    kv::platform::ScriptedNotifier notifier;
    // Declared before the sheet, which is given a reference to it, and so destroyed after it.
    GlmxTrendTestPages pages;
    std::unique_ptr<GlmxSheet> sheet;
    std::vector<int> helps;
    int polled = 0;
};

TEST_F(GlmxTrendPageTest, TheChartShowsTheLevelRangeAndTheCurvesByAge) {
    GlmxTrendPage& page = *pages.page;
    ASSERT_TRUE(page.Model().IsInitialized());
    using kv::appkit::CTrendChart;
    const CTrendChart& chart = page.Model().Chart();
    // Time runs in seconds back from the newest sample: 0 is now, -180 is three minutes ago.
    EXPECT_EQ(Axis(page, CTrendChart::kTimeAxis).min, -180.0F);
    EXPECT_EQ(Axis(page, CTrendChart::kTimeAxis).max, 0.0F);
    // The level axis on round numbers around the transmitter's range 0 to 48.
    EXPECT_EQ(Axis(page, CTrendChart::kLeftAxis).min, 0.0F);
    EXPECT_EQ(Axis(page, CTrendChart::kLeftAxis).max, 50.0F);
    EXPECT_EQ(chart.AxisTitle(CTrendChart::kLeftAxis),
              "  " + std::string(kv::rc::ProgramText("sCL5_75")) + " (" +
                  kv::devframework::FormatUnitsCode(47) + ")");
    EXPECT_TRUE(chart.RightAxisEnabled());
    EXPECT_EQ(Axis(page, CTrendChart::kRightAxis).min, 4.0F);
    EXPECT_EQ(Axis(page, CTrendChart::kRightAxis).max, 20.0F);
    EXPECT_EQ(chart.AxisTitle(CTrendChart::kRightAxis), "mA");
    EXPECT_FALSE(page.ScrollBar()->isVisible()) << "three minutes, nothing to scroll";
    // The entries show the transmitter's own limits, 48.00, and not the rounded end of the axis,
    // 50.
    EXPECT_EQ(Edit(page, "edit1019")->text(), QStringLiteral("0.00"));
    EXPECT_EQ(Edit(page, "edit1020")->text(), QStringLiteral("48.00"));
    EXPECT_TRUE(page.ChannelCheck(kSetpointCurve)->isChecked()) << "the controller is on";
    EXPECT_TRUE(page.ChannelCheck(kSetpointCurve)->isVisible());
    EXPECT_FALSE(page.ChannelCheck(kControllerSetpointCurve)->isVisible());
    EXPECT_FALSE(page.ChannelCheck(kControllerPvCurve)->isVisible());

    Poll(120);
    // 120 polls cover 90 s, so nothing has aged off the three-minute axis yet.
    for (const int curve : {kLevelCurve, kSetpointCurve, kSignalCurve}) {
        EXPECT_EQ(Points(page, curve), 119U) << curve;
    }
    // The box starts ticked, so this click clears it and the next one sets it again before the
    // picture is taken. Each time a poll follows, to bring the chart up to date.
    page.ChannelCheck(kSignalCurve)->click();
    Poll(1);
    EXPECT_EQ(Points(page, kSignalCurve), 0U) << "an unticked curve is emptied";
    page.ChannelCheck(kSignalCurve)->click();
    Poll(1);
    SaveShot(*sheet, "glmx-trend-attached.png");
    // The picture holds the three curves in their pens: level blue, setpoint black, current red.
    EXPECT_GT(PixelsOf(page, 0xFF0000), 100);
    EXPECT_GT(PixelsOf(page, 0x0000FF), 100);
}

TEST_F(GlmxTrendPageTest, ANonNumberIsRefusedAndTheLimitStays) {
    GlmxTrendPage& page = *pages.page;
    QLineEdit* yHigh = Edit(page, "edit1020");
    // A widget gets the keyboard focus just when its window is active, and the entry is checked on
    // losing focus.
    QApplication::setActiveWindow(sheet.get());
    yHigh->setFocus();
    ASSERT_TRUE(yHigh->hasFocus());
    yHigh->setText(QStringLiteral("abc"));
    // Moving to the other entry ends the edit, which sets off the check of the text in Y High.
    Edit(page, "edit1019")->setFocus();
    ASSERT_EQ(notifier.Boxes().size(), 1U);
    EXPECT_EQ(notifier.Boxes()[0].text, "Please enter a number");
    EXPECT_FLOAT_EQ(page.Model().YHigh(), 48.0F);
    EXPECT_EQ(Axis(page, kv::appkit::CTrendChart::kLeftAxis).max, 50.0F) << "the level axis stays";

    // A number then takes effect, kept a tenth above Y Low.
    yHigh->setText(QStringLiteral("0"));
    // Y High 0 meets a Y Low of 0, so Y Low gives way and moves to -0.10. No second message box
    // appears.
    Edit(page, "edit1019")->setFocus();
    EXPECT_EQ(notifier.Boxes().size(), 1U);
    EXPECT_EQ(Edit(page, "edit1019")->text(), QStringLiteral("-0.10"));
    const kv::appkit::AxisRange level = Axis(page, kv::appkit::CTrendChart::kLeftAxis);
    // The small tolerance covers -0.1 having no exact float value.
    EXPECT_LE(level.min, -0.1F + 1e-5F);
    EXPECT_GE(level.max, 0.0F);
    EXPECT_LT(level.max - level.min, 0.2F) << "the level axis follows the entries";
}

TEST_F(GlmxTrendPageTest, ARubberBandOnTheChartIsTakenIntoTheEntries) {
    GlmxTrendPage& page = *pages.page;
    // Dragged downwards, from the higher level to the lower; the model must still sort the ends
    // into Y Low 18 and Y High 22.
    DrawBand(page, 22.0F, 18.0F);
    // Within a pixel's worth of level on the axis before the band.
    EXPECT_NEAR(page.Model().YLow(), 18.0F, 0.2F);
    EXPECT_NEAR(page.Model().YHigh(), 22.0F, 0.2F);
    EXPECT_EQ(Edit(page, "edit1019")->text(),
              QString::asprintf("%.2f", static_cast<double>(page.Model().YLow())));
    const kv::appkit::AxisRange zoomed = Axis(page, kv::appkit::CTrendChart::kLeftAxis);
    EXPECT_LE(zoomed.min, page.Model().YLow());
    EXPECT_GE(zoomed.max, page.Model().YHigh());
    EXPECT_LT(zoomed.max - zoomed.min, 5.0F) << "the level axis follows the band";

    // A band three pixels high: its span below 0.1 is widened to 0.1 about its middle.
    const float middle = 20.0F;
    // Level per pixel on the zoomed axis. Scale is pixels per level and may be negative, as rows
    // count downwards, hence the absolute value.
    const float pixel =
        1.0F / std::fabs(page.Model().Chart().Scale(kv::appkit::CTrendChart::kLeftAxis));
    // Makes sure the band really is below the minimum span; on a coarser axis three pixels would
    // exceed 0.1 and the widening would not be tried.
    ASSERT_LT(3.0F * pixel, 0.1F);
    DrawBand(page, middle + 3.0F * pixel, middle);
    const float low = page.Model().YLow();
    const float high = page.Model().YHigh();
    EXPECT_NEAR(high - low, 0.1F, 1e-4F);
    // The band's middle lies 1.5 pixels above 20; the tolerance of two pixels allows for rounding
    // levels to rows.
    EXPECT_NEAR((low + high) / 2.0F, middle + 1.5F * pixel, 2.0F * pixel);
    EXPECT_EQ(Edit(page, "edit1020")->text(), QString::asprintf("%.2f", static_cast<double>(high)));
    const kv::appkit::AxisRange level = Axis(page, kv::appkit::CTrendChart::kLeftAxis);
    EXPECT_LE(level.min, low);
    EXPECT_GE(level.max, high);

    // A right click in the plot opens the commands and leaves the range.
    const kv::appkit::TrendRect plot = page.Model().Chart().GetPlotRect();
    QTest::mouseClick(&page, Qt::RightButton, {},
                      QPoint((plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2));
    EXPECT_TRUE(page.PopupMenu()->isVisible());
    EXPECT_FLOAT_EQ(page.Model().YLow(), low);
    // Closes the popup so that it does not stay open into the teardown.
    page.PopupMenu()->hide();
}

TEST_F(GlmxTrendPageTest, TheToolsMenuHasTheTrendAndReportCommands) {
    sheet->RebuildToolsMenu();
    EXPECT_EQ(MenuTexts(*sheet->ToolsMenu()), (QStringList{"Refresh", "Stop", "", "Report Setup...",
                                                           "Report", "", "Detach Trend", "Help"}));
    Poll(5);
    // Commands are found by object name, which carries the command number. This one is Stop, as
    // the recording flag shows.
    sheet->ToolsMenu()->findChild<QAction*>(QStringLiteral("command32787"))->trigger();
    EXPECT_FALSE(pages.page->Model().IsRecording());
    Poll(3);
    // 5 + 3 samples give the newest index 7, while the chart keeps the 4 points of the first five.
    EXPECT_EQ(pages.page->Model().NewestIndex(), 7) << "Stop keeps filling";
    EXPECT_EQ(Points(*pages.page, kLevelCurve), 4U) << "the chart stays as drawn last";
    sheet->ToolsMenu()->findChild<QAction*>(QStringLiteral("command32786"))->trigger();
    EXPECT_TRUE(pages.page->Model().IsRecording());
    // Refresh starts over: -1 means that no sample is held.
    EXPECT_EQ(pages.page->Model().NewestIndex(), -1);
    sheet->ToolsMenu()->findChild<QAction*>(QStringLiteral("command32789"))->trigger();
    EXPECT_EQ(helps, (std::vector<int>{137}));
}

TEST_F(GlmxTrendPageTest, TheReportCommandsAreTheSheets) {
    // The report finds no template in the scratch settings; Report Setup is cancelled.
    kv::hartio::test::ScratchEnvironment scratch;
    kv::devframework::SetSettingsPath({});
    kv::ui::ScriptedModalRunner modals;
    // Queued before the commands run, so the dialog is answered at once and does not wait for a
    // user.
    modals.QueueResult(QDialog::Rejected);
    sheet->RebuildToolsMenu();
    sheet->ToolsMenu()->findChild<QAction*>(QStringLiteral("command32780"))->trigger();
    sheet->ToolsMenu()->findChild<QAction*>(QStringLiteral("command32950"))->trigger();
    ASSERT_EQ(notifier.Boxes().size(), 1U);
    EXPECT_EQ(notifier.Boxes()[0].text, std::string(kv::rc::ProgramText("sRP1_1")));
    ASSERT_EQ(modals.Records().size(), 1U);
    EXPECT_EQ(modals.Records()[0].objectName.toStdString(), "reportSetupDialog");
}

TEST_F(GlmxTrendPageTest, TheSetpointChannelIsHiddenWithoutTheController) {
    Glmx().controllerEnabled = false;
    // Leaving the page and coming back makes it look at the controller flag again.
    sheet->SetActivePage(0);
    sheet->SetActivePage(pages.page);
    EXPECT_FALSE(pages.page->ChannelCheck(kSetpointCurve)->isVisible());
    // Even with the channel switched on in the model, the curve must stay empty while the
    // controller is off.
    pages.page->Model().SetChannelOn(kSetpointCurve, true);
    Poll(3);
    EXPECT_EQ(Points(*pages.page, kSetpointCurve), 0U);
    EXPECT_EQ(Points(*pages.page, kLevelCurve), 2U);
}

TEST_F(GlmxTrendPageTest, DetachAndAttachKeepTheSamplesAndTheirTimes) {
    GlmxTrendPage& main = *pages.page;
    Poll(60);
    // Sample times count from this tick, so it has to move with the samples for their ages to stay
    // right.
    const std::uint32_t startTick = main.Model().StartTick();
    sheet->OnDetachTrend();
    kv::appkit::CQ2TrendDetached* window = kv::appkit::DetachedTrend();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(pages.link.IsDetached());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("GLMX Trend"));
    EXPECT_EQ(sheet->GetPageIndex(&main), -1) << "the page leaves the sheet";
    auto* detached = qobject_cast<GlmxTrendPage*>(&window->Page());
    ASSERT_NE(detached, nullptr);
    EXPECT_EQ(pages.link.PageInUse(), detached);
    EXPECT_EQ(detached->Model().StartTick(), startTick);
    ASSERT_EQ(detached->Model().NewestIndex(), 59);
    // The first, a middle and the last of the 60 samples stand for the whole copy.
    for (const int i : {0, 30, 59}) {
        EXPECT_FLOAT_EQ(detached->Model().HistoryTime(i), main.Model().HistoryTime(i)) << i;
        EXPECT_FLOAT_EQ(detached->Model().HistoryValue(kLevelCurve, i),
                        main.Model().HistoryValue(kLevelCurve, i))
            << i;
    }
    sheet->OnDetachTrend();  // one window at most
    EXPECT_EQ(kv::appkit::DetachedTrend(), window);
    QMenu commands;
    detached->BuildMenu(commands);
    EXPECT_TRUE(MenuTexts(commands).contains(QStringLiteral("Detach Trend-")));

    // The page taken out of the sheet keeps its 60 samples unchanged, while the detached one grows
    // to 100.
    Poll(40);  // the samples go to the detached window
    EXPECT_EQ(detached->Model().NewestIndex(), 99);
    EXPECT_EQ(main.Model().NewestIndex(), 59);
    EXPECT_EQ(Points(*detached, kLevelCurve), 99U);
    QPushButton* button = window->ReattachButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Attach"));
    SaveShot(*window, "glmx-trend-detached.png");
    QTest::keyClick(window, Qt::Key_F1);
    EXPECT_EQ(helps, (std::vector<int>{40}));

    // Read before the click, because the window and its page must not be used once the deferred
    // deletion below has run.
    const float newestTime = detached->Model().HistoryTime(99);
    button->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(pages.link.IsDetached());
    EXPECT_EQ(sheet->GetPageIndex(&main), sheet->GetPageCount() - 1) << "back as the last page";
    EXPECT_EQ(pages.link.PageInUse(), &main);
    EXPECT_EQ(main.Model().StartTick(), startTick);
    EXPECT_EQ(main.Model().NewestIndex(), 99);
    EXPECT_FLOAT_EQ(main.Model().HistoryTime(99), newestTime);
    // Being back in the sheet does not make the page the active one, so it is activated before its
    // chart is checked.
    sheet->SetActivePage(&main);
    ASSERT_TRUE(main.Model().IsInitialized());
    Poll(1);
    EXPECT_EQ(main.Model().NewestIndex(), 100);
    // One poll later is 0.75 s later, so the time base went on through detaching and attaching
    // without a jump.
    EXPECT_FLOAT_EQ(main.Model().HistoryTime(100), newestTime + 0.75F);
    EXPECT_EQ(Points(main, kLevelCurve), 100U);
}

TEST_F(GlmxTrendPageTest, TheTagFollowsTheSheetsTagRefresh) {
    // Replaces the tag set in the fixture. The refresh is asked of the sheet, which must pass it
    // on to the Trend page's label.
    SetTag("LT-202  ");
    sheet->UpdateTagData();
    const auto* label = pages.page->findChild<kv::ui::LabelControl*>(QStringLiteral("label1009"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Caption().trimmed(), QStringLiteral("LT-202"));
}

}  // namespace
}  // namespace kv::glmx::glmx_trend_page_test
