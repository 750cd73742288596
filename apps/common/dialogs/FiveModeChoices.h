#pragma once
// The choices of the Change Mode dialog of the older level and valve programs: five radios
// (Operating, Manual, the configuration, calibration and diagnostic modes, standing for device
// modes 3 to 7), which are enabled and which is selected at first, by the mode the program shows,
// the device's mode and the user's access level. The programs differ in the radios' texts, the
// level that configuration and calibration need, and the shown modes in which only Manual is
// offered. No widgets; ChooseFiveMode runs the shared dialog with them.

#include <array>
#include <vector>

class QWidget;

namespace kv::appkit {

struct ModeRadio;

inline constexpr int kFiveModeRadios = 5;
// The device mode of the first radio; the others follow one by one.
inline constexpr int kFirstFiveMode = 3;
inline constexpr int kNoFiveModeRadio = -1;
inline constexpr int kNoFiveMode = -1;

struct FiveModeChoice {
    std::array<bool, kFiveModeRadios> enabled{true, true, true, true, true};
    int selection = kNoFiveModeRadio;

    bool operator==(const FiveModeChoice&) const = default;
};

struct FiveModeOptions {
    std::array<const char*, kFiveModeRadios> texts{"Operating ", "Manual", "Configure", "Calibrate",
                                                   "Diagnostic"};
    // The lowest access levels that may choose Diagnostic, Configure and Calibrate, and Manual.
    int diagnosticLevel = 4;
    int setupLevel = 2;
    int manualLevel = 1;
    // Shown modes (a procedure running, a failed device) in which only Manual is offered, with
    // nothing selected, whatever the access level.
    std::vector<int> manualOnlyModes;
};

FiveModeChoice InitialFiveModeChoice(int shownMode, int mode, int accessLevel,
                                     const FiveModeOptions& options);
// The radios of the dialog (ids 1157 to 1161) as the choice enables them.
std::vector<ModeRadio> FiveModeRadios(const FiveModeChoice& choice, const FiveModeOptions& options);
// Runs the dialog modally over `parent`: the chosen mode (3 to 7), kNoFiveMode when none was
// selected or the dialog was cancelled.
int ChooseFiveMode(int shownMode, int mode, int accessLevel, const FiveModeOptions& options,
                   QWidget* parent);

}  // namespace kv::appkit
