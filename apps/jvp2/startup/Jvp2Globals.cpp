/*
 * Keeps the program's state in one object, built on the first call of Jvp2() and reset in place
 * from then on. The binding lists are made from the variables inside that object, so the server
 * and BoundBytes reach the same memory.
 */
#include "startup/Jvp2Globals.h"

#include <stdexcept>

#include "connections/MuxParameters.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "server/DeviceBindings.h"
#include "server/HartServerSetup.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp2Parameters.h"

namespace kv::jvp2 {

Jvp2Globals::Jvp2Globals()
    : titlePrefix(kv::appkit::TitleBase(kProductName)),
      parameters(Jvp2Parameters()),
      muxRecord(kv::appkit::MuxRecordOwnParameters()) {}

Jvp2Globals& Jvp2() {
    static Jvp2Globals globals;
    return globals;
}

void ResetJvp2() {
    // The object stays and its fields are assigned one by one, so a plain field added to the
    // struct needs a line here or it carries its value into the next start.
    Jvp2Globals& g = Jvp2();
    g.launch = {};
    g.prm = {};
    g.settings = {};
    g.titlePrefix = kv::appkit::TitleBase(kProductName);
    g.appTitleText.clear();
    g.modelText = kDefaultModelText;
    g.startAborted = false;
    g.firmwareNumber = 0;
    g.hwRevisionNumber = 0;
    g.positionTime1Sec = 0.0F;
    g.positionTime2Sec = 0.0F;
    g.characterizationCode = 0;
    kv::appkit::ClearBoundState(g);
}

std::vector<kv::devframework::BoundParameter> DeviceBindings() {
    Jvp2Globals& g = Jvp2();
    return Jvp2DeviceBindings(g.boundValues, g.parameters);
}

std::vector<kv::devframework::BoundParameter> MuxBindings() {
    return kv::appkit::MuxRecordBindings(Jvp2().muxRecord);
}

void BindDeviceParameters(IKVHartIO& server) {
    kv::devframework::BindParameters(server, DeviceBindings());
}

std::uint8_t* BoundBytes(std::string_view name) {
    Jvp2Globals& g = Jvp2();
    for (const Jvp2Binding& binding : Jvp2BindingOrder()) {
        if (binding.name != name) {
            continue;
        }
        // A null address means the store does not hold the variable, and the framework's fields
        // are searched instead, as for HWRev. Message2 resolves to Message in the store and
        // returns its address plus 8.
        void* variable = g.parameters.Address(binding.variable);
        if (variable == nullptr) {
            for (const auto& field : kv::appkit::BoundDeviceValueFields(g.boundValues)) {
                if (binding.variable == field.name) {
                    variable = field.address;
                }
            }
        }
        if (variable != nullptr) {
            return static_cast<std::uint8_t*>(variable) + binding.offset;
        }
        // The first row with the name decides; if its variable is found nowhere, the lookup ends
        // in the throw.
        break;
    }
    throw std::logic_error("no bound variable " + std::string(name));
}

void RegisterJvp2Application() {
    namespace df = kv::devframework;
    Jvp2Globals& g = Jvp2();
    df::RegisterApplication({kProductSection, kProgramTitle, &g.frameworkGlobals, &g.boundValues,
                             CKvLogging::Instance()});
    df::SetProductFolders(kProductFolder, kDataFolder, kReportTemplateKey);
}

}  // namespace kv::jvp2
