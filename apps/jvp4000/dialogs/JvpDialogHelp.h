#pragma once
// The program's data for the shared dialogs: the help topics they open on F1, the Change Mode
// options that carry its topic, and the Device Picture's caption and bitmap. UI thread only.

#include "dialogs/CChangeModeDlg.h"
#include "dialogs/CDevicePictureDlg.h"

namespace kv::jvp4000 {

inline constexpr int kChangeModeHelp = 43;
inline constexpr int kIoConfigureHelp = 4;
inline constexpr int kPidValuesHelp = 24;
inline constexpr int kDiagnosticGraphHelp = 43;
inline constexpr int kSetupProgressHelp = 43;

// Change Mode with the program's topic, opened in the program's help pages.
kv::appkit::ChangeModeOptions JvpChangeModeOptions();

// The positioner's picture (bitmap 134) at control 1355 under the program's name.
inline constexpr int kJvpPictureBitmap = 134;
inline constexpr int kJvpPicturePlace = 1355;
kv::pallas::CDevicePictureDlg::PictureOptions JvpDevicePictureOptions();

}  // namespace kv::jvp4000
