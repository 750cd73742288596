#pragma once
// The decisions of the Change Mode dialog (Normal, Manual, Setup): which choices the user may
// take and which one is shown at first, by the Overview's mode state, the device's mode and the
// user's level; and the mode a choice stands for. No widgets; the dialog shows the result.

#include <array>

namespace kv::appkit {

// Device modes ("Device Mode" and the dialog's result).
inline constexpr int kModeNormal = 3;
inline constexpr int kModeManual = 1;
inline constexpr int kModeSetup = 0;
inline constexpr int kNoMode = -1;

// Mode states of the Overview page during which the choice is limited.
inline constexpr int kModeStateChanging = 9;
inline constexpr int kModeStateChangingBack = 10;
inline constexpr int kModeStateBumpless = 56;

// Radio positions: 0 Normal, 1 Manual, 2 Setup.
inline constexpr int kNoSelection = -1;

struct ModeChoices {
    std::array<bool, 3> enabled{true, true, true};
    int selection = kNoSelection;

    bool operator==(const ModeChoices&) const = default;
};

// The device modes the three radios stand for and the first radio's text; a device that numbers
// its modes otherwise (operating 3, manual 4, setup 5) passes its own.
struct ModeRadioSet {
    std::array<int, 3> modes{kModeNormal, kModeManual, kModeSetup};
    const char* normalText = "Normal";
};

ModeChoices InitialModeChoices(int modeState, int currentMode, int userLevel,
                               const ModeRadioSet& radios = {});
// The mode of a radio position; kNoMode for none.
int ModeOfSelection(int selection, const ModeRadioSet& radios = {});

}  // namespace kv::appkit
