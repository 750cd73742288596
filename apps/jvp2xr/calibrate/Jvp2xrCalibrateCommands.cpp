#include "calibrate/Jvp2xrCalibrateCommands.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "calibrate/Jvp2xrCalibrateModel.h"
#include "calibrate/Jvp2xrCalibrateWire.h"
#include "calibrate/Jvp2xrSupplyRange.h"
#include "helpers/Jvp2xrBound.h"
#include "helpers/Jvp2xrCommandRules.h"
#include "helpers/NumericEntry.h"
#include "helpers/UnitsCode.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/Jvp2xrHartCommands.h"
#include "monitor/Jvp2xrMonitorModel.h"
#include "monitor/MonitorDisplay.h"
#include "positioner/OpenStopEntry.h"
#include "setup/SetupMeasurements.h"
#include "sheet/Jvp2xrSheet.h"

namespace kv::jvp2xr {

namespace {

// "Type" of 155.
constexpr std::uint8_t kCalSetpointValue = 1;
constexpr std::uint8_t kCalSetpointClosed = 2;
constexpr std::uint8_t kCalSetpointOpen = 3;
constexpr float kClosedSetpoint = 0.0F;
constexpr float kOpenSetpoint = 100.0F;
constexpr float kMidTravel = 50.0F;
constexpr float kSetpointLow = -5.0F;
constexpr float kSetpointHigh = 160.0F;
constexpr auto kStrokePause = std::chrono::milliseconds{500};
constexpr auto kStopSettle = std::chrono::milliseconds{1000};

constexpr std::uint8_t kStopFaultBit = 0x01;   // "FaultCode4" bit 0

constexpr int kFullOpenStop = 100;

constexpr double kSignalLowMin = 3.5, kSignalLowMax = 8.0;
constexpr double kSignalHighMin = 16.0, kSignalHighMax = 21.0;
constexpr int kRawLowMin = 3000, kRawLowMax = 8500;
constexpr int kRawHighMin = 15500, kRawHighMax = 21500;
// "Sensor" and "Type" of 185.
constexpr std::uint8_t kSignalSensor = 0;
constexpr std::uint8_t kCalPressureSensors = 1;
constexpr std::uint8_t kLowPoint = 0;
constexpr std::uint8_t kHighPoint = 1;

constexpr int kI_Low = 5;
constexpr int kAggressivenessLimit = 9;
constexpr int kBetaTooHigh = 10;

struct PressureZero {
    double limit, tolerance;
};
constexpr PressureZero kZeroBar{0.6, 0.20685};
constexpr PressureZero kZeroKpa{60.0, 20.685};
constexpr PressureZero kZeroPsi{9.0, 3.0};

constexpr char kAggressivenessPrompt[] = "Aggressiveness(-9 to +9, 0: Natural):";
constexpr char kMidScalePrompt[] = "Enter Valve Setpoint";
constexpr char kStrokePrompt[] = "This command will stroke the valve.\r\nContinue?";
constexpr char kClosedPrompt[] = "When the valve is fully closed click OK";
constexpr char kOpenPrompt[] = "When the valve is fully open click OK";
constexpr char kOpenStopNot100[] =
    "The current setting of Open Stop Adjustment is not 100%. \r\nYou may need to modify its "
    "setting.";
constexpr char kPressureQuestion[] =
    "This operation will change zero calibration of all available\r\npressure sensors.\r\n\r\n"
    "Before calibrating, the air must be turned off.  And all \r\npressures must be "
    "vented.\r\n\r\nClick Yes to perform calibration when you are ready...\r\n ";
constexpr char kPressureFailed[] =
    "Calibration failed. \r\n\r\nA pressure sensor may not be in proper range (-3 psi to +3 "
    "psi).\r\nPlease check and try again.\r\n\r\n%s%s%s%s";
constexpr char kBumplessWarning[] =
    "Warning: Orlent has detected that Bumpless is enable. Orlent will temporarily disable "
    "bumpless transfer.\r\nDo you wish to continue?";

int AskCalibrate(const std::string& text, unsigned type) {
    return kv::platform::GetNotifier().MessageBox(text, kProgramTitle, type);
}

void TellCalibrate(const std::string& text, unsigned type = MB_OK) {
    (void)AskCalibrate(text, type);
}

std::string CalibrateRcString(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

bool Confirm(const std::string& text) {
    return AskCalibrate(text, MB_OKCANCEL) == IDOK;
}

std::string UnitName() {
    return kv::devframework::FormatUnitsCode(BoundByte("PresUnits"));
}

const PressureZero& PressureZeroOfUnit() {
    const std::uint8_t unit = BoundByte("PresUnits");
    return unit == kPresUnitBar ? kZeroBar : unit == kPresUnitKpa ? kZeroKpa : kZeroPsi;
}

void SetSetpoint(std::uint8_t type, float setpoint) {
    SetBound<std::uint8_t>("Type", type);
    SetBound("Setpoint", setpoint);
}

bool Within(double value, double low, double high) {
    return value >= low && value <= high;
}

}  // namespace

bool calwire::SendTaken(int command, bool errorBox) {
    CmdCtrlBlock block(1, errorBox ? 1 : 0);
    Jvp2xrMonitorModel::Send(command, block);
    return block.IsResponseOk();
}

Jvp2xrCalibrateCommands::Jvp2xrCalibrateCommands(Jvp2xrCalibrateModel& model,
                                                 CalibrateDialogs dialogs)
    : kv::appkit::CalibrateProcedures(kProgramTitle),
      m_model(model),
      m_dialogs(std::move(dialogs)) {}

bool Jvp2xrCalibrateCommands::MarginalPower() const {
    if (Monitor().marginalPower != 0) {
        TellCalibrate(kMarginalPowerText);
        return true;
    }
    return false;
}

void Jvp2xrCalibrateCommands::OnRunFindStops() {
    if (m_runner == nullptr) {
        TellCalibrate(std::string("Run Find Stops is ") + kNotAvailableYet, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (MarginalPower() || !Confirm(CalibrateRcString("sCMON1b"))) {
        return;
    }
    m_model.OnDestroy();
    (void)RunProcedure(kFindStopsTask,
                       {"Position Calibration", "Find Stops Complete", "Find Stops Failed", 0.0});
    CalibrateEntries entries = m_model.Entries();
    entries.openStop = kv::hartcmds::StringPrintf("%0.1f", Bound<float>("OpenStopPercentage"));
    m_model.TakeEntries(entries);
    m_model.OnSetActive();
}

bool Jvp2xrCalibrateCommands::AcceptStop(bool high) {
    const bool airToOpen = (BoundByte("ConfigFlags1") & calwire::kAirToOpenBit) != 0;
    SetBound<std::uint8_t>("StopLowHighFlag", high == airToOpen ? 1 : 0);
    if (!calwire::SendTaken(calwire::kAcceptStop)) {
        TellCalibrate(kManualFindStopsFailed);
        return false;
    }
    kv::platform::Sleep(kStopSettle);
    if (!calwire::SendTaken(calwire::kReadStatus) || (BoundByte("FaultCode4") & kStopFaultBit) != 0) {
        TellCalibrate(kManualFindStopsFailed);
        return false;
    }
    return true;
}

bool Jvp2xrCalibrateCommands::MoveToStop(bool open) {
    SetSetpoint(open ? kCalSetpointOpen : kCalSetpointClosed, open ? kOpenSetpoint : kClosedSetpoint);
    if (!calwire::SendTaken(cmd::kWriteSetpoint)) {
        TellCalibrate(kManualFindStopsFailed);
        return false;
    }
    return true;
}

void Jvp2xrCalibrateCommands::OnManualFindStops() {
    if (MarginalPower() || !m_dialogs.prompt(kStrokePrompt)) {
        return;
    }
    if (!MoveToStop(false) || !m_dialogs.prompt(kClosedPrompt) || !AcceptStop(false) ||
        !MoveToStop(true) || !m_dialogs.prompt(kOpenPrompt) || !AcceptStop(true)) {
        return;
    }
    if (calwire::SendTaken(calwire::kReadOpenStop) &&
        static_cast<int>(Bound<float>("OpenStopPercentage") + 0.5F) != kFullOpenStop) {
        TellCalibrate(kOpenStopNot100);
    }
}

void Jvp2xrCalibrateCommands::OnOpenStopAdjustment() {
    if (!m_model.ReadEntries()) {
        return;
    }
    const auto entry = kv::appkit::ParseOpenStopEntry(m_model.Entries().openStop);
    if (const auto* refusal = std::get_if<kv::appkit::OpenStopRefusal>(&entry)) {
        TellCalibrate(refusal->message);
        return;
    }
    SetBound("OpenStopPercentage", std::get<float>(entry));
    TellCalibrate(calwire::SendTaken(calwire::kSetOpenStop) ? kOpenStopSetText : kOpenStopFailedText);
}

std::optional<double> Jvp2xrCalibrateCommands::SupplyPressure() {
    const SupplyRange& range = SupplyRangeOf(BoundByte("PresUnits"));
    if ((BoundByte("OptionConfig") & calwire::kSupplySensorBit) != 0) {
        const bool read = calwire::SendTaken(calwire::kReadPressures, false);
        const double measured = Bound<float>("Pres3");
        return read && Within(measured, range.low, range.high) ? measured : range.preset;
    }
    const std::optional<double> entered = m_dialogs.inputValue(
        kv::hartcmds::StringPrintf("%s (%s)", CalibrateRcString("sCL5_79").c_str(), UnitName().c_str()),
        range.preset, false);
    if (!entered) {
        return std::nullopt;
    }
    if (!Within(*entered, range.low, range.high)) {
        TellCalibrate(kv::hartcmds::StringPrintf(range.message, range.low, range.high, UnitName().c_str()));
        return std::nullopt;
    }
    return entered;
}

void Jvp2xrCalibrateCommands::OnRunAutoTune() {
    if (m_runner == nullptr) {
        TellCalibrate(std::string("Run Auto Tune is ") + kNotAvailableYet, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (!m_model.ReadEntries()) {
        return;
    }
    if (SoftwareLimitStopsActive(BoundByte("ConfigFlags2"))) {
        TellCalibrate(kSoftwareLimitsText);
        return;
    }
    if (Bound<std::int16_t>("I") < kI_Low &&
        kv::platform::GetNotifier().MessageBox(CalibrateRcString("sCL2_19"), "", MB_OKCANCEL) != IDOK) {
        return;
    }
    if (!Confirm(CalibrateRcString("sCMON1b"))) {
        return;
    }
    const std::optional<double> supply = SupplyPressure();
    if (!supply) {
        return;
    }
    SetBound("SupplyPres", static_cast<float>(*supply));
    const std::optional<double> aggressiveness = m_dialogs.inputValue(
        kAggressivenessPrompt, static_cast<std::int8_t>(BoundByte("Aggressiveness")), true);
    if (!aggressiveness) {
        return;
    }
    const int clamped = std::clamp(static_cast<int>(*aggressiveness), -kAggressivenessLimit,
                                   kAggressivenessLimit);
    SetBound<std::int8_t>("Aggressiveness", static_cast<std::int8_t>(clamped));
    SetBound<std::uint8_t>("TuneParameter1", 0);
    SetBound<std::int16_t>("TuneParameter2", 0);
    SetBound<std::uint32_t>("TuneParameter3", 0);
    SetBound<std::uint32_t>("TuneParameter4", 0);
    m_model.OnDestroy();
    const kv::appkit::TuningValues remembered = m_model.Values();
    Monitor().setpointPercent = kMidTravel;
    SetSetpoint(kCalSetpointValue, kMidTravel);
    (void)calwire::SendTaken(cmd::kWriteSetpoint);
    const kv::appkit::TaskRun run = RunProcedure(
        kAutoTuneTask, {"Automatic PID Tuning", "Autotune Complete", "Autotune Failed", *supply});
    m_model.OnSetActive();
    AfterAutoTune(run, remembered.beta, remembered.strokeTime, remembered.direction);
}

kv::appkit::TaskRun Jvp2xrCalibrateCommands::RunProcedure(int task, const CalibrateRun& run) {
    // The page's update timer was stopped for the run: a run that throws starts it again.
    try {
        return m_runner->Run(task, run);
    } catch (...) {
        m_model.OnSetActive();
        throw;
    }
}

void Jvp2xrCalibrateCommands::AfterAutoTune(const kv::appkit::TaskRun& run, int beta,
                                            int strokeTime, int direction) {
    if (kv::appkit::LeavesDeviceAlone(run.end)) {
        return;
    }
    // Without the server's box: a line lost after the run is told once, below.
    if (!calwire::SendTaken(calwire::kReadPid, false)) {
        // Nothing read back: writing the bound values would put stale ones over the tuning.
        TellCalibrate(kv::appkit::kTunedValuesNotRead, MB_OK | MB_ICONWARNING);
        return;
    }
    PostProcessCommandData(calwire::kReadPid);
    if (run.result != IDOK) {
        // A failed run has written what the device should keep, a stopped tuning the values
        // from before it: the page's values would undo it, so the page shows what the device
        // holds.
        m_model.LoadTuningValues();
        return;
    }
    if (Bound<std::int16_t>("Beta") >= kBetaTooHigh) {
        SetBound<std::int16_t>("Beta", static_cast<std::int16_t>(beta));
        Jvp2xr().boundValues.Damping =
            static_cast<std::uint16_t>(kv::appkit::EncodeDamping(strokeTime, direction));
    }
    // The page shows what the device now holds, the stroke time decoded with its direction.
    m_model.LoadTuningValues();
    if (!m_model.WriteTuning()) {
        TellCalibrate(kv::appkit::kTunedValuesNotWritten, MB_OK | MB_ICONWARNING);
    }
}

void Jvp2xrCalibrateCommands::StrokeTo(bool open) {
    SetSetpoint(open ? kCalSetpointOpen : kCalSetpointClosed,
                open ? kOpenSetpoint : kClosedSetpoint);
    (void)calwire::SendTaken(cmd::kWriteSetpoint);
    kv::platform::Sleep(kStrokePause);
    (void)calwire::SendTaken(cmd::kReadSetpoints);
    PostProcessCommandData(cmd::kReadSetpoints);
}

bool Jvp2xrCalibrateCommands::SendCommand(int command) {
    return calwire::SendTaken(command);
}

void Jvp2xrCalibrateCommands::OnSetMidScale() {
    const std::optional<double> value = m_dialogs.inputValue(kMidScalePrompt, 0.0, false);
    if (!value) {
        return;
    }
    if (std::isnan(*value) || *value < kSetpointLow || *value > kSetpointHigh) {
        TellCalibrate(CalibrateRcString("sQ2MON8"));
        return;
    }
    SetSetpoint(kCalSetpointValue, static_cast<float>(*value));
    if (calwire::SendTaken(cmd::kWriteSetpoint)) {
        Monitor().setpointPercent = static_cast<float>(*value);
    }
}

void Jvp2xrCalibrateCommands::OnHotSwap() {
    const std::optional<kv::appkit::HotSwapValues> values = m_dialogs.hotSwap();
    if (!values) {
        return;
    }
    SetBound("Rotation", values->rotation);
    SetBound<std::uint8_t>("Dir", values->direction);
    SetBound("ActualPosition", values->position);
    SetBound("OpenStopPercentage", values->openStop);
    (void)calwire::SendTaken(calwire::kReplaceStops);
}

void Jvp2xrCalibrateCommands::OnCalibSignal() {
    if (!Confirm(CalibrateRcString("sCL5_85"))) {
        return;
    }
    const std::optional<SignalCalibrationEntry> entry = m_dialogs.signalEntry();
    if (!entry || !m_model.ReadEntries()) {
        return;
    }
    const double low = entry->high ? kSignalHighMin : kSignalLowMin;
    const double high = entry->high ? kSignalHighMax : kSignalLowMax;
    if (!Within(entry->value, low, high)) {
        TellCalibrate(CalibrateRcString(entry->high ? "sSIG10" : "sSIG6"));
        return;
    }
    if (!calwire::SendTaken(calwire::kReadRawData)) {
        return;
    }
    const int raw = Bound<std::int16_t>("RawSignal");
    const bool rawOk = entry->high ? Within(raw, kRawHighMin, kRawHighMax)
                                   : Within(raw, kRawLowMin, kRawLowMax);
    if (!rawOk) {
        TellCalibrate(CalibrateRcString("sSIG8"));
        return;
    }
    SetBound("CalValue", static_cast<float>(entry->value));
    SetBound<std::uint8_t>("Sensor", kSignalSensor);
    SetBound<std::uint8_t>("Type", entry->high ? kHighPoint : kLowPoint);
    TellCalibrate(calwire::SendTaken(calwire::kCalibrate) ? CalibrateRcString("sCL5_84") : std::string(kCalibrationFailed));
}

void Jvp2xrCalibrateCommands::OnCalibPressure() {
    if (AskCalibrate(kPressureQuestion, MB_YESNO | MB_ICONINFORMATION) != IDYES || !m_model.ReadEntries()) {
        return;
    }
    const PressureZero& zero = PressureZeroOfUnit();
    constexpr double kPressureValue = 0.0;
    if (!Within(kPressureValue, 0.0, zero.limit)) {
        TellCalibrate(kv::hartcmds::StringPrintf(CalibrateRcString("sSIG15").c_str(), UnitName().c_str(), zero.limit));
        return;
    }
    SetBound<std::uint8_t>("Sensor", kCalPressureSensors);
    SetBound("CalValue", static_cast<float>(kPressureValue));
    SetBound<std::uint8_t>("Type", kLowPoint);
    if (calwire::SendTaken(calwire::kCalibrate, false)) {
        TellCalibrate(CalibrateRcString("sCL5_84"));
        return;
    }
    (void)calwire::SendTaken(calwire::kReadPressures);
    const std::pair<const char*, const char*> pressures[] = {
        {"Pres1", "Actuator Pressure 1 = %.3f\r\n"},
        {"Pres2", "Actuator Pressure 2 = %.3f\r\n"},
        {"Pres3", "Supply Pressure = %.3f\r\n"},
        {"Pres4", "IP Pressure = %.3f\r\n"}};
    std::string lines[4];
    for (std::size_t n = 0; n < std::size(pressures); ++n) {
        const double value = Bound<float>(pressures[n].first);
        if (!Within(value, -zero.tolerance, zero.tolerance)) {
            lines[n] = kv::hartcmds::StringPrintf(pressures[n].second, value);
        }
    }
    TellCalibrate(kv::hartcmds::StringPrintf(kPressureFailed, lines[0].c_str(), lines[1].c_str(),
                                    lines[2].c_str(), lines[3].c_str()));
}

bool Jvp2xrCalibrateCommands::TakeTuningToApply() {
    if (!m_model.ValidateTuning()) {
        return false;
    }
    m_model.SetChanged(false);
    return m_model.IsTuningChanged();
}

bool Jvp2xrCalibrateCommands::StoreAndWriteTuning() {
    m_model.StoreTuningValues();
    return m_model.WriteTuning();
}

void Jvp2xrCalibrateCommands::OnAdvancedParameters() {
    (void)m_model.ReadEntries();
    const std::optional<kv::appkit::TuningValues> values =
        m_dialogs.advancedTuning(m_model.Values(), m_model.Editable());
    if (!values || !m_model.Editable()) {
        return;
    }
    kv::appkit::TuningValues& page = m_model.Values();
    page.deadZone = values->deadZone;
    page.beta = values->beta;
    page.positionCompensation = values->positionCompensation;
    page.boost = values->boost;
    page.strokeTime = values->strokeTime;
    page.direction = values->direction;
    m_model.UpdateApplyButton();
    if (m_model.Changed()) {
        TellCalibrate(kApplyReminder);
    }
}

void Jvp2xrCalibrateCommands::OnLiveTuningSetup() {
    m_dialogs.liveTuningSettings();
    m_model.OnSetActive();
}

void Jvp2xrCalibrateCommands::OnLiveTuning() {
    MonitorState& monitor = Monitor();
    if (monitor.modeCheckBusy) {
        return;
    }
    monitor.modeCheckBusy = true;
    const bool bumpless = (BoundByte("ConfigFlags1") & calwire::kBumplessBit) != 0;
    if (bumpless && AskCalibrate(kBumplessWarning, MB_YESNO | MB_ICONWARNING) != IDYES) {
        monitor.modeCheckBusy = false;
        return;
    }
    try {
        m_dialogs.liveTuningWizard(bumpless);
    } catch (...) {
        monitor.modeCheckBusy = false;
        throw;
    }
    CalibrateEntries entries = m_model.Entries();
    entries.d = Bound<std::int16_t>("D");
    entries.i = Bound<std::int16_t>("I");
    entries.p = Bound<std::int16_t>("P");
    entries.padj = Bound<std::int16_t>("PAdj");
    m_model.TakeEntries(entries);
    monitor.modeCheckBusy = false;
}

}  // namespace kv::jvp2xr
