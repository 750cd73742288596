/*
 * Tests the setup-mode controller: entering and leaving setup mode, changing the device mode,
 * asking for the device password and ending the program. Most tests put recorders in place of the
 * sheet and the mode functions. Both recorders append to one list of strings, so a single
 * comparison checks which steps ran and in what order across the two. The tests with a locked
 * device use the Monitor model against a simulated transmitter instead, with a host that passes
 * setup-mode steps back to the controller. Answers to boxes and prompts have to be in place before
 * the call under test, because they are consumed while it runs.
 */
#include "mode/LevelSetupMode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "LevelLineFixture.h"
#include "kv/platform/Notifier.h"
#include "monitor/LevelModeCheck.h"

namespace kv::level38900::level_setup_mode_test {
namespace {

using Calls = std::vector<std::string>;

// The sheet and its setup pages, recording each call; the answers are the test's.
class RecordingSheetSide : public LevelSheetSide {
public:
    // The mode recorder appends here too. Tests clear this list between steps, so each expected
    // list covers one call of the code under test.
    Calls calls;
    LevelPage active = LevelPage::Monitor;
    int controllerFlag = 0;
    std::vector<std::optional<std::string>> passwords;  // answers of the prompt, in order
    int passwordPrompts = 0;
    // What the exit dialog returns: with 0 the program stays open, with 1 it goes to normal mode
    // and then ends, with 2 it ends without changing the device's mode.
    int exitChoice = 0;
    std::string exitText;
    bool basicChanged = false, advancedChanged = false, controllerChanged = false;
    // The defaults are the successful outcomes, so a test sets just the step it wants to fail.
    bool sgOk = true, validateOk = true, advancedWrote = true, basicWrote = true;

    // Leaves no entry, so the expected lists don't depend on when the wait cursor is switched.
    void SetWaitCursor(bool) override {}
    LevelPage ActivePage() const override { return active; }
    void SetActivePage(LevelPage page) override {
        active = page;
        calls.push_back("SetActivePage(" + std::string(LevelPageCaption(page)) + ")");
    }
    int ControllerFlag() const override { return controllerFlag; }
    // Records the flag but leaves controllerFlag alone, so a test that loops over several leaves
    // meets the same starting flag in each round.
    void RebuildPageSet(int flag) override {
        calls.push_back("Rebuild(" + std::to_string(flag) + ")");
    }
    void RefreshTrendModeButtons() override { calls.push_back("TrendButtons"); }
    std::optional<std::string> AskPassword() override {
        // The prompt counter doubles as the index into the answers. A prompt beyond the end of the
        // list gets nullopt, the same as a cancelled prompt, so an unexpected extra prompt does
        // not reuse an earlier password.
        const std::size_t index = static_cast<std::size_t>(passwordPrompts++);
        return index < passwords.size() ? passwords[index] : std::nullopt;
    }
    int RunExitDialog(const std::string& text) override {
        exitText = text;
        calls.push_back("ExitDialog");
        return exitChoice;
    }
    void EndSheet() override { calls.push_back("EndSheet"); }
    void BasicReadAllFromDevice() override { calls.push_back("Basic.Read"); }
    void BasicDiscardChanges() override { calls.push_back("Basic.Discard"); }
    void BasicEnableEditing(bool on) override { calls.push_back(Enable("Basic", on)); }
    bool BasicCollectChanges() override {
        calls.push_back("Basic.Collect");
        return basicChanged;
    }
    bool BasicCheckSgConstraints() override {
        calls.push_back("Basic.CheckSg");
        return sgOk;
    }
    void BasicStoreTagTexts() override { calls.push_back("Basic.StoreTags"); }
    bool BasicWriteChanges() override {
        calls.push_back("Basic.Write");
        return basicWrote;
    }
    void AdvancedReadAllFromDevice() override { calls.push_back("Advanced.Read"); }
    void AdvancedShowDeviceValues() override { calls.push_back("Advanced.Show"); }
    void AdvancedEnableEditing(bool on) override { calls.push_back(Enable("Advanced", on)); }
    bool AdvancedCollectChanges() override {
        calls.push_back("Advanced.Collect");
        return advancedChanged;
    }
    bool AdvancedValidateInputs() override {
        calls.push_back("Advanced.Validate");
        return validateOk;
    }
    void AdvancedStoreEditedValues() override { calls.push_back("Advanced.Store"); }
    bool AdvancedWriteChanges() override {
        calls.push_back("Advanced.Write");
        return advancedWrote;
    }
    void ControllerShowDeviceValues() override { calls.push_back("Controller.Show"); }
    void ControllerEnableEditing(bool on) override { calls.push_back(Enable("Controller", on)); }
    bool ControllerIsModified() override {
        calls.push_back("Controller.IsModified");
        return controllerChanged;
    }
    void ControllerWriteChanges() override { calls.push_back("Controller.Write"); }
    void DiagnosticsEnableEditing(bool on) override { calls.push_back(Enable("Diag", on)); }
    void FaultsEnableEditing(bool on) override { calls.push_back(Enable("Faults", on)); }

private:
    // Builds entries such as "Basic.Enable(1)"; the expected lists kEditingOn and kEditingOff have
    // to match this spelling exactly.
    static std::string Enable(const char* page, bool on) {
        return std::string(page) + ".Enable(" + (on ? "1" : "0") + ")";
    }
};

// The Monitor's mode functions, recording; each change reaches the mode it was asked for.
class RecordingModes : public LevelModeFunctions {
public:
    // A reference to the sheet recorder's list, not a list of its own: this is what puts mode
    // changes and page calls in one sequence. The sheet recorder must outlive this object.
    Calls& calls;
    std::uint8_t lockOptions = 0;
    // The answer of the three mode changes; 0 plays a refused change, which leaves the shown mode
    // as it was.
    int result = 1;
    int shown = kLevelModeNormal;

    explicit RecordingModes(Calls& sink) : calls(sink) {}
    int GoToSetupMode() override { return Change("GoToSetupMode", kLevelModeSetup); }
    int GoToManualMode() override { return Change("GoToManualMode", kLevelModeManual); }
    int GoToNormalMode() override { return Change("GoToNormalMode", kLevelModeNormal); }
    std::uint8_t ReadHartLockOptions() override { return lockOptions; }
    int ShownMode() const override { return shown; }
    void CheckDeviceModeNow() override {}

private:
    int Change(const char* name, int mode) {
        // Recorded before the result is looked at, so a refused change still appears in the list.
        calls.push_back(name);
        if (result != 0) {
            shown = mode;
        }
        return result;
    }
};

// Pages are switched in this fixed order. The tests compare whole lists, so changing the order in
// the controller breaks them even when the same pages are switched.
const Calls kEditingOn = {"Basic.Enable(1)", "Advanced.Enable(1)", "Controller.Enable(1)",
                          "Diag.Enable(1)", "Faults.Enable(1)"};
const Calls kEditingOff = {"Basic.Enable(0)", "Advanced.Enable(0)", "Controller.Enable(0)",
                           "Diag.Enable(0)", "Faults.Enable(0)"};
// The three pages are asked in turn even when an earlier one has already reported a change,
// because asking is also what collects the entries.
const Calls kCollect = {"Basic.Collect", "Advanced.Collect", "Controller.IsModified"};

Calls Join(std::initializer_list<Calls> parts) {
    Calls all;
    for (const Calls& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

class LevelSetupModeTest : public test::LevelLineTest {
protected:
    // A fatal failure inside StartLevel would otherwise only end that helper; the macro turns it
    // into a failure of SetUp, and the test body is then skipped.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartLevel({}, true)); }
    void SetMode(std::uint8_t mode) { SetLevelByte("Device Mode", mode); }

    // Declaration order matters: the mode recorder binds to this object's list, and the controller
    // takes both, so they must be constructed in this order.
    RecordingSheetSide m_sheet;
    RecordingModes m_modes{m_sheet.calls};
    LevelSetupMode m_setup{m_sheet, m_modes};
};

TEST_F(LevelSetupModeTest, EnteringReadsShowsAndSwitchesEditingOnInOrder) {
    // The read flag adds just the two device reads at the front. The page is changed to Basic
    // Setup when Status or Check is active, while Monitor and Trend stay where they are and leave
    // an empty tail.
    struct {
        bool read;
        LevelPage active;
        Calls tail;
    } const cases[] = {
        {true, LevelPage::Status, {"SetActivePage(Basic Setup)"}},
        {false, LevelPage::Check, {"SetActivePage(Basic Setup)"}},
        {false, LevelPage::Monitor, {}},
        {false, LevelPage::Trend, {}},
    };
    for (const auto& c : cases) {
        m_sheet.calls.clear();
        // Set again for each case, because the recorder's SetActivePage moved it to Basic Setup in
        // the previous round.
        m_sheet.active = c.active;
        m_setup.EnterSetupMode(c.read);
        const Calls reads = c.read ? Calls{"Basic.Read", "Advanced.Read"} : Calls{};
        EXPECT_EQ(m_sheet.calls, Join({reads,
                                       {"Basic.Discard", "Advanced.Show", "Controller.Show"},
                                       kEditingOn,
                                       c.tail}));
    }
}

TEST_F(LevelSetupModeTest, LeavingWithoutChangesAsksNothing) {
    EXPECT_EQ(m_setup.LeaveSetupMode(), 1);
    EXPECT_TRUE(m_notifier.Boxes().empty());
    // The Monitor page is activated even though it is already the active one here, so the entry is
    // expected without any page change.
    EXPECT_EQ(m_sheet.calls, Join({kCollect, kEditingOff, {"SetActivePage(Monitor)"}}));
}

TEST_F(LevelSetupModeTest, LeavingWithChangesAsksAndFollowsTheAnswer) {
    // One changed page is enough to raise the question. The flag stays set for the rest of the
    // test, so every later leave asks again.
    m_sheet.advancedChanged = true;
    m_sheet.active = LevelPage::BasicSetup;
    m_notifier.QueueAnswer(IDCANCEL);
    EXPECT_EQ(m_setup.LeaveSetupMode(), 0);
    // Cancel stops right after collecting: nothing is discarded, editing stays on and the page
    // does not change.
    EXPECT_EQ(m_sheet.calls, kCollect);
    EXPECT_EQ(m_notifier.Boxes().back().text, std::string(kv::rc::ProgramText("sCL5_42")));

    m_sheet.calls.clear();
    m_notifier.QueueAnswer(IDNO);
    EXPECT_EQ(m_setup.LeaveSetupMode(), 1);
    // No puts the device values back on the three setup pages before editing is switched off, and
    // the leave still succeeds.
    EXPECT_EQ(m_sheet.calls, Join({kCollect,
                                   {"Basic.Discard", "Advanced.Show", "Controller.Show"},
                                   kEditingOff,
                                   {"SetActivePage(Monitor)"}}));

    m_sheet.calls.clear();
    m_notifier.QueueAnswer(IDYES);
    EXPECT_EQ(m_setup.LeaveSetupMode(), 1);
    // Both checks run before anything is stored or written. Although just Advanced Setup reported
    // a change, the writes of all three pages are called, and each page is refreshed from the
    // device values after its own write.
    EXPECT_EQ(m_sheet.calls,
              Join({kCollect,
                    {"Basic.CheckSg", "Advanced.Validate", "Basic.StoreTags", "Advanced.Store",
                     "Basic.Write", "Basic.Discard", "Controller.Write", "Controller.Show",
                     "Advanced.Write", "Advanced.Show"},
                    kEditingOff,
                    {"SetActivePage(Monitor)"}}));

    // A Basic Setup write that failed keeps the page's entries (no discard after it) and setup
    // mode: editing stays on and the leave is refused.
    m_sheet.calls.clear();
    m_sheet.basicWrote = false;
    m_notifier.QueueAnswer(IDYES);
    EXPECT_EQ(m_setup.LeaveSetupMode(), 0);
    EXPECT_EQ(std::count(m_sheet.calls.begin(), m_sheet.calls.end(), "SetActivePage(Monitor)"), 0);
    // The first entry of the switching-off list stands for the whole list: if it is missing,
    // switching off never began.
    EXPECT_EQ(std::find(m_sheet.calls.begin(), m_sheet.calls.end(), kEditingOff.front()),
              m_sheet.calls.end());
    const auto write = std::find(m_sheet.calls.begin(), m_sheet.calls.end(), "Basic.Write");
    ASSERT_NE(write, m_sheet.calls.end());
    // Guards the dereference below. The entry straight after the failed write must be the
    // Controller's, which shows that the discard was skipped and that the remaining pages are
    // still written.
    ASSERT_NE(write + 1, m_sheet.calls.end());
    EXPECT_EQ(*(write + 1), "Controller.Write");
    EXPECT_EQ(std::count(m_sheet.calls.begin(), m_sheet.calls.end(), "Basic.Discard"), 0);

    // An Advanced Setup write that failed (a lost alarm write) does the same: its entries are
    // not replaced by the device values and setup mode goes on.
    m_sheet.calls.clear();
    m_sheet.basicWrote = true;
    m_sheet.advancedWrote = false;
    m_notifier.QueueAnswer(IDYES);
    EXPECT_EQ(m_setup.LeaveSetupMode(), 0);
    EXPECT_EQ(std::count(m_sheet.calls.begin(), m_sheet.calls.end(), "SetActivePage(Monitor)"), 0);
    EXPECT_EQ(std::find(m_sheet.calls.begin(), m_sheet.calls.end(), kEditingOff.front()),
              m_sheet.calls.end());
    const auto advanced = std::find(m_sheet.calls.begin(), m_sheet.calls.end(), "Advanced.Write");
    ASSERT_NE(advanced, m_sheet.calls.end());
    // Searches from the write onwards, because what matters is that no refresh follows it and
    // overwrites the entries.
    EXPECT_EQ(std::find(advanced, m_sheet.calls.end(), "Advanced.Show"), m_sheet.calls.end());
}

TEST_F(LevelSetupModeTest, AFailedValidationStaysInSetupModeAndWritesNothing) {
    struct {
        bool sgOk, validateOk;
        Calls checks;
    } const cases[] = {
        {false, true, {"Basic.CheckSg"}},
        {true, false, {"Basic.CheckSg", "Advanced.Validate"}},
    };
    for (const auto& c : cases) {
        m_sheet.calls.clear();
        m_sheet.basicChanged = true;
        m_sheet.sgOk = c.sgOk;
        m_sheet.validateOk = c.validateOk;
        m_notifier.QueueAnswer(IDYES);
        EXPECT_EQ(m_setup.LeaveSetupMode(), 0);
        EXPECT_EQ(m_sheet.calls, Join({kCollect, c.checks}));
    }
}

TEST_F(LevelSetupModeTest, WriteProtectionRefusesTheLeave) {
    SetLevelByte("Write Protect Code", 1);
    EXPECT_EQ(m_setup.LeaveSetupMode(), 0);
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].text, "Write protect mode");
    // The refusal comes before the pages are asked for changes, so no entry is collected at all.
    EXPECT_TRUE(m_sheet.calls.empty());
}

TEST_F(LevelSetupModeTest, TheControllerSwitchedOnRebuildsThePageSetWhenTheOptionIsFitted) {
    struct {
        std::uint8_t option;
        std::uint8_t status;
        bool rebuilt;
    } const cases[] = {{184, 1, true}, {184, 0, false}, {0, 1, false}};
    for (const auto& c : cases) {
        // The remaining 15 elements are zero, so just the first byte differs between the cases.
        std::uint8_t options[16] = {c.option};
        CKvHartVariable* factory = kv::pallas::DeviceValue("Factory Options");
        factory->SetValue(options, 16);
        SetLevelByte("controller status", c.status);
        m_sheet.calls.clear();
        m_sheet.controllerChanged = true;
        m_notifier.QueueAnswer(IDYES);
        EXPECT_EQ(m_setup.LeaveSetupMode(), 1);
        const bool rebuilt =
            std::count(m_sheet.calls.begin(), m_sheet.calls.end(), "Rebuild(1)") == 1;
        EXPECT_EQ(rebuilt, c.rebuilt);
    }
}

TEST_F(LevelSetupModeTest, SetDeviceModeChangesOnlyWhatDiffers) {
    struct {
        std::uint8_t current;
        int requested;
        LevelPage active;
        Calls calls;
        int result;
    } const cases[] = {
        {3, 0, LevelPage::Monitor, {"GoToSetupMode", "TrendButtons"}, 1},
        {0, 0, LevelPage::Monitor, {}, 1},
        {3,
         1,
         LevelPage::Status,
         {"GoToManualMode", "SetActivePage(Monitor)", "TrendButtons"},
         1},
        {1, 1, LevelPage::Status, {}, 1},
        {1,
         3,
         LevelPage::Trend,
         {"GoToNormalMode", "SetActivePage(Monitor)", "TrendButtons"},
         1},
        {1, 3, LevelPage::Monitor, {"GoToNormalMode", "TrendButtons"}, 1},
        {3, 3, LevelPage::Trend, {}, 1},
        {3, 2, LevelPage::Trend, {"TrendButtons"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        // The current mode is set on the device variable each round because the recorder does not
        // change it. The comparison relies on this variable, not on the shown mode: in the sixth
        // case the recorder already shows normal mode from the fifth, yet GoToNormalMode is still
        // called.
        SetMode(c.current);
        m_sheet.calls.clear();
        m_sheet.active = c.active;
        EXPECT_EQ(m_setup.SetDeviceMode(c.requested), c.result);
        EXPECT_EQ(m_sheet.calls, c.calls);
    }
    // After a refused change the method returns 0 at once, with no page change and no refresh of
    // the trend buttons.
    m_modes.result = 0;
    SetMode(3);
    m_sheet.calls.clear();
    EXPECT_EQ(m_setup.SetDeviceMode(0), 0);
    EXPECT_EQ(m_sheet.calls, Calls{"GoToSetupMode"});
}

TEST_F(LevelSetupModeTest, ThePasswordIsAskedOnlyWhenTheLockOptionsAskForIt) {
    struct {
        std::uint8_t options;
        std::uint8_t mask;
        bool accepted;
        bool asked;
    } const cases[] = {
        {0, kLockModeChange, false, false},
        {kLockFaultClearing, kLockModeChange, false, false},
        {kLockModeChange, kLockModeChange, false, true},
        {kLockModeChange, kLockModeChange, true, false},
        {kLockFaultClearing | kLockModeChange, kLockFaultClearing, false, true},
    };
    for (const auto& c : cases) {
        m_modes.lockOptions = c.options;
        LevelState().devicePasswordAccepted = c.accepted;
        LevelState().devicePasswordText.clear();
        // Must go back to 0 along with the new answer list, since the counter is also the index of
        // the next answer.
        m_sheet.passwordPrompts = 0;
        m_sheet.passwords = {std::string("01234567 89abcdef")};
        EXPECT_EQ(m_setup.AskDevicePassword(c.mask), 1);
        EXPECT_EQ(m_sheet.passwordPrompts, c.asked ? 1 : 0);
        // The text is stored without the space, in capitals and with its halves swapped: "01234567
        // 89abcdef" becomes "89ABCDEF01234567".
        EXPECT_EQ(LevelState().devicePasswordText, c.asked ? "89ABCDEF01234567" : "");
    }
    m_modes.lockOptions = kLockModeChange;
    LevelState().devicePasswordAccepted = false;
    // A cancelled prompt makes the method return 0, so the caller can give up the mode change.
    m_sheet.passwords = {std::nullopt};
    m_sheet.passwordPrompts = 0;
    EXPECT_EQ(m_setup.AskDevicePassword(kLockModeChange), 0);
}

struct ExitCase {
    const char* name;
    std::uint8_t mode;
    const char* text;  // the box; null: the exit dialog or none
    int answer;
    bool ends;
};

// Takes the recorders and SetUp from the fixture above and adds the parameter, so each row starts
// with a fresh sheet and device.
class LevelExitTest : public LevelSetupModeTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(LevelExitTest, AsksByModeAndEndsOnOk) {
    const ExitCase& c = GetParam();
    SetMode(c.mode);
    m_notifier.QueueAnswer(c.answer);
    m_setup.OnExit();
    // A text starting with a small 's' is a key into the program texts; other texts are compared
    // as they stand. The literal texts in the table start with a capital, so the two kinds don't
    // mix. Null becomes an empty string because std::string must not be built from a null pointer.
    const std::string expected = c.text != nullptr && c.text[0] == 's'
                                     ? std::string(kv::rc::ProgramText(c.text))
                                     : std::string(c.text != nullptr ? c.text : "");
    if (c.text != nullptr) {
        ASSERT_EQ(m_notifier.Boxes().size(), 1U);
        EXPECT_EQ(m_notifier.Boxes()[0].text, expected);
        EXPECT_EQ(m_notifier.Boxes()[0].type & MB_TYPEMASK, MB_OKCANCEL);
    }
    // The exact list also shows that no mode change is requested on the way out: the device stays
    // in manual or failsafe mode when the user confirms.
    EXPECT_EQ(m_sheet.calls, c.ends ? Calls{"EndSheet"} : Calls{});
}

// The row names become part of the test names, so they must be unique and limited to letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelExitTest,
    ::testing::Values(
        ExitCase{"ManualOk", 1, "sCMON1c", IDOK, true},
        ExitCase{"ManualCancel", 1, "sCMON1c", IDCANCEL, false},
        ExitCase{"FailsafeOk", 2,
                 "If you exit in Failsafe Mode, the Orlent 38900 will\r\nremain in Failsafe Mode "
                 "and will not respond to the\r\ninput signal. Do you still want to exit?",
                 IDOK, true},
        ExitCase{
            "NormalOk", 3,
            "Click OK to exit Orlent 38900.\r\n\r\nClick Cancel to return to Orlent 38900.\r\n",
            IDOK, true},
        ExitCase{
            "NormalCancel", 3,
            "Click OK to exit Orlent 38900.\r\n\r\nClick Cancel to return to Orlent 38900.\r\n",
            IDCANCEL, false},
        ExitCase{"OtherValue", 7, nullptr, IDOK, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelSetupModeTest, ExitInSetupByTheDialogsChoice) {
    // Holds for the whole test, as the recorder does not change the device variable: each OnExit
    // below takes the setup-mode path again, even after GoToNormalMode was recorded.
    SetMode(0);
    m_sheet.exitChoice = 0;
    m_setup.OnExit();
    EXPECT_EQ(m_sheet.calls, Calls{"ExitDialog"});
    EXPECT_EQ(m_sheet.exitText, kExitSetupText);

    // OK with lock bit 1 clear: no prompt, both elements "0", then normal mode and the end.
    m_sheet.calls.clear();
    m_sheet.exitChoice = 1;
    m_modes.lockOptions = kLockFaultClearing;
    m_setup.OnExit();
    EXPECT_EQ(m_sheet.passwordPrompts, 0);
    CKvHartVariable* password = kv::pallas::DeviceValue("Device Password");
    EXPECT_EQ(password->AsStringAt(0, "%x"), "0");
    EXPECT_EQ(password->AsStringAt(1, "%x"), "0");
    // No page change is recorded between the mode change and the end, because Monitor is already
    // the active page.
    EXPECT_EQ(m_sheet.calls, (Calls{"ExitDialog", "GoToNormalMode", "TrendButtons", "EndSheet"}));

    // Exit in setup mode on a write-protected device: at once, no question.
    m_sheet.calls.clear();
    m_sheet.exitChoice = 2;
    // Leaving setup mode would be refused with a box on a protected device, so this path has to
    // end the sheet without trying it.
    SetLevelByte("Write Protect Code", 1);
    m_setup.OnExit();
    EXPECT_EQ(m_sheet.calls, (Calls{"ExitDialog", "EndSheet"}));
    EXPECT_TRUE(m_notifier.Boxes().empty());

    // Exit in setup mode otherwise leaves setup mode first.
    m_sheet.calls.clear();
    SetLevelByte("Write Protect Code", 0);
    m_setup.OnExit();
    // The pages leave setup mode, but no mode function is called, so the device itself is left in
    // setup mode.
    EXPECT_EQ(
        m_sheet.calls,
        Join(
            {{"ExitDialog"}, kCollect, kEditingOff, {"SetActivePage(Monitor)", "EndSheet"}}));

    // A refused normal-mode change keeps the program.
    m_sheet.calls.clear();
    m_sheet.exitChoice = 1;
    m_modes.result = 0;
    m_setup.OnExit();
    EXPECT_EQ(m_sheet.calls, (Calls{"ExitDialog", "GoToNormalMode"}));
}

// The Monitor's host that hands the setup-mode steps to the sheet side.
class ForwardingMonitorHost : public test::RecordingMonitorHost {
public:
    // Set by the tests after construction: the controller needs the model and the model needs the
    // host, so the host cannot receive the controller earlier. It must be set before the model
    // forwards a step.
    LevelSetupMode* setup = nullptr;
    void EnterSetupMode(bool read) override { setup->EnterSetupMode(read); }
    // Turns the controller's result into the host's yes or no; a leave refused with 0 reaches the
    // model as false.
    bool LeaveSetupMode() override { return setup->LeaveSetupMode() == 1; }
};

// Runs the controller on the Monitor model, so mode changes and passwords are judged by the
// simulated device. Host, model, sheet and controller are declared in the order in which they
// refer to one another.
class LevelLockedModeTest : public test::LevelLineTest {
protected:
    ForwardingMonitorHost m_host;
    LevelMonitorModel m_model{m_host};
    RecordingSheetSide m_sheet;
    LevelSetupMode m_setup{m_sheet, m_model};
};

TEST_F(LevelLockedModeTest, SetupWithTheLockOptionAsksOnceAndNotAgainAfterSuccess) {
    kv::hartsim::Level38900Options options;
    options.lockOptions = kLockModeChange;
    ASSERT_NO_FATAL_FAILURE(StartLevel(options));
    m_host.setup = &m_setup;
    m_model.Initialise();
    LiveCycle(m_model);
    m_sheet.passwords = {std::string("00000000 00003890")};
    // Confirming a choice just obtains the password; the mode changes, and the password is
    // accepted, in the SetDeviceMode call that follows.
    ASSERT_TRUE(m_setup.ConfirmModeChoice(kLevelModeSetup));
    EXPECT_EQ(m_sheet.passwordPrompts, 1);
    EXPECT_EQ(m_setup.SetDeviceMode(kLevelModeSetup), 1) << ::testing::PrintToString(BoxTexts());
    EXPECT_EQ(m_level->Mode(), kLevelModeSetup);
    EXPECT_TRUE(LevelState().devicePasswordAccepted);
    ASSERT_TRUE(m_setup.ConfirmModeChoice(kLevelModeNormal));
    EXPECT_EQ(m_setup.SetDeviceMode(kLevelModeNormal), 1);
    // Still one prompt: the accepted flag outlasts the first change, so the second choice passes
    // although the lock option is still set.
    EXPECT_EQ(m_sheet.passwordPrompts, 1);
    EXPECT_EQ(m_level->Mode(), kLevelModeNormal);
    // The frame log never shows the password.
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(LevelLockedModeTest, AWrongPasswordIsRefusedByTheDevice) {
    kv::hartsim::Level38900Options options;
    options.lockOptions = kLockModeChange;
    ASSERT_NO_FATAL_FAILURE(StartLevel(options));
    m_host.setup = &m_setup;
    m_model.Initialise();
    LiveCycle(m_model);
    m_sheet.passwords = {std::string("1234")};
    // Confirming succeeds with any text the user enters. It is the device that turns the password
    // down during the mode change, which then returns 0, leaves normal mode in place and shows one
    // box.
    ASSERT_TRUE(m_setup.ConfirmModeChoice(kLevelModeSetup));
    EXPECT_EQ(m_setup.SetDeviceMode(kLevelModeSetup), 0);
    EXPECT_EQ(m_level->Mode(), kLevelModeNormal);
    EXPECT_FALSE(LevelState().devicePasswordAccepted);
    ASSERT_EQ(BoxTexts().size(), 1U);
    EXPECT_EQ(BoxTexts()[0], CmdCtrlBlock::GetStatusText(1, 16 << 8, 135));
}

TEST_F(LevelLockedModeTest, ChoosingTheShownModeAsksNothing) {
    kv::hartsim::Level38900Options options;
    options.lockOptions = kLockModeChange;
    ASSERT_NO_FATAL_FAILURE(StartLevel(options));
    m_host.setup = &m_setup;
    m_model.Initialise();
    LiveCycle(m_model);
    // The device is already shown in normal mode, so the choice is confirmed without a prompt even
    // with the lock option set.
    EXPECT_TRUE(m_setup.ConfirmModeChoice(kLevelModeNormal));
    EXPECT_EQ(m_sheet.passwordPrompts, 0);
    // Choosing a different mode does prompt, and cancelling that prompt rejects the choice before
    // any mode change is tried.
    m_sheet.passwords = {std::nullopt};
    EXPECT_FALSE(m_setup.ConfirmModeChoice(kLevelModeSetup));
}

}  // namespace
}  // namespace kv::level38900::level_setup_mode_test
