#pragma once
// The shared diagnostic dialogs as a program opens them: each with the options the program's
// function gives when the dialog is made (the functions first bring the diagnostics' context up
// to date with the program's state). A program names its functions once in a DiagDialogOptions
// and takes these types under its own names. UI thread only.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "diagnostics/CChooseSigCurveDlg.h"
#include "diagnostics/CDiagInfoDlg.h"
#include "diagnostics/CDiagResultDlg.h"
#include "diagnostics/CPickDiagDataDlg.h"
#include "diagnostics/DiagnosticsState.h"

namespace kv::appkit {

// The program's option functions; a dialog whose function is null is one the program has not.
struct DiagDialogOptions {
    DiagInfoOptions (*info)() = nullptr;
    DiagResultOptions (*result)() = nullptr;
    PickDiagDataOptions (*pick)(bool multiple) = nullptr;
    SigRecordSetOptions (*signature)() = nullptr;
    // The Choose Signature Curve dialog's own pickers, help and device data file.
    ChooseSigCurveSetup (*chooser)() = nullptr;
};

// The Diagnostic Information options of the programs without the DisplaySigDataNAResult setting,
// in the unit `displayUnits`: a spring range of no width has no percentage, an empty cell and
// "n/a" in the report's line.
inline DiagInfoOptions InfoOptionsWithoutPercentOfNoRange(int displayUnits) {
    DiagInfoOptions options;
    options.displayUnits = displayUnits;
    options.notAvailableSetting = false;
    options.noPercentCell = "";
    options.noPercentLine = "n/a";
    return options;
}

// The Diagnostic Information dialog (182).
template <const DiagDialogOptions& Options>
class ProgramDiagInfoDlg : public CDiagInfoDlg {
public:
    explicit ProgramDiagInfoDlg(QWidget* parent = nullptr) : CDiagInfoDlg(parent, Options.info()) {}
};

// The Diagnostics Result dialog (201).
template <const DiagDialogOptions& Options>
class ProgramDiagResultDlg : public CDiagResultDlg {
public:
    ProgramDiagResultDlg(DiagDataKind kind, std::vector<float> current,
                         std::vector<float> selected1, std::vector<float> selected2,
                         QWidget* parent = nullptr)
        : CDiagResultDlg(kind, std::move(current), std::move(selected1), std::move(selected2),
                         parent, Options.result()) {}
};

// The Choose Signature Curve dialog (184). `services` empty: the program's file dialogs and
// picker; given (tests), they are used with the program's options.
template <const DiagDialogOptions& Options>
class ProgramChooseSigCurveDlg : public CChooseSigCurveDlg {
public:
    explicit ProgramChooseSigCurveDlg(QWidget* parent = nullptr,
                                      std::function<void(int context)> showHelp = {},
                                      std::optional<SigRecordSetServices> services = std::nullopt)
        : CChooseSigCurveDlg(parent, std::move(showHelp),
                             WithSignatureOptions(std::move(services), Options.signature()),
                             Options.chooser()) {}
};

// The Pick Diagnostic Data dialog (172) on an open file of the kind opened last, single or
// multiple mode.
template <const DiagDialogOptions& Options>
class ProgramPickDiagDataDlg : public CPickDiagDataDlg {
public:
    ProgramPickDiagDataDlg(DgnFile& file, std::string_view kinds, const std::string& tag,
                           bool multiple, QWidget* parent = nullptr)
        : CPickDiagDataDlg(file, kinds, tag, Diagnostics().dgnFileKind, Options.pick(multiple),
                           parent) {}
};

}  // namespace kv::appkit
