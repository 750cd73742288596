#pragma once
// The diagnostics' device over Orlent JVP II XR's bound variables (the shared bound device on
// the program's store). UI thread only.

#include "diagnostics/BoundDiagDevice.h"

namespace kv::jvp2xr {

class Jvp2xrDiagDevice final : public kv::appkit::BoundDiagDevice {
public:
    Jvp2xrDiagDevice();
};

}  // namespace kv::jvp2xr
