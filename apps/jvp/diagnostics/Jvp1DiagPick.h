#pragma once
// Orlent JVP's Pick Diagnostic Data dialog (183) and Save Signatures to File dialog (181): the
// shared dialogs with this program's caption, boxes and rules. The picker lists the records of
// the offered kinds of an open diagnostic data file and reads one (the Diagnostics page's offline
// tests, the curve chooser) or up to three of one kind (the graph's Run Report); OK without a row
// gives sDG21, four or more rows and rows of differing kinds give the dialog's two fixed
// messages. UI thread only.

#include <optional>
#include <string>
#include <string_view>

#include "diagnostics/CPickDiagDataDlg.h"
#include "diagnostics/CSaveSignaturesDlg.h"
#include "diagnostics/DiagnosticDataFile.h"
#include "diagnostics/Jvp1DiagDialogs.h"

namespace kv::appkit {
class DgnFileChooser;
class DiagDevice;
}  // namespace kv::appkit

namespace kv::jvp {

inline constexpr int kPickDiagDataDialog = 183;
inline constexpr char kPickDiagDataCaption[] = "Pick Diagnostic Data";
inline constexpr int kSaveCurrentSignatureBox = 1158;

// The diagnostic data files this program reads: "JVP1.0", their folder remembered as DGN1.
kv::appkit::DgnFileGeneration Jvp1DgnReadGeneration();
kv::appkit::PickDiagDataOptions PickOptions(bool multiple);

// The Pick Diagnostic Data dialog on an open file, single or multiple mode.
using CPickDiagDataDlg = kv::appkit::ProgramPickDiagDataDlg<kJvp1DiagDialogs>;

// Opens a diagnostic data file for reading through `chooser` (its header checked against the
// device's tag) and picks one record of `kinds` ("STEP", "SIG-C|SIG-S|SIG-F"); none when the
// user cancelled or the file was refused (told).
std::optional<kv::appkit::DgnRecord> PickJvp1Record(QWidget* parent, kv::appkit::DiagDevice& device,
                                                    kv::appkit::DgnFileChooser& chooser,
                                                    const char* kinds);

// The Save Signatures to File dialog (181): boxes 1158, 1159 and 1160.
class CSaveSignaturesDlg : public kv::appkit::CSaveSignaturesDlg {
    Q_OBJECT

public:
    explicit CSaveSignaturesDlg(QWidget* parent = nullptr);
};

}  // namespace kv::jvp
