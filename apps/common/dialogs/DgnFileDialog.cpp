/*
 * Turns a request into one modal file dialog and its outcome into an optional path. The dialog is
 * built anew for each call, so no setting carries over from one request to the next.
 */
#include "dialogs/DgnFileDialog.h"

#include <QDir>
#include <QFileDialog>

#include "ui/FileDialogFilter.h"
#include "ui/FileDialogStart.h"
#include "ui/ModalRunner.h"

namespace kv::appkit {

std::optional<std::string> DgnFileDialog::Choose(const DgnDialogRequest& request) {
    QFileDialog dialog(m_owner, QString(),
                       kv::ui::FileDialogStartFolder(QString::fromStdString(request.folder)));
    dialog.setObjectName(QStringLiteral("diagnosticDataFileDialog"));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile lets a save name a file that does not exist yet; opening requires an existing one.
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    dialog.setNameFilter(kv::ui::FileDialogFilter(request.filter));
    if (!request.defaultName.empty()) {
        dialog.selectFile(QString::fromStdString(request.defaultName));
    }
    // Cancelling and accepting without a file both give nullopt, so a returned path comes from an
    // actual selection.
    if (kv::ui::RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return QDir::cleanPath(dialog.selectedFiles().front()).toStdString();
}

}  // namespace kv::appkit
