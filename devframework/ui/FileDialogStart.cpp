/*
 * Settles on a folder by trying the wanted path as a folder, then as a file, then as one it may
 * create, and falls back to the documents folder.
 */
#include "ui/FileDialogStart.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

#include "kv/platform/Paths.h"

namespace kv::ui {
namespace {

QString DocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// Whether `folder` lies inside the common application-data folder (both made absolute, no
// ".." left), so that making it cannot create folders anywhere else.
bool IsUnderCommonAppData(const std::filesystem::path& folder) {
    const std::filesystem::path root = kv::platform::CommonAppDataFolder().lexically_normal();
    // The relative path is empty when the two have no common root, and starts with ".." when the
    // folder lies outside: "/a/x" seen from "/a/b" gives "../x".
    const std::filesystem::path inside = folder.lexically_normal().lexically_relative(root);
    return !root.empty() && !inside.empty() && *inside.begin() != "..";
}

}  // namespace

QString FileDialogStartFolder(const QString& wanted) {
    if (wanted.isEmpty() || QDir::isRelativePath(wanted)) {
        return DocumentsFolder();
    }
    const QFileInfo info(wanted);
    if (info.isDir()) {
        return info.absoluteFilePath();
    }
    if (info.isFile()) {
        return info.absolutePath();
    }
    const std::filesystem::path folder(wanted.toStdString());
    std::error_code error;
    // The place is checked before anything is created; the error_code overload reports a failure
    // without throwing, so it ends in the fallback below.
    if (IsUnderCommonAppData(folder) && std::filesystem::create_directories(folder, error) &&
        !error) {
        return wanted;
    }
    return DocumentsFolder();
}

}  // namespace kv::ui
