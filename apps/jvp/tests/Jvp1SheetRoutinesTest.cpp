/*
 * Compares the sheet routines' calls, in order, with the lists expected for adding pages, entering
 * and leaving modes, and pressing the mode button. The fake view, pages, trend and Monitor all
 * append to one log, which shows the order across objects and not just within one. Tests steer the
 * routines through flags on the fakes, the bound variables, queued box answers and a chosen mode
 * handed in as a function. A routines object remembers whether the controller pages were added, so
 * tests about that keep one object, while others make a new one for each case. The last test needs
 * none of this and checks two lookup functions.
 */
#include "sheet/Jvp1SheetRoutines.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialogs/Jvp1ModeChoices.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp::jvp1_sheet_routines_test {
namespace {

using Log = std::vector<std::string>;

// The page's value is used directly as the index, so the names have to stand in the enumeration's
// order. A new page needs its name here as well, or the read goes past the array.
const char* PageName(Jvp1Page page) {
    constexpr const char* kNames[] = {"Monitor",     "Trend",  "Configure", "ControllerConfig",
                                      "Calibrate",   "Diagnostics", "Status", "Check",
                                      "Controller",  "ControllerSettings"};
    return kNames[static_cast<int>(page)];
}

// Stands in for the sheet window. It only records, except for the trend window's existence, which
// a test sets to decide whether the controller axis is touched.
class FakeView final : public Jvp1SheetView {
public:
    explicit FakeView(Log& log) : m_log(log) {}
    void AddPage(Jvp1Page page) override { m_log.push_back(std::string("add ") + PageName(page)); }
    void RemovePage(Jvp1Page page) override {
        m_log.push_back(std::string("remove ") + PageName(page));
    }
    void ActivatePage(Jvp1Page page) override {
        m_log.push_back(std::string("activate ") + PageName(page));
    }
    bool TrendWindowExists() const override { return trendWindow; }
    bool trendWindow = false;

private:
    // The log belongs to the fixture and is shared by all the fakes, so it has to outlive them.
    Log& m_log;
};

// Unless a test changes the flags, the page is valid, unmodified and takes its writes. The fake
// never changes a flag itself: `modified` stays true after a store or a write until the test
// clears it.
class FakeEditPage final : public EditPageHooks {
public:
    FakeEditPage(Log& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    bool ValidateEntries() override {
        // Logged before the result is returned, so a check that fails is still seen in the
        // expected list.
        m_log.push_back(m_name + " validate");
        return valid;
    }
    bool IsModified() const override { return modified; }
    void StoreVariables() override { m_log.push_back(m_name + " store"); }
    bool WriteToDevice() override {
        m_log.push_back(m_name + " write");
        // Returning false plays a device that did not take the write. The line above is logged
        // either way, so the attempt can be told from a write that was skipped.
        return written;
    }
    void LoadDeviceValues() override { m_log.push_back(m_name + " load"); }
    void ReadDeviceValues() override { m_log.push_back(m_name + " read"); }
    void EnableControls(bool enable) override {
        m_log.push_back(m_name + (enable ? " on" : " off"));
    }
    void RefreshValues() override { m_log.push_back(m_name + " refresh"); }
    // Expected when the Configure page's write fails and this page's own write is therefore not
    // attempted.
    void MarkUnwritten() override { m_log.push_back(m_name + " unwritten"); }
    bool valid = true;
    bool modified = false;
    bool written = true;

private:
    Log& m_log;
    std::string m_name;
};

// For pages that can be switched and refreshed but hold no entries to check or write. The name
// passed in tells their lines apart.
class FakePage final : public PageHooks {
public:
    FakePage(Log& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void EnableControls(bool enable) override {
        m_log.push_back(m_name + (enable ? " on" : " off"));
    }
    void RefreshValues() override { m_log.push_back(m_name + " refresh"); }

private:
    Log& m_log;
    std::string m_name;
};

// Only the two axis lines occur in the expected lists. The others are logged too, so an unwanted
// call to the trend breaks a comparison.
class FakeTrend final : public TrendHooks {
public:
    explicit FakeTrend(Log& log) : m_log(log) {}
    void RefreshTag() override { m_log.push_back("Trend tag"); }
    void ShowControllerAxis() override { m_log.push_back("Trend axis on"); }
    void HideControllerAxis() override { m_log.push_back("Trend axis off"); }
    void AddSamples() override { m_log.push_back("Trend sample"); }
    void UpdateTagAndMode() override { m_log.push_back("Trend mode"); }
    void RescaleControllerAxis(bool on) override {
        m_log.push_back(on ? "Trend rescale on" : "Trend rescale off");
    }

private:
    Log& m_log;
};

// The Monitor's mode commands: each sets the bound "Mode" when the device takes it; the manual
// command first asks the sheet to leave the mode being left (as the Monitor does).
class FakeMonitor final : public MonitorHooks {
public:
    explicit FakeMonitor(Log& log) : m_log(log) {}
    // The result comes from the bound "Mode" after the attempt, not from the attempt itself. A
    // refused command therefore returns 0, unless the device was in manual already.
    int OnSetManualMode() override {
        m_log.push_back("manual command");
        // A leave function that returns 0 stops the command before "Mode" is touched. With mode 6
        // and a cancelled leave, the log holds just "manual command" and the mode stays 6. An
        // unset function is passed over.
        if (leave && leave() == 0) {
            return 0;
        }
        Take(kModeManual);
        return *BoundBytes("Mode") == kModeManual ? 1 : 0;
    }
    void OnSetNormalMode() override { Command("normal command", kModeOperating); }
    void OnSetConfigureMode() override { Command("configure command", kModeConfigure); }
    void OnSetCalibrateMode() override { Command("calibrate command", kModeCalibrate); }
    void OnSetDiagnosticMode() override { Command("diagnostic command", kModeDiagnostic); }
    // Kept apart from the bound "Mode" because the two can differ: while a procedure runs, a case
    // has "Mode" at 4 and 56 displayed.
    int DisplayedMode() const override { return displayed; }
    void ShowIdentity() override { m_log.push_back("Monitor identity"); }

    std::function<int()> leave;
    bool deviceRefuses = false;
    int displayed = 3;

private:
    void Command(const char* text, int mode) {
        m_log.push_back(text);
        Take(mode);
    }
    // All the commands change the mode here. When the device refuses, "Mode" keeps its old value,
    // which is how the routines can tell that the change failed.
    void Take(int mode) {
        if (!deviceRefuses) {
            *BoundBytes("Mode") = static_cast<std::uint8_t>(mode);
        }
    }
    Log& m_log;
};

// Holds one fake for each page that has hooks, joined in a page set. The Status page has none and
// shows up only through the view.
class Jvp1SheetRoutinesTest : public ::testing::Test {
protected:
    Jvp1SheetRoutinesTest() {
        ResetJvp1();
        // Filled by position, with Calibrate before ControllerConfig, unlike the order in
        // PageName. Fakes of the same class can be swapped here without a compile error, and the
        // logs would then name the wrong page.
        m_pages = {&m_monitor,          &m_trend,  &m_configure, &m_calibrate,  &m_controllerConfig,
                   &m_check,            &m_diagnostics, &m_controller, &m_controllerSettings};
    }

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(kv::rc::LoadProgramTexts("jvp", error)) << error;
        // The leave test compares a box with this text. If the text were empty, an empty box would
        // pass that comparison.
        ASSERT_FALSE(kv::rc::ProgramText("sCL5_42").empty());
    }

    // Each call makes a new object that has not added any controller pages. The function passed in
    // replaces the mode dialog: it ignores its argument and returns `chosen`, where kNoModeChosen
    // stands for a cancelled dialog.
    Jvp1SheetRoutines Routines(int chosen = kNoModeChosen) {
        return Jvp1SheetRoutines(m_pages, m_view, [chosen](int) { return chosen; });
    }

    // Declared first because members are built in order of declaration and the fakes below take a
    // reference to it.
    Log m_log;
    FakeView m_view{m_log};
    FakeMonitor m_monitor{m_log};
    FakeTrend m_trend{m_log};
    FakeEditPage m_configure{m_log, "Configure"};
    FakeEditPage m_calibrate{m_log, "Calibrate"};
    FakeEditPage m_controllerConfig{m_log, "ControllerConfig"};
    FakePage m_check{m_log, "Check"};
    FakePage m_diagnostics{m_log, "Diagnostics"};
    FakePage m_controller{m_log, "Controller"};
    FakePage m_controllerSettings{m_log, "ControllerSettings"};
    Jvp1PageSet m_pages;
    kv::platform::ScriptedNotifier m_notifier;
};

// The two switches work independently: `controllerOn` brings the Controller and ControllerSettings
// pages, `ctrlEnable` brings the ControllerConfig page.
struct Jvp1AddCase {
    const char* name;
    std::uint8_t controllerOn;
    std::uint8_t ctrlEnable;
    Log want;
};

TEST_F(Jvp1SheetRoutinesTest, AddPagesFollowsTheControllerSwitchAndOption) {
    // The part common to all the cases: the fixed pages, then the loading of the two edit pages.
    // Loading starts only after the last page is added.
    const Log tail = {"add Calibrate", "add Diagnostics", "add Status", "add Check",
                      "Configure load", "Calibrate load"};
    // Puts `tail` between the case's own start and end. With the option alone this gives 2 + 6 + 1
    // = 9 lines, the last being "ControllerConfig load".
    const auto join = [&tail](Log head, Log end = {}) {
        head.insert(head.end(), tail.begin(), tail.end());
        head.insert(head.end(), end.begin(), end.end());
        return head;
    };
    // These pages come before Configure and are switched on at once. No axis line follows, because
    // the view has no trend window in this test.
    const Log controllerPages = {"add Controller", "add ControllerSettings", "Controller on",
                                 "ControllerSettings on"};
    const Jvp1AddCase cases[] = {
        {"no controller", 0, 0, join({"add Configure"})},
        {"option without the controller on", 0, 1,
         join({"add Configure", "add ControllerConfig"}, {"ControllerConfig load"})},
        {"controller on", 1, 1,
         join([&] {
             Log head = controllerPages;
             head.insert(head.end(), {"add Configure", "add ControllerConfig"});
             return head;
         }(),
              {"ControllerConfig load"})},
        {"switched on without the option", 1, 0,
         join([&] {
             Log head = controllerPages;
             head.push_back("add Configure");
             return head;
         }())},
    };
    for (const Jvp1AddCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.clear();
        Jvp1().derived.g_ControllerOn = c.controllerOn;
        SetBoundValue<std::uint8_t>("CtrlEnable", c.ctrlEnable);
        // A new object for each case, made after both switches are set. A kept one would remember
        // the controller pages from the case before.
        Jvp1SheetRoutines routines = Routines();
        routines.AddPages();
        EXPECT_EQ(m_log, c.want);
        EXPECT_EQ(routines.ControllerPagesAdded(), c.controllerOn != 0);
    }
}

// Adding and removing both have to be harmless when repeated, so each is called twice and its
// lines are expected once.
TEST_F(Jvp1SheetRoutinesTest, ControllerPagesComeAndGoOnceWithTheTrendsAxis) {
    Jvp1SheetRoutines routines = Routines();
    m_view.trendWindow = true;
    routines.RemoveControllerPages();
    EXPECT_TRUE(m_log.empty()) << "nothing to remove yet";
    routines.AddControllerPages();
    routines.AddControllerPages();
    EXPECT_EQ(m_log, (Log{"add Controller", "add ControllerSettings", "Controller on",
                          "ControllerSettings on", "Trend axis on"}));
    m_log.clear();
    routines.RemoveControllerPages();
    routines.RemoveControllerPages();
    // The controls are switched off while the pages still exist, then the pages are removed, and
    // the axis goes last.
    EXPECT_EQ(m_log, (Log{"Controller off", "ControllerSettings off", "remove Controller",
                          "remove ControllerSettings", "Trend axis off"}));
    m_log.clear();
    // The pages were removed above, so this add does its work again, now without a trend window.
    // Its last line is then the page's and not the axis.
    m_view.trendWindow = false;
    routines.AddControllerPages();
    EXPECT_EQ(m_log.back(), "ControllerSettings on") << "no trend window, no axis";
}

// `result` is 1 when the sheet may leave the mode and 0 when it has to stay. `written` matters
// only where the answer is Yes.
struct Jvp1LeaveCase {
    const char* name;
    bool valid;
    bool modified;
    int answer;  // 0: no question
    bool written;
    int result;
    Log want;
};

TEST_F(Jvp1SheetRoutinesTest, LeavingConfigureAsksWritesOrDropsAndStaysOnFailure) {
    const Log end = {"Configure off", "activate Monitor"};
    // Adds the closing steps to the lists of the cases that leave. Those that stay use a bare
    // list, so a page switched off too early fails them.
    const auto with = [&end](Log head) {
        head.insert(head.end(), end.begin(), end.end());
        return head;
    };
    // The entries are checked before the question, so an invalid page stays without asking even
    // though it was modified. Yes checks them once more before storing, which is why "Configure
    // validate" appears twice in the last two cases.
    const Jvp1LeaveCase cases[] = {
        {"unchanged", true, false, 0, true, 1, with({"Configure validate"})},
        {"invalid entry", false, true, 0, true, 0, {"Configure validate"}},
        {"Cancel", true, true, IDCANCEL, true, 0, {"Configure validate"}},
        {"No drops the changes", true, true, IDNO, true, 1,
         with({"Configure validate", "Configure load"})},
        {"Yes writes", true, true, IDYES, true, 1,
         with({"Configure validate", "Configure validate", "Configure store", "Configure write"})},
        {"Yes with a write not answered stays", true, true, IDYES, false, 0,
         {"Configure validate", "Configure validate", "Configure store", "Configure write"}},
    };
    // Without the option the ControllerConfig page takes no part, and the lists name Configure
    // alone.
    SetBoundValue<std::uint8_t>("CtrlEnable", 0);
    for (const Jvp1LeaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.clear();
        m_configure.valid = c.valid;
        m_configure.modified = c.modified;
        m_configure.written = c.written;
        // An answer is queued only where a question is expected. Otherwise it would wait for the
        // next case and answer that one.
        if (c.answer != 0) {
            m_notifier.QueueAnswer(c.answer);
        }
        const std::size_t boxes = m_notifier.Boxes().size();
        EXPECT_EQ(Routines().LeaveConfigureMode(), c.result);
        EXPECT_EQ(m_log, c.want);
        // An ASSERT because back() below needs at least one box to exist.
        ASSERT_EQ(m_notifier.Boxes().size(), boxes + (c.answer != 0 ? 1 : 0));
        if (c.answer != 0) {
            EXPECT_EQ(m_notifier.Boxes().back().text, kv::rc::ProgramText("sCL5_42"));
        }
    }
    EXPECT_EQ(m_notifier.Unexpected(), 0);
}

TEST_F(Jvp1SheetRoutinesTest, LeavingConfigureTakesTheControllerConfigPageWithTheOption) {
    SetBoundValue<std::uint8_t>("CtrlEnable", 1);
    // Only this page is modified, yet one Yes stores and writes both pages. Configure itself is
    // unmodified for this first leaving.
    m_controllerConfig.modified = true;
    m_notifier.QueueAnswer(IDYES);
    Jvp1SheetRoutines routines = Routines();
    // Needed for the last expected line: "ControllerSettings on" comes only when the controller
    // pages are there, and the test before this one has no such line.
    routines.AddControllerPages();
    m_log.clear();
    EXPECT_EQ(routines.LeaveConfigureMode(), 1);
    // Each stage runs over both pages, Configure first, before the next stage begins. Both are
    // thus checked before either is stored, and both stored before either is written.
    EXPECT_EQ(m_log, (Log{"Configure validate", "ControllerConfig validate", "Configure validate",
                          "ControllerConfig validate", "Configure store", "ControllerConfig store",
                          "Configure write", "ControllerConfig write", "Configure off",
                          "ControllerConfig off", "activate Monitor", "ControllerSettings on"}));
    m_log.clear();
    // No answer is queued, since the failing check has to stop the leaving before the question.
    m_controllerConfig.valid = false;
    EXPECT_EQ(routines.LeaveConfigureMode(), 0) << "a failing controller check stays";
    // A Configure write not taken sends nothing of the Controller Config page, whose stored
    // entries stay a change; the sheet stays in Configure mode.
    m_log.clear();
    m_controllerConfig.valid = true;
    m_configure.modified = true;
    m_configure.written = false;
    // Both pages count as modified by now, but they share one question, so one answer is enough.
    m_notifier.QueueAnswer(IDYES);
    EXPECT_EQ(routines.LeaveConfigureMode(), 0);
    EXPECT_EQ(m_log, (Log{"Configure validate", "ControllerConfig validate", "Configure validate",
                          "ControllerConfig validate", "Configure store", "ControllerConfig store",
                          "Configure write", "ControllerConfig unwritten"}));
}

// ControllerSettings runs opposite to the page being edited: it goes off when a mode is entered
// and on again when it is left.
TEST_F(Jvp1SheetRoutinesTest, EnteringAndLeavingModesSwitchThePagesEditing) {
    SetBoundValue<std::uint8_t>("CtrlEnable", 1);
    Jvp1SheetRoutines routines = Routines();
    routines.AddControllerPages();
    m_log.clear();
    routines.EnterConfigureMode();
    EXPECT_EQ(m_log, (Log{"Configure on", "ControllerConfig on", "ControllerSettings off",
                          "activate Configure"}));
    m_log.clear();
    // Called directly, without leaving Configure first. The entering routines do not check the
    // current mode; the order of modes is the business of OnChangeMode. The Check page is switched
    // together with Calibrate.
    routines.EnterCalibrateMode();
    EXPECT_EQ(m_log, (Log{"Calibrate on", "Check on", "ControllerSettings off",
                          "activate Calibrate"}));
    m_log.clear();
    EXPECT_EQ(routines.LeaveCalibrateMode(), 1);
    EXPECT_EQ(m_log, (Log{"Calibrate validate", "Calibrate off", "activate Monitor",
                          "ControllerSettings on", "Check off"}));
    m_log.clear();
    // The log is not cleared between entering and leaving, so the list below covers both.
    // Diagnostics has no entries, and its leaving starts without a validate line.
    routines.EnterDiagnosticMode();
    EXPECT_EQ(routines.LeaveDiagnosticMode(), 1);
    EXPECT_EQ(m_log, (Log{"Diagnostics on", "activate Diagnostics", "ControllerSettings off",
                          "Diagnostics off", "activate Monitor", "ControllerSettings on"}));
}

// `mode` is the bound "Mode" at the start and `modeAfter` the one expected at the end. `displayed`
// is what the Monitor shows, and `chosen` is the dialog's result.
struct Jvp1ModeCase {
    const char* name;
    int mode;
    int displayed;
    int chosen;
    bool leaveRefused;
    bool deviceRefuses;
    Log want;
    int modeAfter;
};

TEST_F(Jvp1SheetRoutinesTest, TheModeButtonGoesThroughManual) {
    // From a mode other than manual, a new mode is reached in two commands: calibrate from
    // operating goes 3, 4, 6. From manual the first is left out. The page is activated only after
    // the mode was really reached, so a cancelled leave or a refused command ends the list early.
    const Jvp1ModeCase cases[] = {
        {"cancelled", 3, 3, kNoModeChosen, false, false, {}, 3},
        {"manual from operating", 3, 3, 4, false, false, {"manual command", "activate Monitor"}, 4},
        {"manual while manual", 4, 4, 4, false, false, {"activate Monitor"}, 4},
        {"manual while a procedure runs", 4, 56, 4, false, false,
         {"manual command", "activate Monitor"}, 4},
        {"same mode", 5, 5, 5, false, false, {}, 5},
        {"configure from manual", 4, 4, 5, false, false,
         {"configure command", "activate Configure"}, 5},
        {"normal from calibrate", 6, 6, 3, false, false,
         {"manual command", "normal command", "activate Monitor"}, 3},
        {"normal from calibrate, leave cancelled", 6, 6, 3, true, false, {"manual command"}, 6},
        {"diagnostic refused by the device", 4, 4, 7, false, true, {"diagnostic command"}, 4},
        {"calibrate from operating", 3, 3, 6, false, false,
         {"manual command", "calibrate command", "activate Calibrate"}, 6},
    };
    for (const Jvp1ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, because a command in the case before may have changed it.
        m_log.clear();
        *BoundBytes("Mode") = static_cast<std::uint8_t>(c.mode);
        m_monitor.displayed = c.displayed;
        m_monitor.deviceRefuses = c.deviceRefuses;
        // The function refers to this round's case, so it is good only until the round ends. The
        // next round replaces it.
        m_monitor.leave = [&c] { return c.leaveRefused ? 0 : 1; };
        Routines(c.chosen).OnChangeMode();
        EXPECT_EQ(m_log, c.want);
        EXPECT_EQ(*BoundBytes("Mode"), c.modeAfter);
    }
}

TEST(Jvp1SheetTablesTest, ExitQuestionsAndHelpContexts) {
    // Manual has a question of its own, and modes 5 to 7 share another. The rest, down to an
    // unknown 100, give an empty symbol, which means no question.
    const std::pair<int, const char*> questions[] = {{3, ""},        {4, "sCMON1"},
                                                     {5, "sCMON1a"}, {6, "sCMON1a"},
                                                     {7, "sCMON1a"}, {8, ""},
                                                     {100, ""}};
    for (const auto& [mode, symbol] : questions) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(ExitQuestionSymbol(mode), symbol);
    }
    // All ten pages are listed, so a page that lost its help topic would show here.
    const std::pair<Jvp1Page, int> contexts[] = {
        {Jvp1Page::Monitor, 227},    {Jvp1Page::Trend, 288},      {Jvp1Page::Configure, 172},
        {Jvp1Page::Calibrate, 158},  {Jvp1Page::Diagnostics, 198}, {Jvp1Page::Check, 168},
        {Jvp1Page::Status, 277},     {Jvp1Page::Controller, 176},
        {Jvp1Page::ControllerSettings, 180}, {Jvp1Page::ControllerConfig, 174},
    };
    for (const auto& [page, context] : contexts) {
        SCOPED_TRACE(PageName(page));
        EXPECT_EQ(HelpContext(page), context);
    }
}

}  // namespace
}  // namespace kv::jvp::jvp1_sheet_routines_test
