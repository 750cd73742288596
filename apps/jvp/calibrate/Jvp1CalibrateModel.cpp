/*
 * Moves the Calibrate page's values between the view's edit texts, the entries in m_entries and
 * the bound variables, and from there to the device. Loading runs from the bound variables through
 * m_entries to the view. Leaving the page runs back through ParseEntryTexts and FirstBrokenRule,
 * and applying adds StoreVariables and then WriteToDevice. That order matters, because
 * StoreVariables neither checks ranges nor reports a text it can't read. m_initialised holds back
 * the showing of values until OnInitDialog has run, m_editing says whether values may be changed,
 * and m_unwritten remembers a store the device has not taken.
 */
#include "calibrate/Jvp1CalibrateModel.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "binding/Jvp1Conversions.h"
#include "calibrate/Jvp1CalibrateWire.h"
#include "console/LibraryText.h"
#include "helpers/NumericEntry.h"
#include "helpers/UnitsCode.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp {

// Named, not anonymous: the library is built in unity batches.
namespace jvp1_calibrate_model {

// Lowest user levels, each compared with >=. The calibration, procedure and stroke levels are
// asked for on top of m_editing, which EnableControls refuses below level 2.
constexpr int kEditLevel = 2;
constexpr int kCalibrationLevel = 3;
constexpr int kProcedureLevel = 4;
constexpr int kStrokeLevel = 1;

constexpr std::uint8_t kUnitPsi = 6;
constexpr std::uint8_t kUnitBar = 7;
constexpr std::uint8_t kUnitKpa = 12;
constexpr std::uint8_t kAirToCloseBit = 0x02;  // "ConfigFlags1" bit 1

constexpr float kLowestSpan = 5.0F;
// Both ends are allowed values. The two ranges overlap between 8 and 14 mA, so low 12 with high 10
// passes both, and only the span rule refuses it.
constexpr float kLowSignalMin = 3.5F, kLowSignalMax = 14.0F;
constexpr float kHighSignalMin = 8.0F, kHighSignalMax = 22.0F;
constexpr float kDeadZoneMin = 0.0F, kDeadZoneMax = 1.0F;

struct PressureRange {
    float low, high;
};
// Each range is in its own unit, so the one used must match PresUnits. kOtherRange serves psi and
// every unit that is neither kPa nor bar.
constexpr PressureRange kKpaRange{120.0F, 1000.0F};
constexpr PressureRange kBarRange{1.2F, 10.0F};
constexpr PressureRange kOtherRange{20.0F, 150.0F};

using F = Jvp1CalField;

// The member pointer lets one table drive showing, parsing and checking, so a new integer field
// needs one row here and no new code in those three.
struct IntegerField {
    F field;
    int Jvp1CalEntries::*value;
    int low, high;
    const char* symbol;  // the range's message
};
// In the order the page checks them (rule 5 has the dead zone between Beta and the position
// compensation: kDeadZoneAfter marks its place).
constexpr IntegerField kIntegerFields[] = {
    {F::P, &Jvp1CalEntries::p, 0, 5000, "sCL2_3"},
    {F::I, &Jvp1CalEntries::i, 0, 1000, "sCL2_4"},
    {F::D, &Jvp1CalEntries::d, 0, 200, "sCL2_5"},
    {F::Padj, &Jvp1CalEntries::padj, -3000, 3000, "sCL2_6"},
    {F::Beta, &Jvp1CalEntries::beta, -9, 9, "sCL2_7"},
    {F::PosComp, &Jvp1CalEntries::posComp, 0, 9, "sCL2_9"},
    {F::Damping, &Jvp1CalEntries::damping, 0, 9, "sCL2_10"},
};
// This is an index into kIntegerFields, where 5 is the row of PosComp. Adding or removing a row
// before it means changing this number too.
constexpr std::size_t kDeadZoneAfter = 5;  // checked after the first five above

// No limits here: the float rules compare fields with each other or depend on the unit, so
// FirstBrokenRule spells them out.
struct FloatField {
    F field;
    float Jvp1CalEntries::*value;
};
// In the order the page reads them.
constexpr FloatField kFloatFields[] = {
    {F::DeadZone, &Jvp1CalEntries::deadZone},   {F::HighPV, &Jvp1CalEntries::highPV},
    {F::HighSP, &Jvp1CalEntries::highSP},       {F::LowPV, &Jvp1CalEntries::lowPV},
    {F::LowSP, &Jvp1CalEntries::lowSP},         {F::HighSignal, &Jvp1CalEntries::highSignal},
    {F::LowSignal, &Jvp1CalEntries::lowSignal}, {F::HighPressure, &Jvp1CalEntries::highPressure},
};

// The enumerator's value is the index in Jvp1CalibrateTexts, so reordering the enum reorders the
// texts everywhere.
std::size_t At(F field) {
    return static_cast<std::size_t>(field);
}

std::string Rc(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

int Level() {
    return Jvp1().launch.userLevel;
}

std::uint8_t PressureUnit() {
    return BoundValue<std::uint8_t>("PresUnits");
}

std::string TwoDecimals(float value) {
    return kv::hartcmds::StringPrintf("%.2f", static_cast<double>(value));
}

// Both limits count as inside: 3.5 passes as a low signal.
bool Outside(float value, float low, float high) {
    return value < low || value > high;
}

// A value in the steps the page compares it in: value x scale + 0.5, cut toward zero.
long long Steps(float value, double scale) {
    // With scale 100, 4.004 gives 400.9 and so 400, the same as 4.00, while 4.01 gives 401.
    // Differences too small to show therefore don't count as changes.
    return static_cast<long long>(std::trunc(static_cast<double>(value) * scale + 0.5));
}

double PressureScale(int unit) {
    // Follows the decimals EntryTexts shows: two for psi, three for bar and none for kPa.
    return unit == kUnitPsi ? 100.0 : unit == kUnitBar ? 1000.0 : 1.0;
}

// The entries as the bound variables hold them (the open stop adjustment is never loaded).
Jvp1CalEntries BoundEntries() {
    // openStop stays empty here, so loading these entries also clears an adjustment typed on the
    // page.
    Jvp1CalEntries e;
    e.highPressure = BoundValue<float>("HighPressure");
    e.beta = BoundValue<std::int16_t>("Beta");
    e.d = BoundValue<std::int16_t>("D");
    e.damping = BoundValue<std::int16_t>("Damping");
    e.i = BoundValue<std::int16_t>("I");
    e.p = BoundValue<std::int16_t>("P");
    e.padj = BoundValue<std::int16_t>("PAdj");
    e.posComp = BoundValue<std::int16_t>("PosComp");
    // The dead zone comes from the derived globals, already in percent, and not from a bound
    // variable like its neighbours.
    e.deadZone = Jvp1().derived.g_DeadZonePercent;
    e.highPV = BoundValue<float>("HighPV");
    e.highSP = BoundValue<float>("HighSP");
    e.lowPV = BoundValue<float>("LowPV");
    e.lowSP = BoundValue<float>("LowSP");
    e.highSignal = BoundValue<float>("HighSignal");
    e.lowSignal = BoundValue<float>("LowSignal");
    return e;
}

void Tell(const std::string& text, const char* caption) {
    (void)kv::platform::GetNotifier().MessageBox(text, caption, MB_OK);
}

}  // namespace jvp1_calibrate_model

namespace cm = jvp1_calibrate_model;

// The two tables and the open stop adjustment together fill all 16 texts. ParseEntryTexts calls
// this again to learn what the page showed, so the same entries and unit must give the same texts.
Jvp1CalibrateTexts EntryTexts(const Jvp1CalEntries& entries, int pressureUnit) {
    Jvp1CalibrateTexts texts;
    for (const cm::FloatField& f : cm::kFloatFields) {
        texts[cm::At(f.field)] = cm::TwoDecimals(entries.*f.value);
    }
    const char* pressureFormat = pressureUnit == cm::kUnitKpa   ? "%.0f"
                                 : pressureUnit == cm::kUnitBar ? "%.3f"
                                                                : "%.2f";
    // Replaces the two-decimal text the loop above wrote for this field, so it has to come after
    // the loop.
    texts[cm::At(Jvp1CalField::HighPressure)] =
        kv::hartcmds::StringPrintf(pressureFormat, static_cast<double>(entries.highPressure));
    for (const cm::IntegerField& f : cm::kIntegerFields) {
        texts[cm::At(f.field)] = std::to_string(entries.*f.value);
    }
    texts[cm::At(Jvp1CalField::OpenStop)] = entries.openStop;
    return texts;
}

// Integers are read before floats, each in table order, and that decides which field is reported.
// With both Low Signal and P unreadable, `refused` names P, though Low Signal comes first in the
// enum.
ParsedCalEntries ParseEntryTexts(const Jvp1CalibrateTexts& texts, const Jvp1CalEntries& current) {
    ParsedCalEntries parsed{current, std::nullopt};
    Jvp1CalEntries& e = parsed.entries;
    const auto refuse = [&parsed](Jvp1CalField field) {
        // Only the first refusal is kept; later ones still leave their fields at the current
        // value.
        if (!parsed.refused) {
            parsed.refused = field;
        }
    };
    for (const cm::IntegerField& f : cm::kIntegerFields) {
        if (const auto value = kv::devframework::ParseIntegerEntry(texts[cm::At(f.field)])) {
            e.*f.value = *value;
        } else {
            refuse(f.field);
        }
    }
    e.openStop = texts[cm::At(Jvp1CalField::OpenStop)];
    // A float whose text is still the one the page showed keeps its full value: the edits show
    // fewer decimals than the device holds, and an untouched field must not change it.
    const Jvp1CalibrateTexts shown = EntryTexts(current, cm::PressureUnit());
    for (const cm::FloatField& f : cm::kFloatFields) {
        const std::string& text = texts[cm::At(f.field)];
        // If the device holds 4.004, the edit shows "4.00". Finding "4.00" again keeps 4.004,
        // where parsing it would turn the value into 4.00. Integers need no such test, as their
        // texts lose nothing.
        if (text == shown[cm::At(f.field)]) {
            continue;
        }
        if (const auto value = kv::devframework::ParseNumberEntry(text)) {
            e.*f.value = *value;
        } else {
            refuse(f.field);
        }
    }
    return parsed;
}

// Stops at the first broken rule, so the user sees one message at a time. The order of the tests
// decides which message that is.
std::optional<CalRuleFailure> FirstBrokenRule(const Jvp1CalEntries& e, int pressureUnit,
                                              const std::string& unitName) {
    // The difference is signed, so a high signal below the low one fails as well: 8 - 10 = -2.
    // Signals of 12 and 16 mA fail with 4, and 4 and 20 mA pass with 16.
    if (e.highSignal - e.lowSignal < cm::kLowestSpan) {
        return CalRuleFailure{cm::Rc("sCL1_5")};
    }
    if (cm::Outside(e.lowSignal, cm::kLowSignalMin, cm::kLowSignalMax)) {
        return CalRuleFailure{cm::Rc("sCL1_6")};
    }
    if (cm::Outside(e.highSignal, cm::kHighSignalMin, cm::kHighSignalMax)) {
        return CalRuleFailure{cm::Rc("sCL1_7")};
    }
    const cm::PressureRange& range = pressureUnit == cm::kUnitKpa   ? cm::kKpaRange
                                     : pressureUnit == cm::kUnitBar ? cm::kBarRange
                                                                    : cm::kOtherRange;
    if (cm::Outside(e.highPressure, range.low, range.high)) {
        // The values go in as low limit, unit, high limit, unit, which is the order the message
        // text has to use them in.
        return CalRuleFailure{kv::appkit::FillLibraryText(
            cm::Rc("sCL1_4"), {range.low, unitName, range.high, unitName})};
    }
    for (std::size_t n = 0; n < std::size(cm::kIntegerFields); ++n) {
        // Runs just before the row of PosComp, which puts the dead zone after P, I, D, Padj and
        // Beta.
        if (n == cm::kDeadZoneAfter &&
            cm::Outside(e.deadZone, cm::kDeadZoneMin, cm::kDeadZoneMax)) {
            return CalRuleFailure{cm::Rc("sCL2_8")};
        }
        const cm::IntegerField& f = cm::kIntegerFields[n];
        const int value = e.*f.value;
        if (value < f.low || value > f.high) {
            return CalRuleFailure{cm::Rc(f.symbol)};
        }
    }
    // Applies whether or not the controller is switched on.
    if (2.0F * std::fabs(e.highPV - e.lowPV) < std::fabs(e.highSP - e.lowSP)) {
        // The PV span must be at least half the setpoint span, whatever the direction of either.
        // PV 0 to 40 against SP 0 to 100 gives 80 < 100 and fails; PV 0 to 50 gives 100 and
        // passes.
        return CalRuleFailure{cm::Rc("sCL5_99"), true};
    }
    return std::nullopt;
}

Jvp1CalibrateModel::Jvp1CalibrateModel(Jvp1CalibrateView& view, Jvp1CalibrateLinks links)
    : m_view(view), m_links(std::move(links)) {}

bool Jvp1CalibrateModel::ControllerOn() const {
    return Jvp1().derived.g_ControllerOn != 0;
}

// After an aborted start m_initialised stays false. The page then shows no values, validates as
// passed and never reports itself modified.
void Jvp1CalibrateModel::OnInitDialog(bool startAborted) {
    if (startAborted) {
        return;
    }
    // Must be set before the calls below, since ShowEntries, SetModified, EnableControls and
    // ReadInfoFields reach the view only when it is true.
    m_initialised = true;
    LoadTuningValues();
    // EnableControls may have been called before the dialog existed and then only stored
    // m_editing. Passing that value again brings it to the widgets and checks the user level once
    // more.
    EnableControls(m_editing);
    m_leavingForManual = false;
    ReadInfoFields();
    ShowReadings();
}

// Runs each time the page comes to the front, as the controller, the pressure unit or the valve's
// action may have changed meanwhile. Typed entries are parsed first and survive the refresh.
void Jvp1CalibrateModel::OnSetActive() {
    m_view.SetTimer(kCalibrateTimer, kCalibrateTimerPeriod);
    m_leavingForManual = false;
    if (!m_initialised) {
        return;
    }
    // Entries that are not numbers stay as typed; the others are shown in the page's format.
    const ParsedCalEntries parsed = ParseEntryTexts(m_view.Texts(), m_entries);
    // With the bit set, the low signal end is labelled open and the high end closed; with it
    // clear, the other way round.
    const bool airToClose = (BoundValue<std::uint8_t>("ConfigFlags1") & cm::kAirToCloseBit) != 0;
    const std::string closed = cm::Rc("sCL1_1");
    const std::string open = cm::Rc("sCL1_2");
    if (airToClose) {
        m_view.SetSignalLabels(open, closed);
    } else {
        m_view.SetSignalLabels(closed, open);
    }
    // One unreadable field holds back the whole update: m_entries keeps its values and no edit is
    // rewritten.
    if (!parsed.refused) {
        m_entries = parsed.entries;
        ShowEntries();
    }
    m_view.ShowControllerRows(ControllerOn());
    m_view.EnableControls(Enabling());
    ShowReadings();
}

bool Jvp1CalibrateModel::OnKillActive() {
    m_view.KillTimer(kCalibrateTimer);
    // The way to manual mode skips validation, so unfinished entries can't hold the user on this
    // page. Otherwise false keeps the page in front, after ValidateEntries has told the reason.
    return m_leavingForManual || ValidateEntries();
}

void Jvp1CalibrateModel::OnTimer(int id) {
    if (id == kCalibrateTimer) {
        ShowReadings();
    }
}

void Jvp1CalibrateModel::OnDestroy() {
    m_view.KillTimer(kCalibrateTimer);
}

void Jvp1CalibrateModel::RestartTimer() {
    m_view.SetTimer(kCalibrateTimer, kCalibrateTimerPeriod);
}

// Expects the link only to post its request: the flag is set after the call, and a page change
// made inside the link would still be validated.
void Jvp1CalibrateModel::OnManualMode() {
    if (m_links.manualMode) {
        m_links.manualMode();
    }
    // Holds for one leave only, since OnSetActive clears it when the page returns.
    m_leavingForManual = true;
}

// Sends no command and only formats what the bound variables hold at this moment. An empty second
// text stands for a controller that is off.
void Jvp1CalibrateModel::ShowReadings() {
    if (!m_initialised) {
        return;
    }
    const auto format = [](const char* f, const char* name) {
        return kv::hartcmds::StringPrintf(f, static_cast<double>(BoundValue<float>(name)));
    };
    const std::uint8_t unit = cm::PressureUnit();
    m_view.ShowReadings(format("%6.2f", "Sig"),
                        ControllerOn() ? format("%6.2f", "XmtrSignal") : std::string(),
                        format(unit == cm::kUnitPsi   ? "%7.2f"
                               : unit == cm::kUnitBar ? "%7.3f"
                                                      : "%7.0f",
                               "Pres"));
}

// Drops whatever is typed on the page in favour of the bound values. It also works before the
// dialog exists, filling m_entries alone.
void Jvp1CalibrateModel::LoadTuningValues() {
    m_entries = cm::BoundEntries();
    // Fresh entries end the state after a failed write, so IsModified goes back to comparing.
    m_unwritten = false;
    if (m_initialised) {
        ShowEntries();
        SetModified(false);
    }
}

void Jvp1CalibrateModel::ShowEntries() {
    if (m_initialised) {
        m_view.ShowTexts(EntryTexts(m_entries, cm::PressureUnit()));
    }
}

// All or nothing for m_entries: one refused field leaves them untouched, while success takes over
// every field at once. Ranges are not looked at here.
bool Jvp1CalibrateModel::ReadEntries() {
    const ParsedCalEntries parsed = ParseEntryTexts(m_view.Texts(), m_entries);
    if (parsed.refused) {
        // Relies on the enum order, where P to Damping are neighbours and DeadZone is the only
        // float among them.
        const bool integer = *parsed.refused != Jvp1CalField::DeadZone &&
                             *parsed.refused >= Jvp1CalField::P &&
                             *parsed.refused <= Jvp1CalField::Damping;
        cm::Tell(integer ? kv::devframework::kIntegerEntryMessage
                         : kv::devframework::kNumberEntryMessage,
                 kProgramTitle);
        // Comes after the message, so the focus lands on the field once the box is closed.
        m_view.FocusField(*parsed.refused);
        return false;
    }
    m_entries = parsed.entries;
    return true;
}

// m_modified is recorded even before the dialog exists or while editing is off. Apply becomes
// usable only when editing is on as well.
void Jvp1CalibrateModel::SetModified(bool modified) {
    m_modified = modified;
    if (m_initialised) {
        m_view.EnableApply(modified && m_editing);
    }
}

// The flag is needed beside m_modified because IsModified may clear m_modified when page and bound
// variables agree, as they do after a store.
void Jvp1CalibrateModel::MarkUnwritten() {
    m_unwritten = true;
    SetModified(true);
}

Jvp1CalibrateEnabling Jvp1CalibrateModel::Enabling() const {
    Jvp1CalibrateEnabling e;
    e.edits = m_editing;
    e.apply = m_editing && m_modified;
    e.calibSignal = m_editing && cm::Level() >= cm::kCalibrationLevel;
    e.calibPressure = e.calibSignal;
    // Built on calibSignal, so the second signal needs editing, level 3 and a controller that is
    // on.
    e.calibSecondSignal = e.calibSignal && ControllerOn();
    return e;
}

// The user level outranks the caller: at level 1 a request to enable still leaves m_editing false.
// Before OnInitDialog the result is stored without touching the view.
void Jvp1CalibrateModel::EnableControls(bool enable) {
    if (cm::Level() < cm::kEditLevel) {
        enable = false;
    }
    m_editing = enable;
    if (m_initialised) {
        m_view.EnableControls(Enabling());
    }
}

// Compares the edits with the bound variables rather than trusting m_modified, so typing a value
// and then restoring it counts as unchanged. Although const, it switches Apply off in that case.
// The open stop adjustment takes no part.
bool Jvp1CalibrateModel::IsModified() const {
    if (!m_editing || !m_initialised) {
        return false;
    }
    // Has to come before the comparison: StoreVariables has already copied the page into the bound
    // variables, so comparing would find no difference and the write would not be repeated.
    if (m_unwritten) {
        return true;
    }
    // A field that is not a number compares with the value it had.
    const Jvp1CalEntries e = ParseEntryTexts(m_view.Texts(), m_entries).entries;
    const Jvp1Derived& d = Jvp1().derived;
    const std::pair<float, float> hundredths[] = {
        {e.deadZone, d.g_DeadZonePercent},
        {e.highSignal, BoundValue<float>("HighSignal")},
        {e.lowSignal, BoundValue<float>("LowSignal")},
        {e.lowSP, BoundValue<float>("LowSP")},
        {e.highSP, BoundValue<float>("HighSP")},
        {e.lowPV, BoundValue<float>("LowPV")},
        {e.highPV, BoundValue<float>("HighPV")},
    };
    bool differs = false;
    for (const auto& [page, bound] : hundredths) {
        differs = differs || cm::Steps(page, 100.0) != cm::Steps(bound, 100.0);
    }
    // The high pressure is compared apart from the others because its step follows the unit: 6.004
    // and 6.000 bar differ in thousandths but would be equal in hundredths.
    const double pressureScale = cm::PressureScale(cm::PressureUnit());
    differs = differs || cm::Steps(e.highPressure, pressureScale) !=
                             cm::Steps(BoundValue<float>("HighPressure"), pressureScale);
    const std::pair<int, const char*> integers[] = {
        {e.beta, "Beta"}, {e.d, "D"},       {e.damping, "Damping"}, {e.i, "I"},
        {e.p, "P"},       {e.padj, "PAdj"}, {e.posComp, "PosComp"},
    };
    for (const auto& [page, name] : integers) {
        differs = differs || page != BoundValue<std::int16_t>(name);
    }
    if (differs) {
        return true;
    }
    // Reached only with nothing changed. m_modified is mutable so that this const method can clear
    // it.
    m_modified = false;
    m_view.EnableApply(false);
    return false;
}

// A rule failure still leaves the readable entries in m_entries, but the bound variables stay as
// they were until StoreVariables runs.
bool Jvp1CalibrateModel::ValidateEntries() {
    // A page that can't be edited must not block leaving, even if the device's own values break a
    // rule.
    if (!m_initialised || !m_editing) {
        return true;
    }
    if (!ReadEntries()) {
        return false;
    }
    const std::optional<CalRuleFailure> failure = FirstBrokenRule(
        m_entries, cm::PressureUnit(), kv::devframework::FormatUnitsCode(cm::PressureUnit()));
    if (failure) {
        cm::Tell(failure->text, failure->programCaption ? kProgramTitle : "");
        return false;
    }
    return true;
}

// Call only after ValidateEntries has passed. An unreadable text is not reported here; its field
// silently stores the value it had before.
void Jvp1CalibrateModel::StoreVariables() {
    if (m_initialised) {
        m_entries = ParseEntryTexts(m_view.Texts(), m_entries).entries;
    }
    const Jvp1CalEntries& e = m_entries;
    Jvp1().derived.g_DeadZonePercent = e.deadZone;
    SetBoundValue("HighSignal", e.highSignal);
    SetBoundValue("LowSignal", e.lowSignal);
    const std::pair<int, const char*> integers[] = {
        {e.beta, "Beta"}, {e.d, "D"},       {e.damping, "Damping"}, {e.i, "I"},
        {e.p, "P"},       {e.padj, "PAdj"}, {e.posComp, "PosComp"},
    };
    for (const auto& [value, name] : integers) {
        // The cast can't cut a validated value, as the widest integer range is 0 to 5000 and the
        // lowest limit is -3000.
        SetBoundValue(name, static_cast<std::int16_t>(value));
    }
    SetBoundValue("LowSP", e.lowSP);
    SetBoundValue("HighSP", e.highSP);
    SetBoundValue("LowPV", e.lowPV);
    SetBoundValue("HighPV", e.highPV);
    SetBoundValue("HighPressure", e.highPressure);
    // The page has no edit for the low pressure, so every store sets it to zero.
    SetBoundValue("LowPressure", 0.0F);
}

// Sends what the bound variables hold, not the edits, so StoreVariables has to run first. Writing
// stops at the first command not taken; earlier ones stay in the device, and the next attempt
// sends all three again.
bool Jvp1CalibrateModel::WriteToDevice() {
    // The dead-zone conversion has to be done before kWritePid goes out, or the command would
    // carry the earlier dead zone.
    PostProcessCommandData(calwire::kWritePid);
    for (const int command :
         {calwire::kWriteSignalValues, calwire::kWritePid, calwire::kWriteScaling}) {
        if (!calwire::SendTaken(command)) {
            // The sheet's leave stops and the values stay on the page to be written again.
            MarkUnwritten();
            calwire::TellNotTaken(calwire::NotTakenText(
                command, "the Calibrate page's values are still to be written"));
            return false;
        }
    }
    // Cleared only once all three commands were taken.
    m_unwritten = false;
    return true;
}

// One failed read doesn't stop the rest. Only the bound variables change; LoadTuningValues has to
// follow before the page shows the new values.
void Jvp1CalibrateModel::ReadDeviceValues() {
    for (const int command :
         {calwire::kReadSignalValues, calwire::kReadScaling, calwire::kReadConfig,
          calwire::kReadControllerConfig, calwire::kReadPid}) {
        // A read the device did not answer leaves the values as they were.
        if (calwire::SendTaken(command)) {
            PostProcessCommandData(command);
        }
    }
}

void Jvp1CalibrateModel::ReadInfoFields() {
    if (!m_initialised) {
        return;
    }
    m_view.ShowInfo(BoundInfoTexts());
}

// Takes over only the tuning fields. The signals, pressure, scaling and open stop keep what
// m_entries holds, and ShowEntries puts that over any text not yet read.
void Jvp1CalibrateModel::TakeTunedValues() {
    Jvp1CalEntries& e = m_entries;
    e.p = BoundValue<std::int16_t>("P");
    e.i = BoundValue<std::int16_t>("I");
    e.d = BoundValue<std::int16_t>("D");
    e.deadZone = Jvp1().derived.g_DeadZonePercent;
    e.padj = BoundValue<std::int16_t>("PAdj");
    e.posComp = BoundValue<std::int16_t>("PosComp");
    e.beta = BoundValue<std::int16_t>("Beta");
    // The device keeps its damping until the page is applied.
    e.damping = 0;
    ShowEntries();
    SetModified(true);
}

// Builds the list anew from the present level and editing state, so the greying is as fresh as the
// call. Reports and help need neither.
std::vector<kv::appkit::MonitorMenuItem> Jvp1CalibrateModel::MenuItems(bool trendDetached) const {
    const int level = cm::Level();
    const bool procedures = m_editing && level >= cm::kProcedureLevel;
    const bool strokes = m_editing && level >= cm::kStrokeLevel;
    const bool reset = m_editing && level >= cm::kCalibrationLevel;
    const auto item = [](int id, const char* symbol, bool enabled) {
        return kv::appkit::MonitorMenuItem{id, cm::Rc(symbol), enabled};
    };
    // A default-constructed item stands for a separator line.
    const kv::appkit::MonitorMenuItem separator{};
    return {
        item(kCalRunFindStops, "sCL5_12", procedures),
        {kCalManualFindStops, "Manual Find Stops", procedures},
        separator,
        item(kCalRunAutoTune, "sCL5_14", procedures),
        separator,
        item(kCalFullOpen, "sCL5_15", strokes),
        item(kCalFullClosed, "sCL5_16", strokes),
        separator,
        item(kCalResetToFactory, "sCL5_22", reset),
        separator,
        item(kCalReportSetup, "sCL5_34", true),
        item(kCalReport, "sCL5_35", true),
        separator,
        item(kCalDetachTrend, "sCL5_28", !trendDetached),
        item(kCalHelp, "sCL5_23", true),
    };
}

}  // namespace kv::jvp
