/*
 * Describes this device to the shared trend page: which values are drawn, in what order they are
 * stored, and when the setpoint pointer may act. Building the set-up samples nothing. It hands
 * over callbacks that read the bound values, the Monitor or the program's globals when they are
 * called, so a change of mode, pressure unit or user level counts from the next call without a new
 * set-up. The Manual test is shared by the pointer's enable check and by the handler that passes a
 * moved setpoint on.
 */
#include "trend/Jvp2Trend.h"

#include <array>
#include <cstdint>
#include <utility>

#include "helpers/Jvp2Bound.h"
#include "helpers/Jvp2CommandData.h"
#include "monitor/Jvp2MonitorModel.h"
#include "sheet/Jvp2SheetRoutines.h"
#include "startup/Jvp2Globals.h"
#include "trend/PressureTrend.h"

namespace kv::jvp2 {

namespace {

constexpr int kSetpointLevel = 1;

int PressureUnits() {
    return static_cast<int>(Bound<std::uint8_t>("PresUnits"));
}

// Value and unit are read in the same call, so a sample is scaled by the factor of the unit held
// at that moment.
float PressureOnTrend() {
    return Bound<float>("Pres") * kv::appkit::TrendPressureFactor(PressureUnits());
}

bool InManual() {
    return Bound<std::uint8_t>("Mode") == kManualMode;
}

}  // namespace

// Both conditions are needed: level 1 in Manual gives true, level 0 in Manual or level 2 in
// another mode gives false.
bool TrendSetpointEnabled() {
    return InManual() && Jvp2().launch.userLevel >= kSetpointLevel;
}

kv::appkit::TrendSetup Jvp2TrendSetup(std::function<void(float percent)> manualSetpoint) {
    // Starts from the shared percent and pressure preset; whatever is not assigned below keeps the
    // preset's value.
    kv::appkit::TrendSetup setup = kv::appkit::PercentPressureTrend();
    // Pens: blue, black, red and green (COLORREF 0x00BBGGRR). The fifth list has a pen but no
    // check box, source or point.
    setup.channels[kTrendPosition] = {"Position (%)", 1016, 0xFF0000,
                                      true,           true, [] { return Bound<float>("Pos"); }};
    setup.channels[kTrendManualSetpoint] = {"Manual Setpoint (%)",
                                            1017,
                                            0x000000,
                                            true,
                                            true,
                                            [] { return Bound<float>("ManualPos"); }};
    setup.channels[kTrendSignalSetpoint] = {"Signal Setpoint (%)",
                                            1018,
                                            0x0000FF,
                                            true,
                                            true,
                                            [] { return Jvp2Monitor().signalSetpoint; }};
    setup.channels[kTrendPressure] = {"Pressure", 1021, 0x00FF00, true, true, PressureOnTrend};
    setup.channels[kTrendUnusedList] = {"", 0, 0x007F00, false, false, {}};
    // The append order counts lists from 1 and uses 0 for none, while the channel constants count
    // from 0: its first entry, 2, is kTrendManualSetpoint (1).
    kv::appkit::TrendOptions& o = setup.options;
    o.yLowLabel = "Y Low";
    o.yHighLabel = "Y High";
    // Manual setpoint, position, signal setpoint, pressure; nothing for the fifth list.
    o.appendOrder = {2, 1, 3, 4, 0};
    // The index of the unused list doubles as the count of drawn channels: 4 covers channels 0 to
    // 3 and leaves out the list that has no source to call.
    o.drawnChannels = kTrendUnusedList;
    o.commands.open = kTrendOpenFile;
    o.commands.save = kTrendSaveFile;
    o.helpContext = kTrendHelp;
    o.detachedHelpContext = kTrendHelp;
    o.unitAppliedAtStart = true;
    setup.productLabel = kProductName;
    setup.productText = [] { return Jvp2().modelText; };
    setup.fileFilterTitle = [] { return Jvp2().appTitleText; };
    setup.tag = BoundTag;
    // The callback owns the moved-in function. Manual is tested again at each move, because the
    // mode can change after the pointer was enabled; an empty function drops the move.
    setup.setpointChanged = [set = std::move(manualSetpoint)](float percent) {
        if (set && InManual()) {
            set(percent);
        }
    };
    // The order matters to the scale: the actual position first, the manual setpoint second.
    setup.scaleValues = [] {
        return std::array<float, 2>{Bound<float>("Pos"), Bound<float>("ManualPos")};
    };
    setup.setpointEnabled = TrendSetpointEnabled;
    // Only the pressure depends on the hardware: without a sensor channel 3 is unavailable, while
    // 0 to 2 stay available.
    setup.channelAvailable = [](int channel) {
        return channel != kTrendPressure || PressureSensorFitted();
    };
    setup.pressureUnits = PressureUnits;
    setup.unitsApply = PressureSensorFitted;
    return setup;
}

}  // namespace kv::jvp2
