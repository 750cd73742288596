/*
 * Keeps the controller settings between the entries of a view and the program's bound variables,
 * checks them and sends them to the device. LoadDeviceValues fills m_values from the variables and
 * shows them. OnApplySettings goes the other way: it checks the entries, stores them in the
 * variables and then sends three commands in a fixed order. The checks are free functions over
 * plain values and ranges, so they need neither a view nor a device. OnInitDialog has to run
 * first, since m_initialised decides in the loading, refreshing and enabling methods whether the
 * view is touched.
 */
#include "controller/Jvp1ControllerSettingsModel.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "binding/Jvp1Conversions.h"
#include "hart/CommandCheck.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "positioner/CurveDialogs.h"
#include "positioner/PositionerConfigure.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp {

namespace jvp1_controller_settings {

using std::chrono::milliseconds;

constexpr int kWriteRatio = 177;
constexpr int kWriteControllerPid = 174;
// The device stores each write in its memory before it takes the next request.
constexpr milliseconds kLoopParamPause{2000};
constexpr milliseconds kRatioPause{1000};

// "CtrlFlags".
constexpr std::uint8_t kTrackingBit = 0x01;
constexpr std::uint8_t kErrorDerivativeBit = 0x02;
constexpr std::uint8_t kDeviationAlarmBit = 0x04;
constexpr std::uint8_t kFreezeBit = 0x08;
// "ConfigFlags4".
constexpr std::uint8_t kRatioControlBit = 0x80;

// CtrlDeadZone counts 1/16384 of the span: the percent and the counts each way.
constexpr double kDeadZonePercentPerCount = 0.006103515625;
// Same factor as above for hundredths of a percent, the unit in which the change test compares:
// 100 counts are 61.035 hundredths, or 0.61 %.
constexpr double kDeadZoneHundredthsPerCount = 0.6103515625;
constexpr double kDeadZoneCountsPerPercent = 163.84;

// The output rate limit's bound: 1220 / PCount %/s, at most 200.
constexpr int kRateNumerator = 1220;
// The fixed bound applies for period counts 1 to 6, where the quotient is above 200 (1220 / 6 =
// 203). From 7 on the quotient is the lower one (1220 / 7 = 174).
constexpr int kHighestRate = 200;
constexpr double kLimitMarginShare = 0.25;
constexpr double kHighestRatioSlope = 6.0;
constexpr double kRatioCounts = 16384.0;
constexpr double kSlopeCounts = 4000.0;
constexpr double kHighestRatioOffset = 32765.0;
constexpr int kEditingLevel = 2;

constexpr char kNotTakenText[] = "The controller settings were not written; the JVP did not take:";

using V = const Jvp1ControllerSettingsValues&;

// Both ends belong to the range.
bool IntOutside(int value, int low, int high) {
    return value < low || value > high;
}

// A refusal without a number: SettingsFailureText then gives the program text unchanged.
std::optional<Jvp1SettingsFailure> Refused(const char* symbol) {
    return Jvp1SettingsFailure{symbol, std::nullopt};
}

// Rule 7: the setpoint limits may reach a quarter of the PV span beyond the PV range.
std::optional<Jvp1SettingsFailure> LimitFailure(V v, const Jvp1ControllerRanges& r) {
    // PV 0 to 100 gives q = 25 and allows limits from -25 to 125. A reversed range, 100 to 0,
    // gives the same result through fabs, min and max. Testing the low limit only downward and the
    // high limit only upward is enough because RangeFailure has already made sure that low is
    // below high. The bound that was passed goes with the failure, so the message can name it.
    const double q = std::fabs(static_cast<double>(r.highPV) - r.lowPV) * kLimitMarginShare;
    const double lowest = std::min(r.lowPV, r.highPV) - q;
    const double highest = std::max(r.lowPV, r.highPV) + q;
    if (v.lowSPLimit < lowest) {
        return Jvp1SettingsFailure{"sCP10", lowest};
    }
    if (v.highSPLimit > highest) {
        return Jvp1SettingsFailure{"sCP11", highest};
    }
    return std::nullopt;
}

// Rule 8. The period count is taken as 1 when the device holds 0 or less; the device's value
// is not changed by a check.
std::optional<Jvp1SettingsFailure> RateFailure(V v, const Jvp1ControllerRanges& r) {
    // The division is on integers and cuts the fraction, so a count above 1220 gives a bound of 0,
    // which no entry meets. Which of the two bounds applies also decides the message: sCP14 for
    // the one from the period count, sCP9 for the fixed one.
    const int count = std::max<int>(r.pCount, 1);
    const int bound = kRateNumerator / count;
    if (bound <= kHighestRate) {
        return IntOutside(v.rateLimit, 1, bound) ? Refused("sCP14") : std::nullopt;
    }
    return IntOutside(v.rateLimit, 1, kHighestRate) ? Refused("sCP9") : std::nullopt;
}

// Rule 12: the ratio's slope and offset as the controller holds them, and the ratio setpoint's
// range inside the PV range with its margins. A result that does not compare (a PV range of no
// span) is refused.
std::optional<Jvp1SettingsFailure> RatioFailure(V v, const Jvp1ControllerRanges& r) {
    // With PV 0 to 200, SP 0 to 100, gain 2 and bias 10, k is 100 * 2 / 200 = 1 and lo is 10. Then
    // h is 10 * 16384 / 200 - 4000, cut to -3180, and hi is 210, inside the band of -50 to 250, so
    // the entries pass.
    const double span = static_cast<double>(r.highPV) - r.lowPV;
    const double gain = v.ratioGain;
    const double k = (static_cast<double>(r.highSP) - r.lowSP) * gain / span;
    // The test is negated so that not a number fails it: 0 / 0 from an empty PV span would slip
    // through a plain "greater than 6".
    if (!(std::fabs(k) <= kHighestRatioSlope)) {
        return Refused("sCP1");
    }
    const double lo = r.lowSP * gain + v.ratioBias;
    // The whole value is compared: the device holds it in 16 bits, so a value beyond them
    // must not pass by wrapping into range.
    const double h = std::trunc((lo - r.lowPV) * kRatioCounts / span - k * kSlopeCounts);
    if (!(std::fabs(h) <= kHighestRatioOffset)) {
        return Refused("sCP1");
    }
    // A negative gain puts hi below lo, and a reversed PV range makes the span negative and
    // bandLow the larger end. The comparison therefore goes by the smaller and the larger of each
    // pair and not by their names.
    const double hi = r.highSP * gain + v.ratioBias;
    const double bandLow = r.lowPV - span * kLimitMarginShare;
    const double bandHigh = r.highPV + span * kLimitMarginShare;
    if (std::min(lo, hi) < std::min(bandLow, bandHigh) ||
        std::max(lo, hi) > std::max(bandLow, bandHigh)) {
        return Refused("sCP13");
    }
    return std::nullopt;
}

// Checks the entries that need no device range. The limits in the table are inclusive, and its
// order decides which message appears when several entries are wrong. Setpoint limits that are
// equal are refused too.
std::optional<Jvp1SettingsFailure> RangeFailure(V v) {
    struct IntRule {
        int Jvp1ControllerSettingsValues::*member;
        int low, high;
        const char* symbol;
    };
    constexpr IntRule kRules[] = {
        {&Jvp1ControllerSettingsValues::kp, 0, 1000, "sCP2"},
        {&Jvp1ControllerSettingsValues::ti, 0, 1000, "sCP3"},
        {&Jvp1ControllerSettingsValues::td, 0, 32000, "sCP4"},
        {&Jvp1ControllerSettingsValues::kd, 2, 100, "sCP5"},
        {&Jvp1ControllerSettingsValues::beta, -9, 9, "sCP6"},
    };
    for (const IntRule& rule : kRules) {
        if (IntOutside(v.*rule.member, rule.low, rule.high)) {
            return Refused(rule.symbol);
        }
    }
    // Not a number is not below the high limit either.
    if (!(v.lowSPLimit < v.highSPLimit)) {
        return Refused("sCP12");
    }
    return std::nullopt;
}

// Adding 0.5 before the cut rounds to the nearest hundredth for counts from 0 up: 100 counts give
// 61.035 and so 61, 99 counts give 60.42 and so 60.
int DeadZoneHundredths(std::int16_t counts) {
    return static_cast<int>(counts * kDeadZoneHundredthsPerCount + 0.5);
}

// The 0.1 makes up for floats that lie just below their decimal value: 0.29 is held as 0.28999999,
// which would cut to 28 without it. It is too small to round up a third decimal such as 0.615,
// which still gives 61.
int EnteredHundredths(float percent) {
    return static_cast<int>(percent * 100.0 + 0.1);
}

// The counts of a dead zone entry, cut toward zero. An entry the change test finds unchanged
// keeps the device's counts: cutting them again would lower the dead zone by a count with every
// Apply (100 counts show 0.61, which cuts to 99, which shows 0.60 ...).
std::int16_t StoredDeadZone(float percent) {
    const auto counts = BoundValue<std::int16_t>("CtrlDeadZone");
    if (EnteredHundredths(percent) == DeadZoneHundredths(counts)) {
        return counts;
    }
    // After the check in FirstFailedSetting the entry is 0 to 20 %, so the result is at most 3276
    // counts and fits in 16 bits. An entry of 1.00 gives 163 counts.
    return static_cast<std::int16_t>(std::trunc(percent * kDeadZoneCountsPerPercent));
}

// The braces fill the struct by position, so the order here must follow its declaration; swapping
// two floats would compile without a word.
Jvp1ControllerRanges BoundRanges() {
    return {BoundValue<float>("LowPV"),
            BoundValue<float>("HighPV"),
            BoundValue<float>("LowSP"),
            BoundValue<float>("HighSP"),
            BoundValue<std::int16_t>("PCount"),
            (BoundValue<std::uint8_t>("ConfigFlags4") & kRatioControlBit) != 0};
}

// Floats are compared exactly, while the dead zone is compared in hundredths: 100 counts are
// 0.6103515625 %, but the page holds 0.61, and an exact test would find a change nobody made. The
// flags are compared as a whole byte, which works because CtrlFlagsOf starts from the device's
// byte, so only the four bits with an entry can differ.
bool DiffersFromDevice(V v) {
    const Jvp1Derived& d = Jvp1().derived;
    const auto differs = [](float typed, std::string_view name) {
        return typed != BoundValue<float>(name);
    };
    const auto differsInt = [](int typed, std::string_view name) {
        return typed != BoundValue<std::int16_t>(name);
    };
    const std::uint8_t flags = BoundValue<std::uint8_t>("CtrlFlags");
    return CtrlFlagsOf(v, flags) != flags || differs(v.highAlarm, "HighAlarm") ||
           differs(v.lowAlarm, "LowAlarm") || differsInt(v.kp, "KP") || differsInt(v.ti, "TI") ||
           differsInt(v.td, "TD") || differsInt(v.kd, "KD") || differsInt(v.beta, "CBeta") ||
           DeadZoneHundredths(BoundValue<std::int16_t>("CtrlDeadZone")) !=
               EnteredHundredths(v.deadZone) ||
           differsInt(v.resetBias, "ManualResetBias") || v.rateLimit != d.g_OutputRateLimit ||
           differs(v.ratioBias, "RatioBias") || differs(v.ratioGain, "RatioGain") ||
           differs(v.highSPLimit, "HighSPLimit") || differs(v.lowSPLimit, "LowSPLimit");
}

}  // namespace jvp1_controller_settings

namespace cs = jvp1_controller_settings;

// Returns the first failure only, so the user sees one message at a time. RangeFailure must stay
// ahead of LimitFailure, which relies on the low limit being below the high one. The ratio rules
// count only while ratio control is on; without it, gain and bias are accepted as they are.
std::optional<Jvp1SettingsFailure> FirstFailedSetting(const Jvp1ControllerSettingsValues& v,
                                                      const Jvp1ControllerRanges& r) {
    if (auto failure = cs::RangeFailure(v)) {
        return failure;
    }
    if (auto failure = cs::LimitFailure(v, r)) {
        return failure;
    }
    if (auto failure = cs::RateFailure(v, r)) {
        return failure;
    }
    if (cs::IntOutside(v.resetBias, 0, 90)) {
        return cs::Refused("sCP7");
    }
    // The negated first test also refuses an entry that is not a number; 0 and 20 themselves are
    // allowed.
    if (!(v.deadZone >= 0.0F) || v.deadZone > 20.0F) {
        return cs::Refused("sCP8");
    }
    if (!r.ratioControl) {
        return std::nullopt;
    }
    return cs::RatioFailure(v, r);
}

// Of the failures made here, only sCP10 and sCP11 carry a bound, so only those two texts need a
// place for a number.
std::string SettingsFailureText(const Jvp1SettingsFailure& failure) {
    const std::string_view text = kv::rc::ProgramText(failure.symbol);
    return failure.bound ? kv::appkit::FormatTextWithFloat(text, *failure.bound)
                         : std::string(text);
}

// Starts from the device's byte, so the bits that have no entry on the page go back unchanged.
// With 0xF0 in the device, derivative source 1 and freeze on, and the other two off, the result is
// 0xFA.
std::uint8_t CtrlFlagsOf(const Jvp1ControllerSettingsValues& v, std::uint8_t device) {
    std::uint8_t f = kv::appkit::WithBit(device, cs::kErrorDerivativeBit, v.derivativeSource == 1);
    f = kv::appkit::WithBit(f, cs::kFreezeBit, v.freeze);
    f = kv::appkit::WithBit(f, cs::kTrackingBit, v.tracking);
    return kv::appkit::WithBit(f, cs::kDeviationAlarmBit, v.alarmType == 1);
}

Jvp1ControllerSettingsModel::Jvp1ControllerSettingsModel(Jvp1ControllerSettingsView* view)
    : ConfigurePageState(view) {}

// The flag is set before the load, because LoadDeviceValues shows the values only when it is set.
// EnableControls comes last and passes on what was recorded in m_editable, possibly by a call made
// before the page had a view. After an aborted start or without a view the flag stays off.
void Jvp1ControllerSettingsModel::OnInitDialog() {
    if (Jvp1().startAborted || m_view == nullptr) {
        return;
    }
    m_initialised = true;
    LoadDeviceValues();
    EnableControls(m_editable);
}

// Shows the entries again as they were read from the view, not the device's values, so changes not
// yet applied survive a switch between pages.
void Jvp1ControllerSettingsModel::OnSetActive() {
    if (m_initialised && ReadValues()) {
        m_view->ShowValues(m_values);
    }
}

// Only the identity is sent to the view, so entries being typed are not overwritten. Before
// initialisation it is just kept in m_values.
void Jvp1ControllerSettingsModel::ReadInfoFields() {
    m_values.identity = kv::appkit::ReadControllerIdentity(Jvp1().parameters);
    if (m_initialised) {
        m_view->ShowIdentity(m_values.identity);
    }
}

// Replaces all entries, so changes not yet applied are lost.
void Jvp1ControllerSettingsModel::LoadDeviceValues() {
    Jvp1Derived& d = Jvp1().derived;
    d.g_PvDecimals = DecimalsForSpan(BoundValue<float>("LowPV"), BoundValue<float>("HighPV"));
    ReadInfoFields();
    Jvp1ControllerSettingsValues& v = m_values;
    const auto integer = [](std::string_view name) { return BoundValue<std::int16_t>(name); };
    v.kp = integer("KP");
    v.ti = integer("TI");
    v.td = integer("TD");
    v.kd = integer("KD");
    v.beta = integer("CBeta");
    v.lowSPLimit = BoundValue<float>("LowSPLimit");
    v.highSPLimit = BoundValue<float>("HighSPLimit");
    v.ratioGain = BoundValue<float>("RatioGain");
    v.ratioBias = BoundValue<float>("RatioBias");
    v.lowAlarm = BoundValue<float>("LowAlarm");
    v.highAlarm = BoundValue<float>("HighAlarm");
    v.resetBias = integer("ManualResetBias");
    v.rateLimit = d.g_OutputRateLimit;
    // Rounded to the two decimals that DiffersFromDevice works with: 100 counts become 0.61, which
    // gives 61 hundredths on both sides and so counts as unchanged.
    v.deadZone = static_cast<float>(RoundToPlaces(
        static_cast<float>(integer("CtrlDeadZone") * cs::kDeadZonePercentPerCount), 2));
    const std::uint8_t flags = BoundValue<std::uint8_t>("CtrlFlags");
    v.tracking = (flags & cs::kTrackingBit) != 0;
    v.derivativeSource = (flags & cs::kErrorDerivativeBit) != 0 ? 1 : 0;
    v.alarmType = (flags & cs::kDeviationAlarmBit) != 0 ? 1 : 0;
    v.freeze = (flags & cs::kFreezeBit) != 0;
    m_unwritten = false;
    if (m_initialised) {
        m_view->ShowValues(v);
    }
    // Comes after ShowValues, so that a change mark set while the view is being filled does not
    // remain.
    SetModified(false);
}

// A page that is not initialised or not editable passes without a check, because its user could
// not correct an entry. For a broken rule a warning names the first one. When the entries cannot
// be read, false is returned with no box from this method.
bool Jvp1ControllerSettingsModel::ValidateEntries() {
    if (!m_initialised || !m_editable) {
        return true;
    }
    if (!ReadValues()) {
        return false;
    }
    if (const auto failure = FirstFailedSetting(m_values, cs::BoundRanges())) {
        (void)kv::platform::GetNotifier().MessageBox(SettingsFailureText(*failure), kProgramTitle,
                                                     MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

bool Jvp1ControllerSettingsModel::IsModified() const {
    return EntriesChanged(cs::DiffersFromDevice);
}

// Changes only the program's variables; nothing is sent before WriteToDevice.
void Jvp1ControllerSettingsModel::StoreVariables() {
    (void)ReadValues();
    const Jvp1ControllerSettingsValues& v = m_values;
    // The current byte is read first, since CtrlFlagsOf needs it to keep the bits without an
    // entry.
    SetBoundValue("CtrlFlags", CtrlFlagsOf(v, BoundValue<std::uint8_t>("CtrlFlags")));
    SetBoundValue("HighAlarm", v.highAlarm);
    SetBoundValue("LowAlarm", v.lowAlarm);
    const std::pair<int, const char*> integers[] = {
        {v.kp, "KP"}, {v.ti, "TI"},      {v.td, "TD"},
        {v.kd, "KD"}, {v.beta, "CBeta"}, {v.resetBias, "ManualResetBias"}};
    // The cast to 16 bits loses nothing for entries that passed the checks: the widest range among
    // these, that of td, ends at 32000.
    for (const auto& [value, name] : integers) {
        SetBoundValue(name, static_cast<std::int16_t>(value));
    }
    SetBoundValue("CtrlDeadZone", cs::StoredDeadZone(v.deadZone));
    // The rate limit lives in the derived values and not in a bound variable; LoadDeviceValues and
    // DiffersFromDevice read it from the same place.
    Jvp1().derived.g_OutputRateLimit = static_cast<std::int16_t>(v.rateLimit);
    SetBoundValue("RatioBias", v.ratioBias);
    SetBoundValue("RatioGain", v.ratioGain);
    SetBoundValue("HighSPLimit", v.highSPLimit);
    SetBoundValue("LowSPLimit", v.lowSPLimit);
}

// No entry is passed to the commands, so StoreVariables has to run first. The check object lives
// outside the lambda because it collects the result there and is asked to report after the
// sequence has ended. The pauses add 3 seconds to a complete write; none follows the last command,
// as nothing is sent after it here.
bool Jvp1ControllerSettingsModel::WriteToDevice() {
    kv::appkit::CommandCheck check(cs::kNotTakenText, kProgramTitle);
    const bool written = WriteKeepingChanges([&check] {
        PostProcessCommandData(kCmdWriteLoopParam);
        CmdCtrlBlock block(1, 1);
        // The sequence ends at the first write not taken: the rest would be refused as well,
        // and each try blocks the program for its time-out.
        if (!check.Send(kCmdWriteLoopParam, block)) {
            return false;
        }
        kv::platform::Sleep(cs::kLoopParamPause);
        if (!check.Send(cs::kWriteRatio, block)) {
            return false;
        }
        kv::platform::Sleep(cs::kRatioPause);
        return check.Send(cs::kWriteControllerPid, block);
    });
    if (!written) {
        (void)check.Report();
    }
    return written;
}

// Returns true when there is nothing to write, so an unchanged page does not count as a failure.
// The wait cursor comes on only after the checks, so that their warning box appears with the
// normal cursor.
bool Jvp1ControllerSettingsModel::OnApplySettings() {
    if (!IsModified()) {
        return true;
    }
    if (!ValidateEntries()) {
        return false;
    }
    m_view->SetWaitCursor(true);
    bool written = false;
    // The cursor has to be reset on an exception too, or it would stay on after the error; the
    // exception then goes on to the caller.
    try {
        StoreVariables();
        written = WriteToDevice();
    } catch (...) {
        m_view->SetWaitCursor(false);
        throw;
    }
    m_view->SetWaitCursor(false);
    return written;
}

// Editing needs both the caller's consent and user level 2 or higher. The result is kept even
// before initialisation, so that OnInitDialog can apply it. The second argument to the view is
// true only when there are also changes.
void Jvp1ControllerSettingsModel::EnableControls(bool enable) {
    m_editable = enable && Jvp1().launch.userLevel >= cs::kEditingLevel;
    if (m_initialised) {
        m_view->EnableControls(m_editable, m_editable && m_modified);
    }
}

// Leaves the settings alone on purpose: reloading them here would discard what the user has typed
// but not applied.
void Jvp1ControllerSettingsModel::RefreshValues() {
    ReadInfoFields();
}

}  // namespace kv::jvp
