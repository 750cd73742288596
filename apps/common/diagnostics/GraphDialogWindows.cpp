/*
 * Runs the modal dialogs behind the diagnostic graph and the diagnostic pages and turns the user's
 * choices into plain values. A cancelled choice comes back as an empty optional. The info and
 * result dialogs are built and filled in one place, then either shown or asked for CSV text, so
 * the screen and the export start from the same data. The graph's windows take dialog factories
 * from their setup where given, and the page's windows own a set of graph windows that they pass
 * on when opening a graph.
 */
#include "diagnostics/GraphDialogWindows.h"

#include "diagnostics/CChooseSigCurveDlg.h"
#include "diagnostics/CDiagGraphDlg.h"
#include "diagnostics/CDiagInfoDlg.h"
#include "diagnostics/CDiagResultDlg.h"
#include "diagnostics/CExtSigPrefDlg.h"
#include "diagnostics/CPickDiagDataDlg.h"
#include "diagnostics/CSaveSignaturesDlg.h"
#include "diagnostics/CurveExport.h"
#include "diagnostics/DgnFile.h"
#include "diagnostics/DiagDevice.h"
#include "diagnostics/DiagnosticDataFile.h"
#include "dialogs/DgnFileDialog.h"

namespace kv::appkit {

namespace {

// Analysis column 0 goes to dialog slot 2, column 1 to slot 3, and so on.
constexpr int kFirstResultSlot = 2;

// The values are matched to SigInfo by position, so a change in the order of its members must be
// repeated here.
SigInfo InfoOf(const DiagInfoColumn& column) {
    return {static_cast<int>(column.speed),
            column.responseOpen,
            column.responseClosed,
            column.friction,
            column.lowerSpring,
            column.upperSpring,
            column.supplyPressure};
}

// An absent column is skipped and the dialog keeps what it had there.
void FillInfo(CDiagInfoDlg& dialog, const std::string& unitText, const DiagInfoColumns& columns) {
    dialog.SetUnitTexts(unitText);
    if (columns[0]) {
        dialog.SetCurrentColumn(InfoOf(*columns[0]));
    }
    if (columns[1]) {
        dialog.SetSignature1Column(InfoOf(*columns[1]));
    }
    if (columns[2]) {
        dialog.SetSignature2Column(InfoOf(*columns[2]));
    }
}

// Gaps are kept: with column 0 absent, column 1 still goes to slot 3 and does not move up.
void FillResult(CDiagResultDlg* dialog, const DiagAnalysis& analysis) {
    for (int i = 0; i < static_cast<int>(analysis.columns.size()); ++i) {
        const DiagResultColumn& column = analysis.columns[i];
        if (!column.present) {
            continue;
        }
        dialog->SetColumnTexts(kFirstResultSlot + i, column.tag, column.date, column.unitText);
        // Without record values the supply fields hold nothing usable, so the dialog's own supply
        // entry is left alone.
        if (column.hasRecordValues) {
            dialog->SetSupply(kFirstResultSlot + i, column.supplyPressure, column.pressureUnit);
        }
    }
}

GraphDialogSetup SetupWithHelp(std::function<void(int)> showHelp) {
    GraphDialogSetup setup;
    setup.showHelp = std::move(showHelp);
    return setup;
}

}  // namespace

// The other fields are copied even when `none` is set, so a caller should test `none` before using
// them.
ChosenCurves ChosenCurvesOf(const SigRecordSet& set) {
    ChosenCurves chosen;
    chosen.none = set.source == static_cast<int>(SigCurveSource::None);
    chosen.kind = set.kind;
    chosen.title = set.title;
    chosen.caption = set.caption;
    chosen.legend = set.legend;
    chosen.tag = set.tag;
    chosen.date = set.date;
    chosen.curves = set.curves;
    chosen.speedLevel = set.speedLevel;
    chosen.speedValue = set.speedValue;
    chosen.firmwareVersion = set.firmwareVersion;
    chosen.supplyPressure = set.supplyPressure;
    chosen.pressureUnit = set.pressureUnit;
    chosen.doubleActing = set.doubleActing != 0;
    chosen.startPosition = set.startPosition;
    chosen.endPosition = set.endPosition;
    chosen.responseOpen = set.responseOpen;
    chosen.responseClosed = set.responseClosed;
    chosen.friction = set.friction;
    chosen.lowerSpring = set.lowerSpring;
    chosen.upperSpring = set.upperSpring;
    return chosen;
}

DiagGraphOptions ProgramDiagGraphOptions(GraphReportButtons buttons, bool autoReport,
                                         GraphReportPrinter printReport) {
    DiagGraphOptions options;
    options.exportPath = TempFolderExportPath;
    options.open = SpreadsheetOpener();
    options.printReportId = buttons.printReport;
    options.runReportId = buttons.runReport;
    options.autoReport = autoReport;
    options.modelOptions.curvesOnlyExport = true;
    options.modelOptions.reportNameFromLegend = true;
    options.modelOptions.actuatorKindFromDevice = false;
    // With no printer given, options.printReport keeps its default instead of a wrapper that would
    // call an empty function.
    if (printReport) {
        // The printer is moved into the closure so that it outlives this call. autoReport is
        // captured by value, so changing options.autoReport later does not change what the printer
        // is told.
        options.printReport = [print = std::move(printReport), autoReport](DiagGraphModel& model,
                                                                           DiagGraphWidget& graph) {
            print(model, graph, autoReport);
        };
    }
    return options;
}

GraphDialogWindows::GraphDialogWindows(QWidget* parent, DiagDevice& device,
                                       std::function<void(int)> showHelp)
    : GraphDialogWindows(parent, device, SetupWithHelp(std::move(showHelp))) {}

GraphDialogWindows::GraphDialogWindows(QWidget* parent, DiagDevice& device, GraphDialogSetup setup)
    : m_parent(parent),
      m_device(device),
      m_setup(std::move(setup)),
      m_dgnDialog(std::make_unique<DgnFileDialog>(parent)) {
    // Overrides whatever the caller's setup says, because ChooseCurve returns one curve set.
    // PickReportRecords turns multiple choice on in a copy of its own.
    m_setup.pickOptions.multiple = false;
}

// Defaulted here, where the DgnFileDialog type is complete, as deleting it through the unique_ptr
// requires.
GraphDialogWindows::~GraphDialogWindows() = default;

// The services lend pointers to the device and to the file dialog held by this object; the chooser
// is local, so it is gone before they are.
std::optional<ChosenCurves> GraphDialogWindows::ChooseCurve(bool onlySignatures) {
    SigRecordSetServices services;
    services.device = &m_device;
    services.dumpChooser = QtFileChooser(m_parent);
    services.dgnChooser = m_dgnDialog.get();
    services.pickRecord = CPickDiagDataDlg::Picker(m_parent, m_setup.pickOptions);
    std::unique_ptr<CChooseSigCurveDlg> dialog =
        m_setup.makeChooser
            ? m_setup.makeChooser(m_parent, m_setup.showHelp, services)
            : std::make_unique<CChooseSigCurveDlg>(m_parent, m_setup.showHelp, services);
    // Set before DoModal, since the dialog runs to its end inside that call.
    dialog->m_onlySignatures = onlySignatures ? 1 : 0;
    if (dialog->DoModal() != IDOK) {
        return std::nullopt;
    }
    return ChosenCurvesOf(dialog->Result());
}

// A factory only has to create the dialog, as the filling below applies to both cases. It must not
// return null, because the result is dereferenced at once.
std::unique_ptr<CDiagInfoDlg> GraphDialogWindows::InfoDialog(const std::string& unitText,
                                                             const DiagInfoColumns& columns) {
    std::unique_ptr<CDiagInfoDlg> dialog =
        m_setup.makeInfo ? m_setup.makeInfo(m_parent) : std::make_unique<CDiagInfoDlg>(m_parent);
    FillInfo(*dialog, unitText, columns);
    return dialog;
}

// Callers rule out a negative kind first, since the kind is cast to DiagDataKind without a check.
std::unique_ptr<CDiagResultDlg> GraphDialogWindows::ResultDialog(const DiagAnalysis& analysis) {
    std::unique_ptr<CDiagResultDlg> dialog =
        m_setup.makeResult ? m_setup.makeResult(analysis, m_parent)
                           : std::make_unique<CDiagResultDlg>(
                                 static_cast<DiagDataKind>(analysis.kind), analysis.results[0],
                                 analysis.results[1], analysis.results[2], m_parent);
    FillResult(dialog.get(), analysis);
    return dialog;
}

void GraphDialogWindows::ShowInfo(const std::string& unitText, const DiagInfoColumns& columns) {
    InfoDialog(unitText, columns)->DoModal();
}

// A negative kind means there is no result: nothing is shown here, and ResultCsv returns an empty
// string for it.
void GraphDialogWindows::ShowResult(const DiagAnalysis& analysis) {
    if (analysis.kind < 0) {
        return;
    }
    ResultDialog(analysis)->DoModal();
}

// Builds a new dialog and reads its text without showing it, so the CSV depends on the arguments
// alone and not on a dialog opened earlier.
std::string GraphDialogWindows::InfoCsv(const std::string& unitText,
                                        const DiagInfoColumns& columns) {
    return InfoDialog(unitText, columns)->AsCsv();
}

std::string GraphDialogWindows::ResultCsv(const DiagAnalysis& analysis) {
    return analysis.kind < 0 ? std::string() : ResultDialog(analysis)->GridAsCsv();
}

std::optional<std::vector<ChosenCurves>> GraphDialogWindows::PickReportRecords(
    bool onlySignatures) {
    DgnFile file;
    std::string fileName;
    std::string fileTag;
    if (!OpenDgnForReading(&m_device, *m_dgnDialog, file, fileName, fileTag,
                           m_setup.reportRecordOptions.dgnGeneration)) {
        return std::nullopt;
    }
    // Changed in a copy, so that later single choices through m_setup stay single.
    PickDiagDataOptions options = m_setup.pickOptions;
    options.multiple = true;
    // The shared file kind describes the file opened last, so it is read only after the open above
    // has succeeded.
    CPickDiagDataDlg dialog(file, onlySignatures ? kSignatureKinds : kAllRecordKinds, fileTag,
                            Diagnostics().dgnFileKind, options, m_parent);
    if (dialog.DoModal() != IDOK) {
        return std::nullopt;
    }
    // Confirming with no record chosen would give an empty list, which differs from the empty
    // optional of a cancelled dialog.
    std::vector<ChosenCurves> records;
    for (const DgnRecord& record : dialog.Model().Chosen()) {
        records.push_back(ChosenCurvesOf(SigRecordSetFromDgn(
            record, fileName, fileTag, Diagnostics().dgnFileKind, m_setup.reportRecordOptions)));
    }
    return records;
}

PageDialogWindows::PageDialogWindows(QWidget* parent, DiagDevice& device)
    : m_parent(parent),
      m_device(device),
      m_dgnDialog(std::make_unique<DgnFileDialog>(parent)),
      m_graphDialogs(parent, device) {}

PageDialogWindows::~PageDialogWindows() = default;

void PageDialogWindows::ShowGraph(const DiagGraphRequest& request) {
    OpenDiagGraph(m_parent, m_device, m_graphDialogs, request);
}

// Gives an empty optional both when no file is opened and when no record is picked. Only the
// record's curves are returned; the file's name and tag are dropped.
std::optional<DiagCurveSet> PageDialogWindows::PickOfflineRecord(const char* kind) {
    DgnFile file;
    std::string fileName;
    std::string fileTag;
    if (!OpenDgnForReading(&m_device, *m_dgnDialog, file, fileName, fileTag)) {
        return std::nullopt;
    }
    const std::optional<DgnRecord> record = CPickDiagDataDlg::Picker(m_parent)(file, fileTag, kind);
    if (!record) {
        return std::nullopt;
    }
    return record->curves;
}

std::optional<SignatureSaveChoice> PageDialogWindows::ChooseSignatures() {
    CSaveSignaturesDlg dialog(m_parent);
    if (dialog.DoModal() != IDOK) {
        return std::nullopt;
    }
    return dialog.Choice();
}

void PageDialogWindows::EditExtendedPreference() {
    constexpr std::size_t kOptionByte = 1;
    const std::vector<std::uint8_t> option = m_device.Bytes("OptionConfig");
    const DiagnosticsContext& context = Diagnostics().context;
    // The byte at index 1 exists only if at least two bytes were returned. For example, bytes 5
    // and 3 pass 3 to the dialog, while a single byte or none passes 0.
    CExtSigPrefDlg dialog(context.settingsPath, context.firmwareVersion,
                          option.size() > kOptionByte ? option[kOptionByte] : 0, m_parent);
    dialog.DoModal();
}

// Lends the same dialog that PickOfflineRecord uses; this object keeps ownership, so the reference
// must not outlive it.
DgnFileChooser& PageDialogWindows::DataFileChooser() {
    return *m_dgnDialog;
}

}  // namespace kv::appkit
