#include "dialogs/Jvp1ModeChoices.h"

#include "dialogs/CChangeModeDlg.h"

namespace kv::jvp {

namespace {

constexpr int kOperatingRadio = 0;
constexpr int kManualRadio = 1;
constexpr int kConfigureRadio = 2;
constexpr int kCalibrateRadio = 3;
constexpr int kDiagnosticRadio = 4;
// The lowest access levels that may choose Diagnostic, Configure and Calibrate, and Manual.
constexpr int kDiagnosticLevel = 4;
constexpr int kSetupLevel = 2;
constexpr int kManualLevel = 1;

struct RadioText {
    const char* text;
    const char* objectName;
};
constexpr std::array<RadioText, kRadioCount> kRadios = {{
    {"Operating ", "radio1157"},
    {"Manual", "radio1158"},
    {"Configure", "radio1159"},
    {"Calibrate", "radio1160"},
    {"Diagnostic", "radio1161"},
}};

int RadioOfMode(int mode) {
    return mode >= kModeOperating && mode <= kModeDiagnostic ? mode - kModeOperating : kNoRadio;
}

// Disables `radio` and drops the selection when the device's mode is one of its modes.
void Withhold(JvpModeChoice& choice, int radio, int mode) {
    choice.enabled[static_cast<std::size_t>(radio)] = false;
    if (choice.selection == radio && RadioOfMode(mode) == radio) {
        choice.selection = kNoRadio;
    }
}

}  // namespace

JvpModeChoice InitialJvpModeChoice(int displayedMode, int mode, int accessLevel) {
    JvpModeChoice choice;
    if (displayedMode == kDisplayedProcedure || displayedMode == kModeFailure) {
        // Only a stop to Manual is offered while a procedure runs or the device failed.
        choice.enabled = {false, true, false, false, false};
        return choice;
    }
    choice.selection = RadioOfMode(mode);
    if (accessLevel < kDiagnosticLevel) {
        Withhold(choice, kDiagnosticRadio, mode);
    }
    if (accessLevel < kSetupLevel) {
        Withhold(choice, kCalibrateRadio, mode);
        Withhold(choice, kConfigureRadio, mode);
    }
    if (accessLevel < kManualLevel) {
        Withhold(choice, kManualRadio, mode);
    }
    return choice;
}

std::vector<kv::appkit::ModeRadio> JvpModeRadios(const JvpModeChoice& choice) {
    std::vector<kv::appkit::ModeRadio> radios;
    for (int i = kOperatingRadio; i < kRadioCount; ++i) {
        const auto index = static_cast<std::size_t>(i);
        radios.push_back({kRadios[index].text, kRadios[index].objectName, kModeOperating + i,
                          choice.enabled[index]});
    }
    return radios;
}

int ChooseJvpMode(int displayedMode, int mode, int accessLevel, QWidget* parent) {
    const JvpModeChoice choice = InitialJvpModeChoice(displayedMode, mode, accessLevel);
    return kv::appkit::ChooseMode(JvpModeRadios(choice), choice.selection, {}, parent);
}

}  // namespace kv::jvp
