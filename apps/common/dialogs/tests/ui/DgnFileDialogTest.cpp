/*
 * Drives the file chooser for diagnostic data files through a scripted modal runner, so no person
 * has to answer it. A queued callback receives the live QFileDialog while Choose runs, copies its
 * settings into locals and, in the save case, picks a file. The test then compares those copies
 * with the request and the returned path with the picked one. The runner has to exist and hold its
 * answer before Choose is called.
 */
#include "dialogs/DgnFileDialog.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QFileDialog>
#include <QTemporaryDir>

#include "ui/ScriptedModalRunner.h"

namespace kv::appkit::dgn_file_dialog_test {

// The save request carries a default name with a run of spaces, which must reach the dialog
// unchanged; the open request leaves the name empty.
DgnDialogRequest Request(bool save, const QString& folder) {
    DgnDialogRequest request;
    request.save = save;
    request.folder = folder.toStdString();
    request.defaultName = save ? "A_B_C       5" : "";
    request.filter = "Diagnostic Data Files (*.dgn)|*.dgn|All Files (*.*)|*.*||";
    request.defaultExtension = "dgn";
    return request;
}

TEST(DgnFileDialogTest, AsksWithTheRequestAndGivesTheChosenPath) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    kv::ui::ScriptedModalRunner runner;
    QString seenName;
    QStringList seenFilters;
    QFileDialog::AcceptMode seenMode = QFileDialog::AcceptOpen;
    QString seenSuffix;
    QString seenFolder;
    // The callback runs inside Choose and writes to locals by reference, so they are declared
    // before it. The cast to a reference throws if the dialog is not a QFileDialog.
    runner.QueueResult(QDialog::Accepted, [&](QDialog& dialog) {
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        seenFilters = files.nameFilters();
        seenMode = files.acceptMode();
        seenSuffix = files.defaultSuffix();
        seenFolder = files.directory().absolutePath();
        // Read before selectFile below, which replaces the preselected name.
        seenName = files.selectedFiles().value(0);
        files.selectFile(folder.filePath(QStringLiteral("valve.dgn")));
    });
    DgnFileDialog chooser(nullptr);
    const auto chosen = chooser.Choose(Request(true, folder.path()));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, folder.filePath(QStringLiteral("valve.dgn")).toStdString());
    EXPECT_EQ(seenMode, QFileDialog::AcceptSave);
    EXPECT_EQ(seenSuffix, QStringLiteral("dgn"));
    EXPECT_EQ(seenFolder, QDir(folder.path()).absolutePath());
    // The default name, with the default extension the dialog adds.
    EXPECT_TRUE(seenName.endsWith(QStringLiteral("/A_B_C       5.dgn"))) << seenName.toStdString();
    EXPECT_EQ(seenFilters.value(0), QStringLiteral("Diagnostic Data Files (*.dgn)"));
    ASSERT_EQ(runner.Records().size(), 1U);
    EXPECT_EQ(runner.Records()[0].objectName, QStringLiteral("diagnosticDataFileDialog"));
}

TEST(DgnFileDialogTest, CancelGivesNothing) {
    QTemporaryDir folder;
    kv::ui::ScriptedModalRunner runner;
    // Starts at the opposite of the expected mode, so a callback that never ran fails the check.
    QFileDialog::AcceptMode seenMode = QFileDialog::AcceptSave;
    runner.QueueResult(QDialog::Rejected, [&](QDialog& dialog) {
        seenMode = dynamic_cast<QFileDialog&>(dialog).acceptMode();
    });
    DgnFileDialog chooser(nullptr);
    EXPECT_FALSE(chooser.Choose(Request(false, folder.path())).has_value());
    EXPECT_EQ(seenMode, QFileDialog::AcceptOpen);
    EXPECT_EQ(runner.Unexpected(), 0);
}

}  // namespace kv::appkit::dgn_file_dialog_test
