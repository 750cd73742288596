#include "values/GlmxConversions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "helpers/RoundToDecimals.h"
#include "startup/GlmxGlobals.h"

namespace kv::glmx {

namespace {

constexpr int kConversionCmdIdentity = 0;
constexpr int kCmdAssemblyNumber = 16;
constexpr int kCmdReadPid = 184;
constexpr int kCmdWritePid = 185;
constexpr int kCmdReadControl = 186;
constexpr int kCmdWriteControl = 187;

constexpr int kHardwareRevisionShift = 3;  // HWRev: revision in bits 3..7, signalling in 0..2
constexpr std::uint32_t kLow24Bits = 0x00FFFFFF;
constexpr std::uint8_t kLineFrequency50Hz = 0x20;  // ConfigFlag3 bit 5
constexpr double kTimeUnit50Hz = 0.12;
constexpr std::uint8_t kRatioControlBit = 0x20;  // LCFlags bit 5
constexpr double kTimeUnit60Hz = 0.1;
constexpr double kGainScale = 0.01;  // gain per count of Kp
constexpr double kGainCounts = 100.0;
constexpr double kIntegralScale = 0.1;  // seconds per count of Ti
constexpr double kIntegralCounts = 10.0;
constexpr double kPercentScale = 163.84;  // 16384 counts = 100 %
constexpr double kRateScale = 163.83;     // counts of the output rate limit per % and period

// (x + 0.5) cut toward zero into the 16-bit variable, as the device's integers are written. A
// value past the variable's range is held at its end instead of wrapping round to a value of
// the other sign.
std::int16_t ToDeviceInt16(double x) {
    return kv::devframework::SaturateToInt16(std::trunc(x + 0.5));
}

// The rate conversion's time: the period in counts (1 for 0) times the time unit.
double RatePeriod() {
    const std::int16_t count = Bound<std::int16_t>("PCount");
    return ControllerTimeUnit() * (count == 0 ? 1 : count);
}

void ConvertIdentity() {
    if (!IsOffline()) {
        *BoundBytes("HWRev") =
            static_cast<std::uint8_t>(*BoundBytes("HWRev") >> kHardwareRevisionShift);
    }
    SetBound("DeviceID", Bound<std::uint32_t>("DeviceID") & kLow24Bits);
}

void ReadControlParameters(GlmxDerivedValues& d) {
    d.CtrlDZ = static_cast<float>(Bound<std::int16_t>("DeadBand") / kPercentScale);
    d.ResetBias = static_cast<float>(Bound<std::int16_t>("ManualResetBias") / kPercentScale);
    d.OutputRate =
        static_cast<float>(Bound<std::int16_t>("OutRateLimit") / (RatePeriod() * kRateScale));
}

void WriteControlParameters(const GlmxDerivedValues& d) {
    SetBound("DeadBand", ToDeviceInt16(d.CtrlDZ * kPercentScale));
    SetBound("ManualResetBias", ToDeviceInt16(d.ResetBias * kPercentScale));
    SetBound("OutRateLimit", ToDeviceInt16(d.OutputRate * RatePeriod() * kRateScale));
}

}  // namespace

float SetpointToLevel(float setpoint) {
    if ((*BoundBytes("LCFlags") & kRatioControlBit) == 0) {
        return setpoint;
    }
    return setpoint * Bound<float>("RatioGain") + Bound<float>("RatioBias");
}

double ControllerTimeUnit() {
    return (*BoundBytes("ConfigFlag3") & kLineFrequency50Hz) != 0 ? kTimeUnit50Hz : kTimeUnit60Hz;
}

int PostProcessCommandData(int command) {
    GlmxDerivedValues& d = Glmx().derived;
    switch (command) {
        case kConversionCmdIdentity:
            ConvertIdentity();
            break;
        case kCmdAssemblyNumber:
            SetBound("AssyNumber", Bound<std::uint32_t>("AssyNumber") & kLow24Bits);
            break;
        case kCmdReadPid:
            d.CtrlP = static_cast<float>(Bound<std::int16_t>("Kp") * kGainScale);
            d.CtrlI = static_cast<float>(Bound<std::int16_t>("Ti") * kIntegralScale);
            break;
        case kCmdWritePid:
            SetBound("Kp", ToDeviceInt16(d.CtrlP * kGainCounts));
            SetBound("Ti", ToDeviceInt16(d.CtrlI * kIntegralCounts));
            break;
        case kCmdReadControl:
            ReadControlParameters(d);
            break;
        case kCmdWriteControl:
            WriteControlParameters(d);
            break;
        default:
            break;
    }
    return 0;
}

double RoundToPlaces(double value, int places) {
    const double scale = std::pow(10.0, places);
    const double scaled = std::fabs(value) * scale + 0.5;
    // Beyond the 32-bit range the cut is undefined; such a value has no places to round.
    if (!(scaled < static_cast<double>(std::numeric_limits<std::int32_t>::max()))) {
        return value;
    }
    const double rounded = static_cast<std::int32_t>(scaled) / scale;
    return value < 0 ? -rounded : rounded;
}

float RoundToDecimals(float value, int places) {
    constexpr std::array<float, 5> kScale = {1.0F, 10.0F, 100.0F, 1000.0F, 10000.0F};
    constexpr std::array<float, 5> kStep = {1.0F, 0.1F, 0.01F, 0.001F, 0.0001F};
    if (places < 0 || places >= static_cast<int>(kScale.size())) {
        return value;
    }
    const auto index = static_cast<std::size_t>(places);
    const float scaled = value * kScale[index] + 0.5F;
    constexpr float kCountLimit = 2147483520.0F;  // the largest float below 2^31
    if (!(scaled >= -kCountLimit && scaled <= kCountLimit)) {
        return value;
    }
    return static_cast<float>(static_cast<std::int32_t>(scaled)) * kStep[index];
}

}  // namespace kv::glmx
