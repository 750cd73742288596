// Orlent Pallas's Setup Progress run in its windows over the simulated adapter on the fast
// clock: tag, power mode and AutoTune, the runner mid-run and finished, the tuning's graph asked
// for and the PID Values dialog with the values before and after, rendered for people to look
// at; a Diagnostics page ramp under its own caption.

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "PallasLineFixture.h"
#include "Screenshots.h"
#include "dialogs/CPIDValuesDlg.h"
#include "setup/DeviceObjectSetup.h"
#include "setup/PallasSetupRun.h"
#include "setup/SetupProgressDialog.h"
#include "ui/IndicatorLamp.h"
#include "ui/ColorRef.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::pallas {
namespace setup_run_window_test {

constexpr std::int16_t kTunedBeta = 3;
constexpr int kTickLimit = 200;

void SaveRunShot(QWidget& widget, const char* name) {
    widget.adjustSize();
    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("setup"));
    QDir().mkpath(dir);
    EXPECT_TRUE(kv::ui::test::Render(widget, 1.0).save(dir + "/" + name));
}

QString RowStatus(QWidget& dialog, int row) {
    return dialog.findChild<QLabel*>(QStringLiteral("status%1").arg(row))->text();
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

    // Ticks the runner as its timer would, one second of the fast clock each, until `until`.
    static void TickUntil(kv::appkit::SetupProgressDialog& dialog,
                          const std::function<bool()>& until) {
        for (int tick = 0; tick < kTickLimit && !until(); ++tick) {
            kv::platform::Sleep(1000);
            dialog.Runner().OnTimer();
            dialog.ShowRows();
        }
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
        auto& dialog = dynamic_cast<kv::appkit::SetupProgressDialog&>(shown);
        TickUntil(dialog, [&] { return dialog.Runner().CurrentRow() == 2; });
        EXPECT_EQ(RowStatus(shown, 0), QStringLiteral("Finished"));
        EXPECT_EQ(RowStatus(shown, 1), QStringLiteral("Finished"));
        EXPECT_EQ(RowStatus(shown, 2), QStringLiteral("Stabilizing Valve"));
        auto* lamp = shown.findChild<kv::ui::IndicatorLamp*>(QStringLiteral("lamp2"));
        EXPECT_TRUE(lamp->IsBlinking());
        SaveRunShot(shown, "pallas-runner-midrun.png");
        TickUntil(dialog, [&] { return dialog.Runner().Finished(); });
        EXPECT_EQ(RowStatus(shown, 2), QStringLiteral("Finished"));
        EXPECT_EQ(lamp->LitColor(), kv::ui::ColorFromColorRef(kv::appkit::kLampGreen));
        EXPECT_EQ(RowStatus(shown, 3), QStringLiteral("Tuning Complete"));
        SaveRunShot(shown, "pallas-runner-finished.png");
        shown.findChild<QPushButton*>(QStringLiteral("continueButton"))->click();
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
        auto& dialog = dynamic_cast<kv::appkit::SetupProgressDialog&>(shown);
        title = shown.windowTitle();
        TickUntil(dialog, [&] { return dialog.Runner().Finished(); });
        EXPECT_EQ(RowStatus(shown, 0), QStringLiteral("Finished"));
        EXPECT_EQ(RowStatus(shown, 1), QStringLiteral("Signature Complete"));
        shown.findChild<QPushButton*>(QStringLiteral("continueButton"))->click();
    });
    EXPECT_TRUE(RunPallasDiagTest(nullptr, {}, test));
    EXPECT_EQ(title, QStringLiteral("Diagnostics"));
    EXPECT_EQ(m_modal.Unexpected(), 0);
}

}  // namespace setup_run_window_test
}  // namespace kv::pallas
