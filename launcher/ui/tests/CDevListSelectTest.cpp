/*
 * Checks when the device list page refuses Select and Burst Mode: while a started application
 * still runs, and when no row is selected. Each test builds an environment with a recording
 * server, then a started sheet on top of it, and acts on the page directly. Boxes are counted
 * before and after the action, so those shown during start-up do not matter.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>

#include "LauncherUiSupport.h"
#include "core/DeviceListGuards.h"
#include "core/LauncherTexts.h"
#include "ui/CDevList.h"
#include "ui/CMainSheet.h"

namespace kv::launcher {
namespace {

using test::LauncherUiEnvironment;
using test::ScratchFolders;

// A child that runs until the test ends it, standing in for a started device application.
class RunningChild {
public:
    // fork() returns 0 in the child, which stays inside this constructor and never goes on to run
    // the test; the parent keeps the child's id.
    RunningChild() : m_pid(::fork()) {
        if (m_pid == 0) {
            ::pause();
            ::_exit(0);
        }
    }
    ~RunningChild() {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid;
};

struct SheetFixture {
    explicit SheetFixture(LauncherUiEnvironment& env) : sheet(env.settings, env.Factory()) {
        ScratchFolders::Write(env.settings.settingsPath, "[ORLENT]\nEnablePW=0\n");
        sheet.Create();
        QCoreApplication::processEvents();
    }
    CDevList& Page() { return *sheet.DevListPage(); }
    CMainSheet sheet;
};

TEST(CDevListSelectTest, GuardsWhileAnApplicationRuns) {
    struct Case {
        const char* name;
        bool hartServerMode;
        int command;  // 0: Select
        const char* symbol;  // the refusal's text symbol, or null for the fixed text
    };
    const Case cases[] = {
        {"SelectOnModem", false, 0, text::kModuleRunning},
        {"BurstOnModem", false, CDevList::kBurstModeCommand, nullptr},
        {"BurstBehindHartServer", true, CDevList::kBurstModeCommand, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LauncherUiEnvironment env;
        SheetFixture f(env);
        env.settings.hartServerMode = c.hartServerMode;
        // Declared after the fixture, so the child is ended before the sheet is destroyed.
        RunningChild child;
        ASSERT_GT(child.Pid(), 0);
        f.Page().Processes().Remember(child.Pid());
        const std::size_t boxesBefore = env.notifier.Boxes().size();
        // Select is reached through its button, the burst cases through their menu command.
        if (c.command == 0) {
            f.Page().findChild<QPushButton*>(QStringLiteral("selectButton"))->click();
        } else {
            f.Page().OnCommand(c.command);
        }
        const auto boxes = env.notifier.Boxes();
        ASSERT_EQ(boxes.size(), boxesBefore + 1);
        // Select's refusal is looked up by symbol; a null symbol stands for the fixed
        // kModuleRunningText.
        EXPECT_EQ(boxes.back().text, c.symbol ? env.Text(c.symbol) : kModuleRunningText);
        // A refused command must leave the port open, so CloseComPort may not be the last recorded
        // call. An empty record passes too.
        EXPECT_TRUE(env.server->Calls().empty() ||
                    env.server->Calls().back().name != "CloseComPort");
    }
}

TEST(CDevListSelectTest, SelectWithoutARowAsksForOne) {
    LauncherUiEnvironment env;
    SheetFixture f(env);
    // Emptying the grid leaves no row that could be selected.
    f.Page().ClearGrid();
    const std::size_t boxesBefore = env.notifier.Boxes().size();
    f.Page().StartDeviceApplication();
    const auto boxes = env.notifier.Boxes();
    ASSERT_EQ(boxes.size(), boxesBefore + 1);
    EXPECT_EQ(boxes.back().text, env.Text(text::kNoDeviceSelected));
    EXPECT_TRUE(f.Page().Processes().Ids().empty());
}

}  // namespace
}  // namespace kv::launcher
