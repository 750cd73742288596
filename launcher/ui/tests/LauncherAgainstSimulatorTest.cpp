// The launcher against the HART device simulator on a pseudo-terminal, as the demo run starts
// it: the simulator with two devices, a user file written by the user-file tool, and the
// launcher on COM1 mapped to the simulator's terminal.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <thread>

#include "ChildProcess.h"
#include "LauncherUiSupport.h"
#include "XwdImage.h"
#include "core/UserFile.h"
#include "kv/hartio/KvHartIO.h"
#include "kv/platform/Paths.h"
#include "kv/platform/Process.h"
#include "ui/CDevList.h"
#include "ui/CLogin.h"
#include "ui/CMainSheet.h"

namespace kv::launcher {
namespace {

using test::ChildProcess;
using test::LauncherUiEnvironment;
using test::SaveShot;

// Real processes start here, some under the sanitizers: generous, and only ever waited out on
// a failure.
constexpr std::chrono::seconds kStartWait{60};
constexpr std::uint32_t kToolWaitMs = 60000;
constexpr const char* kReadyMark = "hartsim: listening on ";

std::string Binary(const char* name) {
    return (kv::platform::ProgramFolder() / name).string();
}

// The simulator's terminal, once it is ready.
std::string StartSimulator(ChildProcess& simulator) {
    const auto ready = simulator.WaitForLine(kReadyMark, kStartWait);
    if (!ready) {
        ADD_FAILURE() << "the simulator did not start: " << simulator.Seen();
        return {};
    }
    return ready->substr(ready->find(kReadyMark) + std::string(kReadyMark).size());
}

void WriteDemoUsers() {
    kv::platform::Process tool;
    // As the demo run does: the password on the tool's standard input.
    ASSERT_TRUE(
        tool.Start({"/bin/sh", "-c", "printf 'admin\\n' | \"$0\" admin:9", Binary("orlent-users")}))
        << tool.ErrorText();
    ASSERT_TRUE(tool.Wait(kToolWaitMs));
    ASSERT_EQ(tool.ExitCode(), 0u);
}

TEST(LauncherAgainstSimulatorTest, OpensTheLineAndLogsIn) {
    LauncherUiEnvironment env;
    ChildProcess simulator({Binary("hartsim"), "--devices", "2"}, STDOUT_FILENO);
    ASSERT_TRUE(simulator.Started());
    const std::string terminal = StartSimulator(simulator);
    ASSERT_FALSE(terminal.empty());
    ASSERT_TRUE(env.folders.MapPort(1, terminal));
    WriteDemoUsers();

    CMainSheet sheet(env.settings, [] { return kv::hartio::CreateHartIO(); });
    sheet.Create();
    ASSERT_TRUE(sheet.Initialised());
    EXPECT_TRUE(env.notifier.Boxes().empty()) << env.notifier.Boxes()[0].text;
    EXPECT_EQ(env.settings.lineMode, LineMode::Modem);
    SaveShot(sheet, QStringLiteral("against-hartsim-login"));

    sheet.LoginPage()->UserNameEdit()->setText(QStringLiteral("admin"));
    sheet.LoginPage()->PasswordEdit()->setText(QStringLiteral("admin"));
    sheet.LoginPage()->findChild<QPushButton*>(QStringLiteral("loginButton"))->click();
    EXPECT_EQ(sheet.GetActivePage(), sheet.DevListPage());
    EXPECT_EQ(env.settings.userLevel, 9);
    SaveShot(sheet, QStringLiteral("against-hartsim-devices"));
    EXPECT_TRUE(simulator.Running());
}

// An X server of our own for the program's window, on a display number it picks itself; empty
// when this machine has none (the window then goes to the offscreen platform).
// Its screen is kept in `screenFolder` as "Xvfb_screen0".
std::string StartDisplay(std::unique_ptr<ChildProcess>& server, const std::string& screenFolder) {
    constexpr int kDisplayFd = 3;
    if (::access("/usr/bin/Xvfb", X_OK) != 0) {
        return {};
    }
    server = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", std::to_string(kDisplayFd),
                                 "-nolisten", "tcp", "-screen", "0", "800x600x24", "-fbdir",
                                 screenFolder},
        kDisplayFd);
    const auto number = server->WaitForLine("", kStartWait);
    return number ? ":" + *number : std::string();
}

// Saves the X server's screen once the launcher's window shows on it (the screen starts black).
// The painting is waited for as long as the start itself: a loaded machine may take its time.
void SaveScreen(const QString& screenFile) {
    constexpr auto kPause = std::chrono::milliseconds(100);
    const auto giveUp = std::chrono::steady_clock::now() + kStartWait;
    QImage screen;
    for (;;) {
        screen = test::ReadXwdScreen(screenFile);
        if ((!screen.isNull() &&
             screen.pixel(screen.width() / 2, screen.height() / 2) != qRgb(0, 0, 0)) ||
            std::chrono::steady_clock::now() >= giveUp) {
            break;
        }
        std::this_thread::sleep_for(kPause);  // another process paints: only its output can tell
    }
    ASSERT_FALSE(screen.isNull()) << "no screen in " << screenFile.toStdString();
    EXPECT_NE(screen.pixel(screen.width() / 2, screen.height() / 2), qRgb(0, 0, 0))
        << "the launcher's window did not show";
    QDir().mkpath(test::ArtifactsDir());
    screen.save(test::ArtifactsDir() + QStringLiteral("/program-under-xvfb.png"));
}

TEST(LauncherAgainstSimulatorTest, TheProgramOpensAgainstTheSimulator) {
    LauncherUiEnvironment env;
    ChildProcess simulator({Binary("hartsim"), "--devices", "2"}, STDOUT_FILENO);
    const std::string terminal = StartSimulator(simulator);
    ASSERT_FALSE(terminal.empty());
    ASSERT_TRUE(env.folders.MapPort(1, terminal));
    WriteDemoUsers();

    std::unique_ptr<ChildProcess> display;
    const std::string displayName = StartDisplay(display, env.folders.Root().string());
    test::ScopedEnv platform("QT_QPA_PLATFORM", displayName.empty() ? "offscreen" : "xcb");
    test::ScopedEnv displayVariable("DISPLAY", displayName);
    test::ScopedEnv debug("ORLENT_DEBUG_OUTPUT", "1");
    ChildProcess launcher({Binary("orlent")}, STDERR_FILENO);
    ASSERT_TRUE(launcher.Started());
    const auto open = launcher.WaitForLine("Orlent: sheet open", kStartWait);
    ASSERT_TRUE(open) << "display " << displayName << "; the launcher wrote:\n" << launcher.Seen();
    EXPECT_NE(open->find("HART modem on COM1."), std::string::npos) << *open;
    EXPECT_TRUE(launcher.Running());
    if (!displayName.empty()) {
        SaveScreen(QString::fromStdString((env.folders.Root() / "Xvfb_screen0").string()));
    }
}

}  // namespace
}  // namespace kv::launcher
