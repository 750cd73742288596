/*
 * Stages the set point's type and value, sends the write, and after an optional pause reads the
 * set point back and post-processes that reply.
 */
#include "overview/SetpointWrite.h"

#include "overview/OverviewModes.h"
#include "startup/PallasCommon.h"

namespace kv::pallas {

namespace {


}  // namespace

void WriteSetpoint(ModeDevice& device, const SetpointWrite& write) {
    device.Set("Setpoint Type", write.type);
    device.Set("Setpoint Value", write.value);
    device.Send(kWriteSetpoint, kNoSubCommand);
    if (write.showOffline) {
        for (const char* name : {"Position", "Manual Setpoint", "Setpoint Value"}) {
            device.Set(name, write.value);
        }
    }
    // Zero or negative skips the pause; the read-back still follows.
    if (write.settle.count() > 0) {
        device.Pause(write.settle);
    }
    device.Send(kReadSetpoint, kNoSubCommand);
    device.PostProcess(kReadSetpoint);
}

}  // namespace kv::pallas
