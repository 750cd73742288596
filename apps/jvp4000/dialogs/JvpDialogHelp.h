#pragma once
// The program's data for the shared dialogs: the help topics they open on F1, the Change Mode
// and Advanced Tuning options that carry the program's differences, and the Device Picture's
// caption and bitmap. UI thread only.

#include "dialogs/CChangeModeDlg.h"
#include "dialogs/CDevicePictureDlg.h"

namespace kv::appkit {
struct AdvTuningOptions;
}

namespace kv::jvp4000 {

inline constexpr int kChangeModeHelp = 43;
inline constexpr int kIoConfigureHelp = 4;
inline constexpr int kPidValuesHelp = 24;
inline constexpr int kDiagnosticGraphHelp = 43;
inline constexpr int kSetupProgressHelp = 43;
inline constexpr int kAdvTuningHelp = 24;
inline constexpr int kAdvTuningOkId = 3;

// Change Mode with the program's topic, opened in the program's help pages.
kv::appkit::ChangeModeOptions JvpChangeModeOptions();

// Advanced Tuning as the Calibrate page opens it: OK (control 3) and Cancel put back only the
// slot chosen at the opening, never a PID variable; F1 opens the program's topic.
kv::appkit::AdvTuningOptions JvpAdvTuningOptions();

// The positioner's picture (bitmap 134) at control 1355 under the program's name.
inline constexpr int kJvpPictureBitmap = 134;
inline constexpr int kJvpPicturePlace = 1355;
kv::pallas::CDevicePictureDlg::PictureOptions JvpDevicePictureOptions();

}  // namespace kv::jvp4000
