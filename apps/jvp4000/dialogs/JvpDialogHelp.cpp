#include "dialogs/JvpDialogHelp.h"

#include "settings/CKvHelp.h"
#include "startup/JvpStartup.h"

namespace kv::jvp4000 {

kv::appkit::ChangeModeOptions JvpChangeModeOptions() {
    kv::appkit::ChangeModeOptions options;
    options.helpTopic = kChangeModeHelp;
    options.showHelp = [](int topic) { CKvHelp::Instance()->ShowHelp(topic); };
    return options;
}

kv::appkit::DevicePictureOptions JvpDevicePictureOptions() {
    return {kJvpTitle, kJvpPictureBitmap};
}

}  // namespace kv::jvp4000
