#pragma once
// The dialogs a table-driven program's Diagnostics page opens: the program's Diagnostic Graph
// (a quiet request only brings the results up to date and shows nothing), the record picker
// over a diagnostic data file, Save Signatures to File (181) and the file dialog of the data
// files. Tests answer Save Signatures and the file dialog without windows. UI thread only.

#include <functional>
#include <memory>
#include <optional>

#include "diagnostics/DiagnosticsPageModel.h"

class QWidget;

namespace kv::appkit {

class CSaveSignaturesDlg;
class DgnFileDialog;

class ProgramDiagDialogs : public DiagnosticsPageDialogs {
public:
    explicit ProgramDiagDialogs(QWidget* parent);
    ~ProgramDiagDialogs() override;

    void ShowGraph(const DiagGraphRequest& request) override;
    void RunReport(const DiagGraphRequest& request) override;
    // The curves of the record PickRecord gives.
    std::optional<DiagCurveSet> PickOfflineRecord(const char* kind) override;
    std::optional<DgnRecord> PickRecord(const char* kind) override = 0;
    std::optional<SignatureSaveChoice> ChooseSignatures() override;
    void EditExtendedPreference() override {}
    DgnFileChooser& DataFileChooser() override;

    void SetParent(QWidget* parent) { m_parent = parent; }
    // Tests choose without the windows.
    void SetSignatureChoice(std::function<std::optional<SignatureSaveChoice>()> choice) {
        m_choice = std::move(choice);
    }
    void SetChooser(DgnFileChooser* chooser) { m_chooser = chooser; }

protected:
    // The program's graph over `request`, in report mode with `report`.
    virtual void Graph(const DiagGraphRequest& request, bool report) = 0;
    // The program's Save Signatures to File dialog; by default the shared one.
    virtual std::unique_ptr<CSaveSignaturesDlg> SaveSignaturesDialog();
    QWidget* Parent() const { return m_parent; }

private:
    QWidget* m_parent;
    std::unique_ptr<DgnFileDialog> m_dgnDialog;
    DgnFileChooser* m_chooser = nullptr;
    std::function<std::optional<SignatureSaveChoice>()> m_choice;
};

}  // namespace kv::appkit
