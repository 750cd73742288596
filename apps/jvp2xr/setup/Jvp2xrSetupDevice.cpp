/*
 * Ties the shared set-up device to the program's own parameter store and bound values, with
 * commands sent through the Monitor's send.
 */
#include "setup/Jvp2xrSetupDevice.h"

#include "helpers/Jvp2xrCommandRules.h"
#include "monitor/Jvp2xrMonitorModel.h"
#include "startup/Jvp2xrGlobals.h"

namespace kv::jvp2xr {

kv::appkit::BoundStoreLinks Jvp2xrDeviceLinks() {
    kv::appkit::BoundStoreLinks links;
    // Pointers to live program data, not copies, so that data must outlive the device built on
    // them.
    links.store = &Jvp2xr().parameters;
    links.values = &Jvp2xr().boundValues;
    links.send = [](int command, CmdCtrlBlock& block) { Jvp2xrMonitorModel::Send(command, block); };
    links.postProcess = [](int command) { PostProcessCommandData(static_cast<unsigned>(command)); };
    return links;
}

Jvp2xrSetupDevice::Jvp2xrSetupDevice() : BoundStoreSetupDevice(Jvp2xrDeviceLinks()) {}

}  // namespace kv::jvp2xr
