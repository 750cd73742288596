/*
 * Opens the dialog with a preset check box, leaves it in each way a user can, and reads the result
 * and m_DontShowAgain back. There is no cancel: Esc and the close box also give IDOK and keep the
 * state of the box. The fixture registers a product title before each test, which the dialog must
 * show as its caption.
 */
#include "dialogs/CDontShowAgainDlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>

#include "DialogTestSupport.h"
#include "settings/ApplicationRegistry.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::dialogs::test {
namespace {

constexpr const char* kProductTitle = "Orlent PALLAS";

class CDontShowAgainDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        devframework::RegisterApplication({"PALLAS", kProductTitle, nullptr, nullptr, nullptr});
    }
    // An empty registration keeps this title from reaching later tests in the same process.
    void TearDown() override { devframework::RegisterApplication({}); }
};

TEST_F(CDontShowAgainDlgTest, EveryWayOutIsOkWithTheCheckBoxState) {
    struct Case {
        const char* name;
        std::function<void(QDialog&)> leave;
    };
    const Case ways[] = {
        {"OK", [](QDialog& d) { Click(d, IDOK); }},
        {"Enter", [](QDialog& d) { Press(d, Qt::Key_Return); }},
        {"Esc", [](QDialog& d) { Press(d, Qt::Key_Escape); }},
        {"close box", [](QDialog& d) { d.close(); }},
    };
    for (const Case& way : ways) {
        for (const bool check : {false, true}) {
            SCOPED_TRACE(std::string(way.name) + (check ? " checked" : " unchecked"));
            // A fresh dialog for each combination, so no state carries over from the last way out.
            CDontShowAgainDlg dialog;
            dialog.m_Message = "The value has more decimals than the device keeps.";
            dialog.m_DontShowAgain = check ? 0 : 1;  // the user turns the preset around
            Open(dialog);
            EXPECT_EQ(dialog.windowTitle(), kProductTitle);
            auto& box = Control<QCheckBox>(dialog, CDontShowAgainDlg::kIdDontShowAgain);
            EXPECT_EQ(box.isChecked(), !check) << "the preset shows";
            box.setChecked(check);
            way.leave(dialog);
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.result(), IDOK);
            // The preset was the opposite value, so a dialog that closed without reading the check
            // box would fail here.
            EXPECT_EQ(dialog.m_DontShowAgain, check ? 1 : 0);
        }
    }
}

TEST_F(CDontShowAgainDlgTest, CaptionIsTheProductTitleWhenRunModally) {
    ui::ScriptedModalRunner runner;
    // Queued before DoModal, because the runner answers at once in place of a user.
    runner.QueueResult(IDOK);
    CDontShowAgainDlg dialog;
    dialog.m_Message = "Note";
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(runner.Records().size(), 1u);
    EXPECT_EQ(runner.Records()[0].title, kProductTitle);
    EXPECT_EQ(Control<QLabel>(dialog, CDontShowAgainDlg::kIdMessage).text(), "Note");
}

}  // namespace
}  // namespace kv::dialogs::test
