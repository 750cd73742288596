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

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "diagnostics/CChooseSigCurveDlg.h"
#include "diagnostics/CDiagInfoDlg.h"
#include "diagnostics/CDiagResultDlg.h"
#include "diagnostics/CPickDiagDataDlg.h"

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

// The Diagnostic Information dialog (182).
class CDiagInfoDlg : public kv::appkit::CDiagInfoDlg {
    Q_OBJECT

public:
    explicit CDiagInfoDlg(QWidget* parent = nullptr);
};

// The Diagnostics Result dialog (201).
class CDiagnosticsResultDlg : public kv::appkit::CDiagResultDlg {
    Q_OBJECT

public:
    CDiagnosticsResultDlg(kv::appkit::DiagDataKind kind, std::vector<float> current,
                          std::vector<float> selected1, std::vector<float> selected2,
                          QWidget* parent = nullptr);
};

// The Choose Signature Curve dialog (184). `services` empty: the program's file dialogs and
// picker; given (tests), they are used with the program's options.
class CChooseSignatureCurveDlg : public kv::appkit::CChooseSigCurveDlg {
    Q_OBJECT

public:
    explicit CChooseSignatureCurveDlg(
        QWidget* parent = nullptr, std::function<void(int context)> showHelp = {},
        std::optional<kv::appkit::SigRecordSetServices> services = std::nullopt);
};

// The Pick Diagnostic Data dialog (172) on an open file, single or multiple mode.
class CPickDiagDataDlg : public kv::appkit::CPickDiagDataDlg {
    Q_OBJECT

public:
    CPickDiagDataDlg(kv::appkit::DgnFile& file, std::string_view kinds, const std::string& tag,
                     bool multiple, QWidget* parent = nullptr);
};

}  // namespace kv::jvp2
