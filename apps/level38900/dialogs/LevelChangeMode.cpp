/*
 * Supplies the radios, the initial selection and the options for the shared mode dialog.
 * LevelModeSelection answers with an index into the list from LevelModeRadios.
 */
#include "dialogs/LevelChangeMode.h"

#include "monitor/LevelModeCheck.h"

namespace kv::level38900 {

namespace level_change_mode {

// These indexes must follow the order of the list in LevelModeRadios.
constexpr int kNormalRadio = 0;
constexpr int kSetupRadio = 1;

}  // namespace level_change_mode

using namespace level_change_mode;

std::vector<kv::appkit::ModeRadio> LevelModeRadios() {
    return {{"Normal", "normalRadio", kLevelModeNormal, true},
            {"Setup", "setupRadio", kLevelModeSetup, true}};
}

// Failsafe shares the Setup radio; a mode without a case here leaves both radios unchecked.
int LevelModeSelection(int deviceMode) {
    switch (deviceMode) {
        case kLevelModeNormal:
            return kNormalRadio;
        case kLevelModeSetup:
        case kLevelModeFailsafe:
            return kSetupRadio;
        default:
            return kv::appkit::kNoSelection;
    }
}

kv::appkit::ChangeModeOptions LevelChangeModeOptions(std::function<bool(int mode)> confirm,
                                                     std::function<void(int topic)> showHelp) {
    kv::appkit::ChangeModeOptions options;
    options.helpTopic = kChangeModeHelp;
    options.showHelp = std::move(showHelp);
    // Both callbacks are moved into the options, which then own them.
    options.confirm = std::move(confirm);
    return options;
}

}  // namespace kv::level38900
