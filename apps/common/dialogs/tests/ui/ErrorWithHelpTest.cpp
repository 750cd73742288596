// The runners' Error dialog with its help: the message in a window of its own (no owner), OK
// without help, "More Info" and Esc with the help topic; its picture for a look.

#include "dialogs/ErrorWithHelp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/CErrorDlg.h"
#include "dialogs/DialogBase.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::appkit::error_with_help_test {
namespace {

// Returns a reference, so a missing button cannot be passed back as null: the failure is recorded
// with its id and the throw ends the test there.
QPushButton& Button(QDialog& dialog, int id) {
    auto* button = dialog.findChild<QPushButton*>(kv::dialogs::ControlName(id));
    if (button == nullptr) {
        ADD_FAILURE() << "no button " << id;
        throw std::runtime_error("missing button");
    }
    return *button;
}

// One way to leave the dialog: the action that closes it, the result it must give, and the topics
// the help callback must have received, in order.
struct Case {
    const char* name;
    std::function<void(QDialog&)> leave;
    int wantResult;
    std::vector<int> wantHelp;
};

TEST(ErrorWithHelpTest, MoreInfoAndEscOpenTheHelpTopicOkDoesNot) {
    const Case cases[]{
        {"OK", [](QDialog& d) { Button(d, IDOK).click(); }, IDOK, {}},
        {"More Info",
         [](QDialog& d) { Button(d, IDCANCEL).click(); },
         IDCANCEL,
         {kFindStopsErrorHelp}},
        {"Esc",
         [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); },
         IDCANCEL,
         {kFindStopsErrorHelp}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kv::ui::ScriptedModalRunner runner;
        // No case wants -1, so the check on it fails if the callback never gets to read the
        // result.
        int left = -1;
        QString shown;
        // The dialog as the user meets it: shown, then left the case's way; its own result is
        // what the runner hands back.
        runner.QueueResult(c.wantResult, [&](QDialog& d) {
            d.show();
            QApplication::processEvents();
            shown = d.findChild<QLabel*>(kv::dialogs::ControlName(CErrorDlg::kIdMessage))->text();
            c.leave(d);
            QApplication::processEvents();
            // The dialog's own result, read while it still exists. ShowErrorWithHelp returns what
            // was queued in the runner, so its return value alone would not show that the click or
            // key had worked.
            left = d.result();
        });
        std::vector<int> help;
        // Topics are collected in a list instead of a flag, so the comparison checks the number of
        // calls as well as the topic: one entry for More Info and Esc, none for OK.
        const int result = ShowErrorWithHelp(nullptr, "Find Stops Failed", kFindStopsErrorHelp,
                                             [&](int topic) { help.push_back(topic); });
        EXPECT_EQ(left, c.wantResult);
        EXPECT_EQ(result, c.wantResult);
        EXPECT_EQ(help, c.wantHelp);
        EXPECT_EQ(shown, "Find Stops Failed");
        // Stops here if the count is wrong, because the next lines index the first record.
        ASSERT_EQ(runner.Records().size(), 1U);
        EXPECT_EQ(runner.Records()[0].title, "Error");
        EXPECT_EQ(runner.Records()[0].parentWindow, "") << "the runner's Error dialog has no owner";
    }
}

TEST(ErrorWithHelpTest, OwnedByTheGivenWindow) {
    QDialog owner;
    owner.setObjectName("ownerWindow");
    kv::ui::ScriptedModalRunner runner;
    // Queued without a callback: nothing is clicked, and the runner's IDOK alone decides which way
    // ShowErrorWithHelp goes.
    runner.QueueResult(IDOK);
    std::vector<int> help;
    EXPECT_EQ(
        ShowErrorWithHelp(&owner, "Task failed", 2, [&](int topic) { help.push_back(topic); }),
        IDOK);
    ASSERT_EQ(runner.Records().size(), 1U);
    EXPECT_EQ(runner.Records()[0].parentWindow, "ownerWindow");
    // Topic 2 was offered, but IDOK must not open it, also when the dialog has an owner.
    EXPECT_TRUE(help.empty());
}

TEST(ErrorWithHelpTest, Picture) {
    kv::ui::ScriptedModalRunner runner;
    runner.QueueResult(IDOK, [](QDialog& d) {
        d.show();
        QApplication::processEvents();
        // grab paints the widget into a pixmap without reading the screen. The picture goes to the
        // temp folder under a fixed name, so each run replaces the one before.
        const QPixmap picture = d.grab();
        EXPECT_FALSE(picture.isNull());
        picture.save(QDir::temp().filePath("xrcoll-error-dialog.png"));
    });
    ShowErrorWithHelp(nullptr, "Find Stops Failed", kFindStopsErrorHelp, [](int) {});
}

}  // namespace
}  // namespace kv::appkit::error_with_help_test
