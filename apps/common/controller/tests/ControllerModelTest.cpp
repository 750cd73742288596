/*
 * Drives a ControllerModel between a recording device and a recording view and checks what it
 * shows, what it sends and what it asks of the sheet. The fixture fills the bound variables, turns
 * the controller on and runs OnInitDialog, so a test begins in mode 3 with the timer started. A
 * test then changes variables, calls the model and reads view.shown, the timer log and
 * device.events. Commands and pauses share that one event list, so comparing it whole also checks
 * their order and that nothing else was sent. The logs grow through a test, so loops clear them or
 * count from a remembered size.
 */
#include "controller/ControllerModel.h"

#include <gtest/gtest.h>

#include "ControllerTestDevice.h"

namespace kv::appkit::controller_model_test {

using controller_test::ControllerTestEnvironment;
using controller_test::RecordingControllerDevice;
using Strings = std::vector<std::string>;

// Keeps just the latest display, while the timer and cursor calls are logged in order, so a test
// can check both the final page and the sequence that led to it.
class RecordingControllerView final : public ControllerView {
public:
    void Show(const ControllerDisplay& display) override {
        shown = display;
        ++shows;
    }
    std::string SetpointEntry() override { return entry; }
    void StartTimer() override { timer.push_back("start"); }
    void StopTimer() override { timer.push_back("stop"); }
    void SetWaitCursor(bool on) override { waitCursor.push_back(on); }

    ControllerDisplay shown;
    int shows = 0;
    // The text the model gets when it asks for the setpoint entry; a test sets it before calling
    // OnSetpointKillFocus.
    std::string entry;
    Strings timer;
    std::vector<bool> waitCursor;
};

class ControllerModelTest : public ::testing::Test {
protected:
    // Runs after all members are built, so the model exists already but has shown nothing. The
    // variables must be filled before OnInitDialog, which shows the page from them.
    ControllerModelTest() {
        BoundParameterStore& s = device.Parameters();
        SetBoundByte(s, "Mode", 3);
        SetBoundFloat(s, "SP", 40.0F);
        // Differs from SP, so a test can tell whether the page took the setpoint (40) or the level
        // (42).
        SetBoundFloat(s, "Level", 42.0F);
        SetBoundFloat(s, "Sig", 12.0F);
        SetBoundFloat(s, "FixedSignal", 8.0F);
        SetBoundFloat(s, "LSPLimit", 10.0F);
        SetBoundFloat(s, "USPLimit", 90.0F);
        SetBoundFloat(s, "LAlarm", 5.0F);
        SetBoundFloat(s, "UAlarm", 95.0F);
        SetBoundFloat(s, "Lowerlevel", 0.0F);
        SetBoundFloat(s, "UpperLevel", 100.0F);
        // Two different unit codes, so the ratio test can see which of the two units the page uses
        // for the setpoint.
        SetBoundByte(s, "LevUnits", 44);
        SetBoundByte(s, "SPUnits", 57);
        model.EnableController(true);
        model.OnInitDialog(false);
    }
    BoundParameterStore& Store() { return device.Parameters(); }
    // Returns a reference to the view's one display, which the next Show overwrites. Copy it when
    // values from before a later call are needed.
    const ControllerDisplay& Tick() {
        model.OnTimer();
        return view.shown;
    }

    // Members are built in this order and destroyed in reverse. The environment comes first so
    // that texts, clock and notifier are in place for the others, and the model comes last because
    // it is given the device, the view, the hooks and the address of setpointLevel.
    ControllerTestEnvironment env;
    RecordingControllerDevice device;
    RecordingControllerView view;
    Strings sheetCommands;
    int operatingModeRequests = 0;
    bool modeReached = true;  // what the sheet's change to mode 3 reports
    int monitorManualPosts = 0;
    // The hooks are given by position: sheet command, help topic, a question answered with false,
    // the request for operating mode and the post for manual mode. Sheet and help calls share one
    // list, with help marked by a prefix.
    ControllerPageHooks hooks{
        [this](int c) { sheetCommands.push_back(std::to_string(c)); },
        [this](int t) { sheetCommands.push_back("help " + std::to_string(t)); },
        [] { return false; },
        [this] {
            ++operatingModeRequests;
            return modeReached;
        },
        [this] { ++monitorManualPosts; }};
    // The model writes the setpoint in level units through this pointer, so it has to outlive the
    // model.
    float setpointLevel = 0;
    ControllerModel model{device, view, hooks, ControllerOptions{.setpointLevel = &setpointLevel}};
};

TEST_F(ControllerModelTest, SetUpByModeStartsTheTimer) {
    EXPECT_TRUE(view.shown.modeLampLit);
    EXPECT_EQ(view.shown.modeText, ControllerTestEnvironment::Text("sCTL_3"));
    EXPECT_TRUE(view.shown.scaleAdjustable);
    EXPECT_FALSE(view.shown.outputAdjustable);
    EXPECT_EQ(view.timer, Strings{"start"});
    EXPECT_EQ(view.shown.setpointText, "40.00");

    // A second model on the same device but with its own view and empty hooks. The mode is changed
    // before OnInitDialog, so it starts in manual and the first view's records stay as they were.
    RecordingControllerView manualView;
    SetBoundByte(Store(), "Mode", 4);
    ControllerModel manual(device, manualView, {});
    manual.OnInitDialog(false);
    EXPECT_FALSE(manualView.shown.modeLampLit);
    EXPECT_EQ(manualView.shown.modeText, ControllerTestEnvironment::Text("sCTL_4"));
    EXPECT_TRUE(manualView.shown.outputAdjustable);
    EXPECT_FALSE(manualView.shown.setpointEditable);
}

struct ModeStateCase {
    int mode;
    const char* text;
    bool lamp, output, scale, edit;
};

TEST_F(ControllerModelTest, ModeStateByMode) {
    // Modes 3 and 4 have their own texts; 5 and 0 stand for the rest, which share sCTL_7 with the
    // lamp lit and nothing adjustable.
    const ModeStateCase cases[] = {{3, "sCTL_3", true, false, true, true},
                                   {4, "sCTL_4", false, true, false, false},
                                   {5, "sCTL_7", true, false, false, false},
                                   {0, "sCTL_7", true, false, false, false}};
    for (const ModeStateCase& c : cases) {
        SCOPED_TRACE(c.mode);
        // The mode is passed in while the bound variable stays at 3, so the page must follow the
        // argument.
        model.ShowModeState(c.mode);
        EXPECT_EQ(view.shown.modeText, ControllerTestEnvironment::Text(c.text));
        EXPECT_EQ(view.shown.modeLampLit, c.lamp);
        EXPECT_EQ(view.shown.outputAdjustable, c.output);
        EXPECT_EQ(view.shown.scaleAdjustable, c.scale);
        EXPECT_EQ(view.shown.setpointEditable, c.edit);
    }
}

TEST_F(ControllerModelTest, FixedCurrentLimits) {
    // Both ends of the range 3.8 to 23.0 are accepted. The nearest refused values, 3.79 and 23.01,
    // lie one hundredth outside.
    const std::pair<float, bool> cases[] = {{3.8F, true},  {23.0F, true},  {12.0F, true},
                                            {3.79F, false}, {23.01F, false}, {-1.0F, false}};
    for (const auto& [current, sent] : cases) {
        SCOPED_TRACE(current);
        device.events.clear();
        // A fresh notifier in each pass, so its list holds the boxes of this case alone and the
        // count can be compared with 1.
        kv::platform::ScriptedNotifier notifier;
        model.SetFixedCurrent(current);
        // A current that is sent gives command 40 and then a settling pause of 1000 ms; a refused
        // one must leave no event at all.
        EXPECT_EQ(device.events, (sent ? Strings{"40", "pause 1000"} : Strings{}));
        if (sent) {
            EXPECT_EQ(BoundFloat(Store(), "FixedSignal"), current);
            EXPECT_TRUE(notifier.Boxes().empty());
        } else {
            ASSERT_EQ(notifier.Boxes().size(), 1U);
            EXPECT_EQ(notifier.Boxes()[0].text, ControllerTestEnvironment::Text("sLEV206b"));
        }
    }
}

// One setpoint edit: where it comes from, the value that must end up in SPSet, and the same
// setpoint as the page shows it in level units.
struct SetpointCase {
    const char* name;
    bool fromScale;
    float value;  // level units from the scale, setpoint units typed
    std::uint8_t flags;
    float sent;
    const char* levelText;
};

TEST_F(ControllerModelTest, SetpointIsLimitedAndSentWith191) {
    // Level is setpoint times gain plus bias. The typed 10 therefore shows as 10 * 2 + 1 = 21, and
    // 21 from the scale is sent as (21 - 1) / 2 = 10.
    SetBoundFloat(Store(), "RatioGain", 2.0F);
    SetBoundFloat(Store(), "RatioBias", 1.0F);
    const SetpointCase cases[] = {
        {"typed within the limits", false, 50.0F, 0, 50.0F, "50.00"},
        {"typed below the low limit", false, 2.0F, 0, 10.0F, "10.00"},
        {"typed above the high limit", false, 150.0F, 0, 90.0F, "90.00"},
        {"scale beyond the high limit", true, 99.0F, 0, 90.0F, "90.00"},
        {"scale with ratio control", true, 21.0F, 0x20, 10.0F, "21.00"},
        {"typed with ratio control", false, 10.0F, 0x20, 10.0F, "21.00"},
    };
    for (const SetpointCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Bit 0x20 turns ratio control on. With flags 0 the gain and bias set above are ignored,
        // so a typed 50 shows as 50.00 in level units too.
        SetBoundByte(Store(), "LCFlags", c.flags);
        device.events.clear();
        // Removes the start left by the fixture or the previous pass, so that the comparison below
        // sees this edit alone.
        view.timer.clear();
        if (c.fromScale) {
            model.OnScaleSetpoint(c.value);
        } else {
            view.entry = std::to_string(c.value);
            model.OnSetpointKillFocus();
        }
        EXPECT_EQ(device.events, (Strings{"191", "pause 1000"}));
        EXPECT_EQ(BoundFloat(Store(), "SPSet"), c.sent);
        EXPECT_EQ(view.shown.setpointLevelText, c.levelText);
        // The timer is stopped for the edit and started again afterwards, also when the value was
        // limited.
        EXPECT_EQ(view.timer, (Strings{"stop", "start"}));
        // The program's level setpoint and the pointer on the scale must be the same number.
        EXPECT_EQ(setpointLevel, view.shown.setpointPointer);
    }
}

// With gain and bias both 0, turning level 0 back into a setpoint would be 0 / 0, which gives no
// number to send. The timer must still start again, although no command goes out.
TEST_F(ControllerModelTest, AScaleSetpointWithoutRatioGainIsNotSent) {
    SetBoundByte(Store(), "LCFlags", 0x20);
    SetBoundFloat(Store(), "RatioGain", 0.0F);
    SetBoundFloat(Store(), "RatioBias", 0.0F);
    model.OnScaleSetpoint(0.0F);
    EXPECT_TRUE(device.events.empty());
    // The first start comes from the fixture's OnInitDialog, the stop and second start from this
    // edit.
    EXPECT_EQ(view.timer, (Strings{"start", "stop", "start"}));
}

TEST_F(ControllerModelTest, AFailedSetpointWriteIsShownAndTheTimerRuns) {
    // The next 191 is recorded and then throws KvComError, as a failed server call does. The model
    // has to catch it, show it and start the timer again.
    device.FailNext(191, E_FAIL);
    view.entry = "50";
    model.OnSetpointKillFocus();
    ASSERT_EQ(env.notifier.Boxes().size(), 1U);
    // The mask takes the icon out of the box type, so the check does not depend on the buttons.
    EXPECT_EQ(env.notifier.Boxes()[0].type & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(view.timer.back(), "start");

    // A failure is used up by the command it hits, so it has to be armed again for the second
    // part.
    device.FailNext(191, E_FAIL);
    SetBoundByte(Store(), "Mode", 4);
    // Tracking (0x01) makes Set Local write the level as setpoint before it asks for the mode.
    // With that write failed, the mode must not be requested and the wait cursor must be off
    // again.
    SetBoundByte(Store(), "LCFlags", 0x01);
    model.OnSetLocal();
    EXPECT_EQ(view.waitCursor, (std::vector<bool>{true, false}));
    EXPECT_EQ(operatingModeRequests, 0);
}

// A write the device did not take (refused with a response code, busy, no reply, or the server
// call failed) leaves its bound variable, the setpoint, the program's setpoint level, the page
// and the mode as they were; the box names the command (the server's own text for a failed
// call) and no settling pause follows.
struct NotTakenWriteCase {
    const char* name;
    std::int32_t status;  // 0: the server call fails
    std::int32_t rspWord;
};

const NotTakenWriteCase kNotTakenWriteCases[] = {
    {"refused above the limit", 1, 0x0300},
    {"busy", 1, 0x2000},
    {"no reply", 2, 0},
    {"server call failed", 0, 0},
};

// The four ways a write can start; the switch in the test turns each into a model call.
enum class WriteWay { Typed, Scale, SetLocal, FixedCurrent };
struct NotTakenWritePath {
    const char* name;
    WriteWay way;
    int command;
};

const NotTakenWritePath kNotTakenWritePaths[] = {
    {"typed setpoint", WriteWay::Typed, 191},
    {"scale setpoint", WriteWay::Scale, 191},
    {"Set Local with tracking", WriteWay::SetLocal, 191},
    {"fixed current", WriteWay::FixedCurrent, 40},
};

TEST_F(ControllerModelTest, AWriteNotTakenLeavesTheVariablesAndThePage) {
    for (const NotTakenWritePath& path : kNotTakenWritePaths) {
        for (const NotTakenWriteCase& c : kNotTakenWriteCases) {
            SCOPED_TRACE(std::string(path.name) + ", " + c.name);
            // Set Local does nothing in mode 3, so that path has to start in manual; the others
            // start in mode 3.
            SetBoundByte(Store(), "Mode", path.way == WriteWay::SetLocal ? 4 : 3);
            // Needed by the Set Local path, which sends 191 only because tracking is on.
            SetBoundByte(Store(), "LCFlags", 0x01);
            // 33 and 8 differ from anything the paths would store (50, 60, the level 42, or 12 for
            // the current), so a variable overwritten by mistake is noticed.
            SetBoundFloat(Store(), "SPSet", 33.0F);
            SetBoundFloat(Store(), "FixedSignal", 8.0F);
            model.ShowUnitsAndRanges();
            // A copy, not a reference, because the calls below overwrite view.shown. The tick
            // before it brings the page up to date with the variables just set, so a later
            // difference can only come from the write.
            const ControllerDisplay before = Tick();
            const float levelBefore = setpointLevel;
            const int showsBefore = view.shows;
            device.events.clear();
            // All passes share one notifier, so the boxes of this pass are those beyond this
            // count.
            const std::size_t boxesBefore = env.BoxTexts().size();
            // Status 0 stands for a call that throws; the other cases end with a block carrying
            // the given status and response word.
            if (c.status == 0) {
                device.FailNext(path.command, E_FAIL);
            } else {
                device.RefuseNext(path.command, c.status, c.rspWord);
            }
            view.entry = "50";
            switch (path.way) {
                case WriteWay::Typed:
                    model.OnSetpointKillFocus();
                    break;
                case WriteWay::Scale:
                    model.OnScaleSetpoint(60.0F);
                    break;
                case WriteWay::SetLocal:
                    model.OnSetLocal();
                    break;
                case WriteWay::FixedCurrent:
                    model.SetFixedCurrent(12.0F);
                    break;
            }
            // Exactly one event: a settling pause after the command would make the list longer and
            // fail here.
            EXPECT_EQ(device.events, Strings{std::to_string(path.command)});
            EXPECT_EQ(BoundFloat(Store(), "SPSet"), 33.0F);
            EXPECT_EQ(BoundFloat(Store(), "FixedSignal"), 8.0F);
            EXPECT_EQ(view.shown.setpointText, before.setpointText);
            EXPECT_EQ(view.shown.setpointLevelText, before.setpointLevelText);
            EXPECT_EQ(view.shown.setpointPointer, before.setpointPointer);
            EXPECT_EQ(view.shown.modeText, before.modeText);
            EXPECT_EQ(setpointLevel, levelBefore);
            EXPECT_EQ(operatingModeRequests, 0);
            if (path.way == WriteWay::Typed || path.way == WriteWay::Scale) {
                EXPECT_GT(view.shows, showsBefore);  // the edit shows the setpoint again
            }
            const Strings all = env.BoxTexts();
            const Strings boxes(all.begin() + static_cast<long>(boxesBefore), all.end());
            ASSERT_EQ(boxes.size(), 1U);
            if (c.status == 0) {
                // HartCmd is the text the recording device puts into its KvComError, so the box
                // must carry the server's text and not the list of commands.
                EXPECT_NE(boxes[0].find("HartCmd"), std::string::npos) << boxes[0];
            } else {
                // rfind with position 0 tests for a prefix: the heading, a line break, then the
                // command number and a colon. The reason that follows varies with the case and is
                // not compared.
                EXPECT_EQ(boxes[0].rfind(std::string(controller_test::kTestNotTakenText) + "\r\n" +
                                             std::to_string(path.command) + ": ",
                                         0),
                          0U)
                    << boxes[0];
            }
        }
    }
}

TEST_F(ControllerModelTest, WithoutRatioBothSetpointsAgreeInLevelUnits) {
    SetBoundByte(Store(), "LCFlags", 0x00);
    model.ShowUnitsAndRanges();
    // d and the later ratio refer to the same view.shown, so the checks without ratio must be done
    // before the second Tick.
    const ControllerDisplay& d = Tick();
    EXPECT_EQ(d.setpointText, d.setpointLevelText);
    EXPECT_EQ(d.setpointUnits, d.levelUnits);
    // The subtitle is put together from the text sCTL_5, the level units and a closing bracket.
    EXPECT_EQ(d.scaleSubtitle, ControllerTestEnvironment::Text("sCTL_5") + d.levelUnits + ")");

    SetBoundByte(Store(), "LCFlags", 0x20);
    SetBoundFloat(Store(), "RatioGain", 2.0F);
    SetBoundFloat(Store(), "RatioBias", 1.0F);
    model.ShowUnitsAndRanges();
    const ControllerDisplay& ratio = Tick();
    EXPECT_NE(ratio.setpointUnits, ratio.levelUnits);
    EXPECT_EQ(ratio.setpointText, "40.00");
    // SP 40 in level units with gain 2 and bias 1: 40 * 2 + 1 = 81.
    EXPECT_EQ(ratio.setpointLevelText, "81.00");
}

TEST_F(ControllerModelTest, ScaleRangeFromTheSmallerEnd) {
    // The ends are given in reverse, 80 below and -5 above; the scale must still run from -5 up to
    // 80.
    SetBoundFloat(Store(), "Lowerlevel", 80.0F);
    SetBoundFloat(Store(), "UpperLevel", -5.0F);
    model.ShowUnitsAndRanges();
    EXPECT_EQ(view.shown.scaleLow, -5.0F);
    EXPECT_EQ(view.shown.scaleHigh, 80.0F);
}

TEST_F(ControllerModelTest, ManualWithTrackingFollowsTheLevelOnEveryTick) {
    SetBoundByte(Store(), "Mode", 4);
    // In manual with tracking the shown setpoint is the level itself and not SP, which stays at 40
    // throughout.
    SetBoundByte(Store(), "LCFlags", 0x01);
    for (float level : {42.0F, 55.5F, 12.25F}) {
        SCOPED_TRACE(level);
        SetBoundFloat(Store(), "Level", level);
        const ControllerDisplay& d = Tick();
        EXPECT_EQ(d.setpointPointer, level);
        EXPECT_EQ(d.setpointText, d.levelText);
        EXPECT_EQ(d.manualMarker, 8.0F);  // FixedSignal outside mode 3
    }
    // With tracking off the next tick goes back to SP.
    SetBoundByte(Store(), "LCFlags", 0x00);
    EXPECT_EQ(Tick().setpointText, "40.00");
}

TEST_F(ControllerModelTest, OfflineTheTimerLeavesTheSetpoint) {
    Tick();  // the first tick takes SP in any case
    device.offline = true;
    SetBoundFloat(Store(), "SP", 70.0F);
    // Two other values wait here, 70 in SP and 33.3 in the entry; an offline tick must take
    // neither and keep the 40.00 already shown.
    view.entry = "33.3";
    const ControllerDisplay& d = Tick();
    EXPECT_EQ(d.setpointText, "40.00");
    EXPECT_EQ(d.setpointLevelText, "40.00");
}

struct AlarmCase {
    const char* name;
    std::uint8_t flags;
    float level;
    bool low, high;
    const char* text;  // a symbol, or the blank
};

TEST_F(ControllerModelTest, AlarmLampsAndText) {
    // With flag 0x04 the alarms compare Level minus SP, with SP at 40: 5 gives -35 and is low, 55
    // gives 15 and is high, 45 gives 5 and is within. Without the flag the level itself is
    // compared with -10 and 10.
    SetBoundFloat(Store(), "LAlarm", -10.0F);
    SetBoundFloat(Store(), "UAlarm", 10.0F);
    const AlarmCase cases[] = {
        {"deviation far below", 0x04, 5.0F, true, false, " "},
        {"deviation above by more than UAlarm", 0x04, 55.0F, false, true, "sDev"},
        {"deviation within", 0x04, 45.0F, false, false, " "},
        {"absolute below", 0x00, -11.0F, true, false, "sAbs"},
        {"absolute above", 0x00, 11.0F, false, true, "sAbs"},
        {"absolute within", 0x00, 0.0F, false, false, " "},
    };
    for (const AlarmCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetBoundByte(Store(), "LCFlags", c.flags);
        SetBoundFloat(Store(), "Level", c.level);
        const ControllerDisplay& d = Tick();
        EXPECT_EQ(d.lowAlarm, c.low);
        EXPECT_EQ(d.highAlarm, c.high);
        // A text beginning with s is a symbol to look up in the test library; otherwise it is the
        // blank itself.
        EXPECT_EQ(d.alarmText, c.text[0] == 's' ? ControllerTestEnvironment::Text(c.text) : c.text);
    }
}

TEST_F(ControllerModelTest, OutputPercentOfTheLoopCurrent) {
    // The percentage is (current - 4) / 16 * 100, so 12 mA gives 50.0. It is not limited to
    // 0..100: 2 mA gives -12.5 and 22 mA gives 112.5.
    const std::pair<float, const char*> cases[] = {
        {2.0F, "-12.5"}, {4.0F, "0.0"}, {12.0F, "50.0"}, {20.0F, "100.0"}, {22.0F, "112.5"}};
    for (const auto& [current, text] : cases) {
        SCOPED_TRACE(text);
        SetBoundFloat(Store(), "Sig", current);
        const ControllerDisplay& d = Tick();
        EXPECT_EQ(d.outputText, text);
        EXPECT_EQ(d.output, current);
        EXPECT_EQ(d.manualMarker, current);  // mode 3
    }
}

// Each command is offered in the one mode it can leave: local control from 4, manual from 3. In
// another mode, or with the controller off, both are greyed.
struct MenuCase {
    const char* name;
    bool on;
    int mode;
    bool localGreyed, manualGreyed;
};

TEST_F(ControllerModelTest, MenuGreyingByMode) {
    const MenuCase cases[] = {{"operating", true, 3, true, false},
                              {"manual", true, 4, false, true},
                              {"other mode", true, 5, true, true},
                              {"controller off", false, 3, true, true}};
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set in each pass, as the last case turns the controller off on the shared model.
        model.EnableController(c.on);
        SetBoundByte(Store(), "Mode", static_cast<std::uint8_t>(c.mode));
        const std::vector<CheckMenuItem> items = model.MenuItems(true);
        ASSERT_EQ(items.size(), 8U);
        EXPECT_EQ(items[0], (CheckMenuItem{32830, "sCTL_1", c.localGreyed}));
        EXPECT_EQ(items[1], (CheckMenuItem{32832, "sCL5_11", c.manualGreyed}));
        EXPECT_EQ(items[3].id, 32950);
        EXPECT_EQ(items[6], (CheckMenuItem{32824, "sCL5_28", true}));
        EXPECT_EQ(items[7].id, 32837);
    }
}

TEST_F(ControllerModelTest, SetLocalWithTrackingWritesTheLevelFirst) {
    SetBoundByte(Store(), "Mode", 4);
    // Tracking (0x01) and ratio control (0x20) together: the level is turned back into a setpoint
    // before it is sent, (42 - 2) / 2 = 20.
    SetBoundByte(Store(), "LCFlags", 0x21);
    SetBoundFloat(Store(), "RatioGain", 2.0F);
    SetBoundFloat(Store(), "RatioBias", 2.0F);
    SetBoundFloat(Store(), "Level", 42.0F);
    model.RunCommand(kCmdSetLocal);
    EXPECT_EQ(device.events, (Strings{"191", "pause 1000"}));
    EXPECT_EQ(BoundFloat(Store(), "SPSet"), 20.0F);
    EXPECT_EQ(operatingModeRequests, 1);
    // The bound Mode is still 4, because the test's hook changes nothing; the page shows local
    // control on the strength of the hook's answer.
    EXPECT_TRUE(view.shown.modeLampLit);
    EXPECT_TRUE(view.shown.scaleAdjustable);

    // Set by hand for the same reason. In mode 3 the command must neither write nor ask again.
    SetBoundByte(Store(), "Mode", 3);  // already local: nothing
    device.events.clear();
    model.RunCommand(kCmdSetLocal);
    EXPECT_TRUE(device.events.empty());
    EXPECT_EQ(operatingModeRequests, 1);
}

TEST_F(ControllerModelTest, SetLocalShowsLocalControlOnlyWhenTheDeviceTookTheMode) {
    SetBoundByte(Store(), "Mode", 4);
    // The fixture left the page showing mode 3. Without this call the checks for an unlit lamp
    // would fail even if Set Local left the page alone.
    model.ShowModeState(4);
    modeReached = false;  // the device stayed in manual
    model.RunCommand(kCmdSetLocal);
    EXPECT_EQ(operatingModeRequests, 1);
    EXPECT_FALSE(view.shown.modeLampLit);
    EXPECT_EQ(view.shown.modeText, ControllerTestEnvironment::Text("sCTL_4"));
    EXPECT_TRUE(view.shown.outputAdjustable);
    EXPECT_FALSE(view.shown.setpointEditable);
    EXPECT_EQ(view.waitCursor, (std::vector<bool>{true, false}));
}

TEST_F(ControllerModelTest, SetLocalWithTrackingAndNoRatioGainSendsNoSetpointAndKeepsTheMode) {
    SetBoundByte(Store(), "Mode", 4);
    model.ShowModeState(4);
    SetBoundByte(Store(), "LCFlags", 0x21);
    SetBoundFloat(Store(), "RatioGain", 0.0F);
    std::size_t boxes = 0;
    for (const float level : {42.0F, 0.0F}) {  // x / 0 and 0 / 0
        SCOPED_TRACE(level);
        SetBoundFloat(Store(), "Level", level);
        model.RunCommand(kCmdSetLocal);
        EXPECT_TRUE(device.events.empty());
        EXPECT_EQ(operatingModeRequests, 0);
        // Each attempt must add exactly one box, so the expected total grows with the passes.
        EXPECT_EQ(env.BoxTexts().size(), ++boxes);
        EXPECT_FALSE(view.shown.modeLampLit);
    }
}

TEST_F(ControllerModelTest, SetManualStartsTheFixedOutputAtThePresentCurrent) {
    SetBoundFloat(Store(), "Sig", 13.5F);
    model.RunCommand(kCmdSetManual);
    EXPECT_EQ(monitorManualPosts, 1);
    // The fixed output takes over the present loop current, so the change to manual starts at 13.5
    // instead of the old 8.
    EXPECT_EQ(BoundFloat(Store(), "FixedSignal"), 13.5F);
    EXPECT_TRUE(view.shown.outputAdjustable);
    EXPECT_FALSE(view.shown.setpointEditable);
    // The model itself sends no command here; the change to manual goes through the hook.
    EXPECT_TRUE(device.events.empty());

    SetBoundByte(Store(), "Mode", 4);  // not in mode 3: nothing
    model.RunCommand(kCmdSetManual);
    EXPECT_EQ(monitorManualPosts, 1);
}

TEST_F(ControllerModelTest, OtherCommandsGoToTheSheetAndHelpToItsTopic) {
    model.RunCommand(32950);
    model.RunCommand(32837);
    // A command the page does not handle reaches the sheet with its number unchanged, while 32837
    // becomes a help request for topic 34.
    EXPECT_EQ(sheetCommands, (Strings{"32950", "help 34"}));
}

TEST_F(ControllerModelTest, NothingWhenTheOfflineStartFailed) {
    RecordingControllerView otherView;
    // Given empty hooks, and told by OnInitDialog(true) that the offline start failed. From then
    // on its calls must not reach the view.
    ControllerModel other(device, otherView, {});
    other.OnInitDialog(true);
    other.ShowModeState(3);
    other.ShowUnitsAndRanges();
    EXPECT_EQ(otherView.shows, 0);
    EXPECT_TRUE(otherView.timer.empty());
}

TEST_F(ControllerModelTest, IdentityOfTheDevice) {
    // Five bytes: the four characters and the closing null, which ends the text within the nine
    // byte variable.
    std::memcpy(Store().Address("Tag"), "LT-7", 5);
    const std::uint32_t assembly = 123456;
    // The number is stored as four raw bytes in the machine's own order and must come out as
    // decimal text.
    std::memcpy(Store().Address("AssyNumber"), &assembly, 4);
    model.ShowIdentity();
    EXPECT_EQ(view.shown.identity.tag, "LT-7");
    EXPECT_EQ(view.shown.identity.assembly, "123456");
}

}  // namespace kv::appkit::controller_model_test
