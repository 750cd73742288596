// The Filters and Tuning dialog and the Running Procedure dialog offscreen against the simulated
// 38900: the controls' enabling by mode, Apply's state, the close question, a wrong-mode Apply
// closing the dialog, the Running Procedure dialog's bar during a sweep, OK that does not end it,
// Cancel, and screenshots of both.

#include "filters/CL1FilterTuningDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "FilterLineFixture.h"
#include "Screenshots.h"
#include "kv/hartsim/SimDevice.h"
#include "procedure/CL1RunningProcedureDlg.h"

namespace kv::level38900::filter_tuning_dialog_test {
namespace {

using kv::appkit::CL1RunningProcedureDlg;

// Checks the Filters and Tuning dialog and the Running Procedure dialog without a sheet, each
// built directly on a started line. StartFilters sets the device's mode and comes first, because
// the dialogs take their state from it. Answers to questions are queued on the notifier before the
// action that raises them. The Running Procedure tests block in DoModal, so their clicks are
// posted as timers and their observations are made from the model's pump.
class FilterTuningDialogTest : public test::FilterLineTest {
protected:
    // Looks the control up by object name and class; a miss is reported with the name and gives
    // null, so callers assert before using an edit or a bar.
    template <class T>
    static T* FtdControl(QWidget& dialog, const char* name) {
        T* control = dialog.findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    // Here a picture that cannot be saved does fail the test.
    static void SaveFtdShot(QWidget& dialog, const char* name) {
        const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("level38900"));
        QDir().mkpath(dir);
        EXPECT_TRUE(kv::ui::test::Render(dialog, 1.0).save(dir + QStringLiteral("/") +
                                                            QString::fromUtf8(name) +
                                                            QStringLiteral(".png")));
    }
};

// Shared by the two tests below, so the same eight controls are proved disabled outside setup mode
// and enabled in it.
const char* const kFtdFilterControls[] = {"idc1271", "idc1193", "idc1199", "idc1205",
                                          "idc1607", "idc1594", "idc1206", "idc1276"};

TEST_F(FilterTuningDialogTest, OutsideSetupEveryFilterControlIsDisabled) {
    ASSERT_NO_FATAL_FAILURE(StartFilters(3));
    CL1FilterTuningDlg dialog;
    dialog.show();
    for (const char* name : kFtdFilterControls) {
        // Taken as plain QWidget because the list mixes several kinds of control.
        QWidget* control = FtdControl<QWidget>(dialog, name);
        ASSERT_NE(control, nullptr);
        EXPECT_FALSE(control->isEnabled()) << name;
    }
    EXPECT_FALSE(dialog.ApplyEnabled());
    EXPECT_TRUE(Requests().empty());
}

TEST_F(FilterTuningDialogTest, InSetupTheControlsWorkAndAChangeAsksBeforeClosing) {
    ASSERT_NO_FATAL_FAILURE(StartFilters(0));
    CL1FilterTuningDlg dialog;
    dialog.show();
    for (const char* name : kFtdFilterControls) {
        QWidget* control = FtdControl<QWidget>(dialog, name);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->isEnabled()) << name;
    }
    EXPECT_FALSE(FtdControl<QCheckBox>(dialog, "idc1272")->isVisible());
    SaveFtdShot(dialog, "filters-and-tuning");
    // No change: closes at once.
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(BoxTexts().empty());
    // A change: asked, No keeps it open, Yes closes.
    dialog.show();
    QLineEdit* damping = FtdControl<QLineEdit>(dialog, "idc1594");
    ASSERT_NE(damping, nullptr);
    damping->selectAll();
    QTest::keyClicks(damping, QStringLiteral("5"));
    EXPECT_TRUE(dialog.ApplyEnabled());
    // Must be queued before close, which puts the question and gets its answer before it returns.
    m_notifier.QueueAnswer(IDNO);
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    m_notifier.QueueAnswer(IDYES);
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{std::string(kFilterCloseQuestion),
                                                    std::string(kFilterCloseQuestion)}));
    // Closing with Yes throws the typed value away: nothing was sent at any point.
    EXPECT_TRUE(Requests().empty());
}

TEST_F(FilterTuningDialogTest, ApplyStaysOpenAndDisablesApply) {
    ASSERT_NO_FATAL_FAILURE(StartFilters(0));
    CL1FilterTuningDlg dialog;
    dialog.show();
    QLineEdit* damping = FtdControl<QLineEdit>(dialog, "idc1594");
    ASSERT_NE(damping, nullptr);
    damping->selectAll();
    QTest::keyClicks(damping, QStringLiteral("7"));
    FtdControl<QPushButton>(dialog, "idc1")->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.ApplyEnabled());
    // The typed 7 is shown again as 7.00, so the edit is filled afresh after Apply.
    EXPECT_EQ(damping->text(), QStringLiteral("7.00"));
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(FilterTuningDialogTest, ApplyFindingAnotherModeClosesTheDialog) {
    ASSERT_NO_FATAL_FAILURE(StartFilters(0));
    CL1FilterTuningDlg dialog;
    dialog.show();
    // The map still says setup; the device has left it meanwhile and the page's watch read it.
    m_line.EditDevice(0, [this](kv::hartsim::SimDevice&) { m_level->SetModeLocally(3); });
    CmdCtrlBlock block(true, 1, 0);
    // Brings the new mode into the program's stored values; the dialog was opened before this and
    // still has its controls enabled.
    CHartDevice::GetInstance(true)->SendHartCmd(249, &block, -1);
    FtdControl<QLineEdit>(dialog, "idc1193")->setText(QStringLiteral("3"));
    ASSERT_TRUE(dialog.ApplyEnabled());
    FtdControl<QPushButton>(dialog, "idc1")->click();
    EXPECT_FALSE(dialog.isVisible());
    // The refused Apply ends the dialog as a Cancel, so a caller does not take it for an accepted
    // change.
    EXPECT_EQ(dialog.result(), IDCANCEL);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string(kFilterWrongModeText)});
}

TEST_F(FilterTuningDialogTest, RunningProcedureDuringASweep) {
    ASSERT_NO_FATAL_FAILURE(StartFilters(0));
    CL1RunningProcedureDlg dialog;
    dialog.SetText("AO1 Sweep Test in Progress");
    dialog.Model().SetSweep(4.0F, 20.0F, 1.0F);
    QProgressBar* bar = FtdControl<QProgressBar>(dialog, "idc1203");
    ASSERT_NE(bar, nullptr);
    std::vector<int> values;
    int pumps = 0;
    // The pump runs between the steps of the sweep, which makes it the place to watch the bar
    // while DoModal blocks. The first call still sees the bar before any progress, the second sees
    // 33 and the third 66, which is why the format is checked at the third.
    dialog.Model().SetPump([&] {
        values.push_back(bar->value());
        if (++pumps == 3) {
            dialog.resize(360, 140);
            SaveFtdShot(dialog, "running-procedure-sweep");
            EXPECT_EQ(bar->format(), QStringLiteral("Loading data: 66%"));
        }
    });
    // OK (the Enter key) does not report the sweep as done.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.accept(); });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Fatal on purpose, because the next check takes iterators up to the fourth value. It skips
    // the first value, read before any progress.
    ASSERT_GE(values.size(), 4U);
    EXPECT_EQ(std::vector<int>(values.begin() + 1, values.begin() + 4),
              (std::vector<int>{33, 66, 100}));
    EXPECT_EQ(kv::appkit::g_sweepSetpoints.size(), kv::appkit::g_sweepReadbacks.size());
    EXPECT_FALSE(kv::appkit::g_sweepSetpoints.empty());
    // The series belong to the whole process, so they are emptied for the tests that follow.
    kv::appkit::g_sweepSetpoints.clear();
    kv::appkit::g_sweepReadbacks.clear();
}

TEST_F(FilterTuningDialogTest, RunningProcedureCancelStopsAndEndsWithCancel) {
    ASSERT_NO_FATAL_FAILURE(StartFilters(0));
    CmdCtrlBlock block(true, 1, 0);
    CHartDevice::GetInstance(true)->SendHartCmd(149, &block, 8);
    // Removes the 149 sent above from the log, so that the commands examined at the end come from
    // the dialog alone.
    ClearWire();
    CL1RunningProcedureDlg dialog;
    // DoModal blocks, so the click on Cancel has to be posted beforehand and is carried out by its
    // event loop.
    QTimer::singleShot(0, &dialog, [&dialog] {
        if (auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("idc2"))) {
            cancel->click();
        }
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    const std::vector<int> commands = Commands();
    // Only the presence of 253 is required, not its position, since commands of the procedure may
    // go out around it.
    EXPECT_NE(std::find(commands.begin(), commands.end(), 253), commands.end());
}

}  // namespace
}  // namespace kv::level38900::filter_tuning_dialog_test
