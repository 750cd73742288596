/*
 * Drives the sheet's routines over fakes of the Monitor and of the editing pages, which record the
 * calls they get, and compares those lists call by call. A mode change asks the dialog hook first;
 * when setup is left for normal, the save question follows, and the Monitor's routine runs only if
 * that lets it go on. The fakes, the scripted dialog answer and the counters are fixture members,
 * so loops reset them before each case. The last test is apart from this: it checks what the data
 * file of an offline start does to the device mode.
 */
#include "sheet/JvpSheetRoutines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "JvpTestSupport.h"
#include "dialogs/ChangeModeModel.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "mode/ModeChange.h"
#include "settings/ApplicationRegistry.h"

namespace kv::jvp4000::jvp_sheet_routines_test {
namespace {

namespace ak = kv::appkit;
using test::FakeJvpEditPages;
using test::FakeMonitorModes;

// Both pages are validated before anything else in a save, even when nothing was changed, so this
// list opens each expected sequence of SaveChanges and ConfirmSaveChanges.
const std::vector<std::string> kValidate{"ValidateConfigure", "ValidateMaintenance"};
// What Yes adds after kValidate: the pages are validated a second time, then both are stored, and
// only then is anything written. The full sequence for Yes thus holds ValidateConfigure twice.
const std::vector<std::string> kWrite{"ValidateConfigure", "ValidateMaintenance", "StoreConfigure",
                                      "StoreTuning",       "WriteConfigure",      "SendTuning"};
const std::vector<std::string> kReload{"RefreshConfigureTab", "RefreshMaintenanceInfo"};
// The end of a SaveChanges that goes on. UnsetIPIfSet belongs to SaveChanges and comes before the
// controls go off; DisablePageControls alone does not call it.
const std::vector<std::string> kDisable{"UnsetIPIfSet", "EnableConfigure(0)",
                                        "EnableMaintenance(0)", "EnableCheck(0)"};
// Here Maintenance is refreshed before Configure, the other way round than in kReload. The lists
// are compared in order, so the two cannot stand in for each other.
const std::vector<std::string> kEnable{"EnableConfigure(1)", "EnableMaintenance(1)",
                                       "EnableCheck(1)", "RefreshMaintenanceInfo",
                                       "RefreshConfigureTab"};

// Joins the lists in the order given, so a case reads as its stages: Calls({kValidate, kDisable})
// is two validations followed by four calls. A single call is written as a list of its own, as
// {"RestoreCurvePoints"}.
std::vector<std::string> Calls(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// One row for SaveChanges or ConfirmSaveChanges: the state of the pages, the user's answer, and
// the result with the calls it should lead to.
struct SaveCase {
    const char* name;
    bool configureModified;
    bool calibrateModified;
    bool calibrateValid;
    // False makes the write fail after Yes. The calls of kWrite are still all made, but the result
    // is 0 and the controls stay on.
    bool calibrateWrites;
    // Makes putting the curve back fail with an error box, which comes after the save question and
    // needs an answer of its own.
    bool shortCurve;
    int answer;  // 0: no question expected
    // 1 lets the caller go on, 0 makes it stop and leaves the device in setup.
    int result;
    std::vector<std::string> calls;
};

// The routines over the fakes, with the dialog's answer scripted and command 15 counted.
class JvpSheetRoutinesTest : public ::testing::Test {
protected:
    // Registers the application with its title, which the tests then expect as the caption of the
    // boxes.
    void SetUp() override {
        kv::devframework::RegisterApplication({"JVP4000", kJvpTitle, nullptr, nullptr, nullptr});
    }
    // An empty registration is put back, because the registry is global and the title would
    // otherwise reach the tests that run later.
    void TearDown() override { kv::devframework::RegisterApplication({}); }

    // Builds new routines over the fixture's fakes, which they go on using, so a test may change
    // or clear a fake afterwards. What the routines remember themselves, such as the skip flag,
    // starts anew with each call.
    JvpSheetRoutines Make() {
        kv::pallas::ModeChangeHooks hooks;
        // Takes the place of the Change Mode dialog: counts the call, keeps the choices offered
        // for a later check and returns the scripted choice, where kNoMode means cancelled.
        hooks.chooseMode = [this](const ak::ModeChoices& choices) {
            ++dialogs;
            offered = choices;
            return chosen;
        };
        // Read from the fake at each call, not once, so that the routines see the mode the
        // Monitor's routine left behind.
        hooks.deviceMode = [this] { return monitor.deviceMode; };
        // The same level 9 is passed to InitialModeChoices when the offered choices are checked;
        // the two must be changed together.
        hooks.userLevel = 9;
        return JvpSheetRoutines(monitor, pages, hooks, [this] { ++writeProtectReads; });
    }

    // Fresh pages as the case has them, the case's answers queued.
    void Prepare(const SaveCase& c, kv::platform::ScriptedNotifier& boxes) {
        // A new object also clears the recorded calls, so a case is compared with its own calls
        // alone.
        pages = FakeJvpEditPages();
        pages.configureModified = c.configureModified;
        pages.maintenanceModified = c.calibrateModified;
        pages.maintenanceValid = c.calibrateValid;
        pages.sendOk = c.calibrateWrites;
        pages.shortCurve = c.shortCurve;
        if (c.answer != 0) {
            boxes.QueueAnswer(c.answer);
        }
        // Queued after the answer to the save question, because the error box appears second.
        if (c.shortCurve) {
            boxes.QueueAnswer(IDOK);  // the error box
        }
    }

    // Serves the tests that make no notifier of their own. Those that loop over cases use a local
    // one, so that boxes do not add up from case to case.
    kv::platform::ScriptedNotifier notifier;
    FakeMonitorModes monitor;
    FakeJvpEditPages pages;
    int chosen = ak::kNoMode;
    int dialogs = 0;
    int writeProtectReads = 0;
    ak::ModeChoices offered;
};

// One press of the mode button. The pair before and after tells whether the change took: before
// and after both kModeSetup with kModeNormal chosen means the device stayed in setup.
struct ModeCase {
    const char* name;
    int modeState;  // the Monitor's mode code
    int before;     // "Device Mode" when the button is pressed
    int chosen;
    int after;  // "Device Mode" after the Monitor's routine
    bool configureModified;
    int saveAnswer;  // 0: no save question
    std::vector<std::string> monitorCalls;
    std::vector<std::string> pageCalls;
    int writeProtectReads;
};

TEST_F(JvpSheetRoutinesTest, TheModeButtonRunsTheMonitorsRoutineForTheChosenMode) {
    // Choosing the current mode does nothing for manual and normal, but setup is run again. Only
    // leaving setup for normal touches the pages. If the device then is still in setup, the
    // controls come back, which costs one read of the write protection.
    const ModeCase cases[] = {
        {"cancelled", 0, ak::kModeNormal, ak::kNoMode, ak::kModeNormal, false, 0, {}, {}, 0},
        {"manual",
         0,
         ak::kModeNormal,
         ak::kModeManual,
         ak::kModeManual,
         false,
         0,
         {"GoManual"},
         {},
         0},
        {"manual already",
         0,
         ak::kModeManual,
         ak::kModeManual,
         ak::kModeManual,
         false,
         0,
         {},
         {},
         0},
        {"normal already",
         0,
         ak::kModeNormal,
         ak::kModeNormal,
         ak::kModeNormal,
         false,
         0,
         {},
         {},
         0},
        {"normal from manual",
         0,
         ak::kModeManual,
         ak::kModeNormal,
         ak::kModeNormal,
         false,
         0,
         {"OnGoNormal"},
         {},
         0},
        {"normal from setup, nothing changed: nothing written, no question",
         0,
         ak::kModeSetup,
         ak::kModeNormal,
         ak::kModeNormal,
         false,
         0,
         {"OnGoNormal"},
         Calls({kValidate, kDisable}),
         0},
        {"normal from setup that did not take: the controls come back",
         0,
         ak::kModeSetup,
         ak::kModeNormal,
         ak::kModeSetup,
         false,
         0,
         {"OnGoNormal"},
         Calls({kValidate, kDisable, kEnable}),
         1},
        {"normal from setup, save cancelled",
         0,
         ak::kModeSetup,
         ak::kModeNormal,
         ak::kModeNormal,
         true,
         IDCANCEL,
         {},
         kValidate,
         0},
        {"normal from setup, changes written",
         0,
         ak::kModeSetup,
         ak::kModeNormal,
         ak::kModeNormal,
         true,
         IDYES,
         {"OnGoNormal"},
         Calls({kValidate, kWrite, kDisable}),
         0},
        {"setup",
         0,
         ak::kModeManual,
         ak::kModeSetup,
         ak::kModeSetup,
         false,
         0,
         {"OnGoSetup"},
         {},
         0},
        {"setup while in setup runs the setup command again",
         0,
         ak::kModeSetup,
         ak::kModeSetup,
         ak::kModeSetup,
         false,
         0,
         {"OnGoSetup"},
         {},
         0},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        kv::platform::ScriptedNotifier boxes;
        if (c.saveAnswer != 0) {
            boxes.QueueAnswer(c.saveAnswer);
        }
        monitor = FakeMonitorModes();
        monitor.modeState = c.modeState;
        monitor.deviceMode = c.before;
        // The mode the fake takes on when one of its routines runs. In the cancelled rows none
        // runs, so the value has no effect there.
        monitor.after = c.after;
        pages = FakeJvpEditPages();
        pages.configureModified = c.configureModified;
        chosen = c.chosen;
        // The counters are fixture members and would otherwise carry over from the case before.
        dialogs = 0;
        writeProtectReads = 0;
        JvpSheetRoutines routines = Make();

        routines.OnChangeMode();

        EXPECT_EQ(dialogs, 1);
        // The dialog must be offered what InitialModeChoices gives for the state and mode before
        // the change, not for the mode reached afterwards.
        EXPECT_EQ(offered, ak::InitialModeChoices(c.modeState, c.before, 9));
        EXPECT_EQ(monitor.calls, c.monitorCalls);
        EXPECT_EQ(pages.calls, c.pageCalls);
        EXPECT_EQ(writeProtectReads, c.writeProtectReads);
        EXPECT_EQ(static_cast<int>(boxes.Boxes().size()), c.saveAnswer != 0 ? 1 : 0);
        EXPECT_EQ(boxes.Unexpected(), 0);
    }
}

TEST_F(JvpSheetRoutinesTest, DuringABumplessTransferTheButtonOnlyExplains) {
    monitor.modeState = ak::kModeStateBumpless;
    monitor.deviceMode = ak::kModeManual;
    // The explanation is a box too, so it needs an answer.
    notifier.QueueAnswer(IDOK);
    Make().OnChangeMode();
    EXPECT_EQ(dialogs, 0) << "no Change Mode dialog";
    EXPECT_TRUE(monitor.calls.empty());
    ASSERT_EQ(notifier.Boxes().size(), 1U);
    EXPECT_EQ(notifier.Boxes()[0].text,
              "Changing mode is not allowed when positioner is in Bumpless Transfer mode.\r\n"
              "To cancel Transfer mode, please use [Cancel Transfer] in popup menu.");
    EXPECT_EQ(notifier.Boxes()[0].caption, kJvpTitle);
}

// No on a changed Configure page puts the curve back before the reload; with only Calibrate
// changed there is no curve to restore. Whatever ends in 0 also leaves out kDisable, since the
// user stays in setup and needs the controls.
TEST_F(JvpSheetRoutinesTest, SaveChangesWritesOrDiscardsBeforeSetupIsLeft) {
    const SaveCase cases[] = {
        {"nothing changed", false, false, true, true, false, 0, 1, Calls({kValidate, kDisable})},
        {"Yes writes Configure, then Calibrate", true, true, true, true, false, IDYES, 1,
         Calls({kValidate, kWrite, kDisable})},
        {"No puts the curve back and reloads", true, false, true, true, false, IDNO, 1,
         Calls({kValidate, {"RestoreCurvePoints"}, kReload, kDisable})},
        {"No with only Calibrate changed reloads", false, true, true, true, false, IDNO, 1,
         Calls({kValidate, kReload, kDisable})},
        {"Cancel stays in setup", true, false, true, true, false, IDCANCEL, 0, kValidate},
        {"Calibrate refuses its entries", true, true, false, true, false, 0, 0, kValidate},
        {"Calibrate's write fails", false, true, true, false, false, IDYES, 0,
         Calls({kValidate, kWrite})},
        {"too few curve points: an error, setup stays", true, false, true, true, true, IDNO, 0,
         Calls({kValidate, {"RestoreCurvePoints"}})},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        kv::platform::ScriptedNotifier boxes;
        Prepare(c, boxes);
        EXPECT_EQ(Make().SaveChanges(), c.result);
        EXPECT_EQ(pages.calls, c.calls);
        EXPECT_EQ(boxes.Unexpected(), 0);
        // The question and the error box are counted apart: the row with too few curve points
        // expects 1 + 1 = 2, a row with refused entries 0, because validation stops it before the
        // question.
        const std::size_t wantBoxes = (c.answer != 0 ? 1U : 0U) + (c.shortCurve ? 1U : 0U);
        ASSERT_EQ(boxes.Boxes().size(), wantBoxes);
        if (c.answer != 0) {
            EXPECT_EQ(boxes.Boxes()[0].text, kv::rc::ProgramText("sCL5_42"));
            EXPECT_EQ(boxes.Boxes()[0].caption, kJvpTitle);
        }
    }
}

// The flag answers No for the user but leaves out what No does otherwise, so neither the curve nor
// the fields are touched. The same routines object is used throughout because the flag lives in
// it.
TEST_F(JvpSheetRoutinesTest, TheSkipFlagTakesOneQuestionAsNoWithoutReloading) {
    pages.configureModified = true;
    JvpSheetRoutines routines = Make();
    routines.SkipNextSavePrompt();
    EXPECT_EQ(routines.SaveChanges(), 1);
    EXPECT_TRUE(notifier.Boxes().empty());
    EXPECT_EQ(pages.calls, Calls({kValidate, kDisable})) << "nothing put back or reloaded";

    notifier.QueueAnswer(IDCANCEL);
    // The page still counts as changed, so the question now appears, and Cancel gives 0.
    EXPECT_EQ(routines.SaveChanges(), 0) << "the flag served once";
    EXPECT_EQ(notifier.Boxes().size(), 1U);

    routines.SkipNextSavePrompt();
    EXPECT_EQ(routines.ConfirmSaveChanges(), 1) << "it serves the data-file question too";
    // Still the one box from the Cancel above; the notifier keeps its boxes for the whole test.
    EXPECT_EQ(notifier.Boxes().size(), 1U);
}

// The same questions as SaveChanges with two differences: the controls are not disabled at the
// end, and No reloads both pages without RestoreCurvePoints.
TEST_F(JvpSheetRoutinesTest, ConfirmSaveChangesLeavesTheControlsAsTheyAre) {
    const SaveCase cases[] = {
        {"nothing changed", false, false, true, true, false, 0, 1, kValidate},
        {"Yes writes both pages", true, true, true, true, false, IDYES, 1,
         Calls({kValidate, kWrite})},
        {"No reloads both pages, the curve stays", true, false, true, true, false, IDNO, 1,
         Calls({kValidate, kReload})},
        {"Cancel stops", false, true, true, true, false, IDCANCEL, 0, kValidate},
        {"a failed write stops", false, true, true, false, false, IDYES, 0,
         Calls({kValidate, kWrite})},
        {"Calibrate refuses its entries", false, true, false, true, false, 0, 0, kValidate},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        kv::platform::ScriptedNotifier boxes;
        Prepare(c, boxes);
        EXPECT_EQ(Make().ConfirmSaveChanges(), c.result);
        EXPECT_EQ(pages.calls, c.calls);
        ASSERT_EQ(boxes.Boxes().size(), c.answer != 0 ? 1U : 0U);
        if (c.answer != 0) {
            EXPECT_EQ(boxes.Boxes()[0].text,
                      "The configuration data has been changed.\r\n"
                      "Do you want to save your changes?");
        }
    }
}

TEST_F(JvpSheetRoutinesTest, EnableAndDisablePageControls) {
    JvpSheetRoutines routines = Make();
    EXPECT_EQ(routines.EnablePageControls(), 1);
    EXPECT_EQ(writeProtectReads, 1) << "command 15 first";
    EXPECT_EQ(pages.calls, kEnable) << "all on, whatever the write protection";
    // Cleared so that the next comparison sees the calls of DisablePageControls alone.
    pages.calls.clear();
    EXPECT_EQ(routines.DisablePageControls(), 1);
    EXPECT_EQ(pages.calls, (std::vector<std::string>{"EnableConfigure(0)", "EnableMaintenance(0)",
                                                     "EnableCheck(0)"}));
}

TEST_F(JvpSheetRoutinesTest, UpdateConfiguredDataReadsThenReloadsAndEnablesCalibrateInSetup) {
    for (const int mode : {ak::kModeSetup, ak::kModeNormal, ak::kModeManual}) {
        SCOPED_TRACE(mode);
        pages = FakeJvpEditPages();
        monitor.deviceMode = mode;
        JvpSheetRoutines routines = Make();
        routines.ReadConfiguredData();
        routines.AfterConfiguredData();
        // The reading from the device comes first, or the pages would show the old values. The
        // focus goes to Configure last, after the controls are in their final state.
        std::vector<std::string> want{"ReadAllConfigure", "RefreshMaintenanceInfo",
                                      "RefreshConfigureTab"};
        if (mode == ak::kModeSetup) {
            want.push_back("EnableMaintenance(1)");
        }
        want.push_back("FocusConfigure");
        EXPECT_EQ(pages.calls, want);
    }
}

// After a restore the Calibrate page, then the Configure page, read their fields again.
TEST_F(JvpSheetRoutinesTest, TheRestoreReloadsTheEditingPages) {
    JvpSheetRoutines routines = Make();
    routines.ReloadEditPages();
    // Written out because kReload has the two calls in the opposite order.
    EXPECT_EQ(pages.calls, (std::vector<std::string>{"RefreshMaintenanceInfo", "RefreshConfigureTab"}));
}

// The loader's result has three states: true for loaded, false for failed or cancelled, and
// nullopt for no loader, where the start goes on without data.
struct OfflineCase {
    const char* name;
    std::optional<bool> loaded;
    bool goesOn;
    int modeAfter;  // "Device Mode" afterwards
};

TEST_F(JvpSheetRoutinesTest, TheOfflineStartsDataFileDecidesTheStart) {
    ASSERT_NO_FATAL_FAILURE(test::LoadOfflineJvpDevice());
    const OfflineCase cases[] = {
        {"loaded: Manual", true, true, ak::kModeManual},
        {"failed or cancelled: the start ends", false, false, 3},
        {"no loader yet: the sheet opens without data", std::nullopt, true, 3},
    };
    for (const OfflineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, since the loaded one leaves Manual behind. The 3 must still be
        // there when no file was loaded.
        test::SetJvpByte("Device Mode", 3);
        // Comes after the value is set, so that the variable counts as not initialized when the
        // start runs, and the check below shows whether the start itself marked it.
        test::JvpVariable("Device Mode")->SetInitialized(false);
        int loads = 0;
        EXPECT_EQ(LoadOfflineStartFile([&] {
                      ++loads;
                      return c.loaded;
                  }),
                  c.goesOn);
        EXPECT_EQ(loads, 1);
        EXPECT_EQ(kv::pallas::DeviceModeVariable(), c.modeAfter);
        // Comparing the optional with true gives false for nullopt as well as for false, so the
        // variable may count as initialized in the loaded case alone.
        EXPECT_EQ(test::JvpVariable("Device Mode")->IsInitialized(), c.loaded == true);
    }
    // The device is a single shared instance, so it is removed before other tests run.
    CHartDevice::DestroyInstance();
}

}  // namespace
}  // namespace kv::jvp4000::jvp_sheet_routines_test
