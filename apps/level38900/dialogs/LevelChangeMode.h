#pragma once
// Orlent 38900's Change Mode dialog on the applications' shared one: Normal above Setup (the
// transmitter's manual and failsafe modes have no radio of their own), each radio standing for
// its device mode, help topic 21, and OK confirmed by the sheet (the device password with lock
// mask 2 when the mode changes). Pure but for the dialog.

#include <functional>
#include <vector>

#include "dialogs/CChangeModeDlg.h"

namespace kv::level38900 {

inline constexpr int kChangeModeHelp = 21;

// Normal, then Setup.
std::vector<kv::appkit::ModeRadio> LevelModeRadios();
// The radio checked for the mode the device reported: its own, Setup for failsafe, none for
// manual.
int LevelModeSelection(int deviceMode);
kv::appkit::ChangeModeOptions LevelChangeModeOptions(std::function<bool(int mode)> confirm,
                                                     std::function<void(int topic)> showHelp);

}  // namespace kv::level38900
