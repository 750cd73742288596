// Orlent JVP's Setup Wizard window and Setup Progress dialog as people see them: the wizard with
// its air-action step, its radios following the device and no supply pressure; the runner over
// the shared tasks with the program's options on a recording device and the fake clock mid-run
// (the tuning running, the lamp blinking), ended green, and ended red with " - Failed" after a
// refused mode change; a step test's measuring row mid-run and read. Each is saved as a
// screenshot.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "MapSetupDevice.h"
#include "Screenshots.h"
#include "kv/platform/TestClocks.h"
#include "setup/BoundProcedureTasks.h"
#include "setup/CSetupWizardDlg.h"
#include "setup/Jvp1SetupRun.h"
#include "setup/Jvp1SetupWizard.h"
#include "setup/SetupProgressDialog.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::jvp::setup_run_window_test {
namespace {

using kv::appkit::CSetupWizardDlg;
using kv::appkit::SetupProgressDialog;
using Poll = kv::appkit::SetupTaskSet::Poll;

// A JVP whose procedures stay busy for two probes.
class RunnerDevice final : public kv::appkit::test::MapSetupDevice {
public:
    int busyPolls = 0;

    Poll Probe() { return busyPolls-- > 0 ? Poll::Busy : Poll::Idle; }

protected:
    int Answer(int command) override {
        if (command == 180 || command == 189 || command == 195) {
            busyPolls = 2;
        }
        return 1;
    }
};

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
    widget.adjustSize();
    const QString dir = kv::ui::test::ShotsDir();
    QDir().mkpath(dir);
    EXPECT_TRUE(kv::ui::test::Render(widget, 1.0).save(dir + "/" + name));
}

class Jvp1SetupRunWindowTest : public ::testing::Test {
protected:
    Jvp1SetupRunWindowTest() { m_device.values["Mode"] = 3; }

    kv::appkit::ProcedureHooks Hooks() {
        kv::appkit::ProcedureHooks hooks;
        hooks.enterTaskMode = [this](int code) {
            if (!modesTaken) {
                return false;
            }
            m_device.values["Mode"] = code == kv::appkit::kProcAirAction ? 5 : 6;
            return true;
        };
        hooks.restoreStartingMode = [this](int mode) { m_device.values["Mode"] = mode; };
        hooks.pollDevice = [this] { return m_device.Probe(); };
        hooks.message = [](const std::string&) {};
        hooks.finishAutoTune = [](kv::appkit::SetupRunner& runner, int row) {
            runner.EndTask(row, kv::appkit::SetupRunner::End::Finished);
        };
        hooks.writeBackup = [] { return std::pair{true, true}; };
        return hooks;
    }
    void TickUntil(SetupProgressDialog& dialog, const std::function<bool()>& until) {
        for (int tick = 0; tick < 200 && !until(); ++tick) {
            m_clock.Advance(std::chrono::seconds(1));
            dialog.Runner().OnTimer();
            dialog.ShowRows();
        }
    }
    static QString Status(QDialog& dialog, int row) {
        return dialog.findChild<QLabel*>(QStringLiteral("status%1").arg(row))->text();
    }
    static bool Enabled(QDialog& dialog, const char* name) {
        return dialog.findChild<QPushButton*>(QString::fromLatin1(name))->isEnabled();
    }

    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_clockInstalled{m_clock};
    RunnerDevice m_device;
    bool modesTaken = true;
};

TEST_F(Jvp1SetupRunWindowTest, TheWizardsRunMidWayAndEndedGreen) {
    const kv::appkit::ProcedureRequest request = WizardRequest();
    kv::appkit::BoundProcedureTasks tasks(m_device, Hooks(), request, Jvp1ProcedureOptions());
    SetupProgressDialog dialog(tasks, Jvp1WizardRunTexts(),
                               kv::appkit::ProcedureTaskList(request, kPositionerSignatureName),
                               nullptr, kv::appkit::kNoSetupProgressHelp);
    ASSERT_TRUE(dialog.Runner().Start());
    dialog.show();
    TickUntil(dialog, [&] { return dialog.Runner().CurrentRow() == 3; });
    EXPECT_EQ(Status(dialog, 0), QStringLiteral("Finished"));
    EXPECT_EQ(Status(dialog, 1), QStringLiteral("Finished"));
    EXPECT_EQ(Status(dialog, 2), QStringLiteral("Finished"));
    EXPECT_EQ(Status(dialog, 3), QString::fromLatin1(kv::appkit::kRunningTuning));
    EXPECT_EQ(dialog.Runner().Rows()[3].blinkMs, kv::appkit::kSetupBlinkMs);
    EXPECT_FALSE(Enabled(dialog, "continueButton"));
    // A second into the tuning, while the device answers busy.
    TickUntil(dialog, [&] { return dialog.Runner().TaskTime() != "00:00:00"; });
    EXPECT_EQ(dialog.Runner().TaskTime(), "00:00:01");
    EXPECT_EQ(Status(dialog, 3), QString::fromLatin1(kv::appkit::kRunningTuning));
    SaveShot(dialog, "jvp-runner-midrun.png");
    TickUntil(dialog, [&] { return dialog.Runner().Finished(); });
    EXPECT_EQ(Status(dialog, 3), QStringLiteral("Finished"));
    EXPECT_EQ(Status(dialog, 4), QStringLiteral("Finished"));
    EXPECT_EQ(Status(dialog, 5), QStringLiteral("Setup Wizard Complete"));
    EXPECT_EQ(dialog.Runner().Result(), IDOK);
    EXPECT_TRUE(Enabled(dialog, "continueButton"));
    EXPECT_EQ(m_device.values["Mode"], 3.0) << "back in the starting mode";
    SaveShot(dialog, "jvp-runner-green.png");
}

TEST_F(Jvp1SetupRunWindowTest, ARefusedModeChangeEndsTheRunRed) {
    modesTaken = false;
    const kv::appkit::ProcedureRequest request = WizardRequest();
    kv::appkit::BoundProcedureTasks tasks(m_device, Hooks(), request, Jvp1ProcedureOptions());
    SetupProgressDialog dialog(tasks, Jvp1WizardRunTexts(),
                               kv::appkit::ProcedureTaskList(request, kPositionerSignatureName),
                               nullptr, kv::appkit::kNoSetupProgressHelp);
    ASSERT_TRUE(dialog.Runner().Start());
    dialog.show();
    TickUntil(dialog, [&] { return dialog.Runner().Finished(); });
    EXPECT_EQ(Status(dialog, 1), QString::fromLatin1(kFailedModeChange));
    EXPECT_EQ(Status(dialog, 2), QString::fromLatin1(kFailedModeChange));
    EXPECT_EQ(Status(dialog, 3), QString::fromLatin1(kFailedModeChange));
    EXPECT_EQ(Status(dialog, 4), QStringLiteral("Finished")) << "the rows after them still run";
    EXPECT_EQ(Status(dialog, 5), QStringLiteral("Setup Wizard Complete - Failed"));
    EXPECT_EQ(dialog.Runner().Result(), IDCANCEL);
    SaveShot(dialog, "jvp-runner-red.png");
}

// A measuring row: the Diagnostics page's step test on the runner with the JVP's measuring
// options, mid-run while the device records and ended with the recording read.
TEST_F(Jvp1SetupRunWindowTest, AStepTestMidWayAndRead) {
    m_device.values["Mode"] = 7;
    kv::appkit::ProcedureRequest request;
    request.stepTest = true;
    request.startValue = 30.0;
    request.endValue = 70.0;
    request.stepDuration = 6;
    request.stepOrPoints = 0.0;
    request.roundTrip = false;
    kv::appkit::ProcedureOptions options = Jvp1ProcedureOptions();
    kv::appkit::ProcedureHooks hooks = Hooks();
    UseJvp1MeasuringTasks(m_device, options, hooks);
    int reads = 0;
    hooks.collection.collectStepResponse = [&reads](double, double, int) { return ++reads == 1; };
    kv::appkit::BoundProcedureTasks tasks(m_device, hooks, request, options);
    SetupProgressDialog dialog(
        tasks,
        kv::appkit::ProcedureRunTexts("Step Response", "Step Response", "Step Response Complete"),
        kv::appkit::ProcedureTaskList(request, kPositionerSignatureName), nullptr,
        kv::appkit::kNoSetupProgressHelp);
    ASSERT_TRUE(dialog.Runner().Start());
    dialog.show();
    TickUntil(dialog, [&] { return dialog.Runner().TaskTime() != "00:00:00"; });
    ASSERT_TRUE(dialog.Runner().Running());
    EXPECT_EQ(dialog.Runner().Rows()[0].name, "Step Response Test");
    EXPECT_FALSE(Status(dialog, 0).isEmpty());
    EXPECT_FALSE(Enabled(dialog, "continueButton"));
    SaveShot(dialog, "jvp-runner-step-midrun.png");
    TickUntil(dialog, [&] { return dialog.Runner().Finished(); });
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(Status(dialog, 0), QStringLiteral("Finished"));
    EXPECT_EQ(Status(dialog, 1), QStringLiteral("Step Response Complete"));
    EXPECT_EQ(dialog.Runner().Result(), IDOK);
    EXPECT_EQ(m_device.values["Mode"], 7.0) << "back in Diagnostic mode";
    SaveShot(dialog, "jvp-runner-step-done.png");
}

TEST(Jvp1SetupRunWindow, TheWizardWithItsAirActionStepAndNoSupply) {
    kv::appkit::test::MapSetupDevice device;
    device.values = {{"ConfigFlags1", 0x02}};
    device.texts = {{"Tag", "FV-101  "}, {"Descriptor", "FEED VALVE"}, {"Message", "LINE 4  "}};
    kv::appkit::PositionerWizardModel model(device, Jvp1WizardOptions());
    kv::ui::ScriptedModalRunner runner;
    runner.QueueResult(IDCANCEL, [&](QDialog& dialog) {
        const auto control = [&dialog](int id) {
            return dialog.findChild<QWidget*>(kv::dialogs::ControlName(id));
        };
        ASSERT_NE(control(CSetupWizardDlg::kIdSupply), nullptr);
        EXPECT_TRUE(control(CSetupWizardDlg::kIdSupply)->isHidden());
        auto* airToClose = qobject_cast<QRadioButton*>(control(CSetupWizardDlg::kIdAirToClose));
        ASSERT_NE(airToClose, nullptr);
        EXPECT_TRUE(airToClose->isChecked()) << "the device is air to close";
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
    EXPECT_FALSE(kv::appkit::ShowSetupWizard(
        model, [](int) {}, false, nullptr));
}

}  // namespace
}  // namespace kv::jvp::setup_run_window_test
