/*
 * Holds the single state object of the program and builds the name, address and width lists that
 * tie its variables to the server. The stores get their layout once, at construction; a reset
 * clears their contents within the same object.
 */
#include "startup/GlmxGlobals.h"

#include <stdexcept>

#include "server/DeviceBindings.h"
#include "startup/GlmxParameters.h"

namespace kv::glmx {

namespace df = kv::devframework;

GlmxGlobals::GlmxGlobals()
    : parameters(GlmxParameters()), muxRecord(kv::appkit::MuxRecordOwnParameters()) {}

GlmxGlobals& Glmx() {
    // Constructed on the first call, and the same object ever after, so references to it stay
    // valid.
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
        // An alias takes the address and width of its storage name, so "URV" and "UpperLevel" lead
        // to the same bytes. Passing data() drops the length, which works because the names are
        // null-terminated literals.
        aliases.push_back({alias.name.data(), g.parameters.Address(alias.storage),
                           g.parameters.Width(alias.storage)});
    }
    return df::BindingsByName(GlmxBindingOrder(), {own, aliases});
}

std::vector<df::BoundParameter> MuxBindings() {
    return kv::appkit::MuxRecordBindings(Glmx().muxRecord);
}

void BindDeviceParameters(IKVHartIO& server) {
    df::BindParameters(server, DeviceBindings());
}

std::uint8_t* BoundBytes(std::string_view name) {
    return Glmx().parameters.Bytes(name);
}

}  // namespace kv::glmx
