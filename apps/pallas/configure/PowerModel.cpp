/*
 * Moves the power settings between the variables, the texts and list selections a panel shows, and
 * the device. Show fills the entries, IsModified compares edited entries with the variables, and
 * ValidateEntries checks them and stores them for the write. WriteToDevice takes no entries, so a
 * ValidateEntries with store set has to succeed before it, or the request variables' earlier
 * values go out.
 */
#include "configure/PowerModel.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "configure/ConfigureValues.h"
#include "helpers/NumericEntry.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "startup/PallasCommon.h"
#include "status/PageValues.h"

namespace kv::pallas {

namespace {

// Also applied to the cutoff voltage. It absorbs the rounding of the shown text: 12.34567 s shows
// as "12.3457", which is only 0.00003 away and so is no change.
constexpr double kTimeTolerance = 0.01;
constexpr float kCutoffMin = 5.5F;
constexpr float kCutoffMax = 32.0F;
// The longest time a 32-bit count holds, in whole seconds.
constexpr float kLongestTime = 134217.0F;
// Just below the largest finite float, so the exchange refuses practically no number for its size
// and the check against 5.5 and 32.0 gives its own message.
constexpr float kAnyVoltage = 3.4e38F;

constexpr char kAdapterPower[] = "adapter_power";
constexpr char kPowerMode[] = "loop_power_mode";
constexpr char kTurnOnTime[] = "loop_turn_on_time_setting";
constexpr char kIdleTime[] = "loop_idle_time_setting";
constexpr char kCutoffEnable[] = "loop_switch_cutoff_en";
constexpr char kCutoffVoltage[] = "loop_switch_cutoff_voltage";

constexpr int Items(const auto& list) {
    return static_cast<int>(std::size(list));
}

// A float as the window's number exchange shows it (six significant digits).
std::string FloatText(double value) {
    return kv::hartcmds::StringPrintf("%.6g", value);
}

bool Differs(double shown, double device) {
    return std::fabs(shown - device) > kTimeTolerance;
}

}  // namespace

PowerEntries PowerModel::Show() {
    PowerEntries e;
    e.adapterPower = ListSelection(ConfigInteger(kAdapterPower), Items(kAdapterPowerTexts));
    e.powerControl = ListSelection(ConfigInteger(kPowerMode), Items(kPowerControlTexts));
    e.turnOnTime = FloatText(ConfigNumber(kTurnOnTime) * kSecondsPerCount);
    e.idleTime = FloatText(ConfigNumber(kIdleTime) * kSecondsPerCount);
    // 0.39215687 is 100/255, so the byte's full range becomes a percentage: 255 shows "100" and
    // 128 shows "50.1961".
    e.onPercent = FloatText(static_cast<float>(PageByte("loop_connect_estimated_percent") *
                                               0.39215687));
    e.cutoffEnable = ListSelection(ConfigInteger(kCutoffEnable), Items(kCutoffEnableTexts));
    e.cutoffVoltage = FloatText(ConfigNumber(kCutoffVoltage));
    return e;
}

void PowerModel::ReadFromDevice() {
    ReadSilently({{128}, {146}, {154}});
}

bool PowerModel::IsModified(const PowerEntries& e) {
    const auto turnOn = kv::devframework::ParseNumberEntry(e.turnOnTime);
    const auto idle = kv::devframework::ParseNumberEntry(e.idleTime);
    const auto cutoff = kv::devframework::ParseNumberEntry(e.cutoffVoltage);
    // This return also keeps the dereferences below valid.
    if (!turnOn || !idle || !cutoff) {
        return true;
    }
    // onPercent is left out because it is only shown and never stored.
    return ListValue(e.adapterPower, kAdapterPower) != ConfigInteger(kAdapterPower) ||
           ListValue(e.powerControl, kPowerMode) != ConfigInteger(kPowerMode) ||
           ListValue(e.cutoffEnable, kCutoffEnable) != ConfigInteger(kCutoffEnable) ||
           Differs(*turnOn, ConfigNumber(kTurnOnTime) * kSecondsPerCount) ||
           Differs(*idle, ConfigNumber(kIdleTime) * kSecondsPerCount) ||
           Differs(*cutoff, ConfigNumber(kCutoffVoltage));
}

PowerCheck PowerModel::ValidateEntries(const PowerEntries& e, bool store) {
    // The upper limit keeps the stored count within 32 bits: 134217 s x 32000 is 4294944000, while
    // 134218 s would pass 4294967295.
    const auto turnOn = ExchangeFloat(e.turnOnTime, 0.0F, kLongestTime);
    if (!turnOn) {
        return PowerCheck::BadNumber;
    }
    const auto idle = ExchangeFloat(e.idleTime, 0.0F, kLongestTime);
    if (!idle) {
        return PowerCheck::BadNumber;
    }
    const auto cutoff = ExchangeFloat(e.cutoffVoltage, -kAnyVoltage, kAnyVoltage);
    if (!cutoff) {
        return PowerCheck::BadNumber;
    }
    // Both limits are allowed values and exact as floats, so 5.5 and 32.0 pass and 32.1 is
    // refused.
    if (*cutoff < kCutoffMin || *cutoff > kCutoffMax) {
        ShowPageWarning(kCutoffRangeMessage);
        return PowerCheck::CutoffOutOfRange;
    }
    // Every check stands before the first store, so refused entries leave all the request
    // variables as they were.
    if (!store) {
        return PowerCheck::Valid;
    }
    SetConfigNumber(kAdapterPower, ListValue(e.adapterPower, kAdapterPower));
    SetConfigNumber(kPowerMode, ListValue(e.powerControl, kPowerMode));
    // The shown value x 32000 to the nearest count, so an unchanged 2.5 s stays 80000.
    SetConfigNumber(kTurnOnTime, std::round(static_cast<double>(*turnOn) * kCountsPerSecond));
    SetConfigNumber(kIdleTime, std::round(static_cast<double>(*idle) * kCountsPerSecond));
    SetConfigNumber(kCutoffEnable, ListValue(e.cutoffEnable, kCutoffEnable));
    SetConfigNumber(kCutoffVoltage, static_cast<double>(*cutoff));
    return PowerCheck::Valid;
}

bool PowerModel::WriteToDevice() {
    return WriteShowingFailure({{129}, {147}});
}

}  // namespace kv::pallas
