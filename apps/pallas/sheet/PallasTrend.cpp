/*
 * Fills in the trend's channels, each with a label, a pen and, where set, a routine that fetches
 * the value at the moment it is called, so the setup itself holds no readings.
 */
#include "sheet/PallasTrend.h"

#include <cstdint>

#include "maintenance/DeviceValues.h"
#include "startup/PallasState.h"

namespace kv::pallas {

namespace {

// Pens as COLORREF 0x00BBGGRR: blue, black, red, green, dark green.
constexpr std::uint32_t kLoopCurrentPen = 0xFF0000;
constexpr std::uint32_t kVoltagePen = 0x000000;
// Red is the lowest byte, so 0x0000FF is red and 0xFF0000 is blue, the reverse of HTML colour
// order.
constexpr std::uint32_t kSetpointPen = 0x0000FF;
constexpr std::uint32_t kPressure1Pen = 0x00FF00;
constexpr std::uint32_t kPressure2Pen = 0x007F00;
constexpr std::size_t kSignalSetpoint = 1;  // in the kept setpoint pair (position, signal)

}  // namespace

kv::appkit::TrendSetup PallasTrendSetup() {
    kv::appkit::TrendSetup setup;
    setup.channels[0] = {"Loop current (mA)", 1016, kLoopCurrentPen, true, true,
                         [] { return DeviceFloat("Signal"); }};
    setup.channels[1] = {"Direct Power Voltage (V)", 1017, kVoltagePen, true, true,
                         [] { return DeviceFloat("SV"); }};
    setup.channels[2] = {"Signal Setpoint (%)", 1018, kSetpointPen, false, false, [] {
                             // Taken from the pair kept in the shell state, not from a device
                             // variable as in the two channels above.
                             return Shell().frameworkGlobals.SetpointSnapshot[kSignalSetpoint];
                         }};
    setup.channels[3] = {"Pressure 1", 1021, kPressure1Pen, false, false, {}};
    setup.channels[4] = {"Pressure 2", 1022, kPressure2Pen, false, false, {}};
    setup.tag = [] { return DeviceText("Tag"); };
    return setup;
}

}  // namespace kv::pallas
