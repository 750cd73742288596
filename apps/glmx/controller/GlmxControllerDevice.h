#pragma once
// The transmitter behind Orlent GLMX's controller pages: the program's bound variables, its
// derived controller values, table-driven commands through the process's server with a block
// that waits, each looked at by the program's command check, PostProcessCommandData around 184 to
// 187, the offline flag and pauses on the platform clock. UI thread only.

#include "controller/ControllerDevice.h"

namespace kv::glmx {

class GlmxControllerDevice final : public kv::appkit::ControllerDevice {
public:
    kv::appkit::BoundParameterStore& Parameters() override;
    kv::appkit::ControllerDisplayValues Display() override;
    // A failed server call throws KvComError.
    bool Send(int command, kv::appkit::CommandCheck* check) override;
    kv::appkit::CommandCheck NotTakenCheck() const override;
    void Convert(int command) override;
    bool Offline() const override;
    void Pause(std::chrono::milliseconds duration) override;
};

}  // namespace kv::glmx
