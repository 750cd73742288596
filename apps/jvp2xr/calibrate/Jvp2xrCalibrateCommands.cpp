/*
 * Supplies the device side of the shared positioner calibration sequences and runs the signal,
 * pressure and tuning commands itself. The constructor gives the base class a set of hooks; the
 * base calls them, and they work on the page model, the dialogs and the device. Data passes
 * through the bound tags: a step stores its values with SetBound, sends the command with SendTaken
 * and reads the answer with Bound. Values must therefore be stored before the send and read after
 * it, and a later step can overwrite shared tags such as "Type".
 */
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
constexpr auto kStrokePause = std::chrono::milliseconds{500};
constexpr auto kStopSettle = std::chrono::milliseconds{1000};

constexpr std::uint8_t kStopFaultBit = 0x01;   // "FaultCode4" bit 0

constexpr int kFullOpenStop = 100;

// The entered signal and the raw reading must each lie in the window of the chosen point. The gaps
// between the windows, 8.0 to 16.0 and 8500 to 15500, belong to neither point, so a mid-range
// signal calibrates nothing.
constexpr double kSignalLowMin = 3.5, kSignalLowMax = 8.0;
constexpr double kSignalHighMin = 16.0, kSignalHighMax = 21.0;
constexpr int kRawLowMin = 3000, kRawLowMax = 8500;
constexpr int kRawHighMin = 15500, kRawHighMax = 21500;
// "Sensor" and "Type" of 185.
constexpr std::uint8_t kSignalSensor = 0;
constexpr std::uint8_t kCalPressureSensors = 1;
constexpr std::uint8_t kLowPoint = 0;
constexpr std::uint8_t kHighPoint = 1;

constexpr int kAggressivenessLimit = 9;
constexpr int kBetaTooHigh = 10;

struct PressureZero {
    double limit, tolerance;
};
// The tolerances are about the same pressure in three units: 0.20685 bar is 20.685 kPa, or roughly
// 3 psi.
constexpr PressureZero kZeroBar{0.6, 0.20685};
constexpr PressureZero kZeroKpa{60.0, 20.685};
constexpr PressureZero kZeroPsi{9.0, 3.0};

constexpr char kAggressivenessPrompt[] = "Aggressiveness(-9 to +9, 0: Natural):";
constexpr char kOpenStopNot100[] =
    "The current setting of Open Stop Adjustment is not 100%. \r\nYou may need to modify its "
    "setting.";
constexpr char kPressureQuestion[] =
    "This operation will change zero calibration of all available\r\npressure sensors.\r\n\r\n"
    "Before calibrating, the air must be turned off.  And all \r\npressures must be "
    "vented.\r\n\r\nClick Yes to perform calibration when you are ready...\r\n ";
// The four %s take one line per pressure, empty for a pressure within tolerance, so their number
// must match the lines built in OnCalibPressure.
constexpr char kPressureFailed[] =
    "Calibration failed. \r\n\r\nA pressure sensor may not be in proper range (-3 psi to +3 "
    "psi).\r\nPlease check and try again.\r\n\r\n%s%s%s%s";
constexpr char kBumplessWarning[] =
    "Warning: Orlent has detected that Bumpless is enable. Orlent will temporarily disable "
    "bumpless transfer.\r\nDo you wish to continue?";

// The message boxes raised directly by these commands go through here. The result is the button
// pressed, so a caller compares it with IDOK or IDYES to suit the type it passed.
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

// A unit other than bar or kPa is treated as psi. The figures are in the device's own unit, so
// readings are compared with them unconverted.
const PressureZero& PressureZeroOfUnit() {
    const std::uint8_t unit = BoundByte("PresUnits");
    return unit == kPresUnitBar ? kZeroBar : unit == kPresUnitKpa ? kZeroKpa : kZeroPsi;
}

// Stores the values only; the setpoint write has to follow before another step reuses "Type".
void SetSetpoint(std::uint8_t type, float setpoint) {
    SetBound<std::uint8_t>("Type", type);
    SetBound("Setpoint", setpoint);
}

bool Within(double value, double low, double high) {
    return value >= low && value <= high;
}

// True means the caller must stop, and the user has already been told why.
bool MarginalPower() {
    if (Monitor().marginalPower != 0) {
        TellCalibrate(kMarginalPowerText);
        return true;
    }
    return false;
}

// Works on a copy of the entries and replaces only the open stop, so the other fields on the page
// survive. The text has one decimal: 87.34 shows as "87.3".
void ShowOpenStop(Jvp2xrCalibrateModel& model) {
    CalibrateEntries entries = model.Entries();
    entries.openStop = kv::hartcmds::StringPrintf("%0.1f", Bound<float>("OpenStopPercentage"));
    model.TakeEntries(entries);
}

// The closed or open setpoint written (155).
bool MoveToStop(bool open) {
    SetSetpoint(open ? kCalSetpointOpen : kCalSetpointClosed,
                open ? kOpenSetpoint : kClosedSetpoint);
    return calwire::SendTaken(cmd::kWriteSetpoint);
}

// 179 with "StopLowHighFlag" 1 at the end the air drives the valve to (open when air opens
// it); then the stop fault ("FaultCode4" bit 0) read after the settle time.
bool AcceptStop(bool open) {
    // With air-to-open the open stop sends 1 and the closed stop 0; with the bit clear the closed
    // stop sends 1 and the open stop 0.
    const bool airToOpen = (BoundByte("ConfigFlags1") & calwire::kAirToOpenBit) != 0;
    SetBound<std::uint8_t>("StopLowHighFlag", open == airToOpen ? 1 : 0);
    if (!calwire::SendTaken(calwire::kAcceptStop)) {
        return false;
    }
    kv::platform::Sleep(kStopSettle);
    // The fault bit counts only after a successful status read; a failed read makes the stop count
    // as not accepted.
    return calwire::SendTaken(calwire::kReadStatus) &&
           (BoundByte("FaultCode4") & kStopFaultBit) == 0;
}

// After both stops: an open stop other than 100 % is told.
void CheckOpenStop() {
    // Adding 0.5 before the cast rounds to the nearest whole percent: 99.6 becomes 100 and passes
    // quietly, 99.4 becomes 99 and is told. A failed read tells nothing about the stop.
    if (calwire::SendTaken(calwire::kReadOpenStop) &&
        static_cast<int>(Bound<float>("OpenStopPercentage") + 0.5F) != kFullOpenStop) {
        TellCalibrate(kOpenStopNot100);
    }
}

void SendOpenStop(float percent) {
    SetBound("OpenStopPercentage", percent);
    TellCalibrate(calwire::SendTaken(calwire::kSetOpenStop) ? kOpenStopSetText : kOpenStopFailedText);
}

// The supply sensor's reading when it is fitted (the unit's preset when it reads outside the
// unit's range), else the entered pressure within that range; none when cancelled or refused.
std::optional<double> SupplyPressure(const CalibrateDialogs& dialogs) {
    const SupplyRange& range = SupplyRangeOf(BoundByte("PresUnits"));
    // With a sensor fitted the user is not asked. The read passes false for the error box, since a
    // failed read simply falls back to the preset.
    if ((BoundByte("OptionConfig") & calwire::kSupplySensorBit) != 0) {
        const bool read = calwire::SendTaken(calwire::kReadPressures, false);
        const double measured = Bound<float>("Pres3");
        return read && Within(measured, range.low, range.high) ? measured : range.preset;
    }
    const std::optional<double> entered =
        dialogs.inputValue(kv::hartcmds::StringPrintf(
                               "%s (%s)", CalibrateRcString("sCL5_79").c_str(), UnitName().c_str()),
                           range.preset, false);
    if (!entered) {
        return std::nullopt;
    }
    // A typed value outside the range is refused with the allowed limits, not replaced by the
    // preset as a sensor reading is.
    if (!Within(*entered, range.low, range.high)) {
        TellCalibrate(kv::hartcmds::StringPrintf(range.message, range.low, range.high, UnitName().c_str()));
        return std::nullopt;
    }
    return entered;
}

// The supply and the aggressiveness (asked, clamped) set for the tuning; false when cancelled.
bool PrepareTuning(const CalibrateDialogs& dialogs, double supply) {
    SetBound("SupplyPres", static_cast<float>(supply));
    // The bound byte is read as signed so that a negative setting is offered correctly: 0xFD
    // appears as -3, not 253.
    const std::optional<double> aggressiveness = dialogs.inputValue(
        kAggressivenessPrompt, static_cast<std::int8_t>(BoundByte("Aggressiveness")), true);
    if (!aggressiveness) {
        return false;
    }
    // The cast drops the fraction before the clamp: 4.7 becomes 4, 12 becomes 9 and -20 becomes
    // -9.
    const int clamped = std::clamp(static_cast<int>(*aggressiveness), -kAggressivenessLimit,
                                   kAggressivenessLimit);
    SetBound<std::int8_t>("Aggressiveness", static_cast<std::int8_t>(clamped));
    // Cleared each time so that no values from an earlier use stay in the bound data when the
    // tuning starts.
    SetBound<std::uint8_t>("TuneParameter1", 0);
    SetBound<std::int16_t>("TuneParameter2", 0);
    SetBound<std::uint32_t>("TuneParameter3", 0);
    SetBound<std::uint32_t>("TuneParameter4", 0);
    return true;
}

// The setpoint written for the tuning; the device's answer is the runner's to find.
bool HoldValveAt(double setpoint) {
    Monitor().setpointPercent = static_cast<float>(setpoint);
    SetSetpoint(kCalSetpointValue, static_cast<float>(setpoint));
    (void)calwire::SendTaken(cmd::kWriteSetpoint);
    return true;
}

// The answer is post-processed only when the device took the command, so a failed read does not
// process old data as new.
bool ReadTunedValues() {
    if (!calwire::SendTaken(calwire::kReadPid, false)) {
        return false;
    }
    PostProcessCommandData(calwire::kReadPid);
    return true;
}

// A Beta of 10 or more means the tuning left the page's beta and stroke time to be put back.
void PutBackPageTuning(const kv::appkit::PageTuningBefore& before) {
    // The damping value encodes stroke time and direction together, so both must come from the
    // page values saved before the tuning.
    SetBound<std::int16_t>("Beta", static_cast<std::int16_t>(before.beta));
    Jvp2xr().boundValues.Damping =
        static_cast<std::uint16_t>(kv::appkit::EncodeDamping(before.damping, before.direction));
}

// Unlike HoldValveAt, this changes the Monitor's setpoint only once the device has taken the
// write; a refused write leaves the earlier setpoint showing.
void SendSetpoint(double setpoint) {
    SetSetpoint(kCalSetpointValue, static_cast<float>(setpoint));
    if (calwire::SendTaken(cmd::kWriteSetpoint)) {
        Monitor().setpointPercent = static_cast<float>(setpoint);
    }
}

// Puts the dialog's values into the bound data only; nothing is sent to the device here.
void TakeHotSwapValues(const kv::appkit::HotSwapValues& values) {
    SetBound("Rotation", values.rotation);
    SetBound<std::uint8_t>("Dir", values.direction);
    SetBound("ActualPosition", values.position);
    SetBound("OpenStopPercentage", values.openStop);
}

}  // namespace

// Sends one command through the Monitor's model and reduces the outcome to whether the response
// was good. Callers pass false for `errorBox` when they handle the failure themselves, by a
// fallback or a message of their own.
bool calwire::SendTaken(int command, bool errorBox) {
    CmdCtrlBlock block(1, errorBox ? 1 : 0);
    Jvp2xrMonitorModel::Send(command, block);
    return block.IsResponseOk();
}

// Fills the hooks once. Many of them capture `this`, and through it the model, the dialogs and the
// runner, so the object must stay at its address and the model must outlive it.
Jvp2xrCalibrateCommands::Jvp2xrCalibrateCommands(Jvp2xrCalibrateModel& model,
                                                 CalibrateDialogs dialogs)
    : kv::appkit::PositionerCalibrateCommands({kProgramTitle, -5.0, 160.0}),
      m_model(model),
      m_dialogs(std::move(dialogs)) {
    kv::appkit::PositionerCalibrateHooks hooks;
    // The two run hooks below use m_runner without testing it, so this hook has to be asked first.
    hooks.hasRunner = [this] { return m_runner != nullptr; };
    hooks.stopFindingAllowed = [] { return !MarginalPower(); };
    hooks.readEntries = [this] { return m_model.ReadEntries(); };
    // Pausing and resuming reuse the page's own destroy and activate handlers, so a change to
    // either handler also affects the calibration sequences.
    hooks.pauseUpdates = [this] { m_model.OnDestroy(); };
    hooks.resumeUpdates = [this] { m_model.OnSetActive(); };
    hooks.runFindStops = [this] {
        return m_runner->Run(kFindStopsTask, {"Position Calibration", "Find Stops Complete",
                                              "Find Stops Failed", 0.0});
    };
    hooks.runAutoTune = [this](double supply) {
        return m_runner->Run(kAutoTuneTask, {"Automatic PID Tuning", "Autotune Complete",
                                             "Autotune Failed", supply});
    };
    hooks.showOpenStop = [this] { ShowOpenStop(m_model); };
    hooks.prompt = [this](const std::string& text) { return m_dialogs.prompt(text); };
    hooks.moveToStop = MoveToStop;
    hooks.acceptStop = AcceptStop;
    hooks.afterManualFindStops = CheckOpenStop;
    hooks.openStopEntry = [this] { return m_model.Entries().openStop; };
    hooks.sendOpenStop = SendOpenStop;
    // An empty text means no refusal; otherwise the text is the reason to show.
    hooks.limitStopsRefusal = [] {
        return std::string(SoftwareLimitStopsActive(BoundByte("ConfigFlags2")) ? kSoftwareLimitsText
                                                                               : "");
    };
    hooks.integralTerm = [] { return static_cast<int>(Bound<std::int16_t>("I")); };
    hooks.tuningSupply = [this] { return SupplyPressure(m_dialogs); };
    hooks.prepareTuning = [this](double supply) { return PrepareTuning(m_dialogs, supply); };
    // Taken from the page model, not the bound data, because the tuning can overwrite the bound
    // values that PutBackPageTuning later restores.
    hooks.pageTuning = [this] {
        const kv::appkit::TuningValues& values = m_model.Values();
        return kv::appkit::PageTuningBefore{values.beta, values.strokeTime, values.direction};
    };
    hooks.holdValveAt = HoldValveAt;
    hooks.readTunedValues = ReadTunedValues;
    hooks.keepDeviceTuning = [this] { m_model.LoadTuningValues(); };
    // A Beta of 9 keeps the tuned values, 10 or more asks for the page's values to be put back.
    hooks.tuningLeftPageValues = [] { return Bound<std::int16_t>("Beta") >= kBetaTooHigh; };
    hooks.putBackPageTuning = PutBackPageTuning;
    // The page shows what the device now holds, the stroke time decoded with its direction.
    hooks.showTunedValues = [this] { m_model.LoadTuningValues(); };
    hooks.writeTunedValues = [this] { return m_model.WriteTuning(); };
    hooks.enterSetpoint = [this] {
        return m_dialogs.inputValue(kv::appkit::kSetpointCaption, 0.0, false);
    };
    hooks.sendSetpoint = SendSetpoint;
    hooks.hotSwapDialog = [this] { return m_dialogs.hotSwap(); };
    hooks.takeHotSwapValues = TakeHotSwapValues;
    SetHooks(std::move(hooks));
}

// Moves to a stop, waits half a second and reads the setpoints back. The pause has to come before
// the read, so that the values are fetched after the valve was told to move.
void Jvp2xrCalibrateCommands::StrokeTo(bool open) {
    (void)MoveToStop(open);
    kv::platform::Sleep(kStrokePause);
    (void)calwire::SendTaken(cmd::kReadSetpoints);
    PostProcessCommandData(cmd::kReadSetpoints);
}

bool Jvp2xrCalibrateCommands::SendCommand(int command) {
    return calwire::SendTaken(command);
}

void Jvp2xrCalibrateCommands::OnCalibSignal() {
    if (!Confirm(CalibrateRcString("sCL5_85"))) {
        return;
    }
    // The checks run from cheapest to most telling: the dialog's answer, the page's entries, the
    // typed value, then the device's raw reading. The calibration command is sent only after all
    // of them pass.
    const std::optional<SignalCalibrationEntry> entry = m_dialogs.signalEntry();
    if (!entry || !m_model.ReadEntries()) {
        return;
    }
    // The chosen point selects the window: 4.0 passes as the low point, while 12.0 is refused for
    // either one.
    const double low = entry->high ? kSignalHighMin : kSignalLowMin;
    const double high = entry->high ? kSignalHighMax : kSignalLowMax;
    if (!Within(entry->value, low, high)) {
        TellCalibrate(CalibrateRcString(entry->high ? "sSIG10" : "sSIG6"));
        return;
    }
    if (!calwire::SendTaken(calwire::kReadRawData)) {
        return;
    }
    // The raw reading shows whether the signal actually present suits the chosen point; a correct
    // typed value alone is not enough.
    const int raw = Bound<std::int16_t>("RawSignal");
    const bool rawOk = entry->high ? Within(raw, kRawHighMin, kRawHighMax)
                                   : Within(raw, kRawLowMin, kRawLowMax);
    if (!rawOk) {
        TellCalibrate(CalibrateRcString("sSIG8"));
        return;
    }
    // "Sensor" and "Type" are shared with other commands, so they are set just before the send.
    SetBound("CalValue", static_cast<float>(entry->value));
    SetBound<std::uint8_t>("Sensor", kSignalSensor);
    SetBound<std::uint8_t>("Type", entry->high ? kHighPoint : kLowPoint);
    TellCalibrate(calwire::SendTaken(calwire::kCalibrate) ? CalibrateRcString("sCL5_84") : std::string(kCalibrationFailed));
}

void Jvp2xrCalibrateCommands::OnCalibPressure() {
    // The entries are read only after the user answers Yes, as the right operand is skipped on No.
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
    // The error box is off because a failure gets its own message below, listing the pressures
    // that are out of tolerance.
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
    // Only a pressure outside the band on either side of zero gets a line: in bar, 0.25 or -0.25
    // is listed, while 0.10 leaves its line empty.
    for (std::size_t n = 0; n < std::size(pressures); ++n) {
        const double value = Bound<float>(pressures[n].first);
        if (!Within(value, -zero.tolerance, zero.tolerance)) {
            lines[n] = kv::hartcmds::StringPrintf(pressures[n].second, value);
        }
    }
    TellCalibrate(kv::hartcmds::StringPrintf(kPressureFailed, lines[0].c_str(), lines[1].c_str(),
                                    lines[2].c_str(), lines[3].c_str()));
}

// False covers two cases, entries that do not validate and tuning that does not differ, so true
// means there is something to write. Invalid entries leave the changed mark as it was.
bool Jvp2xrCalibrateCommands::TakeTuningToApply() {
    if (!m_model.ValidateTuning()) {
        return false;
    }
    m_model.SetChanged(false);
    return m_model.IsTuningChanged();
}

// The page's values are stored before the write, and the result is that of the write alone: a
// false does not undo the storing.
bool Jvp2xrCalibrateCommands::StoreAndWriteTuning() {
    m_model.StoreTuningValues();
    return m_model.WriteTuning();
}

// Lets the user edit the advanced values in a dialog and copies them to the page model. This step
// does not write them to the device; the reminder asks the user to apply them.
void Jvp2xrCalibrateCommands::OnAdvancedParameters() {
    (void)m_model.ReadEntries();
    const std::optional<kv::appkit::TuningValues> values =
        m_dialogs.advancedTuning(m_model.Values(), m_model.Editable());
    // The dialog also opens when the page is not editable, so its answer is dropped in that case
    // as well as on cancel.
    if (!values || !m_model.Editable()) {
        return;
    }
    // Only these six values are taken from the dialog's answer; the page's other tuning values are
    // left as they are.
    kv::appkit::TuningValues& page = m_model.Values();
    page.deadZone = values->deadZone;
    page.beta = values->beta;
    page.positionCompensation = values->positionCompensation;
    page.boost = values->boost;
    page.strokeTime = values->strokeTime;
    page.direction = values->direction;
    m_model.UpdateApplyButton();
    // The mark is read after UpdateApplyButton, so closing the dialog with nothing changed brings
    // no reminder.
    if (m_model.Changed()) {
        TellCalibrate(kApplyReminder);
    }
}

// Activates the page again after the settings dialog, through the same handler that resumes
// updates after a calibration.
void Jvp2xrCalibrateCommands::OnLiveTuningSetup() {
    m_dialogs.liveTuningSettings();
    m_model.OnSetActive();
}

void Jvp2xrCalibrateCommands::OnLiveTuning() {
    MonitorState& monitor = Monitor();
    if (monitor.modeCheckBusy) {
        return;
    }
    // Set before the first box opens, so a second call made while the question or the wizard is
    // showing returns at once. Each way out below has to clear it, or live tuning would stay
    // blocked.
    monitor.modeCheckBusy = true;
    const bool bumpless = (BoundByte("ConfigFlags1") & calwire::kBumplessBit) != 0;
    if (bumpless && AskCalibrate(kBumplessWarning, MB_YESNO | MB_ICONWARNING) != IDYES) {
        monitor.modeCheckBusy = false;
        return;
    }
    // An exception from the wizard still clears the flag and then travels on to the caller
    // unchanged.
    try {
        m_dialogs.liveTuningWizard(bumpless);
    } catch (...) {
        monitor.modeCheckBusy = false;
        throw;
    }
    // Starts from the current entries so that fields such as the open stop are kept, then takes
    // the four terms from the bound data as the wizard left them. The busy flag is cleared only
    // after the page has them.
    CalibrateEntries entries = m_model.Entries();
    entries.d = Bound<std::int16_t>("D");
    entries.i = Bound<std::int16_t>("I");
    entries.p = Bound<std::int16_t>("P");
    entries.padj = Bound<std::int16_t>("PAdj");
    m_model.TakeEntries(entries);
    monitor.modeCheckBusy = false;
}

}  // namespace kv::jvp2xr
