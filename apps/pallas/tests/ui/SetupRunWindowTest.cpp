// Orlent Pallas's Setup Progress run in its windows over the simulated adapter on the fast
// clock: tag, power mode and AutoTune, the runner mid-run and finished, the tuning's graph asked
// for and the PID Values dialog with the values before and after, rendered for people to look
// at; a Diagnostics page ramp under its own caption.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "PallasLineFixture.h"
#include "RunnerDialogProbe.h"
#include "Screenshots.h"
#include "dialogs/CPIDValuesDlg.h"
#include "setup/DeviceObjectSetup.h"
#include "setup/PallasSetupRun.h"
#include "setup/SetupProgressDialog.h"
#include "ui/ColorRef.h"
#include "ui/IndicatorLamp.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::pallas {
namespace setup_run_window_test {

using kv::appkit::test::RunnerDialogProbe;

constexpr std::int16_t kTunedBeta = 3;

void SaveRunShot(QWidget& widget, const char* name) {
    EXPECT_TRUE(kv::ui::test::SaveRendered(
        widget, kv::ui::test::ArtifactsDir(QStringLiteral("setup")), QString::fromLatin1(name)))
        << name;
}

QString PidEdit(QDialog& dialog, int id) {
    return dialog.findChild<QLineEdit*>(kv::dialogs::ControlName(id))->text();
}

class SetupRunWindowTest : public test::PallasLineTest {
protected:
    void SetUp() override {
        test::PallasLineSetup setup;
        setup.mustConnect = true;
        setup.model.procedureTime = std::chrono::milliseconds{3000};
        setup.model.autoTuneBeta = kTunedBeta;
        ASSERT_NO_FATAL_FAILURE(Start(setup));
        kv::appkit::DeviceObjectSetup device;
        ASSERT_EQ(device.Send(13, -1), kv::appkit::kSendAnswered);
        device.Set("Device Mode", 0);
        // The tuning's "before" column is the slot as the program last read it.
        device.SendCanned("Read PID Slot 0");
    }

    // The shown runner dialog, its ticks slept on the fast clock.
    static RunnerDialogProbe Probe(QDialog& shown) {
        return RunnerDialogProbe(dynamic_cast<kv::appkit::SetupProgressDialog&>(shown),
                                 kv::appkit::test::SleepOnClock);
    }

    kv::ui::ScriptedModalRunner m_modal;
};

TEST_F(SetupRunWindowTest, AutoTuneEndsWithTheGraphAndThePidValues) {
    PallasSetupPages pages;
    pages.showPidValues = [](const PidValues& before, const PidValues& after) {
        ShowPidValuesDialog(nullptr, before, after);
    };
    // The graph is counted, not opened: a Qt Charts view left behind in this binary trips the
    // leak checker in later tests (the graph's own window tests live with it in apps/common).
    int graphs = 0;
    pages.showGraph = [&graphs] { ++graphs; };
    PallasSetupRequest request;
    request.setTag = true;
    request.tag = "valve 12";
    request.powerMode = true;
    request.adapterPower = 4;
    request.autoTune = true;
    QString previousP, newP, newBeta;
    m_modal.QueueResult(0, [&](QDialog& shown) {
        RunnerDialogProbe probe = Probe(shown);
        const kv::appkit::SetupRunner& runner =
            dynamic_cast<kv::appkit::SetupProgressDialog&>(shown).Runner();
        ASSERT_TRUE(probe.TickUntil([&] { return runner.CurrentRow() == 2; }));
        EXPECT_EQ(probe.Status(0), QStringLiteral("Finished"));
        EXPECT_EQ(probe.Status(1), QStringLiteral("Finished"));
        // The row starts with the valve steadying. On the line's clock the row's first watch can
        // fall due in the tick that started it, and that watch already starts the tuning, so
        // either text is the row at work; neither is its end.
        EXPECT_TRUE(probe.Status(2) == QStringLiteral("Stabilizing Valve") ||
                    probe.Status(2) == QStringLiteral("Running Automatic PID Tuning"))
            << probe.Status(2).toStdString();
        ASSERT_NE(probe.Lamp(2), nullptr);
        EXPECT_TRUE(probe.Lamp(2)->IsBlinking());
        SaveRunShot(shown, "pallas-runner-midrun.png");
        ASSERT_TRUE(probe.TickUntil());
        EXPECT_EQ(probe.Status(2), QStringLiteral("Finished"));
        EXPECT_EQ(probe.Lamp(2)->LitColor(), kv::ui::ColorFromColorRef(kv::appkit::kLampGreen));
        EXPECT_EQ(probe.Status(3), QStringLiteral("Tuning Complete"));
        probe.ExpectSteadyLamp(3, kv::appkit::kLampGreen);
        SaveRunShot(shown, "pallas-runner-finished.png");
        probe.Button("continueButton")->click();
    });
    m_modal.QueueResult(IDOK, [&](QDialog& values) {
        previousP = PidEdit(values, kv::appkit::CPIDValuesDlg::kIdPrevious[0]);
        newP = PidEdit(values, kv::appkit::CPIDValuesDlg::kIdNew[0]);
        newBeta = PidEdit(values, kv::appkit::CPIDValuesDlg::kIdNew[5]);
        SaveRunShot(values, "pallas-pid-values.png");
    });
    EXPECT_EQ(RunPallasSetup(nullptr, request,
                             {"AutoTune", "Tuning Complete", "Tuning Failed", "AutoTune"}, pages),
              IDOK);
    EXPECT_EQ(graphs, 1);
    EXPECT_EQ(previousP, QStringLiteral("120"));
    EXPECT_EQ(newP, QStringLiteral("135"));
    EXPECT_EQ(newBeta, QStringLiteral("3"));
    EXPECT_EQ(m_modal.Unexpected(), 0);
}

// A ramp test of the Diagnostics page runs in the program's runner under the page's caption and
// texts, and its OK answers the page.
TEST_F(SetupRunWindowTest, TheDiagnosticsRampRunsUnderItsCaption) {
    kv::appkit::DiagTestRequest test;
    test.task = kv::appkit::DiagTestTask::RampTest;
    test.completeText = "Signature Complete";
    test.failedText = "Signature Failed";
    test.start = 12.0F;
    test.end = 12.5F;
    test.rampLength = 2.0F;
    QString title;
    m_modal.QueueResult(0, [&](QDialog& shown) {
        RunnerDialogProbe probe = Probe(shown);
        title = shown.windowTitle();
        ASSERT_TRUE(probe.TickUntil());
        EXPECT_EQ(probe.Status(0), QStringLiteral("Finished"));
        EXPECT_EQ(probe.Status(1), QStringLiteral("Signature Complete"));
        probe.ExpectSteadyLamp(1, kv::appkit::kLampGreen);
        probe.Button("continueButton")->click();
    });
    EXPECT_TRUE(RunPallasDiagTest(nullptr, {}, test));
    EXPECT_EQ(title, QStringLiteral("Diagnostics"));
    EXPECT_EQ(m_modal.Unexpected(), 0);
}

}  // namespace setup_run_window_test
}  // namespace kv::pallas
