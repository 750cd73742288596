#include "sheet/RunMainSheet.h"

#include <gtest/gtest.h>

#include <QDialog>

#include "kv/platform/Notifier.h"
#include "ui/PropertySheet.h"
#include "ui/QtNotifier.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::appkit::run_main_sheet_test {
namespace {

// A box that names no window goes to the running sheet, and to no window once the sheet ended.
TEST(RunMainSheetTest, TheSheetOwnsTheProgramsBoxesOnlyWhileItRuns) {
    kv::ui::QtNotifier notifier;
    kv::ui::ScriptedModalRunner runner;
    kv::ui::PropertySheet sheet(QStringLiteral("Main"));
    sheet.setObjectName(QStringLiteral("runMainSheetSheet"));
    int boxAnswer = 0;
    runner.QueueResult(IDOK, [&](QDialog& /*shown*/) {
        boxAnswer = kv::platform::GetNotifier().MessageBox("while it runs", "Test", MB_OK);
    });
    runner.QueueResult(IDOK);
    RunMainSheet(sheet);
    EXPECT_EQ(boxAnswer, IDOK);
    runner.QueueResult(IDOK);
    EXPECT_EQ(kv::platform::GetNotifier().MessageBox("after it ended", "Test", MB_OK), IDOK);

    ASSERT_EQ(runner.Records().size(), 3U);
    EXPECT_EQ(runner.Records()[0].objectName, "runMainSheetSheet");
    EXPECT_EQ(runner.Records()[1].text, "while it runs");
    EXPECT_EQ(runner.Records()[1].parentWindow, "runMainSheetSheet");
    EXPECT_EQ(runner.Records()[2].text, "after it ended");
    EXPECT_TRUE(runner.Records()[2].parentWindow.isEmpty());
}

// Under a notifier that is not the Qt one the sheet just runs.
TEST(RunMainSheetTest, RunsTheSheetUnderAnotherNotifier) {
    kv::ui::ScriptedModalRunner runner;
    kv::ui::PropertySheet sheet(QStringLiteral("Main"));
    runner.QueueResult(IDCANCEL);
    RunMainSheet(sheet);
    ASSERT_EQ(runner.Records().size(), 1U);
    EXPECT_EQ(runner.Unexpected(), 0);
}

}  // namespace
}  // namespace kv::appkit::run_main_sheet_test
