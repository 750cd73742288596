/*
 * Points the shared help object at a book's folder and makes the desktop's file opener the one
 * that shows its pages.
 */
#include "ui/DesktopHelp.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "settings/CKvHelp.h"

namespace kv::ui {

bool OpenWithDesktopServices(const std::string& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

void UseProgramHelp(std::string_view book) {
    CKvHelp* help = CKvHelp::Instance();
    help->SetHelpFolder(CKvHelp::ProgramHelpFolder(book));
    help->SetOpenFunction(OpenWithDesktopServices);
}

}  // namespace kv::ui
