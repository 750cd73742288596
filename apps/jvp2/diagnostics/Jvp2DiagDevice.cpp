#include "diagnostics/Jvp2DiagDevice.h"

#include "startup/Jvp2Globals.h"

namespace kv::jvp2 {

// JVP2 has no supply pressure ("TV"): the shared pieces that read it get 0.
Jvp2DiagDevice::Jvp2DiagDevice() : BoundDiagDevice(Jvp2().parameters, {"TV"}) {}

}  // namespace kv::jvp2
