/*
 * Builds the transmitter's firmware number, stores values into named device variables and converts
 * between level and controller setpoint. The conversion works on one shared LevelModeState:
 * ComputeSetpointScaling writes the scale and offset there, and the two converters read them back.
 * It therefore has to run before a scaled conversion can give a value.
 */
#include "monitor/LevelValues.h"

#include <cmath>
#include <cstdio>

#include "helpers/HardwareRevision.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/platform/Notifier.h"
#include "maintenance/DeviceValues.h"
#include "settings/ApplicationRegistry.h"
#include "sheet/ShellState.h"

namespace kv::level38900 {

namespace level_values {

constexpr unsigned kFirmwareTxRevWeight = 100;
constexpr unsigned kFirmwareHwRevWeight = 10000;

// Rejects 0, infinity and not-a-number, so the division in LevelToSetpointNow gets a proper
// divisor.
bool SetpointScaleUsable(float scale) {
    return std::isfinite(scale) && scale != 0.0F;
}

}  // namespace level_values

using namespace level_values;

// Hardware 1, TxRev 1 and SWRev 4 give 10000 + 100 + 4 = 10104. The sum is formed in unsigned
// arithmetic and then cut to 16 bits, so hardware 7 with zero revisions gives 70000 and is
// returned as 4464.
std::uint16_t LevelFirmwareNumber(std::uint8_t hwRev, std::uint8_t txRev, std::uint8_t swRev,
                                  std::int32_t connectionState, int muxType) {
    const unsigned hardware = static_cast<unsigned>(
        kv::devframework::DisplayedHardwareRevision(hwRev, connectionState, muxType));
    return static_cast<std::uint16_t>(swRev + kFirmwareTxRevWeight * txRev +
                                      kFirmwareHwRevWeight * hardware);
}

std::uint16_t ReadLevelFirmwareNumber() {
    const kv::devframework::LaunchParameters& launch = kv::appkit::Shell().launch;
    using kv::pallas::DeviceByte;
    return LevelFirmwareNumber(DeviceByte("HWRev"), DeviceByte("TxRev"), DeviceByte("SWRev"),
                               launch.connectionState, launch.muxType);
}

void StoreLevelFloat(const char* name, double value) {
    kv::pallas::SetDeviceFloat(name, static_cast<float>(value));
}

// Value and initialised mark are set together, so a variable is not marked without a new value.
void StoreLevelByte(const char* name, std::uint8_t value) {
    if (CKvHartVariable* variable = kv::pallas::DeviceValue(name); variable != nullptr) {
        variable->SetValue(value);
        variable->SetInitialized(true);
    }
}

void StoreLevelPollingAddress() {
    if (CKvHartVariable* polling = kv::pallas::DeviceValue("PollingAddress"); polling != nullptr) {
        // snprintf ends the text within the 8 bytes, so at most 7 characters reach element 0 of
        // the variable.
        char text[8];
        std::snprintf(text, sizeof text, "%d", kv::appkit::Shell().launch.pollingAddress);
        polling->UpdateAt(0, text);
        polling->SetInitialized(true);
    }
}

int LevelMessageBox(const std::string& text, unsigned type) {
    return kv::platform::GetNotifier().MessageBox(
        text, kv::devframework::RegisteredApplication().productTitle, type);
}

// Created on the first call; later calls return the same object.
LevelModeState& LevelState() {
    static LevelModeState state;
    return state;
}

// Assigns over the existing object, so references from LevelState stay valid. The scale returns to
// 0, and scaled conversions give nothing until ComputeSetpointScaling runs again.
void ResetLevelState() {
    LevelState() = LevelModeState{};
}

// Limits of 0 to 100 with setpoints 20 to 70 give scale 100 / 50 = 2 and offset 0 - 20 x 2 = -40.
// The offset uses the scale just stored, so the order of the two assignments matters.
void ComputeSetpointScaling(float pvLrv, float pvUrv, float lowerSp, float upperSp) {
    LevelModeState& state = LevelState();
    state.setpointScale = (pvUrv - pvLrv) / (upperSp - lowerSp);
    state.setpointOffset = pvLrv - lowerSp * state.setpointScale;
}

// Inverse of SetpointToLevelNow: with scale 2 and offset -40, level 50 becomes (50 + 40) / 2 = 45.
std::optional<float> LevelToSetpointNow(float level, std::uint8_t lcFlags) {
    if ((lcFlags & kLcScaledSetpoint) == 0) {
        return level;
    }
    const LevelModeState& state = LevelState();
    if (!SetpointScaleUsable(state.setpointScale)) {
        return std::nullopt;
    }
    return (level - state.setpointOffset) / state.setpointScale;
}

// With scale 2 and offset -40, setpoint 45 becomes 45 x 2 - 40 = 50. The scale test matches the
// other direction, so both refuse in the same states.
std::optional<float> SetpointToLevelNow(float setpoint, std::uint8_t lcFlags) {
    if ((lcFlags & kLcScaledSetpoint) == 0) {
        return setpoint;
    }
    const LevelModeState& state = LevelState();
    if (!SetpointScaleUsable(state.setpointScale)) {
        return std::nullopt;
    }
    return setpoint * state.setpointScale + state.setpointOffset;
}

}  // namespace kv::level38900
