#pragma once
// Orlent JVP2's diagnostic dialogs: the shared Diagnostic Information, Diagnostics Result,
// Choose Signature Curve and Pick Diagnostic Data dialogs with this program's differences (the
// information cells of a spring range of no width left empty, T86 step blocks in seconds, no
// DisplaySigDataNAResult rule, the device signature's speed byte as read, the device data files
// chosen through the program's own dialog). Device values come from the bound variables; the
// signature read sends 191 and 192 through the HART I/O server's tables with one waiting,
// error-showing block. The option functions first bring the diagnostics' context up to date with
// the program's state (offline flag, firmware number, settings file, pressure scaling, tag).
// UI thread only.

#include "diagnostics/ProgramDiagDialogTypes.h"

namespace kv::jvp2 {

inline constexpr int kCmdReadDiagData = 191;
inline constexpr int kCmdReadSignature = 192;

// The shared diagnostics' context from the program's state now: offline work, user level,
// firmware, the window's title, the pressure scaling of PresSlope and PresOffset, the tag and
// the signatures the device data file keeps for offline work.
void SyncDiagnosticsContext();

kv::appkit::DiagResultOptions ResultOptions();
kv::appkit::DiagInfoOptions InfoOptions();
kv::appkit::PickDiagDataOptions PickOptions(bool multiple);
kv::appkit::SigRecordSetOptions SignatureCurveOptions();

// Commands 191 and 192 for `curve` (0 current, 1 saved, 2 baseline) over the bound values; the
// speed is the reply's. Offline the record of the device data file restored last is copied into
// "SignatureIn" and the scaled spring range first, as the reply would have left them.
kv::appkit::DeviceSignature ReadBoundSignature(int curve);

// The Choose Signature Curve dialog's setup: the program's pickers and ".dp1" files, no help.
kv::appkit::ChooseSigCurveSetup ChooserSetup();

inline constexpr kv::appkit::DiagDialogOptions kJvp2DiagDialogs{
    &InfoOptions, &ResultOptions, &PickOptions, &SignatureCurveOptions, &ChooserSetup};
using CDiagInfoDlg = kv::appkit::ProgramDiagInfoDlg<kJvp2DiagDialogs>;
using CDiagnosticsResultDlg = kv::appkit::ProgramDiagResultDlg<kJvp2DiagDialogs>;
using CChooseSignatureCurveDlg = kv::appkit::ProgramChooseSigCurveDlg<kJvp2DiagDialogs>;
using CPickDiagDataDlg = kv::appkit::ProgramPickDiagDataDlg<kJvp2DiagDialogs>;

}  // namespace kv::jvp2
