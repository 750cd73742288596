/*
 * Owns the program's one state object and the lookups over it. Jvp2xr() builds it on the first
 * call and returns the same object from then on, so the binding lists and BoundBytes work on the
 * same storage.
 */
#include "startup/Jvp2xrGlobals.h"

#include <stdexcept>

#include "connections/MuxParameters.h"
#include "server/DeviceBindings.h"
#include "server/HartServerSetup.h"

namespace kv::jvp2xr {

Jvp2xrGlobals::Jvp2xrGlobals()
    : baseTitle(kv::appkit::TitleBase(kProductName)),
      parameters(kv::appkit::Device202Parameters()),
      muxRecord(kv::appkit::MuxRecordOwnParameters()) {}

Jvp2xrGlobals& Jvp2xr() {
    static Jvp2xrGlobals globals;
    return globals;
}

// Assigns the fields in place instead of replacing the object, so references to it taken earlier
// still hold.
void ResetJvp2xr() {
    Jvp2xrGlobals& g = Jvp2xr();
    g.launch = {};
    g.prm = {};
    g.settings = {};
    g.productName = kProductName;
    g.baseTitle = kv::appkit::TitleBase(kProductName);
    g.sheetTitle.clear();
    g.retryCount = kModemRetryCount;
    g.noSheet = false;
    g.firmwareNumber = 0;
    g.diagOptionLevel = 0;
    g.characterizationIndex = 0;
    // The file kind lives in the shared diagnostics state, outside this struct; left alone,
    // DeviceGeneration() would keep reporting the last file's value.
    kv::appkit::Diagnostics().dgnFileKind = kv::appkit::DgnFileKind::Other;
    g.dataFilePath.clear();
    kv::appkit::ClearBoundState(g);
}

std::vector<kv::devframework::BoundParameter> DeviceBindings() {
    Jvp2xrGlobals& g = Jvp2xr();
    return kv::appkit::Device202Bindings(g.boundValues, g.parameters);
}

std::vector<kv::devframework::BoundParameter> MuxBindings() {
    return kv::appkit::MuxRecordBindings(Jvp2xr().muxRecord);
}

std::uint8_t* BoundBytes(std::string_view name) {
    return Jvp2xr().parameters.Bytes(name);
}

void BindDeviceParameters(IKVHartIO& server) {
    kv::devframework::BindParameters(server, DeviceBindings());
}

}  // namespace kv::jvp2xr
