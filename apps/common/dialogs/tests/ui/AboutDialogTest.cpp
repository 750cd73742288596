/*
 * Opens the About box with a product name and checks its title, version line and path line against
 * the values the program itself reports. A scripted modal run then presses OK, and a picture of
 * the dialog is saved at the end.
 */
#include "dialogs/CAboutDlg.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>

#include "Screenshots.h"
#include "kv/platform/Paths.h"
#include "kv/rc/BuildVersion.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::appkit::about_dialog_test {
namespace {

TEST(AboutDialogTest, NamesTheProductItsVersionAndThePathAndOkEndsIt) {
    CAboutDlg dialog("Orlent PALLAS");
    EXPECT_EQ(dialog.windowTitle(), "About Orlent PALLAS");
    EXPECT_EQ(dialog.Line(CAboutDlg::kVersionLine)->text().toStdString(),
              std::string("Orlent PALLAS Version ") + kv::rc::BuildVersion());
    EXPECT_EQ(dialog.Line(CAboutDlg::kPathLine)->text().toStdString(),
              kv::platform::ProgramPath().string());

    kv::ui::ScriptedModalRunner runner;
    // Read from the dialog right after the click. The queued IDOK is only the scripted answer, so
    // it could not show that the button itself ended the box.
    int okResult = 0;
    runner.QueueResult(IDOK, [&](QDialog& shown) {
        shown.findChild<QPushButton*>(kv::dialogs::ControlName(IDOK))->click();
        okResult = shown.result();
    });
    dialog.DoModal();
    EXPECT_EQ(okResult, IDOK) << "the OK button ends the box";
    // Exactly one modal run must be recorded before its first record is read.
    ASSERT_EQ(runner.Records().size(), 1U);
    EXPECT_EQ(runner.Records()[0].objectName, "aboutDialog");

    dialog.show();
    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("appkit"));
    QDir().mkpath(dir);
    EXPECT_TRUE(kv::ui::test::Render(dialog, 1.0).save(dir + QStringLiteral("/about.png")));
}

}  // namespace
}  // namespace kv::appkit::about_dialog_test
