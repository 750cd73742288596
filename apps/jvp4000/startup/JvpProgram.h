#pragma once
// The start-up with its main sheet: what main() runs.

#include "startup/JvpStartup.h"

namespace kv::jvp4000 {

class JvpProgram : public JvpStartup {
protected:
    void RunSheet() override;
    bool ConnectsOnShownWindow() const override { return true; }
};

}  // namespace kv::jvp4000
