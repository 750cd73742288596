// Orlent JVP2's Setup Wizard window and Setup Progress dialog as people see them: the wizard
// with its air-action step and the unit's default supply pressure; the runner over the shared
// tasks with the program's options on a recording device and the fake clock mid-run, ended
// green, ended red with "Failed" after the completion text, ended red by a device that stopped
// answering (the result row's lamp lit in the result's colour); the Error dialog of a failed find
// stops. Each is saved as a screenshot.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "MapSetupDevice.h"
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
#include "ui/ColorRef.h"
#include "ui/IndicatorLamp.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::jvp2::setup_run_window_test {
namespace {

using kv::appkit::CSetupWizardDlg;
using kv::appkit::SetupProgressDialog;
using Poll = kv::appkit::SetupTaskSet::Poll;

// A JVP2 whose procedures stay busy for two polls; find stops fails with `stopsFail`.
class RunnerDevice final : public kv::appkit::test::MapSetupDevice {
public:
    int busyPolls = 0;
    bool stopsFail = false;
    bool silent = false;  // every poll unanswered

    Poll PollProcess() {
        if (silent) {
            return Poll::Lost;
        }
        return busyPolls-- > 0 ? Poll::Busy : Poll::Idle;
    }

protected:
    int Answer(int command) override {
        if (command == 180 || command == 189) {
            busyPolls = 2;
        } else if (command == 136) {
            values["FaultCode4"] = stopsFail ? 0x01 : 0x00;
        } else if (command == 150) {
            values["Mode"] = 5;
        } else if (command == 3) {
            values["Pos"] = 50.0;
        }
        return 1;
    }
};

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

// The wizard's tasks over `device` in the Setup Progress dialog, not yet started.
struct WizardRun {
    WizardRun(RunnerDevice& device, kv::appkit::ProcedureHooks hooks)
        : tasks(device, std::move(hooks), request, Jvp2ProcedureOptions()),
          dialog(tasks, Jvp2WizardRunTexts(),
                 kv::appkit::ProcedureTaskList(request, kPositionerSignatureName), nullptr,
                 kv::appkit::kNoSetupProgressHelp) {}
    const kv::appkit::ProcedureRequest request = WizardRequest();
    kv::appkit::BoundProcedureTasks tasks;
    SetupProgressDialog dialog;
};

void SaveShot(QWidget& widget, const char* name) {
    widget.adjustSize();
    const QString dir = kv::ui::test::ShotsDir();
    QDir().mkpath(dir);
    EXPECT_TRUE(kv::ui::test::Render(widget, 1.0).save(dir + "/" + name));
}

class Jvp2SetupRunWindowTest : public ::testing::Test {
protected:
    Jvp2SetupRunWindowTest() {
        m_device.values["Mode"] = 3;
        kv::appkit::Diagnostics().diagCurves = {};
    }
    kv::appkit::ProcedureHooks Hooks() {
        kv::appkit::ProcedureHooks hooks;
        hooks.enterSetupMode = [this] {
            m_device.values["Mode"] = 5;
            return true;
        };
        hooks.restoreStartingMode = [this](int mode) { m_device.values["Mode"] = mode; };
        hooks.pollDevice = [this] { return m_device.PollProcess(); };
        hooks.message = [](const std::string&) {};
        hooks.errorDialog = [this](const std::string& text) {
            errors.push_back(text);
            return false;
        };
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
    // The result row's lamp: shown, lit steady in `colour`.
    static void ExpectResultLamp(QDialog& dialog, int row, std::uint32_t colour) {
        const auto* lamp =
            dialog.findChild<kv::ui::IndicatorLamp*>(QStringLiteral("lamp%1").arg(row));
        ASSERT_NE(lamp, nullptr);
        EXPECT_TRUE(lamp->isVisibleTo(&dialog));
        EXPECT_TRUE(lamp->IsLit());
        EXPECT_FALSE(lamp->IsBlinking());
        EXPECT_EQ(lamp->LitColor(), kv::ui::ColorFromColorRef(colour));
    }

    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_clockInstalled{m_clock};
    RunnerDevice m_device;
    std::vector<std::string> errors;
};

TEST_F(Jvp2SetupRunWindowTest, TheWizardsRunMidWayAndEndedGreen) {
    WizardRun run(m_device, Hooks());
    SetupProgressDialog& dialog = run.dialog;
    ASSERT_TRUE(dialog.Runner().Start());
    dialog.show();
    TickUntil(dialog, [&] { return dialog.Runner().CurrentRow() == 3; });
    EXPECT_EQ(Status(dialog, 0), QStringLiteral("Finished"));
    EXPECT_EQ(Status(dialog, 2), QStringLiteral("Finished"));
    EXPECT_EQ(Status(dialog, 3), QStringLiteral("Stabilizing Valve"));
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("continueButton"))->isEnabled());
    SaveShot(dialog, "jvp2-runner-midrun.png");
    TickUntil(dialog, [&] { return dialog.Runner().Finished(); });
    EXPECT_EQ(Status(dialog, 3), QStringLiteral("Finished"));
    EXPECT_EQ(Status(dialog, 5), QStringLiteral("Setup Wizard Complete"));
    EXPECT_EQ(dialog.Runner().Result(), IDOK);
    EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("continueButton"))->isEnabled());
    EXPECT_EQ(m_device.values["Mode"], 3.0) << "back in the starting mode";
    ExpectResultLamp(dialog, 5, kv::appkit::kLampGreen);
    SaveShot(dialog, "jvp2-runner-green.png");
}

TEST_F(Jvp2SetupRunWindowTest, AFailedFindStopsEndsTheRunRedAndGoesOn) {
    m_device.stopsFail = true;
    WizardRun run(m_device, Hooks());
    SetupProgressDialog& dialog = run.dialog;
    ASSERT_TRUE(dialog.Runner().Start());
    dialog.show();
    TickUntil(dialog, [&] { return dialog.Runner().Finished(); });
    EXPECT_EQ(Status(dialog, 2), QStringLiteral("Failed"));
    EXPECT_EQ(Status(dialog, 3), QStringLiteral("Finished")) << "the rows after it still run";
    EXPECT_EQ(Status(dialog, 5), QStringLiteral("Setup Wizard Complete - Failed"));
    EXPECT_EQ(errors, std::vector<std::string>{"Find Stops Failed"});
    EXPECT_EQ(dialog.Runner().Result(), IDCANCEL);
    ExpectResultLamp(dialog, 5, kv::appkit::kLampRed);
    SaveShot(dialog, "jvp2-runner-red.png");
}

TEST_F(Jvp2SetupRunWindowTest, ADeviceThatStopsAnsweringEndsTheRunRed) {
    WizardRun run(m_device, Hooks());
    SetupProgressDialog& dialog = run.dialog;
    ASSERT_TRUE(dialog.Runner().Start());
    dialog.show();
    TickUntil(dialog, [&] { return dialog.Runner().CurrentRow() == 2; });
    m_device.silent = true;
    TickUntil(dialog, [&] { return dialog.Runner().Finished(); });
    EXPECT_EQ(Status(dialog, 2), QStringLiteral("Canceled"));
    EXPECT_EQ(Status(dialog, 4), QStringLiteral("Canceled"));
    EXPECT_EQ(Status(dialog, 5), QString::fromLatin1(kv::appkit::kLostCommunications));
    ExpectResultLamp(dialog, 5, kv::appkit::kLampRed);
    EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("continueButton"))->isEnabled());
    SaveShot(dialog, "jvp2-runner-lost.png");
}

TEST(Jvp2SetupRunWindow, TheErrorDialogOfAFailedFindStops) {
    CErrorDlg dialog(nullptr);
    dialog.m_Message = kv::appkit::kFindStopsFailedText;
    dialog.show();
    SaveShot(dialog, "jvp2-find-stops-error.png");
    bool more = false;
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
    model.Values().unitName = "bar";
    std::vector<int> topics;
    kv::ui::ScriptedModalRunner runner;
    runner.QueueResult(IDCANCEL, [&](QDialog& dialog) {
        auto* supply =
            dialog.findChild<QLineEdit*>(kv::dialogs::ControlName(CSetupWizardDlg::kIdSupply));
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
