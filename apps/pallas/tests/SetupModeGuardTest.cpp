/*
 * Checks when the guard lets the user leave setup mode and what it does to the pages on the way.
 * Fake pages record the guard's calls as texts in order, and a scripted notifier answers its
 * questions and counts the boxes. A result of 1 means setup was left and the page controls were
 * turned off; 0 means the user stays. The order of the recorded calls is part of what is tested,
 * since checking must come before storing and storing before writing.
 */
#include "mode/SetupModeGuard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModeTestSupport.h"
#include "kv/platform/Notifier.h"
#include "settings/ApplicationRegistry.h"

namespace kv::pallas {
namespace {

using test::FakeModePages;

// The calls that close every successful leave. The cases that stay in setup must not show them.
const std::vector<std::string> kDisable{"UnsetIPIfSet", "EnableConfigure(0)",
                                        "EnableMaintenance(0)", "EnableCheck(0)"};

// Takes the first list by value and appends to that copy, so kDisable and the callers' lists stay
// as they are.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct LeaveCase {
    const char* name;
    bool configureModified;
    bool maintenanceModified;
    bool skip;
    int answer;  // 0: no question expected
    // Makes the fake pages report too few curve points, which brings a second box after the
    // question.
    bool shortCurve;
    int result;
    std::vector<std::string> calls;
    int boxes;
};

TEST(SetupModeGuardTest, LeaveSetupModeAsksWritesOrDiscards) {
    // The boxes take their caption from the registered application, so it must be there before the
    // first one is shown.
    kv::devframework::RegisterApplication({"PALLAS", "Orlent LANCET", nullptr, nullptr, nullptr});
    // The rows follow the answer. Yes validates a second time, stores both pages and then writes
    // them. No restores the curve if the configure page was changed, then refreshes the pages.
    // Cancel stops after the first validation. Too few points stop a No after RestoreCurvePoints:
    // no refresh, the controls stay on, and the result is 0.
    const LeaveCase cases[] = {
        {"nothing changed", false, false, false, 0, false, 1,
         Join({"ValidateConfigure"}, kDisable), 0},
        {"skip flag answers No once", true, false, true, 0, false, 1,
         Join({"ValidateConfigure"}, kDisable), 0},
        {"Yes writes both pages", true, false, false, IDYES, false, 1,
         Join({"ValidateConfigure", "ValidateConfigure", "StoreConfigure", "StoreTuning",
               "WriteConfigure", "SendTuning"},
              kDisable),
         1},
        {"No puts the curve back", true, false, false, IDNO, false, 1,
         Join({"ValidateConfigure", "RestoreCurvePoints", "RefreshConfigureTab",
               "RefreshMaintenanceInfo"},
              kDisable),
         1},
        {"No with only tuning changed", false, true, false, IDNO, false, 1,
         Join({"ValidateConfigure", "RefreshConfigureTab", "RefreshMaintenanceInfo"}, kDisable),
         1},
        {"Cancel stays", false, true, false, IDCANCEL, false, 0, {"ValidateConfigure"}, 1},
        {"too few curve points stay with an error", true, false, false, IDNO, true, 0,
         {"ValidateConfigure", "RestoreCurvePoints"}, 2},
    };
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        kv::platform::ScriptedNotifier notifier;
        FakeModePages pages;
        pages.configureModified = c.configureModified;
        pages.maintenanceModified = c.maintenanceModified;
        pages.shortCurve = c.shortCurve;
        // The second argument tells the guard whether the device is write protected; here it is
        // not.
        SetupModeGuard guard(pages, [] { return false; });
        if (c.skip) {
            guard.SkipNextSaveQuestion();
        }
        // Without a queued answer a question would count as unexpected, and the check on
        // Unexpected below catches it.
        if (c.answer != 0) {
            notifier.QueueAnswer(c.answer);
        }
        // Answers are used in the order queued, so this one must come after the answer to the save
        // question.
        if (c.shortCurve) {
            notifier.QueueAnswer(IDOK);  // the error box
        }
        EXPECT_EQ(guard.LeaveSetupMode(), c.result);
        EXPECT_EQ(pages.calls, c.calls);
        EXPECT_EQ(static_cast<int>(notifier.Boxes().size()), c.boxes);
        EXPECT_EQ(notifier.Unexpected(), 0);
        if (c.shortCurve) {
            EXPECT_EQ(notifier.Boxes().back().text, "Too few curve points");
        }
        for (const auto& box : notifier.Boxes()) {
            EXPECT_EQ(box.caption, "Orlent LANCET") << "the boxes carry the program's name";
        }
    }
    // The registration is shared by the whole program, so it is emptied again for the tests that
    // follow.
    kv::devframework::RegisterApplication({});
}

// The first leave uses the flag up and shows no box. The page still counts as modified, so the
// second leave asks, and Cancel keeps setup.
TEST(SetupModeGuardTest, TheSkipFlagServesOneQuestionOnly) {
    kv::platform::ScriptedNotifier notifier;
    FakeModePages pages;
    pages.configureModified = true;
    SetupModeGuard guard(pages, [] { return false; });
    guard.SkipNextSaveQuestion();
    EXPECT_EQ(guard.LeaveSetupMode(), 1);
    EXPECT_TRUE(notifier.Boxes().empty());
    notifier.QueueAnswer(IDCANCEL);
    EXPECT_EQ(guard.LeaveSetupMode(), 0);
    EXPECT_EQ(notifier.Boxes().size(), 1U);
}

TEST(SetupModeGuardTest, AFailedCheckOrWriteKeepsSetup) {
    kv::platform::ScriptedNotifier notifier;
    FakeModePages pages;
    pages.valid = false;
    SetupModeGuard guard(pages, [] { return false; });
    // An invalid page ends the leave before any question, so no answer is queued yet.
    EXPECT_EQ(guard.LeaveSetupMode(), 0);
    pages.valid = true;
    pages.configureModified = true;
    pages.writeOk = false;
    notifier.QueueAnswer(IDYES);
    EXPECT_EQ(guard.LeaveSetupMode(), 0);
    // After the failed write nothing more is called: the tuning is not sent and the controls are
    // not turned off.
    EXPECT_EQ(pages.calls.back(), "WriteConfigure");
}

// Protection turns off the configure and maintenance controls but leaves the check page enabled in
// both cases. The pages are refreshed after the controls have been set.
TEST(SetupModeGuardTest, WriteProtectionDecidesTheEditingControls) {
    for (const bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "protected" : "writable");
        FakeModePages pages;
        SetupModeGuard guard(pages, [locked] { return locked; });
        guard.ReadWriteProtect();
        const std::string e = locked ? "(0)" : "(1)";
        EXPECT_EQ(pages.calls,
                  (std::vector<std::string>{"EnableConfigure" + e, "EnableMaintenance" + e,
                                            "EnableCheck(1)", "RefreshMaintenanceInfo",
                                            "RefreshConfigureTab"}));
    }
}

// Returns 1 and makes just the three enable calls; UnsetIPIfSet belongs to leaving setup and is
// absent here.
TEST(SetupModeGuardTest, DisablePageControlsTurnsAllThreeOff) {
    FakeModePages pages;
    SetupModeGuard guard(pages, [] { return false; });
    EXPECT_EQ(guard.DisablePageControls(), 1);
    EXPECT_EQ(pages.calls, (std::vector<std::string>{"EnableConfigure(0)", "EnableMaintenance(0)",
                                                     "EnableCheck(0)"}));
}

}  // namespace
}  // namespace kv::pallas
