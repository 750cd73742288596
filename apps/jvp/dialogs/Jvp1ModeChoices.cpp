#include "dialogs/Jvp1ModeChoices.h"

#include "dialogs/CChangeModeDlg.h"

namespace kv::jvp {

namespace {

// Only a stop to Manual is offered while a procedure runs or the device failed.
kv::appkit::FiveModeOptions JvpModeOptions() {
    kv::appkit::FiveModeOptions options;
    options.manualOnlyModes = {kDisplayedProcedure, kModeFailure};
    return options;
}

}  // namespace

JvpModeChoice InitialJvpModeChoice(int displayedMode, int mode, int accessLevel) {
    return kv::appkit::InitialFiveModeChoice(displayedMode, mode, accessLevel, JvpModeOptions());
}

std::vector<kv::appkit::ModeRadio> JvpModeRadios(const JvpModeChoice& choice) {
    return kv::appkit::FiveModeRadios(choice, JvpModeOptions());
}

int ChooseJvpMode(int displayedMode, int mode, int accessLevel, QWidget* parent) {
    return kv::appkit::ChooseFiveMode(displayedMode, mode, accessLevel, JvpModeOptions(), parent);
}

}  // namespace kv::jvp
