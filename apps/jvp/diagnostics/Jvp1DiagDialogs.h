#pragma once
// Orlent JVP's Choose Signature Curve (184) and Diagnostic Information (182) dialogs: the shared
// dialogs with this program's sources and rules. The device's signatures are read by commands
// 191 and 192 (current), 193 (saved) or 194 (factory) into the bound variables and drawn as the
// Diagnostics page draws them (Jvp1SignatureCurves). A device data file's signatures (".dp1") take
// the saved and baseline ranges times the file's pressure slope and offset when the file is of
// device type 201 (else hundredths), the current one as stored. The information cells of a spring
// range of no width are left empty (the report's line says "n/a"). The option functions first bring
// the diagnostics' context up to date with the program's state. UI thread only.

#include <string>

#include "binding/Jvp1Conversions.h"
#include "diagnostics/ProgramDiagDialogTypes.h"

namespace kv::jvp {

// The shared diagnostics' context from the program's state now: offline work, the window's
// title, the tag, and the hundredths in which the positioner keeps its stored spring ranges.
void SyncDiagnosticsContext();

kv::appkit::DiagInfoOptions InfoOptions();
kv::appkit::SigRecordSetOptions SignatureCurveOptions();

inline constexpr char kSignatureNotReadText[] =
    "The JVP did not send its signature (command %d: %s). No curve was loaded.";

// The signature `curve` (0 current, 1 saved, 2 factory) as the positioner gives it: command 191,
// then 192, 193 or 194; the bound variables then hold the curve. A command the positioner did
// not answer is told (kSignatureNotReadText) and the set is not answered: what the variables
// held before is no signature of the device. Offline nothing is sent: the values a device data
// file restored stand.
kv::appkit::DeviceSignature ReadBoundSignature(int curve);

// The spring range of a device data file's signature (`index` 0 current, 1 saved, 2 baseline).
void ReadDumpSpringRange(const std::string& path, int index, kv::appkit::SigRecordSet& set);

kv::appkit::PickDiagDataOptions PickOptions(bool multiple);
// The Choose Signature Curve dialog's setup: the program's pickers and ".dp1" files, no help.
kv::appkit::ChooseSigCurveSetup ChooserSetup();

// The shared dialogs with the program's options (it has no Diagnostics Result dialog).
inline constexpr kv::appkit::DiagDialogOptions kJvp1DiagDialogs{
    .info = &InfoOptions, .pick = &PickOptions, .signature = &SignatureCurveOptions,
    .chooser = &ChooserSetup};
using CDiagInfoDlg = kv::appkit::ProgramDiagInfoDlg<kJvp1DiagDialogs>;
using CChooseSignatureCurveDlg = kv::appkit::ProgramChooseSigCurveDlg<kJvp1DiagDialogs>;

}  // namespace kv::jvp
