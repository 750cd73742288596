#include "calibrate/Jvp2CalibrateCommands.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <variant>

#include "calibrate/Jvp2CalibrateModel.h"
#include "calibrate/Jvp2CalibrateWire.h"
#include "console/LibraryText.h"
#include "helpers/Jvp2Bound.h"
#include "helpers/Jvp2CommandData.h"
#include "helpers/NumericEntry.h"
#include "helpers/UnitsCode.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "positioner/CalibratePageSteps.h"
#include "positioner/OpenStopEntry.h"
#include "setup/SetupMeasurements.h"
#include "sheet/Jvp2Sheet.h"
#include "startup/Jvp2Globals.h"

namespace kv::jvp2 {

// Named, not anonymous: the library is built in unity batches.
namespace jvp2_calibrate_commands {

constexpr auto kStopSettle = std::chrono::milliseconds{1000};
constexpr std::uint8_t kStopFaultBit = 0x01;  // "FaultCode4" bit 0
constexpr std::uint8_t kClosedStop = 0;
constexpr std::uint8_t kOpenStop = 1;


constexpr float kSetpointLow = -20.0F;
constexpr float kSetpointHigh = 180.0F;
constexpr float kMidTravel = 50.0F;

constexpr std::uint8_t kLowLimitBit = 0x04;   // "ConfigFlags2" bit 2
constexpr std::uint8_t kHighLimitBit = 0x08;  // "ConfigFlags2" bit 3
constexpr float kLowLimitForTuning = 35.0F;
constexpr float kHighLimitForTuning = 65.0F;
constexpr int kSlowIntegral = 5;
constexpr std::uint8_t kSupplyAskedBit = 0x40;     // "OptionConfig" bit 6
constexpr std::uint8_t kSupplySensorFlag = 0x04;   // "ConfigFlags1" bit 2
constexpr unsigned kFirmwareWithSupplyOption = 10204;
// From firmware 1.2.2 a Beta of 10 or more, before it any damping, means the tuning left the
// page's Beta and damping to be put back.
constexpr int kTunedBetaTooHigh = 10;

constexpr std::uint8_t kUnitBar = 7;
constexpr std::uint8_t kUnitKpa = 12;

struct SignalEnd {
    float low, high;
    const char* message;
    int rawLow, rawHigh;
    const char* variable;
    int command;
};
constexpr SignalEnd kLowSignalEnd{3.5F, 8.0F, "sSIG6", 3000, 8500, "LowCalSignal",
                                  calwire::kCalibrateLowSignal};
constexpr SignalEnd kHighSignalEnd{16.0F, 21.0F, "sSIG10", 15500, 21500, "HighCalSignal",
                                   calwire::kCalibrateHighSignal};

struct PressureLimits {
    float low, high;
};
struct PressureUnitLimits {
    float supplyPreset;
    PressureLimits lowEnd, highEnd;
};
constexpr PressureUnitLimits kBarLimits{2.0F, {0.0F, 0.6F}, {0.7F, 8.0F}};
constexpr PressureUnitLimits kKpaLimits{200.0F, {0.0F, 60.0F}, {70.0F, 800.0F}};
constexpr PressureUnitLimits kPsiLimits{30.0F, {0.0F, 9.0F}, {10.0F, 120.0F}};
// A low point needs a vented sensor: its raw count ("Pres" / "PresSlope") at most this.
constexpr float kVentedPressureCounts = 4000.0F;

const PressureUnitLimits& LimitsOfUnit() {
    const auto unit = Bound<std::uint8_t>("PresUnits");
    return unit == kUnitBar ? kBarLimits : unit == kUnitKpa ? kKpaLimits : kPsiLimits;
}

std::string UnitName() {
    return kv::devframework::FormatUnitsCode(Bound<std::uint8_t>("PresUnits"));
}

std::string Rc(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

int Tell(const std::string& text, unsigned type = MB_OK, const char* caption = kProgramTitle) {
    return kv::platform::GetNotifier().MessageBox(text, caption, type);
}

bool Within(float value, float low, float high) {
    return value >= low && value <= high;
}

}  // namespace jvp2_calibrate_commands

namespace cc = jvp2_calibrate_commands;

Jvp2CalibrateCommands::Jvp2CalibrateCommands(Jvp2CalibrateModel& model,
                                             Jvp2CalibrateDialogs dialogs)
    : kv::appkit::CalibrateProcedures(kProgramTitle),
      m_model(model),
      m_dialogs(std::move(dialogs)) {}

bool Jvp2CalibrateCommands::OnCommand(int id) {
    using C = Jvp2CalibrateCommands;
    static const kv::appkit::CalibrateHandler<C> kHandlers[] = {
        {kCalRunFindStops, &C::OnRunFindStops},
        {kCalManualFindStops, &C::OnManualFindStops},
        {kCalOpenStopAdjustment, &C::OnOpenStopAdjustment},
        {kCalRunAutoTune, &C::OnRunAutoTune},
        {kCalFullOpen, &C::OnFullOpen},
        {kCalFullClosed, &C::OnFullClosed},
        {kCalSetMidScale, &C::OnSetMidScale},
        {kCalResetToFactory, &C::OnResetToFactory},
        {kCalHotSwap, &C::OnHotSwap},
    };
    return kv::appkit::RunCalibrateHandler<C>(*this, id, kHandlers);
}

kv::appkit::TaskRun Jvp2CalibrateCommands::RunProcedure(const Jvp2CalibrateRun& run) {
    struct TimerBack {
        Jvp2CalibrateModel& model;
        ~TimerBack() { model.OnTimerRestart(); }
    } const timerBack{m_model};
    return m_runner->Run(run);
}

void Jvp2CalibrateCommands::OnRunFindStops() {
    if (m_runner == nullptr) {
        cc::Tell(std::string("Run Find Stops is ") + kNotAvailableYet, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (cc::Tell(cc::Rc("sCMON1b"), MB_OKCANCEL) != IDOK) {
        return;
    }
    m_model.OnDestroy();
    (void)RunProcedure({kFindStopsTask, "Position Calibration", "Position Calibration",
                        "Find Stops Complete", 0.0F});
    Jvp2TuningEntries entries = m_model.Entries();
    entries.openStop = kv::hartcmds::StringPrintf(
        "%0.1f", static_cast<double>(Bound<float>("OpenStopPercentage")));
    m_model.TakeEntries(entries);
}

bool Jvp2CalibrateCommands::AcceptStop(int flag) {
    SetBound("StopLowHighFlag", static_cast<std::uint8_t>(flag));
    if (!calwire::SendTaken(calwire::kAcceptStop)) {
        return false;
    }
    calwire::Wait(cc::kStopSettle);
    // The device marks a stop it could not take in "FaultCode4" bit 0.
    return calwire::SendTaken(calwire::kReadStatus) &&
           (Bound<std::uint8_t>("FaultCode4") & cc::kStopFaultBit) == 0;
}

void Jvp2CalibrateCommands::OnManualFindStops() {
    if (!m_dialogs.prompt(kStrokeQuestion)) {
        return;
    }
    // A cancelled prompt leaves the valve where the last command put it; a command the device
    // did not take ends the procedure as failed.
    const auto failed = [] { (void)cc::Tell(kManualFindStopsFailed); };
    if (!calwire::SendTaken(calwire::kFullClosed)) {
        return failed();
    }
    if (!m_dialogs.prompt(kClosedPrompt)) {
        return;
    }
    if (!AcceptStop(cc::kClosedStop) || !calwire::SendTaken(calwire::kFullOpen)) {
        return failed();
    }
    if (!m_dialogs.prompt(kOpenPrompt)) {
        return;
    }
    if (!AcceptStop(cc::kOpenStop)) {
        failed();
    }
}

void Jvp2CalibrateCommands::OnOpenStopAdjustment() {
    if (!m_model.ReadEntries()) {
        return;
    }
    const auto entry = kv::appkit::ParseOpenStopEntry(m_model.Entries().openStop);
    if (const auto* refusal = std::get_if<kv::appkit::OpenStopRefusal>(&entry)) {
        (void)cc::Tell(refusal->message);
        return;
    }
    SetBound("OpenStopPercentage", std::get<float>(entry));
    if (!calwire::SendTaken(calwire::kSetOpenStop)) {
        return;
    }
    // The page shows what the device now holds.
    if (calwire::ReadBlockParameter(calwire::kOpenStopParameter)) {
        Jvp2TuningEntries entries = m_model.Entries();
        entries.openStop = kv::hartcmds::StringPrintf(
            "%0.1f", static_cast<double>(Bound<float>("OpenStopPercentage")));
        m_model.TakeEntries(entries);
    }
}

std::optional<float> Jvp2CalibrateCommands::SupplyPressure() {
    const unsigned firmware = Jvp2().firmwareNumber;
    const auto options = Bound<std::uint8_t>("OptionConfig");
    const bool optionAsks =
        firmware >= cc::kFirmwareWithSupplyOption && (options & cc::kSupplyAskedBit) != 0;
    const bool noSupplyFlag = (Bound<std::uint8_t>("ConfigFlags1") & cc::kSupplySensorFlag) == 0;
    if (!(optionAsks || noSupplyFlag) || m_model.PressureSensorFitted()) {
        return 0.0F;
    }
    const std::string caption =
        kv::hartcmds::StringPrintf("%s (%s)", cc::Rc("sCL5_79").c_str(), cc::UnitName().c_str());
    return m_dialogs.inputValue(caption, cc::LimitsOfUnit().supplyPreset);
}

bool Jvp2CalibrateCommands::HoldValveInSetup(float setpoint) {
    if (!calwire::SendTaken(calwire::kSetManualMode)) {
        return false;
    }
    SetBound("ManualPos", setpoint);
    return calwire::SendTaken(calwire::kSetValvePosition) &&
           calwire::SendTaken(calwire::kSetSetupMode);
}

void Jvp2CalibrateCommands::OnRunAutoTune() {
    if (m_runner == nullptr) {
        cc::Tell(std::string("Run Auto Tune is ") + kNotAvailableYet, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (!m_model.ReadEntries()) {
        return;
    }
    const auto flags2 = Bound<std::uint8_t>("ConfigFlags2");
    if (((flags2 & cc::kLowLimitBit) != 0 &&
         Bound<float>("LowPositionLimit") > cc::kLowLimitForTuning) ||
        ((flags2 & cc::kHighLimitBit) != 0 &&
         Bound<float>("HighPositionLimit") < cc::kHighLimitForTuning)) {
        (void)cc::Tell(cc::Rc("sCL5_80"));
        return;
    }
    if (Bound<std::int16_t>("I") < cc::kSlowIntegral &&
        cc::Tell(cc::Rc("sCL2_19"), MB_OKCANCEL, "") == IDCANCEL) {
        return;
    }
    if (cc::Tell(cc::Rc("sCMON1b"), MB_OKCANCEL) != IDOK) {
        return;
    }
    const std::optional<float> supply = SupplyPressure();
    if (!supply) {
        return;
    }
    SetBound("TuneParameter1", 0.0F);
    SetBound("TuneParameter2", *supply);
    m_model.OnDestroy();
    const Jvp2TuningEntries remembered = m_model.Entries();
    if (!HoldValveInSetup(cc::kMidTravel)) {
        m_model.OnTimerRestart();
        return;
    }
    const kv::appkit::TaskRun run =
        RunProcedure({kAutoTuneTask, "Automatic PID Tuning", "Automatic PID Tuning",
                      "Autotune Complete", *supply});
    AfterAutoTune(run, remembered.beta, remembered.damping, remembered.direction);
}

void Jvp2CalibrateCommands::AfterAutoTune(const kv::appkit::TaskRun& run, int beta, int damping,
                                          int direction) {
    if (kv::appkit::LeavesDeviceAlone(run.end)) {
        return;
    }
    // Without the server's box: a line lost after the run is told once, below.
    if (!calwire::SendTaken(calwire::kReadPid, false)) {
        // Nothing read back: writing the bound values would put stale ones over the tuning.
        (void)cc::Tell(kv::appkit::kTunedValuesNotRead, MB_OK | MB_ICONWARNING);
        return;
    }
    PostProcessCommandData(calwire::kReadPid);
    if (run.result != IDOK) {
        // A failed run has written what the device should keep, a stopped tuning the values
        // from before it: the page's values would undo it, so the page shows what the device
        // holds instead.
        m_model.TakeTunedValues();
        m_model.TuningWritten();
        return;
    }
    kv::devframework::BoundDeviceValues& values = Jvp2().boundValues;
    const bool directions = Jvp2().firmwareNumber >= kFirmwareWithDampingDirection;
    const bool putBack = directions ? Bound<std::int16_t>("Beta") >= cc::kTunedBetaTooHigh
                                    : static_cast<std::int16_t>(values.Damping) > 0;
    if (putBack) {
        // The page's damping goes back with its direction, so the tuning does not turn it into
        // a damping of both directions.
        values.Damping = static_cast<std::uint16_t>(
            directions ? kv::appkit::EncodeDamping(damping, direction) : damping);
        SetBound("Beta", static_cast<std::int16_t>(beta));
    }
    m_model.TakeTunedValues();
    PostProcessCommandData(calwire::kWritePid);
    if (calwire::SendTaken(calwire::kWritePid)) {
        m_model.TuningWritten();
    } else {
        (void)cc::Tell(kv::appkit::kTunedValuesNotWritten, MB_OK | MB_ICONWARNING);
    }
}

void Jvp2CalibrateCommands::StrokeTo(bool open) {
    if (calwire::SendTaken(open ? calwire::kFullOpen : calwire::kFullClosed)) {
        calwire::Wait(calwire::kWriteSettle);
        (void)calwire::SendTaken(calwire::kReadManualPosition);
    }
}

bool Jvp2CalibrateCommands::SendCommand(int command) {
    return calwire::SendTaken(command);
}

void Jvp2CalibrateCommands::OnSetMidScale() {
    const std::optional<float> value = m_dialogs.inputValue(kSetpointCaption, 0.0F);
    if (!value) {
        return;
    }
    if (std::isnan(*value) || !cc::Within(*value, cc::kSetpointLow, cc::kSetpointHigh)) {
        (void)cc::Tell(cc::Rc("sQ2MON8"));
        return;
    }
    (void)HoldValveInSetup(*value);
}

void Jvp2CalibrateCommands::OnHotSwap() {
    const std::optional<kv::appkit::HotSwapValues> values = m_dialogs.hotSwap();
    if (!values) {
        return;
    }
    SetBound("ActualPosition", values->position);
    SetBound("Range", static_cast<std::int16_t>(values->range));
    SetBound("OpenStopPercentage", values->openStop);
    (void)calwire::SendTaken(calwire::kReplaceStops);
}

void Jvp2CalibrateCommands::OnCalibSignal() {
    if (cc::Tell(cc::Rc("sCL5_85"), MB_OKCANCEL) == IDCANCEL) {
        return;
    }
    const std::optional<SensorCalibrationEntry> entry = m_dialogs.sensorEntry("Signal Value", "mA");
    if (!entry) {
        return;
    }
    m_signalValue = entry->value;
    if (entry->high ? CalibrateHighSignal() : CalibrateLowSignal()) {
        (void)cc::Tell(cc::Rc("sCL5_84"));
    }
}

void Jvp2CalibrateCommands::OnCalibPressure() {
    if (cc::Tell(cc::Rc("sCL5_83"), MB_OKCANCEL) == IDCANCEL) {
        return;
    }
    const std::optional<SensorCalibrationEntry> entry =
        m_dialogs.sensorEntry("Pressure Value", cc::UnitName());
    if (!entry) {
        return;
    }
    m_pressureValue = entry->value;
    if (entry->high ? CalibrateHighPressure() : CalibrateLowPressure()) {
        (void)cc::Tell(cc::Rc("sCL5_84"));
    }
}

bool Jvp2CalibrateCommands::CalibrateLowSignal() {
    return CalibrateSignal(false);
}

bool Jvp2CalibrateCommands::CalibrateHighSignal() {
    return CalibrateSignal(true);
}

bool Jvp2CalibrateCommands::CalibrateSignal(bool high) {
    const cc::SignalEnd& end = high ? cc::kHighSignalEnd : cc::kLowSignalEnd;
    if (!m_model.ReadEntries()) {
        return false;
    }
    if (!cc::Within(m_signalValue, end.low, end.high)) {
        (void)cc::Tell(cc::Rc(end.message));
        return false;
    }
    // A raw read the device did not answer leaves an old count: nothing is calibrated on it.
    if (!calwire::SendTaken(calwire::kReadRawData)) {
        return false;
    }
    const int raw = Bound<std::uint16_t>("RawSignal");
    if (raw < end.rawLow || raw > end.rawHigh) {
        (void)cc::Tell(cc::Rc("sSIG8"));
        return false;
    }
    SetBound(end.variable, m_signalValue);
    return calwire::SendTaken(end.command);
}

bool Jvp2CalibrateCommands::CalibrateLowPressure() {
    if (!m_model.ReadEntries()) {
        return false;
    }
    const cc::PressureLimits& limits = cc::LimitsOfUnit().lowEnd;
    if (!cc::Within(m_pressureValue, limits.low, limits.high)) {
        (void)cc::Tell(kv::appkit::FillLibraryText(cc::Rc("sSIG15"), {cc::UnitName(), limits.high}));
        return false;
    }
    // A slope of 0 gives no count to check: the sensor is not taken as vented.
    const float counts = Bound<float>("Pres") / Bound<float>("PresSlope");
    if (!std::isfinite(counts) || counts > cc::kVentedPressureCounts) {
        (void)cc::Tell(cc::Rc("sSIG18"));
        return false;
    }
    SetBound("LowCalPressure", m_pressureValue);
    return calwire::SendTaken(calwire::kCalibrateLowPressure);
}

bool Jvp2CalibrateCommands::CalibrateHighPressure() {
    if (!m_model.ReadEntries()) {
        return false;
    }
    const cc::PressureLimits& limits = cc::LimitsOfUnit().highEnd;
    if (!cc::Within(m_pressureValue, limits.low, limits.high)) {
        (void)cc::Tell(kv::appkit::FillLibraryText(cc::Rc("sSIG19"),
                                                   {cc::UnitName(), limits.low, limits.high}));
        return false;
    }
    SetBound("HighCalPressure", m_pressureValue);
    return calwire::SendTaken(calwire::kCalibrateHighPressure);
}

bool Jvp2CalibrateCommands::TakeTuningToApply() {
    if (!m_model.ValidateTuning()) {
        return false;
    }
    m_model.SetModified(false);
    return m_model.IsTuningModified();
}

bool Jvp2CalibrateCommands::StoreAndWriteTuning() {
    m_model.StoreTuningValues();
    return m_model.WriteTuningValues();
}

void Jvp2CalibrateCommands::WaitCursor(bool on) {
    if (m_dialogs.waitCursor) {
        m_dialogs.waitCursor(on);
    }
}

}  // namespace kv::jvp2
