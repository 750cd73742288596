/*
 * Checks that a FileChoice reaches the Qt file dialog and that the chosen path, or nothing after a
 * cancel, comes back. A scripted runner answers the modal dialogs in the order queued, and the
 * callback queued with the first one inspects and drives the dialog.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QFileDialog>
#include <filesystem>
#include <string>

#include "ReportTestSupport.h"
#include "report/FileChoice.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::appkit {
namespace qtfilechoosertest {

class QtFileChooserTest : public reporttest::ReportTestBase {};

TEST_F(QtFileChooserTest, TheDialogStartsInTheFolderAndGivesTheChosenPathOrNothing) {
    const auto folder = m_scratch.Root() / "reports";
    std::filesystem::create_directories(folder);
    FileChoice choice;
    choice.mode = FileChoice::Mode::Save;
    choice.folder = folder.string();
    choice.fileName = "temp.rtf";
    choice.defaultExtension = "rtf";
    choice.filter = "Rich Text Format Files (*.rtf)|*.rtf|All Files (*.*)|*.*||";
    choice.promptOverwrite = true;

    kv::ui::ScriptedModalRunner runner;
    QString startFolder;
    QStringList filters;
    bool confirms = false;
    // Has to be queued before choose() is called, and the captured locals are filled only during
    // that call, so they are checked after it.
    runner.QueueResult(QDialog::Accepted, [&](QDialog& dialog) {
        // A cast to a reference throws if some other kind of dialog turns up.
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        startFolder = files.directory().absolutePath();
        filters = files.nameFilters();
        confirms = !files.testOption(QFileDialog::DontConfirmOverwrite);
        // The file does not exist: in save mode a new name is a valid choice.
        files.selectFile(QString::fromStdString((folder / "valve.rtf").string()));
    });
    runner.QueueResult(QDialog::Rejected);
    const FileChooser choose = QtFileChooser(nullptr);

    EXPECT_EQ(choose(choice), (folder / "valve.rtf").string());
    EXPECT_EQ(startFolder.toStdString(), folder.string());
    // One for each label and pattern pair; the closing bars add none.
    EXPECT_EQ(filters.size(), 2);
    EXPECT_TRUE(confirms);
    EXPECT_EQ(choose(choice), std::nullopt);
    ASSERT_EQ(runner.Records().size(), 2U);
    EXPECT_EQ(runner.Records()[0].objectName.toStdString(), "reportSaveDialog");
    EXPECT_EQ(runner.Unexpected(), 0);
}

}  // namespace qtfilechoosertest
}  // namespace kv::appkit
