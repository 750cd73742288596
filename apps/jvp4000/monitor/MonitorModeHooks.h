#pragma once
// Orlent Pallas's mode routines as the Monitor runs them: the Monitor's model shows and keeps
// each mode they reach, a bumpless transfer hands the poll over to the mode-change poll, the
// trend takes the units again, and the sheet's routines (once the program has its editing
// pages) save the pages' changes before setup is left and switch their controls. UI thread only.

#include <functional>

#include "overview/OverviewModes.h"

namespace kv::jvp4000 {

class JvpSheetRoutines;
class MonitorModel;
class MonitorView;

// `model` and `view` outlive the hooks; `routines` gives null until the sheet has them.
kv::pallas::ModeHooks MonitorModeHooks(MonitorModel& model, MonitorView& view,
                                       std::function<JvpSheetRoutines*()> routines);

}  // namespace kv::jvp4000
