// Orlent GLMX's sheet with the program's pages on the simulated transmitter (fast clock, real
// server, offscreen): the Monitor starts, adds the other pages and shows the mode, the level and
// the current and feeds the trend; a transmitter started in Calibration gets its page set from the
// posted command; the Tools menu follows the mode; the sheet's mode change reaches the Monitor's
// mode commands.

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <algorithm>

#include "GlmxLineFixture.h"
#include "GlmxShots.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/GlmxMonitorPage.h"
#include "sheet/GlmxSheet.h"
#include "startup/GlmxGlobals.h"
#include "startup/GlmxProgramPages.h"
#include "trend/GlmxTrendPage.h"

namespace kv::glmx::glmx_program_run_test {
namespace {

// The Monitor's start and ticks run on real timers.
constexpr int kWaitMs = 20000;

class GlmxProgramRunTest : public test::GlmxLineTest {
protected:
    void SetUp() override { ResetGlmx(); }
    void TearDown() override { ResetGlmx(); }

    // The program's sheet on the line, until `body` returns.
    void RunSheet(const std::function<void(GlmxSheet&, GlmxMonitorPage&)>& body) {
        RunProgram([&](IKVHartIO&) {
            GlmxProgramPages pages;
            GlmxSheet sheet(QStringLiteral("Orlent GLMX - "), pages);
            sheet.resize(820, 560);
            sheet.show();
            sheet.Create();
            ASSERT_NE(pages.Monitor(), nullptr);
            EXPECT_EQ(pages.Hooks().monitor, pages.Monitor());
            body(sheet, *pages.Monitor());
            pages.Monitor()->Model().StopPolling();
        });
    }
    static bool WaitForMode(GlmxSheet& sheet, const char* text) {
        return QTest::qWaitFor([&] { return sheet.ModeText()->text() == text; }, kWaitMs);
    }
    // The Tools menu's texts ("" a separator, "-" after a greyed entry's text).
    static QStringList ToolsEntries(GlmxSheet& sheet) {
        sheet.RebuildToolsMenu();
        QStringList entries;
        for (const QAction* action : sheet.ToolsMenu()->actions()) {
            entries << action->text() + (action->isEnabled() ? QString() : QStringLiteral("-"));
        }
        return entries;
    }
};

TEST_F(GlmxProgramRunTest, TheSheetOpensOnTheLiveMonitor) {
    ASSERT_NO_FATAL_FAILURE(StartLine());
    RunSheet([&](GlmxSheet& sheet, GlmxMonitorPage& monitor) {
        EXPECT_EQ(sheet.GetPage(0), &monitor);
        ASSERT_TRUE(WaitForMode(sheet, "Operating"));
        // The other pages joined after the full read.
        EXPECT_EQ(sheet.findChild<QTabWidget*>()->count(), 8);
        auto* level = monitor.findChild<QLineEdit*>(QStringLiteral("level"));
        ASSERT_NE(level, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !level->text().isEmpty(); }, kWaitMs));
        EXPECT_EQ(monitor.findChild<QLineEdit*>(QStringLiteral("tag"))->text().toStdString(),
                  Glmx().parameters.Text("Tag"));
        // The Monitor's polls feed the trend page, shown or not.
        auto* trend = qobject_cast<GlmxTrendPage*>(sheet.GetPage(1));
        ASSERT_NE(trend, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return trend->Model().NewestIndex() >= 2; }, kWaitMs));
        EXPECT_GT(trend->Model().HistoryTime(2), trend->Model().HistoryTime(1));
        EXPECT_EQ(ToolsEntries(sheet),
                  (QStringList{"Reset", "", "Save GLMX Data...", "Restore GLMX Data...-", "",
                               "Report Setup...", "Report", "", "Detach Trend", "Help"}));
        test::GlmxSaveShot(sheet, QStringLiteral("glmx-run-monitor.png"));
        QMenu context;
        monitor.BuildContextMenu(context);
        context.resize(context.sizeHint());
        test::GlmxSaveShot(context, QStringLiteral("glmx-monitor-menu.png"));

        // The sheet's mode change: through Manual (with its question) into Configuration.
        m_notifier.QueueAnswer(IDOK);
        sheet.ChangeMode(kConfigureMode);
        EXPECT_EQ(sheet.ModeText()->text(), "Configuration");
        EXPECT_EQ(*BoundBytes("Mode"), kConfigureMode);
        // Entering the mode made its page active; the Monitor's menu in Configuration mode:
        sheet.SetActivePage(&monitor);
        EXPECT_EQ(ToolsEntries(sheet),
                  (QStringList{"Reset-", "", "Save GLMX Data...-", "Restore GLMX Data...-", "",
                               "Report Setup...", "Report", "", "Detach Trend", "Help"}));
        // Back to Operating: Manual first, then Normal.
        sheet.ChangeMode(kOperatingMode);
        EXPECT_EQ(sheet.ModeText()->text(), "Operating");
        EXPECT_EQ(sheet.GetActivePage(), &monitor);
    });
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string(kv::rc::ProgramText("sLNOR1"))});
}

TEST_F(GlmxProgramRunTest, AStartInCalibrationBuildsItsPageSetWithoutAModeCommand) {
    kv::hartsim::GlmxOptions options;
    options.mode = kCalibrateMode;
    ASSERT_NO_FATAL_FAILURE(StartLine(options));
    RunSheet([&](GlmxSheet& sheet, GlmxMonitorPage& monitor) {
        ASSERT_TRUE(WaitForMode(sheet, "Calibration"));
        EXPECT_EQ(monitor.Model().ShownMode(), kCalibrateMode);
        const std::vector<int> commands = Commands();
        EXPECT_EQ(std::count(commands.begin(), commands.end(), 167), 0);
    });
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

}  // namespace
}  // namespace kv::glmx::glmx_program_run_test
