/*
 * Keeps the raw values that travel in commands in step with the forms the pages use.
 * PostProcessCommandData picks its rule by command number alone and changes the bound variables
 * and globals in place. It cannot tell whether the command has run, so the caller must call it
 * after a read, when the reply is stored, and before a write, so that the converted values are
 * sent. Scaled values are rounded both ways, and may come back slightly different from what was
 * typed.
 */
#include "helpers/Jvp2CommandData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "connections/MuxParameters.h"
#include "helpers/Jvp2Bound.h"
#include "helpers/RoundToDecimals.h"
#include "startup/Jvp2Globals.h"

namespace kv::jvp2 {

namespace {

namespace df = kv::devframework;

constexpr int kCmdReadUniqueId = 0;
constexpr int kCmdReadVariables = 3;
constexpr int kCmdReadUniqueIdByTag = 11;
constexpr int kCmdReadAssemblyNumber = 16;
constexpr int kCmdSetOutputSwitches = 134;
constexpr int kCmdReadOutputSwitches = 137;
constexpr int kCmdWritePid = 173;
constexpr int kCmdWriteErrorLimits = 175;
constexpr int kCmdReadConfiguration = 210;
constexpr int kCmdReadCustom = 211;
constexpr int kCmdReadErrorLimits = 212;
constexpr int kCmdReadPid = 216;

// "OptionConfig" bits 0 and 1: the pressure sensors fitted.
constexpr int kHwRevisionShift = 3;
constexpr int kCharacterizationShift = 4;
// Keeps three bits after the shift: 0xB5 >> 4 is 0x0B, and masked it is 3, so the top bit of the
// byte does not count.
constexpr std::uint8_t kCharacterizationMask = 0x07;
constexpr std::uint8_t kCustomEnd = 0xFF;
// The products are taken in 32-bit float: 163.84 is the float 163.83999633789062, 1/24 the
// float 0.041666668.
constexpr float kDeadZoneStepsPerPercent = 163.84F;
// The inverse of 163.84, so 16384 steps make 100 %.
constexpr float kDeadZonePercentPerStep = 0.006103515625F;
constexpr float kTimeStepsPerSecond = 24.0F;
constexpr float kSecondsPerTimeStep = 0.041666668F;
constexpr int kShownDecimals = 2;

// The device value of a shown value: the integer part of value x steps + 0.5, held to the 16-bit
// field (a value past its range would otherwise wrap round to one of the other sign).
std::int16_t DeviceSteps(float value, float steps) {
    // A dead zone of 0.5 % gives 81.92 + 0.5 = 82.42, so 82 steps. A time of 0.1 s gives 2.4 + 0.5
    // = 2.9, so 2 steps.
    return df::SaturateToInt16(std::trunc(value * steps + 0.5F));
}

float ShownValue(std::int16_t steps, float perStep) {
    // 82 dead zone steps give 0.50049, shown as 0.5; 2 time steps give 0.08333, shown as 0.08, so
    // an entry of 0.1 s reads back as 0.08.
    return static_cast<float>(df::RoundToDecimals(static_cast<float>(steps) * perStep, kShownDecimals));
}

// The list ends at the first 255: every byte after it becomes 255 too.
void EndCustomAtFirst255(std::array<std::uint8_t, 20>& custom) {
    const auto end = std::find(custom.begin(), custom.end(), kCustomEnd);
    if (end != custom.end()) {
        // When the first 255 is the last byte, this range is empty and nothing is written.
        std::fill(end + 1, custom.end(), kCustomEnd);
    }
}

}  // namespace

void PostProcessCommandData(int command) {
    Jvp2Globals& g = Jvp2();
    df::BoundDeviceValues& values = g.boundValues;
    switch (command) {
        case kCmdReadUniqueId:
        case kCmdReadUniqueIdByTag:
            // Drops the low three bits: 0x2B becomes 5.
            g.hwRevisionNumber = static_cast<std::uint8_t>(values.HWRev >> kHwRevisionShift);
            // Masking in place is harmless when repeated, so either identity command may run
            // again.
            values.DeviceID &= df::kDeviceIdMask;
            break;
        case kCmdReadVariables:
            // Depends on the firmware number and "OptionConfig", which must be known by now;
            // without a sensor the reply's value is replaced by 0.
            if (!PressureSensorFitted()) {
                SetBound("Pres", 0.0F);
            }
            break;
        case kCmdReadAssemblyNumber:
            values.AssyNumber &= df::kDeviceIdMask;
            break;
        case kCmdSetOutputSwitches:
            // Write direction: the values edited as switch 1 are copied to switch 2 before
            // sending.
            SetBound("Switch2Type", Bound<std::uint8_t>("Switch1Type"));
            SetBound("Switch2Value", Bound<float>("Switch1Value"));
            break;
        case kCmdReadOutputSwitches:
            // Read direction, the reverse of the write: switch 2 is copied to switch 1, here with
            // its state as well.
            SetBound("Switch1Type", Bound<std::uint8_t>("Switch2Type"));
            SetBound("Switch1Value", Bound<float>("Switch2Value"));
            SetBound("Switch1", Bound<std::uint8_t>("Switch2"));
            break;
        case kCmdWritePid:
            values.DeadZone =
                DeviceSteps(g.frameworkGlobals.DeadZonePercent, kDeadZoneStepsPerPercent);
            break;
        case kCmdWriteErrorLimits:
            SetBound("PositionTime1", DeviceSteps(g.positionTime1Sec, kTimeStepsPerSecond));
            SetBound("PositionTime2", DeviceSteps(g.positionTime2Sec, kTimeStepsPerSecond));
            break;
        case kCmdReadConfiguration:
            g.characterizationCode = static_cast<std::int16_t>(
                (Bound<std::uint8_t>("ConfigFlags2") >> kCharacterizationShift) &
                kCharacterizationMask);
            break;
        case kCmdReadCustom:
            EndCustomAtFirst255(values.Custom);
            break;
        case kCmdReadErrorLimits:
            // The 16-bit steps stay as read; only the seconds beside them are refreshed.
            g.positionTime1Sec = ShownValue(Bound<std::int16_t>("PositionTime1"), kSecondsPerTimeStep);
            g.positionTime2Sec = ShownValue(Bound<std::int16_t>("PositionTime2"), kSecondsPerTimeStep);
            break;
        case kCmdReadPid:
            g.frameworkGlobals.DeadZonePercent =
                ShownValue(values.DeadZone, kDeadZonePercentPerStep);
            break;
        default:
            break;
    }
}

std::string BoundTag() {
    return Jvp2().parameters.TrimmedText("Tag");
}

bool PressureSensorFitted() {
    constexpr std::uint8_t kPressureSensorBits = 0x03;
    // The firmware is tested first, so older devices never have "OptionConfig" looked at. Either
    // bit is enough.
    return Jvp2().firmwareNumber >= kFirmwareWithPressure &&
           (Bound<std::uint8_t>("OptionConfig") & kPressureSensorBits) != 0;
}

}  // namespace kv::jvp2
