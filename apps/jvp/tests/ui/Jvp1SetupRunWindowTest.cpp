// Orlent JVP's Setup Wizard window and Setup Progress dialog as people see them: the wizard with
// its air-action step, its radios following the device and no supply pressure; the runner over
// the shared tasks with the program's options on a recording device and the fake clock mid-run
// (the tuning running, the lamp blinking), ended green, and ended red with " - Failed" after a
// refused mode change (the result row's lamp lit steady in the result's colour); a step test's
// measuring row mid-run and read. Each is saved as a screenshot.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "MapSetupDevice.h"
#include "RunnerDialogProbe.h"
#include "Screenshots.h"
#include "kv/platform/TestClocks.h"
#include "setup/BoundProcedureTasks.h"
#include "setup/CSetupWizardDlg.h"
#include "setup/Jvp1SetupRun.h"
#include "setup/Jvp1SetupWizard.h"
#include "setup/SetupProgressDialog.h"
#include "status/LampColors.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::jvp::setup_run_window_test {
namespace {

using kv::appkit::CSetupWizardDlg;
using kv::appkit::SetupProgressDialog;
using kv::appkit::test::RunnerDialogProbe;
using kv::appkit::test::RunnerWindow;
using Poll = kv::appkit::SetupTaskSet::Poll;

// A JVP whose procedures stay busy for two probes.
class RunnerDevice final : public kv::appkit::test::MapSetupDevice {
public:
    // Probes still to be answered with Busy. Zero or less means idle, so the device is idle until
    // a command starts a procedure.
    int busyPolls = 0;

    // The test comes before the decrement: after a start with 2 the answers are Busy, Busy, Idle.
    // Further probes take the count below zero, which still reads as idle, and the next start sets
    // it back to 2.
    Poll Probe() { return busyPolls-- > 0 ? Poll::Busy : Poll::Idle; }

protected:
    int Answer(int command) override {
        // These three commands make the device busy. Any other command leaves the count as it is,
        // and all of them get the same answer, 1.
        if (command == 180 || command == 189 || command == 195) {
            busyPolls = 2;
        }
        return 1;
    }
};

// The switches do not match the rows one to one: six are set here, but the runs below have five
// task rows, 0 to 4, with the tuning in row 3 and the result in row 5.
kv::appkit::ProcedureRequest WizardRequest() {
    kv::appkit::ProcedureRequest request;
    request.setTag = true;
    request.tag = "FV-101";
    request.airAction = true;
    request.defaults = true;
    request.findStops = true;
    request.autoTune = true;
    request.reportAndBackup = true;
    return request;
}

void SaveShot(QWidget& widget, const char* name) {
    EXPECT_TRUE(kv::ui::test::SaveRendered(widget, kv::ui::test::ShotsDir(), name)) << name;
}

class Jvp1SetupRunWindowTest : public ::testing::Test {
protected:
    // Mode 3 is the starting mode that a finished run has to restore. A test that needs another
    // one overwrites it before it builds its tasks.
    Jvp1SetupRunWindowTest() { m_device.values["Mode"] = 3; }

    kv::appkit::ProcedureHooks Hooks() {
        kv::appkit::ProcedureHooks hooks = kv::appkit::test::QuietRunHooks();
        // Stands in for the mode change before a task. A refusal returns false and leaves Mode
        // untouched; otherwise the air action puts 5 there and the other tasks 6, both different
        // from the starting 3, so a missing restore would show.
        hooks.enterTaskMode = [this](int code) {
            if (!modesTaken) {
                return false;
            }
            m_device.values["Mode"] = code == kv::appkit::kProcAirAction ? 5 : 6;
            return true;
        };
        hooks.restoreStartingMode = [this](int mode) { m_device.values["Mode"] = mode; };
        hooks.pollDevice = [this] { return m_device.Probe(); };
        // Ends the tuning's row at once as finished, so that nothing more than the device going
        // idle is needed to complete it.
        hooks.finishAutoTune = [](kv::appkit::SetupRunner& runner, int row) {
            runner.EndTask(row, kv::appkit::SetupRunner::End::Finished);
        };
        return hooks;
    }
    // `request` over `tasks` in the dialog with `texts`, started and shown.
    RunnerWindow Started(kv::appkit::BoundProcedureTasks& tasks,
                         const kv::appkit::SetupTexts& texts,
                         const kv::appkit::ProcedureRequest& request) {
        // The braces build the window directly in the caller's variable, with no copy or move. The
        // task list is made from the same request as the tasks, and the two must agree for the
        // rows to fit the work done.
        return {tasks, texts, kv::appkit::ProcedureTaskList(request, kPositionerSignatureName),
                kv::appkit::test::AdvanceOf(m_clock), kv::appkit::kNoSetupProgressHelp};
    }

    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_clockInstalled{m_clock};
    RunnerDevice m_device;
    // Read when a task asks for its mode and not when the hooks are made, so it has to hold the
    // wanted value before the run ticks.
    bool modesTaken = true;
};

TEST_F(Jvp1SetupRunWindowTest, TheWizardsRunMidWayAndEndedGreen) {
    const kv::appkit::ProcedureRequest request = WizardRequest();
    kv::appkit::BoundProcedureTasks tasks(m_device, Hooks(), request, Jvp1ProcedureOptions());
    RunnerWindow run = Started(tasks, Jvp1WizardRunTexts(), request);
    RunnerDialogProbe& probe = run.probe;
    // Stops as soon as the tuning's row becomes current, with the three rows before it finished
    // and the tuning still running.
    ASSERT_TRUE(probe.TickUntil([&] { return run.Runner().CurrentRow() == 3; }));
    EXPECT_EQ(probe.Status(0), QStringLiteral("Finished"));
    EXPECT_EQ(probe.Status(1), QStringLiteral("Finished"));
    EXPECT_EQ(probe.Status(2), QStringLiteral("Finished"));
    EXPECT_EQ(probe.Status(3), QString::fromLatin1(kv::appkit::kRunningTuning));
    EXPECT_EQ(run.Runner().Rows()[3].blinkMs, kv::appkit::kSetupBlinkMs);
    EXPECT_FALSE(probe.Enabled("continueButton"));
    // A second into the tuning, while the device answers busy.
    ASSERT_TRUE(probe.TickUntil([&] { return run.Runner().TaskTime() != "00:00:00"; }));
    EXPECT_EQ(run.Runner().TaskTime(), "00:00:01");
    EXPECT_EQ(probe.Status(3), QString::fromLatin1(kv::appkit::kRunningTuning));
    SaveShot(run.dialog, "jvp-runner-midrun.png");
    // Without a condition the probe ticks on to the end of the run, so the result can be read
    // next.
    ASSERT_TRUE(probe.TickUntil());
    EXPECT_EQ(probe.Status(3), QStringLiteral("Finished"));
    EXPECT_EQ(probe.Status(4), QStringLiteral("Finished"));
    EXPECT_EQ(probe.Status(5), QStringLiteral("Setup Wizard Complete"));
    EXPECT_EQ(run.Runner().Result(), IDOK);
    EXPECT_TRUE(probe.Enabled("continueButton"));
    // The tasks moved Mode to 5 and 6 on the way, so a 3 here comes from restoreStartingMode.
    EXPECT_EQ(m_device.values["Mode"], 3.0) << "back in the starting mode";
    probe.ExpectSteadyLamp(5, kv::appkit::kLampGreen);
    SaveShot(run.dialog, "jvp-runner-green.png");
}

TEST_F(Jvp1SetupRunWindowTest, ARefusedModeChangeEndsTheRunRed) {
    modesTaken = false;
    const kv::appkit::ProcedureRequest request = WizardRequest();
    kv::appkit::BoundProcedureTasks tasks(m_device, Hooks(), request, Jvp1ProcedureOptions());
    RunnerWindow run = Started(tasks, Jvp1WizardRunTexts(), request);
    RunnerDialogProbe& probe = run.probe;
    ASSERT_TRUE(probe.TickUntil());
    // Rows 1 to 3 each ask for a mode and each fail on the refusal. A failed row does not stop the
    // run, but it turns the result's text, lamp and return value to failure.
    EXPECT_EQ(probe.Status(1), QString::fromLatin1(kFailedModeChange));
    EXPECT_EQ(probe.Status(2), QString::fromLatin1(kFailedModeChange));
    EXPECT_EQ(probe.Status(3), QString::fromLatin1(kFailedModeChange));
    EXPECT_EQ(probe.Status(4), QStringLiteral("Finished")) << "the rows after them still run";
    EXPECT_EQ(probe.Status(5), QStringLiteral("Setup Wizard Complete - Failed"));
    EXPECT_EQ(run.Runner().Result(), IDCANCEL);
    probe.ExpectSteadyLamp(5, kv::appkit::kLampRed);
    SaveShot(run.dialog, "jvp-runner-red.png");
}

// A measuring row: the Diagnostics page's step test on the runner with the JVP's measuring
// options, mid-run while the device records and ended with the recording read.
TEST_F(Jvp1SetupRunWindowTest, AStepTestMidWayAndRead) {
    // Replaces the fixture's 3 before the tasks exist, so the check at the end looks for a return
    // to 7.
    m_device.values["Mode"] = 7;
    kv::appkit::ProcedureRequest request;
    request.stepTest = true;
    // One step from 30 to 70 and not back, as roundTrip is false.
    request.startValue = 30.0;
    request.endValue = 70.0;
    request.stepDuration = 6;
    request.stepOrPoints = 0.0;
    request.roundTrip = false;
    kv::appkit::ProcedureOptions options = Jvp1ProcedureOptions();
    kv::appkit::ProcedureHooks hooks = Hooks();
    // Fills in the options and hooks for measuring, so it comes before the tasks are built from
    // them and before the test puts its own collectStepResponse in place.
    UseJvp1MeasuringTasks(m_device, options, hooks);
    int reads = 0;
    // Succeeds on the first call only, so a repeated read would fail as well as raise the count.
    // The counter is captured by reference and is declared before the tasks that hold the hook, so
    // it outlives them.
    hooks.collection.collectStepResponse = [&reads](double, double, int) { return ++reads == 1; };
    kv::appkit::BoundProcedureTasks tasks(m_device, hooks, request, options);
    RunnerWindow run = Started(
        tasks,
        kv::appkit::ProcedureRunTexts("Step Response", "Step Response", "Step Response Complete"),
        request);
    RunnerDialogProbe& probe = run.probe;
    ASSERT_TRUE(probe.TickUntil([&] { return run.Runner().TaskTime() != "00:00:00"; }));
    ASSERT_TRUE(run.Runner().Running());
    EXPECT_EQ(run.Runner().Rows()[0].name, "Step Response Test");
    EXPECT_FALSE(probe.Status(0).isEmpty());
    EXPECT_FALSE(probe.Enabled("continueButton"));
    SaveShot(run.dialog, "jvp-runner-step-midrun.png");
    ASSERT_TRUE(probe.TickUntil());
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(probe.Status(0), QStringLiteral("Finished"));
    // With a single task in row 0 the result follows in row 1.
    EXPECT_EQ(probe.Status(1), QStringLiteral("Step Response Complete"));
    EXPECT_EQ(run.Runner().Result(), IDOK);
    EXPECT_EQ(m_device.values["Mode"], 7.0) << "back in Diagnostic mode";
    SaveShot(run.dialog, "jvp-runner-step-done.png");
}

// Needs no clock or runner, so it is a plain TEST. It has a suite name of its own because
// GoogleTest does not allow TEST and TEST_F in the same suite.
TEST(Jvp1SetupRunWindow, TheWizardWithItsAirActionStepAndNoSupply) {
    kv::appkit::test::MapSetupDevice device;
    device.values = {{"ConfigFlags1", 0x02}};
    device.texts = {{"Tag", "FV-101  "}, {"Descriptor", "FEED VALVE"}, {"Message", "LINE 4  "}};
    kv::appkit::PositionerWizardModel model(device, Jvp1WizardOptions());
    kv::ui::ScriptedModalRunner runner;
    // The function works on the open dialog and IDCANCEL then closes it. A failed ASSERT inside
    // leaves only this function, and the code after it still runs.
    runner.QueueResult(IDCANCEL, [&](QDialog& dialog) {
        const auto control = [&dialog](int id) {
            return dialog.findChild<QWidget*>(kv::dialogs::ControlName(id));
        };
        ASSERT_NE(control(CSetupWizardDlg::kIdSupply), nullptr);
        // The supply field exists but is hidden. isHidden asks about the field itself, whereas
        // isVisible would also be false for a field whose window is not shown.
        EXPECT_TRUE(control(CSetupWizardDlg::kIdSupply)->isHidden());
        auto* airToClose = qobject_cast<QRadioButton*>(control(CSetupWizardDlg::kIdAirToClose));
        ASSERT_NE(airToClose, nullptr);
        EXPECT_TRUE(airToClose->isChecked()) << "the device is air to close";
        // The radio already shows the device's action but stays locked until the air-action box is
        // ticked, so the action cannot be changed by accident.
        EXPECT_FALSE(airToClose->isEnabled());
        auto* setTag = qobject_cast<QCheckBox*>(control(CSetupWizardDlg::kIdSetTag));
        setTag->click();
        EXPECT_TRUE(control(CSetupWizardDlg::kIdTag)->isEnabled());
        auto* setAirAction = qobject_cast<QCheckBox*>(control(CSetupWizardDlg::kIdSetAirAction));
        setAirAction->click();
        EXPECT_TRUE(airToClose->isEnabled());
        EXPECT_TRUE(control(CSetupWizardDlg::kIdReset)->isEnabled());
        qobject_cast<QCheckBox*>(control(CSetupWizardDlg::kIdCalibrateTravel))->click();
        SaveShot(dialog, "jvp-setup-wizard.png");
    });
    // The dialog was cancelled, so the wizard reports that there is nothing to run.
    EXPECT_FALSE(kv::appkit::ShowSetupWizard(
        model, [](int) {}, false, nullptr));
}

}  // namespace
}  // namespace kv::jvp::setup_run_window_test
