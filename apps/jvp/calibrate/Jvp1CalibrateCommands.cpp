/*
 * Runs the page's device procedures as straight sequences of check, question, bound-variable write
 * and command. Values travel through the named bound variables: a procedure sets them,
 * calwire::SendTaken sends the command, and what a read brought back is taken from the same
 * variables. Each step runs only if the one before succeeded, so a refused entry, a cancelled
 * question or a command not taken ends the sequence, except where a device mode has to be put back
 * first. Find Stops and Auto Tune hand the long part to the runner, and for Auto Tune the way the
 * run ended decides what is read and written afterwards.
 */
#include "calibrate/Jvp1CalibrateCommands.h"

#include <cstdint>
#include <utility>

#include "binding/Jvp1Conversions.h"
#include "calibrate/Jvp1CalibrateModel.h"
#include "calibrate/Jvp1CalibrateWire.h"
#include "console/LibraryText.h"
#include "helpers/NumericEntry.h"
#include "helpers/UnitsCode.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "positioner/CalibratePageSteps.h"
#include "positioner/ResetToFactory.h"
#include "report/SwitchScope.h"
#include "sheet/Jvp1Sheet.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp {

// Named, not anonymous: the library is built in unity batches.
namespace jvp1_calibrate_commands {

constexpr float kOpenStopLow = 60.0F;
constexpr float kOpenStopLowBeforeRevision8 = 80.0F;
constexpr float kOpenStopHigh = 100.0F;
constexpr std::uint8_t kOpenStopRevision = 8;

// Both outputs are uint16_t because "IPOut" is two bytes wide and SetBoundValue is given no other
// type.
constexpr std::uint16_t kFilledIPOut = 5000;
constexpr std::uint16_t kExhaustedIPOut = 500;
constexpr std::uint8_t kAirToCloseBit = 0x02;  // "ConfigFlags1" bit 1
constexpr std::uint8_t kFlags1Bit3 = 0x08;     // "ConfigFlags1" bit 3
constexpr auto kExhaustPause = std::chrono::milliseconds{1000};
constexpr auto kManualPause = std::chrono::milliseconds{5000};
constexpr auto kStrokePause = std::chrono::milliseconds{1000};

constexpr int kSlowIntegral = 5;

constexpr std::uint8_t kUnitBar = 7;
constexpr std::uint8_t kUnitKpa = 12;

struct Range {
    float low, high;
};
// One end of one sensor: the value's range, the raw count's range after 141, the variable the
// value goes to and the command that calibrates.
struct CalibrationEnd {
    // Both ranges include their ends. The value is what the user typed, the raw count is what the
    // device measures, and Calibrate wants both in range before it sends the command.
    Range value;
    const char* raw;
    int rawLow, rawHigh;
    const char* variable;
    int command;
};
struct SensorEnds {
    CalibrationEnd low, high;
};
// The two ranges leave a gap: a signal value of 10 fits neither end and is refused whichever one
// was chosen.
constexpr Range kLowSignal{3.5F, 8.0F};
constexpr Range kHighSignal{12.0F, 20.0F};
constexpr SensorEnds kSignalEnds{
    {kLowSignal, "RawSignal", 3000, 8500, "LowCalSignal", calwire::kCalibrateLowSignal},
    {kHighSignal, "RawSignal", 11500, 23000, "HighCalSignal", calwire::kCalibrateHighSignal}};
constexpr SensorEnds kSecondSignalEnds{
    {kLowSignal, "RawXmtrSig", 3000, 8500, "LowCalXMtr", calwire::kCalibrateLowSecondSignal},
    {kHighSignal, "RawXmtrSig", 11500, 23000, "HighCalXMtr", calwire::kCalibrateHighSecondSignal}};
// The pressure's value ranges are those of psi unless the unit is bar or kPa.
constexpr SensorEnds kPressureEnds{
    {{0.0F, 9.0F}, "RawPressure", 5000, 12000, "LowCalPressure", calwire::kCalibrateLowPressure},
    {{10.0F, 120.0F},
     "RawPressure",
     12000,
     32000,
     "HighCalPressure",
     calwire::kCalibrateHighPressure}};
// The two units accept the same pressures, as 0.6 bar is 60 kPa and 8 bar is 800 kPa. Only the
// typed value depends on the unit; the raw count limits stay those of kPressureEnds.
constexpr Range kLowPressureBar{0.0F, 0.6F}, kHighPressureBar{0.7F, 8.0F};
constexpr Range kLowPressureKpa{0.0F, 60.0F}, kHighPressureKpa{70.0F, 800.0F};

struct SensorTexts {
    const char* question;
    const char* prompt;
};

// Signal leaves the switch for the common return, and there is no default, so a compiler can warn
// about a new sensor that has no case.
SensorTexts TextsOf(Jvp1Sensor sensor) {
    switch (sensor) {
        case Jvp1Sensor::SecondSignal:
            return {"sCL5_98", "2nd Signal Value"};
        case Jvp1Sensor::Pressure:
            return {"sCL5_95", "Pressure Value"};
        case Jvp1Sensor::Signal:
            break;
    }
    return {"sCL5_97", "Signal Value"};
}

// Returns a copy, so the unit's range replaces the psi one for this calibration only. The unit is
// looked up on each call and a changed "PresUnits" counts at once.
CalibrationEnd EndOf(Jvp1Sensor sensor, bool high) {
    if (sensor != Jvp1Sensor::Pressure) {
        const SensorEnds& ends = sensor == Jvp1Sensor::Signal ? kSignalEnds : kSecondSignalEnds;
        return high ? ends.high : ends.low;
    }
    CalibrationEnd end = high ? kPressureEnds.high : kPressureEnds.low;
    const auto unit = BoundValue<std::uint8_t>("PresUnits");
    if (unit == kUnitBar) {
        end.value = high ? kHighPressureBar : kLowPressureBar;
    } else if (unit == kUnitKpa) {
        end.value = high ? kHighPressureKpa : kLowPressureKpa;
    }
    return end;
}

std::string Rc(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

int Tell(const std::string& text, unsigned type = MB_OK) {
    return kv::platform::GetNotifier().MessageBox(text, kProgramTitle, type);
}

// Only OK counts as consent; closing the box gives IDCANCEL and so false.
bool Confirm(const char* symbol) {
    return Tell(Rc(symbol), MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

// The message of a value outside its end's range.
std::string ValueRangeText(Jvp1Sensor sensor, bool high, const Range& range) {
    if (sensor != Jvp1Sensor::Pressure) {
        return Rc(high ? "sSIG10" : "sSIG6");
    }
    const std::string unit =
        kv::devframework::FormatUnitsCode(BoundValue<std::uint8_t>("PresUnits"));
    // The low end's text is given the upper limit alone, since the lower one is 0 in psi, bar and
    // kPa.
    return high ? kv::appkit::FillLibraryText(Rc("sSIG19"), {unit, range.low, range.high})
                : kv::appkit::FillLibraryText(Rc("sSIG15"), {unit, range.high});
}

void NotTaken(int command, const char* consequence) {
    calwire::TellNotTaken(calwire::NotTakenText(command, consequence));
}

}  // namespace jvp1_calibrate_commands

namespace cc = jvp1_calibrate_commands;

Jvp1CalibrateCommands::Jvp1CalibrateCommands(Jvp1CalibrateModel& model,
                                             Jvp1CalibrateDialogs dialogs)
    : m_model(model), m_dialogs(std::move(dialogs)) {}

bool Jvp1CalibrateCommands::OnCommand(int id) {
    using C = Jvp1CalibrateCommands;
    // The table can hold only members of this class, so Manual Mode, which the model carries out,
    // is tested separately below.
    static constexpr kv::appkit::CalibrateHandler<C> kHandlers[] = {
        {kCalRunFindStops, &C::OnRunFindStops}, {kCalManualFindStops, &C::OnManualFindStops},
        {kCalRunAutoTune, &C::OnRunAutoTune},   {kCalFullOpen, &C::OnFullOpen},
        {kCalFullClosed, &C::OnFullClosed},     {kCalResetToFactory, &C::OnResetToFactory},
    };
    if (kv::appkit::RunCalibrateHandler<C>(*this, id, kHandlers)) {
        return true;
    }
    if (id == kCalManualMode) {
        m_model.OnManualMode();
        return true;
    }
    return false;
}

// An empty entry returns an engaged optional holding 0, without the range check, while a refusal
// returns none. Callers must therefore test the optional itself and not the number.
std::optional<float> Jvp1CalibrateCommands::OpenStopAdjustment() {
    if (!m_model.ReadEntries()) {
        return std::nullopt;
    }
    const std::string& text = m_model.Entries().openStop;
    if (text.find_first_not_of(" \t") == std::string::npos) {
        return 0.0F;
    }
    const std::optional<float> value = kv::devframework::ParseNumberEntry(text);
    if (!value) {
        (void)cc::Tell(kv::devframework::kNumberEntryMessage);
        return std::nullopt;
    }
    // The revision is "HWRev" shifted right by 3: 0x38 gives 7 and the range 80 to 100, 0x40 gives
    // 8 and the range 60 to 100. An entry of 70 is thus refused on the first and accepted on the
    // second.
    const bool older = Jvp1().derived.g_HardwareRevision < cc::kOpenStopRevision;
    const float low = older ? cc::kOpenStopLowBeforeRevision8 : cc::kOpenStopLow;
    if (*value < low || *value > cc::kOpenStopHigh) {
        (void)cc::Tell(cc::Rc(older ? "sCL1_8a" : "sCL1_8"));
        return std::nullopt;
    }
    return value;
}

// The caller has checked that m_runner is set. The guards unwind in reverse order, cursor first
// and timer last, after the run's result has been formed.
kv::appkit::TaskRun Jvp1CalibrateCommands::RunProcedure(const Jvp1CalibrateRun& run) {
    m_model.OnDestroy();
    struct TimerBack {
        Jvp1CalibrateModel& model;
        ~TimerBack() { model.RestartTimer(); }
    } const timerBack{m_model};
    // The wait cursor while the runner's dialog exists.
    const kv::appkit::SwitchScope cursor(m_dialogs.waitCursor, true);
    return m_runner->Run(run);
}

void Jvp1CalibrateCommands::OnRunFindStops() {
    if (m_runner == nullptr) {
        (void)cc::Tell(std::string("Run Find Stops is ") + kNotAvailableYet,
                       MB_OK | MB_ICONINFORMATION);
        return;
    }
    const std::optional<float> openStop = OpenStopAdjustment();
    if (!openStop || !cc::Confirm("sCMON1b")) {
        return;
    }
    // Bound only after the confirmation, so a cancelled question leaves the earlier adjustment in
    // place.
    SetBoundValue("OpenStopPercentage", *openStop);
    (void)RunProcedure({kFindStopsTask, "Position Calibration", "Find Stops Complete"});
}

// Measures the travel by hand: fill the actuator, read the raw position, exhaust it, read again,
// then send the difference. The stops command goes out only after both reads were taken and both
// prompts answered with OK.
void Jvp1CalibrateCommands::OnManualFindStops() {
    const std::optional<float> openStop = OpenStopAdjustment();
    if (!openStop || !m_dialogs.prompt(kStrokeQuestion)) {
        return;
    }
    // A cancelled prompt leaves the I/P output at the value last written.
    const auto setIP = [](std::uint16_t counts) {
        SetBoundValue("IPOut", counts);
        if (calwire::SendTaken(calwire::kSetIPOutput)) {
            return true;
        }
        cc::NotTaken(calwire::kSetIPOutput, "Manual Find Stops ended");
        return false;
    };
    const auto readRaw = [] {
        if (calwire::SendTaken(calwire::kReadRawData)) {
            return true;
        }
        cc::NotTaken(calwire::kReadRawData, "Manual Find Stops ended");
        return false;
    };
    // The order matters: the position is read only after the user has confirmed that the actuator
    // is filled.
    if (!setIP(cc::kFilledIPOut) || !m_dialogs.prompt(kFilledPrompt) || !readRaw()) {
        return;
    }
    // Kept in a local because the second read overwrites "RawPosition".
    const auto filled = BoundValue<std::int16_t>("RawPosition");
    if (!setIP(cc::kExhaustedIPOut)) {
        return;
    }
    calwire::Wait(cc::kExhaustPause);
    if (!m_dialogs.prompt(kExhaustedPrompt) || !readRaw()) {
        return;
    }
    // The sign is kept: 21000 filled and 6000 exhausted give 15000, the reverse gives -15000. Zero
    // means the position did not move between the reads, and nothing is sent.
    const auto range = static_cast<std::int16_t>(filled - BoundValue<std::int16_t>("RawPosition"));
    if (range == 0) {
        (void)cc::Tell(kFindStopsFailed);
        return;
    }
    const auto flags = BoundValue<std::uint8_t>("ConfigFlags1");
    // Exactly one of the two bits set gives an actual position of 100, both or neither give 0:
    // flags 0x02 and 0x08 give 100, 0x00 and 0x0A give 0.
    const bool differ = ((flags & cc::kAirToCloseBit) != 0) != ((flags & cc::kFlags1Bit3) != 0);
    SetBoundValue("OpenStopPercentage", *openStop);
    SetBoundValue("Range", range);
    SetBoundValue("ActualPosition", differ ? 100.0F : 0.0F);
    const bool taken = calwire::SendTaken(calwire::kFindStops);
    // Cleared whether or not the command was taken, and before any message. The type is spelled
    // out because a plain 0 is an int, while "Range" is two bytes wide.
    SetBoundValue("Range", std::int16_t{0});
    if (!taken) {
        cc::NotTaken(calwire::kFindStops, "the stops were not changed");
    }
}

void Jvp1CalibrateCommands::OnRunAutoTune() {
    if (m_runner == nullptr) {
        (void)cc::Tell(std::string("Run Auto Tune is ") + kNotAvailableYet,
                       MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (!m_model.ReadEntries()) {
        return;
    }
    // An integral below 5 needs one more consent before the usual question; 5 itself does not.
    if (BoundValue<std::int16_t>("I") < cc::kSlowIntegral && !cc::Confirm("sCL2_19")) {
        return;
    }
    if (!cc::Confirm("sCMON1b")) {
        return;
    }
    AfterAutoTune(RunProcedure({kAutoTuneTask, "Automatic PID Tuning", "Autotune Complete"}));
}

void Jvp1CalibrateCommands::AfterAutoTune(const kv::appkit::TaskRun& run) {
    if (kv::appkit::LeavesDeviceAlone(run.end)) {
        return;
    }
    if (run.end == kv::appkit::TaskEnd::Finished) {
        if (!calwire::SendTaken(calwire::kReadPid)) {
            // Nothing read back: writing the bound values would put old ones over the tuning.
            cc::NotTaken(calwire::kReadPid,
                         "the tuned values were not read and nothing was written");
            return;
        }
        // Conversion comes before the page takes the values, because on hardware revision 4 and
        // later it derives the dead zone in percent from the raw count just read.
        PostProcessCommandData(calwire::kReadPid);
        m_model.TakeTunedValues();
    }
    // The way back: the percent value becomes a count again before sending. At 0.5 % that is 0.5 *
    // 163.84 = 81.92, cut to 81.
    PostProcessCommandData(calwire::kWritePid);
    if (!calwire::SendTaken(calwire::kWritePid)) {
        cc::NotTaken(calwire::kWritePid, "the PID values are not the ones the page shows");
    }
}

// A stroke needs Manual mode, so the sequence is manual, 5 s pause, stroke, 1 s pause, calibrate,
// 1 s pause. Failures are only noted on the way and told at the end, so that no open message box
// holds up the return to Calibrate mode.
void Jvp1CalibrateCommands::Stroke(int command) {
    if (!calwire::SendTaken(calwire::kSetManualMode)) {
        cc::NotTaken(calwire::kSetManualMode, "the valve was not stroked");
        return;
    }
    calwire::Wait(cc::kManualPause);
    const bool stroked = calwire::SendTaken(command);
    calwire::Wait(cc::kStrokePause);
    // Back to Calibrate mode whether or not the stroke was taken.
    const bool back = calwire::SendTaken(calwire::kSetCalibrateMode);
    calwire::Wait(cc::kStrokePause);
    if (!stroked) {
        cc::NotTaken(command, "the valve was not stroked");
    }
    if (!back) {
        cc::NotTaken(calwire::kSetCalibrateMode, "the JVP may have stayed in Manual mode");
    }
}

void Jvp1CalibrateCommands::OnFullOpen() {
    Stroke(calwire::kFullOpen);
}

void Jvp1CalibrateCommands::OnFullClosed() {
    Stroke(calwire::kFullClosed);
}

// The page supplies only the texts, the title and the way to send; the sequence itself belongs to
// the shared routine.
void Jvp1CalibrateCommands::OnResetToFactory() {
    (void)kv::appkit::ResetToFactory({cc::Rc("sCL5_93"), cc::Rc("sCL5_94"), kProgramTitle},
                                     [](int command) { return calwire::SendTaken(command); });
}

// The modified mark is cleared only after the device took the values. A failed validation or write
// leaves it set, so Apply can be tried again.
void Jvp1CalibrateCommands::OnApply() {
    if (!m_model.IsModified()) {
        return;
    }
    const kv::appkit::SwitchScope cursor(m_dialogs.waitCursor, true);
    if (!m_model.ValidateEntries()) {
        return;
    }
    m_model.StoreVariables();
    if (m_model.WriteToDevice()) {
        m_model.SetModified(false);
    }
}

void Jvp1CalibrateCommands::OnCalibrate(Jvp1Sensor sensor) {
    const cc::SensorTexts texts = cc::TextsOf(sensor);
    if (!cc::Confirm(texts.question)) {
        return;
    }
    const std::optional<Jvp1SensorEntry> entry = m_dialogs.sensorEntry(texts.prompt);
    if (!entry) {
        return;
    }
    // The success text depends on Calibrate returning true, which it does only after the device
    // took the calibrating command.
    if (Calibrate(sensor, entry->high, entry->value)) {
        (void)cc::Tell(cc::Rc("sCL5_96"));
    }
}

bool Jvp1CalibrateCommands::Calibrate(Jvp1Sensor sensor, bool high, float value) {
    if (!m_model.ReadEntries()) {
        return false;
    }
    const cc::CalibrationEnd end = cc::EndOf(sensor, high);
    // Written as a negated "in range" so that a NaN, for which both comparisons are false, is
    // refused too. For the high pressure end, 6 passes in bar (0.7 to 8) but not in kPa (70 to
    // 800).
    if (!(value >= end.value.low && value <= end.value.high)) {
        (void)cc::Tell(cc::ValueRangeText(sensor, high, end.value));
        return false;
    }
    // A raw read the device did not answer leaves an old count: nothing is calibrated on it.
    if (!calwire::SendTaken(calwire::kReadRawData)) {
        cc::NotTaken(calwire::kReadRawData, "nothing was calibrated");
        return false;
    }
    // Read as unsigned, so a count with its top bit set is 32768 or more, above the largest
    // rawHigh of 32000, and is refused.
    const int raw = BoundValue<std::uint16_t>(end.raw);
    if (raw < end.rawLow || raw > end.rawHigh) {
        (void)cc::Tell(cc::Rc(sensor == Jvp1Sensor::Pressure ? "sSIG18" : "sSIG8"));
        return false;
    }
    SetBoundValue(end.variable, value);
    if (!calwire::SendTaken(end.command)) {
        cc::NotTaken(end.command, "the calibration was not changed");
        return false;
    }
    return true;
}

}  // namespace kv::jvp
