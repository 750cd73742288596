#pragma once
// The Choose Signature Curve dialog: one of eight sources (none, the device's current, saved or
// baseline signature, the same from an older device data file, or a record of a diagnostic data
// file) for a comparison slot of the Diagnostic Graph. OK loads the set through
// LoadSigRecordSet and closes, or stays open when a file dialog or the record picker was
// cancelled. The caller reads Result() after IDOK. F1 opens help context 91. UI thread only.

#include <array>
#include <functional>
#include <memory>

#include "diagnostics/PickDiagDataModel.h"
#include "diagnostics/SigRecordSets.h"
#include "dialogs/DialogBase.h"

class QRadioButton;

namespace kv::appkit {

class DgnFileDialog;

// Where the programs' choosers differ; the defaults are the first graph's.
struct ChooseSigCurveSetup {
    int helpContext = 91;
    // With the dialog's own file dialogs and picker (no services given).
    SigRecordSetOptions options;
    PickDiagDataOptions pickOptions;
    // The extension the device data file sources name ("Current Signature from dp2 File").
    const char* dumpExtension = "dp2";
};

// A program's chooser: its signature-set options, its picker's options and its device data
// file's extension, no help topic.
ChooseSigCurveSetup ProgramChooserSetup(const SigRecordSetOptions& options,
                                        PickDiagDataOptions pickOptions, const char* dumpExtension);
// The services a caller gave, with the program's signature-set options; none stays none.
std::optional<SigRecordSetServices> WithSignatureOptions(
    std::optional<SigRecordSetServices> services, const SigRecordSetOptions& options);

class CChooseSigCurveDlg : public kv::dialogs::DialogBase {
    Q_OBJECT

public:
    static constexpr int IDD = 184;
    static constexpr int kHelpContext = 91;
    static constexpr std::array<int, kSigCurveSourceCount> kSourceIds{1163, 1101, 1165, 1166,
                                                                      1167, 1168, 1169, 1170};

    // `services` empty: the Qt file dialogs and the Pick Diagnostic Data dialog over this one,
    // with the setup's options.
    explicit CChooseSigCurveDlg(QWidget* parent = nullptr,
                                std::function<void(int context)> showHelp = {},
                                std::optional<SigRecordSetServices> services = std::nullopt,
                                ChooseSigCurveSetup setup = {});
    ~CChooseSigCurveDlg() override;

    // Set by the opener: 1 limits the record picker to signature records.
    int m_onlySignatures = 1;
    // The radio position chosen (0 at construction).
    int m_choice = 0;

    const SigRecordSet& Result() const { return m_result; }

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    std::unique_ptr<DgnFileDialog> m_dgnDialog;
    SigRecordSetServices m_services;
    SigRecordSet m_result;
    std::array<QRadioButton*, kSigCurveSourceCount> m_sources{};
};

}  // namespace kv::appkit
