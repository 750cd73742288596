/*
 * Lets the user open a data file and pick a record from it, and gives the shared picking and
 * saving dialogs this program's settings.
 */
#include "diagnostics/Jvp1DiagPick.h"

#include "diagnostics/DgnFile.h"
#include "diagnostics/DiagnosticsState.h"
#include "diagnostics/Jvp1DiagDialogs.h"
#include "diagnostics/Jvp1DiagFile.h"
#include "diagnostics/SigRecordSets.h"

namespace kv::jvp {

namespace ak = kv::appkit;

// The same rules as for writing, so a file with a right-aligned tag written by this program is
// recognised when read back.
ak::DgnFileGeneration Jvp1DgnReadGeneration() {
    return Jvp1DgnGeneration();
}

ak::PickDiagDataOptions PickOptions(bool multiple) {
    SyncDiagnosticsContext();
    ak::PickDiagDataOptions options;
    options.multiple = multiple;
    options.title = kPickDiagDataCaption;
    // A value the file holds beyond what a float takes is no value (the graph could not draw it).
    options.readRules.finiteOnly = true;
    return options;
}

std::optional<ak::DgnRecord> PickJvp1Record(QWidget* parent, ak::DiagDevice& device,
                                            ak::DgnFileChooser& chooser, const char* kinds) {
    SyncDiagnosticsContext();
    ak::DgnFile file;
    std::string fileName;
    std::string fileTag;
    // The file has to be open and its header accepted before the picker is shown, as the picker
    // lists records from `file`; on refusal or cancel no dialog appears.
    if (!ak::OpenDgnForReading(&device, chooser, file, fileName, fileTag,
                               Jvp1DgnReadGeneration())) {
        return std::nullopt;
    }
    return ak::CPickDiagDataDlg::Picker(parent, PickOptions(false))(file, fileTag, kinds);
}

CSaveSignaturesDlg::CSaveSignaturesDlg(QWidget* parent)
    : ak::CSaveSignaturesDlg(parent, kSaveCurrentSignatureBox) {}

}  // namespace kv::jvp
