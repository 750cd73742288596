#include "controller/GlmxControllerDevice.h"

#include "hart/TableCommand.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "startup/GlmxGlobals.h"
#include "values/GlmxConversions.h"

namespace kv::glmx {

kv::appkit::BoundParameterStore& GlmxControllerDevice::Parameters() {
    return Glmx().parameters;
}

kv::appkit::ControllerDisplayValues GlmxControllerDevice::Display() {
    GlmxDerivedValues& d = Glmx().derived;
    return {&d.CtrlP, &d.CtrlI, &d.OutputRate, &d.ResetBias, &d.CtrlDZ};
}

void GlmxControllerDevice::Send(int command) {
    CmdCtrlBlock block(1, 1);
    kv::appkit::SendTableCommand(command, block);
}

void GlmxControllerDevice::Convert(int command) {
    (void)PostProcessCommandData(command);
}

bool GlmxControllerDevice::Offline() const {
    return IsOffline();
}

void GlmxControllerDevice::Pause(std::chrono::milliseconds duration) {
    kv::platform::Sleep(duration);
}

}  // namespace kv::glmx
