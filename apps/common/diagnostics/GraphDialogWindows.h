#pragma once
// The diagnostic dialogs behind the interfaces the Diagnostic Graph and the Diagnostics page
// open them through: the signature chooser (its record set handed over as the graph's chosen
// curves), the information and result dialogs and their CSV texts, the record picker of the
// offline tests, Save Signatures and the Extended Signature Preference; the page's graph opens
// modally with these dialogs behind it. UI thread only.

#include <functional>
#include <memory>

#include "diagnostics/DiagGraphModel.h"
#include "diagnostics/DiagnosticsPageModel.h"
#include "diagnostics/PickDiagDataModel.h"
#include "diagnostics/SigRecordSets.h"

class QWidget;

namespace kv::appkit {

class DgnFileDialog;
class DiagDevice;

class CChooseSigCurveDlg;
class CDiagInfoDlg;
class CDiagResultDlg;

// The graph's chosen curves of a record set; "none" empties the slot.
ChosenCurves ChosenCurvesOf(const SigRecordSet& set);

// The programs' own versions of the graph's dialogs; each empty function means the shared
// dialog with its defaults.
struct GraphDialogSetup {
    std::function<void(int context)> showHelp;
    std::function<std::unique_ptr<CChooseSigCurveDlg>(
        QWidget* parent, std::function<void(int)> showHelp, SigRecordSetServices services)>
        makeChooser;
    std::function<std::unique_ptr<CDiagInfoDlg>(QWidget* parent)> makeInfo;
    std::function<std::unique_ptr<CDiagResultDlg>(const DiagAnalysis& analysis, QWidget* parent)>
        makeResult;
    // The record picker's options: single for the chooser, `multiple` set for Run Report.
    PickDiagDataOptions pickOptions;
    // How Run Report's records become record sets (and the files it opens).
    SigRecordSetOptions reportRecordOptions;
};

class GraphDialogWindows final : public DiagGraphDialogs {
public:
    // `parent` (may be null) and `device` must outlive this object; `showHelp` opens a context.
    GraphDialogWindows(QWidget* parent, DiagDevice& device,
                       std::function<void(int context)> showHelp = {});
    GraphDialogWindows(QWidget* parent, DiagDevice& device, GraphDialogSetup setup);
    ~GraphDialogWindows() override;

    std::optional<ChosenCurves> ChooseCurve(bool onlySignatures) override;
    void ShowInfo(const std::string& unitText, const DiagInfoColumns& columns) override;
    void ShowResult(const DiagAnalysis& analysis) override;
    std::string InfoCsv(const std::string& unitText, const DiagInfoColumns& columns) override;
    std::string ResultCsv(const DiagAnalysis& analysis) override;
    std::optional<std::vector<ChosenCurves>> PickReportRecords(bool onlySignatures) override;

    // The diagnostic data file dialog (tests script it through the modal runner).
    DgnFileDialog& DataFileDialog() { return *m_dgnDialog; }

private:
    std::unique_ptr<CDiagInfoDlg> InfoDialog(const std::string& unitText,
                                             const DiagInfoColumns& columns);
    std::unique_ptr<CDiagResultDlg> ResultDialog(const DiagAnalysis& analysis);

    QWidget* m_parent;
    DiagDevice& m_device;
    GraphDialogSetup m_setup;
    std::unique_ptr<DgnFileDialog> m_dgnDialog;
};

// The page's dialogs; its graph request opens the Diagnostic Graph.
class PageDialogWindows final : public DiagnosticsPageDialogs {
public:
    PageDialogWindows(QWidget* parent, DiagDevice& device);
    ~PageDialogWindows() override;

    void ShowGraph(const DiagGraphRequest& request) override;
    std::optional<DiagCurveSet> PickOfflineRecord(const char* kind) override;
    std::optional<SignatureSaveChoice> ChooseSignatures() override;
    void EditExtendedPreference() override;
    DgnFileChooser& DataFileChooser() override;

private:
    QWidget* m_parent;
    DiagDevice& m_device;
    std::unique_ptr<DgnFileDialog> m_dgnDialog;
    GraphDialogWindows m_graphDialogs;
};

}  // namespace kv::appkit
