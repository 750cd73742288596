/*
 * Builds the picture window shown during the start-up read and sets the program icon on the main
 * window; the caller owns the returned dialog.
 */
#include "dialogs/LevelPictureDialog.h"

#include <QIcon>
#include <QLabel>
#include <QString>
#include <QWidget>

#include "startup/LevelStartup.h"

namespace kv::level38900 {

std::unique_ptr<kv::pallas::CDevicePictureDlg> MakeLevelPictureDialog(QWidget* parent) {
    kv::pallas::CDevicePictureDlg::PictureOptions options;
    options.caption = kLevelTitle;
    options.bitmapId = kLevelPictureBitmap;
    options.placeholderId = kLevelPicturePlace;
    auto dialog = std::make_unique<kv::pallas::CDevicePictureDlg>(options, parent);
    dialog->RemainingText()->setText(QString::fromUtf8(kLevelPictureText));
    return dialog;
}

void GiveMainWindowLevelIcon(QWidget& page) {
    // window() is the topmost ancestor, so the page must already sit in the main window; otherwise
    // its own top-level widget gets the icon.
    page.window()->setWindowIcon(QIcon(QStringLiteral(":/bitmaps/%1.png").arg(kLevelProgramIcon)));
}

}  // namespace kv::level38900
