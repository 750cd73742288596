#pragma once
// The start-up with its main sheet: what main() runs.

#include "startup/Jvp2xrStartup.h"

namespace kv::jvp2xr {

class Jvp2xrProgram : public Jvp2xrStartup {
protected:
    void RunSheet() override;
};

}  // namespace kv::jvp2xr
