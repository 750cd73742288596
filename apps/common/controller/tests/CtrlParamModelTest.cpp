/*
 * Runs a CtrlParamModel against a recording device and a view whose controls are a plain struct,
 * and checks the checks, the conversions and the writes of the parameter page. Apply is the main
 * path: confirm, walk to configuration mode, send 185, 187 and 189, walk back, and put back the
 * entries of writes that failed. Answers to boxes and replies to mode reads are queues, so a test
 * must fill them in the order they are used before it calls the model. CtrlParamWriteTest adds a
 * conversion and typed entries, so that values kept and values put back can be told apart.
 */
#include "controller/CtrlParamModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "ControllerTestDevice.h"

namespace kv::appkit::ctrl_param_model_test {

using controller_test::ControllerTestEnvironment;
using controller_test::RecordingControllerDevice;
using Strings = std::vector<std::string>;

// Stands for the page: controls holds what the user sees and types. The model overwrites it
// through FieldsToControls and reads it back through ControlsToFields, so a test types by changing
// it after the model has filled it.
class RecordingCtrlParamView final : public CtrlParamView {
public:
    bool ControlsToFields(CtrlParamFields& fields) override {
        fields = controls;
        return exchangeOk;
    }
    void FieldsToControls(const CtrlParamFields& fields) override { controls = fields; }
    void ShowIdentity(const ControllerIdentity& shown) override { identity = shown; }
    void EnableEditing(bool on) override { editing.push_back(on); }
    void SetWaitCursor(bool on) override { waitCursor.push_back(on); }

    CtrlParamFields controls;
    ControllerIdentity identity;
    bool exchangeOk = true;
    std::vector<bool> editing;
    std::vector<bool> waitCursor;
};

class CtrlParamModelTest : public ::testing::Test {
protected:
    // Starting values that pass all the limit checks, so a test breaks one rule at a time. The
    // ratio gain has to be set because the checks refuse 0.
    CtrlParamModelTest() {
        BoundParameterStore& s = device.Parameters();
        SetBoundFloat(s, "LSP", 0.0F);
        SetBoundFloat(s, "USP", 100.0F);
        // Ten periods of 0.1 s make one second and give a rate bound of 100, which the limit cases
        // for the rate rely on.
        SetBoundInt16(s, "PCount", 10);
        SetBoundFloat(s, "LSPLimit", 10.0F);
        SetBoundFloat(s, "USPLimit", 90.0F);
        SetBoundFloat(s, "LAlarm", 5.0F);
        SetBoundFloat(s, "UAlarm", 95.0F);
        SetBoundFloat(s, "RatioGain", 1.0F);
        device.display = {10.0F, 20.0F, 50.0F, 30.0F, 1.0F};
        // Editing is turned on because the checks pass without looking when the page is not
        // editable.
        model.EnableEditing(true);
        model.OnInitDialog(false);
    }
    // Changes just the bound variable and records no event, so it serves as the mode the device is
    // already in.
    void SetMode(int mode) {
        SetBoundByte(device.Parameters(), "Mode", static_cast<std::uint8_t>(mode));
    }
    int Mode() { return BoundByte(device.Parameters(), "Mode"); }

    ControllerTestEnvironment env;
    RecordingControllerDevice device;
    RecordingCtrlParamView view;
    CtrlParamModel model{device, view};
};

// The expected box texts in these tests come from the test library, so this shows at once when it
// was not loaded.
TEST_F(CtrlParamModelTest, TextLibraryIsLoaded) {
    ASSERT_TRUE(env.loaded);
    EXPECT_EQ(ControllerTestEnvironment::Text("sCP22"), "test: write the parameters?");
}

// Apply's walk through manual and configuration mode and back, by the mode it starts in. The
// device answers each read of the mode (160) with the mode just asked for.
struct ApplyWalkCase {
    const char* name;
    int start;
    // The answers to the 160 reads, one for each wait for a mode; a wait whose first answer fits
    // reads once.
    std::vector<int> modeReplies;
    Strings commands;
    Strings pauses;
    int finalMode;
};

// 163 asks for manual (4), 165 for configuration (5), and 161, 167 or 169 for the mode to return
// to. 163 is followed by a pause of 4000 ms and the other mode commands by 1000; the writes 185,
// 187 and 189 take 1000, 2000 and 2000. The start mode decides how much of the walk is needed:
// from 5 none, from 4 just the step to configuration and back.
const ApplyWalkCase kApplyWalkCases[] = {
    {"configuration mode writes at once", 5, {}, {"185", "187", "189"},
     {"1000", "2000", "2000"}, 5},
    {"manual mode goes to configuration and back", 4, {5, 4},
     {"165", "160", "185", "187", "189", "163", "160"},
     {"1000", "1000", "2000", "2000", "4000"}, 4},
    {"operating mode returns by 161", 3, {4, 5, 4, 3},
     {"163", "160", "165", "160", "185", "187", "189", "163", "160", "161", "160"},
     {"4000", "1000", "1000", "2000", "2000", "4000", "1000"}, 3},
    {"calibration mode returns by 167", 6, {4, 5, 4, 6},
     {"163", "160", "165", "160", "185", "187", "189", "163", "160", "167", "160"},
     {"4000", "1000", "1000", "2000", "2000", "4000", "1000"}, 6},
    {"diagnostic mode returns by 169", 7, {4, 5, 4, 7},
     {"163", "160", "165", "160", "185", "187", "189", "163", "160", "169", "160"},
     {"4000", "1000", "1000", "2000", "2000", "4000", "1000"}, 7},
    {"another mode stays in manual", 1, {4, 5, 4},
     {"163", "160", "165", "160", "185", "187", "189", "163", "160"},
     {"4000", "1000", "1000", "2000", "2000", "4000"}, 4},
};

TEST_F(CtrlParamModelTest, ApplyWalksTheModesByStartMode) {
    for (const ApplyWalkCase& c : kApplyWalkCases) {
        SCOPED_TRACE(c.name);
        device.events.clear();
        // The model takes the start mode from the bound variable; the first case shows that no 160
        // is sent to find it out.
        SetMode(c.start);
        for (int mode : c.modeReplies) {
            // The cases use up all their replies, so none is left over to answer a read in the
            // next pass.
            device.QueueModes({mode});
        }
        env.notifier.QueueAnswer(IDOK);
        model.OnApply();
        EXPECT_EQ(device.Commands(), c.commands);
        EXPECT_EQ(device.Pauses(), c.pauses);
        EXPECT_EQ(Mode(), c.finalMode);
        EXPECT_EQ(view.waitCursor.back(), false);
    }
    EXPECT_EQ(env.notifier.Unexpected(), 0);
}

TEST_F(CtrlParamModelTest, ApplyConvertsBeforeEachWriteThatCarriesDisplayValues) {
    SetMode(5);
    env.notifier.QueueAnswer(IDOK);
    model.OnApply();
    // The conversion has to come before its command, as it makes the counts the command carries.
    // 189 carries no display values and goes without one.
    EXPECT_EQ(device.events, (Strings{"convert 185", "185", "pause 1000", "convert 187", "187",
                                      "pause 2000", "189", "pause 2000"}));
}

TEST_F(CtrlParamModelTest, OfflineThePageSetsEachModeBeforeItPolls) {
    // No replies are queued, so reading with 160 leaves Mode alone. Each wait ends at its first
    // poll just because the page has set the mode itself.
    device.offline = true;
    SetMode(3);
    env.notifier.QueueAnswer(IDOK);
    model.OnApply();
    EXPECT_EQ(device.Commands(), (Strings{"163", "160", "165", "160", "185", "187", "189", "163",
                                          "160", "161", "160"}));
    EXPECT_EQ(Mode(), 3);
    EXPECT_EQ(env.notifier.Unexpected(), 0);
}

TEST_F(CtrlParamModelTest, AModeThatNeverComesAsksAfterTheFourthPoll) {
    // Without replies Mode stays at 3 however often it is read. Four polls pass before the first
    // question, Retry allows one more, and then the question comes again: five reads in all.
    SetMode(3);
    env.notifier.QueueAnswer(IDOK);     // sCP22
    env.notifier.QueueAnswer(IDRETRY);  // after the fourth poll
    env.notifier.QueueAnswer(IDCANCEL);  // after the fifth
    model.OnApply();
    EXPECT_EQ(device.Commands(), (Strings{"163", "160", "160", "160", "160", "160"}));
    EXPECT_EQ(env.BoxTexts(), (Strings{ControllerTestEnvironment::Text("sCP22"),
                                       ControllerTestEnvironment::Text("sCP23"),
                                       ControllerTestEnvironment::Text("sCP23")}));
    // The mask leaves the button set of the box, which must offer Retry and Cancel.
    EXPECT_EQ(env.notifier.Boxes()[1].type & MB_TYPEMASK, MB_RETRYCANCEL);
    // One on and one off for the whole walk, also when it ends by Cancel.
    EXPECT_EQ(view.waitCursor, (std::vector<bool>{true, false}));
}

TEST_F(CtrlParamModelTest, RetryGoesOnWhenTheModeComesLate) {
    SetMode(4);
    // The first four replies use up the polls before the question, the fifth brings the mode after
    // Retry, and the last answers the read on the way back to manual.
    device.QueueModes({4, 4, 4, 4, 5, 4});
    env.notifier.QueueAnswer(IDOK);
    env.notifier.QueueAnswer(IDRETRY);
    model.OnApply();
    EXPECT_EQ(device.Commands(), (Strings{"165", "160", "160", "160", "160", "160", "185", "187",
                                          "189", "163", "160"}));
    EXPECT_EQ(env.notifier.Unexpected(), 0);
}

TEST_F(CtrlParamModelTest, CancelledConfirmationSendsNothing) {
    SetMode(3);
    env.notifier.QueueAnswer(IDCANCEL);
    model.OnApply();
    // Conversions are recorded too, so an empty list also shows that nothing was converted before
    // the answer.
    EXPECT_TRUE(device.events.empty());
    EXPECT_EQ(device.display[0], 10.0F);
}

TEST_F(CtrlParamModelTest, ApplyWithARatioGainOfZeroWritesNothing) {
    SetMode(3);
    view.controls.ratioGain = 0.0F;
    env.notifier.QueueAnswer(IDOK);
    model.OnApply();
    EXPECT_TRUE(device.events.empty());
    EXPECT_EQ(env.BoxTexts().back(), kCtrlParamZeroRatioGainText);
    // The refused 0 must not get as far as the bound variable, which still has the device's 1.
    EXPECT_EQ(BoundFloat(device.Parameters(), "RatioGain"), 1.0F);
}

TEST_F(CtrlParamModelTest, AFailedServerCallIsShownAndTheWaitCursorRestored) {
    SetMode(5);
    device.FailNext(187, E_FAIL);
    env.notifier.QueueAnswer(IDOK);
    model.OnApply();
    // The device records a command before it throws, so 187 is in the list; 189 is missing because
    // the failure ends the writes.
    EXPECT_EQ(device.Commands(), (Strings{"185", "187"}));
    // The confirmation and the failure's own box.
    ASSERT_EQ(env.notifier.Boxes().size(), 2U);
    EXPECT_NE(env.notifier.Boxes()[1].text.find("HartCmd"), std::string::npos);
    EXPECT_EQ(view.waitCursor, (std::vector<bool>{true, false}));

    // The same failure through OnApplyPID, which has its own way to the wait cursor and must also
    // turn it off.
    device.events.clear();
    device.FailNext(185, E_FAIL);
    model.OnApplyPID();
    EXPECT_EQ(device.Commands(), (Strings{"185"}));
    EXPECT_EQ(view.waitCursor.back(), false);
}

// A write the device did not take (refused, busy or unanswered) puts back the bound variables it
// carries, the counts its conversion made and the program's display values; the writes taken keep
// the entries, the controls keep what was typed, the device goes back to its mode, and one box
// names the commands not taken.
struct NotTakenApplyCase {
    const char* name;
    int start;
    int command;
    // Goes straight into the block. A 0 here is a block status together with its response word; a
    // server call that throws is arranged with FailNext instead.
    std::int32_t status;
    std::int32_t rspWord;
    Strings commands;
    std::vector<int> notTaken;  // the writes whose entries go back
};

// The command list is the same as for a run in which all is taken: one refused write stops neither
// the later writes nor the way back to the start mode.
const NotTakenApplyCase kNotTakenApplyCases[] = {
    {"185 refused", 5, 185, 1, 0x1000, {"185", "187", "189"}, {185}},
    {"187 unanswered", 5, 187, 2, 0, {"185", "187", "189"}, {187}},
    {"189 busy", 5, 189, 0, 0x2000, {"185", "187", "189"}, {189}},
    {"187 refused on the walk from 3",
     3,
     187,
     1,
     0x1000,
     {"163", "160", "165", "160", "185", "187", "189", "163", "160", "161", "160"},
     {187}},
};

// Adds to the fixture a conversion and a set of entries that all differ from the device's values,
// so for each write it can be seen which of the two is in place.
class CtrlParamWriteTest : public CtrlParamModelTest {
protected:
    CtrlParamWriteTest() {
        // As the program converts: the gain into Kp, the dead zone into DeadBand.
        device.conversion = [this](int command, BoundParameterStore& s) {
            if (command == 185) {
                // A hundred counts per unit: 10 gives 1000 and the typed 12.5 gives 1250. The cast
                // drops fractions, so the test values are chosen to give whole counts.
                SetBoundInt16(s, "Kp", static_cast<int>(device.display[0] * 100));
            } else if (command == 187) {
                SetBoundInt16(s, "DeadBand", static_cast<int>(device.display[4] * 100));
            }
        };
        Reset();
    }
    // The device's values in the bound variables and display values, and typed entries.
    void Reset() {
        BoundParameterStore& s = device.Parameters();
        SetBoundInt16(s, "Kp", 1000);
        SetBoundInt16(s, "DeadBand", 100);
        SetBoundInt16(s, "Td", 7);
        SetBoundFloat(s, "USPLimit", 90.0F);
        SetBoundByte(s, "LCFlags", 0x00);
        SetBoundFloat(s, "RatioBias", 0.0F);
        device.display = {10.0F, 20.0F, 50.0F, 30.0F, 1.0F};
        device.events.clear();
        // Must come after the variables and display values are set, as it takes them over as the
        // values held by the device.
        model.LoadDeviceValues();
        // Starting from the model's own fields keeps all entries not typed below at the device's
        // values.
        CtrlParamFields f = model.Fields();
        // The entries are spread over the three writes: gain and derivative time belong to 185;
        // high limit, dead zone and tracking to 187; ratio bias to 189.
        f.pText = "12.5";
        f.derivativeTime = 9;
        f.spHighLimit = 80.0F;
        f.deadZoneText = "2.5";
        f.tracking = true;
        f.ratioBias = 3.0F;
        // The entries are in the controls alone; the bound variables keep the device's values
        // until the model stores them.
        view.controls = f;
    }
    // The bound variables and display values of each write: the device's, or the entries.
    void ExpectWrite(int command, bool entries) {
        // For one write, checks the bound variables together with the counts and display values
        // behind them, since putting back one without the others would leave them in disagreement.
        SCOPED_TRACE(command);
        BoundParameterStore& s = device.Parameters();
        if (command == 185) {
            EXPECT_EQ(device.display[0], entries ? 12.5F : 10.0F);
            EXPECT_EQ(BoundInt16(s, "Kp"), entries ? 1250 : 1000);
            EXPECT_EQ(BoundInt16(s, "Td"), entries ? 9 : 7);
        } else if (command == 187) {
            EXPECT_EQ(device.display[4], entries ? 2.5F : 1.0F);
            EXPECT_EQ(BoundInt16(s, "DeadBand"), entries ? 250 : 100);
            EXPECT_EQ(BoundFloat(s, "USPLimit"), entries ? 80.0F : 90.0F);
            // Tracking is bit 0x01, and the other flag bits are 0 in both states.
            EXPECT_EQ(BoundByte(s, "LCFlags"), entries ? 0x01 : 0x00);
        } else {
            EXPECT_EQ(BoundFloat(s, "RatioBias"), entries ? 3.0F : 0.0F);
        }
    }
    // The boxes shown since `count` were.
    Strings BoxesSince(std::size_t count) const {
        // The notifier keeps all boxes of a test, so a test that applies several times compares
        // the tail.
        const Strings all = env.BoxTexts();
        return Strings(all.begin() + static_cast<long>(count), all.end());
    }
    static std::string NotTakenBoxStart(int command) {
        // Just the heading and the command number; the reason after the colon depends on how the
        // write failed.
        return std::string(controller_test::kTestNotTakenText) + "\r\n" + std::to_string(command) +
               ": ";
    }
};

// Joins the write fixture with a parameter, so each case becomes a test of its own with a fresh
// device and an empty box list.
class CtrlParamApplyNotTakenTest : public CtrlParamWriteTest,
                                   public ::testing::WithParamInterface<NotTakenApplyCase> {};

TEST_P(CtrlParamApplyNotTakenTest, ApplyPutsBackTheWritesNotTaken) {
    const NotTakenApplyCase& c = GetParam();
    SetMode(c.start);
    // The four replies for the walk from mode 3: manual, configuration, manual, operating. Cases
    // that start in 5 send no 160 and leave them unused.
    device.QueueModes({4, 5, 4, 3});
    device.RefuseNext(c.command, c.status, c.rspWord);
    env.notifier.QueueAnswer(IDOK);
    model.OnApply();
    EXPECT_EQ(device.Commands(), c.commands);
    for (const int write : {185, 187, 189}) {
        // A write missing from notTaken was carried out and must keep its entries, so each case
        // checks both outcomes at once.
        ExpectWrite(write,
                    std::find(c.notTaken.begin(), c.notTaken.end(), write) == c.notTaken.end());
    }
    // The bound variable may go back, but the typed text must stay on the page.
    EXPECT_EQ(view.controls.pText, "12.5");
    EXPECT_EQ(view.controls.ratioBias, 3.0F);
    const Strings boxes = env.BoxTexts();
    // The question at the start and one list at the end, which comes as a warning.
    ASSERT_EQ(boxes.size(), 2U);
    EXPECT_EQ(boxes[1].rfind(NotTakenBoxStart(c.command), 0), 0U) << boxes[1];
    EXPECT_EQ(env.notifier.Boxes()[1].type & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_EQ(view.waitCursor.back(), false);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, CtrlParamApplyNotTakenTest, ::testing::ValuesIn(kNotTakenApplyCases),
    [](const ::testing::TestParamInfo<NotTakenApplyCase>& info) {
        std::string name = info.param.name;
        // GoogleTest accepts no blanks in the name of a parameterized test, so "185 refused"
        // becomes 185_refused.
        std::replace_if(
            name.begin(), name.end(),
            [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) == 0; }, '_');
        return name;
    });

TEST_F(CtrlParamWriteTest, ApplyPidNotTakenPutsBackTheGains) {
    SetMode(3);
    // Status and response word for refused, busy and unanswered, in that order.
    const std::pair<std::int32_t, std::int32_t> outcomes[] = {{1, 0x1000}, {0, 0x2000}, {2, 0}};
    for (const auto& [status, rspWord] : outcomes) {
        SCOPED_TRACE(rspWord);
        // Puts device values and entries back to the start, so each outcome is judged by itself.
        Reset();
        const std::size_t boxes = env.BoxTexts().size();
        device.RefuseNext(185, status, rspWord);
        model.OnApplyPID();
        EXPECT_EQ(device.events, (Strings{"convert 185", "185"}));  // no settling pause
        ExpectWrite(185, false);
        const Strings shown = BoxesSince(boxes);
        ASSERT_EQ(shown.size(), 1U);
        EXPECT_EQ(shown[0].rfind(NotTakenBoxStart(185), 0), 0U) << shown[0];
    }
    // Taken: the entries stay.
    Reset();
    const std::size_t boxes = env.BoxTexts().size();
    model.OnApplyPID();
    ExpectWrite(185, true);
    EXPECT_TRUE(BoxesSince(boxes).empty());
}

// The way into configuration mode given up (the mode never came, the user cancelled): nothing was
// written, so every entry goes back; the questions are the only boxes.
TEST_F(CtrlParamWriteTest, AModeWalkGivenUpPutsBackEveryEntry) {
    SetMode(3);
    // The device does not take 163 and no replies are queued, so Mode stays at 3. The page still
    // polls four times before it asks.
    device.RefuseNext(163, 1, 0x1000);
    env.notifier.QueueAnswer(IDOK);      // sCP22
    env.notifier.QueueAnswer(IDCANCEL);  // sCP23 after the fourth poll
    model.OnApply();
    EXPECT_EQ(device.Commands(), (Strings{"163", "160", "160", "160", "160"}));
    for (const int write : {185, 187, 189}) {
        // All three writes are checked, because the entries must go back even for commands that
        // were not sent.
        ExpectWrite(write, false);
    }
    EXPECT_EQ(env.BoxTexts(), (Strings{ControllerTestEnvironment::Text("sCP22"),
                                       ControllerTestEnvironment::Text("sCP23")}));
    EXPECT_EQ(view.controls.pText, "12.5");
}

// A failed server call ends the walk with its own box; the write it broke off and the one not
// sent put back their entries, the write taken before keeps them.
TEST_F(CtrlParamWriteTest, AFailedServerCallPutsBackTheWritesNotDone) {
    SetMode(5);
    // Breaks off at the second of three writes, which leaves one taken, one failed and one not
    // sent.
    device.FailNext(187, E_FAIL);
    env.notifier.QueueAnswer(IDOK);
    model.OnApply();
    ExpectWrite(185, true);
    ExpectWrite(187, false);
    ExpectWrite(189, false);
    // The question and the failed call's box; no list of commands not taken is added.
    ASSERT_EQ(env.BoxTexts().size(), 2U);
    EXPECT_NE(env.BoxTexts()[1].find("HartCmd"), std::string::npos);
}

struct RateBoundCase {
    const char* name;
    int count;
    std::uint8_t configFlag3;
    double bound;
};

// The bound is 100 / (count * period), at most 500. The period is 0.1 s, or 0.12 s when bit 0x20
// is set: one period of 0.1 s would give 1000 and is held at 500, ten of 0.12 s give 100 / 1.2,
// about 83.3. A count of 0 or less gives 100 without dividing. 0xDF has all bits but 0x20.
const RateBoundCase kRateBoundCases[] = {
    {"no count gives 100", 0, 0, 100.0},
    {"negative count gives 100", -3, 0, 100.0},
    {"one period of 0.1 s is limited to 500", 1, 0, 500.0},
    {"one period of 0.12 s is limited to 500", 1, 0x20, 500.0},
    {"ten periods of 0.1 s", 10, 0, 100.0},
    {"ten periods of 0.12 s", 10, 0x20, 100.0 / 1.2},
    {"other bits of ConfigFlag3 keep 0.1 s", 10, 0xDF, 100.0},
};

TEST_F(CtrlParamModelTest, RateBoundByControllerRate) {
    for (const RateBoundCase& c : kRateBoundCases) {
        SCOPED_TRACE(c.name);
        SetBoundInt16(device.Parameters(), "PCount", c.count);
        SetBoundByte(device.Parameters(), "ConfigFlag3", c.configFlag3);
        // A tolerance, because 100 / 1.2 has no exact binary value.
        EXPECT_NEAR(model.RateBound(), c.bound, 1e-9);
    }
}

// The full checks: the first failing rule's text, or none.
struct LimitsCase {
    const char* name;
    std::function<void(CtrlParamFields&)> edit;
    std::string box;  // empty: the checks pass
};

// Most limits are tried on both sides: the last value that passes and the first that does not.
// Cases with two wrong entries fix the order of the checks, as only the first failure may be
// shown.
const LimitsCase kLimitsCases[] = {
    {"shown values pass", [](CtrlParamFields&) {}, ""},
    {"low limit equal to high limit", [](CtrlParamFields& f) { f.spLowLimit = f.spHighLimit; },
     "test: low limit below high limit"},
    {"beta -9", [](CtrlParamFields& f) { f.beta = -9; }, ""},
    {"beta 9", [](CtrlParamFields& f) { f.beta = 9; }, ""},
    {"beta -10", [](CtrlParamFields& f) { f.beta = -10; }, "test: Beta -9..9"},
    {"beta 10", [](CtrlParamFields& f) { f.beta = 10; }, "test: Beta -9..9"},
    {"gain above 50 first, beta not shown",
     [](CtrlParamFields& f) {
         // Both gain and Beta are out of range; the gain is checked first, so the Beta text must
         // not appear.
         f.pText = "50.5";
         f.beta = 10;
     },
     "test: P 0..50"},
    {"negative integral time", [](CtrlParamFields& f) { f.iText = "-1"; }, "test: I 0..1000"},
    {"derivative time 5001", [](CtrlParamFields& f) { f.derivativeTime = 5001; },
     "test: Td 0..5000"},
    {"derivative gain 101", [](CtrlParamFields& f) { f.derivativeGain = 101; }, "test: Kd 0..100"},
    {"low limit at -20 passes", [](CtrlParamFields& f) { f.spLowLimit = -20.0F; }, ""},
    {"low limit below -20", [](CtrlParamFields& f) { f.spLowLimit = -20.5F; },
     "test: low limit >= -20.00"},
    {"high limit above 120", [](CtrlParamFields& f) { f.spHighLimit = 120.5F; },
     "test: high limit <= 120.00"},
    {"rate limit at the bound passes", [](CtrlParamFields& f) { f.rateLimitText = "100"; }, ""},
    {"rate limit above the bound", [](CtrlParamFields& f) { f.rateLimitText = "100.1"; },
     "test: rate limit 0..100.000"},
    {"reset bias 101", [](CtrlParamFields& f) { f.resetBiasText = "101"; },
     "test: reset bias 0..100"},
    {"dead zone 20.5", [](CtrlParamFields& f) { f.deadZoneText = "20.5"; },
     "test: dead zone 0..20"},
    {"ratio gain 0", [](CtrlParamFields& f) { f.ratioGain = 0.0F; }, kCtrlParamZeroRatioGainText},
    {"ratio gain -0", [](CtrlParamFields& f) { f.ratioGain = -0.0F; }, kCtrlParamZeroRatioGainText},
    {"ratio gain 0 without ratio control",
     [](CtrlParamFields& f) {
         // A gain of 0 is refused even with ratio control off.
         f.ratioGain = 0.0F;
         f.ratioControl = false;
     },
     kCtrlParamZeroRatioGainText},
    {"a small ratio gain passes", [](CtrlParamFields& f) { f.ratioGain = 0.001F; }, ""},
    {"dead zone before ratio gain",
     [](CtrlParamFields& f) {
         // Here the dead zone is checked first, so the text about the ratio gain must not appear.
         f.ratioGain = 0.0F;
         f.deadZoneText = "21";
     },
     "test: dead zone 0..20"},
};

TEST_F(CtrlParamModelTest, ValidateLimitsShowsOnlyTheFirstFailure) {
    // A copy of the valid values, put back before each edit so that one case cannot spoil the
    // next.
    const CtrlParamFields shown = view.controls;
    for (const LimitsCase& c : kLimitsCases) {
        SCOPED_TRACE(c.name);
        // Takes this case's boxes, so a second box for the same entries would be seen.
        kv::platform::ScriptedNotifier notifier;
        view.controls = shown;
        c.edit(view.controls);
        EXPECT_EQ(model.ValidateLimits(), c.box.empty());
        const Strings expected = c.box.empty() ? Strings{} : Strings{c.box};
        Strings texts;
        for (const auto& box : notifier.Boxes()) {
            texts.push_back(box.text);
        }
        EXPECT_EQ(texts, expected);
    }
}

TEST_F(CtrlParamModelTest, ChecksPassUntouchedWhenNotEditable) {
    model.EnableEditing(false);
    // Two entries that would both fail if they were looked at; with editing off the checks must
    // return true and show no box.
    view.controls.beta = 10;
    view.controls.spLowLimit = view.controls.spHighLimit;
    EXPECT_TRUE(model.ValidateInputs());
    EXPECT_TRUE(model.ValidateLimits());
    EXPECT_TRUE(env.notifier.Boxes().empty());
    EXPECT_EQ(view.editing, (std::vector<bool>{true, false}));
}

TEST_F(CtrlParamModelTest, ShowValuesFormatsAndLimitsTheMembers) {
    BoundParameterStore& s = device.Parameters();
    // Values out of range are limited to 999999, and NaN becomes 999999 as well. -999999 lies on
    // the lower edge and must come through unchanged.
    SetBoundFloat(s, "RatioGain", 1e7F);
    SetBoundFloat(s, "RatioBias", std::numeric_limits<float>::quiet_NaN());
    SetBoundFloat(s, "LAlarm", -999999.0F);
    // Sets the six low bits at once. The three switches, alarm type and derivative source then
    // read 1, whereas action reads 0: its bit works the other way round.
    SetBoundByte(s, "LCFlags", 0x3F);
    SetBoundInt16(s, "Td", 250);
    device.display = {12.345F, 7.25F, 3.25F, 4.5F, 0.125F};
    model.OnInitDialog(false);  // the values, then an exchange to the controls
    const CtrlParamFields& f = view.controls;
    EXPECT_EQ(f.ratioGain, 999999.0F);
    EXPECT_EQ(f.ratioBias, 999999.0F);
    EXPECT_EQ(f.lowAlarm, -999999.0F);
    EXPECT_EQ(f.pText, "12.35");   // "%.2f"
    EXPECT_EQ(f.iText, "7.2");     // "%.1f" of 7.25 (binary 7.25 rounds to even)
    EXPECT_EQ(f.rateLimitText, "3.2");
    EXPECT_EQ(f.resetBiasText, "4.5");
    // 0.125 is exact in binary, so "%.2f" meets a true tie and rounds to the even digit, 0.12.
    EXPECT_EQ(f.deadZoneText, "0.12");
    EXPECT_EQ(f.derivativeTime, 250);
    EXPECT_TRUE(f.freeze && f.tracking && f.ratioControl);
    EXPECT_EQ(f.alarmType, 1);
    EXPECT_EQ(f.derivativeSource, 1);
    EXPECT_EQ(f.action, 0);
}

TEST_F(CtrlParamModelTest, UnitsUnderTheLimitsFollowRatioControl) {
    BoundParameterStore& s = device.Parameters();
    SetBoundByte(s, "LevUnits", 44);  // ft
    SetBoundByte(s, "SPUnits", 57);   // %
    SetBoundByte(s, "LCFlags", 0x00);
    model.ShowValues();
    // Kept as a copy so that it can be compared with the units after the second ShowValues.
    const auto level = model.Fields().units;
    EXPECT_EQ(level[0], level[4]);
    SetBoundByte(s, "LCFlags", 0x20);
    model.ShowValues();
    const auto ratio = model.Fields().units;
    EXPECT_EQ(ratio[0], level[0]);
    // With ratio control on, entries 3 and 4 change to the setpoint units while entry 0 stays in
    // level units.
    EXPECT_EQ(ratio[3], ratio[4]);
    EXPECT_NE(ratio[3], level[3]);
}

TEST_F(CtrlParamModelTest, StoreAllKeepsTheAlarmBitsAndWritesTheOthers) {
    BoundParameterStore& s = device.Parameters();
    // The two top bits have no field on the page, so storing must carry them over from the old
    // value.
    SetBoundByte(s, "LCFlags", 0xC0 | 0x3F);
    model.ShowValues();
    CtrlParamFields f = model.Fields();
    f.freeze = f.tracking = f.ratioControl = false;
    f.alarmType = 0;
    f.derivativeSource = 0;
    // Action 1 clears its bit, so with the other switches off only 0xC0 may remain.
    f.action = 1;
    f.pText = "12.5";
    f.beta = -4;
    f.deadZoneText = "2.5";
    f.spHighLimit = 80.0F;
    view.controls = f;
    model.StoreAll();
    EXPECT_EQ(BoundByte(s, "LCFlags"), 0xC0);
    EXPECT_EQ(BoundInt16(s, "Beta"), -4);
    EXPECT_EQ(BoundFloat(s, "USPLimit"), 80.0F);
    EXPECT_EQ(device.display[0], 12.5F);
    EXPECT_EQ(device.display[4], 2.5F);

    view.controls.action = 0;
    model.StoreAll();
    // Action 0 sets bit 0x10: 0xC0 with 0x10 gives 0xD0.
    EXPECT_EQ(BoundByte(s, "LCFlags"), 0xD0);
}

TEST_F(CtrlParamModelTest, ApplyPidOnlyInModesThreeToFive) {
    for (int mode : {0, 1, 2, 3, 4, 5, 6, 7}) {
        SCOPED_TRACE(mode);
        device.events.clear();
        // One notifier per mode, so the count below is the number of boxes for this mode.
        kv::platform::ScriptedNotifier notifier;
        SetMode(mode);
        model.OnApplyPID();
        const bool allowed = mode >= 3 && mode <= 5;
        EXPECT_EQ(device.events,
                  (allowed ? Strings{"convert 185", "185", "pause 1000"} : Strings{}));
        EXPECT_EQ(notifier.Boxes().size(), allowed ? 0U : 1U);
        // The box is looked at just where one is expected; in the allowed modes the list is empty
        // and has no first element.
        if (!allowed) {
            EXPECT_EQ(notifier.Boxes()[0].text, ControllerTestEnvironment::Text("sCTL_8"));
        }
    }
}

TEST_F(CtrlParamModelTest, ApplyPidStopsAtAFailedGainCheck) {
    SetMode(3);
    // Above the gain's limit of 50. The check must stop the call before the conversion, which
    // would show up in the events.
    view.controls.pText = "60";
    model.OnApplyPID();
    EXPECT_TRUE(device.events.empty());
    EXPECT_EQ(env.BoxTexts(), Strings{"test: P 0..50"});
}

TEST_F(CtrlParamModelTest, NothingBeforeTheWindowWhenTheOfflineStartFailed) {
    RecordingCtrlParamView otherView;
    CtrlParamModel other(device, otherView);
    other.OnInitDialog(true);
    EXPECT_FALSE(other.Initialized());
    // The other view's controls were never filled. Storing them would overwrite the shared
    // device's variables, so the limit must still be 10 afterwards.
    other.StoreAll();
    EXPECT_TRUE(otherView.editing.empty());
    EXPECT_EQ(BoundFloat(device.Parameters(), "LSPLimit"), 10.0F);
}

TEST_F(CtrlParamModelTest, ReadDeviceValuesConvertsAfterTheReadsThatCarryDisplayValues) {
    // With false nothing is read at all, not even converted.
    model.ReadDeviceValues(false);
    EXPECT_TRUE(device.events.empty());
    model.ReadDeviceValues(true);
    // 184 and 186 bring counts that have to be turned into display values, so a conversion follows
    // each. 180 and 182 have none.
    EXPECT_EQ(device.events,
              (Strings{"184", "convert 184", "186", "convert 186", "180", "182"}));
    device.events.clear();
    device.FailNext(186, E_FAIL);
    // Unlike the writes, the failure is passed on to the caller, and the reads after 186 are not
    // sent.
    EXPECT_THROW(model.ReadDeviceValues(true), KvComError);
    EXPECT_EQ(device.Commands(), (Strings{"184", "186"}));
}

TEST_F(CtrlParamModelTest, MenuByProgram) {
    const std::vector<CheckMenuItem> glmx = model.MenuItems(true);
    ASSERT_EQ(glmx.size(), 5U);
    EXPECT_EQ(glmx[0], (CheckMenuItem{32950, "sCL5_34"}));
    EXPECT_EQ(glmx[3], (CheckMenuItem{32824, "sCL5_28", true}));
    EXPECT_EQ(glmx[4], (CheckMenuItem{32837, "sCL5_23"}));
    // The same model with another program's options: its menu has its own command numbers, the
    // item sCL5_28 is not greyed, and help opens another topic.
    CtrlParamModel level(device, view, kLevel38900CtrlParamOptions);
    const std::vector<CheckMenuItem> items = level.MenuItems(false);
    EXPECT_EQ(items[0].id, 32804);
    EXPECT_EQ(items[3], (CheckMenuItem{32796, "sCL5_28", false}));
    EXPECT_EQ(items[4].id, 32803);
    EXPECT_EQ(level.Options().helpTopic, 10);
}

}  // namespace kv::appkit::ctrl_param_model_test
