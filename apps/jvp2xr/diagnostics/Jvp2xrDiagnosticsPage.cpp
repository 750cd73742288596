/*
 * Fits the shared Diagnostics page to this program through an option set, a host and a set of
 * dialogs. The page model asks the option callbacks for limits, permissions and device state. It
 * starts tests through the host, which passes them to the procedure runner by way of the links,
 * and gets graphs, records and evaluations from the dialogs. The three share the bound variables
 * and the diagnostics' context, which is synchronised before a test is built, a record file is
 * opened or an extended signature is evaluated.
 */
#include "diagnostics/Jvp2xrDiagnosticsPage.h"

#include <cmath>
#include <cstdint>
#include <span>
#include <string>

#include "datafile/Jvp2xrDataKeys.h"
#include "diagnostics/CPickDiagDataDlg.h"
#include "diagnostics/CSaveSignaturesDlg.h"
#include "diagnostics/DgnFile.h"
#include "diagnostics/DgnRecordReader.h"
#include "diagnostics/DiagGraphModel.h"
#include "diagnostics/DiagGraphSurface.h"
#include "diagnostics/DiagnosticsState.h"
#include "diagnostics/GraphDialogWindows.h"
#include "diagnostics/Jvp2xrDiagDialogs.h"
#include "diagnostics/Jvp2xrDiagFile.h"
#include "diagnostics/Jvp2xrDiagGraph.h"
#include "diagnostics/Jvp2xrDiagProcessing.h"
#include "diagnostics/SigRecordSets.h"
#include "dialogs/DgnFileDialog.h"
#include "helpers/HartDate.h"
#include "helpers/Jvp2xrBound.h"
#include "helpers/Jvp2xrCommandRules.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "monitor/Jvp2xrMonitorModel.h"
#include "positioner/DampingDirection.h"
#include "report/ReportSignatureReads.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp2xrGlobals.h"
#include "trend/TrendGlobals.h"

namespace kv::jvp2xr {

namespace ak = kv::appkit;

namespace {

constexpr float kLowerLimit = -5.0F;
constexpr float kFullOpenLimit = 105.0F;
constexpr float kLimitMargin = 5.0F;
constexpr float kPercentSquared = 10000.0F;
constexpr std::uint8_t kBlockingFlagsByte = 0;
constexpr std::uint8_t kExtendedOptionBit = 0x02;  // "OptionConfig" byte 1
constexpr int kFirstFineFirmware = 30105;          // the extended signature's fine speed scale
constexpr int kDefaultParam3 = 1;
constexpr int kDiagManualModeCommand = 32772;
constexpr std::uint8_t kPageSetupMode = 0;

// A missing PARAM3 counts as 1, so firmware 30105 or later uses the fine scale unless the settings
// file holds another value. On older firmware the file is not read at all.
bool FineSpeedScale() {
    return Jvp2xr().firmwareNumber >= kFirstFineFirmware &&
           kv::platform::GetPrivateProfileInt("JVP2XR", "PARAM3", kDefaultParam3,
                                              kv::devframework::GetSettingsPath()) == 1;
}

ak::DiagIdentity PageBoundIdentity() {
    Jvp2xrGlobals& g = Jvp2xr();
    ak::DiagIdentity identity;
    const std::uint8_t* date = BoundBytes("Date");
    identity.date = kv::devframework::FormatHartDate(date[0], date[1], date[2]);
    identity.tag = g.parameters.Text("Tag");
    identity.longTag = g.parameters.Text("LongTag");
    identity.descriptor = g.parameters.Text("Descriptor");
    identity.message = g.parameters.Text("Message");
    identity.assembly = kv::hartcmds::StringPrintf("%u", g.boundValues.AssyNumber);
    // Either condition is enough: the HART 6 device type, or firmware that already has the HART 6
    // commands.
    identity.longTagShown = BoundByte("DeviceType") == kHart6DeviceType ||
                            g.firmwareNumber >= kFirmwareWithHart6Commands;
    return identity;
}

// The graph's surface when it only evaluates: nothing is drawn.
class NoSurface final : public ak::DiagGraphSurface {
public:
    // The window has to be remembered although nothing is drawn, because Window() must give back
    // what was last set.
    void SetScale(const ak::GraphWindow& full) override { m_window = full; }
    void SetWindow(const ak::GraphWindow& visible) override { m_window = visible; }
    ak::GraphWindow Window() const override { return m_window; }
    void SetCurve(int, std::span<const float>, std::span<const float>) override {}
    void SetCurveColour(int, ak::GraphColour) override {}
    void SetPointMarkers(int, bool) override {}
    void SetAxisTitles(const std::string&, const std::string&) override {}
    void Redraw() override {}
    void SetBackgroundColour(ak::GraphColour) override {}
    void SetGridColour(ak::GraphColour) override {}
    void SetRightAxis(float, float) override {}
    void SetRightAxisTitle(const std::string&) override {}

private:
    ak::GraphWindow m_window;
};

}  // namespace

// For an open stop of 80 % the high limit is 10000 / 80 + 5 = 130; for 96 % it is 109.17, cut to
// 109. The low limit stays at -5 whatever the stop.
ak::DiagPositionLimits PositionLimitsFor(float openStopPercent) {
    ak::DiagPositionLimits limits;
    limits.low = kLowerLimit;
    // An open stop not read (0) would divide by nothing: the limit of a full open stop.
    limits.high = openStopPercent > 0.0F
                      ? std::trunc(kPercentSquared / openStopPercent + kLimitMargin)
                      : kFullOpenLimit;
    return limits;
}

int BoundStrokeTime() {
    return ak::DecodeDamping(static_cast<std::int16_t>(Jvp2xr().boundValues.Damping)).magnitude;
}

// Most entries are callbacks that read the bound values when the page asks, so they follow a
// device whose data changes after the options were built.
ak::DiagnosticsPageOptions Jvp2xrDiagnosticsOptions(std::function<int()> monitorDisplay) {
    ak::DiagnosticsPageOptions options = ak::ModeDrivenPageOptions(SyncDiagnosticsContext);
    options.strokeTime = BoundStrokeTime;
    options.positionLimits = [] { return PositionLimitsFor(Bound<float>("OpenStopPercentage")); };
    // Bit 0x02 of the second OptionConfig byte allows the extended signature on older firmware;
    // from 30105 on it is allowed whatever the bit says.
    options.extendedAllowed = [] {
        return (BoundByte("OptionConfig", 1) & kExtendedOptionBit) != 0 ||
               Jvp2xr().firmwareNumber >= kFirstFineFirmware;
    };
    options.fineSpeedScale = FineSpeedScale;
    options.signatureResults = true;
    options.signatureRead = [] {
        ak::TakeBoundSignature(ReportSignatureRecords().current, BoundSlot);
    };
    options.reportItem = true;
    options.setupMode = [] { return BoundByte("Mode") == kPageSetupMode; };
    options.tag = [] { return Jvp2xr().parameters.Text("Tag"); };
    options.captionByOption = true;
    options.blockingFlags = [] { return BoundByte("ConfigFlags2", kBlockingFlagsByte); };
    // The callback owns the display function from here on. An empty function means the device is
    // not reported lost, so a page without a Monitor link keeps working.
    options.deviceLost = [display = std::move(monitorDisplay)] {
        return display && display() == kDeviceLostDisplay;
    };
    // The global is written first and the context synchronised after it; in the other order the
    // context would be brought up to date with the old firmware number. The number has to fit 16
    // bits.
    options.setFirmware = [](int firmware) {
        Jvp2xr().firmwareNumber = static_cast<std::uint16_t>(firmware);
        SyncDiagnosticsContext();
    };
    // Evaluated once, here, unlike the callbacks around it: a later change of these options does
    // not reach a page already set up.
    options.analysis = SignatureAnalysisOptions();
    options.modelText = [] { return Jvp2xr().productName; };
    return options;
}

bool Jvp2xrDiagnosticsHost::RunTest(const ak::DiagTestRequest& request) {
    // Set before the first check, so a missing runProcedure link also counts as a failed run. Only
    // IDOK from the runner clears it.
    m_lastRunFailed = true;
    if (!m_links.runProcedure) {
        return false;
    }
    SyncDiagnosticsContext();
    const auto [texts, procedure] = DiagTestProcedure(request);
    // Param must hold the sample rate before the procedure starts. The other tasks leave it as it
    // was, and the rate has to fit 16 bits.
    if (request.task == ak::DiagTestTask::StepResponse ||
        request.task == ak::DiagTestTask::ExtendedSignature) {
        SetBound<std::uint16_t>("Param", static_cast<std::uint16_t>(request.sampleRate));
    }
    const int result = m_links.runProcedure(texts, procedure);
    m_lastRunFailed = result != IDOK;
    return !m_lastRunFailed;
}

void Jvp2xrDiagnosticsHost::SetRefreshTimer(bool running) {
    if (m_links.pollTimer) {
        m_links.pollTimer(running);
    }
}

// Only the Manual Mode command goes on to the Monitor; other command numbers are ignored.
void Jvp2xrDiagnosticsHost::PostToFirstPage(int command) {
    if (command == kDiagManualModeCommand && m_links.manualMode) {
        m_links.manualMode();
    }
}

void Jvp2xrDiagnosticsHost::ShowHelp() {
    if (m_links.showHelp) {
        m_links.showHelp();
    }
}

void Jvp2xrDiagnosticsHost::DetachTrend() {
    if (m_links.detachTrend) {
        m_links.detachTrend();
    }
}

bool Jvp2xrDiagnosticsHost::TrendDetached() const {
    return ak::DetachedTrend() != nullptr;
}

void Jvp2xrDiagnosticsHost::UpdateConfiguredData() {
    if (m_links.updateConfiguredData) {
        m_links.updateConfiguredData();
    }
}

// m_links is a reference, so the links must outlive this object. Jvp2xrDiagnosticsParts sees to it
// by declaring host, which owns them, before dialogs.
Jvp2xrPageDialogs::Jvp2xrPageDialogs(QWidget* parent, const DiagnosticsLinks& links)
    : m_parent(parent), m_links(links), m_dgnDialog(std::make_unique<ak::DgnFileDialog>(parent)) {}

// Defined here because the header only forward-declares DgnFileDialog, and unique_ptr needs the
// complete type to delete it.
Jvp2xrPageDialogs::~Jvp2xrPageDialogs() = default;

void Jvp2xrPageDialogs::ShowGraph(const ak::DiagGraphRequest& request) {
    // A replacement graph receives quiet requests too; without one, a quiet request opens nothing.
    if (m_graph) {
        m_graph(request);
        return;
    }
    // A quiet run only brings the results up to date; the graph is not shown.
    if (!request.quiet) {
        (void)OpenJvp2xrDiagGraph(m_parent, request, false);
    }
}

// Two steps can end without a record: opening the data file, and picking from it. Both give
// nullopt, which callers must take as nothing chosen.
std::optional<ak::DgnRecord> Jvp2xrPageDialogs::PickRecord(const char* kind) {
    if (m_picker) {
        return m_picker(kind);
    }
    SyncDiagnosticsContext();
    Jvp2xrDiagDevice device;
    ak::DgnFile file;
    std::string fileName;
    std::string fileTag;
    if (!ak::OpenDgnForReading(&device, *m_dgnDialog, file, fileName, fileTag)) {
        return std::nullopt;
    }
    std::optional<ak::DgnRecord> record =
        ak::CPickDiagDataDlg::Picker(m_parent, PickOptions(false))(file, fileTag, kind);
    // The tag read with the file is put on the record here. A record from a replacement picker is
    // returned as it came.
    if (record) {
        record->fileTag = fileTag;
    }
    return record;
}

// Goes through PickRecord, so a replacement picker serves this path as well; only the curves are
// passed on and the rest of the record is dropped.
std::optional<ak::DiagCurveSet> Jvp2xrPageDialogs::PickOfflineRecord(const char* kind) {
    std::optional<ak::DgnRecord> record = PickRecord(kind);
    if (!record) {
        return std::nullopt;
    }
    return record->curves;
}

std::optional<ak::SignatureSaveChoice> Jvp2xrPageDialogs::ChooseSignatures() {
    ak::CSaveSignaturesDlg dialog(m_parent);
    if (dialog.DoModal() != IDOK) {
        return std::nullopt;
    }
    return dialog.Choice();
}

void Jvp2xrPageDialogs::EditExtendedPreference() {
    CExtSignaturePrefDlg dialog(m_parent);
    dialog.DoModal();
}

ak::DgnFileChooser& Jvp2xrPageDialogs::DataFileChooser() {
    return *m_dgnDialog;
}

// Without a runReport link the graph is opened from here in automatic-report mode.
void Jvp2xrPageDialogs::RunReport(const ak::DiagGraphRequest& request) {
    if (m_links.runReport) {
        m_links.runReport(request);
        return;
    }
    (void)OpenJvp2xrDiagGraph(m_parent, request, true);
}

// Gets the results without showing a graph: a temporary graph model works over NoSurface, with its
// slot 0 filled from the request. The options and the slot are set before PrepareCurrentCurves,
// and the analysis runs on the prepared curves, so these steps must keep their order.
std::optional<ak::ExtendedEvaluation> Jvp2xrPageDialogs::EvaluateExtended(
    const ak::DiagGraphRequest& request) {
    SyncDiagnosticsContext();
    Jvp2xrDiagDevice device;
    NoSurface surface;
    ak::GraphDialogWindows graphDialogs(m_parent, device, Jvp2xrGraphDialogSetup());
    ak::DiagGraphModel model(device, surface, graphDialogs);
    model.SetOptions(GraphModelOptions());
    model.SetCurrentDate(request.date);
    model.SetPressureUnitCode(request.pressureUnitsCode);
    model.SetShowCurrent(true);
    ak::DiagGraphSlot& current = model.Slot(0);
    current.kind = request.kind;
    current.isExtended = true;
    current.doubleActing = request.doubleActing;
    current.speedLevel = request.speedLevel;
    current.speedValue = request.speedValue;
    current.rangeLow = request.rangeLow;
    current.rangeHigh = request.rangeHigh;
    current.firmwareVersion = request.firmwareVersion;
    model.PrepareCurrentCurves();
    const ak::DiagAnalysis analysis = model.AnalyzeCurves();
    const std::vector<float>& values = analysis.results[0];
    ak::ExtendedEvaluation evaluation;
    // A result with fewer values than the evaluation holds gives none, which also keeps copy_n
    // from reading past its end. Surplus values are left out.
    if (values.size() < evaluation.values.size()) {
        return std::nullopt;
    }
    std::copy_n(values.begin(), evaluation.values.size(), evaluation.values.begin());
    // The request's fields copied above do not include the supply pressure; it is taken from the
    // slot after the curves were prepared and analysed.
    evaluation.supplyPressure = model.Slot(0).supplyPressure;
    return evaluation;
}

// Jvp2xrDiagnosticsParts is the first base, so device, host and dialogs are built before the
// shared page receives them and destroyed after it. Changing the order of the bases would hand the
// page objects that do not exist yet.
Jvp2xrDiagnosticsPage::Jvp2xrDiagnosticsPage(DiagnosticsLinks links, QWidget* parent)
    : Jvp2xrDiagnosticsParts(std::move(links)), CDiagnosticsPage(device, host, dialogs, parent) {
    // The dialogs were built with a null parent because the page did not exist then.
    dialogs.SetParent(this);
    // The links were moved into the host, so they are read back from there and not from the
    // constructor's parameter.
    Model().SetOptions(Jvp2xrDiagnosticsOptions(host.Links().monitorDisplay));
    Model().SetDataFileOptions(Jvp2xrDataFileOptions());
    SetIdentitySource(PageBoundIdentity);
}

}  // namespace kv::jvp2xr
