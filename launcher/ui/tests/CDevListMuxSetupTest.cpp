// Mux Setup from the device list page: the guard, the node dialog, and the set-up dialog run
// only on a multiplexer connection, against a recording server.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "LauncherUiSupport.h"
#include "connections/CHartConnection.h"
#include "connections/MuxParameters.h"
#include "core/DeviceListGuards.h"
#include "dialogs/DialogBase.h"
#include "ui/CDevList.h"
#include "ui/CDeviceAddress.h"
#include "ui/CMainSheet.h"
#include "ui/CMuxSetup.h"

namespace kv::launcher {
namespace {

using test::LauncherUiEnvironment;
using test::ScratchFolders;

constexpr int kSetupNode = 5;

// A started sheet whose settings say multiplexer line. It keeps using the environment's settings
// and server, so the environment must be declared before it and outlive it.
struct MuxPage {
    // passwordsOff is declared before sheet, so its initialiser writes the settings file before
    // the sheet is constructed.
    explicit MuxPage(LauncherUiEnvironment& env)
        : passwordsOff(WritePasswordsOff(env)), sheet(env.settings, env.Factory()) {
        sheet.Create();
        QCoreApplication::processEvents();
        env.settings.lineMode = LineMode::Multiplexer;
        // The parameters are shared by the whole process. They are cleared here and again in the
        // destructor, so a node or tag set by one test does not reach the next.
        kv::devframework::SharedMuxParameters() = {};
    }
    ~MuxPage() { kv::devframework::SharedMuxParameters() = {}; }
    static bool WritePasswordsOff(LauncherUiEnvironment& env) {
        ScratchFolders::Write(env.settings.settingsPath, "[ORLENT]\nEnablePW=0\n");
        return true;
    }
    CDevList& Page() { return *sheet.DevListPage(); }
    bool passwordsOff;
    CMainSheet sheet;
};

// Queues the answer to the next dialog, so it must be called before the command that opens it. If
// a different dialog comes first, the cast to a reference throws and the test fails.
void ChooseNode(LauncherUiEnvironment& env) {
    env.dialogs.QueueResult(QDialog::Accepted, [](QDialog& dialog) {
        dynamic_cast<CDeviceAddress&>(dialog).Edit(CDeviceAddress::Node)->setValue(kSetupNode);
    });
}

// Returns the calls recorded after the first `before` ones, which leaves out what the sheet did
// while starting. `before` must be a count taken earlier from the same server.
std::vector<std::string> CallsSince(LauncherUiEnvironment& env, std::size_t before) {
    const std::vector<std::string> calls = env.server->CallTexts();
    return {calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end()};
}

bool Contains(const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

TEST(CDevListMuxSetupTest, WithoutAMultiplexerConnectionOnlyTheNodeIsTaken) {
    LauncherUiEnvironment env;
    MuxPage f(env);
    // With the connection released, the command still stores the chosen node but must stop before
    // the set-up dialog.
    f.Page().ReleaseConnection();
    const std::size_t dialogsBefore = env.dialogs.Records().size();
    ChooseNode(env);
    f.Page().OnCommand(CDevList::kMuxSetupCommand);
    EXPECT_EQ(kv::devframework::SharedMuxParameters().MuxNode, kSetupNode);
    EXPECT_EQ(env.dialogs.Records().size(), dialogsBefore + 1);  // the node dialog alone
    EXPECT_TRUE(env.notifier.Boxes().empty());
}

TEST(CDevListMuxSetupTest, CancelInTheNodeDialogShowsNothing) {
    LauncherUiEnvironment env;
    MuxPage f(env);
    f.Page().CreateMuxConnection(0);
    const std::size_t callsBefore = env.server->CallTexts().size();
    const std::size_t dialogsBefore = env.dialogs.Records().size();
    const int unexpectedBefore = env.dialogs.Unexpected();
    // A single answer is queued, for the node dialog. A set-up dialog opened after the cancel
    // would raise the record count by two instead of one.
    env.dialogs.QueueResult(QDialog::Rejected);
    f.Page().OnCommand(CDevList::kMuxSetupCommand);
    EXPECT_TRUE(CallsSince(env, callsBefore).empty());
    EXPECT_EQ(env.dialogs.Records().size(), dialogsBefore + 1);
    EXPECT_EQ(env.dialogs.Unexpected(), unexpectedBefore);
    EXPECT_TRUE(env.notifier.Boxes().empty());
}

TEST(CDevListMuxSetupTest, OkOnAnMtlMultiplexerWritesItsSettingsAtTheChosenNode) {
    LauncherUiEnvironment env;
    MuxPage f(env);
    f.Page().CreateMuxConnection(0);
    const std::size_t callsBefore = env.server->CallTexts().size();
    // Answers are used in the order they are queued: the node dialog first, the set-up dialog
    // second.
    ChooseNode(env);
    env.dialogs.QueueResult(QDialog::Accepted, [](QDialog& dialog) {
        auto& setup = dynamic_cast<CMuxSetup&>(dialog);
        setup.findChild<QLineEdit*>(kv::dialogs::ControlName(CMuxSetup::kTagEdit))
            ->setText(QStringLiteral("NODE5"));
        setup.findChild<QRadioButton*>(kv::dialogs::ControlName(CMuxSetup::kFirstScanOption))
            ->setChecked(true);
        setup.findChild<QRadioButton*>(kv::dialogs::ControlName(CMuxSetup::kFirstSearchMethod))
            ->setChecked(true);
        setup.findChild<QRadioButton*>(kv::dialogs::ControlName(CMuxSetup::kFirstMasterMode))
            ->setChecked(true);
        // The hook calls accept() itself so that the dialog's own OK handling runs and sends the
        // settings.
        setup.accept();
    });
    f.Page().OnCommand(CDevList::kMuxSetupCommand);
    EXPECT_TRUE(env.notifier.Boxes().empty());
    const std::vector<std::string> calls = CallsSince(env, callsBefore);
    EXPECT_TRUE(Contains(calls, "SetMuxAddress(5, 0, 0)"));
    // Command 18 writes the tag, and the settings are collected from there on. Commands sent
    // before it, such as reads made to fill the dialog, therefore do not enter the comparison.
    const auto write = std::find(calls.begin(), calls.end(), "HartCmd(18)");
    ASSERT_NE(write, calls.end());
    std::vector<std::string> settings;
    for (auto it = write + 1; it != calls.end(); ++it) {
        if (it->rfind("HartCmd(", 0) == 0) {
            settings.push_back(*it);
        }
    }
    // Master mode, retry count, preamble count, scanning off, search method.
    const std::vector<std::string> expected{"HartCmd(131)", "HartCmd(132)", "HartCmd(133)",
                                            "HartCmd(150)", "HartCmd(152)"};
    // The vectors are compared whole, so a missing, additional or reordered command fails the
    // test.
    EXPECT_EQ(settings, expected);
    EXPECT_STREQ(kv::devframework::SharedMuxParameters().Tag.data(), "NODE5");
}

TEST(CDevListMuxSetupTest, TheListsConnectionsNameWithTheLaunchersTables) {
    LauncherUiEnvironment env;
    MuxPage f(env);
    // The names must come from the launcher's tables for all four types tried, so the check is
    // repeated on a newly created connection for each.
    for (const int type : {0, 1, 2, 3}) {
        SCOPED_TRACE(type);
        f.Page().CreateMuxConnection(type);
        ASSERT_NE(f.Page().Connection(), nullptr);
        const HartNameFunctions& names = f.Page().Connection()->NameFunctions();
        EXPECT_EQ(names.manufacturer(224), "Harrowgate");
        EXPECT_EQ(names.deviceType(101, 205), "Pallas");
        EXPECT_EQ(names.deviceType(224, 172), "Lancet");
    }
}

TEST(CDevListMuxSetupTest, IsRefusedWhileAnApplicationRuns) {
    LauncherUiEnvironment env;
    MuxPage f(env);
    // The child just pauses, which gives the page a live process id to find. It would leave
    // through _exit, so it never runs the test program's own clean-up.
    const pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    f.Page().Processes().Remember(child);
    const std::size_t dialogsBefore = env.dialogs.Records().size();
    f.Page().OnCommand(CDevList::kMuxSetupCommand);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The child has already been killed and reaped, so a failing assertion from here on cannot
    // leave it running.
    ASSERT_EQ(env.notifier.Boxes().size(), 1u);
    EXPECT_EQ(env.notifier.Boxes()[0].text, kModuleRunningText);
    // The refusal comes before the node dialog, so no dialog is recorded.
    EXPECT_EQ(env.dialogs.Records().size(), dialogsBefore);
}

}  // namespace
}  // namespace kv::launcher
