#pragma once
// The positioner's set point as the Overview, the Maintenance procedures and the Check page move
// the valve: "Setpoint Type" and "Setpoint Value" written with command 155, then read back with
// 154 and post-processed. Each caller holds the HART lock as its page does. UI thread only.

#include <chrono>

namespace kv::pallas {

class ModeDevice;

// "Setpoint Type" of command 155.
inline constexpr int kSetpointManual = 1;
inline constexpr int kSetpointClosed = 2;
inline constexpr int kSetpointOpen = 3;
inline constexpr int kSetpointFail = 4;
inline constexpr double kSetpointFullyOpen = 100.0;
inline constexpr double kSetpointFullyClosed = 0.0;

struct SetpointWrite {
    int type = kSetpointManual;
    double value = 0.0;
    // Between the write and the read-back: the valve's time to start moving.
    std::chrono::milliseconds settle{0};
    // Offline nothing moves the valve: the read-outs ("Position", "Manual Setpoint",
    // "Setpoint Value") show the commanded position.
    bool showOffline = false;
};

void WriteSetpoint(ModeDevice& device, const SetpointWrite& write);

}  // namespace kv::pallas
