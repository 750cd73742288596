/*
 * Fills the controller setup form from the device variables, tracks whether the user changed it,
 * checks the entries and sends them in five device commands. Handlers work on m_form between a
 * Pull and a Push. Helpers such as ShowValueTexts, ShowFlags and AfterActivation change m_form
 * only and leave the Push to their caller. An apply runs through WriteChanges: check, snapshot the
 * variables, store the entries in them, send, and put back what the device refused. m_changed,
 * m_editable and m_ready together decide when Apply is enabled, and UpdateModified does nothing
 * until m_ready is set.
 */
#include "controller/ControllerSetupModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

#include "device/CHartDevice.h"
#include "dialogs/LevelControllerEntry.h"
#include "helpers/UnitsCode.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Notifier.h"
#include "maintenance/DeviceValues.h"
#include "monitor/LevelModeCheck.h"
#include "monitor/LevelValues.h"
#include "ui/WaitCursor.h"

namespace kv::level38900 {

namespace controller_setup_model {

using kv::pallas::DeviceByte;
using kv::pallas::DeviceFloat;
using kv::pallas::DeviceNumber;
using kv::pallas::DeviceText;

constexpr int kCsNoSub = -1;
constexpr int kCsCmdWriteSetpointRange = 183;
constexpr int kCsCmdWriteConfiguration = 181;
constexpr int kCsCmdWritePid = 185;
constexpr int kCsCmdWriteParameters1 = 187;
constexpr int kCsCmdWriteParameters2 = 189;
// Also the code SelectedUnitCode falls back to when no listed unit is selected.
constexpr std::uint8_t kCsUnitPercent = 57;
// WriteRestoredValues sends only when the first byte of "Factory Options" equals this.
constexpr std::uint8_t kCsControllerOption = 184;
constexpr double kCsMaxRateLimit = 500.0;
constexpr int kCsRateMillis = 1000;
// A controller rate that is no multiple of this many milliseconds brings up the caution.
constexpr int kCsRateStepMillis = 60;

// Bits of "LC Flags".
constexpr std::uint8_t kCsLcTrackingBit = 0x01;
constexpr std::uint8_t kCsLcErrorBit = 0x02;
constexpr std::uint8_t kCsLcDeviationBit = 0x04;
// No control on the form stands for this bit, so FlagsFromControls carries it over from the
// device's flags.
constexpr std::uint8_t kCsLcFreezeBit = 0x08;
constexpr std::uint8_t kCsLcDirectBit = 0x10;
constexpr std::uint8_t kCsLcRatioBit = 0x20;
constexpr std::uint8_t kCsLcLowAlarmBit = 0x40;
constexpr std::uint8_t kCsLcHighAlarmBit = 0x80;

// The code is both the value kept in "LocalSP Units" and the index of the unit's bit in "Eng Units
// Options".
struct SetupUnit {
    const char* name;
    std::uint8_t code;
};
// The array order is the order of the page's unit list. Names and codes must both stay unique,
// because the selection is turned into a code by name and the device's code into a name by code.
constexpr SetupUnit kCsSetupUnits[] = {
    {"%", 57},      {"mm", 49},    {"cm", 48},    {"m", 45}, {"liter", 41},
    {"m3", 43},     {"inch", 47},  {"feet", 44},  {"Cu_In", 113},
    {"Cu_Ft", 112}, {"kg", 61},    {"g", 60},     {"pound", 63},
};

// The edits checked for an empty text before Apply, in order (the initial setpoint is not).
constexpr SetupEdit kCsRequiredEdits[] = {
    SetupEdit::P,           SetupEdit::I,            SetupEdit::D,
    SetupEdit::Kd,          SetupEdit::Beta,         SetupEdit::LowerSp,
    SetupEdit::UpperSp,     SetupEdit::LowerSpLimit, SetupEdit::UpperSpLimit,
    SetupEdit::DeadZone,    SetupEdit::RateLimit,    SetupEdit::ResetBias,
    SetupEdit::ControllerRate, SetupEdit::LowAlarm,  SetupEdit::HighAlarm,
};

// The variables each write carries, put back when the device did not take the write.
struct SetupWrite {
    int command;
    std::vector<const char*> variables;
};
// The table is built once and lives until the program ends, so the name pointers taken from it
// stay valid and can be compared as pointers. WrittenValues and SendControllerWrites both rely on
// that. The commands go out in the order listed here.
const std::vector<SetupWrite>& SetupWrites() {
    static const std::vector<SetupWrite> writes = {
        {kCsCmdWriteSetpointRange, {"Lower SP", "Upper SP"}},
        {kCsCmdWriteConfiguration, {"LocalSP Units", "P Count", "Initial SP"}},
        {kCsCmdWritePid, {"P", "I", "D", "Kd", "Beta"}},
        {kCsCmdWriteParameters1,
         {"Lower SP Limit", "Upper SP Limit", "Lower Alarm", "Upper Alarm", "Output Rate Limit",
          "Reset Bias", "LC Flags", "Dead Band"}},
        {kCsCmdWriteParameters2, {"Ratio Gain", "Ratio Bias"}},
    };
    return writes;
}

// Text beyond 63 characters is cut off, as snprintf never writes past the buffer.
std::string SetupFormat(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// An unreadable text and a typed 0 look the same here. Code that must tell them apart asks
// LevelEntryNumber itself, as WriteChanges does for the required edits.
double SetupNumberOr0(const std::string& text) {
    return LevelEntryNumber(text).value_or(0.0);
}

// The cast cuts any fraction towards zero.
std::int32_t SetupCount(const char* name) {
    return static_cast<std::int32_t>(DeviceNumber(name));
}

// The texts the page shows for the counts.
std::string DeadZoneText(std::int32_t count) {
    // Three decimals can show less than the count holds, so AnyDifference and StoreValues compare
    // the entry with this exact text before they convert it back. A changed format here changes
    // what counts as untouched.
    return SetupFormat("%.3f", count * kCountToPercent);
}
std::string ResetBiasText(std::int32_t count) {
    return SetupFormat("%.2f", count * kCountToPercent);
}
std::string ControllerRateText(std::int32_t periods) {
    return SetupFormat("%.2f", periods * kPeriodSeconds);
}
// Empty while "P Count" is 0 (no rate to show it in): Apply then asks for the value.
std::string RateLimitText(std::int32_t count, std::int32_t periods) {
    if (periods == 0) {
        return {};
    }
    return SetupFormat("%.3f", count / (periods * kRateLimitFactor));
}

// The periods are cut to a whole number, not rounded, so slightly different rates can give the
// same count. An unreadable text gives 0 periods.
std::int32_t SetupPeriodsOf(const std::string& rateText) {
    return static_cast<std::int32_t>(static_cast<float>(SetupNumberOr0(rateText)) * kRateToPeriods);
}

// Takes a double because it also puts back snapshot values, which include non-integer variables
// such as "Lower SP".
void SetSetupCount(const char* name, double value) {
    kv::pallas::SetDeviceNumber(name, value);
}

const char* SetupUnitName(std::uint8_t code) {
    for (const SetupUnit& unit : kCsSetupUnits) {
        if (unit.code == code) {
            return unit.name;
        }
    }
    return nullptr;
}


}  // namespace controller_setup_model

using namespace controller_setup_model;

// The highest output rate limit allowed at a controller rate: 100 percent spread over the time of
// its whole periods, capped at 500. A rate of 1.0 gives 16.67, cut to 16 periods. A rate too small
// for one period divides by zero, which in floating point is infinity, and the cap then decides.
float MaxOutputRateLimit(double controllerRate) {
    const auto periods = static_cast<std::int32_t>(static_cast<float>(controllerRate) * 16.666667F);
    const float max = 100.0F / (static_cast<float>(periods) * static_cast<float>(kPeriodSeconds));
    return std::min(max, static_cast<float>(kCsMaxRateLimit));
}

// True when the rate is off the 60 ms steps. 0.12 gives 120 ms and passes; 0.10 gives 100 ms,
// which leaves 40, and needs the caution.
bool ControllerRateNeedsCaution(double controllerRate) {
    int millis = static_cast<int>(static_cast<float>(controllerRate) * static_cast<float>(kCsRateMillis));
    // Makes up for a product cut just below a step: 179 becomes 180 and passes. It only helps a
    // last digit of 9, since 175 becomes 176 and is still off the step.
    if (millis % 10 >= 5) {
        millis += 1;
    }
    return millis % kCsRateStepMillis != 0;
}

// Turns an entry into a device count. An entry still equal to the shown text returns the device's
// own count, because the shown text is rounded and converting it back could shift a value nobody
// edited.
std::int32_t ControllerCount(const std::string& text, const std::string& shownText,
                             std::int32_t deviceCount, double factor) {
    if (text == shownText) {
        return deviceCount;
    }
    return LevelPidCount(SetupNumberOr0(text), factor);
}

// Collects a line for each rule that fails instead of stopping at the first, so the user sees them
// together. An empty result means the entries passed. The caller has to pass D, Kd and Beta
// already cut to whole numbers, and for a deviation alarm the low alarm as the mirror of the high
// one.
std::string ControllerSetupRangeLines(const ControllerSetupNumbers& n) {
    std::string lines;
    const auto fail = [&lines](bool failed, const std::string& text) {
        if (failed) {
            lines += text;
        }
    };
    fail(n.p > 50, "0 <= P <= 50\n");
    fail(n.i > 100, "0 <= I <= 100\n");
    fail(n.d > 5000, "0 <= D <= 5000\n");
    fail(n.kd > 100, "0 <= Kd <= 100\n");
    fail(n.beta < -9 || n.beta > 9, "-9 <= Beta <= 9\n");
    fail(n.controllerRate < 0.06 || n.controllerRate > 10.2, "0.06 <= Controller Rate <= 10.2\n");
    fail(n.resetBias > 100, "0 <= Manual Reset Bias <= 100\n");
    fail(n.deadZone > 20, "0 <= Controller Dead Zone <= 20\n");
    // Written as a negated "greater than" so that equal limits fail too; the same form is used for
    // the setpoint values and the alarms.
    fail(!(n.highLimit > n.lowLimit), "Low Setpoint Limit < High Setpoint Limit\n");
    fail(n.lowLimit < n.lowValue, "Low Setpoint Value =< Low Setpoint Limit\n");
    fail(n.highLimit > n.highValue, "High Setpoint Value >= High Setpoint Limit\n");
    fail(!(n.highValue > n.lowValue), "Low Setpoint Value < High Setpoint Value\n");
    fail(!(n.highAlarm > n.lowAlarm), "Low Controller Alarm < High Controller Alarm\n");
    fail(n.initialSp < n.lowLimit || n.initialSp > n.highLimit,
         "Low Setpoint Limit<= Initial SP <= High Setpoint Limit");
    const float max = MaxOutputRateLimit(n.controllerRate);
    // The tolerance lets the maximum be typed as it is displayed with three decimals. A maximum of
    // 16.6667 shows as 16.667, which is 0.0003 above it and still passes.
    fail(n.rateLimit - max > 0.0005, SetupFormat("0 <= Output Rate Limit <= %.3f\n", max));
    const double span = n.pvUrv - n.pvLrv;
    // A deviation alarm is a distance from the setpoint, so it is measured against the span of the
    // PV range. Absolute alarms are levels and may lie up to a tenth of the span outside the
    // range: with a range of 0 to 100, the low alarm may go down to -10 and the high one up to
    // 110.
    if (n.deviation) {
        fail(n.highAlarm > span || n.highAlarm < 0,
             SetupFormat("0 <= High Controller Alarm <= %.2f\n", span));
    } else {
        const double margin = 0.1 * span;
        fail(n.lowAlarm < n.pvLrv - margin,
             SetupFormat("Low Controller Alarm >= %.2f\n", n.pvLrv - margin));
        fail(n.highAlarm > n.pvUrv + margin,
             SetupFormat("High Controller Alarm <= %.2f\n", n.pvUrv + margin));
    }
    return lines;
}

ControllerSetupModel::ControllerSetupModel(ControllerSetupHost& host) : m_host(host) {}

// Takes the PID texts from the host's monitor side, not from the device variables. It does its own
// Pull and Push, so a caller that goes on changing m_form must Pull again afterwards.
void ControllerSetupModel::ShowPidTexts() {
    if (!m_host.HasWindow()) {
        return;
    }
    Pull();
    const std::array<std::string, 5> texts = m_host.MonitorPidTexts();
    // Must stay in the order of MonitorPidTexts: P, I, D, Kd, Beta.
    const SetupEdit pid[] = {SetupEdit::P, SetupEdit::I, SetupEdit::D, SetupEdit::Kd,
                             SetupEdit::Beta};
    for (std::size_t k = 0; k < texts.size(); ++k) {
        m_form.Text(pid[k]) = texts[k];
    }
    Push();
}

// Covers the setpoint, rate, bias, dead zone and alarm texts. The PID texts come from ShowPidTexts
// and the ratio texts from ShowScaling.
void ControllerSetupModel::ShowValueTexts() {
    for (const auto& [edit, name] :
         {std::pair{SetupEdit::LowerSp, "Lower SP"}, std::pair{SetupEdit::UpperSp, "Upper SP"},
          std::pair{SetupEdit::LowerSpLimit, "Lower SP Limit"},
          std::pair{SetupEdit::UpperSpLimit, "Upper SP Limit"},
          std::pair{SetupEdit::InitialSp, "Initial SP"}}) {
        m_form.Text(edit) = DeviceText(name);
    }
    const std::int32_t periods = SetupCount("P Count");
    m_form.Text(SetupEdit::ResetBias) = ResetBiasText(SetupCount("Reset Bias"));
    m_form.Text(SetupEdit::ControllerRate) = ControllerRateText(periods);
    m_form.Text(SetupEdit::RateLimit) = RateLimitText(SetupCount("Output Rate Limit"), periods);
    m_form.Text(SetupEdit::DeadZone) = DeadZoneText(SetupCount("Dead Band"));
    ShowAlarmTexts();
    m_form.unitsText = "(" + kv::devframework::FormatUnitsCode(DeviceByte("PV_Units")) + ")";
}

void ControllerSetupModel::ShowAlarmTexts() {
    m_form.Text(SetupEdit::LowAlarm) = DeviceText("Lower Alarm");
    m_form.Text(SetupEdit::HighAlarm) = DeviceText("Upper Alarm");
}

// Rebuilds the list from the units the device does not hide, then selects the device's unit again,
// since the old selection may no longer be listed.
void ControllerSetupModel::FillUnitList() {
    // The 32 bytes hold one bit for each possible unit code. Without the variable they stay 0 and
    // the whole table is listed.
    std::uint8_t hidden[32] = {};
    if (const CKvHartVariable* options = kv::pallas::DeviceValue("Eng Units Options");
        options != nullptr) {
        options->GetValue(hidden, static_cast<std::int32_t>(sizeof hidden));
    }
    m_form.unitNames.clear();
    for (const SetupUnit& unit : kCsSetupUnits) {
        // A set bit hides the unit. Code 57 is bit 1 of byte 7, as 57 / 8 is 7 with 1 left over.
        if ((hidden[unit.code / 8] & (1U << (unit.code % 8))) == 0) {
            m_form.unitNames.emplace_back(unit.name);
        }
    }
    SelectDeviceUnit();
}

// Leaves the selection empty when the device's unit is unknown to the table or hidden.
// SelectedUnitCode then reports percent.
void ControllerSetupModel::SelectDeviceUnit() {
    const char* name = SetupUnitName(DeviceByte("LocalSP Units"));
    const bool listed =
        name != nullptr &&
        std::find(m_form.unitNames.begin(), m_form.unitNames.end(), name) != m_form.unitNames.end();
    m_form.unitSelected = listed ? name : "";
}

std::uint8_t ControllerSetupModel::SelectedUnitCode() const {
    for (const SetupUnit& unit : kCsSetupUnits) {
        if (m_form.unitSelected == unit.name) {
            return unit.code;
        }
    }
    return kCsUnitPercent;
}

void ControllerSetupModel::ShowFlags() {
    const std::uint8_t flags = DeviceByte("LC Flags");
    m_form.tracking = (flags & kCsLcTrackingBit) != 0;
    m_form.ratio = (flags & kCsLcRatioBit) != 0;
    m_form.lowAlarm = (flags & kCsLcLowAlarmBit) != 0;
    m_form.highAlarm = (flags & kCsLcHighAlarmBit) != 0;
    m_form.direct = (flags & kCsLcDirectBit) != 0;
    m_form.errorDerivative = (flags & kCsLcErrorBit) != 0;
    m_form.deviation = (flags & kCsLcDeviationBit) != 0;
}

// The reverse of ShowFlags, except that the freeze bit comes from the device. With freeze set
// there and only tracking and the high alarm checked, the result is 0x08 + 0x01 + 0x80 = 0x89.
// Leaving the freeze bit out would clear it at the next write.
std::uint8_t ControllerSetupModel::FlagsFromControls() const {
    std::uint8_t flags = DeviceByte("LC Flags") & kCsLcFreezeBit;
    const auto bit = [&flags](bool on, std::uint8_t mask) {
        if (on) {
            flags = static_cast<std::uint8_t>(flags | mask);
        }
    };
    bit(m_form.tracking, kCsLcTrackingBit);
    bit(m_form.errorDerivative, kCsLcErrorBit);
    bit(m_form.deviation, kCsLcDeviationBit);
    bit(m_form.direct, kCsLcDirectBit);
    bit(m_form.ratio, kCsLcRatioBit);
    bit(m_form.lowAlarm, kCsLcLowAlarmBit);
    bit(m_form.highAlarm, kCsLcHighAlarmBit);
    return flags;
}

void ControllerSetupModel::ShowRatioControls(bool shown) {
    m_form.ratioControlsVisible = shown;
}

void ControllerSetupModel::ShowScaling() {
    ComputeSetpointScaling(DeviceFloat("PV_LRV"), DeviceFloat("PV_URV"), DeviceFloat("Lower SP"),
                           DeviceFloat("Upper SP"));
    m_form.Text(SetupEdit::RatioGain) = SetupFormat("%.2f", LevelState().setpointScale);
    m_form.Text(SetupEdit::RatioBias) = SetupFormat("%.2f", LevelState().setpointOffset);
}

void ControllerSetupModel::OnInitDialog() {
    // Keeps UpdateModified from taking the filling of the controls for edits by the user.
    m_ready = false;
    // Has to be set before EnableEditing below, which otherwise returns without touching the
    // controls.
    m_initialized = true;
    ShowPidTexts();
    Pull();
    ShowValueTexts();
    FillUnitList();
    ShowFlags();
    ShowRatioControls(m_form.ratio);
    m_form.applyEnabled = false;
    Push();
    EnableEditing(DeviceByte("Device Mode") == kLevelModeSetup);
    m_host.StartReadyTimer(kSetupReadyDelay);
}

// Brings the ratio controls in line with the device. A local setpoint whose unit or range differs
// from the PV's needs scaling, so the ratio box is then checked and locked, and gain and bias are
// shown. Used when the page becomes active and after a write; the caller pushes.
void ControllerSetupModel::AfterActivation() {
    const bool scaled = DeviceText("LocalSP Units") != DeviceText("PV_Units") ||
                        DeviceText("Lower SP") != DeviceText("PV_LRV") ||
                        DeviceText("Upper SP") != DeviceText("PV_URV");
    m_form.ratioBoxVisible = scaled;
    m_form.ratio = scaled;
    ShowRatioControls(scaled);
    if (scaled) {
        m_form.ratioBoxEnabled = false;
        ShowScaling();
    }
    m_form.unitsText = "(" + kv::devframework::FormatUnitsCode(DeviceByte("PV_Units")) + ")";
    // The low side of a deviation alarm mirrors the high one: a high text of 5.00 shows -5.00.
    if (m_form.deviation) {
        m_form.Text(SetupEdit::LowAlarm) = "-" + m_form.Text(SetupEdit::HighAlarm);
    }
}

void ControllerSetupModel::OnSetActive() {
    if (!m_host.HasWindow()) {
        return;
    }
    Pull();
    AfterActivation();
    // Comes after AfterActivation and restores the state that RememberApply saved, so switching
    // pages does not lose a pending Apply.
    m_form.applyEnabled = m_applyRemembered;
    Push();
}

void ControllerSetupModel::RememberApply() {
    Pull();
    m_applyRemembered = m_form.applyEnabled;
}

// The low alarm's box and value are open only for absolute alarms, because a deviation alarm
// derives its low value from the high one. The value edits also need their alarm box checked.
// Changes m_form only.
void ControllerSetupModel::ApplyAlarmRules() {
    const bool absolute = !m_form.deviation;
    m_form.lowAlarmValueEnabled = m_form.lowAlarm && m_editable && absolute;
    m_form.highAlarmValueEnabled = m_form.highAlarm && m_editable;
    m_form.lowAlarmBoxEnabled = m_editable && absolute;
}

// Compares the form with the device variables in two ways. The edits in the first list are
// compared as text, so 5.0 against a device text of 5.00 is a difference. P, I, the dead zone and
// the reset bias are compared as counts, so another spelling of the same count is none. The
// controller rate and the output rate limit are left to their kill-focus handlers.
bool ControllerSetupModel::AnyDifference() const {
    for (const auto& [edit, name] :
         {std::pair{SetupEdit::LowerSp, "Lower SP"}, std::pair{SetupEdit::UpperSp, "Upper SP"},
          std::pair{SetupEdit::LowerSpLimit, "Lower SP Limit"},
          std::pair{SetupEdit::UpperSpLimit, "Upper SP Limit"},
          std::pair{SetupEdit::InitialSp, "Initial SP"}, std::pair{SetupEdit::D, "D"},
          std::pair{SetupEdit::Kd, "Kd"}, std::pair{SetupEdit::Beta, "Beta"},
          std::pair{SetupEdit::LowAlarm, "Lower Alarm"},
          std::pair{SetupEdit::HighAlarm, "Upper Alarm"}}) {
        if (m_form.Text(edit) != DeviceText(name)) {
            return true;
        }
    }
    const LevelPidTexts pidShown = LevelPidTextsOf(
        {SetupCount("P"), SetupCount("I"), SetupCount("D"), SetupCount("Kd"), SetupCount("Beta")});
    const auto countChanged = [this](SetupEdit edit, const std::string& shown, const char* name,
                                     double factor) {
        return ControllerCount(m_form.Text(edit), shown, SetupCount(name), factor) !=
               SetupCount(name);
    };
    return countChanged(SetupEdit::P, pidShown[0], "P", 100) ||
           countChanged(SetupEdit::I, pidShown[1], "I", 10) ||
           countChanged(SetupEdit::DeadZone, DeadZoneText(SetupCount("Dead Band")), "Dead Band",
                        kPercentToCount) ||
           countChanged(SetupEdit::ResetBias, ResetBiasText(SetupCount("Reset Bias")),
                        "Reset Bias", kPercentToCount) ||
           SelectedUnitCode() != DeviceByte("LocalSP Units") ||
           FlagsFromControls() != DeviceByte("LC Flags");
}

// m_changed is only ever raised here. Typing the old value back leaves Apply enabled until
// ShowDeviceValues or a write the device accepted in full resets the flag.
void ControllerSetupModel::UpdateModified() {
    if (!m_host.HasWindow() || !m_ready) {
        return;
    }
    Pull();
    ApplyAlarmRules();
    if (AnyDifference()) {
        m_changed = true;
    }
    m_form.applyEnabled = m_changed && m_editable;
    Push();
}

void ControllerSetupModel::OnAbsolute() {
    Pull();
    m_form.deviation = false;
    m_form.lowAlarmBoxEnabled = true;
    m_form.lowAlarmValueEnabled = true;
    // Must come before UpdateModified, which starts with its own Pull and would otherwise work
    // from the page's earlier state. The other handlers push first for the same reason.
    Push();
    UpdateModified();
}

// Deviation uses both alarms as a symmetric pair, so both boxes are checked and the low side is
// locked.
void ControllerSetupModel::OnDeviation() {
    Pull();
    m_form.deviation = true;
    m_form.lowAlarm = true;
    m_form.highAlarm = true;
    Push();
    UpdateModified();
    // Locks the low side again, since UpdateModified returns early, without applying the alarm
    // rules, while the page is not ready.
    Pull();
    m_form.lowAlarmBoxEnabled = false;
    m_form.lowAlarmValueEnabled = false;
    Push();
}

void ControllerSetupModel::OnRatioClicked() {
    Pull();
    ShowRatioControls(m_form.ratio);
    Push();
    UpdateModified();
}

// Any click counts as a change, even one that puts the box back as it was.
void ControllerSetupModel::OnAlarmBoxClicked() {
    m_changed = true;
    UpdateModified();
}

// The shown text is rebuilt from the device's count and periods, so leaving the edit untouched
// gives the same count and no change. With 0 periods the shown text is empty, and an empty edit
// counts as untouched.
void ControllerSetupModel::OnRateLimitKillFocus() {
    Pull();
    const std::int32_t periods = SetupCount("P Count");
    const std::int32_t count = SetupCount("Output Rate Limit");
    if (ControllerCount(m_form.Text(SetupEdit::RateLimit), RateLimitText(count, periods), count,
                        periods * kRateLimitFactor) != count) {
        m_changed = true;
    }
    UpdateModified();
}

void ControllerSetupModel::OnControllerRateKillFocus() {
    Pull();
    const std::string text = m_form.Text(SetupEdit::ControllerRate);
    // Compared in whole periods, so an entry that cuts to the device's own period count is no
    // change.
    if (SetupPeriodsOf(text) != SetupCount("P Count")) {
        m_changed = true;
    }
    UpdateModified();
    // Does not depend on whether the rate was changed: leaving the edit with 1.00 brings up the
    // caution, as 1000 ms leaves 40 over the last 60 ms step.
    if (ControllerRateNeedsCaution(SetupNumberOr0(text))) {
        LevelMessageBox(kRateCaution, MB_OK);
    }
}

// A unit other than the PV's can only work with scaling, so the ratio box is checked and locked.
// Choosing the PV's own unit leaves the box as it is.
void ControllerSetupModel::OnUnitChanged() {
    Pull();
    if (SelectedUnitCode() != DeviceByte("PV_Units")) {
        m_form.ratio = true;
        m_form.ratioBoxEnabled = false;
        Push();
    }
    UpdateModified();
}

void ControllerSetupModel::EnableEditing(bool editable) {
    if (!m_host.HasWindow()) {
        return;
    }
    // Stored even before OnInitDialog has run; only the work on the controls waits for it.
    m_editable = editable;
    if (!m_initialized) {
        return;
    }
    Pull();
    m_form.editsEnabled = editable;
    ApplyAlarmRules();
    Push();
}

// Refreshes the two alarm texts alone, so that entries pending in the other edits survive.
void ControllerSetupModel::ShowAlarmValues() {
    if (!m_host.HasWindow()) {
        return;
    }
    Pull();
    ShowAlarmTexts();
    Push();
}

// Drops pending entries and shows the device's values again, apart from the PID texts, which
// ShowPidTexts takes from the host. ShowFlags has to run before the deviation test and
// ShowRatioControls, as both use what it sets.
void ControllerSetupModel::ShowDeviceValues() {
    if (!m_host.HasWindow()) {
        return;
    }
    ShowPidTexts();
    Pull();
    ShowValueTexts();
    ShowScaling();
    SelectDeviceUnit();
    ShowFlags();
    if (m_form.deviation) {
        m_form.Text(SetupEdit::LowAlarm) = "-" + m_form.Text(SetupEdit::HighAlarm);
    }
    ShowRatioControls(m_form.ratio);
    m_changed = false;
    Push();
    EnableEditing(DeviceByte("Device Mode") != kLevelModeNormal);
    Pull();
    m_form.applyEnabled = m_changed && m_editable;
    Push();
}

bool ControllerSetupModel::ValidateInputs() {
    const auto value = [this](SetupEdit edit) { return SetupNumberOr0(m_form.Text(edit)); };
    ControllerSetupNumbers n;
    n.p = value(SetupEdit::P);
    n.i = value(SetupEdit::I);
    // Cut to whole numbers just as StoreValues does, so the check sees the value that will be
    // stored: a Beta of 9.7 is checked as 9 and passes.
    n.d = std::trunc(value(SetupEdit::D));
    n.kd = std::trunc(value(SetupEdit::Kd));
    n.beta = std::trunc(value(SetupEdit::Beta));
    n.controllerRate = value(SetupEdit::ControllerRate);
    n.resetBias = value(SetupEdit::ResetBias);
    n.deadZone = value(SetupEdit::DeadZone);
    n.rateLimit = value(SetupEdit::RateLimit);
    n.lowLimit = value(SetupEdit::LowerSpLimit);
    n.highLimit = value(SetupEdit::UpperSpLimit);
    n.lowValue = value(SetupEdit::LowerSp);
    n.highValue = value(SetupEdit::UpperSp);
    // Not among the required edits, so an empty initial setpoint arrives here as 0 and must still
    // lie within the setpoint limits.
    n.initialSp = value(SetupEdit::InitialSp);
    n.lowAlarm = value(SetupEdit::LowAlarm);
    n.highAlarm = value(SetupEdit::HighAlarm);
    n.deviation = m_form.deviation;
    n.pvLrv = DeviceFloat("PV_LRV");
    n.pvUrv = DeviceFloat("PV_URV");
    const std::string lines = ControllerSetupRangeLines(n);
    if (lines.empty()) {
        return true;
    }
    LevelMessageBox(kSetupRangeHeader + lines, MB_OK);
    return false;
}

// Puts the entries into the device variables without sending them. The order matters: the old
// counts and their shown texts are read before they are overwritten, and the scaling and the ratio
// flag are worked out from values stored earlier in the method. WriteChanges takes its snapshot
// before calling this.
void ControllerSetupModel::StoreValues() {
    const LevelPidTexts pidShown = LevelPidTextsOf(
        {SetupCount("P"), SetupCount("I"), SetupCount("D"), SetupCount("Kd"), SetupCount("Beta")});
    const auto text = [this](SetupEdit edit) -> const std::string& { return m_form.Text(edit); };
    SetSetupCount("P", ControllerCount(text(SetupEdit::P), pidShown[0], SetupCount("P"), 100));
    SetSetupCount("I", ControllerCount(text(SetupEdit::I), pidShown[1], SetupCount("I"), 10));
    SetSetupCount("D", std::trunc(SetupNumberOr0(text(SetupEdit::D))));
    SetSetupCount("Kd", std::trunc(SetupNumberOr0(text(SetupEdit::Kd))));
    SetSetupCount("Beta", std::trunc(SetupNumberOr0(text(SetupEdit::Beta))));
    for (const auto& [edit, name] :
         {std::pair{SetupEdit::LowerSp, "Lower SP"}, std::pair{SetupEdit::UpperSp, "Upper SP"},
          std::pair{SetupEdit::LowerSpLimit, "Lower SP Limit"},
          std::pair{SetupEdit::UpperSpLimit, "Upper SP Limit"},
          std::pair{SetupEdit::InitialSp, "Initial SP"}}) {
        StoreLevelFloat(name, SetupNumberOr0(text(edit)));
    }
    // Needs the new "Lower SP" and "Upper SP" from the loop above, and refreshes the ratio texts
    // that the next two lines store.
    ShowScaling();
    StoreLevelFloat("Ratio Gain", SetupNumberOr0(text(SetupEdit::RatioGain)));
    StoreLevelFloat("Ratio Bias", SetupNumberOr0(text(SetupEdit::RatioBias)));
    StoreLevelFloat("Lower Alarm", SetupNumberOr0(text(SetupEdit::LowAlarm)));
    StoreLevelFloat("Upper Alarm", SetupNumberOr0(text(SetupEdit::HighAlarm)));
    const std::int32_t deadBand = SetupCount("Dead Band");
    SetSetupCount("Dead Band", ControllerCount(text(SetupEdit::DeadZone), DeadZoneText(deadBand),
                                                deadBand, kPercentToCount));
    const std::int32_t bias = SetupCount("Reset Bias");
    SetSetupCount("Reset Bias", ControllerCount(text(SetupEdit::ResetBias), ResetBiasText(bias),
                                                 bias, kPercentToCount));
    // Read before "P Count" is overwritten, as the old periods are needed to tell whether the rate
    // limit's shown text still applies.
    const std::int32_t oldPeriods = SetupCount("P Count");
    const std::int32_t rateLimit = SetupCount("Output Rate Limit");
    const std::int32_t periods = SetupPeriodsOf(text(SetupEdit::ControllerRate));
    SetSetupCount("P Count", periods);
    // An untouched rate limit keeps its count only while the controller rate it is shown in
    // stays; a new rate makes the shown %/s a new count.
    const std::string shownLimit =
        periods == oldPeriods ? RateLimitText(rateLimit, oldPeriods) : std::string();
    SetSetupCount("Output Rate Limit", ControllerCount(text(SetupEdit::RateLimit), shownLimit,
                                                        rateLimit, periods * kRateLimitFactor));
    SetSetupCount("LocalSP Units", SelectedUnitCode());
    // The state of the ratio box is dropped here; the bit is set again from the variables stored
    // above.
    std::uint8_t flags = FlagsFromControls() & static_cast<std::uint8_t>(~kCsLcRatioBit);
    if (DeviceText("LocalSP Units") != DeviceText("PV_Units") ||
        DeviceText("Lower SP Limit") != DeviceText("PV_LRV") ||
        DeviceText("Upper SP Limit") != DeviceText("PV_URV")) {
        flags = static_cast<std::uint8_t>(flags | kCsLcRatioBit);
    }
    SetSetupCount("LC Flags", flags);
}

// A snapshot of the variables the writes carry, so that a refused write can be undone. Taken after
// StoreValues, it would hold the new entries instead of the old values.
std::vector<std::pair<const char*, double>> ControllerSetupModel::WrittenValues() {
    std::vector<std::pair<const char*, double>> values;
    for (const SetupWrite& write : SetupWrites()) {
        for (const char* name : write.variables) {
            values.emplace_back(name, DeviceNumber(name));
        }
    }
    return values;
}

// Sends the writes in table order and goes on after a refusal, so some may be taken and others
// not; true means the device took them all. Only the variables of a refused write are put back: if
// the setpoint range is refused, "Lower SP" and "Upper SP" return to their old values while the
// rest keep the new ones. With an empty snapshot nothing is put back.
bool ControllerSetupModel::SendControllerWrites(
    bool pauses, bool throwing, const std::vector<std::pair<const char*, double>>& before) {
    CHartDevice* device = CHartDevice::GetInstance(false);
    bool failed = false;
    for (const SetupWrite& write : SetupWrites()) {
        CmdCtrlBlock block(throwing, 1, throwing ? 0 : 1);
        if (!device->SendHartCmd(write.command, &block, kCsNoSub)) {
            // The device did not take them: the variables keep the device's values, so the page
            // never shows the refused entries as set.
            failed = true;
            for (const char* name : write.variables) {
                const auto it = std::find_if(before.begin(), before.end(),
                                             [name](const auto& entry) { return entry.first == name; });
                if (it != before.end()) {
                    SetSetupCount(name, it->second);
                }
            }
        }
        if (pauses) {
            kv::platform::Sleep(kSetupWritePause);
        }
    }
    return !failed;
}

// Returns false when there is no window, a required entry is empty or a range check fails, all
// before any variable is changed. True means the writes were tried, not that the device took them;
// m_changed stays set after a refusal.
bool ControllerSetupModel::WriteChanges() {
    if (!m_host.HasWindow()) {
        return false;
    }
    Pull();
    for (const SetupEdit edit : kCsRequiredEdits) {
        if (!LevelEntryNumber(m_form.Text(edit))) {
            LevelMessageBox(std::string(kLevelEntryEmptyText), MB_OK);
            m_host.FocusEdit(edit);
            return false;
        }
    }
    // A deviation alarm's low value becomes the mirror of the high one below: it is checked as
    // that, not as the absolute value it may still show.
    const std::string lowAlarm = m_form.Text(SetupEdit::LowAlarm);
    if (m_form.deviation) {
        m_form.Text(SetupEdit::LowAlarm) = "-" + m_form.Text(SetupEdit::HighAlarm);
    }
    const bool valid = ValidateInputs();
    // Puts the typed low alarm back, so that a failed check leaves the user's entry in the form.
    m_form.Text(SetupEdit::LowAlarm) = lowAlarm;
    if (!valid) {
        return false;
    }
    const LevelPidCheck pid = CheckLevelPidEntry(
        {m_form.Text(SetupEdit::P), m_form.Text(SetupEdit::I), m_form.Text(SetupEdit::D),
         m_form.Text(SetupEdit::Kd), m_form.Text(SetupEdit::Beta)});
    // Only a warning: the write goes on after the box is closed.
    if (pid.allZeroWarning) {
        LevelMessageBox(std::string(kLevelPidAllZeroText), MB_OK);
    }
    if (m_form.deviation) {
        LevelMessageBox(kSymmetricAlarmNotice, MB_OK);
        // Now the mirrored value stays, as StoreValues takes "Lower Alarm" from this text.
        m_form.Text(SetupEdit::LowAlarm) = "-" + m_form.Text(SetupEdit::HighAlarm);
    }
    // Created after the message boxes, so the wait cursor covers only the storing and the sending.
    const kv::ui::HostWaitCursor cursor(m_host);
    const std::vector<std::pair<const char*, double>> before = WrittenValues();
    StoreValues();
    const bool written = SendControllerWrites(true, false, before);
    // Shows the rate the whole periods stand for, which can differ from the typed one. After a
    // refusal it is the device's old rate, as "P Count" has then been put back.
    m_form.Text(SetupEdit::ControllerRate) = ControllerRateText(SetupCount("P Count"));
    // A write the device refused keeps the entries and the changed flag for another try.
    m_changed = !written;
    AfterActivation();
    Push();
    m_host.ShowMonitorAlarmIndicators();
    m_form.applyEnabled = m_changed && m_editable;
    Push();
    return true;
}

// Shows the restored values, then sends them only if the factory options, the controller status
// and the firmware version all allow it. The option bytes start at 0, so a missing variable also
// ends the method before the writes.
void ControllerSetupModel::WriteRestoredValues(std::uint8_t localSpUnits) {
    ShowDeviceValues();
    std::uint8_t options[16] = {};
    if (const CKvHartVariable* factory = kv::pallas::DeviceValue("Factory Options");
        factory != nullptr) {
        factory->GetValue(options, static_cast<std::int32_t>(sizeof options));
    }
    if (options[0] != kCsControllerOption || DeviceByte("controller status") == 0 ||
        LevelState().firmwareVersion < kFirmwareSetpointTracking) {
        return;
    }
    // Stored after ShowDeviceValues and before the send, so that the configuration write carries
    // the caller's unit.
    SetSetupCount("LocalSP Units", localSpUnits);
    // Sent without pauses and with an empty snapshot, so the variables keep the restored values
    // even when a write is refused.
    SendControllerWrites(false, true, {});
}

}  // namespace kv::level38900
