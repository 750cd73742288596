/*
 * Decides which of five mode radios are offered and selected, turns that into the shared dialog's
 * radio list and runs it. The radio index is the common key: it addresses the enabled flags and
 * the texts, and adding it to the first mode or the first id gives the device mode or control
 * name. Access levels only take choices away from a fully enabled start.
 */
#include "dialogs/FiveModeChoices.h"

#include <algorithm>
#include <string>

#include "dialogs/CChangeModeDlg.h"

namespace kv::appkit {

namespace five_mode_choices {

constexpr int kManualRadio = 1;
constexpr int kConfigureRadio = 2;
constexpr int kCalibrateRadio = 3;
constexpr int kDiagnosticRadio = 4;
constexpr int kFirstRadioId = 1157;

// Mode 5 gives radio 2 (Configure); modes 2 and 8 give -1 and 5, both out of range, so no radio.
int RadioOfMode(int mode) {
    const int radio = mode - kFirstFiveMode;
    return radio >= 0 && radio < kFiveModeRadios ? radio : kNoFiveModeRadio;
}

// Disables `radio` and drops the selection when the device's mode is one of its modes.
void Withhold(FiveModeChoice& choice, int radio, int mode) {
    choice.enabled[static_cast<std::size_t>(radio)] = false;
    if (choice.selection == radio && RadioOfMode(mode) == radio) {
        choice.selection = kNoFiveModeRadio;
    }
}

}  // namespace five_mode_choices

using namespace five_mode_choices;

FiveModeChoice InitialFiveModeChoice(int shownMode, int mode, int accessLevel,
                                     const FiveModeOptions& options) {
    FiveModeChoice choice;
    // Checked before the access level, so even a level 0 user is offered Manual here.
    if (std::ranges::find(options.manualOnlyModes, shownMode) != options.manualOnlyModes.end()) {
        choice.enabled = {false, true, false, false, false};
        return choice;
    }
    choice.selection = RadioOfMode(mode);
    // With the default levels, a level 1 user on a device in mode 5 loses Diagnostic, Calibrate
    // and Configure; the selection, radio 2, is dropped with Configure, and Operating and Manual
    // remain.
    if (accessLevel < options.diagnosticLevel) {
        Withhold(choice, kDiagnosticRadio, mode);
    }
    if (accessLevel < options.setupLevel) {
        Withhold(choice, kCalibrateRadio, mode);
        Withhold(choice, kConfigureRadio, mode);
    }
    if (accessLevel < options.manualLevel) {
        Withhold(choice, kManualRadio, mode);
    }
    return choice;
}

std::vector<ModeRadio> FiveModeRadios(const FiveModeChoice& choice,
                                      const FiveModeOptions& options) {
    std::vector<ModeRadio> radios;
    for (int i = 0; i < kFiveModeRadios; ++i) {
        const auto index = static_cast<std::size_t>(i);
        // Radio 2 becomes "radio1159" with mode 5, the value the dialog hands back for it.
        radios.push_back({options.texts[index], "radio" + std::to_string(kFirstRadioId + i),
                          kFirstFiveMode + i, choice.enabled[index]});
    }
    return radios;
}

int ChooseFiveMode(int shownMode, int mode, int accessLevel, const FiveModeOptions& options,
                   QWidget* parent) {
    const FiveModeChoice choice = InitialFiveModeChoice(shownMode, mode, accessLevel, options);
    return ChooseMode(FiveModeRadios(choice, options), choice.selection, {}, parent);
}

}  // namespace kv::appkit
