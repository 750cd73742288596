/*
 * Fills in the option sets that adapt shared dialogs to this program: help topics with the handler
 * that shows them, the tuning dialog's button id and closing behaviour, and the device picture.
 */
#include "dialogs/JvpDialogHelp.h"

#include "dialogs/CAdvTuningDlg.h"
#include "settings/CKvHelp.h"
#include "startup/JvpStartup.h"

namespace kv::jvp4000 {

kv::appkit::ChangeModeOptions JvpChangeModeOptions() {
    kv::appkit::ChangeModeOptions options;
    options.helpTopic = kChangeModeHelp;
    options.showHelp = [](int topic) { CKvHelp::Instance()->ShowHelp(topic); };
    return options;
}

kv::appkit::AdvTuningOptions JvpAdvTuningOptions() {
    kv::appkit::AdvTuningOptions options;
    options.helpTopic = kAdvTuningHelp;
    options.showHelp = [](int topic) { CKvHelp::Instance()->ShowHelp(topic); };
    options.closeRestoresSlotOnly = true;
    options.okButtonId = kAdvTuningOkId;
    return options;
}

// The size is in pixels: 85 x 1.6 = 136 across, and 65 x 1.625 = 105.6, rounded up to 106, down.
kv::pallas::CDevicePictureDlg::PictureOptions JvpDevicePictureOptions() {
    // The placeholder's 85 x 65 dialog units at an 8-point font (1.6 pixels per unit across,
    // 1.625 down).
    return {kJvpTitle, kJvpPictureBitmap, kJvpPicturePlace, QSize(136, 106)};
}

}  // namespace kv::jvp4000
