// The Hot Swap Parameters dialog offscreen: OK without touching the direction sends clockwise,
// a rotation of 360.1 keeps it open with the range message, Counter Clockwise gives direction 1.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "dialogs/CHotSwapDlg.h"
#include "kv/platform/Notifier.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::appkit::hot_swap_dialog_test {
namespace {

// Looks a child up by the object name made from its id; the result is null if there is no such
// child of type T.
template <class T>
T* HotSwapControl(QDialog& dialog, int id) {
    return dialog.findChild<T*>(kv::dialogs::ControlName(id));
}

TEST(HotSwapDialogTest, RangeAndDirection) {
    kv::platform::ScriptedNotifier notifier;
    kv::ui::ScriptedModalRunner runner;
    bool stayed = false;
    bool clockwise = false;
    // Runs while DoModal is open, so one dialog can be refused, corrected and accepted in turn.
    runner.QueueResult(IDOK, [&](QDialog& d) {
        clockwise = HotSwapControl<QRadioButton>(d, CHotSwapDlg::kIdClockwise)->isChecked();
        HotSwapControl<QLineEdit>(d, CHotSwapDlg::kIdRotation)->setText("360.1");
        HotSwapControl<QPushButton>(d, IDOK)->click();
        // An accepted OK would have left a nonzero result, so 0 after the click means the dialog
        // did not close.
        stayed = d.result() == 0;
        // The upper limit itself is allowed: 360.1 was refused, 360 passes.
        HotSwapControl<QLineEdit>(d, CHotSwapDlg::kIdRotation)->setText("360");
        HotSwapControl<QLineEdit>(d, CHotSwapDlg::kIdPosition)->setText("35.5");
        HotSwapControl<QPushButton>(d, IDOK)->click();
    });
    CHotSwapDlg dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(clockwise);
    EXPECT_TRUE(stayed);
    // One box for two clicks on OK: the refused one reports, the corrected one is silent.
    ASSERT_EQ(notifier.Boxes().size(), 1U);
    EXPECT_NE(notifier.Boxes()[0].text.find("0 and 360"), std::string::npos);
    // Rotation and position are the typed ones and direction 0 is clockwise; the last two values
    // were not touched and come back as the dialog's defaults.
    EXPECT_EQ(dialog.Model().Values(), (HotSwapValues{360.0F, 0, 35.5F, 100.0F, 10000}));

    runner.QueueResult(IDOK, [&](QDialog& d) {
        HotSwapControl<QRadioButton>(d, CHotSwapDlg::kIdCounterClockwise)->setChecked(true);
        HotSwapControl<QPushButton>(d, IDOK)->click();
    });
    // A new dialog, so the values typed into the first one play no part.
    CHotSwapDlg second;
    ASSERT_EQ(second.DoModal(), IDOK);
    EXPECT_EQ(second.Model().Values().direction, 1);
}

}  // namespace
}  // namespace kv::appkit::hot_swap_dialog_test
