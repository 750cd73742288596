// Orlent JVP2's Setup Wizard window and Setup Progress dialog as people see them: the wizard
// with its air-action step and the unit's default supply pressure; the runner over the shared
// tasks with the program's options on a recording device and the fake clock mid-run, ended
// green, ended red with "Failed" after the completion text, ended red by a device that stopped
// answering (the result row's lamp lit in the result's colour); the Error dialog of a failed find
// stops. Each is saved as a screenshot.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "MapSetupDevice.h"
#include "RunnerDialogProbe.h"
#include "Screenshots.h"
#include "diagnostics/DiagnosticsState.h"
#include "dialogs/CErrorDlg.h"
#include "kv/platform/TestClocks.h"
#include "setup/BoundProcedureTasks.h"
#include "setup/CSetupWizardDlg.h"
#include "setup/Jvp2SetupRun.h"
#include "setup/Jvp2SetupWizard.h"
#include "setup/SetupProgressDialog.h"
#include "status/LampColors.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::jvp2::setup_run_window_test {
namespace {

using kv::appkit::CSetupWizardDlg;
using kv::appkit::SetupProgressDialog;
using kv::appkit::test::RunnerDialogProbe;
using Poll = kv::appkit::SetupTaskSet::Poll;

// A JVP2 whose procedures stay busy for two polls; find stops fails with `stopsFail`.
class RunnerDevice final : public kv::appkit::test::MapSetupDevice {
public:
    // Set to 2 by Answer when a procedure starts and counted down by PollProcess.
    int busyPolls = 0;
    bool stopsFail = false;
    bool silent = false;  // every poll unanswered

    // After a start the polls give Busy, Busy, Idle as busyPolls goes 2, 1, 0. It then runs on
    // below zero, which still reads as Idle until the next start sets it to 2 again. `silent` is
    // looked at first, so an unanswered poll does not use up a busy one.
    Poll PollProcess() {
        if (silent) {
            return Poll::Lost;
        }
        return busyPolls-- > 0 ? Poll::Busy : Poll::Idle;
    }

protected:
    // Plays the device by changing the values that the setup tasks read afterwards. Every command
    // returns 1, failing find stops included: that failure shows only in FaultCode4, not in the
    // return value.
    int Answer(int command) override {
        if (command == 180 || command == 189) {
            busyPolls = 2;
        } else if (command == 136) {
            // Written on each such command, so a cleared flag also removes an earlier fault;
            // stopsFail must be set before the run gets here.
            values["FaultCode4"] = stopsFail ? 0x01 : 0x00;
        } else if (command == 150) {
            // The same mode value that the fixture's enterSetupMode hook sets.
            values["Mode"] = 5;
        } else if (command == 3) {
            values["Pos"] = 50.0;
        }
        return 1;
    }
};

// The five steps asked for fill rows 0 to 4 of the progress dialog, and the result takes row 5.
// The tests address rows by these numbers, find stops being row 2 and auto tune row 3, so adding
// or removing a step shifts their checks.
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

// The wizard's tasks over `device` in the Setup Progress dialog, started and shown, ticked on
// `clock`.
struct WizardRun {
    // Keeps references to `device` and `clock`, which must outlive the run. The tests pass fixture
    // members and hold the run as a local, so it goes first.
    WizardRun(RunnerDevice& device, kv::appkit::ProcedureHooks hooks,
              kv::platform::FakeTimeSource& clock)
        : tasks(device, std::move(hooks), request, Jvp2ProcedureOptions()),
          window(tasks, Jvp2WizardRunTexts(),
                 kv::appkit::ProcedureTaskList(request, kPositionerSignatureName),
                 kv::appkit::test::AdvanceOf(clock), kv::appkit::kNoSetupProgressHelp) {}
    // Must stay the first member: members are initialized in the order of declaration, and both
    // tasks and window are built from it.
    const kv::appkit::ProcedureRequest request = WizardRequest();
    kv::appkit::BoundProcedureTasks tasks;
    kv::appkit::test::RunnerWindow window;
    SetupProgressDialog& dialog = window.dialog;
    RunnerDialogProbe& probe = window.probe;
};

// Uses EXPECT, so a picture that cannot be saved fails the test without cutting its remaining
// checks short.
void SaveShot(QWidget& widget, const char* name) {
    EXPECT_TRUE(kv::ui::test::SaveRendered(widget, kv::ui::test::ShotsDir(), name)) << name;
}

class Jvp2SetupRunWindowTest : public ::testing::Test {
protected:
    // Mode 3 is the starting mode that a finished run has to restore. The diagnostic curves live
    // in shared state and are emptied so that no earlier test's curves are found.
    Jvp2SetupRunWindowTest() {
        m_device.values["Mode"] = 3;
        kv::appkit::Diagnostics().diagCurves = {};
    }
    // Starts from the quiet hooks and replaces the four that these tests watch or steer. The
    // lambdas capture the fixture, so the mode changes land in m_device and the error texts in
    // `errors`.
    kv::appkit::ProcedureHooks Hooks() {
        kv::appkit::ProcedureHooks hooks = kv::appkit::test::QuietRunHooks();
        hooks.enterSetupMode = [this] {
            m_device.values["Mode"] = 5;
            return true;
        };
        hooks.restoreStartingMode = [this](int mode) { m_device.values["Mode"] = mode; };
        hooks.pollDevice = [this] { return m_device.PollProcess(); };
        // Notes the text instead of opening a dialog. With false as the answer the run carries on
        // with the rows after the failed one.
        hooks.errorDialog = [this](const std::string& text) {
            errors.push_back(text);
            return false;
        };
        return hooks;
    }
    kv::platform::FakeTimeSource m_clock;
    // Declared after m_clock, so it is destroyed first and the time source is never left pointing
    // at a clock that is gone.
    kv::platform::ScopedTimeSource m_clockInstalled{m_clock};
    RunnerDevice m_device;
    std::vector<std::string> errors;
};

TEST_F(Jvp2SetupRunWindowTest, TheWizardsRunMidWayAndEndedGreen) {
    WizardRun run(m_device, Hooks(), m_clock);
    const kv::appkit::SetupRunner& runner = run.dialog.Runner();
    RunnerDialogProbe& probe = run.probe;
    // Stops the ticking as soon as row 3 is current, which catches the run with three rows
    // finished, one working and Continue still disabled.
    ASSERT_TRUE(probe.TickUntil([&] { return runner.CurrentRow() == 3; }));
    EXPECT_EQ(probe.Status(0), QStringLiteral("Finished"));
    EXPECT_EQ(probe.Status(2), QStringLiteral("Finished"));
    EXPECT_EQ(probe.Status(3), QStringLiteral("Stabilizing Valve"));
    EXPECT_FALSE(probe.Enabled("continueButton"));
    SaveShot(run.dialog, "jvp2-runner-midrun.png");
    ASSERT_TRUE(probe.TickUntil());
    EXPECT_EQ(probe.Status(3), QStringLiteral("Finished"));
    EXPECT_EQ(probe.Status(5), QStringLiteral("Setup Wizard Complete"));
    EXPECT_EQ(runner.Result(), IDOK);
    EXPECT_TRUE(probe.Enabled("continueButton"));
    // The run went through mode 5 by enterSetupMode, so 3 here shows that restoreStartingMode was
    // called with the mode found at the start.
    EXPECT_EQ(m_device.values["Mode"], 3.0) << "back in the starting mode";
    probe.ExpectSteadyLamp(5, kv::appkit::kLampGreen);
    SaveShot(run.dialog, "jvp2-runner-green.png");
}

TEST_F(Jvp2SetupRunWindowTest, AFailedFindStopsEndsTheRunRedAndGoesOn) {
    m_device.stopsFail = true;
    WizardRun run(m_device, Hooks(), m_clock);
    RunnerDialogProbe& probe = run.probe;
    ASSERT_TRUE(probe.TickUntil());
    EXPECT_EQ(probe.Status(2), QStringLiteral("Failed"));
    EXPECT_EQ(probe.Status(3), QStringLiteral("Finished")) << "the rows after it still run";
    EXPECT_EQ(probe.Status(5), QStringLiteral("Setup Wizard Complete - Failed"));
    EXPECT_EQ(errors, std::vector<std::string>{"Find Stops Failed"});
    // The run reached its last row, yet a single failed step is enough to turn the result from
    // IDOK to IDCANCEL.
    EXPECT_EQ(run.dialog.Runner().Result(), IDCANCEL);
    probe.ExpectSteadyLamp(5, kv::appkit::kLampRed);
    SaveShot(run.dialog, "jvp2-runner-red.png");
}

TEST_F(Jvp2SetupRunWindowTest, ADeviceThatStopsAnsweringEndsTheRunRed) {
    WizardRun run(m_device, Hooks(), m_clock);
    RunnerDialogProbe& probe = run.probe;
    ASSERT_TRUE(probe.TickUntil([&] { return run.dialog.Runner().CurrentRow() == 2; }));
    // Silenced only once find stops is the current row, so the link is lost in the middle of a
    // step. That row and the later ones end as "Canceled", and the result row gives the lost
    // communication in place of the completion text.
    m_device.silent = true;
    ASSERT_TRUE(probe.TickUntil());
    EXPECT_EQ(probe.Status(2), QStringLiteral("Canceled"));
    EXPECT_EQ(probe.Status(4), QStringLiteral("Canceled"));
    EXPECT_EQ(probe.Status(5), QString::fromLatin1(kv::appkit::kLostCommunications));
    probe.ExpectSteadyLamp(5, kv::appkit::kLampRed);
    EXPECT_TRUE(probe.Enabled("continueButton"));
    SaveShot(run.dialog, "jvp2-runner-lost.png");
}

TEST(Jvp2SetupRunWindow, TheErrorDialogOfAFailedFindStops) {
    CErrorDlg dialog(nullptr);
    dialog.m_Message = kv::appkit::kFindStopsFailedText;
    dialog.show();
    SaveShot(dialog, "jvp2-find-stops-error.png");
    bool more = false;
    // Looks through the button texts for a part of the caption, so the check does not depend on an
    // object name or on the order of the buttons.
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        more = more || button->text().contains(QStringLiteral("More Info"));
    }
    EXPECT_TRUE(more);
}

TEST(Jvp2SetupRunWindow, TheWizardWithItsAirActionStepAndDefaultSupply) {
    kv::appkit::test::MapSetupDevice device;
    device.values = {{"ConfigFlags1", 0x02}, {"PresUnits", 7}};
    device.texts = {{"Tag", "FV-101  "}, {"Descriptor", "FEED VALVE"}, {"Message", "LINE 4  "}};
    kv::appkit::PositionerWizardModel model(device, Jvp2WizardOptions());
    // The unit's name is set by hand next to its code in PresUnits; the supply field is then
    // expected to offer 2.0 as the default for bar.
    model.Values().unitName = "bar";
    std::vector<int> topics;
    kv::ui::ScriptedModalRunner runner;
    // Queued before the wizard opens, because ShowSetupWizard returns only after the dialog has
    // ended. The callback examines the dialog while it is up, and IDCANCEL then makes
    // ShowSetupWizard return false.
    runner.QueueResult(IDCANCEL, [&](QDialog& dialog) {
        auto* supply =
            dialog.findChild<QLineEdit*>(kv::dialogs::ControlName(CSetupWizardDlg::kIdSupply));
        // Inside the lambda a failed ASSERT leaves only the lambda, and so keeps the null pointer
        // from being used below.
        ASSERT_NE(supply, nullptr);
        EXPECT_EQ(supply->text(), QStringLiteral("2.0"));
        EXPECT_TRUE(supply->isEnabled());
        auto* setAirAction = dialog.findChild<QCheckBox*>(
            kv::dialogs::ControlName(CSetupWizardDlg::kIdSetAirAction));
        ASSERT_NE(setAirAction, nullptr);
        setAirAction->click();
        SaveShot(dialog, "jvp2-setup-wizard.png");
    });
    EXPECT_FALSE(kv::appkit::ShowSetupWizard(
        model, [&](int topic) { topics.push_back(topic); }, true, nullptr));
    EXPECT_EQ(model.Options().helpTopic, 85);
}

}  // namespace
}  // namespace kv::jvp2::setup_run_window_test
