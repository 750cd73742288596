#pragma once
// Orlent JVP II XR's bound variables and table-driven commands as the procedure runner's tasks
// use them: the shared bound-store device over the program's store, the framework's values, the
// Monitor's send and the program's command data conversions. UI thread only; a failed server
// call throws KvComError.

#include "setup/BoundStoreSetupDevice.h"

namespace kv::jvp2xr {

// The program's store, values, the Monitor's send and the command data conversions.
kv::appkit::BoundStoreLinks Jvp2xrDeviceLinks();

class Jvp2xrSetupDevice final : public kv::appkit::BoundStoreSetupDevice {
public:
    Jvp2xrSetupDevice();
};

}  // namespace kv::jvp2xr
