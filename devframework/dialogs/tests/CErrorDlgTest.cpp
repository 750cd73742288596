/*
 * Leaves the error dialog by button and by key and compares the results, then checks that its
 * frame offers no close box.
 */
#include "dialogs/CErrorDlg.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "DialogTestSupport.h"

namespace kv::dialogs::test {
namespace {

TEST(CErrorDlgTest, MoreInfoAndEscAreCancelOkIsOk) {
    struct Case {
        const char* name;
        std::function<void(QDialog&)> leave;
        int want;
    };
    // "More Info" carries the id IDCANCEL, so a caller gets the same result from it as from Esc
    // and cannot tell the two apart.
    const Case cases[] = {
        {"OK", [](QDialog& d) { Click(d, IDOK); }, IDOK},
        {"More Info", [](QDialog& d) { Click(d, IDCANCEL); }, IDCANCEL},
        {"Esc", [](QDialog& d) { Press(d, Qt::Key_Escape); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CErrorDlg dialog;
        dialog.m_Message = "Task 3 failed.";
        Open(dialog);
        EXPECT_EQ(dialog.windowTitle(), "Error");
        EXPECT_EQ(Control<QLabel>(dialog, CErrorDlg::kIdMessage).text(), "Task 3 failed.");
        EXPECT_EQ(Control<QPushButton>(dialog, IDCANCEL).text(), "More Info");
        c.leave(dialog);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), c.want);
    }
}

TEST(CErrorDlgTest, HasNoCloseBox) {
    CErrorDlg dialog;
    // Without these two hints the title bar asks for neither a close button nor a system menu.
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowSystemMenuHint));
}

}  // namespace
}  // namespace kv::dialogs::test
