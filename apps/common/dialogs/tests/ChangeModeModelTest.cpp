/*
 * Checks the mode-choice rules without a dialog. InitialModeChoices turns mode state, device mode
 * and user level into three enabled flags and a selected index, and ModeOfSelection maps an index
 * back to a mode number. Both are tried with the default mode numbers and with a device's own set.
 */
#include "dialogs/ChangeModeModel.h"

#include <gtest/gtest.h>

namespace kv::appkit {
namespace {

struct Case {
    const char* name;
    int modeState;
    int currentMode;
    int userLevel;
    ModeChoices want;
};

// The rows pin two thresholds: manual needs level 1 and setup level 2. A mode whose button is
// disabled, or that no button stands for, gives selection -1. The bumpless row goes further:
// manual is enabled and is the current mode, yet nothing is selected.
TEST(ChangeModeModelTest, ChoicesFollowModeStateDeviceModeAndLevel) {
    const Case cases[] = {
        {"normal at level 9", 0, kModeNormal, 9, {{true, true, true}, 0}},
        {"manual at level 2", 0, kModeManual, 2, {{true, true, true}, 1}},
        {"setup at level 2", 0, kModeSetup, 2, {{true, true, true}, 2}},
        {"level 1 loses setup", 0, kModeNormal, 1, {{true, true, false}, 0}},
        {"level 1 in setup selects nothing", 0, kModeSetup, 1, {{true, true, false}, -1}},
        {"level 0 loses setup and manual", 0, kModeNormal, 0, {{true, false, false}, 0}},
        {"level 0 in manual selects nothing", 0, kModeManual, 0, {{true, false, false}, -1}},
        {"unknown mode selects nothing", 0, 7, 9, {{true, true, true}, -1}},
        {"mode state 9 locks all", kModeStateChanging, kModeNormal, 9, {{false, false, false}, -1}},
        {"mode state 10 locks all", kModeStateChangingBack, kModeManual, 9,
         {{false, false, false}, -1}},
        {"bumpless leaves manual only", kModeStateBumpless, kModeManual, 9,
         {{false, true, false}, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ModeChoices got = InitialModeChoices(c.modeState, c.currentMode, c.userLevel);
        EXPECT_EQ(got.enabled, c.want.enabled);
        EXPECT_EQ(got.selection, c.want.selection);
    }
}

// Indexes stay 0 to 2 while the mode numbers come from the set, so mode 5 selects index 2 and
// index 1 gives mode 4. The level limits still go by index: at level 0, mode 4 is known but its
// button is off.
TEST(ChangeModeModelTest, ADeviceWithItsOwnModeNumbersSelectsByThem) {
    // Operating 3, manual 4, setup 5: PALLAS's setup (0) and manual (1) are no modes of it.
    const ModeRadioSet radios{{3, 4, 5}, "Operating "};
    EXPECT_EQ(InitialModeChoices(0, 5, 9, radios).selection, 2);
    EXPECT_EQ(InitialModeChoices(0, 4, 0, radios), (ModeChoices{{true, false, false}, -1}));
    EXPECT_EQ(InitialModeChoices(0, 5, 1, radios), (ModeChoices{{true, true, false}, -1}));
    EXPECT_EQ(InitialModeChoices(0, kModeSetup, 9, radios).selection, kNoSelection);
    EXPECT_EQ(ModeOfSelection(1, radios), 4);
    EXPECT_EQ(ModeOfSelection(3, radios), kNoMode);
}

// -1 and 3 lie just outside the three indexes on either side; both must give kNoMode.
TEST(ChangeModeModelTest, EachSelectionStandsForItsMode) {
    EXPECT_EQ(ModeOfSelection(0), kModeNormal);
    EXPECT_EQ(ModeOfSelection(1), kModeManual);
    EXPECT_EQ(ModeOfSelection(2), kModeSetup);
    EXPECT_EQ(ModeOfSelection(-1), kNoMode);
    EXPECT_EQ(ModeOfSelection(3), kNoMode);
}

}  // namespace
}  // namespace kv::appkit
