/*
 * Turns a FileChoice into a modal Qt file dialog and gives back the picked path, or nothing when
 * the user cancels. QtFileChooser only stores the parent; the dialog is built anew from the choice
 * at each call.
 */
#include <QFileDialog>

#include "report/FileChoice.h"
#include "ui/FileDialogFilter.h"
#include "ui/FileDialogStart.h"
#include "ui/ModalRunner.h"

namespace kv::appkit {

namespace {

std::optional<std::string> RunFileDialog(QWidget* parent, const FileChoice& choice) {
    const bool save = choice.mode == FileChoice::Mode::Save;
    QString start = kv::ui::FileDialogStartFolder(QString::fromStdString(choice.folder));
    // A pattern such as "*.rtf" is a filter, not a name to offer.
    if (!choice.fileName.empty() && choice.fileName.find('*') == std::string::npos) {
        // The start path then ends in a file name, which the dialog offers: folder "/home/u" and
        // name "a.rtf" start it at "/home/u/a.rtf".
        start += QLatin1Char('/') + QString::fromStdString(choice.fileName);
    }
    QFileDialog dialog(parent, save ? QStringLiteral("Save As") : QStringLiteral("Open"), start,
                       kv::ui::FileDialogFilter(choice.filter, choice.extensionsInBothCases));
    dialog.setObjectName(save ? QStringLiteral("reportSaveDialog")
                              : QStringLiteral("reportOpenDialog"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile accepts a name that does not exist yet, which saving needs.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QString::fromStdString(choice.defaultExtension));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !choice.promptOverwrite);
    if (kv::ui::RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front().toStdString();
}

}  // namespace

// The returned chooser keeps the bare pointer, so a non-null parent must still exist whenever the
// chooser is called.
FileChooser QtFileChooser(QWidget* parent) {
    return [parent](const FileChoice& choice) { return RunFileDialog(parent, choice); };
}

}  // namespace kv::appkit
