#pragma once
// Orlent GLMX's Change Mode dialog (dialog 185): the shared five-mode dialog with the
// transmitter's radios (Operating, Manual, Configuration, Calibration, Diagnostic for modes 3 to
// 7), Configuration and Calibration from access level 3, and no mode in which only Manual is
// offered: a procedure running (8) or a lost transmitter (100) selects nothing. Pure but for the
// dialog.

#include "dialogs/FiveModeChoices.h"

class QWidget;

namespace kv::glmx {

kv::appkit::FiveModeOptions GlmxModeOptions();
kv::appkit::FiveModeChoice InitialGlmxModeChoice(int mode, int accessLevel);
// Runs the dialog modally over `parent` for the device's `mode`: the chosen mode (3 to 7), or -1
// when none was selected or the dialog was cancelled.
int ChooseGlmxMode(int mode, int accessLevel, QWidget* parent);

}  // namespace kv::glmx
