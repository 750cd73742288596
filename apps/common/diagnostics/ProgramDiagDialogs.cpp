/*
 * Routes the page's requests to a program's own windows: graphs and reports both end in Graph, and
 * an offline pick goes through PickRecord and passes on the curves alone. A stored function can
 * answer the signature choice and a stored pointer the file chooser; when unset, the real dialogs
 * answer.
 */
#include "diagnostics/ProgramDiagDialogs.h"

#include "diagnostics/CSaveSignaturesDlg.h"
#include "diagnostics/SigRecordSets.h"
#include "dialogs/DgnFileDialog.h"
#include "kv/platform/Notifier.h"

namespace kv::appkit {

ProgramDiagDialogs::ProgramDiagDialogs(QWidget* parent)
    : m_parent(parent), m_dgnDialog(std::make_unique<DgnFileDialog>(parent)) {}

// Defaulted here, where DgnFileDialog is a complete type, since the header only declares the class
// its unique_ptr must delete.
ProgramDiagDialogs::~ProgramDiagDialogs() = default;

void ProgramDiagDialogs::ShowGraph(const DiagGraphRequest& request) {
    if (!request.quiet) {
        Graph(request, false);
    }
}

void ProgramDiagDialogs::RunReport(const DiagGraphRequest& request) {
    Graph(request, true);
}

std::optional<DiagCurveSet> ProgramDiagDialogs::PickOfflineRecord(const char* kind) {
    std::optional<DgnRecord> record = PickRecord(kind);
    if (!record) {
        return std::nullopt;
    }
    return record->curves;
}

std::optional<SignatureSaveChoice> ProgramDiagDialogs::ChooseSignatures() {
    if (m_choice) {
        return m_choice();
    }
    const std::unique_ptr<CSaveSignaturesDlg> dialog = SaveSignaturesDialog();
    if (dialog->DoModal() != IDOK) {
        return std::nullopt;
    }
    return dialog->Choice();
}

std::unique_ptr<CSaveSignaturesDlg> ProgramDiagDialogs::SaveSignaturesDialog() {
    return std::make_unique<CSaveSignaturesDlg>(m_parent);
}

DgnFileChooser& ProgramDiagDialogs::DataFileChooser() {
    // The replacement chooser is not owned, so it must outlive its use here.
    return m_chooser != nullptr ? *m_chooser : *m_dgnDialog;
}

}  // namespace kv::appkit
