/*
 * Passes the fixed placeholder, bitmap and program title to the shared picture dialog.
 */
#include "dialogs/CDevicePictureDlg.h"

#include "startup/Jvp1Globals.h"

namespace kv::jvp {

CDevicePictureDlg::CDevicePictureDlg(QWidget* parent)
    : CPictureDlg(kPicturePlace, kPictureBitmap, kProgramTitle, parent) {}

}  // namespace kv::jvp
