// The Setup Progress dialog over a scripted task set on the fake clock: the rows, lamps and
// buttons as the runner leaves them mid-run and at the end (the result row's lamp in the result's
// colour), Cancel All from its button, from Escape and from the Monitor's mode check (also when
// the stop of the running procedure throws), and the result Continue returns. Renders the dialog
// mid-run and finished for people to look at.

#include "setup/SetupProgressDialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <deque>

#include "RunnerDialogProbe.h"
#include "Screenshots.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/TestClocks.h"
#include "setup/ProcedureDialogs.h"
#include "ui/ColorRef.h"
#include "ui/IndicatorLamp.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::appkit {
namespace setup_progress_dialog_test {

// Code 4 runs until the watch finds the device idle (after `busyPolls` busy ones) and fails
// when `failWatched`; every other code finishes at its start.
class DialogTasks final : public SetupTaskSet {
public:
    void StartTask(SetupRunner& runner, int row, int code) override {
        if (code != 4) {
            runner.EndTask(row, SetupRunner::End::Finished);
        }
    }
    Poll PollDevice() override { return busyPolls-- > 0 ? Poll::Busy : Poll::Idle; }
    bool ReadResultStatus() override { return true; }
    void EvaluateResult(SetupRunner& runner, int row, int /*code*/) override {
        runner.EndTask(row, failWatched ? SetupRunner::End::Failed : SetupRunner::End::Finished);
    }
    bool FinishesAtStart(int code) const override { return code != 4; }
    void AbortProcedure(SetupRunner& /*runner*/, int /*code*/) override {
        ++aborts;
        if (whileAborting) {
            whileAborting();
        }
        if (abortThrows) {
            // As the stop's 253 does once the server has gone.
            throw KvComError(E_POINTER, "no HART I/O server");
        }
    }

    int busyPolls = 1;
    std::function<void()> whileAborting;
    bool failWatched = false;
    bool abortThrows = false;
    int aborts = 0;
};

const SetupTexts kDialogTexts{"Setup Wizard", "Setup Wizard Complete",
                              "Setup Wizard Failed or Cancelled", "Setup Wizard Progress"};
const std::vector<SetupTask> kDialogRows{{"Set Tag and Descriptor", 1},
                                         {"Configure Power Mode", 12},
                                         {"Find Stops", 4},
                                         {"Create Report & Backup", 14}};

void PressEscape(QDialog& dialog) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &press);
}
void SaveShot(QDialog& dialog, const char* name) {
    EXPECT_TRUE(kv::ui::test::SaveRendered(
        dialog, kv::ui::test::ArtifactsDir(QStringLiteral("setup")), name))
        << name;
}

class SetupProgressDialogTest : public ::testing::Test {
protected:
    // `dialog` ticked on the fake clock.
    test::RunnerDialogProbe Probe(SetupProgressDialog& dialog) {
        return {dialog, test::AdvanceOf(m_clock)};
    }

    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_clockInstalled{m_clock};
    kv::ui::ScriptedModalRunner m_modal;
    DialogTasks m_tasks;
};

TEST_F(SetupProgressDialogTest, ShowsTheRunAndContinueReturnsItsResult) {
    m_tasks.busyPolls = 100;
    SetupProgressDialog dialog(m_tasks, kDialogTexts, kDialogRows);
    m_modal.QueueResult(0, [&](QDialog& shown) {
        test::RunnerDialogProbe probe = Probe(dialog);
        ASSERT_TRUE(probe.TickUntil([&] { return dialog.Runner().CurrentRow() == 2; }));
        EXPECT_EQ(probe.Status(0), QStringLiteral("Finished"));
        EXPECT_EQ(probe.Status(2), QStringLiteral("Running"));
        EXPECT_EQ(probe.Lamp(2)->LitColor(), kv::ui::ColorFromColorRef(kLampYellow));
        EXPECT_TRUE(probe.Lamp(2)->IsBlinking());
        EXPECT_FALSE(probe.Lamp(3)->IsLit());
        EXPECT_FALSE(probe.Enabled("continueButton"));
        EXPECT_TRUE(probe.Enabled("cancelAllButton"));
        SaveShot(dialog, "appkit-runner-midrun.png");
        probe.Button("cancelCurrentButton")->click();
        ASSERT_TRUE(probe.TickUntil());
        EXPECT_EQ(probe.Status(2), QStringLiteral("Canceled"));
        EXPECT_EQ(probe.Lamp(2)->LitColor(), kv::ui::ColorFromColorRef(kLampRed));
        EXPECT_EQ(probe.Status(3), QStringLiteral("Finished"));
        EXPECT_EQ(probe.Status(4), QStringLiteral("Setup Wizard Failed or Cancelled"));
        probe.ExpectSteadyLamp(4, kLampRed);
        EXPECT_FALSE(probe.Lamp(5)->isVisibleTo(&shown)) << "no row beyond the result";
        EXPECT_TRUE(probe.Enabled("continueButton"));
        EXPECT_FALSE(probe.Enabled("cancelCurrentButton"));
        SaveShot(dialog, "appkit-runner-finished.png");
        probe.Button("continueButton")->click();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(m_tasks.aborts, 1);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Setup Wizard"));
}

TEST_F(SetupProgressDialogTest, AGoodRunEndsGreenWithIdok) {
    SetupProgressDialog dialog(m_tasks, kDialogTexts, kDialogRows);
    m_modal.QueueResult(0, [&](QDialog& /*shown*/) {
        test::RunnerDialogProbe probe = Probe(dialog);
        ASSERT_TRUE(probe.TickUntil());
        for (int row = 0; row < 4; ++row) {
            EXPECT_EQ(probe.Lamp(row)->LitColor(), kv::ui::ColorFromColorRef(kLampGreen)) << row;
        }
        EXPECT_EQ(probe.Status(4), QStringLiteral("Setup Wizard Complete"));
        probe.ExpectSteadyLamp(4, kLampGreen);
        SaveShot(dialog, "appkit-runner-green.png");
        probe.Button("continueButton")->click();
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

// The stop handles the dialog's pending messages as a device's stop does in its pauses: a click
// on Cancel Current Task or Cancel All that comes in there starts no second stop. The row ends
// "Canceled", the run Cancelled, and a Cancel All cancels the row after it once the stop is done.
TEST_F(SetupProgressDialogTest, AClickWhileTheStopPumpsStartsNoSecondStop) {
    struct ClickCase {
        const char* button;
        const char* after;  // the status of the row after the cancelled one
    };
    const ClickCase cases[] = {
        {"cancelCurrentButton", "Finished"},
        {"cancelAllButton", "Canceled"},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.button);
        DialogTasks tasks;
        tasks.busyPolls = 100;
        SetupProgressDialog dialog(tasks, kDialogTexts, kDialogRows);
        m_modal.QueueResult(0, [&](QDialog& /*shown*/) {
            test::RunnerDialogProbe probe = Probe(dialog);
            ASSERT_TRUE(probe.TickUntil([&] { return dialog.Runner().CurrentRow() == 2; }));
            QPushButton* again = probe.Button(c.button);
            tasks.whileAborting = [again, clicked = false]() mutable {
                if (!clicked) {
                    clicked = true;
                    QMetaObject::invokeMethod(again, &QPushButton::click, Qt::QueuedConnection);
                }
                QCoreApplication::processEvents();
            };
            probe.Button("cancelCurrentButton")->click();
            ASSERT_TRUE(probe.TickUntil());
            EXPECT_EQ(probe.Status(2), QStringLiteral("Canceled"));
            EXPECT_EQ(probe.Status(3), QString::fromLatin1(c.after));
            EXPECT_EQ(dialog.Runner().RunEnd(), TaskEnd::Cancelled);
            probe.Button("continueButton")->click();
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(tasks.aborts, 1);
    }
}

TEST_F(SetupProgressDialogTest, CancelAllCancelsEveryRowLeft) {
    m_tasks.busyPolls = 100;
    SetupProgressDialog dialog(m_tasks, kDialogTexts, kDialogRows);
    m_modal.QueueResult(0, [&](QDialog& /*shown*/) {
        test::RunnerDialogProbe probe = Probe(dialog);
        ASSERT_TRUE(probe.TickUntil([&] { return dialog.Runner().CurrentRow() == 2; }));
        probe.Button("cancelAllButton")->click();
        ASSERT_TRUE(probe.TickUntil());
        EXPECT_EQ(probe.Status(2), QStringLiteral("Canceled"));
        EXPECT_EQ(probe.Status(3), QStringLiteral("Canceled"));
        probe.Button("continueButton")->click();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// Escape while the run goes on is Cancel All, even when the running procedure's stop throws:
// the run ends and a second Escape closes the dialog with the failed result.
TEST_F(SetupProgressDialogTest, EscapeCancelsAllAndThenClosesWhenTheStopThrows) {
    m_tasks.busyPolls = 100;
    m_tasks.abortThrows = true;
    SetupProgressDialog dialog(m_tasks, kDialogTexts, kDialogRows);
    m_modal.QueueResult(0, [&](QDialog& shown) {
        shown.show();
        test::RunnerDialogProbe probe = Probe(dialog);
        ASSERT_TRUE(probe.TickUntil([&] { return dialog.Runner().CurrentRow() == 2; }));
        PressEscape(shown);
        EXPECT_TRUE(shown.isVisible()) << "the run ends at the next tick";
        EXPECT_EQ(probe.Status(2), QStringLiteral("Failed - no HART I/O server (0x80004003)"));
        EXPECT_EQ(probe.Status(3), QStringLiteral("Canceled"));
        ASSERT_TRUE(probe.TickUntil());
        EXPECT_EQ(probe.Status(4), QStringLiteral("Setup Wizard Failed or Cancelled"));
        EXPECT_TRUE(probe.Enabled("continueButton"));
        SaveShot(dialog, "appkit-runner-stop-failed.png");
        PressEscape(shown);
        EXPECT_FALSE(shown.isVisible());
        EXPECT_EQ(shown.result(), IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(m_tasks.aborts, 1);
    EXPECT_EQ(m_modal.Unexpected(), 0) << "no error box: the runner took the failure";
}

// The Monitor's mode check cancels the open run through the runner's Cancel All, posted; a stop
// that throws does not leave the event handler.
TEST_F(SetupProgressDialogTest, TheMonitorsCancelOfTheOpenRunSurvivesAStopThatThrows) {
    m_tasks.busyPolls = 100;
    m_tasks.abortThrows = true;
    RunningProcedure* openRun = nullptr;
    m_modal.QueueResult(0, [&](QDialog& shown) {
        auto& dialog = static_cast<SetupProgressDialog&>(shown);
        test::RunnerDialogProbe probe = Probe(dialog);
        ASSERT_TRUE(probe.TickUntil([&] { return dialog.Runner().CurrentRow() == 2; }));
        ASSERT_NE(openRun, nullptr);
        openRun->Cancel();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        EXPECT_EQ(probe.Status(2), QStringLiteral("Failed - no HART I/O server (0x80004003)"));
        EXPECT_EQ(probe.Status(3), QStringLiteral("Canceled"));
        ASSERT_TRUE(probe.TickUntil());
        EXPECT_TRUE(probe.Enabled("continueButton"));
        probe.Button("continueButton")->click();
    });
    EXPECT_EQ(RunProcedureDialog(m_tasks, kDialogTexts, kDialogRows, nullptr, kNoSetupProgressHelp,
                                 openRun)
                  .result,
              IDCANCEL);
    EXPECT_EQ(openRun, nullptr) << "the slot is cleared when the run's window closes";
    EXPECT_EQ(m_tasks.aborts, 1);
    EXPECT_EQ(m_modal.Unexpected(), 0);
    EXPECT_EQ(m_modal.Records().size(), 1U);
}

TEST_F(SetupProgressDialogTest, MoreThanSevenTasksNeverOpen) {
    std::vector<SetupTask> rows(8, SetupTask{"Set Tag and Descriptor", 1});
    SetupProgressDialog dialog(m_tasks, kDialogTexts, rows);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(m_modal.Records().empty());
}

}  // namespace setup_progress_dialog_test
}  // namespace kv::appkit
