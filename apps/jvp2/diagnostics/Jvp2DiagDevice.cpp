#include "diagnostics/Jvp2DiagDevice.h"

#include "startup/Jvp2Globals.h"

namespace kv::jvp2 {

Jvp2DiagDevice::Jvp2DiagDevice() : BoundDiagDevice(Jvp2().parameters, &BoundBytes) {}

}  // namespace kv::jvp2
