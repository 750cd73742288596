/*
 * Holds the parsing, range checks and unit conversions behind the controller dialogs, without
 * touching a control or the device. Each check turns text into a number with LevelEntryNumber,
 * then returns either a refusal text or the values to use. The setpoint functions share a
 * LevelSetpointScaling, which LevelSetpointScalingOf must fill before the conversions mean
 * anything.
 */
#include "dialogs/LevelControllerEntry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace kv::level38900 {
namespace {

// A longer result is cut to 95 characters. Formats with one placeholder ignore b.
std::string Format(const char* format, double a, double b = 0) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

}  // namespace

// Reads a whole text as one finite number, with spaces at either end allowed. "12.5" passes, while
// an empty text or "12a" gives nothing.
std::optional<double> LevelEntryNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    // from_chars does not accept a leading plus, so it is dropped first.
    if (text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end must be reached; it also
    // reads "inf" and "nan", which isfinite rejects.
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> LevelControllerBusyRefusal(bool autotuneRunning) {
    if (autotuneRunning) return std::string(kLevelDeviceBusyText);
    return std::nullopt;
}

// Rounds to the nearest count: 2.55 * 100 is slightly below 255 in binary, and a plain cast would
// give 254.
std::int32_t LevelPidCount(double value, double factor) {
    const double scaled = std::round(value * factor);
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    // NaN is the one value unequal to itself; clamp would let it through to the cast.
    if (!(scaled == scaled)) return 0;
    // Clamping comes before the cast, because casting a double outside the int32 range is
    // undefined.
    return static_cast<std::int32_t>(std::clamp(scaled, kMin, kMax));
}

LevelPidCheck CheckLevelPidEntry(const LevelPidTexts& texts) {
    LevelPidCheck check;
    std::array<double, 5> numbers{};
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const std::optional<double> number = LevelEntryNumber(texts[k]);
        // The first text that is not a number ends the check and names its field, before ranges
        // are looked at.
        if (!number) {
            check.refusal = std::string(kLevelEntryEmptyText);
            check.focus = static_cast<LevelPidField>(k);
            return check;
        }
        numbers[k] = *number;
    }
    // D, Kd and Beta are integer edits: their values are whole counts.
    for (std::size_t k = 2; k < 5; ++k) numbers[k] = std::trunc(numbers[k]);
    const auto [p, i, d, kd, beta] = numbers;
    // Range faults are collected, so one message lists them together; P 60 with Kd 200 gives two
    // lines.
    std::string lines;
    // The P, I, D and Kd edits take no sign; a negative value from elsewhere is out of range too.
    if (p > 50 || p < 0) lines += "0 <= P <= 50\n";
    if (i > 100 || i < 0) lines += "0 <= I <= 100\n";
    if (d > 5000 || d < 0) lines += "0 <= D <= 5000\n";
    if (kd > 100 || kd < 0) lines += "0 <= Kd <= 100\n";
    if (beta < -9 || beta > 9) lines += "-9 <= Beta <= 9";
    if (!lines.empty()) {
        check.refusal = "PID Input out of Range:\n" + lines;
        return check;
    }
    check.values = {LevelPidCount(p, 100), LevelPidCount(i, 10), static_cast<std::int32_t>(d),
                    static_cast<std::int32_t>(kd), static_cast<std::int32_t>(beta)};
    check.allZeroWarning = check.values == LevelPidValues{};
    return check;
}

LevelPidTexts LevelPidTextsOf(const LevelPidValues& device) {
    return {Format("%.2f", device.p * 0.01), Format("%.1f", device.i * 0.1),
            std::to_string(device.d), std::to_string(device.kd), std::to_string(device.beta)};
}

LevelOutputCheck CheckLevelOutputEntry(std::string_view mA, double low, double high) {
    LevelOutputCheck check;
    const std::optional<double> x = LevelEntryNumber(mA);
    if (!x) {
        check.refusal = std::string(kLevelEntryEmptyText);
        return check;
    }
    // A range that is empty, reversed or NaN refuses any entry, which also keeps the division
    // below from having a zero divisor.
    if (*x < low || *x > high || !(high > low)) {
        check.refusal = Format("Input Out of Range: %.2f<=Output<=%.2f", low, high);
        return check;
    }
    check.current = *x;
    // With a range of 4 to 20, 12 mA gives 8 / 16 * 100 = 50 percent.
    check.percent = (*x - low) / (high - low) * 100;
    return check;
}

bool LevelOutputTypingMovesPointer(double mA) { return mA >= 4 && mA <= 20; }

std::string LevelOutputPercentText(double mA, double low, double high) {
    // A range without width shows 0.000 instead of dividing by zero.
    if (!(high > low)) return Format("%.3f", 0);
    return Format("%.3f", (mA - low) / (high - low) * 100);
}

// An unscaled setpoint passes through unchanged, whatever scale and offset hold.
std::optional<double> LevelSetpointScaling::ToLevel(double setpoint) const {
    if (!scaled) return setpoint;
    if (!std::isfinite(scale) || scale == 0 || !std::isfinite(offset)) return std::nullopt;
    return setpoint * scale + offset;
}

std::optional<double> LevelSetpointScaling::ToSetpoint(double level) const {
    if (!scaled) return level;
    // The same test as in ToLevel, so a scaling works in both directions or in neither; here a
    // zero scale would also be the divisor.
    if (!std::isfinite(scale) || scale == 0 || !std::isfinite(offset)) return std::nullopt;
    return (level - offset) / scale;
}

// Maps the setpoint range onto the PV range. SP 0 to 200 on PV 10 to 110 gives scale 100 / 200 =
// 0.5 and offset 10.
LevelSetpointScaling LevelSetpointScalingOf(const LevelSetpointDeviceValues& device) {
    LevelSetpointScaling scaling;
    // The setpoint counts as unscaled when units and both range ends match as device texts, which
    // avoids comparing floats.
    scaling.scaled = !(device.localSpUnits == device.pvUnits &&
                       device.lowerSpText == device.pvLrvText &&
                       device.upperSpText == device.pvUrvText);
    // Equal Upper and Lower SP give an infinite or NaN scale, which the conversions answer with no
    // value.
    scaling.scale = static_cast<float>((device.pvUrv - device.pvLrv) /
                                       (device.upperSp - device.lowerSp));
    scaling.offset = static_cast<float>(device.pvLrv - device.lowerSp * scaling.scale);
    // ToLevel reads scaled, scale and offset, so they must be set by now.
    const std::optional<double> high = scaling.ToLevel(device.upperSpLimit);
    const std::optional<double> low = scaling.ToLevel(device.lowerSpLimit);
    // The narrower of PV range and converted limits wins: in the example, SP limits of 20 and 180
    // become levels 20 and 100. A limit that cannot be converted leaves the PV end.
    scaling.levelHigh = high ? std::min(device.pvUrv, *high) : device.pvUrv;
    scaling.levelLow = low ? std::max(device.pvLrv, *low) : device.pvLrv;
    return scaling;
}

LevelSetpointCheck CheckLevelSetpointEntry(std::string_view levelText,
                                           const LevelSetpointScaling& scaling) {
    LevelSetpointCheck check;
    const std::optional<double> x = LevelEntryNumber(levelText);
    if (!x) {
        check.refusal = std::string(kLevelEntryEmptyText);
        return check;
    }
    const std::optional<double> setpoint = scaling.ToSetpoint(*x);
    // The limits are in level units, so the entered level is compared with them, not the converted
    // setpoint. An unusable scaling is refused with the same message.
    if (!setpoint || *x < scaling.levelLow || *x > scaling.levelHigh) {
        check.refusal = Format("Input out of Range:\n %.2f<= SP <= %.2f", scaling.levelLow,
                               scaling.levelHigh);
        return check;
    }
    check.setpoint = *setpoint;
    return check;
}

}  // namespace kv::level38900
