#include "helpers/CommandRules.h"
#include "helpers/RoundToDecimals.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "helpers/ApplicationGlobals.h"
#include "helpers/BoundDeviceValues.h"
#include "helpers/HardwareRevision.h"
#include "settings/ApplicationRegistry.h"

namespace kv::devframework {

namespace {

constexpr int kOptionCommands[] = {35, 40, 45, 46, 207};

constexpr int kCmdReadUniqueId = 0;
constexpr int kCmdReadUniqueIdByTag = 11;
constexpr int kCmdReadFinalAssembly = 16;
// Device commands by what their fix-up does; 173 is fixed up before it is sent.
constexpr int kCmdWithSetpoints = 154;
constexpr int kCmdSendingDeadZone = 173;
constexpr int kCmdWithCustomCurve = 211;
constexpr int kCmdWithDeadZoneAndDamping = 216;

constexpr std::uint32_t kLow24Bits = 0x00FFFFFF;

// The dead zone travels in steps of 1/163.84 percent (16384 steps = 100 %).
constexpr float kDeadZoneStepsPerPercent = 163.84f;
constexpr double kDeadZonePercentPerStep = 0.006103515625;

// A damping value the device reports but does not accept back; one step below it is.
constexpr std::uint16_t kDampingNotWritable = 0xFC18;
constexpr std::uint16_t kDampingWritable = 0xFC17;

constexpr std::uint8_t kCustomEnd = 0xFF;

template <class Range, class T>
bool Contains(const Range& range, T value) {
    return std::find(std::begin(range), std::end(range), value) != std::end(range);
}

void FixIdentity(BoundDeviceValues& values, const ApplicationGlobals& globals) {
    values.HWRev = static_cast<std::uint8_t>(
        DisplayedHardwareRevision(values.HWRev, globals.ConnectionState, globals.MuxType));
    values.DeviceID &= kLow24Bits;
}

// Rounded as the device expects (add a half, cut toward zero) and held to the 16-bit range,
// so a percentage beyond it cannot wrap into a value of the other sign.
std::int16_t DeadZoneSteps(float percent) {
    return SaturateToInt16(std::trunc(percent * kDeadZoneStepsPerPercent + 0.5f));
}

// Everything after the curve's first end mark is unused, and a pair of zeros is an empty point:
// the points move to the front and the rest is marked unused.
void CompactCustomCurve(BoundDeviceValues& values) {
    auto& custom = values.Custom;
    auto end = std::find(custom.begin(), custom.end(), kCustomEnd);
    if (end != custom.end()) {
        std::fill(end + 1, custom.end(), kCustomEnd);
    }
    std::size_t kept = 0;
    for (std::size_t pair = 0; pair < BoundDeviceValues::kCustomPairs; ++pair) {
        const std::uint8_t first = custom[2 * pair];
        const std::uint8_t second = custom[2 * pair + 1];
        if (first == 0 && second == 0) {
            continue;
        }
        custom[2 * kept] = first;
        custom[2 * kept + 1] = second;
        ++kept;
    }
    std::fill(custom.begin() + static_cast<std::ptrdiff_t>(2 * kept), custom.end(), kCustomEnd);
}

}  // namespace

bool IsCommandAllowed(int command, std::uint8_t optionConfig0) {
    return (optionConfig0 & kOptionCommandsEnabled) != 0 || !Contains(kOptionCommands, command);
}

void PostProcessCommandData(int command, BoundDeviceValues& values, ApplicationGlobals& globals) {
    switch (command) {
        case kCmdReadUniqueId:
        case kCmdReadUniqueIdByTag:
            FixIdentity(values, globals);
            break;
        case kCmdReadFinalAssembly:
            values.AssyNumber &= kLow24Bits;
            break;
        case kCmdWithSetpoints:
            if (!globals.Offline) {
                globals.SetpointSnapshot = {values.PosSetpoint, values.SigSetpoint};
            }
            break;
        case kCmdSendingDeadZone:
            values.DeadZone = DeadZoneSteps(globals.DeadZonePercent);
            break;
        case kCmdWithCustomCurve:
            CompactCustomCurve(values);
            break;
        case kCmdWithDeadZoneAndDamping:
            globals.DeadZonePercent = static_cast<float>(values.DeadZone * kDeadZonePercentPerStep);
            if (values.Damping == kDampingNotWritable) {
                values.Damping = kDampingWritable;
            }
            break;
        default:
            break;
    }
}

void PostProcessCommandData(int command) {
    const ApplicationInfo& application = RegisteredApplication();
    if (!application.boundValues || !application.globals) {
        throw std::logic_error("PostProcessCommandData: the application registered no values");
    }
    PostProcessCommandData(command, *application.boundValues, *application.globals);
}

}  // namespace kv::devframework
