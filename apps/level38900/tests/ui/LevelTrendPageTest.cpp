// Orlent 38900's Trend page in the running sheet, with the simulated transmitter behind the real
// server on the fast clock: the values the poll reads become the three channels' points through
// the sheet's sample route; the rescale after a range change; the Y boxes, Refresh and the right
// click; the controller buttons by the controller flag and the device mode; detach, samples into
// the detached window, a page-set rebuild while detached, re-attach, and a trend file round trip.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "LevelLineFixture.h"
#include "LevelTrendSheet.h"
#include "Screenshots.h"
#include "kv/platform/Clock.h"
#include "kv/platform/TestClocks.h"
#include "sheet/LevelPages.h"
#include "sheet/LevelSheet.h"
#include "sheet/LevelSheetLink.h"
#include "trend/CQ2TrendDetached.h"
#include "trend/LevelTrend.h"
#include "trend/LevelTrendPage.h"
#include "trend/TrendFile.h"
#include "trend/TrendGlobals.h"

namespace kv::level38900::level_trend_page_test {
namespace {

// Runs the trend page inside its sheet against a simulated device and checks what reaches the
// trend model. OpenSheet starts the line, sends the start-up commands and only then builds, shows
// and activates the sheet, so it must come first in each test. The tests then write device
// variables, take samples through the sheet's link and compare the channels' points, axes, boxes
// and buttons. The sheet, link and page pointers all point into one owner, which TearDown releases
// before the line.
class LevelTrendPageTest : public test::LevelLineTest {
protected:
    // Call it inside ASSERT_NO_FATAL_FAILURE: a failed ASSERT in here returns from this function
    // only, and the test would go on with null pointers.
    void OpenSheet(bool controller) {
        kv::hartsim::Level38900Options options;
        options.controller = controller;
        ASSERT_NO_FATAL_FAILURE(StartLevel(options));
        // What the Monitor's start and poll read: range and units, controller set-up, values.
        for (const int command : {15, 182, 186, 3, 2, 249}) {
            // A new block for each command, so the status checked below belongs to this command
            // and not to an earlier one.
            CmdCtrlBlock block(true, 0, 0);
            CHartDevice::GetInstance(false)->SendHartCmd(command, &block, -1);
            ASSERT_EQ(block.m_Status, 1) << "command " << command;
        }
        // Built after the commands so that the range, units and values are already read. The flag
        // matches the simulated device's controller option.
        m_trend = std::make_unique<test::LevelTrendSheet>(
            controller ? 1 : 0, [this](int topic) { m_helpTopics.push_back(topic); });
        m_sheet = m_trend->sheet.get();
        m_link = m_trend->link.get();
        m_page = m_trend->page;
        m_sheet->resize(1000, 620);
        m_sheet->show();
        m_sheet->Create();
        m_sheet->SetActivePage(m_page);
        ASSERT_TRUE(m_page->WasSetUp());
    }
    void TearDown() override {
        // The sheet has to go while the line still exists, so this comes before the base class's
        // TearDown. It also ends the help callback, which holds `this` and writes to m_helpTopics.
        // The raw pointers are not usable after it.
        m_trend.reset();
        test::LevelLineTest::TearDown();
    }
    kv::appkit::TrendPageModel& Model() { return m_page->Model(); }
    // Worked out anew from the current PV_LRV and PV_URV on each call. A test that changes the
    // range must keep a copy of the old result to compare with.
    std::array<float, 2> NiceDeviceRange() {
        return NiceLevelRange(LevelFloat("PV_LRV"), LevelFloat("PV_URV"));
    }
    // Each round adds one point to every channel that is on, by the same link whether the trend
    // sits in the sheet or in its own window.
    void Samples(int count) {
        for (int i = 0; i < count; ++i) {
            m_link->AddTrendSamples();
        }
    }
    // Samples two seconds apart with moving values, for a picture: the clock is held while
    // they are taken (nothing is on the line then).
    void SpreadSamples(int count) {
        kv::platform::FakeTimeSource held;
        // The held clock starts at the present reading, so the new points do not fall before those
        // already drawn.
        held.AdvanceTo(kv::platform::Clock().Now());
        const kv::platform::ScopedTimeSource scoped(held);
        const std::array<float, 2> nice = NiceDeviceRange();
        const float span = nice[1] - nice[0];
        for (int i = 0; i < count; ++i) {
            // The level swings between 20% and 80% of the nice range (0.5 plus or minus 0.3), the
            // signal between 8 and 16 mA, and the setpoint stays at 55%. One full wave takes 2 pi
            // / 0.08, about 79 samples.
            const float wave = std::sin(static_cast<float>(i) * 0.08F);
            SetLevelFloat("Position", nice[0] + span * (0.5F + 0.3F * wave));
            SetLevelFloat("Signal", 12.0F + 4.0F * wave);
            SetLevelFloat("Local Setpoint", nice[0] + span * 0.55F);
            // Moved on before the sample, so no two points share a time.
            held.Advance(std::chrono::seconds{2});
            Samples(1);
        }
    }
    // Finds a box by its object name, "edit" followed by the control id; null if the page has no
    // such child.
    QLineEdit* Edit(int id) {
        return m_page->findChild<QLineEdit*>(QStringLiteral("edit%1").arg(id));
    }
    // Sends the focus-out event directly instead of moving the real focus, which an offscreen
    // window cannot be relied on to have. sendEvent returns after the box has handled it, so the
    // result can be read at once.
    static void LeaveEdit(QLineEdit& edit) {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(&edit, &out);
    }
    void Shot(QWidget& widget, const char* name) {
        const QString folder = kv::ui::test::ArtifactsDir(QStringLiteral("level38900"));
        QDir().mkpath(folder);
        kv::ui::test::Render(widget, 1.0).save(folder + QStringLiteral("/") + name);
    }

    // Owns the sheet, the link and the page; the three raw pointers below are views into it, set
    // by OpenSheet and valid until TearDown.
    std::unique_ptr<test::LevelTrendSheet> m_trend;
    std::vector<int> m_helpTopics;
    LevelSheet* m_sheet = nullptr;
    LevelSheetLink* m_link = nullptr;
    LevelTrendPage* m_page = nullptr;
};

TEST_F(LevelTrendPageTest, TheSignalIsDrawnOnTheNiceLevelRange) {
    ASSERT_NO_FATAL_FAILURE(OpenSheet(false));
    const std::array<float, 2> nice = NiceDeviceRange();
    struct Case {
        const char* name;
        float mA;
        float want;
    };
    // 4 to 20 mA is laid linearly over the nice range: low + (mA - 4) / 16 * (high - low). 12 mA
    // gives 8 / 16, the middle.
    for (const Case& c : {Case{"4 mA: nice low end", 4.0F, nice[0]},
                          Case{"12 mA: half way", 12.0F, (nice[0] + nice[1]) / 2.0F},
                          Case{"20 mA: nice high end", 20.0F, nice[1]}}) {
        SCOPED_TRACE(c.name);
        SetLevelFloat("Signal", c.mA);
        Samples(1);
        ASSERT_FALSE(Model().Points(kSignalChannel).empty());
        EXPECT_NEAR(Model().Points(kSignalChannel).back().y, c.want, 1e-3);
    }
    // The level needs no conversion: its point is the variable's own value.
    EXPECT_FLOAT_EQ(Model().Points(kLevelChannel).back().y, LevelFloat("Position"));
    EXPECT_TRUE(Model().Points(kSetpointChannel).empty()) << "no controller: channel 2 is off";
    EXPECT_EQ(Model().Chart().GetAxisRange(kv::appkit::CTrendChart::kLeftAxis).min, nice[0])
        << "the sample's range computation leaves the axis alone";
}

TEST_F(LevelTrendPageTest, TheSetpointIsTheRawValueOrScaledByLcFlagsBit5) {
    ASSERT_NO_FATAL_FAILURE(OpenSheet(true));
    const float lrv = LevelFloat("PV_LRV");
    const float urv = LevelFloat("PV_URV");
    SetLevelFloat("Lower SP", 10.0F);
    SetLevelFloat("Upper SP", 60.0F);
    m_sheet->SetActivePage(0);
    m_sheet->SetActivePage(m_page);  // activation computes the setpoint scale
    struct Case {
        const char* name;
        std::uint8_t flags;
        float setpoint;
        float want;
    };
    // Bit 5 is 0x20. With it set, the setpoint is scaled from 10..60 onto PV_LRV..PV_URV, the
    // device's own limits and not the nice range: (10 - 10) / 50 gives PV_LRV, (60 - 10) / 50
    // gives PV_URV. The rows 0x01 and 0x21 also carry bit 0, which makes no difference.
    for (const Case& c : {Case{"bit clear: raw", 0x01, 42.0F, 42.0F},
                          Case{"bit set: Lower SP at PV_LRV", 0x21, 10.0F, lrv},
                          Case{"bit set: Upper SP at PV_URV", 0x20, 60.0F, urv}}) {
        SCOPED_TRACE(c.name);
        SetLevelByte("LC Flags", c.flags);
        SetLevelFloat("Local Setpoint", c.setpoint);
        Samples(1);
        ASSERT_FALSE(Model().Points(kSetpointChannel).empty());
        EXPECT_NEAR(Model().Points(kSetpointChannel).back().y, c.want, 1e-3);
    }
    // Equal setpoint limits: the scale has no value and the setpoint gets no point.
    const std::size_t before = Model().Points(kSetpointChannel).size();
    // Lower SP is still 10, so the span to divide by becomes zero. The page is left and entered
    // again because the scale is computed on activation.
    SetLevelFloat("Upper SP", 10.0F);
    m_sheet->SetActivePage(0);
    m_sheet->SetActivePage(m_page);
    SetLevelByte("LC Flags", 0x20);
    Samples(1);
    EXPECT_EQ(Model().Points(kSetpointChannel).size(), before);
    // The level channel still gets its point, so the sample itself was taken. Both channels had
    // equal counts until now, one point per case.
    EXPECT_EQ(Model().Points(kLevelChannel).size(), before + 1);
}

TEST_F(LevelTrendPageTest, The202ndSampleLandsInSlot200AndARescaleRemapsTheLast201Signals) {
    ASSERT_NO_FATAL_FAILURE(OpenSheet(true));
    // The history has slots 0 to 200, so 201 samples just fill it and the newest one is in slot
    // 200.
    Samples(201);
    EXPECT_EQ(Model().NewestIndex(), 200);
    SetLevelFloat("Signal", 20.0F);
    // From here the history moves along by one for each sample: the newest stays in slot 200 and
    // the oldest drops out.
    Samples(1);
    EXPECT_EQ(Model().NewestIndex(), 200);
    const std::array<float, 2> oldNice = NiceDeviceRange();
    EXPECT_NEAR(Model().HistoryValue(kSignalChannel, 200), oldNice[1], 1e-3);
    Samples(3);
    // The drawn points are not cut to the history's length: 201 + 1 + 3 = 205, of which the
    // history still holds the last 201.
    ASSERT_EQ(Model().Points(kSignalChannel).size(), 205u);
    const float lastTime = Model().HistoryTime(200);

    SetLevelFloat("PV_URV", LevelFloat("PV_URV") * 2.0F);
    m_sheet->PostBasicSetupNotice(BasicSetupNotice::RescaleLevelAxis);
    // The posted notice is handled in the event loop, so the checks have to wait for this call.
    QCoreApplication::processEvents();
    const std::array<float, 2> newNice = NiceDeviceRange();
    // Nice limits are rounded, so a changed PV_URV could in principle give the same high end. The
    // remap check would then prove nothing.
    ASSERT_NE(newNice[1], oldNice[1]);
    const auto& signal = Model().Points(kSignalChannel);
    // The signal's points are rebuilt from the 201 history slots, so the four older ones are gone.
    // Level and setpoint points do not depend on the nice range and keep all 205.
    ASSERT_EQ(signal.size(), 201u);
    EXPECT_NEAR(signal.back().y, newNice[1], 1e-3) << "20 mA at the new high end";
    EXPECT_FLOAT_EQ(signal.back().x, lastTime);
    EXPECT_EQ(Model().Points(kLevelChannel).size(), 205u);
    EXPECT_EQ(Model().Points(kSetpointChannel).size(), 205u);
    EXPECT_EQ(Model().RoundedRange(), (kv::appkit::ValueRange{newNice[0], newNice[1]}));
    // The box shows PV_URV itself with two decimals, while the axis ends at the nice limit.
    EXPECT_EQ(Edit(kv::appkit::CTrendPage::kYHighId)->text(),
              QString::asprintf("%.2f", static_cast<double>(LevelFloat("PV_URV"))));
}

// The signal points were drawn on the device's level range: a range the user zoomed to before
// the rescale does not move them.
TEST_F(LevelTrendPageTest, ARescaleAfterAZoomRemapsTheSignalFromTheDevicesRange) {
    ASSERT_NO_FATAL_FAILURE(OpenSheet(true));
    SetLevelFloat("Signal", 20.0F);
    Samples(2);
    const std::array<float, 2> oldNice = NiceDeviceRange();
    // Narrows the drawn range only. If the remap took this range as its source, the current would
    // come out wrong: with 0..10 zoomed to 0..5, a 20 mA point at 10 would be read back as 4 + 16
    // * 10 / 5 = 36 mA.
    Model().SetValueRange(oldNice[0], oldNice[1] / 2.0F);
    SetLevelFloat("PV_URV", LevelFloat("PV_URV") * 2.0F);
    m_sheet->PostBasicSetupNotice(BasicSetupNotice::RescaleLevelAxis);
    QCoreApplication::processEvents();
    const std::array<float, 2> newNice = NiceDeviceRange();
    ASSERT_NE(newNice[1], oldNice[1]);
    const auto& signal = Model().Points(kSignalChannel);
    ASSERT_FALSE(signal.empty());
    EXPECT_NEAR(signal.back().y, newNice[1], 1e-3) << "20 mA at the new high end";
}

TEST_F(LevelTrendPageTest, YBoxesRefreshAndTheRightClickInsideTheChart) {
    ASSERT_NO_FATAL_FAILURE(OpenSheet(false));
    QLineEdit* high = Edit(kv::appkit::CTrendPage::kYHighId);
    QLineEdit* low = Edit(kv::appkit::CTrendPage::kYLowId);
    ASSERT_NE(high, nullptr);
    ASSERT_NE(low, nullptr);
    const float urv = LevelFloat("PV_URV");
    struct Case {
        const char* name;
        QString high, low;
        bool leaveHigh;
        QString wantHigh, wantLow;
    };
    const QString urvText = QString::asprintf("%.2f", static_cast<double>(urv));
    // On leaving Y High the other box gives way: 5 and 4.95 are only 0.05 apart, so Y Low is moved
    // to 4.90. An entry of 12000 is replaced by PV_URV.
    for (const Case& c : {Case{"Y High 5 with Y Low 4.95", "5", "4.95", true, "5.00", "4.90"},
                          Case{"Y High 12000 becomes PV_URV", "12000", "0", true, urvText,
                               "0.00"}}) {
        SCOPED_TRACE(c.name);
        high->setText(c.high);
        low->setText(c.low);
        LeaveEdit(c.leaveHigh ? *high : *low);
        EXPECT_EQ(high->text(), c.wantHigh);
        EXPECT_EQ(low->text(), c.wantLow);
    }
    // Both corrections above were made without a message; only text that is not a number brings
    // one up.
    EXPECT_TRUE(BoxTexts().empty());
    // A letter: the message, and nothing applied.
    const kv::appkit::ValueRange applied = Model().WantedRange();
    high->setText(QStringLiteral("4x"));
    LeaveEdit(*high);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts().front(), "Please enter a number");
    EXPECT_EQ(Model().WantedRange(), applied);

    // Refresh: 100 and 0 shown, the axes keep their range.
    high->setText(QStringLiteral("50"));
    low->setText(QStringLiteral("10"));
    LeaveEdit(*high);
    const kv::appkit::ValueRange zoomed = Model().RoundedRange();
    // Gives Refresh some points to remove; on an empty chart the HasPoints check below would show
    // nothing.
    Samples(2);
    m_page->RunCommand(32783);
    EXPECT_EQ(high->text(), QStringLiteral("100.00"));
    EXPECT_EQ(low->text(), QStringLiteral("0.00"));
    EXPECT_EQ(Model().RoundedRange(), zoomed);
    EXPECT_FALSE(Model().HasPoints());

    // A right click inside the chart: the level range again, on the axes and in the boxes.
    const kv::appkit::TrendRect plot = Model().Chart().GetPlotRect();
    QTest::mouseClick(m_page, Qt::RightButton, {},
                      QPoint((plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2));
    const std::array<float, 2> nice = NiceDeviceRange();
    EXPECT_EQ(Model().RoundedRange(), (kv::appkit::ValueRange{nice[0], nice[1]}));
    EXPECT_EQ(high->text(), urvText);
    EXPECT_EQ(Model().RightRange(), (kv::appkit::ValueRange{4.0F, 20.0F}));

    // A double click inside the chart puts the axes back too; outside it does nothing.
    high->setText(QStringLiteral("9"));
    low->setText(QStringLiteral("3"));
    LeaveEdit(*high);
    const kv::appkit::ValueRange zoomedAgain = Model().RoundedRange();
    // Makes sure the axes really are away from the level range, or neither double-click check
    // could fail.
    ASSERT_NE(zoomedAgain, (kv::appkit::ValueRange{nice[0], nice[1]}));
    // Five pixels beyond the lower right corner of the plot, so outside it in both directions.
    QTest::mouseDClick(m_page, Qt::LeftButton, {}, QPoint(plot.right + 5, plot.bottom + 5));
    EXPECT_EQ(Model().RoundedRange(), zoomedAgain);
    QTest::mouseDClick(m_page, Qt::LeftButton, {},
                       QPoint((plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2));
    EXPECT_EQ(Model().RoundedRange(), (kv::appkit::ValueRange{nice[0], nice[1]}));
}

TEST_F(LevelTrendPageTest, ControllerButtonsByTheFlagAndTheDeviceMode) {
    ASSERT_NO_FATAL_FAILURE(OpenSheet(false));
    for (const int id : {LevelTrendPage::kSetpointButtonId, LevelTrendPage::kPidButtonId,
                         LevelTrendPage::kOutputButtonId}) {
        EXPECT_TRUE(m_page->ControllerButton(id)->isHidden()) << id;
    }
    EXPECT_TRUE(m_page->ChannelCheck(kSetpointChannel)->isHidden());
    EXPECT_TRUE(m_page->UnitsText()->isHidden());
    EXPECT_FALSE(Model().ChannelOn(kSetpointChannel));

    // The flag is set before the rebuild, so that the new page set is made for a controller; the
    // mode then decides the buttons' state.
    m_sheet->SetControllerFlag(1);
    m_sheet->RebuildPageSet();
    m_link->RefreshTrendModeButtons();
    struct Case {
        std::uint8_t mode;
        bool setpoint, pid, output;
    };
    // Mode 3 enables setpoint and PID, mode 0 PID and output, modes 1 and 2 none of them. The mode
    // only enables or disables: visibility follows the controller flag, so the setpoint button
    // stays visible in every row.
    for (const Case& c : {Case{3, true, true, false}, Case{0, false, true, true},
                          Case{1, false, false, false}, Case{2, false, false, false}}) {
        SCOPED_TRACE(c.mode);
        SetLevelByte("Device Mode", c.mode);
        m_link->RefreshTrendModeButtons();
        EXPECT_FALSE(m_page->ControllerButton(LevelTrendPage::kSetpointButtonId)->isHidden());
        EXPECT_EQ(m_page->ControllerButton(LevelTrendPage::kSetpointButtonId)->isEnabled(),
                  c.setpoint);
        EXPECT_EQ(m_page->ControllerButton(LevelTrendPage::kPidButtonId)->isEnabled(), c.pid);
        EXPECT_EQ(m_page->ControllerButton(LevelTrendPage::kOutputButtonId)->isEnabled(),
                  c.output);
    }
    EXPECT_FALSE(m_page->ChannelCheck(kSetpointChannel)->isHidden());
    EXPECT_TRUE(m_page->ChannelCheck(kSetpointChannel)->isChecked());
    EXPECT_TRUE(Model().ChannelOn(kSetpointChannel));
    EXPECT_EQ(m_page->UnitsText()->text(), QString::fromStdString("(" + LevelUnitName() + ")"));
    SetLevelByte("Device Mode", 3);
    m_link->RefreshTrendModeButtons();
    // 120 samples two seconds apart make four minutes, about one and a half waves, for the
    // picture.
    SpreadSamples(120);
    m_sheet->SetActivePage(m_page);
    Shot(*m_sheet, "level-trend.png");
}

TEST_F(LevelTrendPageTest, DetachSamplesRebuildWhileDetachedAndReattachKeepEveryPoint) {
    ASSERT_NO_FATAL_FAILURE(OpenSheet(true));
    Samples(5);
    // Sets a range of 2 to 6 that differs from the device's, so the later checks can tell a range
    // carried along from one that was computed again.
    Model().SetYValues(2.0F, 6.0F);
    Model().CommitYHigh(6.0F);
    const kv::appkit::ValueRange chosen = Model().RoundedRange();
    m_sheet->DetachTrend();
    kv::appkit::CQ2TrendDetached* window = kv::appkit::DetachedTrend();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("38900 Trend"));
    EXPECT_EQ(m_sheet->GetPageIndex(m_page), -1);
    // The detached window has a page and model of its own. Model() keeps reading the sheet's page,
    // so the checks while detached go through this pointer.
    auto* detached = dynamic_cast<LevelTrendPage*>(&window->Page());
    ASSERT_NE(detached, nullptr) << "the detached window holds the 38900's page";
    EXPECT_EQ(kv::appkit::CurrentTrendPage(), detached);
    EXPECT_EQ(detached->Model().Points(kLevelChannel).size(), 5u);
    EXPECT_EQ(detached->Model().RoundedRange(), chosen) << "the user's range goes along";
    EXPECT_FLOAT_EQ(detached->Model().YHigh(), 6.0F);
    // The link is called as before, but the points now go to the detached page: 5 + 4 = 9.
    Samples(4);
    EXPECT_EQ(detached->Model().Points(kLevelChannel).size(), 9u);
    EXPECT_FALSE(detached->ControllerButton(LevelTrendPage::kPidButtonId)->isHidden());
    Shot(*window, "level-trend-detached.png");

    // A page-set rebuild while detached: the trend comes back into the sheet's page first.
    m_sheet->SetControllerFlag(0);
    m_sheet->RebuildPageSet();
    QCoreApplication::processEvents();
    EXPECT_EQ(kv::appkit::DetachedTrend(), nullptr);
    EXPECT_EQ(kv::appkit::CurrentTrendPage(), m_page);
    EXPECT_GE(m_sheet->GetPageIndex(m_page), 0);
    EXPECT_EQ(Model().Points(kLevelChannel).size(), 9u);
    Samples(1);
    // The sheet's page collects again after taking back the nine points, so this sample makes ten.
    EXPECT_EQ(Model().Points(kLevelChannel).size(), 10u);

    // Detach again and re-attach by the button: every point is back, the page is active.
    m_sheet->DetachTrend();
    window = kv::appkit::DetachedTrend();
    ASSERT_NE(window, nullptr);
    // Taken in the second window, so the total after re-attaching must be 10 + 2 = 12.
    Samples(2);
    QTest::mouseClick(window->ReattachButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(kv::appkit::DetachedTrend(), nullptr);
    EXPECT_EQ(m_sheet->GetActivePage(), m_page);
    EXPECT_EQ(Model().Points(kLevelChannel).size(), 12u);
    EXPECT_EQ(Model().Points(kSignalChannel).size(), 12u);
    EXPECT_EQ(Model().RoundedRange(), chosen) << "and comes back";
    EXPECT_EQ(Edit(kv::appkit::CTrendPage::kYHighId)->text(), QStringLiteral("6.00"));

    // The trend file round trip.
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("level.tre")).toStdString();
    ASSERT_TRUE(kv::appkit::TrendFile::SaveToPath(Model(), path));
    // The receiving model is made with the same trend set-up as the page, so its three channels
    // match those in the file.
    kv::appkit::TrendPageModel loaded(LevelTrendSetup(), "Orlent 38900");
    ASSERT_TRUE(kv::appkit::TrendFile::OpenFromPath(path, loaded));
    for (int ch = 0; ch < 3; ++ch) {
        SCOPED_TRACE(ch);
        EXPECT_EQ(loaded.Points(ch), Model().Points(ch));
    }
}

TEST_F(LevelTrendPageTest, StopAndAPageSetRebuildKeepTheSamplingStateAndThePoints) {
    ASSERT_NO_FATAL_FAILURE(OpenSheet(false));
    Samples(3);
    m_page->RunCommand(32784);  // Stop
    Samples(1);
    // The sample after Stop is dropped, so the count stays at three.
    EXPECT_EQ(Model().Points(kLevelChannel).size(), 3u);
    m_sheet->SetControllerFlag(1);
    m_sheet->RebuildPageSet();
    m_sheet->SetActivePage(m_page);
    EXPECT_TRUE(Model().IsInitialized());
    EXPECT_FALSE(Model().IsRecording()) << "the set-up after a rebuild does not restart it";
    EXPECT_EQ(Model().Points(kLevelChannel).size(), 3u);
    m_page->RunCommand(32783);  // Refresh
    Samples(1);
    // One point and not four: Refresh emptied the channels and also started recording again after
    // the Stop.
    EXPECT_EQ(Model().Points(kLevelChannel).size(), 1u);
}

TEST_F(LevelTrendPageTest, TheTrendMenusTheirHelpAndDetachGreyedWhileDetached) {
    ASSERT_NO_FATAL_FAILURE(OpenSheet(false));
    // Lists the Tools menu as texts, with "-" added to a disabled entry. Separators have no text
    // and appear as empty strings, so positions count them too.
    const auto entries = [this] {
        m_sheet->RebuildToolsMenu();
        QStringList texts;
        for (const QAction* action : m_sheet->ToolsMenu()->actions()) {
            texts << action->text() + (action->isEnabled() ? QString() : QStringLiteral("-"));
        }
        return texts;
    };
    EXPECT_EQ(entries(), (QStringList{"Refresh", "Stop", "", "Open", "Save", "", "Detach Trend",
                                      "Help"}));
    m_page->RunCommand(32785);
    EXPECT_EQ(m_helpTopics, std::vector<int>{kLevelTrendHelp});
    m_sheet->DetachTrend();
    ASSERT_NE(kv::appkit::DetachedTrend(), nullptr);
    kv::appkit::CTrendPage& detached = kv::appkit::DetachedTrend()->Page();
    // Stands in for opening the menu: the signal lets the page bring its entries up to date
    // without a popup on the screen.
    emit detached.PopupMenu()->aboutToShow();
    // Starts as false, so a menu without the entry fails the check as well as one where it is
    // enabled.
    bool greyed = false;
    for (const QAction* action : detached.PopupMenu()->actions()) {
        if (action->text() == QStringLiteral("Detach Trend")) {
            greyed = !action->isEnabled();
        }
    }
    EXPECT_TRUE(greyed);
    kv::appkit::DetachedTrend()->OnReattach();
    QCoreApplication::processEvents();
    // Position 6 counts the two separators. The bare text without "-" means that the entry is
    // enabled again.
    EXPECT_EQ(entries().at(6), QStringLiteral("Detach Trend"));
}

}  // namespace
}  // namespace kv::level38900::level_trend_page_test
