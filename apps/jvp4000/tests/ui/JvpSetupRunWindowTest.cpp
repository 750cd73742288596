// Orlent JVp4000's Setup Progress dialog over the program's tasks on a recording device and the
// fake clock: Find Stops mid-run, a good run ending green and a failed one ending red, and the
// PID Values dialog with both columns and its help topic, rendered for people to look at.

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "JvpSetupTestSupport.h"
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

void SaveShot(QWidget& widget, const char* name) {
    widget.adjustSize();
    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("setup"));
    QDir().mkpath(dir);
    EXPECT_TRUE(kv::ui::test::Render(widget, 1.0).save(dir + "/" + name));
}

QString RowStatus(QWidget& dialog, int row) {
    return dialog.findChild<QLabel*>(QStringLiteral("status%1").arg(row))->text();
}

kv::ui::IndicatorLamp* Lamp(QWidget& dialog, int row) {
    return dialog.findChild<kv::ui::IndicatorLamp*>(QStringLiteral("lamp%1").arg(row));
}

class JvpSetupRunWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_device.values["Device Mode"] = 0;
        m_device.values["adj_OpenStopAdj"] = 100;
        m_hooks.offline = [] { return false; };
        m_hooks.message = [](const std::string&) {};
        m_hooks.errorDialog = [](const std::string&) {};
        m_hooks.writeLongTag = false;
    }

    // Runs the request in the dialog; `whileShown` sees it before Continue is pressed.
    int RunDialog(const JvpSetupRequest& request, const std::function<void(QDialog&)>& whileShown) {
        JvpSetupTasks tasks(m_device, m_hooks, {}, request);
        kv::appkit::SetupProgressDialog dialog(
            tasks, {request.title, request.done, request.failed, request.heading},
            JvpTaskList(request), nullptr, kSetupProgressHelp);
        m_modal.QueueResult(0, [&](QDialog& shown) {
            whileShown(shown);
            shown.findChild<QPushButton*>(QStringLiteral("continueButton"))->click();
        });
        return dialog.DoModal();
    }
    // Ticks the runner as its timer would until `until` holds.
    void TickUntil(QDialog& shown, const std::function<bool()>& until) {
        auto& dialog = dynamic_cast<kv::appkit::SetupProgressDialog&>(shown);
        for (int tick = 0; tick < 100 && !until(); ++tick) {
            m_clock.Advance(std::chrono::seconds(1));
            dialog.Runner().OnTimer();
            dialog.ShowRows();
        }
    }
    static kv::appkit::SetupRunner& Runner(QDialog& shown) {
        return dynamic_cast<kv::appkit::SetupProgressDialog&>(shown).Runner();
    }

    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_clockInstalled{m_clock};
    kv::ui::ScriptedModalRunner m_modal;
    test::JvpRecordingDevice m_device;
    kv::pallas::PallasSetupHooks m_hooks;
};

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
    m_device.busyPolls = 4;
    const int result = RunDialog(WizardRequest(), [this](QDialog& shown) {
        EXPECT_EQ(shown.windowTitle(), QStringLiteral("Setup Wizard"));
        TickUntil(shown, [&] { return Runner(shown).CurrentRow() == 1; });
        EXPECT_EQ(RowStatus(shown, 0), QStringLiteral("Finished"));
        EXPECT_EQ(RowStatus(shown, 1), QStringLiteral("Running"));
        EXPECT_EQ(Lamp(shown, 1)->LitColor(), kv::ui::ColorFromColorRef(kv::appkit::kLampYellow));
        EXPECT_TRUE(Lamp(shown, 1)->IsBlinking());
        SaveShot(shown, "jvp-runner-midrun.png");
        TickUntil(shown, [&] { return Runner(shown).Finished(); });
        EXPECT_EQ(RowStatus(shown, 1), QStringLiteral("Finished"));
        EXPECT_EQ(Lamp(shown, 1)->LitColor(), kv::ui::ColorFromColorRef(kv::appkit::kLampGreen));
        EXPECT_EQ(RowStatus(shown, 2), QStringLiteral("Setup Wizard Complete"));
        SaveShot(shown, "jvp-runner-green.png");
    });
    EXPECT_EQ(result, IDOK);
}

TEST_F(JvpSetupRunWindowTest, AFailedFindStopsEndsRed) {
    m_device.arrays["CurrentStatus"] = {0, 0x02, 0, 0, 0, 0};
    const int result = RunDialog(WizardRequest(), [this](QDialog& shown) {
        TickUntil(shown, [&] { return Runner(shown).Finished(); });
        EXPECT_EQ(RowStatus(shown, 1), QStringLiteral("Failed"));
        EXPECT_EQ(Lamp(shown, 1)->LitColor(), kv::ui::ColorFromColorRef(kv::appkit::kLampRed));
        EXPECT_EQ(RowStatus(shown, 2), QStringLiteral("Setup Wizard Failed or Cancelled"));
        SaveShot(shown, "jvp-runner-red.png");
    });
    EXPECT_EQ(result, IDCANCEL);
}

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
