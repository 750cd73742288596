#pragma once
// The start-up with its main sheet: what main() runs.

#include "startup/Jvp1Startup.h"

namespace kv::jvp {

class Jvp1Program : public Jvp1Startup {
protected:
    void RunSheet() override;
};

}  // namespace kv::jvp
