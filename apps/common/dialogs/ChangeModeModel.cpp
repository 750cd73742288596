/*
 * Maps between radio positions and device modes through the caller's radio set, and narrows the
 * choices in steps. The transitional mode states are decided first and return without a selection;
 * otherwise the device's mode picks the radio and the user level then takes choices away.
 */
#include "dialogs/ChangeModeModel.h"

namespace kv::appkit {

namespace {

constexpr int kNormal = 0;
constexpr int kManual = 1;
constexpr int kSetup = 2;
// Lowest user levels that may choose Setup and Manual.
constexpr int kSetupLevel = 2;
constexpr int kManualLevel = 1;

// With the default set {3, 1, 0}, device mode 0 gives position 2, and mode 7 gives kNoSelection.
int SelectionOfMode(int mode, const ModeRadioSet& radios) {
    for (int i = kNormal; i <= kSetup; ++i) {
        if (radios.modes[static_cast<std::size_t>(i)] == mode) {
            return i;
        }
    }
    return kNoSelection;
}

}  // namespace

ModeChoices InitialModeChoices(int modeState, int currentMode, int userLevel,
                               const ModeRadioSet& radios) {
    ModeChoices choices;
    if (modeState == kModeStateChanging || modeState == kModeStateChangingBack) {
        choices.enabled = {false, false, false};
        return choices;
    }
    if (modeState == kModeStateBumpless) {
        choices.enabled[kSetup] = false;
        choices.enabled[kNormal] = false;
        return choices;
    }
    const int current = SelectionOfMode(currentMode, radios);
    choices.selection = current;
    if (userLevel < kSetupLevel) {
        choices.enabled[kSetup] = false;
        // A withheld radio must not stay selected: at level 1 with the device in Setup, position 2
        // becomes kNoSelection while Normal and Manual stay enabled.
        if (current == kSetup) {
            choices.selection = kNoSelection;
        }
    }
    if (userLevel < kManualLevel) {
        choices.enabled[kManual] = false;
        if (current == kManual) {
            choices.selection = kNoSelection;
        }
    }
    return choices;
}

int ModeOfSelection(int selection, const ModeRadioSet& radios) {
    return selection >= kNormal && selection <= kSetup
               ? radios.modes[static_cast<std::size_t>(selection)]
               : kNoMode;
}

}  // namespace kv::appkit
