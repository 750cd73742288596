#pragma once
// For window tests of the programs' file dialogs: a step of the modal-dialog script that
// chooses a file in the next QFileDialog (its folder set and its name typed) and can note the
// dialog's default suffix and filters on the way. UI thread only.

#include <QDialog>
#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <filesystem>

#include "ui/ScriptedModalRunner.h"

namespace kv::appkit::test {

inline void ChooseInDialog(kv::ui::ScriptedModalRunner& runner, const std::filesystem::path& path,
                           QString* suffix = nullptr, QStringList* filters = nullptr) {
    runner.QueueResult(QDialog::Accepted, [=](QDialog& dialog) {
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        if (suffix != nullptr) {
            *suffix = files.defaultSuffix();
        }
        if (filters != nullptr) {
            *filters = files.nameFilters();
        }
        files.setDirectory(QString::fromStdString(path.parent_path().string()));
        files.selectFile(QString::fromStdString(path.filename().string()));
    });
}

}  // namespace kv::appkit::test
