#pragma once
// Orlent GLMX's Running Procedure dialog (dialog 148): the shared dialog with the GLMX's options.
// It shows its text alone (static 1043, no progress bar, no Cancel button) and watches the
// transmitter every 3000 ms until it takes Manual mode again, through the program's server and
// its bound "Mode"; then it moves a transmitter in Manual on to Diagnostic mode. In connection
// state 1 the Monitor page's poll rests while the dialog is open. UI thread only.

#include <functional>

#include "procedure/RunningProcedureModel.h"

namespace kv::glmx {

inline constexpr int kGlmxProcedureDialogId = 148;
inline constexpr int kGlmxProcedureTextId = 1043;
inline constexpr int kGlmxProcedureTickMs = 3000;

// The options over the process's server and Glmx()'s bound variables. `stopPolling` and
// `startPolling` (the Monitor page's) run at the dialog's opening and end, in connection state 1
// only.
kv::appkit::RunningProcedureOptions GlmxRunningProcedureOptions(std::function<void()> stopPolling,
                                                                std::function<void()> startPolling);

}  // namespace kv::glmx
