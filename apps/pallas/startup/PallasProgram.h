#pragma once
// The program's start-up with its main sheet: what main() runs.

#include "startup/PallasStartup.h"

namespace kv::pallas {

class PallasProgram : public PallasStartup {
protected:
    void RunSheet() override;
};

}  // namespace kv::pallas
