/*
 * Runs the Monitor's mode, setpoint, data file and wizard commands and checks what they leave
 * behind: the command numbers on the wire, the mode shown, the calls made to the sheet and the
 * message boxes raised. Except for the offline test, which builds the same objects itself without
 * starting a line, the tests go through WithMonitor, which starts a simulated device, builds the
 * model and its commands, clears the start-up traffic and hands both to the test's body. Answers
 * to boxes must be queued before the command that asks. The tables of cases keep one row per
 * command or value, so a changed command number is corrected in its row.
 */
#include "monitor/Jvp1MonitorCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Jvp1MonitorFixture.h"
#include "dialogs/Jvp1ModeChoices.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/Jvp1MonitorModel.h"
#include "sheet/Jvp1SheetRoutines.h"

namespace kv::jvp::monitor_commands_test {
namespace {

// The read that confirms a mode change: it is repeated until the device reports the mode asked
// for, or until kModeReads tries are used up. Commands() folds a run of them into one, so the
// expected lists hold it once however many reads a run needed.
constexpr int kCmdReadMode = 249;
// "ConfigFlags1" bit 6: bumpless transfer to Normal mode.
constexpr std::uint8_t kBumpless = 0x40;

// Looks the text up when it is called, so expected boxes are named by symbol and follow the text
// library loaded at that moment. The copy into a std::string lets the result be compared with the
// recorded BoxTexts().
std::string Rc(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

// The sheet's tabs and the Configure page, recorded: enough for the sheet's leave and enter
// routines that the mode commands call.
class SheetFake final : public Jvp1SheetView, public EditPageHooks {
public:
    std::vector<std::string> log;
    // Decides whether leaving Configure mode asks about saving: set, the sheet raises its
    // question; left false, the mode changes without a box.
    bool modified = false;

    // Calls that the tests do not check leave no entry, as with RefreshValues below. The log is
    // compared whole, so an extra line would fail the comparison.
    void AddPage(Jvp1Page /*page*/) override {}
    void RemovePage(Jvp1Page /*page*/) override {}
    void ActivatePage(Jvp1Page page) override {
        log.push_back("activate " + std::to_string(static_cast<int>(page)));
    }
    bool TrendWindowExists() const override { return false; }
    // Entries pass here and WriteToDevice reports success, so the fake does not stop the sheet
    // from being left; when a test stays in Configure mode, the queued answer is the reason.
    bool ValidateEntries() override { return true; }
    bool IsModified() const override { return modified; }
    void StoreVariables() override { log.push_back("store"); }
    bool WriteToDevice() override {
        log.push_back("write");
        return true;
    }
    void LoadDeviceValues() override { log.push_back("load"); }
    void ReadDeviceValues() override { log.push_back("read"); }
    void EnableControls(bool enable) override { log.push_back(enable ? "edit on" : "edit off"); }
    void RefreshValues() override {}
    void MarkUnwritten() override { log.push_back("unwritten"); }
};

enum class Command { Normal, Manual, Configure, Calibrate, Diagnostic };

// Lets the case tables name a command as data. Manual's result is dropped because those tables
// judge by the wire and the display; tests that need its 1 (done) or 0 (given up) call
// OnSetManualMode themselves. The switch has no default, so a compiler that checks enum switches
// can report a Command left out of it.
void RunMode(Jvp1MonitorCommands& commands, Command command) {
    switch (command) {
        case Command::Normal:
            commands.OnSetNormalMode();
            break;
        case Command::Manual:
            (void)commands.OnSetManualMode();
            break;
        case Command::Configure:
            commands.OnSetConfigureMode();
            break;
        case Command::Calibrate:
            commands.OnSetCalibrateMode();
            break;
        case Command::Diagnostic:
            commands.OnSetDiagnosticMode();
            break;
    }
}

// An ASSERT that fails inside a body returns from that lambda alone, so the checks written after
// WithMonitor still run and may report follow-on failures.
class Jvp1MonitorCommandsTest : public test::Jvp1MonitorLine {
protected:
    // Starts the Monitor on the line (device in `mode`), then runs `body` with its commands.
    void WithMonitor(std::uint8_t mode,
                     const std::function<void(Jvp1MonitorModel&, Jvp1MonitorCommands&)>& body,
                     kv::hartsim::JvpOptions options = {}) {
        // Overwrites the mode in the options passed in, so a caller uses them for the other
        // settings, such as deviceFailure.
        options.mode = mode;
        StartLine(options);
        // The objects are locals of this callback, built in order of need: the routines take the
        // pages, the view gets both before the model is built on it, and the commands take the
        // model.
        RunStartup([&] {
            Jvp1PageSet pages;
            pages.configure = &m_sheet;
            m_view.pages = pages;
            Jvp1SheetRoutines routines(pages, m_sheet, {});
            m_view.routines = &routines;
            Jvp1MonitorModel model(m_view);
            Jvp1MonitorCommands commands(model, m_view);
            ASSERT_TRUE(model.OnInitDialog());
            model.ShowMode(model.DisplayedMode());  // as the first tick does
            // Start-up has traffic of its own; with it dropped, the first entry of Commands() is
            // the first thing the body sent.
            ClearWire();
            body(model, commands);
            // The routines end with this callback while m_view belongs to the fixture, so the
            // pointer is taken back before the object it names is gone.
            m_view.routines = nullptr;
        });
    }

    // Bumpless transfer configured (ConfigFlags1 bit 6) in the device and the program.
    void ConfigureBumpless() {
        Device([](kv::hartsim::JvpModel& device) {
            // Replaces the whole byte and not just bit 6: 0x40 leaves the other flags, such as
            // 0x02, at zero. Neither this nor the program's copy below goes over the wire, so a
            // body can call ConfigureBumpless and still expect 153 as its first command.
            device.Table().SetBytes("ConfigFlags1", std::span<const std::uint8_t>(&kBumpless, 1));
        });
        SetBoundValue<std::uint8_t>("ConfigFlags1", kBumpless);
    }

    // Held by the fixture so that a body can set modified and read the log. gtest builds a new
    // fixture for each test, so the log starts empty.
    SheetFake m_sheet;
};

// One mode change and the wire it must produce: the two lists are joined around a single 249. The
// boxes are kept as symbols because the table is built before main runs, while their texts are
// looked up when the test compares them.
struct ModeCase {
    const char* name;
    std::uint8_t from;
    Command command;
    std::vector<int> commandsBeforeReads;  // then reads of 249 until the mode
    std::vector<int> commandsAfterReads;
    int displayed;
    std::vector<std::string> boxes;  // symbols
};

class MonitorModeCommandTest : public Jvp1MonitorCommandsTest,
                               public ::testing::WithParamInterface<ModeCase> {};

TEST_P(MonitorModeCommandTest, TheCommandIsConfirmedByTheModeRead) {
    const ModeCase& c = GetParam();
    // One OK for each box the case expects, queued ahead because the box comes up inside the
    // command. A case without boxes queues nothing.
    for (std::size_t i = 0; i < c.boxes.size(); ++i) {
        m_notifier.QueueAnswer(IDOK);
    }
    WithMonitor(c.from, [&](Jvp1MonitorModel& model, Jvp1MonitorCommands& commands) {
        RunMode(commands, c.command);
        const std::vector<int> seen = Commands();
        std::vector<int> want = c.commandsBeforeReads;
        want.push_back(kCmdReadMode);
        want.insert(want.end(), c.commandsAfterReads.begin(), c.commandsAfterReads.end());
        // Consecutive reads of the mode merge into one.
        EXPECT_EQ(seen, want);
        EXPECT_EQ(model.DisplayedMode(), c.displayed);
        // The display and the bound Mode are separate records, and a confirmed change must leave
        // both at the same value.
        EXPECT_EQ(BoundValue<std::uint8_t>("Mode"), c.displayed);
    });
    std::vector<std::string> want;
    for (const std::string& symbol : c.boxes) {
        want.push_back(Rc(symbol.c_str()));
    }
    EXPECT_EQ(BoxTexts(), want);
}

// The rows start from Manual, except the one that chooses Manual, since choosing the mode already
// shown sends nothing. That row starts in Normal, where sNOR1 is asked first; its wire is 135,
// 249, 3, 156, so 3 and 156 go out only after the read has confirmed Manual.
const ModeCase kModeCases[] = {
    {"NormalFromManual", 4, Command::Normal, {153}, {}, 3, {}},
    {"ManualFromNormal", 3, Command::Manual, {135}, {3, 156}, 4, {"sNOR1"}},
    {"ConfigureFromManual", 4, Command::Configure, {150}, {}, 5, {}},
    {"CalibrateFromManual", 4, Command::Calibrate, {151}, {}, 6, {}},
    {"DiagnosticFromManual", 4, Command::Diagnostic, {152}, {}, 7, {}},
};

// The case name becomes part of the test's name. gtest takes letters, digits and underscores there
// and needs each name to be unique in the suite, so new rows must keep to that.
INSTANTIATE_TEST_SUITE_P(Modes, MonitorModeCommandTest, ::testing::ValuesIn(kModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct SameModeCase {
    const char* name;
    std::uint8_t mode;
    Command command;
};

class MonitorSameModeTest : public Jvp1MonitorCommandsTest,
                            public ::testing::WithParamInterface<SameModeCase> {};

// Choosing the mode already shown sends nothing.
TEST_P(MonitorSameModeTest, TheModeShownSendsNothing) {
    const SameModeCase& c = GetParam();
    WithMonitor(c.mode, [&](Jvp1MonitorModel& model, Jvp1MonitorCommands& commands) {
        // A device started in mode 5, 6 or 7 has its command run once before the comparison, and
        // clearing the wire then leaves an empty record for the repeat. Modes 3 and 4 are compared
        // straight from start-up.
        if (c.mode != kModeOperating && c.mode != kModeManual) {
            RunMode(commands, c.command);  // the command the start posted
            ClearWire();
        }
        RunMode(commands, c.command);
        EXPECT_TRUE(Commands().empty());
        EXPECT_EQ(model.DisplayedMode(), c.mode);
    });
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

const SameModeCase kSameModeCases[] = {
    {"Normal", 3, Command::Normal},         {"Manual", 4, Command::Manual},
    {"Configure", 5, Command::Configure},   {"Calibrate", 6, Command::Calibrate},
    {"Diagnostic", 7, Command::Diagnostic},
};

INSTANTIATE_TEST_SUITE_P(Modes, MonitorSameModeTest, ::testing::ValuesIn(kSameModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The question comes before anything is sent, so Cancel leaves nothing to undo: the result is 0,
// the wire stays empty and Normal is still shown.
TEST_F(Jvp1MonitorCommandsTest, ManualDeclinedInNormalSendsNothing) {
    m_notifier.QueueAnswer(IDCANCEL);
    WithMonitor(3, [&](Jvp1MonitorModel& model, Jvp1MonitorCommands& commands) {
        EXPECT_EQ(commands.OnSetManualMode(), 0);
        EXPECT_TRUE(Commands().empty());
        EXPECT_EQ(model.DisplayedMode(), kModeOperating);
    });
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Rc("sNOR1")});
}

// Cancel in the sheet's save question keeps the device in Configure mode.
TEST_F(Jvp1MonitorCommandsTest, ManualFromConfigureWithCancelReturnsZero) {
    m_notifier.QueueAnswer(IDCANCEL);
    WithMonitor(4, [&](Jvp1MonitorModel& model, Jvp1MonitorCommands& commands) {
        commands.OnSetConfigureMode();
        ASSERT_EQ(model.DisplayedMode(), kModeConfigure);
        // Set once Configure mode is entered, as an edit would be. With modified false there would
        // be no save question for the queued Cancel to answer.
        m_sheet.modified = true;
        ClearWire();
        EXPECT_EQ(commands.OnSetManualMode(), 0);
        EXPECT_TRUE(Commands().empty());
        EXPECT_EQ(model.DisplayedMode(), kModeConfigure);
        EXPECT_EQ(BoundValue<std::uint8_t>("Mode"), kModeConfigure);
    });
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Rc("sCL5_42")});
}

// Leaving Configure mode writes the page's changes, then Manual holds the valve.
TEST_F(Jvp1MonitorCommandsTest, ManualFromConfigureWritesTheChanges) {
    m_notifier.QueueAnswer(IDYES);
    WithMonitor(4, [&](Jvp1MonitorModel& model, Jvp1MonitorCommands& commands) {
        commands.OnSetConfigureMode();
        m_sheet.modified = true;
        // Drops what entering Configure mode recorded, so that the comparison below sees just the
        // calls made on the way out.
        m_sheet.log.clear();
        ClearWire();
        EXPECT_EQ(commands.OnSetManualMode(), 1);
        // The page's write does not show here, because the fake's WriteToDevice records a line and
        // sends nothing. Its place is fixed by the sheet's log instead: store before write, then
        // editing off and page 0 activated.
        EXPECT_EQ(Commands(), (std::vector<int>{135, kCmdReadMode, 3, 156}));
        EXPECT_EQ(model.DisplayedMode(), kModeManual);
        EXPECT_EQ(m_sheet.log,
                  (std::vector<std::string>{"store", "write", "edit off", "activate 0"}));
    });
}

// The command number that goes out and the symbol of the box raised when the reads give up.
// Configure and Calibrate share one text, so the box alone does not tell these two apart; the
// number does.
struct RefusedCase {
    const char* name;
    Command command;
    int sent;
    const char* text;
};

// The reads are counted with their retries: the device gets the server's default slave
// time-out, so that a loaded machine's slow reply is not taken for a lost one and tried again.
class MonitorRefusedModeTest : public Jvp1MonitorCommandsTest,
                               public ::testing::WithParamInterface<RefusedCase> {
protected:
    // Runs after the base constructor, which wrote 5000, so 10000 is in force when WithMonitor
    // starts the line. The base's value comes to 250 ms of real time at clock factor 2, and this
    // one to 500 ms.
    MonitorRefusedModeTest() { WriteSetting("HART", "STO", "10000"); }
};

// A device that does not take the mode (one in its own failure state takes none): the command,
// 20 reads of the mode, the command's text, the display unchanged.
TEST_P(MonitorRefusedModeTest, ARefusedModeIsReadTwentyTimes) {
    const RefusedCase& c = GetParam();
    kv::hartsim::JvpOptions options;
    // With this set the device refuses the command but still answers the mode reads with 8, so the
    // wait ends by its count of reads and not by a match.
    options.deviceFailure = true;
    WithMonitor(
        8,
        [&](Jvp1MonitorModel& model, Jvp1MonitorCommands& commands) {
            RunMode(commands, c.command);
            const std::vector<int> seen = Commands(false);
            // Commands(false) keeps repeated reads apart so that they can be counted. The list
            // must hold something before front() is used, as that call is undefined on an empty
            // vector.
            ASSERT_FALSE(seen.empty());
            EXPECT_EQ(seen.front(), c.sent);
            EXPECT_EQ(std::count(seen.begin(), seen.end(), kCmdReadMode), kModeReads);
            // The command (with the server's retries of the refusal), then only the reads.
            EXPECT_EQ(Commands(), (std::vector<int>{c.sent, kCmdReadMode}));
            EXPECT_EQ(model.DisplayedMode(), kModeFailure);
        },
        options);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Rc(c.text)});
}

const RefusedCase kRefusedCases[] = {
    {"Normal", Command::Normal, 153, "sCL5_36"},
    {"Manual", Command::Manual, 135, "sCL5_40"},
    {"Configure", Command::Configure, 150, "sCL5_39"},
    {"Calibrate", Command::Calibrate, 151, "sCL5_39"},
    {"Diagnostic", Command::Diagnostic, 152, "sCL5_37"},
};

INSTANTIATE_TEST_SUITE_P(Modes, MonitorRefusedModeTest, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Manual while the transfer runs stops the device's procedure first, then holds the valve.
TEST_F(Jvp1MonitorCommandsTest, ManualDuringTheTransferStopsItFirst) {
    m_notifier.QueueAnswer(IDOK);
    WithMonitor(4, [&](Jvp1MonitorModel& model, Jvp1MonitorCommands& commands) {
        ConfigureBumpless();
        commands.OnSetNormalMode();
        ASSERT_EQ(model.DisplayedMode(), kDisplayedProcedure);
        ClearWire();
        EXPECT_EQ(commands.OnSetManualMode(), 1);
        // 253 goes out before 135, and one queued answer is enough: the box is the transfer's
        // sQ1MON7, and the sNOR1 question asked in Normal does not come up.
        EXPECT_EQ(Commands(), (std::vector<int>{253, 135, kCmdReadMode, 3, 156}));
        EXPECT_EQ(model.DisplayedMode(), kModeManual);
        EXPECT_EQ(BoundValue<std::uint8_t>("Mode"), kModeManual);
    });
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Rc("sQ1MON7")});
}

// Bumpless transfer: Normal shows the procedure state and its message instead of waiting; the
// poll shows Normal once the device reports it; Cancel Transfer stops it in Manual.
TEST_F(Jvp1MonitorCommandsTest, BumplessTransferAndCancel) {
    m_notifier.QueueAnswer(IDOK);
    WithMonitor(4, [&](Jvp1MonitorModel& model, Jvp1MonitorCommands& commands) {
        ConfigureBumpless();
        commands.OnSetNormalMode();
        EXPECT_EQ(Commands(), std::vector<int>{153});
        EXPECT_EQ(model.DisplayedMode(), kDisplayedProcedure);
        EXPECT_FALSE(m_view.scaleDrag);
        EXPECT_EQ(m_view.modeTexts.back(), Rc("sQ1MON5"));
        ClearWire();
        commands.OnCancelTransfer();
        // After 253 the mode is read and not assumed, so Manual is shown because the device
        // reports it.
        EXPECT_EQ(Commands(), (std::vector<int>{253, kCmdReadMode}));
        EXPECT_EQ(model.DisplayedMode(), kModeManual);
    });
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Rc("sQ1MON7")});
}

TEST_F(Jvp1MonitorCommandsTest, TheTransferEndsInNormalThroughThePoll) {
    m_notifier.QueueAnswer(IDOK);
    WithMonitor(4, [&](Jvp1MonitorModel& model, Jvp1MonitorCommands& commands) {
        ConfigureBumpless();
        commands.OnSetNormalMode();
        ASSERT_EQ(model.DisplayedMode(), kDisplayedProcedure);
        // The transfer takes 5 s of the device's time; the poll watches it.
        for (int i = 0; i < 60 && model.DisplayedMode() == kDisplayedProcedure; ++i) {
            Tick(model);
        }
        EXPECT_EQ(model.DisplayedMode(), kModeOperating);
    });
}

TEST_F(Jvp1MonitorCommandsTest, ResetReadsTheModeAgain) {
    WithMonitor(3, [&](Jvp1MonitorModel& model, Jvp1MonitorCommands& commands) {
        commands.OnReset();
        // The 249 after 42 is the proof that the mode was asked for again. The display alone could
        // not tell, as it showed Normal before the reset too.
        EXPECT_EQ(Commands(), (std::vector<int>{42, kCmdReadMode}));
        EXPECT_EQ(model.DisplayedMode(), kModeOperating);
    });
}

struct SetpointCase {
    const char* name;
    float value;
    bool sent;
};

class MonitorSetpointTest : public Jvp1MonitorCommandsTest,
                            public ::testing::WithParamInterface<SetpointCase> {};

TEST_P(MonitorSetpointTest, TheScaleSetpointIsSentWithinItsRange) {
    const SetpointCase& c = GetParam();
    WithMonitor(4, [&](Jvp1MonitorModel& /*model*/, Jvp1MonitorCommands& commands) {
        commands.OnScaleSetpoint(c.value);
        // An accepted value sends 156 alone, with no mode read after it, and must arrive in the
        // simulated device's own table (m_model, not the Monitor's model). A refused one sends
        // nothing and raises sQ1MON8.
        EXPECT_EQ(Commands(), c.sent ? std::vector<int>{156} : std::vector<int>{});
        if (c.sent) {
            EXPECT_FLOAT_EQ(m_model->Table().Float("ManualPos"), c.value);
        }
    });
    EXPECT_EQ(BoxTexts(),
              c.sent ? std::vector<std::string>{} : std::vector<std::string>{Rc("sQ1MON8")});
}

// Both ends belong to the range: -20.0 and 180.0 go out, -20.1 and 180.1 do not. The last row
// covers a trap in range checks: comparisons with NaN are false, so a test written as "below the
// low end or above the high end" would let it through.
const SetpointCase kSetpointCases[] = {
    {"Lowest", -20.0F, true},
    {"Highest", 180.0F, true},
    {"Inside", 42.5F, true},
    {"AboveTheRange", 180.1F, false},
    {"BelowTheRange", -20.1F, false},
    {"NotANumber", std::numeric_limits<float>::quiet_NaN(), false},
};

INSTANTIATE_TEST_SUITE_P(Values, MonitorSetpointTest, ::testing::ValuesIn(kSetpointCases),
                         [](const auto& info) { return std::string(info.param.name); });

// SetServices is not called here, so the three commands have nothing to hand their work to. Each
// raises a box, and the wizard must not be left marked as running.
TEST_F(Jvp1MonitorCommandsTest, DataFilesAndWizardAreNotAvailableYet) {
    WithMonitor(4, [&](Jvp1MonitorModel& /*model*/, Jvp1MonitorCommands& commands) {
        commands.OnSaveJVPData();
        commands.OnRestoreJVPData();
        commands.OnSetupWizard();
        EXPECT_TRUE(Commands().empty());
        EXPECT_FALSE(commands.WizardRunning());
    });
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 3U);
    for (const std::string& box : boxes) {
        EXPECT_NE(box.find("not available yet"), std::string::npos) << box;
    }
}

// A page the sheet switches and refreshes, recorded.
class PageFake final : public PageHooks {
public:
    std::vector<std::string> log;
    void EnableControls(bool enable) override { log.push_back(enable ? "on" : "off"); }
    void RefreshValues() override { log.push_back("refresh"); }
    void LoadDeviceValues() override { log.push_back("load"); }
};

// After the file's values were written to the device, the edit pages and Controller Settings
// load them (entries typed before are dropped); the Controller page refreshes.
TEST_F(Jvp1MonitorCommandsTest, ARestoreLoadsTheRestoredValuesIntoThePages) {
    WithMonitor(4, [&](Jvp1MonitorModel& /*model*/, Jvp1MonitorCommands& commands) {
        PageFake controller;
        PageFake settings;
        // Added after the commands were built, so the restore has to ask the view for its pages
        // when it runs; a page set kept from construction would miss these two.
        m_view.pages.controller = &controller;
        m_view.pages.controllerSettings = &settings;
        std::vector<std::string> steps;
        Jvp1MonitorServices services;
        services.loadDeviceDataFile = [&] {
            steps.push_back("file");
            return true;
        };
        // Reached because the file step returned true; the steps list below fixes the order of the
        // two.
        services.writeDeviceDataToDevice = [&] { steps.push_back("device"); };
        commands.SetServices(services);
        m_sheet.log.clear();
        m_notifier.QueueAnswer(IDOK);
        m_notifier.QueueAnswer(IDOK);
        commands.OnRestoreJVPData();
        EXPECT_EQ(steps, (std::vector<std::string>{"file", "device"}));
        EXPECT_EQ(settings.log, std::vector<std::string>{"load"});
        EXPECT_EQ(controller.log, std::vector<std::string>{"refresh"});
        EXPECT_EQ(m_sheet.log, std::vector<std::string>{"load"});
    });
}

// The wizard's steps over the services: the mode follow is suspended while it runs, the pages
// are refreshed and the mode is read again afterwards.
TEST_F(Jvp1MonitorCommandsTest, TheSetupWizardSuspendsTheModeFollow) {
    WithMonitor(4, [&](Jvp1MonitorModel& model, Jvp1MonitorCommands& commands) {
        std::vector<std::string> steps;
        Jvp1MonitorServices services;
        services.setupWizard = [&] {
            // The nested start is made while the first is still running. If it were let through,
            // it would call this lambda again without end; a single "wizard" in the steps shows
            // that it was not.
            steps.push_back("wizard");
            commands.OnSetupWizard();  // a second start while one runs does nothing
            return true;
        };
        services.setupProgress = [&] { steps.push_back("runner"); };
        commands.SetServices(services);
        commands.OnSetupWizard();
        EXPECT_EQ(steps, (std::vector<std::string>{"wizard", "runner"}));
        // Both services are lambdas that send nothing, so the mode read made after the wizard is
        // the whole traffic.
        EXPECT_EQ(Commands(), std::vector<int>{kCmdReadMode});
        EXPECT_FALSE(commands.WizardRunning());
        EXPECT_EQ(model.DisplayedMode(), kModeManual);
    });
}

// Offline every mode command succeeds at its first read; Full Open and Full Closed move the
// shown position.
TEST_F(Jvp1MonitorCommandsTest, OfflineEveryModeSucceedsAtOnce) {
    RunStartup(
        [&] {
            // No device is there to identify itself, so the identity values are set by hand before
            // the model is built.
            SetBoundValue<std::uint8_t>("MfgID", 101);
            SetBoundValue<std::uint8_t>("DeviceType", 200);
            Jvp1PageSet pages;
            pages.configure = &m_sheet;
            m_view.pages = pages;
            Jvp1SheetRoutines routines(pages, m_sheet, {});
            m_view.routines = &routines;
            Jvp1MonitorModel model(m_view);
            Jvp1MonitorCommands commands(model, m_view);
            ASSERT_TRUE(model.OnInitDialog());
            model.ShowMode(model.DisplayedMode());
            EXPECT_EQ(model.DisplayedMode(), kModeManual);
            // Each special mode is left through Manual, and Normal comes last because Manual
            // chosen from Normal would raise sNOR1, for which no answer is queued. Leaving
            // Configure asks nothing since modified is still false. That is why the test can end
            // by expecting no boxes.
            for (const auto& [command, mode] :
                 std::vector<std::pair<Command, int>>{{Command::Configure, 5},
                                                      {Command::Manual, 4},
                                                      {Command::Calibrate, 6},
                                                      {Command::Manual, 4},
                                                      {Command::Diagnostic, 7},
                                                      {Command::Manual, 4},
                                                      {Command::Normal, 3}}) {
                RunMode(commands, command);
                EXPECT_EQ(model.DisplayedMode(), mode);
            }
            // Called in Normal, where the menu grays both items: the commands are run directly, so
            // the menu's rules do not apply here.
            commands.OnFullOpen();
            EXPECT_FLOAT_EQ(BoundValue<float>("Pos"), 100.0F);
            commands.OnFullClosed();
            EXPECT_FLOAT_EQ(BoundValue<float>("ManualPos"), 0.0F);
            m_view.routines = nullptr;
        },
        "-p000001200P");
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

}  // namespace
}  // namespace kv::jvp::monitor_commands_test
