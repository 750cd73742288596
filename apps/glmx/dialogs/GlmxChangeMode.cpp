/*
 * Supplies the transmitter's mode names and setup level to the shared five-mode dialog. The
 * initial choice and the dialog itself take the same options, so what is preselected agrees with
 * what is offered.
 */
#include "dialogs/GlmxChangeMode.h"

namespace kv::glmx {

kv::appkit::FiveModeOptions GlmxModeOptions() {
    constexpr int kSetupLevel = 3;
    kv::appkit::FiveModeOptions options;
    options.texts = {"Operating ", "Manual", "Configuration", "Calibration", "Diagnostic"};
    options.setupLevel = kSetupLevel;
    return options;
}

kv::appkit::FiveModeChoice InitialGlmxModeChoice(int mode, int accessLevel) {
    return kv::appkit::InitialFiveModeChoice(mode, mode, accessLevel, GlmxModeOptions());
}

int ChooseGlmxMode(int mode, int accessLevel, QWidget* parent) {
    return kv::appkit::ChooseFiveMode(mode, mode, accessLevel, GlmxModeOptions(), parent);
}

}  // namespace kv::glmx
