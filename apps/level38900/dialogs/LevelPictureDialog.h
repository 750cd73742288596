#pragma once
// The window with the 38900's picture that the Monitor page shows while it reads the device at
// start (dialog 40): the picture (bitmap 22) at its placeholder (control 1653), titled
// "Orlent 38900" and saying "Reading data from 38900". Modeless; the Monitor page closes it
// after its reads. And the program's icon 128, which the monitor pages give the main window.
// UI thread only.

#include <memory>

#include "dialogs/CDevicePictureDlg.h"

class QWidget;

namespace kv::level38900 {

inline constexpr int kLevelPictureDialog = 40;
inline constexpr int kLevelPictureBitmap = 22;
inline constexpr int kLevelPicturePlace = 1653;
inline constexpr char kLevelPictureText[] = "Reading data from 38900";
inline constexpr int kLevelProgramIcon = 128;

std::unique_ptr<kv::pallas::CDevicePictureDlg> MakeLevelPictureDialog(QWidget* parent);

// Gives the window that holds `page` (the main sheet) icon 128.
void GiveMainWindowLevelIcon(QWidget& page);

}  // namespace kv::level38900
