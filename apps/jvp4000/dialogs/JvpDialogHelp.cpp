#include "dialogs/JvpDialogHelp.h"

#include "settings/CKvHelp.h"

namespace kv::jvp4000 {

kv::appkit::ChangeModeOptions JvpChangeModeOptions() {
    kv::appkit::ChangeModeOptions options;
    options.helpTopic = kChangeModeHelp;
    options.showHelp = [](int topic) { CKvHelp::Instance()->ShowHelp(topic); };
    return options;
}

}  // namespace kv::jvp4000
