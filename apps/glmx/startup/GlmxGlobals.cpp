#include "startup/GlmxGlobals.h"

#include <stdexcept>

#include "connections/MuxParameters.h"
#include "startup/GlmxParameters.h"

namespace kv::glmx {

namespace df = kv::devframework;

GlmxGlobals::GlmxGlobals()
    : parameters(GlmxParameters()), muxRecord(kv::appkit::MuxRecordOwnParameters()) {}

GlmxGlobals& Glmx() {
    static GlmxGlobals globals;
    return globals;
}

void ResetGlmx() {
    GlmxGlobals& g = Glmx();
    g.launch = {};
    g.appTitle = kAppTitle;
    g.sheetCaption.clear();
    g.programFolder.clear();
    g.startAborted = false;
    g.controllerEnabled = false;
    g.setpointUnitDisplay.reset();
    g.mainSheet = nullptr;
    g.frameworkGlobals = {};
    g.parameters.Clear();
    g.muxRecord.Clear();
    g.derived = {};
}

std::vector<df::BoundParameter> DeviceBindings() {
    GlmxGlobals& g = Glmx();
    const std::vector<df::BoundParameter> own = g.parameters.Bindings();
    std::vector<df::BoundParameter> aliases;
    for (const ParameterAlias& alias : GlmxParameterAliases()) {
        aliases.push_back({alias.name.data(), g.parameters.Address(alias.storage),
                           g.parameters.Width(alias.storage)});
    }
    return df::BindingsByName(GlmxBindingOrder(), {own, aliases});
}

std::vector<df::BoundParameter> MuxBindings() {
    const auto shared = df::MuxParameterFields(df::SharedMuxParameters());
    const auto own = Glmx().muxRecord.Bindings();
    return df::BindingsByName(df::MuxRecordOrder(), {shared, own});
}

void BindDeviceParameters(IKVHartIO& server) {
    df::BindParameters(server, DeviceBindings());
}

void BindMuxParameters(IKVHartIO& server) {
    df::BindParameters(server, MuxBindings());
}

std::uint8_t* BoundBytes(std::string_view name) {
    void* address = Glmx().parameters.Address(name);
    if (address == nullptr) {
        throw std::logic_error("no bound variable " + std::string(name));
    }
    return static_cast<std::uint8_t*>(address);
}

}  // namespace kv::glmx
