/*
 * Builds the options with which the shared Running Procedure dialog watches the transmitter, tying
 * it to the process's HART server and the program's bound variables.
 */
#include "dialogs/GlmxRunningProcedure.h"

#include <utility>

#include "cmdline/LaunchParameters.h"
#include "io/ProcessHartIO.h"
#include "startup/GlmxGlobals.h"

namespace kv::glmx {

kv::appkit::RunningProcedureOptions GlmxRunningProcedureOptions(
    std::function<void()> stopPolling, std::function<void()> startPolling) {
    kv::appkit::RunningProcedureOptions options;
    options.dialogId = kGlmxProcedureDialogId;
    options.textId = kGlmxProcedureTextId;
    options.progressId = 0;
    options.cancelButton = false;
    options.boxCaption = kProgramTitle;
    options.watch = kv::appkit::ProcedureWatch::ManualMode;
    options.firstTickMs = kGlmxProcedureTickMs;
    options.nextTickMs = kGlmxProcedureTickMs;
    // The process's server lives as long as the program.
    options.tableServer = kv::devframework::ProcessHartIO().Get();
    // A pointer, not a copy: the dialog sees the same bound variables as the Monitor's poll.
    options.tableVariables = &Glmx().parameters;
    // In other connection states both callbacks stay empty, and the poll is left alone.
    if (Glmx().launch.connectionState == kv::devframework::ConnAmsSnapOn) {
        options.pausePolling = std::move(stopPolling);
        options.resumePolling = std::move(startPolling);
    }
    return options;
}

}  // namespace kv::glmx
