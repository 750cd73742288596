/*
 * Puts the shared bound diagnostics device on the program's parameter store.
 */
#include "diagnostics/Jvp2xrDiagDevice.h"

#include "startup/Jvp2xrGlobals.h"

namespace kv::jvp2xr {

Jvp2xrDiagDevice::Jvp2xrDiagDevice() : BoundDiagDevice(Jvp2xr().parameters) {}

}  // namespace kv::jvp2xr
