// Orlent JVP's Trend page in the program's sheet on the simulated JVP with its controller on
// (real server, fast clock, offscreen): the Monitor's poll ticks fill the trend's lists, and a
// line that stops answering adds nothing until it answers again.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QTest>
#include <memory>

#include "Jvp1LineFixture.h"
#include "Jvp1ProgramSheet.h"
#include "dialogs/Jvp1ModeChoices.h"
#include "monitor/Jvp1MonitorModel.h"
#include "monitor/Jvp1MonitorPage.h"
#include "sheet/Jvp1ProgramPages.h"
#include "sheet/Jvp1Sheet.h"
#include "sheet/MainSheet.h"
#include "startup/Jvp1Globals.h"
#include "trend/Jvp1Trend.h"

namespace kv::jvp::jvp1_trend_online_test {
namespace {

using kv::hartsim::FaultKind;

constexpr int kWaitMs = 20000;
constexpr float kLowPv = 20.0F;
constexpr float kHighPv = 437.0F;

class Jvp1TrendOnlineTest : public test::Jvp1Line {
protected:
    void SetUp() override {
        ResetJvp1();
        // A silent device costs half a second a try instead of the default second.
        WriteSetting("HART", "STO", "5000");
    }
    void TearDown() override { ResetJvp1(); }

    // The program's sheet on the controller's line, once the Monitor shows the device, with the
    // Trend tab shown once (which starts the recording).
    void RunSheet(const std::function<void(kv::appkit::MainSheet&, Jvp1Pages&)>& body) {
        ASSERT_NO_FATAL_FAILURE(StartControllerLine([](kv::hartsim::JvpModel& model) {
            model.Table().SetFloat("LowPV", kLowPv);
            model.Table().SetFloat("HighPV", kHighPv);
        }));
        RunStartup([&] {
            test::RunJvp1ProgramSheet({1100, 640}, true,
                                      [&](kv::appkit::MainSheet& sheet, Jvp1Pages& pages) {
                                          pages.ActivatePage(Jvp1Page::Trend);
                                          body(sheet, pages);
                                      });
        });
    }
    static kv::appkit::CTrendPage& Trend(kv::appkit::MainSheet& sheet) {
        return *sheet.MainTrendPage();
    }
    static std::size_t Points(kv::appkit::MainSheet& sheet) {
        return Trend(sheet).Model().Points(kTrendPosition).size();
    }
};

TEST_F(Jvp1TrendOnlineTest, TheMonitorsTicksFillTheTrendAndASilentLineAddsNothing) {
    RunSheet([&](kv::appkit::MainSheet& sheet, Jvp1Pages& pages) {
        kv::appkit::TrendPageModel& model = Trend(sheet).Model();
        ASSERT_TRUE(model.IsRecording());
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.NewestIndex() >= 4; }, kWaitMs));
        // Each answered poll gave one sample to each of the four lists; the fifth stays empty.
        const std::size_t count = Points(sheet);
        for (int list = 0; list < kTrendUnused; ++list) {
            EXPECT_GE(model.Points(list).size(), count) << list;
        }
        EXPECT_TRUE(model.Points(kTrendUnused).empty());
        EXPECT_LT(model.HistoryTime(0), model.HistoryTime(model.NewestIndex()));
        // The device's PV follows its position over the PV range.
        const float pv = model.HistoryValue(kTrendControllerPv, model.NewestIndex());
        EXPECT_GE(pv, kLowPv);
        EXPECT_LE(pv, kHighPv);
        EXPECT_TRUE(
            sheet.MainTrendPage()->findChild<QCheckBox*>(QStringLiteral("check1021"))->isChecked());

        // The line goes silent: once the Monitor tells that the device does not answer, polls
        // go on without a sample; when it answers again the samples come back.
        auto* monitor = dynamic_cast<Jvp1MonitorPage*>(pages.Page(Jvp1Page::Monitor));
        ASSERT_NE(monitor, nullptr);
        m_line.SetFaultRate(FaultKind::NoReply, 1.0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return monitor->DisplayedMode() == kDisplayedNoAnswer; },
                                    kWaitMs));
        const std::size_t silent = Points(sheet);
        ClearWire();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Requests().size() >= 4; }, kWaitMs));
        EXPECT_EQ(Points(sheet), silent);
        m_line.SetFaultRate(FaultKind::NoReply, 0.0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Points(sheet) >= silent + 3; }, kWaitMs));
    });
}

}  // namespace
}  // namespace kv::jvp::jvp1_trend_online_test
