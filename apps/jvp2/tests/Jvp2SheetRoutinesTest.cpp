// The JVP2 main sheet's decisions over recording fake pages: the mode button's sequences (with
// the 5 s pause on the platform clock before setup mode), entering and leaving setup mode, the
// Monitor's Save with its own question, the refresh after a data change, help topics and the
// close questions.

#include "sheet/Jvp2SheetRoutines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Jvp2SheetFakes.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/TestClocks.h"
#include "kv/rc/ProgramTexts.h"

namespace kv::jvp2::jvp2_sheet_routines_test {
namespace {

using sheet_fakes::CallLog;
using sheet_fakes::FakePageSet;

// Writes into the same log as the pages, so a change of tab has its place among their calls.
class RecordingView final : public Jvp2SheetView {
public:
    explicit RecordingView(CallLog& log) : m_log(log) {}
    void ActivatePage(Jvp2Page page) override {
        m_log.push_back("activate " + std::to_string(static_cast<int>(page)));
    }

private:
    CallLog& m_log;
};

// The expected entries are built from the enum just as RecordingView builds them, so renumbering
// the pages needs no change here.
const std::string kShowConfigure = "activate " + std::to_string(static_cast<int>(Jvp2Page::Configure));
const std::string kShowMonitor = "activate " + std::to_string(static_cast<int>(Jvp2Page::Monitor));

class Jvp2SheetRoutinesTest : public ::testing::Test {
protected:
    // The question texts come from the program's library; a failed load ends the test here, before
    // its body runs.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(kv::rc::LoadProgramTexts("jvp2", error)) << error;
    }

    // Builds a new routines object over the same pages, so what lasts between calls is held in
    // m_pages. The first callback plays the mode dialog: it notes the mode it was opened on and
    // answers with chosen. The second reads the bound mode when it is asked, so a mode changed by
    // the fake Monitor halfway through a sequence is seen.
    Jvp2SheetRoutines Routines(int chosen) {
        return Jvp2SheetRoutines(
            m_pages.Set(), m_view,
            [this, chosen](int mode) {
                m_presets.push_back(mode);
                return chosen;
            },
            [this] { return m_pages.mode; });
    }

    kv::platform::ScriptedNotifier m_notifier;
    FakePageSet m_pages;
    RecordingView m_view{m_pages.log};
    std::vector<int> m_presets;
};

struct ModeCase {
    const char* name;
    int mode;          // the bound "Mode" before
    int displayState;  // the Monitor's
    int chosen;
    bool manualTaken;
    CallLog calls;
};

TEST_F(Jvp2SheetRoutinesTest, TheModeButtonRunsTheMonitorsCommandsForTheChosenMode) {
    const std::string manual = "monitor.OnManualMode";
    const std::string operating = "monitor.OnOperatingMode";
    const std::string setup = "monitor.OnSetupMode";
    // From setup to operating the log holds two commands, manual then operating; when manual is
    // refused, the sequence ends after that first one. Choosing the current mode does nothing,
    // with two exceptions: setup shows the Configure page again, and manual is sent anew while the
    // display state is kTransferState although the bound mode already says manual.
    const ModeCase cases[] = {
        {"cancelled", kOperatingMode, kOperatingMode, kNoModeChosen, true, {}},
        {"manual from operating", kOperatingMode, kOperatingMode, kManualMode, true, {manual}},
        {"manual again does nothing", kManualMode, kManualMode, kManualMode, true, {}},
        {"manual again during a transfer", kManualMode, kTransferState, kManualMode, true, {manual}},
        {"operating again does nothing", kOperatingMode, kOperatingMode, kOperatingMode, true, {}},
        {"operating from manual", kManualMode, kManualMode, kOperatingMode, true, {operating}},
        {"operating from setup via manual", kSetupMode, kSetupMode, kOperatingMode, true,
         {manual, operating}},
        {"operating stops when manual is refused", kSetupMode, kSetupMode, kOperatingMode, false,
         {manual}},
        {"setup again shows Configure", kSetupMode, kSetupMode, kSetupMode, true, {kShowConfigure}},
        {"setup from manual", kManualMode, kManualMode, kSetupMode, true, {setup, kShowConfigure}},
        {"setup from operating via manual", kOperatingMode, kOperatingMode, kSetupMode, true,
         {manual, setup, kShowConfigure}},
        {"setup from failure via manual", kFailureMode, kFailureMode, kSetupMode, true,
         {manual, setup, kShowConfigure}},
        {"setup stops when manual is refused", kOperatingMode, kOperatingMode, kSetupMode, false,
         {manual}},
    };
    kv::platform::FastTimeSource fast(1000.0);
    // Setup from operating pauses on the platform clock, so the loop runs on this time source.
    // Being declared after fast, the scope object is destroyed before the source it was given.
    kv::platform::ScopedTimeSource clock(fast);
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_pages.log.clear();
        m_presets.clear();
        // A taken command leaves the mode changed, so mode, display state and answer are set again
        // for each case.
        m_pages.mode = c.mode;
        m_pages.monitor.displayState = c.displayState;
        m_pages.monitor.manualTaken = c.manualTaken;
        Routines(c.chosen).OnChangeMode();
        EXPECT_EQ(m_presets, std::vector<int>{c.mode}) << "the dialog opens on the bound mode";
        EXPECT_EQ(m_pages.log, c.calls);
    }
}

TEST_F(Jvp2SheetRoutinesTest, SetupFromOperatingWaitsFiveSecondsOnThePlatformClockAfterManual) {
    kv::platform::FastTimeSource fast(1000.0);
    kv::platform::ScopedTimeSource clock(fast);
    m_pages.mode = kOperatingMode;
    Routines(kSetupMode).OnChangeMode();
    ASSERT_EQ(m_pages.monitor.commandTimes.size(), 2U);
    // Entry 0 is the manual command and entry 1 the setup command. The check asks for at least the
    // pause, since the clock may run on during the calls.
    const auto pause = m_pages.monitor.commandTimes[1] - m_pages.monitor.commandTimes[0];
    EXPECT_GE(pause, kManualBeforeSetup);
}

// Controls are enabled before the values are loaded, calibrate loads ahead of configure, and the
// tab changes last; the log is compared whole, so another order fails. Leaving without saving
// disables the same four pages in the same order, with no validation, no UnsetIPIfSet and no
// reload.
TEST_F(Jvp2SheetRoutinesTest, EnteringSetupEnablesTheFourPagesReloadsAndShowsConfigure) {
    Routines(kNoModeChosen).EnterSetupMode();
    EXPECT_EQ(m_pages.log,
              (CallLog{"configure.EnableControls(1)", "calibrate.EnableControls(1)",
                       "check.EnableControls(1)", "diagnostics.EnableControls(1)",
                       "calibrate.LoadDeviceValues", "configure.LoadDeviceValues", kShowConfigure}));
    m_pages.log.clear();
    EXPECT_EQ(Routines(kNoModeChosen).LeaveSetupModeNoSave(), 1);
    EXPECT_EQ(m_pages.log,
              (CallLog{"configure.EnableControls(0)", "calibrate.EnableControls(0)",
                       "check.EnableControls(0)", "diagnostics.EnableControls(0)", kShowMonitor}));
}

struct SaveCase {
    const char* name;
    bool configureValid;
    bool modified;
    int answer;  // 0: no question expected
    bool configureWrites;
    bool calibrateWrites;
    // 1 when nothing stops the caller from going on, 0 when an entry was refused, the user
    // cancelled or a write failed.
    int result;
    CallLog calls;  // before the leave's own end (UnsetIPIfSet ...)
};

const CallLog kValidate = {"configure.ValidateEntries", "calibrate.ValidateEntries"};

// The first list is taken by value, so shared constants such as kValidate stay as they are:
// Then(kValidate, store) gives a new list of four entries.
CallLog Then(CallLog first, const CallLog& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

std::vector<SaveCase> SaveCases() {
    const CallLog store = {"configure.StoreVariables", "calibrate.StoreVariables"};
    // Yes validates both pages a second time, which the No and Cancel rows do not, and stores both
    // before the first write. Configure is written ahead of calibrate; if that fails, calibrate is
    // not written. A refused entry on configure stops before calibrate is validated and before the
    // question, though data is modified.
    return {
        {"nothing changed", true, false, 0, true, true, 1, kValidate},
        {"refused entry", false, true, 0, true, true, 0, {"configure.ValidateEntries"}},
        {"cancel", true, true, IDCANCEL, true, true, 0, kValidate},
        {"no reloads", true, true, IDNO, true, true, 1,
         Then(kValidate, {"configure.LoadDeviceValues", "calibrate.LoadDeviceValues"})},
        {"yes writes both", true, true, IDYES, true, true, 1,
         Then(Then(Then(kValidate, kValidate), store),
              {"configure.WriteToDevice", "calibrate.WriteToDevice"})},
        {"a failed configure write sends no tuning", true, true, IDYES, false, true, 0,
         Then(Then(Then(kValidate, kValidate), store), {"configure.WriteToDevice"})},
        {"a failed tuning write", true, true, IDYES, true, false, 0,
         Then(Then(Then(kValidate, kValidate), store),
              {"configure.WriteToDevice", "calibrate.WriteToDevice"})},
    };
}

void ArrangeSave(FakePageSet& pages, kv::platform::ScriptedNotifier& notifier, const SaveCase& c) {
    pages.log.clear();
    pages.configure.valid = c.configureValid;
    // Calibrate's own modified flag stays false in all rows, so a change on configure alone is
    // enough for the question.
    pages.configure.modified = c.modified;
    pages.configure.writes = c.configureWrites;
    pages.calibrate.writes = c.calibrateWrites;
    if (c.answer != 0) {
        notifier.QueueAnswer(c.answer);
    }
}

TEST_F(Jvp2SheetRoutinesTest, SaveChangesAsksItsOwnQuestionAndKeepsThePagesInTheirMode) {
    for (const SaveCase& c : SaveCases()) {
        SCOPED_TRACE(c.name);
        // A notifier for this case alone takes the boxes, so its count starts at zero and the
        // first box is this case's question.
        kv::platform::ScriptedNotifier notifier;
        ArrangeSave(m_pages, notifier, c);
        EXPECT_EQ(Routines(kNoModeChosen).SaveChanges(), c.result);
        EXPECT_EQ(m_pages.log, c.calls) << "no page leaves its mode";
        ASSERT_EQ(notifier.Boxes().size(), c.answer != 0 ? 1U : 0U);
        if (c.answer != 0) {
            EXPECT_EQ(notifier.Boxes()[0].text,
                      "The configuration data has been changed.\r\nDo you want to save your changes?");
            // The mask keeps the button set and drops the icon and default-button bits, which this
            // check leaves open.
            EXPECT_EQ(notifier.Boxes()[0].type & MB_TYPEMASK, static_cast<unsigned>(MB_YESNOCANCEL));
        }
    }
}

TEST_F(Jvp2SheetRoutinesTest, LeavingSetupAsksSCL5_42ThenEndsTheSetupOfThePages) {
    const std::string question(kv::rc::ProgramText("sCL5_42"));
    // An empty text on both sides would let the comparison in the loop pass, so the lookup is
    // checked first.
    ASSERT_FALSE(question.empty());
    const CallLog leave = {"check.UnsetIPIfSet",          "configure.EnableControls(0)",
                           "calibrate.EnableControls(0)", "check.EnableControls(0)",
                           "diagnostics.EnableControls(0)", kShowMonitor};
    for (const SaveCase& c : SaveCases()) {
        SCOPED_TRACE(c.name);
        kv::platform::ScriptedNotifier notifier;
        ArrangeSave(m_pages, notifier, c);
        EXPECT_EQ(Routines(kNoModeChosen).LeaveSetupMode(), c.result);
        // The closing sequence follows on result 1, also when nothing had changed or the answer
        // was No. On 0 the log ends where saving stopped, so the pages stay enabled.
        EXPECT_EQ(m_pages.log, c.result == 1 ? Then(c.calls, leave) : c.calls);
        ASSERT_EQ(notifier.Boxes().size(), c.answer != 0 ? 1U : 0U);
        if (c.answer != 0) {
            EXPECT_EQ(notifier.Boxes()[0].text, question);
        }
    }
}

TEST_F(Jvp2SheetRoutinesTest, PagesNotBuiltYetAreLeftOut) {
    // The page set is empty but the view is real, so two tab changes are the whole log of the five
    // calls; saving with no pages counts as done and asks nothing.
    Jvp2SheetRoutines routines({}, m_view, [](int) { return kSetupMode; },
                               [] { return kOperatingMode; });
    routines.OnChangeMode();
    routines.EnterSetupMode();
    routines.RefreshPages();
    EXPECT_EQ(routines.SaveChanges(), 1);
    EXPECT_EQ(routines.LeaveSetupMode(), 1);
    EXPECT_EQ(m_pages.log, (CallLog{kShowConfigure, kShowMonitor}));
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

TEST_F(Jvp2SheetRoutinesTest, RefreshReachesEveryPagesDeviceInformation) {
    Routines(kNoModeChosen).RefreshPages();
    // The Monitor is refreshed through ShowIdentity, the other four pages through ReadInfoFields.
    EXPECT_EQ(m_pages.log,
              (CallLog{"monitor.ShowIdentity", "diagnostics.ReadInfoFields",
                       "configure.ReadInfoFields", "calibrate.ReadInfoFields",
                       "check.ReadInfoFields"}));
}

TEST(Jvp2SheetRoutinesTables, HelpTopicsAndCloseQuestions) {
    const std::pair<Jvp2Page, int> topics[] = {
        {Jvp2Page::Monitor, 58},     {Jvp2Page::Trend, 105}, {Jvp2Page::Configure, 22},
        {Jvp2Page::Calibrate, 10},   {Jvp2Page::Diagnostics, 37}, {Jvp2Page::Check, 18},
        {Jvp2Page::Status, 94},
    };
    for (const auto& [page, topic] : topics) {
        SCOPED_TRACE(static_cast<int>(page));
        EXPECT_EQ(HelpTopic(page), topic);
    }
    // Operating, failure and 0 give an empty symbol; manual and setup each name a question of
    // their own.
    const std::pair<int, const char*> questions[] = {
        {kOperatingMode, ""}, {kManualMode, "sCMON1"}, {kSetupMode, "sCMON1a"},
        {kFailureMode, ""},   {0, ""},
    };
    for (const auto& [mode, symbol] : questions) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(ExitQuestionSymbol(mode), symbol);
    }
}

}  // namespace
}  // namespace kv::jvp2::jvp2_sheet_routines_test
