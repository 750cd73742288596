/*
 * Asks a question through the prompt dialog and checks the answer for each way out, first with
 * real clicks and keys, then through the scripted modal runner. Message and caption are set before
 * the dialog opens and must show in the label and the title.
 */
#include "dialogs/CPromptDlg.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "DialogTestSupport.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::dialogs::test {
namespace {

TEST(CPromptDlgTest, EachWayOutGivesItsAnswer) {
    struct Case {
        const char* name;
        std::function<void(QDialog&)> leave;
        int want;
    };
    // Unlike OK and Enter, the close box counts as Cancel, so closing the window does not agree to
    // the question.
    const Case cases[] = {
        {"OK", [](QDialog& d) { Click(d, IDOK); }, IDOK},
        {"Enter", [](QDialog& d) { Press(d, Qt::Key_Return); }, IDOK},
        {"Cancel", [](QDialog& d) { Click(d, IDCANCEL); }, IDCANCEL},
        {"Esc", [](QDialog& d) { Press(d, Qt::Key_Escape); }, IDCANCEL},
        {"close box", [](QDialog& d) { d.close(); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPromptDlg dialog;
        dialog.m_Message = "Stroke the valve?";
        dialog.m_Caption = "Maintenance";
        Open(dialog);
        EXPECT_EQ(Control<QLabel>(dialog, CPromptDlg::kIdMessage).text(), "Stroke the valve?");
        EXPECT_EQ(dialog.windowTitle(), "Maintenance");
        c.leave(dialog);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), c.want);
    }
}

TEST(CPromptDlgTest, RunsThroughTheModalSeamInitialisedAndWithoutACaptionHasAnEmptyTitle) {
    ui::ScriptedModalRunner runner;
    // DoModal takes this answer from the runner, so it has to be queued first.
    runner.QueueResult(IDCANCEL);
    CPromptDlg dialog;
    dialog.m_Message = "Continue?";
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(runner.Records().size(), 1u);
    EXPECT_EQ(runner.Records()[0].objectName, "promptDialog");
    EXPECT_TRUE(runner.Records()[0].title.isEmpty());
    // The label holds the message although no user saw the dialog, so DoModal initialised it
    // before the runner took over.
    EXPECT_EQ(Control<QLabel>(dialog, CPromptDlg::kIdMessage).text(), "Continue?");
}

}  // namespace
}  // namespace kv::dialogs::test
