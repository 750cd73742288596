/*
 * Hands the placeholder, bitmap and caption to the shared picture dialog.
 */
#include "dialogs/CDevicePictureDlg.h"

#include "startup/Jvp2Globals.h"

namespace kv::jvp2 {

CDevicePictureDlg::CDevicePictureDlg(QWidget* parent)
    : CPictureDlg(kPicturePlace, kPictureBitmap, kProgramTitle, parent) {}

}  // namespace kv::jvp2
