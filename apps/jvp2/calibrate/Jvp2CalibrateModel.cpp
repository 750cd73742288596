/*
 * Holds the Calibrate page's tuning entries between the texts in the view and the bound variables
 * of the device, and decides what is enabled and what counts as changed. Loading runs from the
 * bound variables through m_entries to the texts. Applying runs back: the texts are parsed and
 * checked, stored in the bound variables and then sent. Until OnInitDialog has set m_initialised,
 * showing and reading entries leave the view alone. m_savedDirection and m_unwritten remember what
 * a comparison with the bound variables cannot show: the direction last loaded or written, and a
 * write the device did not take.
 */
#include "calibrate/Jvp2CalibrateModel.h"

#include <utility>

#include "calibrate/Jvp2CalibrateWire.h"
#include "helpers/HartDate.h"
#include "helpers/Jvp2Bound.h"
#include "helpers/Jvp2CommandData.h"
#include "helpers/NumericEntry.h"
#include "helpers/UnitsCode.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "positioner/AdvancedTuningModel.h"
#include "positioner/ConfigurePageState.h"
#include "startup/Jvp2Globals.h"

namespace kv::jvp2 {

// Named, not anonymous: the library is built in unity batches.
namespace jvp2_calibrate {

// Levels are compared with >=, so a higher level may do what a lower one may.
constexpr int kSetupLevel = 2;
constexpr int kCalibrationLevel = 3;
constexpr int kExpertLevel = 4;
constexpr int kValveLevel = 1;

// The checks after the gains, in the page's order.
constexpr float kLowestSpan = 5.0F;
// The low and high ranges overlap from 8 to 14, so they do not keep the signals apart; the span
// check does. Low 10 with high 12 lies in both ranges and fails on a span of 2.
constexpr float kLowSignalMin = 3.8F, kLowSignalMax = 14.0F;
constexpr float kHighSignalMin = 8.0F, kHighSignalMax = 20.2F;
constexpr int kBetaMin = -9, kBetaMax = 9;
constexpr float kDeadZoneMin = 0.0F, kDeadZoneMax = 5.0F;
constexpr int kPosCompMin = 2, kPosCompMax = 20;
constexpr int kOldDampingMax = 9;

int Level() {
    return Jvp2().launch.userLevel;
}

// Decoding, checking, encoding and showing the damping all ask this one function. They have to
// agree, or a number stored in one form would be read in the other.
bool DirectionsInUse() {
    return Jvp2().firmwareNumber >= kFirmwareWithDampingDirection;
}

std::string Rc(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

int Bound16(const char* name) {
    return Bound<std::int16_t>(name);
}

// %g shows six significant digits: 4.0 becomes "4" and 12.34567 becomes "12.3457". The text can
// therefore hold less than the value.
std::string FloatText(float value) {
    return kv::hartcmds::StringPrintf("%g", static_cast<double>(value));
}

std::string DeadZoneText(float value) {
    return kv::hartcmds::StringPrintf("%.2f", static_cast<double>(value));
}

std::string OpenStopText() {
    return kv::hartcmds::StringPrintf("%0.1f", static_cast<double>(Bound<float>("OpenStopPercentage")));
}

// The entries as the bound variables hold them now.
Jvp2TuningEntries BoundEntries() {
    Jvp2Globals& g = Jvp2();
    Jvp2TuningEntries e;
    // The dead zone lives in the framework globals and not among the bound variables, so storing
    // and comparing go there too.
    e.deadZone = g.frameworkGlobals.DeadZonePercent;
    e.openStop = OpenStopText();
    e.highSignal = Bound<float>("HighSignal");
    e.lowSignal = Bound<float>("LowSignal");
    e.beta = Bound16("Beta");
    e.d = Bound16("D");
    e.i = Bound16("I");
    e.p = Bound16("P");
    e.padj = Bound16("PAdj");
    e.positionCompensation = Bound16("PosComp");
    // The variable is unsigned, but its 16 bits are read as signed: a stored 0xFFFB is -5 here.
    // With directions in use the number is split into magnitude and direction; without them it is
    // shown as it is.
    const auto damping = static_cast<std::int16_t>(g.boundValues.Damping);
    e.damping = damping;
    e.direction = kv::appkit::kDampingBoth;
    if (DirectionsInUse()) {
        const kv::appkit::DirectedDamping decoded = kv::appkit::DecodeDamping(damping);
        e.damping = decoded.magnitude;
        e.direction = decoded.direction;
    }
    return e;
}

// Both limits themselves are allowed values; the integer version below works alike.
bool Outside(float value, float low, float high) {
    return value < low || value > high;
}

bool Outside(int value, int low, int high) {
    return value < low || value > high;
}

// The first check `e` fails, by its text symbol; none when it passes.
const char* FirstFailure(const Jvp2TuningEntries& e) {
    // The order of the checks decides which message the user sees when several fail. The span
    // comes first, so swapped signals such as low 20 and high 4 give sCL1_5 (a span of -16) and
    // not a range message.
    if (e.highSignal - e.lowSignal < kLowestSpan) {
        return "sCL1_5";
    }
    if (Outside(e.lowSignal, kLowSignalMin, kLowSignalMax)) {
        return "sCL1_6";
    }
    if (Outside(e.highSignal, kHighSignalMin, kHighSignalMax)) {
        return "sCL1_7";
    }
    kv::appkit::TuningValues gains;
    gains.p = e.p;
    gains.i = e.i;
    gains.d = e.d;
    gains.padj = e.padj;
    if (const auto failure = kv::appkit::ValidateGains(gains)) {
        return failure->symbol;
    }
    if (Outside(e.beta, kBetaMin, kBetaMax)) {
        return "sCL2_7";
    }
    if (Outside(e.deadZone, kDeadZoneMin, kDeadZoneMax)) {
        return "sCL2_8";
    }
    if (Outside(e.positionCompensation, kPosCompMin, kPosCompMax)) {
        return "sCL2_9";
    }
    // The damping is a magnitude here, with its direction kept apart, so both forms start at 0.
    // The upper limit and the message differ with the firmware.
    if (DirectionsInUse()) {
        return Outside(e.damping, 0, kv::appkit::kLongestDamping) ? "sCL2_10a" : nullptr;
    }
    return Outside(e.damping, 0, kOldDampingMax) ? "sCL2_10" : nullptr;
}

// Ties a page field to its text and its value by member pointers, so parsing and showing run over
// the same rows and a new field needs one row.
struct IntegerField {
    Jvp2CalibrateField field;
    std::string Jvp2TuningTexts::*text;
    int Jvp2TuningEntries::*value;
};
// The row order is the order in which unreadable entries are reported.
constexpr IntegerField kIntegerFields[] = {
    {Jvp2CalibrateField::P, &Jvp2TuningTexts::p, &Jvp2TuningEntries::p},
    {Jvp2CalibrateField::I, &Jvp2TuningTexts::i, &Jvp2TuningEntries::i},
    {Jvp2CalibrateField::D, &Jvp2TuningTexts::d, &Jvp2TuningEntries::d},
    {Jvp2CalibrateField::Padj, &Jvp2TuningTexts::padj, &Jvp2TuningEntries::padj},
    {Jvp2CalibrateField::Beta, &Jvp2TuningTexts::beta, &Jvp2TuningEntries::beta},
    {Jvp2CalibrateField::PositionCompensation, &Jvp2TuningTexts::positionCompensation,
     &Jvp2TuningEntries::positionCompensation},
    {Jvp2CalibrateField::Damping, &Jvp2TuningTexts::damping, &Jvp2TuningEntries::damping},
};

// `shown` both formats the value and serves the unchanged test in ParseTuningTexts. Showing a
// field with another format would make untouched text look edited.
struct FloatField {
    Jvp2CalibrateField field;
    std::string Jvp2TuningTexts::*text;
    float Jvp2TuningEntries::*value;
    std::string (*shown)(float);
};
constexpr FloatField kFloatFields[] = {
    {Jvp2CalibrateField::DeadZone, &Jvp2TuningTexts::deadZone, &Jvp2TuningEntries::deadZone,
     &DeadZoneText},
    {Jvp2CalibrateField::LowSignal, &Jvp2TuningTexts::lowSignal, &Jvp2TuningEntries::lowSignal,
     &FloatText},
    {Jvp2CalibrateField::HighSignal, &Jvp2TuningTexts::highSignal, &Jvp2TuningEntries::highSignal,
     &FloatText},
};

}  // namespace jvp2_calibrate

ParsedTuning ParseTuningTexts(const Jvp2TuningTexts& texts, const Jvp2TuningEntries& current) {
    namespace c = jvp2_calibrate;
    // Begins with the current entries, so a field that is skipped below keeps its value.
    Jvp2TuningEntries e = current;
    for (const c::IntegerField& f : c::kIntegerFields) {
        const std::optional<std::int32_t> value =
            kv::devframework::ParseIntegerEntry(texts.*f.text);
        if (!value) {
            // Stops at the first text that does not parse and returns no entries at all, so a
            // caller cannot take half a page.
            return {std::nullopt, f.field, kv::devframework::kIntegerEntryMessage};
        }
        e.*f.value = *value;
    }
    for (const c::FloatField& f : c::kFloatFields) {
        // A dead zone of 0.126 is shown as "0.13". While that text stands the entry stays 0.126;
        // parsing it would give 0.13, and the page would count as modified without an edit.
        const std::string& text = texts.*f.text;
        // Unchanged, the entry keeps the value it shows rounded.
        if (text == f.shown(current.*f.value)) {
            continue;
        }
        const std::optional<float> value = kv::devframework::ParseNumberEntry(text);
        if (!value) {
            return {std::nullopt, f.field, kv::devframework::kNumberEntryMessage};
        }
        e.*f.value = *value;
    }
    // The open stop is passed on as text, without a number check here, because it is not part of
    // the tuning write.
    e.direction = texts.direction;
    e.openStop = texts.openStop;
    // On success the field is a filler; it has a meaning only together with a message.
    return {e, Jvp2CalibrateField::P, nullptr};
}

// The counterpart of ParseTuningTexts: texts made here parse back to the same entries as long as
// nobody edits them.
Jvp2TuningTexts TuningTexts(const Jvp2TuningEntries& e) {
    namespace c = jvp2_calibrate;
    Jvp2TuningTexts t;
    for (const c::IntegerField& f : c::kIntegerFields) {
        t.*f.text = std::to_string(e.*f.value);
    }
    for (const c::FloatField& f : c::kFloatFields) {
        t.*f.text = f.shown(e.*f.value);
    }
    t.direction = e.direction;
    t.openStop = e.openStop;
    return t;
}

Jvp2CalibrateModel::Jvp2CalibrateModel(Jvp2CalibrateView& view) : m_view(view) {}

void Jvp2CalibrateModel::OnInitDialog() {
    // After an aborted start m_initialised stays false, and the checks on it keep the entries from
    // being shown or read.
    if (Jvp2().startAborted) {
        return;
    }
    // Has to be set before the calls below, which skip the view while it is false.
    m_initialised = true;
    LoadTuningValues();
    // Passes the state back in so that a set-up mode chosen before the window existed now reaches
    // the controls.
    EnableControls(m_setup);
    ShowReadings();
    const bool sensor = PressureSensorFitted();
    m_view.ShowPressureControls(sensor);
    if (sensor) {
        m_view.SetPressureUnit(kv::devframework::FormatUnitsCode(Bound<std::uint8_t>("PresUnits")));
    }
    m_view.ShowDirections(jvp2_calibrate::DirectionsInUse());
    ShowEntries();
}

void Jvp2CalibrateModel::OnSetActive() {
    // The readings are refreshed only in set-up mode.
    if (m_setup) {
        m_view.SetTimer(kCalibrateTimer, kCalibrateTimerPeriod);
    }
    (void)ReadEntries();
    // The closed and open texts change places with the valve's action: an air-to-open valve is
    // closed at the low signal and open at the high one.
    const bool airToOpen = (Bound<std::uint8_t>("ConfigFlags1") & kAirToOpenBit) != 0;
    const std::string closed = jvp2_calibrate::Rc("sCL1_1");
    const std::string open = jvp2_calibrate::Rc("sCL1_2");
    m_view.SetSignalLabels(airToOpen ? closed : open, airToOpen ? open : closed);
    m_view.SetPressureUnit(kv::devframework::FormatUnitsCode(Bound<std::uint8_t>("PresUnits")));
    // After a refused read m_entries is unchanged, so this puts the last good entries back in
    // place of the unreadable text.
    ShowEntries();
}

bool Jvp2CalibrateModel::OnKillActive() {
    m_view.KillTimer(kCalibrateTimer);
    // False reports a failed check. Outside set-up mode there are no edits to check, so the page
    // may be left at once.
    return !m_setup || ValidateTuning();
}

void Jvp2CalibrateModel::OnTimer(int id) {
    // The Monitor's poll keeps "Sig" and "Pres" current; the page only shows them.
    if (id == kCalibrateTimer) {
        ShowReadings();
    }
}

// Shows what the bound variables hold and asks the device for nothing, so it is cheap enough for
// each timer tick.
void Jvp2CalibrateModel::ShowReadings() {
    m_view.ShowSignal(
        kv::hartcmds::StringPrintf("%6.2f", static_cast<double>(Bound<float>("Sig"))));
    m_view.ShowPressure(
        kv::hartcmds::StringPrintf("%.2f", static_cast<double>(Bound<float>("Pres"))));
}

// Stops the timer and changes nothing else, which lets the commands use it together with
// OnTimerRestart to pause the readings during a procedure.
void Jvp2CalibrateModel::OnDestroy() {
    m_view.KillTimer(kCalibrateTimer);
}

void Jvp2CalibrateModel::OnTimerRestart() {
    m_view.SetTimer(kCalibrateTimer, kCalibrateTimerPeriod);
}

// Drops what was typed and takes the bound values afresh. The mark of a failed write goes with it,
// since the entries now match the bound variables again.
void Jvp2CalibrateModel::LoadTuningValues() {
    ReadInfoFields();
    m_entries = jvp2_calibrate::BoundEntries();
    m_savedDirection = m_entries.direction;
    m_unwritten = false;
    ShowEntries();
    SetModified(false);
}

void Jvp2CalibrateModel::StoreTuningValues() {
    (void)ReadEntries();
    // If the read before this failed, the entries last taken are stored, so callers validate
    // first. The values reach the bound variables here, and the device only with
    // WriteTuningValues.
    Jvp2Globals& g = Jvp2();
    const Jvp2TuningEntries& e = m_entries;
    g.frameworkGlobals.DeadZonePercent = e.deadZone;
    SetBound("HighSignal", e.highSignal);
    SetBound("LowSignal", e.lowSignal);
    SetBound("Beta", static_cast<std::int16_t>(e.beta));
    SetBound("D", static_cast<std::int16_t>(e.d));
    // A damping of 0 has no direction to act in, so it is kept as both directions. This has to
    // happen before the encoding and before m_savedDirection is set, or the page would count as
    // modified right after storing.
    if (jvp2_calibrate::DirectionsInUse() && e.damping == 0) {
        m_entries.direction = kv::appkit::kDampingBoth;
    }
    g.boundValues.Damping = static_cast<std::uint16_t>(EncodedDamping(m_entries));
    SetBound("I", static_cast<std::int16_t>(e.i));
    SetBound("P", static_cast<std::int16_t>(e.p));
    SetBound("PAdj", static_cast<std::int16_t>(e.padj));
    SetBound("PosComp", static_cast<std::int16_t>(e.positionCompensation));
    m_savedDirection = m_entries.direction;
}

std::int16_t Jvp2CalibrateModel::EncodedDamping(const Jvp2TuningEntries& e) const {
    if (!jvp2_calibrate::DirectionsInUse()) {
        return static_cast<std::int16_t>(e.damping);
    }
    return kv::appkit::EncodeDamping(e.damping, e.direction);
}

// True also when there is nothing to check, before the window exists or outside set-up mode.
// ReadEntries takes the values before the limits are checked, so after a refusal m_entries can
// hold a value out of range; store only after true.
bool Jvp2CalibrateModel::ValidateTuning() {
    if (!m_initialised || !m_setup) {
        return true;
    }
    if (!ReadEntries()) {
        return false;
    }
    if (const char* failure = jvp2_calibrate::FirstFailure(m_entries)) {
        (void)kv::platform::GetNotifier().MessageBox(jvp2_calibrate::Rc(failure), kProgramTitle, MB_OK);
        return false;
    }
    return true;
}

ParsedTuning Jvp2CalibrateModel::ParseView() const {
    // m_entries is passed as the reference for the unchanged test. Nothing is taken into the model
    // here, which lets IsTuningModified look at the page without changing it.
    ParsedTuning parsed = ParseTuningTexts(m_view.Texts(), m_entries);
    // Without directions the radios are hidden: the damping is the edit's value alone.
    if (parsed.entries && !jvp2_calibrate::DirectionsInUse()) {
        parsed.entries->direction = kv::appkit::kDampingBoth;
    }
    return parsed;
}

bool Jvp2CalibrateModel::IsTuningModified() const {
    if (!m_setup || !m_initialised) {
        return false;
    }
    // Storing makes the bound variables equal to the page even if the device then refuses the
    // write. Without this mark the comparison below would find no difference and the values would
    // be lost.
    if (m_unwritten) {
        return true;
    }
    const std::optional<Jvp2TuningEntries> page = ParseView().entries;
    // Text that does not parse counts as a change, so it is not passed over as if nothing had been
    // typed.
    if (!page) {
        return true;
    }
    const Jvp2TuningEntries& e = *page;
    const Jvp2Globals& g = Jvp2();
    // The 16-bit values compare as the device holds them.
    const auto differs16 = [](int value, const char* name) {
        return static_cast<std::int16_t>(value) != Bound<std::int16_t>(name);
    };
    // Floats can be compared exactly because an untouched text keeps its original value. The
    // direction is compared with m_savedDirection on top of the encoded damping. The open stop is
    // left out, as it goes to the device by a command of its own and not with this write.
    return e.deadZone != g.frameworkGlobals.DeadZonePercent ||
           e.highSignal != Bound<float>("HighSignal") || e.lowSignal != Bound<float>("LowSignal") ||
           differs16(e.beta, "Beta") || differs16(e.d, "D") ||
           EncodedDamping(e) != static_cast<std::int16_t>(g.boundValues.Damping) ||
           e.direction != m_savedDirection || differs16(e.i, "I") || differs16(e.p, "P") ||
           differs16(e.padj, "PAdj") || differs16(e.positionCompensation, "PosComp");
}

bool Jvp2CalibrateModel::WriteTuningValues() {
    // A write the device did not take keeps the page modified, so the sheet's save stops and
    // the values are not lost.
    return kv::appkit::WriteKeepingChanges(
        [] {
            bool taken = true;
            // When the option fixes the signal range, the signal command is left out and success
            // depends on the PID write alone.
            const bool fixedRange =
                Jvp2().firmwareNumber >= kFirmwareWithFixedRange &&
                (Bound<std::uint8_t>("OptionConfig") & kFixedSignalRangeBit) != 0;
            if (!fixedRange) {
                taken = calwire::SendTaken(calwire::kWriteSignalValues);
                calwire::Wait(calwire::kWriteSettle);
            }
            PostProcessCommandData(calwire::kWritePid);
            // SendTaken stands first on purpose: with `taken` in front, a refused signal write
            // would short-circuit and the PID values would not be sent. The result is true only if
            // both were taken.
            taken = calwire::SendTaken(calwire::kWritePid) && taken;
            calwire::Wait(calwire::kWriteSettle);
            return taken;
        },
        m_unwritten, [this](bool modified) { SetModified(modified); });
}

// This mark drives the Apply button. It is separate from IsTuningModified, which compares the
// values themselves.
void Jvp2CalibrateModel::SetModified(bool modified) {
    m_modified = modified;
    if (m_initialised) {
        m_view.EnableApply(modified && m_setup);
    }
}

// m_setup is the effective state: set-up mode asked for and a user level of at least 2. With level
// 1 it stays false even when `enable` is true. It is kept before the window exists and shown later
// by OnInitDialog.
void Jvp2CalibrateModel::EnableControls(bool enable) {
    m_setup = enable && jvp2_calibrate::Level() >= jvp2_calibrate::kSetupLevel;
    if (m_initialised) {
        m_view.EnableControls(Enabling());
    }
}

// "Date" has to provide three bytes, which go to the formatter in the order they are held.
Jvp2CalibrateInfo BoundIdentityTexts() {
    const std::uint8_t* date = BoundBytes("Date");
    Jvp2Globals& g = Jvp2();
    Jvp2CalibrateInfo info;
    info.tag = g.parameters.Text("Tag");
    info.descriptor = g.parameters.Text("Descriptor");
    info.message = g.parameters.Text("Message");
    info.date = kv::devframework::FormatHartDate(date[0], date[1], date[2]);
    info.assembly = std::to_string(g.boundValues.AssyNumber);
    return info;
}

// Editing the tuning and calibrating are separate rights: level 2 in set-up mode gets the tuning
// fields, and the calibration buttons need level 3. A fixed signal range locks the two signal
// fields alone.
Jvp2CalibrateEnabling Jvp2CalibrateModel::Enabling() const {
    Jvp2CalibrateEnabling e;
    e.signalRange = m_setup && (Bound<std::uint8_t>("OptionConfig") & kFixedSignalRangeBit) == 0;
    e.tuning = m_setup;
    e.apply = m_setup && m_modified;
    e.calibrationButtons = m_setup && jvp2_calibrate::Level() >= jvp2_calibrate::kCalibrationLevel;
    return e;
}

void Jvp2CalibrateModel::ReadInfoFields() {
    if (!m_initialised) {
        return;
    }
    m_view.ShowInfo(BoundIdentityTexts());
}

// Without a window there are no texts to read, so the entries stand as they are and the result is
// true. Text that does not parse is reported, its field gets the focus, and m_entries stays as it
// was.
bool Jvp2CalibrateModel::ReadEntries() {
    if (!m_initialised) {
        return true;
    }
    const ParsedTuning parsed = ParseView();
    if (!parsed.entries) {
        (void)kv::platform::GetNotifier().MessageBox(parsed.message, kProgramTitle, MB_OK);
        m_view.FocusField(parsed.refused);
        return false;
    }
    m_entries = *parsed.entries;
    return true;
}

void Jvp2CalibrateModel::ShowEntries() {
    if (m_initialised) {
        m_view.ShowTexts(TuningTexts(m_entries));
    }
}

// Replaces the entries and the shown texts. Text typed but not read before this call is lost.
void Jvp2CalibrateModel::TakeEntries(const Jvp2TuningEntries& entries) {
    m_entries = entries;
    ShowEntries();
}

// Takes gains, Beta, damping, dead zone and compensation from the bound variables. Signal range
// and open stop stay as the page last read them, so edits there survive a tuning run.
void Jvp2CalibrateModel::TakeTunedValues() {
    Jvp2TuningEntries tuned = jvp2_calibrate::BoundEntries();
    tuned.lowSignal = m_entries.lowSignal;
    tuned.highSignal = m_entries.highSignal;
    tuned.openStop = m_entries.openStop;
    TakeEntries(tuned);
}

// To be called once m_entries holds what the device now has, because its direction becomes the one
// later comparisons use.
void Jvp2CalibrateModel::TuningWritten() {
    m_savedDirection = m_entries.direction;
    m_unwritten = false;
}

bool Jvp2CalibrateModel::PressureSensorFitted() const {
    // The qualified name is needed: unqualified, the call would find this member and recurse.
    return kv::jvp2::PressureSensorFitted();
}

bool Jvp2CalibrateModel::IsCommandEnabled(int id, bool trendDetached) const {
    namespace c = jvp2_calibrate;
    // Detaching the trend and help do not touch the device, so they are decided before the set-up
    // check.
    switch (id) {
        case kCalDetachTrend:
            return !trendDetached;
        case kCalHelp:
            return true;
        default:
            break;
    }
    if (!m_setup) {
        return false;
    }
    // At level 3 in set-up mode hot swap is enabled, while find stops, the open stop adjustment
    // and auto tune still wait for level 4.
    switch (id) {
        case kCalRunFindStops:
        case kCalOpenStopAdjustment:
        case kCalRunAutoTune:
            return c::Level() >= c::kExpertLevel;
        case kCalFullOpen:
        case kCalFullClosed:
        case kCalSetMidScale:
            return c::Level() >= c::kValveLevel;
        default:  // manual find stops, reset to factory, hot swap
            return c::Level() >= c::kCalibrationLevel;
    }
}

std::vector<kv::appkit::MonitorMenuItem> Jvp2CalibrateModel::MenuItems(bool trendDetached) const {
    // An entry gives either a text symbol or a literal text; a separator has neither.
    struct Entry {
        int id;
        const char* symbol;  // null: `text`
        const char* text;
    };
    static constexpr Entry kEntries[] = {
        {kCalRunFindStops, "sCL5_12", nullptr},
        {kCalManualFindStops, nullptr, "Manual Find Stops"},
        {kCalOpenStopAdjustment, "sCL5_13", nullptr},
        {kv::appkit::kMonitorMenuSeparator, nullptr, nullptr},
        {kCalRunAutoTune, "sCL5_14", nullptr},
        {kv::appkit::kMonitorMenuSeparator, nullptr, nullptr},
        {kCalFullOpen, "sCL5_15", nullptr},
        {kCalFullClosed, "sCL5_16", nullptr},
        {kCalSetMidScale, "sCL5_17", nullptr},
        {kv::appkit::kMonitorMenuSeparator, nullptr, nullptr},
        {kCalResetToFactory, "sCL5_22", nullptr},
        {kCalHotSwap, nullptr, "Hot Swap"},
        {kv::appkit::kMonitorMenuSeparator, nullptr, nullptr},
        {kCalDetachTrend, "sCL5_28", nullptr},
        {kCalHelp, "sCL5_23", nullptr},
    };
    std::vector<kv::appkit::MonitorMenuItem> items;
    for (const Entry& entry : kEntries) {
        kv::appkit::MonitorMenuItem item;
        item.id = entry.id;
        // Separators have to skip this block: both pointers are null there, and a std::string
        // cannot be made from a null pointer.
        if (entry.id != kv::appkit::kMonitorMenuSeparator) {
            item.text = entry.symbol != nullptr ? jvp2_calibrate::Rc(entry.symbol) : entry.text;
            item.enabled = IsCommandEnabled(entry.id, trendDetached);
        }
        items.push_back(std::move(item));
    }
    return items;
}

namespace jvp2_calibrate {

// Exists so that the view can be a base class, since bases are built before members and in the
// order they are listed.
struct WindowlessViewHolder {
    WindowlessCalibrateView view;
};

// The view is a base, so it is built before the model that keeps a reference to it.
class WindowlessCalibratePage final : private WindowlessViewHolder, public Jvp2CalibrateModel {
public:
    WindowlessCalibratePage() : Jvp2CalibrateModel(view) {}
};

}  // namespace jvp2_calibrate

// The caller owns the page and with it the view inside, so the two end together. OnInitDialog is
// not called here, so the page starts uninitialised.
std::unique_ptr<EditPageHooks> MakeWindowlessCalibratePage() {
    return std::make_unique<jvp2_calibrate::WindowlessCalibratePage>();
}

}  // namespace kv::jvp2
