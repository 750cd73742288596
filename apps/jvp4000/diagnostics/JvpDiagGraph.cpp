/*
 * Supplies the export path and F1 help handler that set up the shared graph dialog for this
 * program.
 */
#include "diagnostics/JvpDiagGraph.h"

#include "dialogs/JvpDialogHelp.h"
#include "kv/platform/Paths.h"
#include "settings/CKvHelp.h"

namespace kv::jvp4000 {

std::filesystem::path JvpExportPath() {
    return kv::platform::TempFolder() / kJvpExportName;
}

kv::appkit::DiagGraphOptions JvpDiagGraphOptions() {
    kv::appkit::DiagGraphOptions options;
    // The function itself is handed over, not a path computed here.
    options.exportPath = JvpExportPath;
    options.helpContext = kDiagnosticGraphHelp;
    options.showHelp = [](int context) { CKvHelp::Instance()->ShowHelp(context); };
    return options;
}

}  // namespace kv::jvp4000
