#pragma once
// The start-up with its main sheet: what main() runs.

#include "startup/JvpStartup.h"

namespace kv::jvp4000 {

class JvpProgram : public JvpStartup {
protected:
    void RunSheet() override;
};

}  // namespace kv::jvp4000
