#include "dialogs/ChangeModeModel.h"

namespace kv::appkit {

namespace {

constexpr int kNormal = 0;
constexpr int kManual = 1;
constexpr int kSetup = 2;
// Lowest user levels that may choose Setup and Manual.
constexpr int kSetupLevel = 2;
constexpr int kManualLevel = 1;

int SelectionOfMode(int mode) {
    switch (mode) {
        case kModeNormal:
            return kNormal;
        case kModeManual:
            return kManual;
        case kModeSetup:
            return kSetup;
        default:
            return kNoSelection;
    }
}

}  // namespace

ModeChoices InitialModeChoices(int modeState, int currentMode, int userLevel) {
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
    choices.selection = SelectionOfMode(currentMode);
    if (userLevel < kSetupLevel) {
        choices.enabled[kSetup] = false;
        if (currentMode == kModeSetup) {
            choices.selection = kNoSelection;
        }
    }
    if (userLevel < kManualLevel) {
        choices.enabled[kManual] = false;
        if (currentMode == kModeManual) {
            choices.selection = kNoSelection;
        }
    }
    return choices;
}

int ModeOfSelection(int selection) {
    switch (selection) {
        case kNormal:
            return kModeNormal;
        case kManual:
            return kModeManual;
        case kSetup:
            return kModeSetup;
        default:
            return kNoMode;
    }
}

}  // namespace kv::appkit
