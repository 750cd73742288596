#pragma once
// Orlent JVP II XR's diagnostic dialogs: the shared Diagnostic Information, Diagnostics Result,
// Extended Signature Preference, Choose Signature Curve and Pick Diagnostic Data dialogs with
// this program's differences. Device values come from the bound variables; the signature read
// sends 191 and 192 through the HART I/O server's tables with one waiting, error-showing block.
// The option functions first bring the diagnostics' context up to date with the program's state
// (offline flag, firmware number, settings file, pressure scaling, tag). UI thread only.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "diagnostics/CExtSigPrefDlg.h"
#include "diagnostics/ProgramDiagDialogTypes.h"

class CmdCtrlBlock;

namespace kv::jvp2xr {

inline constexpr int kChooseSignatureCurveHelp = 110;
inline constexpr int kCmdReadDiagData = 191;
inline constexpr int kCmdReadSignature = 192;
// The tooltip of the record list before a row is chosen.
inline constexpr char kPickFirstTip[] = "Please select ...       ";
// The longest record header line the picker keeps.
inline constexpr std::size_t kPickLineLimit = 1023;

// The shared diagnostics' context from the program's state now.
void SyncDiagnosticsContext();

// The step blocks' time row: "T63(s)" when [JVP2XR] StepResponseTime is 63, else "T86(s)".
std::string StepTimeLabel();

kv::appkit::DiagResultOptions ResultOptions();
kv::appkit::DiagInfoOptions InfoOptions();
kv::appkit::PickDiagDataOptions PickOptions(bool multiple);
kv::appkit::SigRecordSetOptions SignatureCurveOptions();

// Commands 191 and 192 for `curve` (0 current, 1 saved, 2 baseline) over the bound values, with
// "Speed" put back after the read; offline the records the device data file restored stand for
// the device's signature. The current signature takes 191's values.
kv::appkit::DeviceSignature ReadBoundSignature(int curve);
// Command 192 alone for `curve` on `block`, "Speed" put back after it; offline the restored
// record of the curve (the saved one for 1, the baseline for 2) stands for the reply.
kv::appkit::DeviceSignature ReadStoredSignature(int curve, CmdCtrlBlock& block);

// The Extended Signature Preference dialog (209) over the bound firmware and "OptionConfig".
class CExtSignaturePrefDlg : public kv::appkit::CExtSigPrefDlg {
    Q_OBJECT

public:
    explicit CExtSignaturePrefDlg(QWidget* parent = nullptr);
};

// The Choose Signature Curve dialog's setup: help 110 and the program's pickers.
kv::appkit::ChooseSigCurveSetup ChooserSetup();

// The shared dialogs with the program's step labels, not-applicable rule, unit threshold and
// texts; the picker on a file of the kind opened last.
inline constexpr kv::appkit::DiagDialogOptions kJvp2xrDiagDialogs{
    &InfoOptions, &ResultOptions, &PickOptions, &SignatureCurveOptions, &ChooserSetup};
using CDiagInfoDlg = kv::appkit::ProgramDiagInfoDlg<kJvp2xrDiagDialogs>;
using CDiagnosticsResultDlg = kv::appkit::ProgramDiagResultDlg<kJvp2xrDiagDialogs>;
using CChooseSignatureCurveDlg = kv::appkit::ProgramChooseSigCurveDlg<kJvp2xrDiagDialogs>;
using CPickDiagDataDlg = kv::appkit::ProgramPickDiagDataDlg<kJvp2xrDiagDialogs>;

}  // namespace kv::jvp2xr
