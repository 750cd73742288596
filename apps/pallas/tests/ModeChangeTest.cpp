/*
 * Runs ChangeMode with fake pages, fake mode routines and a scripted dialog, and checks which
 * calls a chosen mode leads to. The hooks supply the dialog's answer, the current "Device Mode"
 * and the user level, while a real SetupModeGuard stands between ChangeMode and the fake pages.
 * Leaving Setup is the long path: the guard validates, may ask about saving and disables the
 * pages, and if the device is still in Setup afterwards the pages are enabled again. Routine calls
 * and page calls are recorded in separate lists, each compared in order.
 */
#include "mode/ModeChange.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModeTestSupport.h"
#include "kv/platform/Notifier.h"
#include "mode/SetupModeGuard.h"

namespace kv::pallas::mode_change_test {
namespace {

namespace ak = kv::appkit;

using FakeRoutines = test::FakeModeRoutines;

struct Case {
    const char* name;
    int modeState;
    int before;  // "Device Mode" when the dialog opens
    int chosen;  // the dialog's answer
    int after;   // "Device Mode" after the routine
    bool configureModified;
    int saveAnswer;  // 0: no save question
    std::vector<std::string> routineCalls;
    std::vector<std::string> pageCalls;
    bool dialogShown;
};

// What the guard does to the pages on the way out of Setup when nothing was modified. With
// modified entries and a cancelled save question it stops after ValidateConfigure, so the pages
// stay enabled and no routine runs.
const std::vector<std::string> kLeaveSetup{"ValidateConfigure", "UnsetIPIfSet",
                                           "EnableConfigure(0)", "EnableMaintenance(0)",
                                           "EnableCheck(0)"};
// Follows kLeaveSetup when "Device Mode" is still Setup after OnGoNormal: the pages just disabled
// are enabled and refreshed again.
const std::vector<std::string> kSetupAgain{"EnableConfigure(1)", "EnableMaintenance(1)",
                                           "EnableCheck(1)", "RefreshMaintenanceInfo",
                                           "RefreshConfigureTab"};

// Takes `a` by value and extends that copy, so the shared constants stay unchanged for the other
// cases.
std::vector<std::string> Both(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(ModeChangeTest, TheChosenModeGoesToItsRoutineUnlessTheDeviceIsInIt) {
    using ak::kModeManual;
    using ak::kModeNormal;
    using ak::kModeSetup;
    const Case cases[] = {
        {"cancelled", 0, kModeNormal, ak::kNoMode, kModeNormal, false, 0, {}, {}, true},
        {"manual", 0, kModeNormal, kModeManual, kModeManual, false, 0, {"GoManual"}, {}, true},
        {"manual already", 0, kModeManual, kModeManual, kModeManual, false, 0, {}, {}, true},
        {"setup", 0, kModeManual, kModeSetup, kModeSetup, false, 0, {"OnGoSetup"}, {}, true},
        {"setup already", 0, kModeSetup, kModeSetup, kModeSetup, false, 0, {}, {}, true},
        {"normal already", 0, kModeNormal, kModeNormal, kModeNormal, false, 0, {}, {}, true},
        {"normal from manual",
         0,
         kModeManual,
         kModeNormal,
         kModeNormal,
         false,
         0,
         {"OnGoNormal"},
         {},
         true},
        {"normal from setup",
         0,
         kModeSetup,
         kModeNormal,
         kModeNormal,
         false,
         0,
         {"OnGoNormal"},
         kLeaveSetup,
         true},
        {"normal from setup that did not take",
         0,
         kModeSetup,
         kModeNormal,
         kModeSetup,
         false,
         0,
         {"OnGoNormal"},
         Both(kLeaveSetup, kSetupAgain),
         true},
        {"normal from setup, save cancelled",
         0,
         kModeSetup,
         kModeNormal,
         kModeNormal,
         true,
         IDCANCEL,
         {},
         {"ValidateConfigure"},
         true},
        {"bumpless transfer refuses",
         ak::kModeStateBumpless,
         kModeManual,
         kModeNormal,
         kModeNormal,
         false,
         0,
         {},
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kv::platform::ScriptedNotifier notifier;
        // Answers are queued before ChangeMode runs, because the boxes ask for them while it is
        // running.
        if (c.saveAnswer != 0) {
            notifier.QueueAnswer(c.saveAnswer);
        }
        if (!c.dialogShown) {
            notifier.QueueAnswer(IDOK);  // the refusal
        }
        test::FakeModePages pages;
        pages.configureModified = c.configureModified;
        SetupModeGuard guard(pages, [] { return false; });
        FakeRoutines routines;
        routines.modeState = c.modeState;
        routines.deviceMode = c.before;
        // The fake copies this into deviceMode when one of its routines is called. A value other
        // than the chosen mode plays a device that did not take the change: Normal chosen with
        // Setup left behind. Where no routine runs, as after a cancelled save, it has no effect.
        routines.after = c.after;
        bool shown = false;
        ak::ModeChoices offered;
        ModeChangeHooks hooks;
        hooks.chooseMode = [&](const ak::ModeChoices& choices) {
            shown = true;
            offered = choices;
            return c.chosen;
        };
        // Reads the fake at each call instead of a copy taken here, so ChangeMode sees the mode
        // the routine left behind.
        hooks.deviceMode = [&] { return routines.deviceMode; };
        hooks.userLevel = 9;

        ChangeMode(routines, guard, hooks);

        EXPECT_EQ(shown, c.dialogShown);
        EXPECT_EQ(routines.calls, c.routineCalls);
        EXPECT_EQ(pages.calls, c.pageCalls);
        EXPECT_EQ(notifier.Unexpected(), 0);
        if (c.dialogShown) {
            // The dialog must get exactly the choices that InitialModeChoices gives for the state
            // before the change, hence `before` and not the current mode.
            EXPECT_EQ(offered, ak::InitialModeChoices(c.modeState, c.before, 9));
        } else {
            ASSERT_EQ(notifier.Boxes().size(), 1U);
            // The refusal comes in place of the dialog: one box, and the chosen mode is never
            // asked for.
            EXPECT_EQ(notifier.Boxes()[0].text, kBumplessRefusal);
        }
    }
}

TEST(ModeChangeTest, TheDialogOffersWhatTheUsersLevelAllows) {
    kv::platform::ScriptedNotifier notifier;
    test::FakeModePages pages;
    SetupModeGuard guard(pages, [] { return false; });
    FakeRoutines routines;
    routines.deviceMode = ak::kModeSetup;
    ak::ModeChoices offered;
    ModeChangeHooks hooks;
    hooks.chooseMode = [&](const ak::ModeChoices& choices) {
        offered = choices;
        // Behaves like a cancelled dialog, so the test looks only at what was offered.
        return ak::kNoMode;
    };
    hooks.deviceMode = [&] { return routines.deviceMode; };
    hooks.userLevel = 1;
    ChangeMode(routines, guard, hooks);
    // Index 2 is the Setup choice.
    EXPECT_FALSE(offered.enabled[2]) << "level 1 may not choose Setup";
    EXPECT_EQ(offered.selection, ak::kNoSelection) << "the device's Setup is not preselected";
}

}  // namespace
}  // namespace kv::pallas::mode_change_test
