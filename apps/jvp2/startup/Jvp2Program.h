#pragma once
// The start-up with its main sheet: what main() runs.

#include "startup/Jvp2Startup.h"

namespace kv::jvp2 {

class Jvp2Program : public Jvp2Startup {
protected:
    void RunSheet() override;
};

}  // namespace kv::jvp2
