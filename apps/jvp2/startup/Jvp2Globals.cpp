#include "startup/Jvp2Globals.h"

#include "kv/hartcmds/support/CKvLogging.h"
#include "server/HartServerSetup.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"

namespace kv::jvp2 {

Jvp2Globals::Jvp2Globals() : titlePrefix(kv::appkit::TitleBase(kProductName)) {}

Jvp2Globals& Jvp2() {
    static Jvp2Globals globals;
    return globals;
}

void ResetJvp2() {
    Jvp2Globals& g = Jvp2();
    g.launch = {};
    g.prm = {};
    g.settings = {};
    g.titlePrefix = kv::appkit::TitleBase(kProductName);
    g.appTitleText.clear();
    g.modelText = kDefaultModelText;
    g.startAborted = false;
    g.retryCount = kModemRetryCount;
    g.firmwareNumber = 0;
    g.frameworkGlobals = {};
    g.boundValues = {};
}

void RegisterJvp2Application() {
    namespace df = kv::devframework;
    Jvp2Globals& g = Jvp2();
    df::RegisterApplication({kProductSection, kProgramTitle, &g.frameworkGlobals, &g.boundValues,
                             CKvLogging::Instance()});
    df::SetProductFolders(kProductFolder, kDataFolder, kReportTemplateKey);
}

}  // namespace kv::jvp2
