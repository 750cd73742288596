#include "binding/Jvp1Conversions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "helpers/RoundToDecimals.h"
#include "positioner/Characterization.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp {

namespace {

constexpr std::uint32_t kUint24Mask = 0x00FFFFFF;
constexpr int kHardwareRevisionShift = 3;
constexpr int kCharacterizationShift = 4;
constexpr std::uint8_t kCharacterizationMask = 0x07;
constexpr int kControllerOnShift = 5;
// Device units: response times in 0.1 s, error-limit times in 0.01 s, the dead zone in
// 1/16384 of 100 %, the controller period in 1/20 s (8.2 rate-limit counts per period tick).
constexpr double kTenthSecond = 0.1;
constexpr float kHundredthSecond = 0.01F;
constexpr float kHundredthsPerSecond = 100.0F;
constexpr float kDeadZonePercentPerCount = 0.006103515625F;
constexpr float kDeadZoneCountsPerPercent = 163.84F;
constexpr float kRateLimitCountsPerTick = 8.2F;

// The JVP's built-in curves 1 to 3: (x, y) in 256ths, ending with the pair 255, 255.
constexpr std::array<kv::appkit::ByteCurve, 3> kJvpCurves = {{
    {11, 1,   30, 3,   44, 5,   61, 8,   78, 12,  92, 16,  117, 26,  132, 34,
     144, 42, 160, 55, 171, 66, 185, 83, 203, 111, 224, 155, 246, 219, 255, 255},
    {8, 1,    28, 4,   39, 6,   57, 10,  75, 15,  94, 22,  117, 33,  136, 45,
     150, 56, 173, 79, 189, 100, 209, 133, 226, 169, 242, 211, 251, 239, 255, 255},
    {10, 37,  32, 101, 53, 145, 71, 173, 85, 190, 96, 201, 112, 214, 124, 222,
     139, 230, 164, 240, 178, 244, 195, 248, 212, 251, 226, 253, 241, 254, 255, 255},
}};

// Cut toward zero into the 16-bit field a write sends; a value past the field's range is held
// at its end instead of wrapping into a different number.
std::int16_t TruncateToInt16(double value) {
    return kv::devframework::SaturateToInt16(std::trunc(value));
}

void KeepLow24Bits(const char* name) {
    SetBoundValue<std::uint32_t>(name, BoundValue<std::uint32_t>(name) & kUint24Mask);
}

// The controller period; 0 or less converts as 1, so that neither direction divides by zero
// and a limit read with a zero period is written back unchanged.
double RateLimitCountsPerUnit() {
    const std::int16_t period = BoundValue<std::int16_t>("PCount");
    return static_cast<double>(period > 0 ? period : 1) *
           static_cast<double>(kRateLimitCountsPerTick);
}

void SecondsFromHundredths(Jvp1Derived& d) {
    d.g_PositionTime1Sec = BoundValue<std::int16_t>("PositionTime1") * kHundredthSecond;
    d.g_PositionTime2Sec = BoundValue<std::int16_t>("PositionTime2") * kHundredthSecond;
    d.g_PressureTimeSec = BoundValue<std::int16_t>("PressureTime") * kHundredthSecond;
}

// The nearest hundredth: a typed time times 100 in floating point often lands a hair below the
// whole number (1.15 s gives 114.99...), which cutting would send as 1.14 s. Past the field's
// range the count is held at its end.
std::int16_t HundredthsFromSeconds(float seconds) {
    return kv::devframework::SaturateToInt16(
        std::round(static_cast<double>(seconds) * static_cast<double>(kHundredthsPerSecond)));
}

void HundredthsFromSeconds(const Jvp1Derived& d) {
    SetBoundValue("PositionTime1", HundredthsFromSeconds(d.g_PositionTime1Sec));
    SetBoundValue("PositionTime2", HundredthsFromSeconds(d.g_PositionTime2Sec));
    SetBoundValue("PressureTime", HundredthsFromSeconds(d.g_PressureTimeSec));
}

bool DeadZoneInPercent(const Jvp1Derived& d) {
    return d.g_HardwareRevision >= kDeadZoneHardwareRevision;
}

}  // namespace

int PostProcessCommandData(int command) {
    Jvp1Derived& d = Jvp1().derived;
    switch (command) {
    case kCmdReadUniqueId:
        KeepLow24Bits("DeviceID");
        d.g_HardwareRevision =
            static_cast<std::uint8_t>(BoundValue<std::uint8_t>("HWRev") >> kHardwareRevisionShift);
        break;
    case kCmdReadAssemblyNumber:
        KeepLow24Bits("AssyNumber");
        break;
    case kCmdReadDiagData:
        d.g_ResponseOpenSec =
            static_cast<float>(BoundValue<std::int16_t>("ResponseOpen") * kTenthSecond);
        d.g_ResponseClosedSec =
            static_cast<float>(BoundValue<std::int16_t>("ResponseClosed") * kTenthSecond);
        break;
    case kCmdReadConfigData:
        d.g_CharacterizationCode = static_cast<std::uint8_t>(
            (BoundValue<std::uint8_t>("ConfigFlags2") >> kCharacterizationShift) &
            kCharacterizationMask);
        d.g_ControllerOn = static_cast<std::uint8_t>(
            (BoundValue<std::uint8_t>("ConfigFlags1") >> kControllerOnShift) & 1);
        break;
    case kCmdReadErrorLimits:
        SecondsFromHundredths(d);
        break;
    case kCmdWriteErrorLimits:
        HundredthsFromSeconds(d);
        break;
    case kCmdReadPid:
        if (DeadZoneInPercent(d)) {
            d.g_DeadZonePercent = BoundValue<std::int16_t>("DeadZone") * kDeadZonePercentPerCount;
        }
        break;
    case kCmdWritePid:
        if (DeadZoneInPercent(d)) {
            SetBoundValue("DeadZone",
                          TruncateToInt16(static_cast<double>(d.g_DeadZonePercent) *
                                          static_cast<double>(kDeadZoneCountsPerPercent)));
        }
        break;
    case kCmdReadLoopParam:
        d.g_OutputRateLimit = TruncateToInt16(
            BoundValue<std::int16_t>("OutRateLimit") / RateLimitCountsPerUnit() + 0.5);
        break;
    case kCmdWriteLoopParam:
        SetBoundValue("OutRateLimit",
                      TruncateToInt16(RateLimitCountsPerUnit() * d.g_OutputRateLimit + 0.5));
        break;
    default:
        break;
    }
    return 0;
}

float ApplyCharacterization(float x, std::int8_t code) {
    kv::appkit::CustomCurve custom{};
    std::memcpy(custom.data(), BoundBytes("Custom"), custom.size());
    return kv::appkit::ApplyByteCharacterization(x, code, kJvpCurves, custom);
}

double RoundToPlaces(float x, int places) {
    return kv::devframework::RoundToDecimals(x, places);
}

int DecimalsForSpan(float a, float b) {
    constexpr int kDecimalsWithoutSpan = 3;
    const double span = std::fabs(static_cast<double>(b) - static_cast<double>(a));
    if (!(span > 0.0) || std::isinf(span)) {
        return kDecimalsWithoutSpan;
    }
    return std::max(1, 3 - static_cast<int>(std::floor(std::log10(span))));
}

}  // namespace kv::jvp
