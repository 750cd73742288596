#pragma once
// The diagnostic dialogs behind the interfaces the Diagnostic Graph and the Diagnostics page
// open them through: the signature chooser (its record set handed over as the graph's chosen
// curves), the information and result dialogs and their CSV texts, the record picker of the
// offline tests, Save Signatures and the Extended Signature Preference; the page's graph opens
// modally with these dialogs behind it. UI thread only.

#include <functional>
#include <memory>
#include <type_traits>

#include "diagnostics/DiagGraphModel.h"
#include "diagnostics/DiagnosticsPageModel.h"
#include "diagnostics/PickDiagDataModel.h"
#include "diagnostics/SigRecordSets.h"

class QWidget;

namespace kv::appkit {

class DgnFileDialog;
class DiagDevice;
class DiagGraphWidget;
struct DiagGraphOptions;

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

// A program's own chooser, information dialog and, unless `Result` is void, result dialog behind
// the graph (each built as the shared one is), with its record picking and Run Report's record
// sets.
template <typename Chooser, typename Info, typename Result = void>
GraphDialogSetup ProgramGraphDialogSetup(PickDiagDataOptions pickOptions,
                                         SigRecordSetOptions reportRecordOptions) {
    GraphDialogSetup setup;
    setup.makeChooser = [](QWidget* parent, std::function<void(int)> showHelp,
                           SigRecordSetServices services) -> std::unique_ptr<CChooseSigCurveDlg> {
        return std::make_unique<Chooser>(parent, std::move(showHelp), std::move(services));
    };
    setup.makeInfo = [](QWidget* parent) -> std::unique_ptr<CDiagInfoDlg> {
        return std::make_unique<Info>(parent);
    };
    if constexpr (!std::is_void_v<Result>) {
        setup.makeResult = [](const DiagAnalysis& analysis,
                              QWidget* parent) -> std::unique_ptr<CDiagResultDlg> {
            return std::make_unique<Result>(static_cast<DiagDataKind>(analysis.kind),
                                            analysis.results[0], analysis.results[1],
                                            analysis.results[2], parent);
        };
    }
    setup.pickOptions = std::move(pickOptions);
    setup.reportRecordOptions = std::move(reportRecordOptions);
    return setup;
}

// The report buttons of a program's graph.
struct GraphReportButtons {
    int printReport = 0;
    int runReport = 0;
};

// Makes a program's report of the curves shown; `autoReport`: report mode.
using GraphReportPrinter =
    std::function<void(DiagGraphModel& model, DiagGraphWidget& graph, bool autoReport)>;

// A later program's graph: the export written to "Temp.csv" in the temporary folder and opened
// with the spreadsheet program, Print Report and the hidden Run Report on `buttons` making the
// report through `printReport`, report mode with `autoReport`. Its model exports the curves
// alone, names a report's curves by their slots' legends and takes no actuator kind from the
// device; the program adds its own rules to the model's options.
DiagGraphOptions ProgramDiagGraphOptions(GraphReportButtons buttons, bool autoReport,
                                         GraphReportPrinter printReport);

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
