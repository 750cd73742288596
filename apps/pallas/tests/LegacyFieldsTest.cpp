/*
 * Exercises the legacy configuration fields against a simulated adapter, from entry checks through
 * storing to the writes on the line. A test fills a LegacyFields object with values that pass,
 * spoils or edits some of them, and calls the step under test. ValidateEntries shows the first
 * failure in a box, StoreVariables moves entries into the device variables without sending, and
 * WriteToDevice sends them in groups; OnApply leads through storing and writing. The launch state
 * in Shell() steers which controls and writes apply, so tests set it before they build the fields.
 * The last test drives the I/O Configure dialog through a scripted runner.
 */
#include "configure/LegacyFields.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <string>
#include <vector>

#include "ConfigureLineTest.h"
#include "LegacyValuesForTests.h"
#include "Screenshots.h"
#include "configure/ConfigureValues.h"
#include "configure/PallasIOConfigure.h"
#include "device/CHartDevice.h"
#include "dialogs/CIOConfigDlg.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "startup/PallasState.h"
#include "status/PageValues.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::pallas {
namespace legacy_fields_test {

class LegacyFieldsTest : public test::ConfigureLineTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartDevice(test::PallasVariant::Pallas, false));
        // The dates as the synchronisation's reads leave them (three elements each).
        for (int i = 0; i < 3; ++i) {
            // Three ones read as 1 January 1901, since a date is kept as day, month and year less
            // 1900.
            SetConfigByteAt("Date", i, 1);
            SetConfigByteAt("battery_last_changed_date", i, 1);
        }
        // Drops the start-up traffic, so that a test expecting an empty wire sees only its own
        // commands.
        ClearWire();
    }
    // A page that shows the fields, in setup.
    static void Shown(LegacyFields& fields) {
        // All three steps are needed: without initialisation and enabled controls the checks are
        // skipped, and without the passing values a case could fail on an entry it did not touch.
        fields.SetInitialised(true);
        fields.EnableControls(true);
        fields.Values() = test::PassingLegacyValues();
    }
};

// Setup is enabled here, so it is the hidden state alone that makes validation, storing and
// writing do nothing. WriteToDevice still returns 1, its success value, so hidden fields cannot
// hold up leaving setup.
TEST_F(LegacyFieldsTest, HiddenFieldsTakeNoPartInLeavingSetup) {
    LegacyFields hidden(false);
    hidden.SetInitialised(true);
    hidden.EnableControls(true);
    EXPECT_TRUE(hidden.SetupEnabled());
    // Planted before StoreVariables so that the check further down can tell whether the stored
    // value was left alone.
    SetConfigNumber("Bumpless Required", 1);
    SetConfigNumber("PollingAddress", 0);
    EXPECT_TRUE(hidden.ValidateEntries()) << "the construction values are never checked";
    EXPECT_FALSE(hidden.IsModified());
    hidden.StoreVariables();
    EXPECT_EQ(ConfigInteger("Bumpless Required"), 1U) << "nothing stored";
    EXPECT_EQ(hidden.WriteToDevice(), 1);
    EXPECT_TRUE(Wire().empty()) << "nothing sent";
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

// Each case spoils a passing set of values, and the text in the box tells which check caught it.
// The last case breaks both transfer time and error band; the transfer time text must appear,
// because that check runs first.
TEST_F(LegacyFieldsTest, TheChecksRunInTheirOrderAndShowTheFirstFailure) {
    struct Case {
        const char* name;
        void (*edit)(LegacyValues&);
        const char* symbol;  // nullptr: passes
        int format = 0;
    };
    // The rows sit close to the limits: an error band of 200 passes and 0.4 fails, and tight
    // shutoff passes at -0.99 and fails at 20. A value behind a switched-off box is not checked,
    // so time 1 may be -5. Dates need the form 01 FEB 2003 with a two-digit day. Signals of 4.0
    // and 8.9 are only 4.9 apart and are refused.
    const Case cases[] = {
        {"all good", [](LegacyValues&) {}, nullptr},
        {"transfer time 0", [](LegacyValues& v) { v.bumplessSpeed = 0; }, "sCF3_13"},
        {"transfer time 256", [](LegacyValues& v) { v.bumplessSpeed = 256; }, "sCF3_13"},
        {"transfer time off", [](LegacyValues& v) { v.bumpless = false; v.bumplessSpeed = 0; }, nullptr},
        {"error band 0.4", [](LegacyValues& v) { v.errorBand = 0.4F; }, "sCF2_6"},
        {"error band 200", [](LegacyValues& v) { v.errorBand = 200.0F; }, nullptr},
        {"time 1 of 328", [](LegacyValues& v) { v.time1 = 328.0F; }, "sCF2_3"},
        {"time 1 off", [](LegacyValues& v) { v.error1Enable = false; v.time1 = -5.0F; }, nullptr},
        {"tight shutoff 20", [](LegacyValues& v) { v.tightShutoffValue = 20.0F; }, "sCF3_9"},
        {"tight shutoff -0.99", [](LegacyValues& v) { v.tightShutoffValue = -0.99F; }, nullptr},
        {"lower limit -10.5", [](LegacyValues& v) { v.lowerLimitValue = -10.5F; }, "sCF3_11"},
        {"upper limit 111", [](LegacyValues& v) { v.upperLimitValue = 111.0F; }, "sCF3_12"},
        {"upper not above lower",
         [](LegacyValues& v) { v.lowerLimitValue = 30.0F; v.upperLimitValue = 30.0F; }, "sCF3_12a"},
        {"rate 0.7", [](LegacyValues& v) { v.rate = 0.7F; }, "sCF3_12b"},
        {"rate off", [](LegacyValues& v) { v.rateUp = false; v.rate = 0.0F; }, nullptr},
        {"polling 16", [](LegacyValues& v) { v.pollingAddress = 16; }, "sCF3_14"},
        {"near 21", [](LegacyValues& v) { v.nearPosition = 21.0F; }, "sCF3_10"},
        {"tag with {", [](LegacyValues& v) { v.tag = "a{b"; }, "sCF3_16a"},
        {"descriptor with ~", [](LegacyValues& v) { v.descriptor = "x~"; }, "sCF3_17a"},
        {"message with grave accent", [](LegacyValues& v) { v.message = "`"; }, "sCF3_18a"},
        {"date 01 FEB 2003", [](LegacyValues& v) { v.date = "01 FEB 2003"; }, nullptr},
        {"date 1/2/2003", [](LegacyValues& v) { v.date = "1/2/2003"; }, "sUTIL5"},
        {"date 1 FEB 2003", [](LegacyValues& v) { v.date = "1 FEB 2003"; }, "sUTIL5"},
        {"date 31/02/2003", [](LegacyValues& v) { v.date = "31/02/2003"; }, "sUTIL5"},
        {"assembly 0x1000000", [](LegacyValues& v) { v.assemblyNumber = 0x1000000; }, "sCF3_19"},
        {"switch 1 value 201", [](LegacyValues& v) { v.outputs[0].value = 201.0F; }, "sCF3_15", 1},
        {"switch 2 value -101", [](LegacyValues& v) { v.outputs[1].value = -101.0F; }, "sCF3_15", 2},
        {"switch 1 value unchecked", [](LegacyValues& v) { v.outputs[0] = {4, 500.0F, 0}; }, nullptr},
        {"signals 4.9 apart",
         [](LegacyValues& v) { v.lowSignal = 4.0F; v.highSignal = 8.9F; }, "sCL1_5"},
        {"low signal 3.7", [](LegacyValues& v) { v.lowSignal = 3.7F; }, "sCL1_6"},
        {"high signal 20.3", [](LegacyValues& v) { v.highSignal = 20.3F; }, "sCL1_7"},
        {"first failure wins",
         [](LegacyValues& v) { v.bumplessSpeed = 0; v.errorBand = 0.0F; }, "sCF3_13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LegacyFields fields(true);
        Shown(fields);
        c.edit(fields.Values());
        // The notifier keeps its boxes over all cases, so each case compares with the count it
        // started from.
        const std::size_t boxes = m_notifier.Boxes().size();
        EXPECT_EQ(fields.ValidateEntries(), c.symbol == nullptr);
        if (c.symbol == nullptr) {
            EXPECT_EQ(m_notifier.Boxes().size(), boxes);
            continue;
        }
        ASSERT_EQ(m_notifier.Boxes().size(), boxes + 1);
        const std::string text(kv::rc::ProgramText(c.symbol));
        // An absent text would be empty and could match an empty box, so it has to stop the test
        // before the comparison.
        ASSERT_FALSE(text.empty()) << c.symbol;
        // Texts for the switch values carry a number, the switch 1 or 2, which is put in before
        // comparing; a format of 0 means the text is used as it stands.
        EXPECT_EQ(m_notifier.Boxes().back().text,
                  c.format > 0 ? kv::hartcmds::StringPrintf(text.c_str(), c.format) : text);
    }
}

// Each pass removes one condition. At level 1 the controls are enabled but the level is too low;
// at level 9 the level is enough but the controls are off. Either one must turn off checking and
// change detection.
TEST_F(LegacyFieldsTest, OutsideSetupOrBelowLevelTwoNothingIsChecked) {
    for (const int level : {1, 9}) {
        SCOPED_TRACE(level);
        Shell().launch.userLevel = level;
        LegacyFields fields(true);
        // The values stay as constructed and are not replaced with passing ones, so the result
        // depends on the checks being skipped.
        fields.SetInitialised(true);
        fields.EnableControls(level >= 2 ? false : true);
        EXPECT_FALSE(fields.SetupEnabled());
        EXPECT_TRUE(fields.ValidateEntries());
        EXPECT_FALSE(fields.IsModified());
    }
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

// Units without a code of their own, here mbar, are stored as psi, code 6. The scales describe one
// pressure step in each unit: 0.004 psi is 0.0002758 bar or 0.02758 kPa.
TEST_F(LegacyFieldsTest, PressureUnitsAreStoredAsTheirCodes) {
    struct Case {
        const char* units;
        std::uint32_t code;
    };
    for (const Case& c : {Case{"psi", 6}, Case{"bar", 7}, Case{"kPa", 12}, Case{"mbar", 6}}) {
        SCOPED_TRACE(c.units);
        LegacyFields fields(true);
        Shown(fields);
        fields.Values().pressureUnits = c.units;
        fields.StoreVariables();
        EXPECT_EQ(ConfigInteger("Pressure Units"), c.code);
        EXPECT_DOUBLE_EQ(LegacyPressureScale(static_cast<int>(c.code)),
                         c.code == 7 ? 0.0002758 : c.code == 12 ? 0.02758 : 0.004);
    }
}

// StoreVariables puts entries right by itself and does not rely on ValidateEntries having run.
// Switched-off limits get neutral values, and times that are too small are raised.
TEST_F(LegacyFieldsTest, StoreFollowsItsRules) {
    LegacyFields fields(true);
    Shown(fields);
    LegacyValues& v = fields.Values();
    v.tightShutoff = false;
    v.tightShutoffValue = 5.0F;
    v.upperLimit = false;
    v.rateUp = false;
    // The variable holds the opposite of this box, so true has to be stored as 0.
    v.overrideLimits = true;
    v.time1 = -1.0F;
    v.time2 = 3.0F;
    // Ten lower-case letters: the tag is cut to eight and put in upper case, and the user is told
    // with the tag text.
    v.tag = "abcdefghij";
    v.date = "01 FEB 2003";
    int refreshes = 0;
    fields.refreshPages = [&refreshes] { ++refreshes; };
    fields.StoreVariables();
    EXPECT_EQ(ConfigNumber("Tight Shut Off"), 0.0) << "0 when not enabled";
    EXPECT_EQ(ConfigNumber("Position Limits Upper"), 100.0);
    EXPECT_FLOAT_EQ(static_cast<float>(ConfigNumber("Position Rate Limits")), 0.8F);
    EXPECT_EQ(ConfigInteger("Position Limits Protected"), 0U) << "written as NOT override";
    EXPECT_EQ(ConfigNumber("Position Error 1 time"), 10.0) << "a negative time 1 is 10";
    EXPECT_EQ(ConfigNumber("Position Error 2 time"), 20.0) << "time 2 below 20 is 20";
    EXPECT_EQ(TrimRight(ConfigText("Tag")), "ABCDEFGH");
    ASSERT_FALSE(m_notifier.Boxes().empty());
    EXPECT_EQ(m_notifier.Boxes().back().text, std::string(kv::rc::ProgramText("sCF3_16")));
    EXPECT_EQ(PageByteAt("Date", 0), 1);
    EXPECT_EQ(PageByteAt("Date", 1), 2);
    // The year is stored less 1900, so 2003 becomes 103.
    EXPECT_EQ(PageByteAt("Date", 2), 103);
    // The pages are refreshed once for the whole store, not once per value.
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(Wire().empty()) << "storing sends nothing";
}

// This one variable changes as soon as a limit is touched, without waiting for StoreVariables. It
// is still a local change, so nothing is sent.
TEST_F(LegacyFieldsTest, TouchingALimitClearsLimitsProtectedAtOnce) {
    LegacyFields fields(true);
    Shown(fields);
    SetConfigNumber("Position Limits Protected", 1);
    fields.OnLimitTouched();
    EXPECT_EQ(ConfigInteger("Position Limits Protected"), 0U);
    EXPECT_TRUE(Wire().empty());
}

// Clearing a box hides its edit and puts the value back to its neutral setting, so that a hidden
// number cannot be stored later. Checking it again shows the edit.
TEST_F(LegacyFieldsTest, CheckBoxesShowTheirEditsAndResetHiddenValues) {
    struct Case {
        const char* name;
        int box;
        int edit;
        float LegacyValues::*value;
        float reset;
        bool touchesLimits;
    };
    const Case cases[] = {
        {"tight shutoff", 1068, 1069, &LegacyValues::tightShutoffValue, 0.0F, true},
        {"lower limit", 1070, 1071, &LegacyValues::lowerLimitValue, 0.0F, true},
        {"upper limit", 1072, 1073, &LegacyValues::upperLimitValue, 100.0F, true},
        {"rate, UP", 1081, 1083, &LegacyValues::rate, 0.8F, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LegacyFields fields(true);
        Shown(fields);
        // The rate has an UP and a DOWN box; with DOWN off, the UP box alone decides in the rate
        // case.
        fields.Values().rateDown = false;
        // 7 differs from all the reset values in the table, so a reset that did not happen is
        // seen.
        fields.Values().*c.value = 7.0F;
        // Set again for each case, because the case before has just cleared it.
        SetConfigNumber("Position Limits Protected", 1);
        fields.OnCheckBox(c.box, false);
        EXPECT_FALSE(fields.EditShown(c.edit));
        EXPECT_EQ(fields.Values().*c.value, c.reset);
        EXPECT_EQ(ConfigInteger("Position Limits Protected"), c.touchesLimits ? 0U : 1U);
        fields.OnCheckBox(c.box, true);
        EXPECT_TRUE(fields.EditShown(c.edit));
    }
    LegacyFields fields(true);
    Shown(fields);
    // The transfer time is tested apart from the table: its reset value is 200 and no claim is
    // made about the limits flag.
    fields.OnCheckBox(1056, false);
    EXPECT_EQ(fields.Values().bumplessSpeed, 200);
    EXPECT_FALSE(fields.EditShown(1057));
}

// Three ways lead to an unchecked time 2 box: clicking the box itself, turning time 1 off, and
// leaving it disabled when time 1 comes back on. Turning time 1 on also replaces a negative time
// with 10, the same value StoreVariables uses.
TEST_F(LegacyFieldsTest, TheTimeTwoBoxAlwaysEndsUnchecked) {
    LegacyFields fields(true);
    Shown(fields);
    fields.Values().error2Enable = true;
    fields.OnError2Enable();
    EXPECT_FALSE(fields.Values().error2Enable);
    fields.Values().error2Enable = true;
    fields.OnError1Enable(false);
    EXPECT_FALSE(fields.Values().error2Enable) << "time 1 off clears time 2";
    fields.Values().time1 = -3.0F;
    fields.OnError1Enable(true);
    EXPECT_EQ(fields.Values().time1, 10.0F);
    EXPECT_FALSE(fields.ControlEnabled(1066));
    EXPECT_FALSE(fields.ControlEnabled(1067));
}

// Snap-on turns off the bumpless, transfer time and polling controls, while PRM turns off polling
// but leaves bumpless on. A switch value can be edited with function 5 but not with function 4,
// and time 2 stays off even where the modem state allows the others.
TEST_F(LegacyFieldsTest, ControlsFollowTheLevelStateAndSwitchFunctions) {
    struct Case {
        const char* name;
        int state;
        int control;
        int do1Function;
        bool enabled;
    };
    const Case cases[] = {
        {"modem, bumpless", 0, 1056, 0, true},         {"snap-on, bumpless", 1, 1056, 0, false},
        {"snap-on, transfer time", 1, 1057, 0, false}, {"snap-on, polling", 1, 1080, 0, false},
        {"PRM, polling", 4, 1080, 0, false},           {"PRM, bumpless", 4, 1056, 0, true},
        {"DO1 value, function 5", 0, 1346, 5, true},   {"DO1 value, function 4", 0, 1346, 4, false},
        {"time 2", 0, 1067, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shell().launch.connectionState = c.state;
        LegacyFields fields(true);
        Shown(fields);
        fields.Values().outputs[0].function = c.do1Function;
        EXPECT_EQ(fields.ControlEnabled(c.control), c.enabled);
    }
}

// A program whose rules let commands 175 and 181 through and keep 172 back.
class GatedLegacyFields final : public LegacyFields {
public:
    GatedLegacyFields() : LegacyFields(true) {}

protected:
    // Answering no for 172 is why that command is absent from the expected lists below, while 175
    // and 181 appear in them.
    bool IsCommandAllowed(int command) const override { return command != 172; }
};

// Both states send the same groups in the same order. Only the modem case ends with command 6,
// after which the program itself has to move to the new address or it would lose the adapter. In
// the snap-on case the variable asks for address 5, yet nothing is sent and the program stays at
// 0.
TEST_F(LegacyFieldsTest, WriteSendsTheGroupsInOrderAndFollowsTheNewPollingAddress) {
    struct Case {
        const char* name;
        int state;
        int newAddress;
        std::vector<int> commands;
        int addressAfter;  // the program's polling address after the write
    };
    // The canned limits write is not in the adapter's map, so nothing of it reaches the line and
    // the write is not reported as done. Snap-on first: the adapter stays at 0 until the modem
    // case moves it to 3.
    const Case cases[] = {
        {"snap-on: no polling address", 1, 5, {171, 175, 18, 17, 19, 167, 134, 181}, 0},
        {"modem", 0, 3, {171, 175, 18, 17, 19, 167, 134, 181, 6}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWire();
        Shell().launch.connectionState = c.state;
        GatedLegacyFields fields;
        Shown(fields);
        std::vector<std::pair<int, double>> units;
        // Collects the calls so that the test can tell that the units are handed over exactly
        // once, as code 7 with its scale.
        fields.setPressureUnits = [&units](int code, double scale) { units.emplace_back(code, scale); };
        SetConfigNumber("Pressure Units", 7);
        SetConfigNumber("PollingAddress", c.newAddress);
        // 0 means that not every write was done; the limits write alone is enough for that.
        EXPECT_EQ(fields.WriteToDevice(), 0);
        // The adapter's map has no sub-command byte in 171, so its two requests look alike.
        EXPECT_EQ(Commands(), c.commands);
        // Commands() shows 171 once because it joins repeats in a row; the frame count shows that
        // both requests were sent.
        EXPECT_EQ(FramesOf(171), 2U);
        EXPECT_EQ(units, (std::vector<std::pair<int, double>>{{7, 0.0002758}}));
        EXPECT_EQ(Shell().launch.pollingAddress, c.addressAfter);
    }
    // The program talks to the adapter at its new address.
    EXPECT_EQ(m_line.Snapshot(0).pollingAddress, 3);
    ClearWire();
    CmdCtrlBlock block(false, 1, 0);
    // A plain read that succeeds only if the program now uses the address the adapter has taken.
    CHartDevice::GetInstance(true)->SendHartCmd(13, &block, -1);
    EXPECT_EQ(block.m_Status, 1);
}

// A polling-address write the device did not take leaves the program at the old address.
class RefusedAddressLegacyFields final : public LegacyFields {
public:
    RefusedAddressLegacyFields() : LegacyFields(true) {}

protected:
    // The group that starts with command 6 is reported as failed without being sent, so the
    // adapter keeps its address. Other groups go through the base class. The first element is read
    // unasked, so a group must not be empty.
    bool SendGroup(std::initializer_list<std::pair<int, int>> commands) override {
        return commands.begin()->first != 6 && LegacyFields::SendGroup(commands);
    }
};

TEST_F(LegacyFieldsTest, ARefusedPollingAddressKeepsTheProgramAtTheOldOne) {
    Shell().launch.connectionState = 0;
    const int before = Shell().launch.pollingAddress;
    RefusedAddressLegacyFields fields;
    Shown(fields);
    // An address different from the current one, so that a program that moved in spite of the
    // refusal would be noticed.
    SetConfigNumber("PollingAddress", before + 4);
    fields.WriteToDevice();
    EXPECT_EQ(Shell().launch.pollingAddress, before);
    // Moving to an address the device did not take would cut the program off, so a read at the end
    // has to succeed.
    CmdCtrlBlock block(false, 1, 0);
    CHartDevice::GetInstance(true)->SendHartCmd(13, &block, -1);
    EXPECT_EQ(block.m_Status, 1) << "the device still answers";
}

// A write that was not answered with success fails the whole write, the later writes still go,
// and the fields stay modified (Apply on) although their values are already in the variables.
TEST_F(LegacyFieldsTest, AWriteNotTakenIsNotReportedAsDone) {
    struct Case {
        const char* name;
        std::vector<kv::hartsim::Fault> faults;
    };
    using kv::hartsim::Fault;
    using kv::hartsim::FaultKind;
    const Case cases[] = {
        {"the canned limits write the adapter's map lacks", {}},
        // 171, 171, 175, then 18 refused on each of the server's three tries.
        {"18 busy", {Fault{}, Fault{}, Fault{}, Fault{FaultKind::Busy}, Fault{FaultKind::Busy},
                     Fault{FaultKind::Busy}}},
        {"18 lost", {Fault{}, Fault{}, Fault{}, Fault{FaultKind::NoReply},
                     Fault{FaultKind::NoReply}, Fault{FaultKind::NoReply}}},
    };
    // Snap-on leaves out the polling address write, so 181 is the last command and shows that the
    // writes after 18 were still sent.
    Shell().launch.connectionState = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWire();
        m_line.ScriptFaults(0, c.faults);
        GatedLegacyFields fields;
        Shown(fields);
        // One more than the stored band makes the fields count as modified whatever the start-up
        // read, so OnApply has something to write.
        fields.Values().errorBand = static_cast<float>(ConfigNumber("Position Error Band")) + 1.0F;
        ASSERT_TRUE(fields.ValidateEntries());
        ASSERT_TRUE(fields.IsModified());
        fields.OnApply();
        ASSERT_FALSE(Commands().empty());
        EXPECT_EQ(Commands().back(), 181) << "the later writes still went";
        EXPECT_TRUE(fields.Modified());
        EXPECT_TRUE(fields.ControlEnabled(1160));
        // The entries now equal the variables, so comparing the two again would find no change.
        // The fields must remember that the device has not taken them, or Apply would go off and
        // the values would never be sent again.
        fields.OnFieldChanged();
        EXPECT_TRUE(fields.IsModified()) << "the entries still wait for the device";
    }
}

// The I/O Configure dialog needs the application object that this binary's other tests do
// without; it lives for one test.
struct IOConfigureApplication {
    IOConfigureApplication() {
        // Qt picks its platform when the application object is built, so the variable has to be
        // set before that. A platform chosen from outside is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        // Qt allows one application object at a time; if there is one already, app stays empty and
        // that one is used.
        if (QApplication::instance() == nullptr) {
            app = std::make_unique<QApplication>(argc, argv);
        }
    }
    // QApplication keeps references to argc and argv, so they have to live as long as it does.
    // They are members declared before app, and members are destroyed in reverse order, so app
    // goes first.
    int argc = 1;
    // Twelve characters and the closing zero fill the 13 bytes.
    char name[13] = "pallas_tests";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
};

// Opens the dialog twice, once cancelled and once accepted, and follows a changed high signal from
// the dialog through the fields to the variable and the line. Only the accepted value may arrive,
// and only then may Apply send anything.
TEST_F(LegacyFieldsTest, ConfigureIOEditsTheFieldsAndTheLegacyApplyStoresThem) {
    // Has to exist before any widget is made and outlive them all, so it comes first in the test.
    IOConfigureApplication application;
    // A stale switch bit that the device's own option bytes replace.
    SetConfigByteAt("OptionConfig", 0, 0x08);
    CmdCtrlBlock block(false, 1, 1);
    CHartDevice::GetInstance(true)->SendHartCmd(200, &block, -1);
    ASSERT_EQ(block.m_Status, 1);
    const std::vector<std::uint8_t> options = Stored("OptionConfig");
    ASSERT_FALSE(options.empty());
    // Taken from what the device answered to 200, not from the planted byte, so the test holds
    // whether or not the device has switches.
    const bool switchesFitted = (options[0] & 0x08) != 0;

    struct Case {
        const char* name;
        int button;
        bool taken;
    };
    // Cancel has to come first: it writes nothing and raises no box. The write after ok does raise
    // one, which would break the check for no boxes in a later pass.
    for (const Case& c : {Case{"cancel", IDCANCEL, false}, Case{"ok", IDOK, true}}) {
        SCOPED_TRACE(c.name);
        LegacyFields fields(true);
        Shown(fields);
        ConnectIOConfigure(fields, nullptr);
        fields.StoreVariables();  // the device variables as the fields hold them: unmodified
        kv::ui::ScriptedModalRunner runner;
        QString shownHigh, shownValue1;
        // Starts as the opposite of the expected answer, so the check fails if the scripted step
        // never ran.
        bool combosEnabled = !switchesFitted;
        // The step runs while OnConfigureIO has the dialog open, so the locals it captures by
        // reference are still alive. It notes what the dialog shows before it changes anything.
        runner.QueueResult(c.button, [&](QDialog& d) {
            const auto edit = [&d](int id) {
                return d.findChild<QLineEdit*>(kv::dialogs::ControlName(id));
            };
            shownHigh = edit(kv::appkit::CIOConfigDlg::kIdHighSignal)->text();
            shownValue1 = edit(kv::appkit::CIOConfigDlg::kIdValue[0])->text();
            combosEnabled =
                d.findChild<QComboBox*>(kv::dialogs::ControlName(1060))->isEnabled();
            // Typed in both passes, so the cancel pass proves that an edited value is dropped and
            // not just that nothing was edited.
            edit(kv::appkit::CIOConfigDlg::kIdHighSignal)->setText(QStringLiteral("9"));
            if (c.taken) {
                d.adjustSize();
                d.grab().save(kv::ui::test::ShotsDir() +
                              QStringLiteral("/m52a-pallas-io-configure.png"));
            }
            d.findChild<QPushButton*>(kv::dialogs::ControlName(c.button))->click();
        });
        fields.OnConfigureIO();
        // (The write after it tells that the adapter's map lacks the canned limits write.)
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{}) << "the dialog took its values";
        EXPECT_EQ(shownHigh, QStringLiteral("20"));
        EXPECT_EQ(shownValue1, QStringLiteral("50"));
        // The switch combo boxes follow option bit 0x08 as the device reported it.
        EXPECT_EQ(combosEnabled, switchesFitted) << "the device's option bits, read by 200";
        EXPECT_FLOAT_EQ(fields.Values().highSignal, c.taken ? 9.0F : 20.0F);
        EXPECT_EQ(fields.Modified(), c.taken);
        ClearWire();
        // After cancel the fields equal the variables, so Apply sends nothing and the high signal
        // stays at 20; after ok it stores 9 and writes.
        fields.OnApply();
        EXPECT_DOUBLE_EQ(ConfigNumber("High Signal"), c.taken ? 9.0 : 20.0);
        EXPECT_EQ(Commands().empty(), !c.taken) << "the legacy Apply writes only a change";
    }
}

}  // namespace legacy_fields_test
}  // namespace kv::pallas
