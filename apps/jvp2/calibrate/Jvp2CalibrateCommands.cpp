/*
 * Fills in a shared set of calibration procedures with this device's commands, dialogs and page
 * updates, and adds the signal and pressure sensor calibrations. A menu id goes through a table to
 * a handler, and the inherited handlers come back into this code through the hooks set in the
 * constructor. The steps share one pattern: values go into named bound variables first, a numbered
 * command then sends them, and a command the device does not take ends the sequence. The page's
 * entries stay in the model, which has to outlive the command object because it is held by
 * reference.
 */
#include "calibrate/Jvp2CalibrateCommands.h"

#include <cmath>
#include <cstdint>
#include <utility>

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



constexpr std::uint8_t kLowLimitBit = 0x04;   // "ConfigFlags2" bit 2
constexpr std::uint8_t kHighLimitBit = 0x08;  // "ConfigFlags2" bit 3
// The span from 35 to 65 has to be free for tuning. The comparisons are strict, so an active low
// limit of exactly 35 passes and one of 40 refuses.
constexpr float kLowLimitForTuning = 35.0F;
constexpr float kHighLimitForTuning = 65.0F;
constexpr std::uint8_t kSupplyAskedBit = 0x40;     // "OptionConfig" bit 6
constexpr std::uint8_t kSupplySensorFlag = 0x04;   // "ConfigFlags1" bit 2
constexpr unsigned kFirmwareWithSupplyOption = 10204;
constexpr int kTunedBetaTooHigh = 10;

constexpr std::uint8_t kUnitBar = 7;
constexpr std::uint8_t kUnitKpa = 12;

// One end of the signal calibration as data, so that both ends run through the same code. The
// entered mA value has to lie in low..high, and the device's own raw count in rawLow..rawHigh;
// both ranges include their ends.
struct SignalEnd {
    float low, high;
    const char* message;
    int rawLow, rawHigh;
    const char* variable;
    int command;
};
// An entered 4.0 with a raw count of 4200 passes here. An entered 9.0 is refused with sSIG6 before
// the device is asked for its count.
constexpr SignalEnd kLowSignalEnd{3.5F, 8.0F, "sSIG6", 3000, 8500, "LowCalSignal",
                                  calwire::kCalibrateLowSignal};
constexpr SignalEnd kHighSignalEnd{16.0F, 21.0F, "sSIG10", 15500, 21500, "HighCalSignal",
                                   calwire::kCalibrateHighSignal};

struct PressureLimits {
    float low, high;
};
// Preset and ranges are in the unit itself, so an entered value is compared and sent without
// conversion.
struct PressureUnitLimits {
    float supplyPreset;
    PressureLimits lowEnd, highEnd;
};
// The ranges of the two ends do not touch: 0.65 bar is above the low end's 0.6 and below the high
// end's 0.7, so neither end takes it.
constexpr PressureUnitLimits kBarLimits{2.0F, {0.0F, 0.6F}, {0.7F, 8.0F}};
constexpr PressureUnitLimits kKpaLimits{200.0F, {0.0F, 60.0F}, {70.0F, 800.0F}};
constexpr PressureUnitLimits kPsiLimits{30.0F, {0.0F, 9.0F}, {10.0F, 120.0F}};
// A low point needs a vented sensor: its raw count ("Pres" / "PresSlope") at most this.
constexpr float kVentedPressureCounts = 4000.0F;

// Looks the unit up on each call, so a changed "PresUnits" counts at once. A code that is neither
// bar nor kPa gets the psi limits.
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

// Returns the button pressed, which the callers that ask with MB_OKCANCEL compare with IDCANCEL.
int Tell(const std::string& text, unsigned type = MB_OK, const char* caption = kProgramTitle) {
    return kv::platform::GetNotifier().MessageBox(text, caption, type);
}

// Both ends belong to the range. A NaN fails both comparisons and is refused.
bool Within(float value, float low, float high) {
    return value >= low && value <= high;
}

// The open stop the device holds put into the page's entry.
void ShowOpenStop(Jvp2CalibrateModel& model) {
    // Starts from the model's entries so that the other fields keep their values. TakeEntries
    // redraws all of them, so text typed since the last ReadEntries is replaced.
    Jvp2TuningEntries entries = model.Entries();
    entries.openStop = kv::hartcmds::StringPrintf(
        "%0.1f", static_cast<double>(Bound<float>("OpenStopPercentage")));
    model.TakeEntries(entries);
}

// "StopLowHighFlag" 0 at the closed end, 1 at the open end, in 179; the device marks a stop it
// could not take in "FaultCode4" bit 0, read after the settle time.
bool AcceptStop(bool open) {
    // The flag has to be set before the command goes out, since the command tells the device which
    // end it is at.
    SetBound("StopLowHighFlag", open ? kOpenStop : kClosedStop);
    if (!calwire::SendTaken(calwire::kAcceptStop)) {
        return false;
    }
    calwire::Wait(kStopSettle);
    // The fault bit is looked at only after a status read that was taken. A failed read counts as
    // a stop not accepted, instead of judging by an old "FaultCode4".
    return calwire::SendTaken(calwire::kReadStatus) &&
           (Bound<std::uint8_t>("FaultCode4") & kStopFaultBit) == 0;
}

// 167, then what the device now holds shown on the page.
void SendOpenStop(Jvp2CalibrateModel& model, float percent) {
    SetBound("OpenStopPercentage", percent);
    // The stop is read back because the device may hold another value than the one asked for. If
    // either command fails, the page keeps the text it had.
    if (calwire::SendTaken(calwire::kSetOpenStop) &&
        calwire::ReadBlockParameter(calwire::kOpenStopParameter)) {
        ShowOpenStop(model);
    }
}

// The refusal text, or an empty string when tuning may go ahead. A limit counts only while its bit
// in "ConfigFlags2" is set: a low limit of 40 refuses with bit 2 set and is ignored with it clear.
std::string LimitStopsRefusal() {
    const auto flags2 = Bound<std::uint8_t>("ConfigFlags2");
    const bool lowBlocks =
        (flags2 & kLowLimitBit) != 0 && Bound<float>("LowPositionLimit") > kLowLimitForTuning;
    const bool highBlocks =
        (flags2 & kHighLimitBit) != 0 && Bound<float>("HighPositionLimit") < kHighLimitForTuning;
    return lowBlocks || highBlocks ? Rc("sCL5_80") : std::string();
}

// The supply pressure auto tune runs with: 0 (the runner's) unless the device asks for it and has
// no supply sensor; none when cancelled.
std::optional<double> SupplyPressure(const Jvp2CalibrateModel& model,
                                     const Jvp2CalibrateDialogs& dialogs) {
    // The device can ask in two ways: by "OptionConfig" bit 6 from firmware 10204 on, or by a
    // clear bit 2 in "ConfigFlags1". With firmware 10203, bit 6 set and the flag bit set, neither
    // holds and the result is 0.0. A fitted sensor gives 0.0 in either case.
    const unsigned firmware = Jvp2().firmwareNumber;
    const auto options = Bound<std::uint8_t>("OptionConfig");
    const bool optionAsks =
        firmware >= kFirmwareWithSupplyOption && (options & kSupplyAskedBit) != 0;
    const bool noSupplyFlag = (Bound<std::uint8_t>("ConfigFlags1") & kSupplySensorFlag) == 0;
    if (!(optionAsks || noSupplyFlag) || model.PressureSensorFitted()) {
        return 0.0;
    }
    // Caption and preset use the device's unit, so the user sees which unit the number is taken
    // in, for example a preset of 30 in psi.
    const std::string caption =
        kv::hartcmds::StringPrintf("%s (%s)", Rc("sCL5_79").c_str(), UnitName().c_str());
    const std::optional<float> entered = dialogs.inputValue(caption, LimitsOfUnit().supplyPreset);
    // Cancel has to stay apart from 0.0, which is a valid answer meaning the runner's own
    // pressure.
    return entered ? std::optional<double>(*entered) : std::nullopt;
}

// 135, "ManualPos" and 156, 150; false when the device did not take one of them.
bool HoldValveInSetup(double setpoint) {
    // Manual mode comes first and set-up mode last. The sequence stops at the first command not
    // taken and does not undo the earlier ones, so after false the device may already be in manual
    // mode.
    if (!calwire::SendTaken(calwire::kSetManualMode)) {
        return false;
    }
    SetBound("ManualPos", static_cast<float>(setpoint));
    return calwire::SendTaken(calwire::kSetValvePosition) &&
           calwire::SendTaken(calwire::kSetSetupMode);
}

// 216 read back without the server's box.
bool ReadTunedValues() {
    // A read that was not taken returns before the post-processing, so that is not run on values
    // left from an earlier read.
    if (!calwire::SendTaken(calwire::kReadPid, false)) {
        return false;
    }
    PostProcessCommandData(calwire::kReadPid);
    return true;
}

// From firmware 1.2.2 a Beta of 10 or more, before it any damping, means the tuning left the
// page's Beta and damping to be put back.
bool TuningLeftPageValues() {
    // Damping is stored unsigned but tested as a signed 16-bit number: a stored 0xFFFB counts as
    // -5 and so not as a positive damping.
    return Jvp2().firmwareNumber >= kFirmwareWithDampingDirection
               ? Bound<std::int16_t>("Beta") >= kTunedBetaTooHigh
               : static_cast<std::int16_t>(Jvp2().boundValues.Damping) > 0;
}

// The page's damping goes back with its direction, so the tuning does not turn it into a
// damping of both directions.
void PutBackPageTuning(const kv::appkit::PageTuningBefore& before) {
    // Changes the bound variables only. The device gets them when the writeTunedValues hook sends
    // the PID command.
    const bool directions = Jvp2().firmwareNumber >= kFirmwareWithDampingDirection;
    Jvp2().boundValues.Damping = static_cast<std::uint16_t>(
        directions ? kv::appkit::EncodeDamping(before.damping, before.direction) : before.damping);
    SetBound("Beta", static_cast<std::int16_t>(before.beta));
}

// Fills the bound variables without sending anything. The range is narrowed to the 16 bits its
// variable has.
void TakeHotSwapValues(const kv::appkit::HotSwapValues& values) {
    SetBound("ActualPosition", values.position);
    SetBound("Range", static_cast<std::int16_t>(values.range));
    SetBound("OpenStopPercentage", values.openStop);
}

}  // namespace jvp2_calibrate_commands

namespace cc = jvp2_calibrate_commands;

// The base is built before m_model and m_dialogs, so the hooks are set in the body, when both
// exist. They capture this, which ties them to the object's address.
Jvp2CalibrateCommands::Jvp2CalibrateCommands(Jvp2CalibrateModel& model,
                                             Jvp2CalibrateDialogs dialogs)
    : kv::appkit::PositionerCalibrateCommands({kProgramTitle, -20.0, 180.0}),
      m_model(model),
      m_dialogs(std::move(dialogs)) {
    kv::appkit::PositionerCalibrateHooks hooks;
    // m_runner is looked at on each call, so a runner set after construction counts. The two run
    // hooks dereference it unchecked, so this has to be asked first.
    hooks.hasRunner = [this] { return m_runner != nullptr; };
    hooks.readEntries = [this] { return m_model.ReadEntries(); };
    // OnDestroy does no more than stop the readings' timer, which makes it usable as a pause;
    // resumeUpdates starts the timer again.
    hooks.pauseUpdates = [this] { m_model.OnDestroy(); };
    hooks.resumeUpdates = [this] { m_model.OnTimerRestart(); };
    hooks.runFindStops = [this] {
        return m_runner->Run({kFindStopsTask, "Position Calibration", "Position Calibration",
                              "Find Stops Complete", 0.0F});
    };
    hooks.runAutoTune = [this](double supply) {
        return m_runner->Run({kAutoTuneTask, "Automatic PID Tuning", "Automatic PID Tuning",
                              "Autotune Complete", static_cast<float>(supply)});
    };
    hooks.showOpenStop = [this] { cc::ShowOpenStop(m_model); };
    hooks.prompt = [this](const std::string& text) { return m_dialogs.prompt(text); };
    // Sends the stroke alone. Unlike StrokeTo it neither waits nor reads the position back.
    hooks.moveToStop = [](bool open) {
        return calwire::SendTaken(open ? calwire::kFullOpen : calwire::kFullClosed);
    };
    hooks.acceptStop = cc::AcceptStop;
    hooks.openStopEntry = [this] { return m_model.Entries().openStop; };
    hooks.sendOpenStop = [this](float percent) { cc::SendOpenStop(m_model, percent); };
    hooks.limitStopsRefusal = cc::LimitStopsRefusal;
    hooks.integralTerm = [] { return static_cast<int>(Bound<std::int16_t>("I")); };
    hooks.tuningSupply = [this] { return cc::SupplyPressure(m_model, m_dialogs); };
    // Returns true in every case because it only fills variables and sends nothing the device
    // could refuse.
    hooks.prepareTuning = [](double supply) {
        SetBound("TuneParameter1", 0.0F);
        SetBound("TuneParameter2", static_cast<float>(supply));
        return true;
    };
    // Copies the three values, so later changes to the model's entries do not reach what the base
    // keeps for putting back.
    hooks.pageTuning = [this] {
        const Jvp2TuningEntries& entries = m_model.Entries();
        return kv::appkit::PageTuningBefore{entries.beta, entries.damping, entries.direction};
    };
    hooks.holdValveAt = cc::HoldValveInSetup;
    hooks.readTunedValues = cc::ReadTunedValues;
    // The order matters: TakeTunedValues brings the device's damping direction into the entries
    // and TuningWritten then saves that direction. The other way round the old direction would be
    // saved and the page could count as modified.
    hooks.keepDeviceTuning = [this] {
        m_model.TakeTunedValues();
        m_model.TuningWritten();
    };
    hooks.tuningLeftPageValues = cc::TuningLeftPageValues;
    hooks.putBackPageTuning = cc::PutBackPageTuning;
    hooks.showTunedValues = [this] { m_model.TakeTunedValues(); };
    // The tuning is marked as written only when the device took it, so a failed write leaves the
    // model's marks as they were.
    hooks.writeTunedValues = [this] {
        PostProcessCommandData(calwire::kWritePid);
        if (!calwire::SendTaken(calwire::kWritePid)) {
            return false;
        }
        m_model.TuningWritten();
        return true;
    };
    // Cancel is passed on as no value, since an entered 0 is a setpoint like any other.
    hooks.enterSetpoint = [this]() -> std::optional<double> {
        const std::optional<float> value = m_dialogs.inputValue(kSetpointCaption, 0.0F);
        return value ? std::optional<double>(*value) : std::nullopt;
    };
    hooks.sendSetpoint = [](double setpoint) { (void)cc::HoldValveInSetup(setpoint); };
    hooks.hotSwapDialog = [this] { return m_dialogs.hotSwap(); };
    hooks.takeHotSwapValues = cc::TakeHotSwapValues;
    SetHooks(std::move(hooks));
}

bool Jvp2CalibrateCommands::OnCommand(int id) {
    using C = Jvp2CalibrateCommands;
    // Ids missing from the table, such as kCalDetachTrend and kCalHelp, give false and are left to
    // the caller.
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

// The wait lets the valve command settle before the position is read. The result of that read is
// dropped, as the stroke itself has been taken by then.
void Jvp2CalibrateCommands::StrokeTo(bool open) {
    if (calwire::SendTaken(open ? calwire::kFullOpen : calwire::kFullClosed)) {
        calwire::Wait(calwire::kWriteSettle);
        (void)calwire::SendTaken(calwire::kReadManualPosition);
    }
}

bool Jvp2CalibrateCommands::SendCommand(int command) {
    return calwire::SendTaken(command);
}

// Runs confirmation, entry dialog and calibration in turn; Cancel at either dialog ends it with
// nothing sent. The value goes into m_signalValue first because the calibration takes it from
// there, not as an argument. The completion text appears only on success; values out of range are
// reported inside the calibration.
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

// Runs like the signal calibration. The dialog names the unit from "PresUnits", the same one that
// selects the limits the value is checked against.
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
    // A page entry that does not parse stops the calibration before the device is touched. The
    // other calibrations begin with the same check.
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
    // The count shows whether the real input is near the chosen end. With a count of 4200 the low
    // end passes (3000 to 8500), while the high end refuses with sSIG8 because it needs at least
    // 15500.
    const int raw = Bound<std::uint16_t>("RawSignal");
    if (raw < end.rawLow || raw > end.rawHigh) {
        (void)cc::Tell(cc::Rc("sSIG8"));
        return false;
    }
    // The device reads the true value from this variable's command, so it is set just before
    // sending and not when a check has failed.
    SetBound(end.variable, m_signalValue);
    return calwire::SendTaken(end.command);
}

bool Jvp2CalibrateCommands::CalibrateLowPressure() {
    if (!m_model.ReadEntries()) {
        return false;
    }
    // In bar an entered 0.5 passes; 0.7 is refused with a text that carries the unit and the upper
    // limit 0.6.
    const cc::PressureLimits& limits = cc::LimitsOfUnit().lowEnd;
    if (!cc::Within(m_pressureValue, limits.low, limits.high)) {
        (void)cc::Tell(kv::appkit::FillLibraryText(cc::Rc("sSIG15"), {cc::UnitName(), limits.high}));
        return false;
    }
    // A slope of 0 gives no count to check: the sensor is not taken as vented.
    const float counts = Bound<float>("Pres") / Bound<float>("PresSlope");
    // Dividing by the slope turns the pressure back into counts. With a slope of 0.001, a "Pres"
    // of 2 gives about 2000 and passes, and a "Pres" of 5 gives about 5000 and is refused.
    if (!std::isfinite(counts) || counts > cc::kVentedPressureCounts) {
        (void)cc::Tell(cc::Rc("sSIG18"));
        return false;
    }
    SetBound("LowCalPressure", m_pressureValue);
    return calwire::SendTaken(calwire::kCalibrateLowPressure);
}

// Checks the entered value against the unit's range but makes no count check as the low end does.
// The refusal text names both limits, since the value can miss on either side.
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

// False has two meanings: an entry was refused, or nothing differs from the bound values. Clearing
// the modified mark first does not affect the second test, which compares values, and it turns
// Apply off even when there is nothing to write.
bool Jvp2CalibrateCommands::TakeTuningToApply() {
    if (!m_model.ValidateTuning()) {
        return false;
    }
    m_model.SetModified(false);
    return m_model.IsTuningModified();
}

// Storing has to come first: the write sends the bound variables that the store fills.
bool Jvp2CalibrateCommands::StoreAndWriteTuning() {
    m_model.StoreTuningValues();
    return m_model.WriteTuningValues();
}

void Jvp2CalibrateCommands::WaitCursor(bool on) {
    // This callback may be left empty, and calling an empty std::function throws. The other
    // dialogs are called without such a check and have to be filled.
    if (m_dialogs.waitCursor) {
        m_dialogs.waitCursor(on);
    }
}

}  // namespace kv::jvp2
