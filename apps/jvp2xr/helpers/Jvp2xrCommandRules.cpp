#include "helpers/Jvp2xrCommandRules.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "helpers/CommandRules.h"
#include "kv/platform/ProfileFile.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp2xrGlobals.h"

namespace kv::jvp2xr {

namespace {

constexpr unsigned kCmdReadUniqueId = 0;
constexpr unsigned kCmdReadVariables = 3;
constexpr unsigned kCmdReadUniqueIdByTag = 11;
constexpr unsigned kCmdReadOptions = 200;
constexpr unsigned kCmdReadCharacterization = 210;

// "OptionConfig" byte 0: bits 0 and 1 the pressure sensors, bit 3 the extended command set,
// bit 4 the option-dependent commands.
constexpr std::uint8_t kPressureSensorBits = 0x03;
constexpr std::uint8_t kExtendedCommandsBit = 0x08;
// "OptionConfig" byte 1: bit 5 the extended command set.
constexpr std::uint8_t kExtendedCommandsBit1 = 0x20;
// The device type of the HART 6 positioner sets bit 2 of the revision it shows.
constexpr std::uint8_t kHart6RevisionBit = 0x04;
constexpr int kCharacterizationShift = 4;
constexpr std::uint8_t kCharacterizationMask = 0x07;

constexpr int kHart6Commands[] = {7, 20, 22, 72, 105, 107, 235, 243};
constexpr int kCommand223 = 223;
constexpr int kLevel1Refused[] = {139, 184, 190, 191, 192, 201};
constexpr int kLevel2Refused[] = {184, 192, 201};
constexpr int kExtendedOnly[] = {134, 137, 142};

template <class Range>
bool Contains(const Range& range, int value) {
    return std::find(std::begin(range), std::end(range), value) != std::end(range);
}

std::uint8_t OptionByte(int index) {
    return BoundBytes("OptionConfig")[index];
}

// [JVP2XR] PARAM3: "0" before the firmware that has the parameter, "1" for a positioner with
// two actuator pressure sensors; a single-sensor positioner keeps what the user set.
void StorePressureParam() {
    const char* value = nullptr;
    if (Jvp2xr().firmwareNumber < kFirmwareWithPressureParam) {
        value = "0";
    } else if ((OptionByte(1) & kSingleSensorBit) == 0) {
        value = "1";
    }
    if (value != nullptr) {
        // An unwritable settings file is not reported: the setting is only a preference.
        (void)kv::platform::WritePrivateProfileString("JVP2XR", "PARAM3", value,
                                                      kv::devframework::GetSettingsPath());
    }
}

}  // namespace

void PostProcessCommandData(unsigned command) {
    Jvp2xrGlobals& g = Jvp2xr();
    kv::devframework::PostProcessCommandData(static_cast<int>(command), g.boundValues,
                                             g.frameworkGlobals);
    switch (command) {
        case kCmdReadUniqueId:
        case kCmdReadUniqueIdByTag:
            if (*BoundBytes("DeviceType") == kHart6DeviceType) {
                g.boundValues.HWRev |= kHart6RevisionBit;
            }
            break;
        case kCmdReadVariables:
            if ((OptionByte(0) & kPressureSensorBits) == 0) {
                std::memset(BoundBytes("Pres"), 0, sizeof(float));
            }
            break;
        case kCmdReadOptions:
            g.diagOptionLevel = static_cast<std::uint8_t>(OptionByte(0) >> kDiagLevelShift);
            StorePressureParam();
            break;
        case kCmdReadCharacterization:
            g.characterizationIndex = static_cast<std::int16_t>(
                (*BoundBytes("ConfigFlags2") >> kCharacterizationShift) & kCharacterizationMask);
            break;
        default:
            break;
    }
}

int IsCommandSupported(int command) {
    const Jvp2xrGlobals& g = Jvp2xr();
    if (*BoundBytes("DeviceType") != kHart6DeviceType &&
        g.firmwareNumber < kFirmwareWithHart6Commands && Contains(kHart6Commands, command)) {
        return 0;
    }
    if (g.firmwareNumber < kFirmwareWithCommand223 && command == kCommand223) {
        return 0;
    }
    if ((g.diagOptionLevel == 1 && Contains(kLevel1Refused, command)) ||
        (g.diagOptionLevel == 2 && Contains(kLevel2Refused, command))) {
        return 0;
    }
    if (!kv::devframework::IsCommandAllowed(command, OptionByte(0))) {
        return 0;
    }
    if ((OptionByte(0) & kExtendedCommandsBit) != 0 ||
        (OptionByte(1) & kExtendedCommandsBit1) != 0) {
        return 1;
    }
    return Contains(kExtendedOnly, command) ? 0 : 1;
}

}  // namespace kv::jvp2xr
