#include "diagnostics/GraphDialogWindows.h"

#include "diagnostics/CChooseSigCurveDlg.h"
#include "diagnostics/CDiagGraphDlg.h"
#include "diagnostics/CDiagInfoDlg.h"
#include "diagnostics/CDiagResultDlg.h"
#include "diagnostics/CExtSigPrefDlg.h"
#include "diagnostics/CPickDiagDataDlg.h"
#include "diagnostics/CSaveSignaturesDlg.h"
#include "diagnostics/DgnFile.h"
#include "diagnostics/DiagDevice.h"
#include "diagnostics/DiagnosticDataFile.h"
#include "dialogs/DgnFileDialog.h"

namespace kv::appkit {

namespace {

constexpr int kFirstResultSlot = 2;

SigInfo InfoOf(const DiagInfoColumn& column) {
    return {static_cast<int>(column.speed),
            column.responseOpen,
            column.responseClosed,
            column.friction,
            column.lowerSpring,
            column.upperSpring,
            column.supplyPressure};
}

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

std::unique_ptr<CDiagResultDlg> ResultDialog(const DiagAnalysis& analysis, QWidget* parent) {
    auto dialog = std::make_unique<CDiagResultDlg>(static_cast<DiagDataKind>(analysis.kind),
                                                   analysis.results[0], analysis.results[1],
                                                   analysis.results[2], parent);
    for (int i = 0; i < static_cast<int>(analysis.columns.size()); ++i) {
        const DiagResultColumn& column = analysis.columns[i];
        if (!column.present) {
            continue;
        }
        dialog->SetColumnTexts(kFirstResultSlot + i, column.tag, column.date, column.unitText);
        if (column.hasRecordValues) {
            dialog->SetSupply(kFirstResultSlot + i, column.supplyPressure, column.pressureUnit);
        }
    }
    return dialog;
}

// The device's tag and number for the diagnostic data file dialog.
void DeviceIdentity(DiagDevice& device, std::string& tag, long& number) {
    const std::vector<std::uint8_t> id = device.Bytes("DeviceID");
    number = id.empty() ? 0 : id.front();
    tag = device.Text("Tag");
}

}  // namespace

ChosenCurves ChosenCurvesOf(const SigRecordSet& set) {
    ChosenCurves chosen;
    chosen.none = set.source == static_cast<int>(SigCurveSource::None);
    chosen.kind = set.kind;
    chosen.title = set.title;
    chosen.caption = set.caption;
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

GraphDialogWindows::GraphDialogWindows(QWidget* parent, DiagDevice& device,
                                       std::function<void(int)> showHelp)
    : m_parent(parent),
      m_device(device),
      m_showHelp(std::move(showHelp)),
      m_dgnDialog(std::make_unique<DgnFileDialog>(parent)) {}

GraphDialogWindows::~GraphDialogWindows() = default;

std::optional<ChosenCurves> GraphDialogWindows::ChooseCurve(bool onlySignatures) {
    SigRecordSetServices services;
    services.device = &m_device;
    services.dumpChooser = QtFileChooser(m_parent);
    services.dgnChooser = m_dgnDialog.get();
    services.pickRecord = CPickDiagDataDlg::Picker(m_parent);
    CChooseSigCurveDlg dialog(m_parent, m_showHelp, services);
    dialog.m_onlySignatures = onlySignatures ? 1 : 0;
    if (dialog.DoModal() != IDOK) {
        return std::nullopt;
    }
    return ChosenCurvesOf(dialog.Result());
}

void GraphDialogWindows::ShowInfo(const std::string& unitText, const DiagInfoColumns& columns) {
    CDiagInfoDlg dialog(m_parent);
    FillInfo(dialog, unitText, columns);
    dialog.DoModal();
}

void GraphDialogWindows::ShowResult(const DiagAnalysis& analysis) {
    if (analysis.kind < 0) {
        return;
    }
    ResultDialog(analysis, m_parent)->DoModal();
}

std::string GraphDialogWindows::InfoCsv(const std::string& unitText,
                                        const DiagInfoColumns& columns) {
    CDiagInfoDlg dialog(m_parent);
    FillInfo(dialog, unitText, columns);
    return dialog.AsCsv();
}

std::string GraphDialogWindows::ResultCsv(const DiagAnalysis& analysis) {
    return analysis.kind < 0 ? std::string() : ResultDialog(analysis, m_parent)->GridAsCsv();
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

std::optional<DiagCurveSet> PageDialogWindows::PickOfflineRecord(const char* kind) {
    std::string tag;
    long number = 0;
    DeviceIdentity(m_device, tag, number);
    DgnFile file;
    std::string path;
    std::string fileTag;
    if (OpenDiagnosticDataFile(file, false, *m_dgnDialog, path, fileTag, tag, number) == 0) {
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
    CExtSigPrefDlg dialog(context.settingsPath, context.firmwareVersion,
                          option.size() > kOptionByte ? option[kOptionByte] : 0, m_parent);
    dialog.DoModal();
}

DgnFileChooser& PageDialogWindows::DataFileChooser() {
    return *m_dgnDialog;
}

}  // namespace kv::appkit
