#include "diagnostics/DiagnosticsPageModel.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "diagnostics/CSignatureAnalysis.h"
#include "diagnostics/CurveProcessing.h"
#include "diagnostics/DgnFile.h"
#include "diagnostics/DiagDataFileOptions.h"
#include "diagnostics/DiagDevice.h"
#include "diagnostics/DiagMessages.h"
#include "diagnostics/DiagSettings.h"
#include "diagnostics/DiagnosticDataFile.h"
#include "diagnostics/DiagnosticsHost.h"
#include "diagnostics/DiagnosticsState.h"
#include "diagnostics/SigRecordSets.h"
#include "helpers/UnitsCode.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "kv/rc/ProgramTexts.h"

namespace kv::appkit {

namespace {

using kv::hartcmds::StringPrintf;


constexpr std::uint8_t kSignatureOption = 0x03;   // "OptionConfig" byte 0, bits 0-1
constexpr std::uint8_t kBlockingFlags = 0x8C;     // "ConfigFlagsArray" byte 1, with...
constexpr std::uint8_t kBlockingTogether = 0x02;  // ...this bit: no test can run
constexpr int kMinSpeedLevel = 3;                 // a read-back speed level up to this is refused
constexpr int kMaxSpeedLevel = 40;
constexpr float kMinPositionSpan = 0.05F;
constexpr int kMaxStepTime = 60;
constexpr int kMinSampleRate = 2;
constexpr int kMaxSampleRate = 20;
constexpr int kMaxSamples = 400;
constexpr float kMinSignal = 3.8F;
constexpr float kMaxSignal = 20.2F;
constexpr float kMinRampLength = 1.0F;
constexpr float kMaxRampLength = 200.0F;
constexpr int kSecondsPerHour = 3600;
constexpr int kDefaultRateLimit = 10;
constexpr int kSignatureLevelFactor = 4;  // "Speed Level" = speed x 4
constexpr float kStandardSpeedFactor = 0.25F;
constexpr float kExtendedSpeedFactor = 0.125F;

constexpr int kStandardKind = static_cast<int>(DiagDataKind::StandardSignature);
constexpr int kStepKind = static_cast<int>(DiagDataKind::StepTest);
constexpr int kRampKind = static_cast<int>(DiagDataKind::RampTest);
constexpr int kExtendedKind = static_cast<int>(DiagDataKind::ExtendedSignature);
constexpr int kGraphOnlyKind = static_cast<int>(DiagDataKind::GraphOnly);

bool Outside(float value, float low, float high) { return value < low || value > high; }

bool Online() { return !Diagnostics().context.offline; }

int Firmware() { return Diagnostics().context.firmwareVersion; }

}  // namespace

DiagnosticsPageModel::DiagnosticsPageModel(DiagDevice& device, DiagnosticsHost& host,
                                           DiagnosticsPageDialogs& dialogs)
    : m_device(device),
      m_host(host),
      m_dialogs(dialogs),
      m_fileOptions(std::make_shared<const DiagDataFileOptions>()),
      m_now(LocalTimeNow) {}

void DiagnosticsPageModel::SetDataFileOptions(DiagDataFileOptions options) {
    m_fileOptions = std::make_shared<const DiagDataFileOptions>(std::move(options));
}

bool DiagnosticsPageModel::Ask(const std::string& text, unsigned type, int yes) {
    return kv::platform::GetNotifier().MessageBox(text, Diagnostics().context.appTitle, type) ==
           yes;
}

void DiagnosticsPageModel::Tell(const std::string& text) {
    kv::platform::GetNotifier().MessageBox(text, Diagnostics().context.appTitle,
                                           MB_OK);
}

void DiagnosticsPageModel::OnSetActive() {
    m_enabled = Diagnostics().context.userLevel > 1;
    m_performEnabled = m_enabled && Diagnostics().context.userLevel > 3 && m_choice.has_value();
}

std::string DiagnosticsPageModel::SpeedLabel(bool extended) const {
    const bool percentPerSecond =
        Firmware() >= kExtSignatureFirmware &&
        (!extended || DiagSettings(Diagnostics().context.settingsPath).Param3() == 1);
    return percentPerSecond ? "Speed (%/s)" : DiagLibraryText("sDIAG3");
}

void DiagnosticsPageModel::SetShown(std::initializer_list<DiagEntry> entries) {
    m_shown.fill(false);
    for (DiagEntry entry : entries) {
        m_shown.at(static_cast<std::size_t>(entry)) = true;
    }
}

void DiagnosticsPageModel::ChooseTest(DiagTestChoice choice) {
    struct Defaults {
        float first, second, third, stepSize;
        std::optional<float> sampleRate;
    };
    // Read before anything changes: a value too short ends the choice with nothing changed.
    const bool response =
        choice == DiagTestChoice::ResponseTest || choice == DiagTestChoice::StandardSignature;
    const bool option =
        response && (DiagByte(m_device, "OptionConfig", 0) & kSignatureOption) != 0;
    Defaults defaults{};
    m_labels.fill({});
    m_directionShown = false;
    switch (choice) {
    case DiagTestChoice::ResponseTest:
    case DiagTestChoice::StandardSignature: {
        choice = option ? DiagTestChoice::StandardSignature : DiagTestChoice::ResponseTest;
        defaults = {4, 0, 0, 0, std::nullopt};
        if (option) {
            SetShown({DiagEntry::First});
            m_labels[0] = DiagLibraryText("sDIAG3");
        } else {
            SetShown({});
        }
        break;
    }
    case DiagTestChoice::StepTest:
        defaults = {40, 60, 10, 5, 10.0F};
        SetShown({DiagEntry::First, DiagEntry::Second, DiagEntry::Third, DiagEntry::StepSize,
                  DiagEntry::SampleRate});
        m_labels = {DiagLibraryText("sDIAG4"), DiagLibraryText("sDIAG5"), DiagLibraryText("sDIAG6"), DiagLibraryText("sDIAG10"),
                    DiagLibraryText("sDIAG12")};
        m_directionShown = true;
        m_direction = 1;
        break;
    case DiagTestChoice::RampTest:
        defaults = {4.8F, 19.2F, 10, 0, 0.0F};
        SetShown({DiagEntry::First, DiagEntry::Second, DiagEntry::Third});
        m_labels[0] = DiagLibraryText("sDIAG7");
        m_labels[1] = DiagLibraryText("sDIAG8");
        m_labels[2] = DiagLibraryText("sDIAG9");
        break;
    case DiagTestChoice::ExtendedSignature:
    case DiagTestChoice::JmzTest: {
        const bool extended = choice == DiagTestChoice::ExtendedSignature;
        defaults = extended ? Defaults{40, 60, 4, 0, 10.0F} : Defaults{100, 80, 10, 0, 0.0F};
        SetShown({DiagEntry::First, DiagEntry::Second, DiagEntry::Third});
        m_labels[0] = DiagLibraryText("sDIAG4");
        m_labels[1] = DiagLibraryText("sDIAG5");
        m_labels[2] = SpeedLabel(extended);
        break;
    }
    }
    m_choice = choice;
    m_entries[0] = defaults.first;
    m_entries[1] = defaults.second;
    m_entries[2] = defaults.third;
    m_entries[3] = defaults.stepSize;
    if (defaults.sampleRate) {
        m_entries[4] = *defaults.sampleRate;
    }
    m_performEnabled = m_enabled && Diagnostics().context.userLevel > 3;
}

void DiagnosticsPageModel::OnPerformDiag() {
    m_pressureUnitsCode = static_cast<int>(m_device.Number("Pressure Units"));
    OnPerformSignature();
}

void DiagnosticsPageModel::OnPerformSignature() {
    if (!m_choice) {
        return;
    }
    const int strokeTime = static_cast<int>(m_device.Number("Damping"));
    const int limit = static_cast<int>(kv::platform::GetPrivateProfileInt(
        "JVP2XR", "DiagWarningOnRateLimit", kDefaultRateLimit, Diagnostics().context.settingsPath));
    if (strokeTime >= limit && *m_choice != DiagTestChoice::ExtendedSignature &&
        !Ask(StringPrintf("The device has Stroke Time been set to %ds. If you continue performing the "
                    "test,\r\nthe test result may not be accurate.\r\n\r\nAre you sure you want "
                    "to proceed?",
                    strokeTime),
             MB_YESNO, IDYES)) {
        return;
    }
    const std::tm now = m_now();
    m_testTime = now;
    m_testDate = StringPrintf("%2d/%2d/%4d %2d:%2d", now.tm_mon + 1, now.tm_mday, now.tm_year + 1900,
                        now.tm_hour, now.tm_min);
    Diagnostics().diagCurves = {};
    switch (*m_choice) {
    case DiagTestChoice::ResponseTest:
    case DiagTestChoice::StandardSignature:
        RunSignature();
        break;
    case DiagTestChoice::StepTest:
        RunStep();
        break;
    case DiagTestChoice::RampTest:
        RunRamp();
        break;
    case DiagTestChoice::ExtendedSignature:
        Tell("Tmr does not support Extended signature now.");
        break;
    case DiagTestChoice::JmzTest:
        break;
    }
    ReadCounters();
}

bool DiagnosticsPageModel::DeviceAllowsTest() {
    const std::uint8_t flags = DiagByte(m_device, "ConfigFlagsArray", 1);
    if ((flags & kBlockingFlags) != 0 && (flags & kBlockingTogether) != 0) {
        Tell(DiagLibraryText("sDG26"));
        return false;
    }
    return true;
}

void DiagnosticsPageModel::RunSignature() {
    const bool option = (DiagByte(m_device, "OptionConfig", 0) & kSignatureOption) != 0;
    if (Online()) {
        if (option) {
            m_device.SetNumber("Speed Level",
                               static_cast<int>(m_entries[0] * kSignatureLevelFactor));
            const auto readBack = static_cast<int>(m_device.Number("Speed Level"));
            if (readBack <= kMinSpeedLevel || readBack > kMaxSpeedLevel) {
                Tell(DiagLibraryText("sDG2"));
                return;
            }
        } else {
            m_entries[0] = static_cast<float>(kSignatureLevelFactor);
        }
        if (!Ask(DiagLibraryText("sCMON1b"), MB_OKCANCEL, IDOK)) {
            return;
        }
        DiagTestRequest request;
        request.task = option ? DiagTestTask::StandardSignature : DiagTestTask::ResponseTest;
        request.completeText = option ? "Std. Signature Complete" : "Response Test Complete";
        request.failedText = option ? "Std. Signature Failed" : "Response Test Failed";
        request.speedLevel = static_cast<int>(m_entries[0] * kSignatureLevelFactor);
        if (!m_host.RunTest(request)) {
            return;
        }
    }
    m_dataKind = DiagDataKind::StandardSignature;
    m_dataShown = true;
    LoadAndShowSignature();
}

bool DiagnosticsPageModel::StepParametersValid() {
    const float start = m_entries[0];
    const float end = m_entries[1];
    const float span = std::fabs(end - start);
    const float time = m_entries[2];
    const float step = m_entries[3];
    const auto rate = static_cast<int>(m_entries[4]);
    if (Outside(start, kLowerPositionLimit, kUpperPositionLimit) ||
        Outside(end, kLowerPositionLimit, kUpperPositionLimit)) {
        Tell(StringPrintf("Start and End positions must be between %d%% and %d%%",
                    static_cast<int>(kLowerPositionLimit), static_cast<int>(kUpperPositionLimit)));
        return false;
    }
    if (step < 0.0F || step > span) {
        Tell(DiagLibraryText("s2DG2"));
        return false;
    }
    if (span < kMinPositionSpan) {
        Tell(DiagLibraryText("sDG25"));
        return false;
    }
    if (Outside(time, 1.0F, static_cast<float>(kMaxStepTime))) {
        Tell(StringPrintf(DiagLibraryText("s2DG3").c_str(), kMaxStepTime));
        return false;
    }
    if (rate < kMinSampleRate || rate > kMaxSampleRate) {
        Tell("The Sample Rate must be between 2 and 20");
        return false;
    }
    if (rate * static_cast<int>(time) > kMaxSamples) {
        Tell("The total samples (Time * SampleRate) exceeds 400.");
        return false;
    }
    return true;
}

bool DiagnosticsPageModel::LoadOfflineRecord(const char* kind) {
    const std::optional<DiagCurveSet> record = m_dialogs.PickOfflineRecord(kind);
    if (record) {
        Diagnostics().diagCurves = *record;
    }
    return record.has_value();
}

void DiagnosticsPageModel::RunStep() {
    if (!DeviceAllowsTest()) {
        return;
    }
    m_lastStart = m_entries[0];
    m_lastEnd = m_entries[1];
    m_lastTime = m_entries[2];
    m_lastSampleRate = static_cast<int>(m_entries[4]);
    m_lastStepSize = m_entries[3];
    if (!Online()) {
        if (!LoadOfflineRecord("STEP")) {
            return;
        }
    } else {
        if (!StepParametersValid() || !Ask(DiagLibraryText("sCMON1b"), MB_OKCANCEL, IDOK)) {
            return;
        }
        Diagnostics().diagCurves = {};
        DiagTestRequest request;
        request.task = DiagTestTask::StepResponse;
        request.completeText = "Signature Complete";
        request.failedText = "Signature Failed";
        request.start = m_lastStart;
        request.end = m_lastEnd;
        request.stepSize = m_lastStepSize;
        request.time = static_cast<int>(m_lastTime);
        request.sampleRate = m_lastSampleRate;
        request.direction = m_direction;
        if (!m_host.RunTest(request)) {
            Diagnostics().diagCurves = {};
            return;
        }
    }
    ShowAnalysed(kStepKind, "sDG17", "sDG16", m_lastStart, m_lastEnd);
}

void DiagnosticsPageModel::RunRamp() {
    m_lastStart = m_entries[0];
    m_lastEnd = m_entries[1];
    m_lastRampLength = m_entries[2];
    if (!Online()) {
        if (!LoadOfflineRecord("SIG-POS")) {
            return;
        }
    } else {
        if (Outside(m_lastStart, kMinSignal, kMaxSignal) ||
            Outside(m_lastEnd, kMinSignal, kMaxSignal)) {
            Tell(DiagLibraryText("sDG14"));
            return;
        }
        if (Outside(m_lastRampLength, kMinRampLength, kMaxRampLength)) {
            Tell(DiagLibraryText("sDG27"));
            return;
        }
        if (!Ask(DiagLibraryText("sCMON1b"), MB_OKCANCEL, IDOK)) {
            return;
        }
        DiagTestRequest request;
        request.task = DiagTestTask::RampTest;
        request.completeText = "Signature Complete";
        request.failedText = "Signature Failed";
        request.start = m_lastStart;
        request.end = m_lastEnd;
        request.rampLength = m_lastRampLength;
        m_host.SetRefreshTimer(false);
        const bool done = m_host.RunTest(request);
        m_host.SetRefreshTimer(true);
        if (!done) {
            return;
        }
    }
    ShowAnalysed(kRampKind, "sDG20", "sDG19", m_lastStart, m_lastEnd);
}

void DiagnosticsPageModel::ShowAnalysed(int kind, const char* xTitle, const char* yTitle,
                                        float low, float high) {
    m_dataKind = static_cast<DiagDataKind>(kind);
    m_dataShown = true;
    CSignatureAnalysis analysis(kind);
    analysis.SetRange(low, high);
    std::vector<float> output;
    if (analysis.Analyze(output, low, high) == CSignatureAnalysis::kDone) {
        m_results = analysis.ResultText();
    }
    m_dialogs.ShowGraph(GraphRequest(xTitle, yTitle));
}

std::string DiagnosticsPageModel::PressureTitle(int unitsCode, std::string* unitText) {
    const std::string unit = kv::devframework::FormatUnitsCode(static_cast<std::uint8_t>(unitsCode));
    if (unitText != nullptr) {
        *unitText = unit;
    }
    return PressureAxisTitle(unit);
}

DiagGraphRequest DiagnosticsPageModel::GraphRequest(const char* xTitle, const char* yTitle) {
    DiagGraphRequest request;
    request.date = m_testDate;
    request.pressureUnitsCode = m_pressureUnitsCode;
    request.kind = static_cast<int>(m_dataKind);
    if (xTitle != nullptr) {
        request.xTitle = DiagLibraryText(xTitle);
        request.yTitle = DiagLibraryText(yTitle);
    }
    return request;
}

DiagCurveSet DiagnosticsPageModel::SignatureCurvesFromBytes() {
    const DiagnosticsContext& context = Diagnostics().context;
    // The whole 16-bit scaled spring range counts; a first byte alone would cut it at 255.
    const auto count = [&](const char* name) {
        return static_cast<float>(m_device.Number(name)) * context.springRangeScale +
               context.springRangeOffset;
    };
    const float lower = count("Scaled Lower Spring Range");
    const float upper = count("Scaled Upper Spring Range");
    return SignatureCurves(context.signatureIn, lower, upper);
}

std::optional<DiagCurveSet> DiagnosticsPageModel::ReadSignatureCurves(int curve) {
    DiagnosticsContext& context = Diagnostics().context;
    m_device.SetNumber("Curve Select", curve);
    if (Online()) {
        const double speedLevel = m_device.Number("Speed Level");
        const int status = m_device.Send(192);
        m_device.SetNumber("Speed Level", speedLevel);
        if (status != 1) {
            return std::nullopt;  // the buffer still holds an earlier signature
        }
        if (curve == 0) {
            Diagnostics().lastSignatureRead = context.signatureIn;
        }
    } else if (curve > 0) {
        const OfflineSignature& kept =
            curve == 1 ? context.offlineSignature : context.offlineBaselineSignature;
        context.signatureIn = kept.bytes;
        m_device.SetNumber("Scaled Lower Spring Range", kept.lowerSpringRangeScaled);
        m_device.SetNumber("Scaled Upper Spring Range", kept.upperSpringRangeScaled);
    }
    return SignatureCurvesFromBytes();
}

void DiagnosticsPageModel::LoadAndShowSignature() {
    Diagnostics().diagCurves = {};
    if (Online()) {
        (void)m_device.Send(191);
    }
    if ((DiagByte(m_device, "OptionConfig", 0) & kSignatureOption) == 0) {
        return;
    }
    const std::optional<DiagCurveSet> curves = ReadSignatureCurves(0);
    if (!curves) {
        return;
    }
    Diagnostics().diagCurves = *curves;
    DiagGraphRequest request = GraphRequest(nullptr, nullptr);
    request.xTitle = PressureTitle(m_pressureUnitsCode, &request.unitText);
    request.yTitle = DiagLibraryText("sDG16");
    m_dialogs.ShowGraph(request);
}

void DiagnosticsPageModel::ShowCounters() {
    const auto whole = [this](const char* name) {
        return static_cast<long>(m_device.Number(name));
    };
    const auto text = [](long value) { return StringPrintf("%d", static_cast<int>(value)); };
    m_counters = {text(whole("Total Travel")), text(whole("Number of Cycles")),
                  text(whole("Time Open") / kSecondsPerHour),
                  text(whole("Time Closed") / kSecondsPerHour),
                  text(whole("Time Near") / kSecondsPerHour)};
}

void DiagnosticsPageModel::ReadCounters() {
    if (m_device.Send(139) == 1) {
        ShowCounters();
    }
}

void DiagnosticsPageModel::OnResetContinuousDiagnostics() {
    if (!Ask(DiagLibraryText("sCL5_49b"), MB_OKCANCEL, IDOK)) {
        return;
    }
    (void)m_device.Send(140);
    (void)m_device.Send(139);
    ShowCounters();
}

void DiagnosticsPageModel::OnSaveAs(int curve) {
    m_device.SetNumber("Curve Select", curve);
    (void)m_device.Send(184);
}

void DiagnosticsPageModel::OnViewDiagnosticGraph() {
    const int kind = static_cast<int>(m_dataKind);
    if (kind == kStandardKind) {
        LoadAndShowSignature();
    } else if (kind == kStepKind) {
        m_dialogs.ShowGraph(GraphRequest("sDG17", "sDG16"));
    } else if (kind == kRampKind) {
        m_dialogs.ShowGraph(GraphRequest("sDG20", "sDG19"));
    } else if (kind == kExtendedKind || kind == kGraphOnlyKind) {
        DiagGraphRequest request = GraphRequest(nullptr, nullptr);
        request.xTitle = PressureTitle(m_pressureUnitsCode, &request.unitText);
        request.yTitle = DiagLibraryText("sDG16");
        const auto raw = static_cast<int>(m_device.Number("Speed Level"));
        if (kind == kGraphOnlyKind) {
            request.speedLevel = raw;
        } else {
            const std::uint8_t option = DiagByte(m_device, "OptionConfig", 1);
            request.doubleActing =
                Online() ? (option & kSingleActingBit) == 0 : m_offlineDoubleActing;
            const bool newer = Firmware() >= kExtSignatureFirmware;
            request.speedLevel = newer ? raw >> 3 : raw >> 2;
            request.speedValue =
                static_cast<float>(raw) * (newer ? kExtendedSpeedFactor : kStandardSpeedFactor);
            request.rangeLow = std::min(m_lastStart, m_lastEnd);
            request.rangeHigh = std::max(m_lastStart, m_lastEnd);
        }
        m_dialogs.ShowGraph(request);
    }
}

void DiagnosticsPageModel::OnViewSavedDiag() {
    DiagGraphRequest request;
    request.showCurrent = false;
    request.pressureUnitsCode = static_cast<int>(m_device.Number("Pressure Units"));
    request.xTitle = PressureTitle(request.pressureUnitsCode, &request.unitText);
    request.yTitle = DiagLibraryText("sDG16");
    m_dialogs.ShowGraph(request);
}

bool DiagnosticsPageModel::AppendRecord(DgnFile& file, const char* kindText, float speed) {
    const DiagDataFileOptions& options = *m_fileOptions;
    const bool signature = m_dataKind == DiagDataKind::StandardSignature;
    DgnRecordValues record;
    record.kindText = kindText;
    record.speed = speed;
    record.dataKind = m_dataKind;
    record.supplyPressure = static_cast<float>(m_device.Number("Supply Pressure"));
    record.pressureUnits = m_pressureUnitsCode;
    if (options.supplyInDataUnit) {
        const int deviceUnits = static_cast<int>(m_device.Number("Pressure Units"));
        if (signature) {
            record.pressureUnits = deviceUnits;
        } else if (Online()) {
            record.supplyPressure = ConvertPressure(record.supplyPressure, deviceUnits,
                                                    m_pressureUnitsCode, options.curves);
        }
    }
    if (signature && options.signatureResults) {
        record.signatureResults = options.signatureResults();
    }
    const std::vector<std::uint8_t> option = m_device.Bytes("OptionConfig");
    record.optionConfig1 = option.size() > 1 ? option[1] : 0;
    record.step = {m_lastStart, m_lastEnd, m_lastTime, m_lastSampleRate, m_lastStepSize};
    record.ramp = {m_lastStart, m_lastEnd, m_lastRampLength};
    record.extStartPosition = static_cast<float>(m_device.Number("EXT Start Position"));
    record.extStopPosition = static_cast<float>(m_device.Number("EXT Stop Position"));
    const std::tm at = options.recordAtTestTime ? m_testTime : m_now();
    // The header line and the value lines go in at once: a failed write leaves no half record.
    const std::string lines = FormatRecordHeader(record, at, options.generation) +
                              FormatCurveColumns(Diagnostics().diagSaveCurves);
    if (!file.Append(lines)) {
        Tell(DgnWriteFailureText(errno));
        return false;
    }
    return true;
}

void DiagnosticsPageModel::SaveSignatures(DgnFile& file) {
    const std::optional<SignatureSaveChoice> choice = m_dialogs.ChooseSignatures();
    if (!choice) {
        return;
    }
    const auto standardSpeed = [this] {
        return static_cast<float>(m_device.Number("Speed Level")) * kStandardSpeedFactor;
    };
    if (choice->current && !AppendRecord(file, "SIG-C   ", standardSpeed())) {
        return;
    }
    struct Stored {
        bool wanted;
        const char* kindText;
        const char* name;
    };
    const std::array<Stored, 2> stored{
        {{choice->saved, "SIG-S   ", "saved ('Last')"}, {choice->factory, "SIG-F   ", "baseline"}}};
    for (int curve = 1; curve <= 2; ++curve) {
        const Stored& kept = stored.at(static_cast<std::size_t>(curve - 1));
        if (!kept.wanted) {
            continue;
        }
        Diagnostics().diagSaveCurves = {};
        const std::optional<DiagCurveSet> curves = m_fileOptions->storedSignature
                                                       ? m_fileOptions->storedSignature(curve)
                                                       : ReadSignatureCurves(curve);
        if (!curves) {
            Tell(
                StringPrintf("The %s signature could not be read from the device;\r\nits record "
                             "was not written to the file.",
                             kept.name));
            continue;
        }
        Diagnostics().diagSaveCurves = *curves;
        if (!AppendRecord(file, kept.kindText, standardSpeed())) {
            return;
        }
    }
}

void DiagnosticsPageModel::OnSaveDiagnosticData() {
    const DiagDataFileOptions& options = *m_fileOptions;
    if (options.prepare) {
        options.prepare();
    }
    Diagnostics().diagSaveCurves = Diagnostics().diagCurves;
    long deviceNumber = 0;
    if (options.deviceNumber) {
        deviceNumber = options.deviceNumber();
    } else {
        const std::vector<std::uint8_t> id = m_device.Bytes("DeviceID");
        deviceNumber = id.empty() ? 0 : id[0];
    }
    const std::string tag = m_device.Text("Tag");
    DgnFile file;
    std::string path;
    std::string fileTag;
    if (OpenDiagnosticDataFile(file, true, m_dialogs.DataFileChooser(), path, fileTag, tag,
                               deviceNumber, options.generation) == 0) {
        return;
    }
    const int kind = static_cast<int>(m_dataKind);
    if (kind == kStepKind) {
        (void)AppendRecord(file, "STEP    ", 0.0F);
    } else if (kind == kRampKind) {
        (void)AppendRecord(file, "SIG-POS ", 0.0F);
    } else if (kind == kExtendedKind) {
        (void)AppendRecord(
            file, "SIG-EXT ",
            DgnRecordSpeed(m_dataKind, static_cast<float>(m_device.Number("Speed Level")),
                           Firmware()));
    } else if (kind == kStandardKind) {
        SaveSignatures(file);
    }
    file.Close();
}

void DiagnosticsPageModel::OnParam3Setup() {
    m_dialogs.EditExtendedPreference();
    if (m_choice == DiagTestChoice::ExtendedSignature) {
        m_labels[2] = SpeedLabel(true);
    }
}

std::vector<DiagMenuItem> DiagnosticsPageModel::ContextMenu() {
    std::vector<DiagMenuItem> menu{
        {kViewGraph, DiagLibraryText("sCL5_47")},
        {kSaveData, DiagLibraryText("sCL5_48")},
        {},
        {kSaveAsLast, DiagLibraryText("sCL5_48b")},
        {kSaveAsBaseline, DiagLibraryText("sCL5_48c")},
        {},
        {kResetCounters, DiagLibraryText("sCL5_49")},
        {},
        {kParam3Setup, "Extended Signature Preference"},
        {kDetachTrend, DiagLibraryText("sCL5_28")},
        {kHelp, DiagLibraryText("sCL5_23")},
    };
    const auto grey = [&menu](int id) {
        for (DiagMenuItem& item : menu) {
            if (item.id == id) {
                item.enabled = false;
            }
        }
    };
    const int level = Diagnostics().context.userLevel;
    if (m_enabled) {
        if (level < 4) {
            grey(kSaveData);
            grey(kSaveAsLast);
        }
        if (level < 9) {
            grey(kSaveAsBaseline);
            grey(kResetCounters);
        }
        const int kind = static_cast<int>(m_dataKind);
        if (kind <= 0) {
            grey(kViewGraph);
            grey(kSaveData);
        }
        const bool option = (DiagByte(m_device, "OptionConfig", 0) & kSignatureOption) != 0;
        if (kind == kStandardKind && !option) {
            grey(kViewGraph);
            grey(kSaveData);
        }
        if (!(kind == kStandardKind && option)) {
            grey(kSaveAsLast);
            grey(kSaveAsBaseline);
        }
    } else {
        for (int id : {kViewGraph, kSaveData, kSaveAsLast, kSaveAsBaseline, kResetCounters}) {
            grey(id);
        }
    }
    if (level < 3 || Firmware() < kExtSignatureFirmware) {
        grey(kParam3Setup);
    }
    if (m_host.TrendDetached()) {
        grey(kDetachTrend);
    }
    return menu;
}

}  // namespace kv::appkit
