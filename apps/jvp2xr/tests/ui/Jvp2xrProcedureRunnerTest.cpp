// Orlent JVP II XR's Setup Progress dialog over the shared procedure tasks on a recording device
// and the fake clock: the Setup Wizard's rows mid-run, a run that ended green with the completion
// text and one that ended red with the failure text, as people see them.

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>

#include "MapSetupDevice.h"
#include "Screenshots.h"
#include "diagnostics/DiagnosticsState.h"
#include "kv/platform/TestClocks.h"
#include "setup/BoundProcedureTasks.h"
#include "setup/SetupProgressDialog.h"
#include "ui/IndicatorLamp.h"

namespace kv::jvp2xr {
namespace procedure_runner_test {

using kv::appkit::SetupProgressDialog;

// A positioner whose procedures stay busy for `busyPolls` answers of 251.
class RunnerDevice final : public kv::appkit::test::MapSetupDevice {
public:
    int busyPolls = 0;
    int tuneCode = 0;

protected:
    int Answer(int command) override {
        if (command == 251) {
            values["BusyFlag"] = busyPolls-- > 0 ? 1 : 0;
        } else if (command == 180 || command == 189) {
            busyPolls = 2;
        } else if (command == 216) {
            values["Beta"] = tuneCode;
        } else if (command == 253) {
            busyPolls = 0;
        }
        return 1;
    }
};

const kv::appkit::SetupTexts kWizardTexts{"Setup Wizard", "Setup Wizard Complete",
                                          "Setup Wizard Failed or Cancelled",
                                          "Setup Wizard Progress"};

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

class Jvp2xrProcedureRunnerTest : public ::testing::Test {
protected:
    Jvp2xrProcedureRunnerTest() {
        m_device.values["Mode"] = 3;
        m_device.values["OpenStopPercentage"] = 100.0;
        kv::appkit::Diagnostics().diagCurves = {};
    }
    kv::appkit::ProcedureHooks Hooks() {
        kv::appkit::ProcedureHooks hooks;
        hooks.goSetup = [this] { m_device.values["Mode"] = 0; };
        hooks.goNormal = [this] { m_device.values["Mode"] = 3; };
        hooks.message = [](const std::string&) {};
        hooks.writeBackup = [] { return std::pair{true, true}; };
        hooks.collection.collectStepResponse = [](double, double, int) { return true; };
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
    static void SaveShot(QDialog& dialog, const char* name) {
        dialog.adjustSize();
        const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("jvp2xr"));
        QDir().mkpath(dir);
        EXPECT_TRUE(kv::ui::test::Render(dialog, 1.0).save(dir + "/" + name));
    }

    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_clockInstalled{m_clock};
    RunnerDevice m_device;
};

TEST_F(Jvp2xrProcedureRunnerTest, TheWizardsRunMidWayAndEndedGreen) {
    const kv::appkit::ProcedureRequest request = WizardRequest();
    kv::appkit::BoundProcedureTasks tasks(m_device, Hooks(), request);
    SetupProgressDialog dialog(tasks, kWizardTexts, kv::appkit::ProcedureTaskList(request));
    ASSERT_TRUE(dialog.Runner().Start());
    dialog.show();
    TickUntil(dialog, [&] { return dialog.Runner().CurrentRow() == 3; });
    EXPECT_EQ(Status(dialog, 0), QStringLiteral("Finished"));
    EXPECT_EQ(Status(dialog, 2), QStringLiteral("Finished"));
    EXPECT_EQ(Status(dialog, 3), QStringLiteral("Stabilizing Valve"));
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("continueButton"))->isEnabled());
    SaveShot(dialog, "runner-midrun.png");
    TickUntil(dialog, [&] { return dialog.Runner().Finished(); });
    EXPECT_EQ(Status(dialog, 5), QStringLiteral("Setup Wizard Complete"));
    EXPECT_EQ(dialog.Runner().Result(), IDOK);
    EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("continueButton"))->isEnabled());
    SaveShot(dialog, "runner-green.png");
}

TEST_F(Jvp2xrProcedureRunnerTest, AFailedTuningEndsTheRunRed) {
    m_device.tuneCode = 55;
    const kv::appkit::ProcedureRequest request = WizardRequest();
    kv::appkit::BoundProcedureTasks tasks(m_device, Hooks(), request);
    SetupProgressDialog dialog(tasks, kWizardTexts, kv::appkit::ProcedureTaskList(request));
    ASSERT_TRUE(dialog.Runner().Start());
    dialog.show();
    TickUntil(dialog, [&] { return dialog.Runner().Finished(); });
    EXPECT_EQ(Status(dialog, 3), QStringLiteral("Failed"));
    EXPECT_EQ(Status(dialog, 5), QStringLiteral("Setup Wizard Failed or Cancelled"));
    EXPECT_EQ(dialog.Runner().Result(), IDCANCEL);
    SaveShot(dialog, "runner-red.png");
}

}  // namespace procedure_runner_test
}  // namespace kv::jvp2xr
