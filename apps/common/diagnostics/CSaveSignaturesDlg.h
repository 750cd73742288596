#pragma once
// The Save Signatures to File dialog: which of the current, saved and factory signatures "Save
// Diagnostic Data" writes. All three start unticked; the caller reads Choice() after IDOK
// (Cancel: nothing is saved). UI thread only.

#include "diagnostics/DiagnosticsPageModel.h"
#include "dialogs/DialogBase.h"

class QCheckBox;

namespace kv::appkit {

class CSaveSignaturesDlg : public kv::dialogs::DialogBase {
    Q_OBJECT

public:
    static constexpr int IDD = 181;
    // The applications number the first box differently; the boxes are found by these ids.
    static constexpr int kIdCurrent = 1174;
    static constexpr int kIdSaved = 1159;
    static constexpr int kIdFactory = 1160;

    // `currentId`: the program's number of the first box.
    explicit CSaveSignaturesDlg(QWidget* parent = nullptr, int currentId = kIdCurrent);

    const SignatureSaveChoice& Choice() const { return m_choice; }

protected:
    void OnOK() override;

private:
    SignatureSaveChoice m_choice;
    QCheckBox* m_current;
    QCheckBox* m_saved;
    QCheckBox* m_factory;
};

}  // namespace kv::appkit
