// Orlent JVP's Trend page and detached trend window in the program's sheet (offscreen, without a
// line): the curves and their samples from the trend link on a fake clock, the value range and
// its entries, zoom and reset, scrolling and the age text, trend files, the controller's axis,
// the menus and detaching, with pictures for people to look at.

#include "trend/Jvp1Trend.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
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
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FileDialogScript.h"
#include "Screenshots.h"
#include "TempFolder.h"
#include "dialogs/Jvp1ModeChoices.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/TestClocks.h"
#include "kv/rc/ProgramTexts.h"
#include "sheet/Jvp1Sheet.h"
#include "sheet/Jvp1SheetRoutines.h"
#include "sheet/MainSheet.h"
#include "startup/Jvp1Globals.h"
#include "trend/CQ2TrendDetached.h"
#include "trend/TrendFile.h"
#include "trend/TrendGlobals.h"
#include "trend/tests/TrendPageProbe.h"
#include "ui/LabelControl.h"
#include "ui/LinearControl.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::jvp::jvp1_trend_page_test {
namespace {

using kv::appkit::CQ2TrendDetached;
using kv::appkit::CTrendPage;
using kv::appkit::ValueRange;
using kv::appkit::test::ChooseInDialog;
using kv::appkit::test::TrendCheck;
using kv::appkit::test::TrendEdit;
using kv::appkit::test::TrendPainted;
using kv::appkit::test::TrendPlotPoint;
using kv::appkit::test::TrendRepaint;
using namespace std::chrono_literals;

constexpr int kLimit = 10501;  // scroll limit: history 10800 s - window 300 s + 1

// The program's sheet without a line: Monitor (a placeholder) and the Trend page, the device's
// last values bound; samples come through the program's trend link on a fake clock.
class Jvp1TrendPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetJvp1();
        Jvp1().sheetCaption = "Orlent JVP - ";
        *BoundBytes("Mode") = kModeOperating;
        std::memcpy(BoundBytes("Tag"), "FV-101  ", 8);
        SetBoundValue("LowPV", 0.0F);
        SetBoundValue("HighPV", 437.0F);
        m_clock = std::make_unique<kv::platform::FakeTimeSource>();
        m_scoped = std::make_unique<kv::platform::ScopedTimeSource>(*m_clock);
    }
    void TearDown() override {
        kv::appkit::ReattachTrendPage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_sheet.reset();
        m_pages.reset();
        m_scoped.reset();
        ResetJvp1();
    }

    // A new sheet over new pages (a sheet frees the pages it holds).
    void MakeSheet(bool controllerOn) {
        Jvp1().derived.g_ControllerOn = controllerOn ? 1 : 0;
        m_sheet.reset();
        m_pages = std::make_unique<Jvp1Pages>();
        m_sheet = CreateJvp1Sheet(*m_pages, [this](int context) { m_helps.push_back(context); });
        ASSERT_NE(m_sheet, nullptr);
        m_sheet->resize(1000, 640);
        m_sheet->Create();
        m_sheet->show();
        QApplication::setActiveWindow(m_sheet.get());
    }
    CTrendPage& Main() { return *m_sheet->MainTrendPage(); }
    TrendHooks& Link() { return *m_pages->Hooks().trend; }
    void OpenTrendTab() { m_pages->ActivatePage(Jvp1Page::Trend); }

    // Samples every 2 s with moving values, as the Monitor's poll delivers them.
    void Feed(int count, std::chrono::milliseconds step = 2s) {
        for (int i = 0; i < count; ++i) {
            ++m_fed;
            const float t = static_cast<float>(m_fed);
            SetBoundValue("Pos", 50.0F + 30.0F * std::sin(t * 0.08F));
            SetBoundValue("ManualPos", 50.0F + 30.0F * std::sin((t - 2.0F) * 0.08F));
            Jvp1().monitor.remoteSetpoint = 40.0F + 5.0F * std::cos(t * 0.03F);
            SetBoundValue("PV", 38.0F + 8.0F * std::sin(t * 0.05F));
            m_clock->Advance(step);
            Link().AddSamples();
        }
    }
    void Shot(QWidget& widget, const char* name) {
        EXPECT_TRUE(
            kv::ui::test::Render(widget, 1.0)
                .save(kv::ui::test::ShotsDir() + QStringLiteral("/") + QString::fromUtf8(name)));
    }
    // Types `text` into a Y entry and presses Enter, which moves on (the entry loses the focus).
    void Enter(CTrendPage& page, int id, const char* text) {
        QLineEdit* edit = TrendEdit(page, id);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromUtf8(text));
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    static std::vector<std::string> MenuTexts(const QMenu& menu) {
        std::vector<std::string> texts;
        for (const QAction* action : menu.actions()) {
            texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
        }
        return texts;
    }
    // The five point lists of a page.
    static std::vector<std::vector<CFloatPT>> PointLists(const CTrendPage& page) {
        std::vector<std::vector<CFloatPT>> lists;
        for (int list = 0; list < kv::appkit::kTrendChannelCount; ++list) {
            lists.push_back(page.Model().Points(list));
        }
        return lists;
    }
    static kv::appkit::AxisRange Axis(const CTrendPage& page, int axis) {
        return page.Model().Chart().GetAxisRange(axis);
    }

    kv::platform::ScriptedNotifier m_notifier;
    std::unique_ptr<Jvp1Pages> m_pages;
    std::unique_ptr<kv::appkit::MainSheet> m_sheet;
    std::unique_ptr<kv::platform::FakeTimeSource> m_clock;
    std::unique_ptr<kv::platform::ScopedTimeSource> m_scoped;
    std::vector<int> m_helps;
    int m_fed = 0;
};

struct CurveLook {
    const char* name;
    bool controllerOn;
};

// The four curves with their check boxes, colour keys and pens; the controller's two are
// ticked while the controller is on; the fifth list has no check box and stays empty.
TEST_F(Jvp1TrendPageTest, TheCurvesTheirChecksAndPens) {
    for (const CurveLook look : {CurveLook{"controller off", false}, CurveLook{"on", true}}) {
        SCOPED_TRACE(look.name);
        MakeSheet(look.controllerOn);
        OpenTrendTab();
        CTrendPage& page = Main();
        ASSERT_TRUE(page.Model().IsRecording());
        struct Box {
            int id;
            const char* caption;
            bool ticked;
        };
        const Box boxes[] = {{1016, "Position (%)", true},
                             {1017, "Position Setpoint (%)", true},
                             {1018, "Controller Setpoint", look.controllerOn},
                             {1021, "Controller PV", look.controllerOn}};
        for (const Box& box : boxes) {
            SCOPED_TRACE(box.id);
            QCheckBox* check = TrendCheck(page, box.id);
            ASSERT_NE(check, nullptr);
            EXPECT_EQ(check->text().toStdString(), box.caption);
            EXPECT_TRUE(check->isVisible());
            EXPECT_EQ(check->isChecked(), box.ticked);
        }
        ASSERT_NE(TrendCheck(page, 0), nullptr);
        EXPECT_FALSE(TrendCheck(page, 0)->isVisible()) << "the fifth list shows no check box";
        EXPECT_EQ(page.findChild<kv::ui::LabelControl*>(QStringLiteral("label1009"))->Caption(),
                  QStringLiteral("FV-101"));
        EXPECT_EQ(TrendEdit(page, 1020)->text(), QStringLiteral("100.00"));
        EXPECT_EQ(TrendEdit(page, 1019)->text(), QStringLiteral("0.00"));
        EXPECT_EQ(page.Model().Chart().AxisTitle(0), "Time (sec.)");
        EXPECT_EQ(page.Model().Chart().AxisTitle(1), "     (%)");
        EXPECT_EQ(page.Model().Chart().AxisTitle(2), "     (%)");
        EXPECT_TRUE(page.Model().Chart().RightAxisEnabled());

        Feed(40);
        TrendRepaint(page);
        EXPECT_TRUE(TrendPainted(page, QColor(0, 0, 255))) << "the position's pen";
        EXPECT_EQ(TrendPainted(page, QColor(255, 0, 0)), look.controllerOn)
            << "controller setpoint";
        EXPECT_EQ(TrendPainted(page, QColor(0, 255, 0)), look.controllerOn) << "controller PV";
        for (int list = 0; list < kTrendUnused; ++list) {
            EXPECT_EQ(page.Model().Points(list).size(), 40U) << list;
        }
        EXPECT_TRUE(page.Model().Points(kTrendUnused).empty());
        EXPECT_FLOAT_EQ(page.Model().Points(kTrendPosition).back().y, BoundValue<float>("Pos"));
        EXPECT_FLOAT_EQ(page.Model().Points(kTrendPositionSetpoint).back().y,
                        BoundValue<float>("ManualPos"));
        EXPECT_FLOAT_EQ(page.Model().Points(kTrendControllerSetpoint).back().y,
                        Jvp1().monitor.remoteSetpoint);
        EXPECT_FLOAT_EQ(page.Model().Points(kTrendControllerPv).back().y, BoundValue<float>("PV"));
        auto* scale = page.findChild<kv::ui::LinearControl*>(QStringLiteral("scale1014"));
        ASSERT_NE(scale, nullptr);
        EXPECT_TRUE(scale->isVisible());
        EXPECT_EQ(scale->Value(), std::optional<double>(BoundValue<float>("Pos")));
        EXPECT_FLOAT_EQ(static_cast<float>(scale->Pointer(0)), BoundValue<float>("ManualPos"));
        if (look.controllerOn) {
            Shot(*m_sheet, "jvp-trend-live.png");
        }
        m_fed = 0;
    }
}

// The raw history holds 301 samples; the point lists are trimmed by age only: a point 10801 s
// old stays, one 10802 s old goes (times whose single-precision seconds are whole numbers).
TEST_F(Jvp1TrendPageTest, ThreeHundredAndOneSamplesAndTheAgeTrim) {
    MakeSheet(false);
    OpenTrendTab();
    CTrendPage& page = Main();
    Feed(302);
    EXPECT_EQ(page.Model().NewestIndex(), 300);
    EXPECT_FLOAT_EQ(page.Model().HistoryTime(300), 604.0F);
    EXPECT_FLOAT_EQ(page.Model().HistoryTime(0), 4.0F) << "the oldest sample was shifted out";
    EXPECT_EQ(page.Model().Points(kTrendPosition).size(), 302U) << "points are not cut by count";

    page.RunCommand(kTrendRefresh);
    EXPECT_EQ(page.Model().NewestIndex(), -1);
    EXPECT_FALSE(page.Model().HasPoints());
    Feed(1, 5396s);  // 6000 s after the start: Refresh keeps the time base
    Feed(1, 100s);
    EXPECT_FLOAT_EQ(page.Model().Points(kTrendPosition).front().x, 6000.0F);
    Feed(1, 10801s - 100s);
    EXPECT_EQ(page.Model().Points(kTrendPosition).size(), 3U) << "10801 s old: kept";
    Feed(1, 1s);
    ASSERT_EQ(page.Model().Points(kTrendPosition).size(), 3U) << "10802 s old: deleted";
    EXPECT_FLOAT_EQ(page.Model().Points(kTrendPosition).front().x, 6100.0F);
    for (int list = 0; list < kTrendUnused; ++list) {
        EXPECT_EQ(page.Model().Points(list).size(), 3U) << list;
    }
}

struct RangeCase {
    const char* name;
    float low;
    float high;
    ValueRange drawn;
};

// SetYRange: a high not above the low is widened, near the top to 99.99..100; the ends are
// rounded to the nice scale, and the right axis follows by the ratio remembered before.
TEST_F(Jvp1TrendPageTest, SetYRangeWithTheNiceScale) {
    MakeSheet(false);
    OpenTrendTab();
    kv::appkit::TrendPageModel& model = Main().Model();
    const RangeCase cases[] = {
        {"at the top", 99.995F, 99.99F, {99.99F, 100.0F}},
        {"equal ends", 50.0F, 50.0F, {50.0F, 50.01F}},
        {"reversed", 20.0F, 10.0F, {20.0F, 20.01F}},
        {"rounded out", -5.3F, 47.2F, {-10.0F, 50.0F}},
        {"whole", 0.0F, 100.0F, {0.0F, 100.0F}},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        model.SetValueRange(c.low, c.high);
        const kv::appkit::AxisRange left = Axis(Main(), 1);
        EXPECT_NEAR(left.min, c.drawn.min, 1e-4F);
        EXPECT_NEAR(left.max, c.drawn.max, 1e-4F);
        const kv::appkit::AxisRange right = Axis(Main(), 2);
        EXPECT_NEAR(right.min, c.drawn.min, 1e-4F) << "ratio 1 to the left";
        EXPECT_NEAR(right.max, c.drawn.max, 1e-4F);
    }
}

struct EntryCase {
    const char* name;
    const char* low;
    const char* high;
    int typed;  // the entry typed last
    const char* lowShown;
    const char* highShown;
};

TEST_F(Jvp1TrendPageTest, TheYEntriesRules) {
    MakeSheet(false);
    OpenTrendTab();
    CTrendPage& page = Main();
    const EntryCase cases[] = {
        {"Y High beyond 200", "0", "250", 1020, "0.00", "100.00"},
        {"Y High within 0.1 of Y Low", "50", "50.05", 1020, "49.95", "50.05"},
        {"Y Low below -100", "-150", "80", 1019, "0.00", "80.00"},
        {"Y Low within 0.1 of Y High", "99.98", "100", 1019, "99.98", "100.08"},
        {"a plain range", "10", "60", 1020, "10.00", "60.00"},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int other = c.typed == 1020 ? 1019 : 1020;
        Enter(page, other, other == 1020 ? c.high : c.low);
        Enter(page, c.typed, c.typed == 1020 ? c.high : c.low);
        EXPECT_EQ(TrendEdit(page, 1019)->text().toStdString(), c.lowShown);
        EXPECT_EQ(TrendEdit(page, 1020)->text().toStdString(), c.highShown);
        EXPECT_NEAR(page.Model().WantedRange().min, std::stof(c.lowShown), 1e-3F);
        EXPECT_NEAR(page.Model().WantedRange().max, std::stof(c.highShown), 1e-3F);
    }
    // Not a number: the box says so and the range stays.
    const ValueRange before = page.Model().WantedRange();
    Enter(page, 1020, "abc");
    ASSERT_FALSE(m_notifier.Boxes().empty());
    EXPECT_EQ(m_notifier.Boxes().back().text, "Please enter a number");
    EXPECT_EQ(page.Model().WantedRange(), before);
}

// A rubber band zooms the value axis only; a double click or a right click in the plot puts the
// range back to 0..100 while the entries keep showing the range before.
TEST_F(Jvp1TrendPageTest, ZoomAndTheYReset) {
    MakeSheet(true);
    OpenTrendTab();
    CTrendPage& page = Main();
    Feed(60);
    const kv::appkit::AxisRange time = Axis(page, 0);
    QTest::mousePress(&page, Qt::LeftButton, {}, TrendPlotPoint(page, 0.3F, 0.2F));
    QTest::mouseMove(&page, TrendPlotPoint(page, 0.6F, 0.7F));
    QTest::mouseRelease(&page, Qt::LeftButton, {}, TrendPlotPoint(page, 0.6F, 0.7F));
    EXPECT_NEAR(page.Model().YHigh(), 80.0F, 1.0F);
    EXPECT_NEAR(page.Model().YLow(), 30.0F, 1.0F);
    const QString high = TrendEdit(page, 1020)->text();
    const QString low = TrendEdit(page, 1019)->text();
    EXPECT_EQ(high, QString::asprintf("%.2f", static_cast<double>(page.Model().YHigh())));
    EXPECT_FLOAT_EQ(Axis(page, 0).min, time.min) << "the time axis is never zoomed";
    EXPECT_FLOAT_EQ(Axis(page, 0).max, time.max);

    const auto resets = {
        std::function<void()>([&] {
            QTest::mouseDClick(&page, Qt::LeftButton, {}, TrendPlotPoint(page, 0.5F, 0.5F));
        }),
        std::function<void()>([&] {
            QTest::mouseClick(&page, Qt::RightButton, {}, TrendPlotPoint(page, 0.5F, 0.5F));
        })};
    for (const auto& reset : resets) {
        page.Model().SetValueRange(30.0F, 80.0F);
        reset();
        EXPECT_EQ(page.Model().WantedRange(), (ValueRange{0.0F, 100.0F}));
        EXPECT_FLOAT_EQ(Axis(page, 1).max, 100.0F);
        EXPECT_EQ(TrendEdit(page, 1020)->text(), high) << "the boxes keep the range before";
        EXPECT_EQ(TrendEdit(page, 1019)->text(), low);
        EXPECT_FALSE(page.PopupMenu()->isVisible());
    }
}

struct ScrollCase {
    const char* name;
    QAbstractSlider::SliderAction action;
    int from;
    int to;
};

TEST_F(Jvp1TrendPageTest, ScrollCodesAndTheAgeText) {
    MakeSheet(false);
    OpenTrendTab();
    CTrendPage& page = Main();
    Feed(10);
    QScrollBar& bar = *page.ScrollBar();
    EXPECT_EQ(page.Model().ScrollLimit(), kLimit);
    EXPECT_EQ(page.Model().ScrollPosition(), kLimit);
    EXPECT_EQ(page.CursorText(), QStringLiteral("( Age:  0 hour, 0 minute and 0 second ) ->|"));
    const ScrollCase cases[] = {
        {"line left", QAbstractSlider::SliderSingleStepSub, kLimit, kLimit - 75},
        {"line left at 0", QAbstractSlider::SliderSingleStepSub, 30, 0},
        {"line right at the limit", QAbstractSlider::SliderSingleStepAdd, kLimit - 30, kLimit},
        {"page left", QAbstractSlider::SliderPageStepSub, 1000, 700},
        {"page left at 0", QAbstractSlider::SliderPageStepSub, 200, 0},
        {"page right", QAbstractSlider::SliderPageStepAdd, 1000, 1300},
        {"page right at the limit", QAbstractSlider::SliderPageStepAdd, kLimit - 200, kLimit},
        {"top", QAbstractSlider::SliderToMinimum, 5000, 0},
        {"bottom", QAbstractSlider::SliderToMaximum, 5000, kLimit},
    };
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(c.name);
        bar.setSliderPosition(c.from);
        ASSERT_EQ(page.Model().ScrollPosition(), c.from);
        bar.triggerAction(c.action);
        EXPECT_EQ(page.Model().ScrollPosition(), c.to);
        EXPECT_EQ(bar.sliderPosition(), c.to);
    }
    // The thumb: the tracking position, held to the limit.
    bar.setSliderPosition(kLimit - 3661);
    EXPECT_EQ(page.CursorText(), QStringLiteral("( Age:  1 hour, 1 minute and 1 second ) ->|"));
    bar.setSliderPosition(kLimit - 7322);
    EXPECT_EQ(page.CursorText(), QStringLiteral("( Age:  2 hours, 2 minutes and 2 seconds ) ->|"));
    // Too wide for the scroll bar: the short form.
    const auto tooWide = [](const std::string&) { return 100000; };
    EXPECT_EQ(page.Model().AgeText(tooWide, bar.width()), "(Age: 2h, 2m, 2s)->|");
    bar.setSliderPosition(kLimit - 3661);
    EXPECT_EQ(page.Model().AgeText(tooWide, bar.width()), "(Age: 1h, 1m, 1s)->|");
}

TEST_F(Jvp1TrendPageTest, TheToolsAndPopUpMenus) {
    MakeSheet(false);
    OpenTrendTab();
    CTrendPage& page = Main();
    m_sheet->RebuildToolsMenu();
    const std::vector<std::string> expected{"Refresh", "Stop", "-", "Report Setup", "Report", "-",
                                            "Open",    "Save", "-", "Detach Trend", "Help"};
    EXPECT_EQ(MenuTexts(*m_sheet->ToolsMenu()), expected);
    EXPECT_EQ(MenuTexts(*page.PopupMenu()), expected);
    for (const int id : {32786, 32787, 32900, 32780, 32951, 32952, 32824, 32789}) {
        EXPECT_NE(page.PopupMenu()->findChild<QAction*>(QStringLiteral("command%1").arg(id)),
                  nullptr)
            << id;
    }
    // A right click outside the plot opens the pop-up menu.
    QTest::mouseClick(&page, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(page.PopupMenu()->isVisible());
    page.PopupMenu()->hide();

    // Report Setup and Report go straight to the sheet's commands: the same as the sheet's own.
    for (const int id : {32900, 32780}) {
        SCOPED_TRACE(id);
        kv::ui::ScriptedModalRunner dialogs;
        const std::size_t before = m_notifier.Boxes().size();
        page.PopupMenu()->findChild<QAction*>(QStringLiteral("command%1").arg(id))->trigger();
        const auto fromTrend = m_notifier.Boxes();
        const auto trendDialogs = dialogs.Records().size();
        m_pages->RunSheetCommand(id);
        const auto fromSheet = m_notifier.Boxes();
        ASSERT_EQ(fromSheet.size() - fromTrend.size(), fromTrend.size() - before);
        for (std::size_t i = before; i < fromTrend.size(); ++i) {
            EXPECT_EQ(fromTrend[i].text, fromSheet[i + fromTrend.size() - before].text);
        }
        EXPECT_EQ(dialogs.Records().size(), 2 * trendDialogs);
    }

    // Help opens the trend's topic; Stop and Refresh.
    page.PopupMenu()->findChild<QAction*>(QStringLiteral("command32789"))->trigger();
    EXPECT_EQ(m_helps, std::vector<int>{kTrendHelp});
    page.RunCommand(kTrendStop);
    EXPECT_FALSE(page.Model().IsRecording());
    Feed(3);
    EXPECT_FALSE(page.Model().HasPoints());
    Enter(page, 1020, "70");
    page.RunCommand(kTrendRefresh);
    EXPECT_TRUE(page.Model().IsRecording());
    EXPECT_EQ(TrendEdit(page, 1020)->text(), QStringLiteral("100.00"));
    EXPECT_FLOAT_EQ(Axis(page, 1).max, 70.0F) << "the chart keeps its range until a change";
}

// The tag and the mode after a mode change and after the tag changed; nothing before the page
// was first shown.
TEST_F(Jvp1TrendPageTest, TheTagFollowsTheDevice) {
    MakeSheet(false);
    auto* label = Main().findChild<kv::ui::LabelControl*>(QStringLiteral("label1009"));
    ASSERT_NE(label, nullptr);
    Link().UpdateTagAndMode();
    Link().RefreshTag();
    EXPECT_TRUE(label->Caption().isEmpty()) << "the page has no window yet";
    OpenTrendTab();
    std::memcpy(BoundBytes("Tag"), "LV-7    ", 8);
    Link().RefreshTag();
    EXPECT_EQ(label->Caption(), QStringLiteral("LV-7"));
    std::memcpy(BoundBytes("Tag"), "PV-9    ", 8);
    *BoundBytes("Mode") = kModeManual;
    Link().UpdateTagAndMode();
    EXPECT_EQ(label->Caption(), QStringLiteral("PV-9"));
    EXPECT_EQ(Main().findChild<kv::ui::LabelControl*>(QStringLiteral("label1179"))->Caption(),
              QStringLiteral("JVP"));
    EXPECT_FALSE(Main().findChild<kv::ui::LabelControl*>(QStringLiteral("label1179"))->isVisible());
}

// The sheet's routines show, hide and rescale the controller's axis, on the page in use.
TEST_F(Jvp1TrendPageTest, TheControllerAxisFollowsTheControllerPages) {
    SetBoundValue<std::uint8_t>("CtrlEnable", 1);
    MakeSheet(true);
    Link().ShowControllerAxis();
    EXPECT_FALSE(m_pages->TrendWindowExists());
    OpenTrendTab();
    EXPECT_TRUE(m_pages->TrendWindowExists());
    CTrendPage& page = Main();
    EXPECT_FLOAT_EQ(Axis(page, 2).max, 100.0F) << "the page started on the percent axis";

    Jvp1SheetRoutines& routines = *m_pages->Routines();
    routines.AddPages();  // the controller is on: its pages come, and its axis with them
    EXPECT_TRUE(page.Model().Chart().RightAxisEnabled());
    EXPECT_FLOAT_EQ(Axis(page, 2).min, 0.0F);
    EXPECT_FLOAT_EQ(Axis(page, 2).max, 440.0F);
    Feed(90);
    TrendRepaint(page);
    Shot(*m_sheet, "jvp-trend-controller-axis.png");

    // Leaving Calibrate mode rounds the axis again from its own ends: 0..440 in steps of 20
    // needs a label every 80 where 0..437 had one every 40.
    EXPECT_FLOAT_EQ(Axis(page, 2).labelStep, 40.0F);
    Link().RescaleControllerAxis(true);
    EXPECT_FLOAT_EQ(Axis(page, 2).max, 440.0F);
    EXPECT_FLOAT_EQ(Axis(page, 2).labelStep, 80.0F);

    routines.RemoveControllerPages();
    EXPECT_FALSE(page.Model().Chart().RightAxisEnabled());
    SetBoundValue("HighPV", 250.0F);
    routines.AddControllerPages();
    EXPECT_TRUE(page.Model().Chart().RightAxisEnabled());
    EXPECT_FLOAT_EQ(Axis(page, 2).max, 260.0F);

    // Detached, the window's page takes the calls.
    m_pages->RunSheetCommand(kSheetCommandDetachTrend);
    CQ2TrendDetached* window = kv::appkit::DetachedTrend();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(m_pages->TrendWindowExists());
    routines.RemoveControllerPages();
    EXPECT_FALSE(window->Page().Model().Chart().RightAxisEnabled());
    routines.AddControllerPages();
    EXPECT_TRUE(window->Page().Model().Chart().RightAxisEnabled());
    EXPECT_FLOAT_EQ(Axis(window->Page(), 2).max, 260.0F);
    // Limits that are not numbers leave the axis as it is.
    SetBoundValue("HighPV", std::nanf(""));
    Link().ShowControllerAxis();
    EXPECT_FLOAT_EQ(Axis(window->Page(), 2).max, 260.0F);
}

// Detach Trend moves every point into the window (caption sBASE5, its Attach button, help 288);
// attaching and detaching again keep them; samples go to the page in use.
TEST_F(Jvp1TrendPageTest, DetachReattachAndDetachAgainKeepThePoints) {
    MakeSheet(true);
    OpenTrendTab();
    Feed(30);
    const int tabs = m_sheet->GetPageCount();
    const auto held = PointLists(Main());
    // The trend's own menu detaches through the sheet's command.
    Main().PopupMenu()->findChild<QAction*>(QStringLiteral("command32824"))->trigger();
    CQ2TrendDetached* window = kv::appkit::DetachedTrend();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle().toStdString(), std::string(kv::rc::ProgramText("sBASE5")));
    EXPECT_EQ(window->ReattachButton()->text(), QStringLiteral("Attach"));
    EXPECT_EQ(window->parentWidget(), nullptr);
    EXPECT_EQ(m_sheet->GetPageCount(), tabs - 1);
    EXPECT_EQ(PointLists(window->Page()), held);
    EXPECT_FALSE(Main().Model().HasPoints());
    EXPECT_EQ(kv::appkit::CurrentTrendPage(), &window->Page());
    m_pages->RunSheetCommand(kSheetCommandDetachTrend);
    EXPECT_EQ(kv::appkit::DetachedTrend(), window) << "a second Detach does nothing";
    m_sheet->RebuildToolsMenu();
    for (const QAction* action : m_sheet->ToolsMenu()->actions()) {
        if (action->text() == QStringLiteral("Detach Trend")) {
            EXPECT_FALSE(action->isEnabled());
        }
    }
    QTest::keyClick(window, Qt::Key_F1);
    EXPECT_EQ(m_helps, std::vector<int>{kTrendHelp});
    Feed(10);
    EXPECT_EQ(window->Page().Model().Points(kTrendPosition).size(), 40U);
    TrendRepaint(window->Page());
    Shot(*window, "jvp-trend-detached.png");

    const auto detachedHeld = PointLists(window->Page());
    window->ReattachButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(kv::appkit::DetachedTrend(), nullptr);
    EXPECT_EQ(m_sheet->GetPageCount(), tabs);
    EXPECT_EQ(PointLists(Main()), detachedHeld);
    OpenTrendTab();
    EXPECT_TRUE(Main().Model().IsRecording());
    Feed(5);
    EXPECT_EQ(Main().Model().Points(kTrendPosition).size(), 45U);

    m_pages->RunSheetCommand(kSheetCommandDetachTrend);
    window = kv::appkit::DetachedTrend();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Page().Model().Points(kTrendPosition).size(), 45U);
    EXPECT_EQ(window->Page().Model().Points(kTrendControllerPv).size(), 45U);
    EXPECT_TRUE(window->Page().Model().Points(kTrendUnused).empty());
}

TEST_F(Jvp1TrendPageTest, DetachingBeforeTheFirstSampleStartsAnEmptyTrend) {
    MakeSheet(false);
    m_pages->RunSheetCommand(kSheetCommandDetachTrend);
    CQ2TrendDetached* window = kv::appkit::DetachedTrend();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Page().Model().NewestIndex(), -1);
    EXPECT_EQ(window->Page().Model().StartTick(), kv::platform::GetTickCount());
    EXPECT_TRUE(window->Page().Model().IsRecording());
    Feed(2);
    EXPECT_EQ(window->Page().Model().Points(kTrendPosition).size(), 2U);
    window->close();  // the close box attaches like the button
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(kv::appkit::DetachedTrend(), nullptr);
    EXPECT_EQ(Main().Model().Points(kTrendPosition).size(), 2U);
}

// Trend files: an empty trend is 42 bytes; a saved trend loads back equal after the question;
// No keeps the points and records again; a truncated file and a wrong extension are refused
// with their texts.
TEST_F(Jvp1TrendPageTest, TrendFilesSaveLoadAndRefuse) {
    const kv::devframework::test::TempFolder temp;
    const std::filesystem::path& folder = temp.Path();
    kv::ui::ScriptedModalRunner dialogs;
    MakeSheet(true);
    OpenTrendTab();
    CTrendPage& page = Main();
    ChooseInDialog(dialogs, folder / "empty.tre");
    page.RunCommand(kTrendSave);
    EXPECT_EQ(std::filesystem::file_size(folder / "empty.tre"), 42U);
    ASSERT_EQ(dialogs.Records().size(), 1U);
    EXPECT_EQ(dialogs.Records()[0].title, QStringLiteral("Save Trend Data File"));
    // Loading into an empty trend asks nothing.
    ChooseInDialog(dialogs, folder / "empty.tre");
    page.RunCommand(kTrendOpen);
    EXPECT_TRUE(m_notifier.Boxes().empty());
    EXPECT_TRUE(page.Model().Loaded());
    EXPECT_EQ(dialogs.Records()[1].title, QStringLiteral("Open Trend Data File"));
    page.RunCommand(kTrendRefresh);

    Feed(25);
    const auto saved = PointLists(page);
    ChooseInDialog(dialogs, folder / "live.tre");
    page.RunCommand(kTrendSave);
    Feed(5);

    page.RunCommand(kTrendStop);
    m_notifier.QueueAnswer(IDNO);
    ChooseInDialog(dialogs, folder / "live.tre");
    page.RunCommand(kTrendOpen);
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].text,
              "WARNING: \n\nLoading trend data file will delete all current trend data in the "
              "memory. \n\nAre you sure that you want to proceed ?");
    EXPECT_EQ(m_notifier.Boxes()[0].type & 0xF00U, 0x100U) << "No is the default";
    EXPECT_EQ(page.Model().Points(kTrendPosition).size(), 30U);
    EXPECT_TRUE(page.Model().IsRecording()) << "No records again, also after Stop";

    m_notifier.QueueAnswer(IDYES);
    ChooseInDialog(dialogs, folder / "live.tre");
    page.RunCommand(kTrendOpen);
    EXPECT_TRUE(page.Model().Loaded());
    EXPECT_FALSE(page.Model().IsRecording());
    EXPECT_EQ(PointLists(page), saved);

    // A file cut short: the playback error before any question; the trend loaded before stays
    // loaded, whole and stopped.
    const auto cut = folder / "cut.tre";
    {
        std::ifstream in(folder / "live.tre", std::ios::binary);
        std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        std::ofstream out(cut, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
    }
    const auto wrong = folder / "live.txt";
    std::filesystem::copy_file(folder / "live.tre", wrong);
    const std::size_t boxes = m_notifier.Boxes().size();
    ChooseInDialog(dialogs, cut);
    page.RunCommand(kTrendOpen);
    EXPECT_TRUE(page.Model().Loaded());
    EXPECT_FALSE(page.Model().IsRecording());
    EXPECT_EQ(PointLists(page), saved);
    ChooseInDialog(dialogs, wrong);
    page.RunCommand(kTrendOpen);
    ChooseInDialog(dialogs, wrong);
    page.RunCommand(kTrendSave);
    const auto told = m_notifier.Boxes();
    ASSERT_EQ(told.size(), boxes + 3);
    EXPECT_EQ(told[boxes].text, "Error: Unable to open and playback the saved trend data.");
    EXPECT_EQ(told[boxes + 1].text,
              "Error: Failed to open trend data file " + wrong.string() + " with wrong extention.");
    EXPECT_EQ(told[boxes + 2].text,
              "Error: Failed to save trend data file " + wrong.string() + " with wrong extention.");
    EXPECT_EQ(dialogs.Unexpected(), 0);
}

// A file recorded later than the page's clock: when a declined second load switches recording
// on again, the first sample finds the held points ahead of it, moves them 134217.73 s back and
// the trim deletes them; the new samples go on from the page's own clock.
TEST_F(Jvp1TrendPageTest, ALoadedTrendAheadOfTheClockGoesWhenRecordingResumes) {
    const kv::devframework::test::TempFolder temp;
    const std::filesystem::path file = temp.Path() / "later.tre";
    kv::ui::ScriptedModalRunner dialogs;
    MakeSheet(false);
    OpenTrendTab();
    Feed(20, 60s);  // up to 1200 s
    ChooseInDialog(dialogs, file);
    Main().RunCommand(kTrendSave);

    MakeSheet(false);  // a new page: its clock starts now
    OpenTrendTab();
    CTrendPage& page = Main();
    ChooseInDialog(dialogs, file);
    page.RunCommand(kTrendOpen);
    ASSERT_TRUE(page.Model().Loaded());
    EXPECT_FALSE(page.Model().IsRecording());
    EXPECT_FLOAT_EQ(page.Model().LastSampleTime(), 1200.0F);
    EXPECT_EQ(page.Model().Points(kTrendPosition).size(), 20U);
    m_notifier.QueueAnswer(IDNO);
    ChooseInDialog(dialogs, file);
    page.RunCommand(kTrendOpen);
    ASSERT_TRUE(page.Model().IsRecording());
    EXPECT_EQ(page.Model().Points(kTrendPosition).size(), 20U) << "No keeps the points";

    Feed(1, 2s);
    for (int list = 0; list < kTrendUnused; ++list) {
        ASSERT_EQ(page.Model().Points(list).size(), 1U) << list;
        EXPECT_FLOAT_EQ(page.Model().Points(list).front().x, 2.0F);
    }
    EXPECT_FLOAT_EQ(page.Model().LastSampleTime(), 2.0F);
    EXPECT_EQ(dialogs.Unexpected(), 0);
}

}  // namespace
}  // namespace kv::jvp::jvp1_trend_page_test
