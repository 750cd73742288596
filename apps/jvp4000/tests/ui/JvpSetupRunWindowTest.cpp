// Orlent JVp4000's Setup Progress dialog over the program's tasks on a recording device and the
// fake clock: Find Stops mid-run, a good run ending green and a failed one ending red, and the
// PID Values dialog with both columns and its help topic, rendered for people to look at.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "JvpSetupTestSupport.h"
#include "RunnerDialogProbe.h"
#include "Screenshots.h"
#include "dialogs/CPIDValuesDlg.h"
#include "dialogs/JvpDialogHelp.h"
#include "kv/platform/TestClocks.h"
#include "setup/JvpSetupTasks.h"
#include "setup/PallasSetupRun.h"
#include "setup/SetupProgressDialog.h"
#include "ui/ColorRef.h"
#include "ui/IndicatorLamp.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::jvp4000 {
namespace jvp_setup_run_window_test {

using kv::appkit::test::RunnerDialogProbe;

// A failed save is reported by name but does not stop the test, so the checks after a picture
// still run.
void SaveShot(QWidget& widget, const char* name) {
    EXPECT_TRUE(kv::ui::test::SaveRendered(
        widget, kv::ui::test::ArtifactsDir(QStringLiteral("setup")), QString::fromLatin1(name)))
        << name;
}

class JvpSetupRunWindowTest : public ::testing::Test {
protected:
    // Every request sees a device that is online, and the message hooks do nothing, so no message
    // can hold up the scripted run.
    void SetUp() override {
        m_device.values["Device Mode"] = 0;
        m_device.values["adj_OpenStopAdj"] = 100;
        m_hooks.offline = [] { return false; };
        m_hooks.message = [](const std::string&) {};
        m_hooks.errorDialog = [](const std::string&) {};
        m_hooks.writeLongTag = false;
    }

    // Runs the request in the dialog; `whileShown` sees it and its probe (each tick's period
    // advanced on the fake clock) before Continue is pressed.
    int RunDialog(const JvpSetupRequest& request,
                  const std::function<void(QDialog&, RunnerDialogProbe&)>& whileShown) {
        // The tasks are made before the dialog that works on them and the probe after it, so each
        // is destroyed before what it refers to.
        JvpSetupTasks tasks(m_device, m_hooks, {}, request);
        kv::appkit::SetupProgressDialog dialog(
            tasks, {request.title, request.done, request.failed, request.heading},
            JvpTaskList(request), nullptr, kSetupProgressHelp);
        RunnerDialogProbe probe(dialog, kv::appkit::test::AdvanceOf(m_clock));
        // The callback has to be queued before DoModal, which runs it on the open dialog. The
        // queued 0 is not what comes back: Continue ends the dialog, with IDOK after a good run
        // and IDCANCEL after a failed one.
        m_modal.QueueResult(0, [&](QDialog& shown) {
            whileShown(shown, probe);
            probe.Button("continueButton")->click();
        });
        return dialog.DoModal();
    }
    // The reference cast throws std::bad_cast if another dialog is shown, so a wrong window fails
    // at once.
    static const kv::appkit::SetupRunner& Runner(QDialog& shown) {
        return dynamic_cast<kv::appkit::SetupProgressDialog&>(shown).Runner();
    }

    // Declared before the scoped source that installs it, so the clock outlives its installation.
    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_clockInstalled{m_clock};
    kv::ui::ScriptedModalRunner m_modal;
    test::JvpRecordingDevice m_device;
    kv::pallas::PallasSetupHooks m_hooks;
};

// Asks for two steps, so the dialog has row 0 for the tag, row 1 for Find Stops and row 2 for the
// closing line with the done or failed text.
JvpSetupRequest WizardRequest() {
    JvpSetupRequest request;
    request.title = "Setup Wizard";
    request.heading = "Setup Wizard Progress";
    request.done = "Setup Wizard Complete";
    request.failed = "Setup Wizard Failed or Cancelled";
    request.setTag = true;
    request.tag = "fv-101";
    request.findStops = true;
    return request;
}

TEST_F(JvpSetupRunWindowTest, FindStopsMidRunThenGreen) {
    // Keeps Find Stops busy for some polls, so that there is a running state to look at before it
    // finishes.
    m_device.busyPolls = 4;
    const int result = RunDialog(WizardRequest(), [](QDialog& shown, RunnerDialogProbe& probe) {
        EXPECT_EQ(shown.windowTitle(), QStringLiteral("Setup Wizard"));
        // With a condition the probe ticks until it holds, here when row 1 is current; without one
        // it ticks on to the end of the run.
        ASSERT_TRUE(probe.TickUntil([&] { return Runner(shown).CurrentRow() == 1; }));
        EXPECT_EQ(probe.Status(0), QStringLiteral("Finished"));
        EXPECT_EQ(probe.Status(1), QStringLiteral("Running"));
        ASSERT_NE(probe.Lamp(1), nullptr);
        EXPECT_EQ(probe.Lamp(1)->LitColor(), kv::ui::ColorFromColorRef(kv::appkit::kLampYellow));
        EXPECT_TRUE(probe.Lamp(1)->IsBlinking());
        SaveShot(shown, "jvp-runner-midrun.png");
        ASSERT_TRUE(probe.TickUntil());
        EXPECT_EQ(probe.Status(1), QStringLiteral("Finished"));
        EXPECT_EQ(probe.Lamp(1)->LitColor(), kv::ui::ColorFromColorRef(kv::appkit::kLampGreen));
        EXPECT_EQ(probe.Status(2), QStringLiteral("Setup Wizard Complete"));
        probe.ExpectSteadyLamp(2, kv::appkit::kLampGreen);
        SaveShot(shown, "jvp-runner-green.png");
    });
    EXPECT_EQ(result, IDOK);
}

TEST_F(JvpSetupRunWindowTest, AFailedFindStopsEndsRed) {
    // Set before the dialog opens: the 0x02 in the second status byte is what makes Find Stops
    // fail.
    m_device.arrays["CurrentStatus"] = {0, 0x02, 0, 0, 0, 0};
    const int result = RunDialog(WizardRequest(), [](QDialog& shown, RunnerDialogProbe& probe) {
        // An ASSERT in here leaves only this callback; RunDialog still presses Continue and the
        // result is checked after.
        ASSERT_TRUE(probe.TickUntil());
        EXPECT_EQ(probe.Status(1), QStringLiteral("Failed"));
        ASSERT_NE(probe.Lamp(1), nullptr);
        EXPECT_EQ(probe.Lamp(1)->LitColor(), kv::ui::ColorFromColorRef(kv::appkit::kLampRed));
        EXPECT_EQ(probe.Status(2), QStringLiteral("Setup Wizard Failed or Cancelled"));
        probe.ExpectSteadyLamp(2, kv::appkit::kLampRed);
        SaveShot(shown, "jvp-runner-red.png");
    });
    EXPECT_EQ(result, IDCANCEL);
}

// The id must belong to a line edit of this dialog, as the result of the search is used directly.
QString PidEdit(QDialog& dialog, int id) {
    return dialog.findChild<QLineEdit*>(kv::dialogs::ControlName(id))->text();
}

// Both columns, the dead zone as its text, and F1 at the program's topic 24.
TEST_F(JvpSetupRunWindowTest, PidValuesShowBothColumns) {
    kv::pallas::PidValues before{100, 160, 20, 30, -2, 4, 13, "1.00"};
    kv::pallas::PidValues after{135, 150, 18, 25, 3, 5, 12, "0.50"};
    std::vector<int> topics;
    kv::appkit::PidValuesOptions options;
    options.helpTopic = kPidValuesHelp;
    options.showHelp = [&topics](int topic) { topics.push_back(topic); };
    m_modal.QueueResult(IDOK, [](QDialog& values) {
        EXPECT_EQ(values.windowTitle(), QStringLiteral("PID Values"));
        EXPECT_EQ(PidEdit(values, kv::appkit::CPIDValuesDlg::kIdPrevious[0]),
                  QStringLiteral("100"));
        EXPECT_EQ(PidEdit(values, kv::appkit::CPIDValuesDlg::kIdNew[0]), QStringLiteral("135"));
        // The edits do not follow the order of the struct: edit 6 shows its eighth and last value,
        // the dead zone text, and edit 5 its fifth, which is 3 for the new values.
        EXPECT_EQ(PidEdit(values, kv::appkit::CPIDValuesDlg::kIdPrevious[6]),
                  QStringLiteral("1.00"));
        EXPECT_EQ(PidEdit(values, kv::appkit::CPIDValuesDlg::kIdNew[5]), QStringLiteral("3"));
        QTest::keyClick(&values, Qt::Key_F1);
        SaveShot(values, "jvp-pid-values.png");
    });
    kv::pallas::ShowPidValuesDialog(nullptr, before, after, options);
    EXPECT_EQ(topics, (std::vector<int>{kPidValuesHelp}));
    EXPECT_EQ(m_modal.Unexpected(), 0);
}

}  // namespace jvp_setup_run_window_test
}  // namespace kv::jvp4000
