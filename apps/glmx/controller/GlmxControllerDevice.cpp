/*
 * Adapts the shared controller pages to this program: each call goes straight to the global state,
 * the command check, the conversions or the clock, and the object holds no data itself.
 */
#include "controller/GlmxControllerDevice.h"

#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "startup/GlmxGlobals.h"
#include "values/GlmxCommandCheck.h"
#include "values/GlmxConversions.h"

namespace kv::glmx {

kv::appkit::BoundParameterStore& GlmxControllerDevice::Parameters() {
    return Glmx().parameters;
}

kv::appkit::ControllerDisplayValues GlmxControllerDevice::Display() {
    GlmxDerivedValues& d = Glmx().derived;
    // Pointers into the program's shared values, not copies, so later changes show through them.
    return {&d.CtrlP, &d.CtrlI, &d.OutputRate, &d.ResetBias, &d.CtrlDZ};
}

bool GlmxControllerDevice::Send(int command, kv::appkit::CommandCheck* check) {
    CmdCtrlBlock block(1, 1);
    // Used only when the caller passes null; its record ends with this call, leaving just the
    // returned bool.
    kv::appkit::CommandCheck own = NotTakenCheck();
    return (check != nullptr ? *check : own).Send(command, block);
}

kv::appkit::CommandCheck GlmxControllerDevice::NotTakenCheck() const {
    return GlmxCommandCheck();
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
