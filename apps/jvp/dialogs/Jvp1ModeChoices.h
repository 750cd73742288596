#pragma once
// The choices of Orlent JVP's Change Mode dialog: five radios (Operating, Manual, Configure,
// Calibrate, Diagnostic for device modes 3 to 7), which are enabled and which is selected at
// first, by the Monitor's displayed mode, the device's mode and the user's access level. No
// widgets; ChooseJvpMode runs the shared dialog with them.

#include <vector>

#include "dialogs/FiveModeChoices.h"

namespace kv::jvp {

// Device modes ("Mode") and the Monitor's own displayed states.
inline constexpr int kModeOperating = 3;
inline constexpr int kModeManual = 4;
inline constexpr int kModeConfigure = 5;
inline constexpr int kModeCalibrate = 6;
inline constexpr int kModeDiagnostic = 7;
inline constexpr int kModeFailure = 8;
inline constexpr int kDisplayedProcedure = 56;
inline constexpr int kDisplayedNoAnswer = 100;
inline constexpr int kNoModeChosen = -1;

// Modes in which the device clears its faults (138).
inline constexpr bool ClearFaultsAllowed(int mode) {
    return mode == kModeOperating || mode == kModeManual || mode == kModeFailure;
}

// Radio positions; kNoRadio for none.
inline constexpr int kRadioCount = kv::appkit::kFiveModeRadios;
inline constexpr int kNoRadio = kv::appkit::kNoFiveModeRadio;

using JvpModeChoice = kv::appkit::FiveModeChoice;

JvpModeChoice InitialJvpModeChoice(int displayedMode, int mode, int accessLevel);
// The radios of the dialog (ids 1157 to 1161) as the choice enables them.
std::vector<kv::appkit::ModeRadio> JvpModeRadios(const JvpModeChoice& choice);
// Runs the dialog modally over `parent`: the chosen mode (3 to 7), kNoModeChosen when none was
// selected or the dialog was cancelled.
int ChooseJvpMode(int displayedMode, int mode, int accessLevel, QWidget* parent);

}  // namespace kv::jvp
