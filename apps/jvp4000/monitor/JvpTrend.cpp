/*
 * Describes to the shared trend page what it plots for this device and what the user may change
 * from it. JvpTrendSetup builds that description from callbacks, so pen values, tag and unit are
 * read when a callback runs and not when the setup is built. The signal setpoint comes from a
 * static value that SetMonitorSignalSetpoint has to keep current, not from a device variable.
 * Option bytes, firmware number, device mode and user level decide which pressures and which
 * setpoint entry are offered. HandPressureUnitsToTrend carries a unit change to the diagnostics
 * and to an existing trend page.
 */
#include "monitor/JvpTrend.h"

#include <cstdint>

#include "diagnostics/DiagnosticsState.h"
#include "helpers/JvpCodes.h"
#include "helpers/UnitsCode.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "maintenance/DeviceValues.h"
#include "monitor/MonitorModel.h"
#include "sheet/ShellState.h"
#include "trend/CTrendPage.h"
#include "trend/PressureTrend.h"
#include "trend/TrendGlobals.h"
#include "workers/HartCmdPasses.h"

namespace kv::jvp4000 {

namespace {

constexpr int kHelpDetachedTrend = 35;

// "OptionConfig" element 1: the device has a single actuator pressure.
constexpr std::uint8_t kSinglePressure = 0x02;
// Firmware before this number reports a single actuator pressure.
constexpr int kTwoPressuresFirmware = 30105;

// Last signal setpoint in percent, 0 until the setter is first called. It is a plain static
// without a lock, so the setter and the pen that reads it have to share a thread.
float g_signalSetpoint = 0.0F;

// Element `index` of "OptionConfig"; 0 when the variable is shorter (no data yet).
std::uint8_t OptionByte(std::size_t index) {
    CKvHartVariable* variable = kv::devframework::FindDeviceVariable("OptionConfig", false);
    std::uint8_t value = 0;
    // The variable may be absent or still empty. Both count as no option set, so callers need no
    // error path before the device has been read.
    if (variable != nullptr && variable->ActualCount() > static_cast<int>(index)) {
        variable->GetValueAt(&value, static_cast<int>(index), 1);
    }
    return value;
}

// Either sign is enough: the option bit, or firmware older than 30105. With the bit clear, 30104
// still counts as a single pressure and 30105 as two.
bool SinglePressure() {
    return (OptionByte(1) & kSinglePressure) != 0 ||
           kv::appkit::Shell().deviceRevisionCode < kTwoPressuresFirmware;
}

// The device's pressure unit is the one the Configure page hands the trend page.
float PressureFactor() {
    return TrendPressureFactor(kv::pallas::DeviceByte("Pressure Units"));
}

}  // namespace

float TrendPressureFactor(int code) {
    // The namespace is required here: an unqualified call would find this very function and
    // recurse without end.
    return kv::appkit::TrendPressureFactor(code);
}

float MonitorSignalSetpoint() {
    return g_signalSetpoint;
}

void SetMonitorSignalSetpoint(float percent) {
    g_signalSetpoint = percent;
}

// Needs user level 1 or higher, and then either manual mode or set-up mode with submode 0. A
// submode other than 0 closes the entry in set-up mode.
bool TrendSetpointEnabled() {
    if (kv::appkit::Shell().launch.userLevel < 1) {
        return false;
    }
    const int mode = kv::pallas::DeviceByte("Device Mode");
    return mode == kDeviceModeManual ||
           (mode == kDeviceModeSetup && kv::pallas::DeviceByte("Device Submode") == 0);
}

bool TrendPressureAvailable(int channel) {
    return kv::appkit::TrendPressureSensorPresent(channel, OptionByte(0));
}

// The captions contain the unit, so they go stale unless this runs again after a unit change. With
// a single pressure the first channel loses its number and the second is hidden with its old
// caption. With two pressures only the captions change, and `shown` keeps the value the caller
// passed in.
void TrendPressureLabels(
    int unitCode, std::array<kv::appkit::TrendChannel, kv::appkit::kTrendChannelCount>& channels) {
    const std::string unit = kv::devframework::FormatUnitsCode(static_cast<std::uint8_t>(unitCode));
    kv::appkit::TrendChannel& first = channels[kv::appkit::kTrendPressure1Channel];
    kv::appkit::TrendChannel& second = channels[kv::appkit::kTrendPressure2Channel];
    if (SinglePressure()) {
        first.caption = "Pressure (" + unit + ")";
        second.shown = false;
        return;
    }
    first.caption = "Pressure 1 (" + unit + ")";
    second.caption = "Pressure 2 (" + unit + ")";
}

bool TrendChannelDrawn(int channel) {
    return channel != kv::appkit::kTrendPressure2Channel || (OptionByte(1) & kSinglePressure) == 0;
}

// The mode is read again at the moment of writing, because it can change after the entry was
// enabled. Manual mode passes at any user level and set-up mode from level 1; otherwise the value
// is dropped without a message or a write.
void TrendSetManualSetpoint(float percent) {
    const int mode = kv::pallas::DeviceByte("Device Mode");
    const bool setupAllowed =
        mode == kDeviceModeSetup && kv::appkit::Shell().launch.userLevel >= 1;
    if (mode != kDeviceModeManual && !setupAllowed) {
        return;
    }
    WriteManualSetpoint(percent);
}

kv::appkit::TrendSetup JvpTrendSetup() {
    kv::appkit::TrendSetup setup;
    // Pens: red, blue, green, magenta and dark cyan (COLORREF 0x00BBGGRR).
    setup.channels[0] = {"Position (%)", 1016, 0x0000FF,
                         true,           true, [] { return kv::pallas::DeviceFloat("Position"); }};
    setup.channels[1] = {"Manual Setpoint (%)",
                         1017,
                         0xFF0000,
                         true,
                         true,
                         [] { return kv::pallas::DeviceFloat("Manual Setpoint"); }};
    setup.channels[2] = {
        "Signal Setpoint (%)", 1018, 0x008000, true, true, [] { return MonitorSignalSetpoint(); }};
    // The two variables are added before the factor is applied, so both must be in the same device
    // unit: 20 and 15 give 35 times the factor. The factor is looked up on each reading, so a
    // changed unit takes effect without rebuilding the setup.
    setup.channels[3] = {"Pressure 1", 1021, 0xFF00FF, false, false, [] {
                             return (kv::pallas::DeviceFloat("Pressure") + kv::pallas::DeviceFloat("Actuator Pressure 2")) *
                                    PressureFactor();
                         }};
    setup.channels[4] = {
        "Pressure 2", 1022,  0x808000,
        false,        false, [] { return kv::pallas::DeviceFloat("Actuator Pressure 2") * PressureFactor(); }};
    kv::appkit::TrendOptions& o = setup.options;
    o.rangeMin = 0.0F;
    o.rangeMax = 100.0F;
    o.topLow = 99.99F;
    o.rightAxis = kv::appkit::RightAxisMode::Off;
    o.leftTitle = "     (%)";
    o.rightTitle.clear();
    o.yLowLabel = "Y Low (%)";
    o.yHighLabel = "Y High (%)";
    o.resetRangesOnCopy = false;
    o.detachedHelpContext = kHelpDetachedTrend;
    setup.productLabel = "JVp4000";
    // The lookup can return null, so the pointer is tested before AsString; a missing "Tag" gives
    // an empty string.
    setup.tag = [] {
        const CKvHartVariable* tag = kv::devframework::FindDeviceVariable("Tag", false);
        return tag != nullptr ? tag->AsString(nullptr) : std::string();
    };
    setup.setpointChanged = [](float percent) { TrendSetManualSetpoint(percent); };
    // Position comes first, then the manual setpoint; the signal setpoint is not among the values
    // handed over for scaling.
    setup.scaleValues = [] {
        return std::array<float, 2>{kv::pallas::DeviceFloat("Position"), kv::pallas::DeviceFloat("Manual Setpoint")};
    };
    setup.setpointEnabled = TrendSetpointEnabled;
    setup.startPressureUnits = [] { return kv::pallas::DeviceByte("Pressure Units"); };
    setup.channelAvailable = TrendPressureAvailable;
    setup.relabelChannels = TrendPressureLabels;
    setup.channelDrawn = TrendChannelDrawn;
    o.drawnChannels = kv::appkit::kTrendChannelCount;
    return setup;
}

// The diagnostics context is updated even when there is no trend page, so the new scale is not
// lost. The offset is reset to 0 because the conversion is a pure factor. `code` and `scale` must
// describe the same unit; nothing here compares them.
void HandPressureUnitsToTrend(int code, double scale) {
    kv::appkit::DiagnosticsContext& context = kv::appkit::Diagnostics().context;
    context.springRangeScale = static_cast<float>(scale);
    context.springRangeOffset = 0.0F;
    if (kv::appkit::CTrendPage* trend = kv::appkit::CurrentTrendPage(); trend != nullptr) {
        // The unit is set before the update call, so that the update already works with the new
        // code.
        trend->SetPressureUnits(code);
        trend->UpdateTagAndUnits();
    }
}

}  // namespace kv::jvp4000
