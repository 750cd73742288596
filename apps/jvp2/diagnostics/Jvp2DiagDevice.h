#pragma once
// The diagnostics' device over Orlent JVP2's bound variables (the shared bound device on the
// program's store). UI thread only.

#include "diagnostics/BoundDiagDevice.h"

namespace kv::jvp2 {

class Jvp2DiagDevice final : public kv::appkit::BoundDiagDevice {
public:
    Jvp2DiagDevice();
};

}  // namespace kv::jvp2
