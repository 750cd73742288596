/*
 * Hands the shared picture dialog its control, bitmap, title and reading text.
 */
#include "dialogs/GlmxDevicePictureDlg.h"

#include "startup/GlmxGlobals.h"

namespace kv::glmx {

GlmxDevicePictureDlg::GlmxDevicePictureDlg(QWidget* parent)
    : CPictureDlg(kPicturePlace, kPictureBitmap, kProgramTitle, parent, "Reading data from GLMX") {}

}  // namespace kv::glmx
