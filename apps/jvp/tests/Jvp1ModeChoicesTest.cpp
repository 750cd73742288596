/*
 * Checks the mode dialog's choices in two steps that share the `JvpModeChoice` type. A table first
 * feeds displayed mode, mode and access level to `InitialJvpModeChoice` and compares the enabled
 * flags and the selected index. A hand-made choice then goes through `JvpModeRadios`, which must
 * carry its flags over to the radios in order.
 */
#include "dialogs/Jvp1ModeChoices.h"

#include <gtest/gtest.h>

#include "dialogs/CChangeModeDlg.h"

namespace kv::jvp::jvp1_mode_choices_test {
namespace {

struct Jvp1ChoiceCase {
    const char* name;
    int displayed;
    int mode;
    int level;
    // Flags run from Operating to Diagnostic, then comes the selected index, or -1 for none: mode
    // 6 at level 9 gives 6 - 3 = 3, while mode 5 at level 1 falls on a disabled radio and gives
    // -1.
    JvpModeChoice want;
};

TEST(Jvp1ModeChoicesTest, TheDisplayedModeAndAccessLevelGateTheRadios) {
    const Jvp1ChoiceCase cases[] = {
        {"level 9 in operating", 3, 3, 9, {{true, true, true, true, true}, 0}},
        {"level 9 in calibrate", 6, 6, 9, {{true, true, true, true, true}, 3}},
        {"level 3 drops Diagnostic", 4, 4, 3, {{true, true, true, true, false}, 1}},
        {"level 3 in diagnostic selects nothing", 7, 7, 3, {{true, true, true, true, false}, -1}},
        {"level 1 in diagnostic: three disabled, nothing selected", 7, 7, 1,
         {{true, true, false, false, false}, -1}},
        {"level 1 in configure", 5, 5, 1, {{true, true, false, false, false}, -1}},
        {"level 0: only Operating", 3, 3, 0, {{true, false, false, false, false}, 0}},
        {"level 0 in manual selects nothing", 4, 4, 0, {{true, false, false, false, false}, -1}},
        {"procedure running: only Manual, whatever the level", 56, 4, 0,
         {{false, true, false, false, false}, -1}},
        {"device failure: only Manual", 8, 8, 9, {{false, true, false, false, false}, -1}},
        {"no answer (100): nothing selected", 100, 100, 9, {{true, true, true, true, true}, -1}},
    };
    for (const Jvp1ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InitialJvpModeChoice(c.displayed, c.mode, c.level), c.want);
    }
}

TEST(Jvp1ModeChoicesTest, TheRadiosStandForModesThreeToSeven) {
    JvpModeChoice choice;
    // Alternating flags make a shifted or constant enabled state show up.
    choice.enabled = {true, false, true, false, true};
    const auto radios = JvpModeRadios(choice);
    // Must stop the test on a mismatch, as the loop indexes the five texts by the radio count.
    ASSERT_EQ(radios.size(), 5U);
    const char* texts[] = {"Operating ", "Manual", "Configure", "Calibrate", "Diagnostic"};
    for (std::size_t i = 0; i < radios.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        EXPECT_EQ(radios[i].text, texts[i]);
        EXPECT_EQ(radios[i].mode, static_cast<int>(i) + kModeOperating);
        EXPECT_EQ(radios[i].objectName, "radio" + std::to_string(1157 + i));
        EXPECT_EQ(radios[i].enabled, choice.enabled[i]);
    }
}

}  // namespace
}  // namespace kv::jvp::jvp1_mode_choices_test
