#pragma once
// What several pages of Orlent 38900 compute the same way: the firmware number of the
// transmitter, the status text of a reply, and the conversion between level and controller
// setpoint with the process-wide setpoint scale. Also the program's process-wide mode state.
// The functions are pure unless they say otherwise; the state is UI thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "hart/HartStatusText.h"

namespace kv::level38900 {

using kv::appkit::HartStatusText;

// "SWRev" + 100 x "TxRev" + 10000 x the hardware revision of "HWRev" (shifted by 3, or by 6
// behind a multiplexer of type 3 or 5 in connection state 2), kept to 16 bits.
std::uint16_t LevelFirmwareNumber(std::uint8_t hwRev, std::uint8_t txRev, std::uint8_t swRev,
                                  std::int32_t connectionState, int muxType);
// The same from the device variables and the program's connection.
std::uint16_t ReadLevelFirmwareNumber();

// Sets a device variable (a missing one is skipped) and marks it initialised, so the next
// request carries it.
void StoreLevelFloat(const char* name, double value);
void StoreLevelByte(const char* name, std::uint8_t value);

// "PollingAddress" from the connection's polling address ("%d").
void StoreLevelPollingAddress();

// A message box of the program (its title as caption); the answer.
int LevelMessageBox(const std::string& text, unsigned type);

// Firmware numbers from which the transmitter has a feature.
inline constexpr std::uint16_t kFirmwareSetpointTracking = 10103;
inline constexpr std::uint16_t kFirmwareFullRead = 10104;
inline constexpr std::uint16_t kFirmwareExtendedReads = 10101;  // the reads come above it

// Bits of "LC Flags".
inline constexpr std::uint8_t kLcTracking = 0x01;
inline constexpr std::uint8_t kLcScaledSetpoint = 0x20;

// The program's process-wide state of the device modes and the monitor.
struct LevelModeState {
    std::uint16_t firmwareVersion = 0;  // FirmwareVersion38900
    // level = setpoint x setpointScale + setpointOffset, while "LC Flags" bit 5 is set.
    float setpointScale = 0.0F;
    float setpointOffset = 0.0F;
    // A mode change or a restore runs: live notifications are dropped.
    bool monitorBusy = false;
    // The Filters and Tuning dialog's autotune is running: the controller dialogs refuse OK.
    bool autotuneRunning = false;
    // A password was accepted since the start: none is asked again.
    bool devicePasswordAccepted = false;
    // A monitor page (either) has finished its first set-up: the device picture shows only
    // before.
    bool monitorSetUpOnce = false;
    // The last password entered: 16 hexadecimal digits (second group, then first group).
    std::string devicePasswordText;
};
LevelModeState& LevelState();
void ResetLevelState();

// The scale and offset from "PV_LRV", "PV_URV", "Lower SP" and "Upper SP" (single precision);
// the scale is infinite or not a number when the setpoint limits are equal.
void ComputeSetpointScaling(float pvLrv, float pvUrv, float lowerSp, float upperSp);
// The setpoint of a level and the level of a setpoint. Without "LC Flags" bit 5 the value
// itself; with it, through the process-wide scale, and nothing when that scale is 0 or not
// finite (not computed yet, or equal setpoint limits), so no caller converts with it.
std::optional<float> LevelToSetpointNow(float level, std::uint8_t lcFlags);
std::optional<float> SetpointToLevelNow(float setpoint, std::uint8_t lcFlags);

}  // namespace kv::level38900
