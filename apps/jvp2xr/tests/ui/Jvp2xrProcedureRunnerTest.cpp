// Orlent JVP II XR's Setup Progress dialog over the shared procedure tasks on a recording device
// and the fake clock: the Setup Wizard's rows mid-run, a run that ended green with the completion
// text and one that ended red with the failure text (the result row's lamp lit steady in the
// result's colour), as people see them.

#include <gtest/gtest.h>

#include "MapSetupDevice.h"
#include "RunnerDialogProbe.h"
#include "Screenshots.h"
#include "diagnostics/DiagnosticsState.h"
#include "kv/platform/TestClocks.h"
#include "setup/BoundProcedureTasks.h"
#include "setup/SetupProgressDialog.h"
#include "status/LampColors.h"

namespace kv::jvp2xr {
namespace procedure_runner_test {

using kv::appkit::SetupProgressDialog;

// A positioner whose procedures stay busy for `busyPolls` answers of 251.
class RunnerDevice final : public kv::appkit::test::MapSetupDevice {
public:
    // Only a value above zero means busy; the counter may run below zero when polling goes on.
    int busyPolls = 0;
    // What command 216 reports as "Beta": with 0 the run ends green, with 55 the tuning row fails.
    int tuneCode = 0;

protected:
    // Each command gets the same return of 1, so a failed tuning shows only in the value of
    // "Beta", not in a failed command.
    int Answer(int command) override {
        if (command == 251) {
            // The count is compared before it is lowered: from 2, the polls answer 1, 1, 0, and
            // later ones stay at 0.
            values["BusyFlag"] = busyPolls-- > 0 ? 1 : 0;
        } else if (command == 180 || command == 189) {
            // Both commands start a busy phase of two polls, so the run has to wait before it can
            // move on.
            busyPolls = 2;
        } else if (command == 216) {
            values["Beta"] = tuneCode;
        } else if (command == 253) {
            // Drops the remaining busy answers, so the next 251 reports idle.
            busyPolls = 0;
        }
        return 1;
    }
};

// The second text is expected on the result row of a green run, the third on that of a red one.
const kv::appkit::SetupTexts kWizardTexts{"Setup Wizard", "Setup Wizard Complete",
                                          "Setup Wizard Failed or Cancelled",
                                          "Setup Wizard Progress"};

// The five chosen steps take rows 0 to 4, which puts the result on row 5; tuning is row 3.
// Dropping a step here would shift the row numbers the tests use.
kv::appkit::ProcedureRequest WizardRequest() {
    kv::appkit::ProcedureRequest request;
    request.setTag = true;
    request.tag = "FV-101";
    request.airAction = true;
    request.findStops = true;
    request.autoTune = true;
    request.reportAndBackup = true;
    return request;
}

void SaveShot(QDialog& dialog, const char* name) {
    EXPECT_TRUE(kv::ui::test::SaveRendered(
        dialog, kv::ui::test::ArtifactsDir(QStringLiteral("jvp2xr")), name))
        << name;
}

class Jvp2xrProcedureRunnerTest : public ::testing::Test {
protected:
    // The device starts in Mode 3, the same value goNormal restores. The curves are shared state
    // outside the fixture, so they are emptied for each test.
    Jvp2xrProcedureRunnerTest() {
        m_device.values["Mode"] = 3;
        m_device.values["OpenStopPercentage"] = 100.0;
        kv::appkit::Diagnostics().diagCurves = {};
    }
    // The mode hooks write straight into m_device and capture the fixture, so they must not be
    // used after it is gone.
    kv::appkit::ProcedureHooks Hooks() {
        kv::appkit::ProcedureHooks hooks = kv::appkit::test::QuietRunHooks();
        hooks.goSetup = [this] { m_device.values["Mode"] = 0; };
        hooks.goNormal = [this] { m_device.values["Mode"] = 3; };
        return hooks;
    }
    // The Setup Progress dialog of the wizard's tasks, started and shown.
    struct WizardRun {
        // Members are built in declaration order: the request first, because the tasks and the row
        // list read it, then the tasks, then the window that refers to them. Moving `request`
        // below them would hand over an unbuilt object.
        explicit WizardRun(Jvp2xrProcedureRunnerTest& test)
            : tasks(test.m_device, test.Hooks(), request),
              window(tasks, kWizardTexts, kv::appkit::ProcedureTaskList(request),
                     kv::appkit::test::AdvanceOf(test.m_clock)) {}
        const kv::appkit::ProcedureRequest request = WizardRequest();
        kv::appkit::BoundProcedureTasks tasks;
        kv::appkit::test::RunnerWindow window;
        // References into `window`, valid only as long as this struct lives.
        SetupProgressDialog& dialog = window.dialog;
        kv::appkit::test::RunnerDialogProbe& probe = window.probe;
    };

    // Declared before the object that installs it, so the clock is uninstalled before it is
    // destroyed.
    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_clockInstalled{m_clock};
    RunnerDevice m_device;
};

TEST_F(Jvp2xrProcedureRunnerTest, TheWizardsRunMidWayAndEndedGreen) {
    WizardRun run(*this);
    // Stops as soon as row 3 becomes current, so the rows before it are finished and the tuning is
    // still under way.
    ASSERT_TRUE(run.probe.TickUntil([&] { return run.dialog.Runner().CurrentRow() == 3; }));
    EXPECT_EQ(run.probe.Status(0), QStringLiteral("Finished"));
    EXPECT_EQ(run.probe.Status(2), QStringLiteral("Finished"));
    EXPECT_EQ(run.probe.Status(3), QStringLiteral("Stabilizing Valve"));
    EXPECT_FALSE(run.probe.Enabled("continueButton"));
    SaveShot(run.dialog, "runner-midrun.png");
    // Without a condition the ticking carries the run through to its result.
    ASSERT_TRUE(run.probe.TickUntil());
    EXPECT_EQ(run.probe.Status(5), QStringLiteral("Setup Wizard Complete"));
    EXPECT_EQ(run.dialog.Runner().Result(), IDOK);
    EXPECT_TRUE(run.probe.Enabled("continueButton"));
    run.probe.ExpectSteadyLamp(5, kv::appkit::kLampGreen);
    SaveShot(run.dialog, "runner-green.png");
}

TEST_F(Jvp2xrProcedureRunnerTest, AFailedTuningEndsTheRunRed) {
    // Set before the run is built, so the tuning finds the code whenever it asks with command 216.
    m_device.tuneCode = 55;
    WizardRun run(*this);
    ASSERT_TRUE(run.probe.TickUntil());
    EXPECT_EQ(run.probe.Status(3), QStringLiteral("Failed"));
    EXPECT_EQ(run.probe.Status(5), QStringLiteral("Setup Wizard Failed or Cancelled"));
    EXPECT_EQ(run.dialog.Runner().Result(), IDCANCEL);
    run.probe.ExpectSteadyLamp(5, kv::appkit::kLampRed);
    SaveShot(run.dialog, "runner-red.png");
}

}  // namespace procedure_runner_test
}  // namespace kv::jvp2xr
