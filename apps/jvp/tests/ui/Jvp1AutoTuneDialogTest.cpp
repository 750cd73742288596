// Orlent JVP's end of the automatic tuning with the program's PID Values dialog (offscreen): the
// values before the tuning and those the device brought, in the JVP's seven rows (no boost), and
// a picture of the dialog for people to look at.

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>

#include "Jvp1MeasuringFixtures.h"
#include "Screenshots.h"
#include "diagnostics/DiagnosticsState.h"
#include "dialogs/CPIDValuesDlg.h"
#include "dialogs/DialogBase.h"
#include "setup/BoundProcedureTasks.h"
#include "setup/Jvp1AutoTune.h"
#include "setup/ProcedureDialogs.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::jvp::autotune_dialog_test {
namespace {

namespace ak = kv::appkit;

QString Field(QDialog& dialog, int id) {
    auto* edit = dialog.findChild<QLineEdit*>(kv::dialogs::ControlName(id));
    return edit != nullptr ? edit->text() : QStringLiteral("<none>");
}

TEST(Jvp1AutoTuneDialogTest, ThePidValuesDialogShowsTheValuesBeforeAndAfter) {
    ak::ResetDiagnostics();
    test::TuningDevice device;
    test::TestBuffer buffer;
    buffer.PutStep();
    ak::ProcedureHooks hooks;
    hooks.offline = [] { return false; };
    hooks.deadZonePercent = [&device] { return device.deadZone; };
    // Fills the shared diagnostics curves, which is why the test resets the diagnostics at its
    // start and its end.
    hooks.collection.collectStepResponse = [&buffer](double start, double end, int seconds) {
        return ReadStepData(buffer.Reader(),
                            ak::ResponseFrame{start, end, static_cast<double>(seconds)},
                            ak::Diagnostics().diagCurves);
    };
    hooks.showPidValues = [](const ak::ProcedurePid& before, const ak::ProcedurePid& after) {
        ak::PidValuesOptions options;
        options.withBoost = false;
        ak::ShowProcedurePidValues(nullptr, before, after, options);
    };
    kv::ui::ScriptedModalRunner modal;
    QStringList shown;
    // Must be queued before the finishing step runs, because the dialog opens within that call.
    modal.QueueResult(IDOK, [&shown](QDialog& values) {
        using Dlg = ak::CPIDValuesDlg;
        for (std::size_t row = 0; row < 7; ++row) {
            shown << Field(values, Dlg::kIdPrevious[row]) + "/" + Field(values, Dlg::kIdNew[row]);
        }
        // Index 7 is the eighth row, the one withBoost = false leaves out; the loop above covers 0
        // to 6.
        EXPECT_EQ(values.findChild<QLineEdit*>(kv::dialogs::ControlName(Dlg::kIdPrevious[7])),
                  nullptr)
            << "no boost row";
        values.adjustSize();
        EXPECT_TRUE(kv::ui::test::Render(values, 1.0)
                        .save(kv::ui::test::ShotsDir() + "/jvp-autotune-pid-values.png"));
    });
    test::HeldTask held;
    ak::test::RecordingSetupTimer timer;
    ak::SetupRunner runner(held, timer, {"Automatic PID Tuning", "Done", "Failed", ""});
    test::StartTuningRow(runner);

    // The first call builds the step, and the second runs it at once for row 0.
    Jvp1FinishAutoTune(device, hooks)(runner, 0);

    // Each entry is "before/after". Values the tuning left alone, such as 20/20, must still appear
    // on both sides.
    EXPECT_EQ(shown, (QStringList{"2500/3100", "500/640", "20/20", "1500/1800", "4/4", "1/2",
                                  "0.25/0.50"}));
    EXPECT_EQ(runner.Rows()[0].status, "Finished");
    // No dialog may open beyond the one queued.
    EXPECT_EQ(modal.Unexpected(), 0);
    ak::ResetDiagnostics();
}

}  // namespace
}  // namespace kv::jvp::autotune_dialog_test
