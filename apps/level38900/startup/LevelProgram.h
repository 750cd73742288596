#pragma once
// The start-up with its main sheet: what main() runs.

#include "startup/LevelStartup.h"

namespace kv::level38900 {

class LevelProgram : public LevelStartup {
protected:
    void RunSheet() override;
};

}  // namespace kv::level38900
