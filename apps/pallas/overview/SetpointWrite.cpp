#include "overview/SetpointWrite.h"

#include "overview/OverviewModes.h"

namespace kv::pallas {

namespace {

constexpr int kReadSetpoint = 154;
constexpr int kWriteSetpoint = 155;
constexpr int kNoSub = -1;

}  // namespace

void WriteSetpoint(ModeDevice& device, const SetpointWrite& write) {
    device.Set("Setpoint Type", write.type);
    device.Set("Setpoint Value", write.value);
    device.Send(kWriteSetpoint, kNoSub);
    if (write.showOffline) {
        for (const char* name : {"Position", "Manual Setpoint", "Setpoint Value"}) {
            device.Set(name, write.value);
        }
    }
    if (write.settle.count() > 0) {
        device.Pause(write.settle);
    }
    device.Send(kReadSetpoint, kNoSub);
    device.PostProcess(kReadSetpoint);
}

}  // namespace kv::pallas
