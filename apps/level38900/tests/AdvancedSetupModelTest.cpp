/*
 * Drives the advanced setup page's model against a simulated transmitter and checks what the user
 * would see and what goes over the line. A recording host stands in for the window, and StartPage
 * brings device, program state and model to a ready page with an empty wire log. Tests then enter
 * texts, call handlers and compare the logged requests, the message boxes and the values held by
 * the simulator. Requests are pairs of command and selector, with -1 where a command has no
 * selector. Tables of cases cover the differences between firmware versions, options and failures.
 */
#include "advsetup/AdvancedSetupModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "LevelLineFixture.h"
#include "kv/devices/Level38900.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "maintenance/DeviceValues.h"

namespace kv::level38900::advanced_setup_model_test {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;
using test::LevelRequest;
using AdvWire = std::vector<LevelRequest>;

// Stands in for the page window. It logs the calls whose order or count the tests check, and
// swallows the redraws and wait cursor. Dialog answers have to be set before the handler runs,
// since they are returned at once.
class RecordingAdvancedHost : public AdvancedSetupHost {
public:
    std::vector<std::string> calls;
    std::vector<AdvEntry> focus;
    int controllerFlag = 0;
    int shownMode = 0;
    // Empty means the dialog gives back no value; the call is still logged.
    std::optional<int> userFaultAnswer;
    std::optional<int> passwordAnswer;
    std::vector<int> passwordsOffered;
    std::function<void()> onChangePageSet;

    void ShowEntries() override {}
    void FocusEntry(AdvEntry entry) override { focus.push_back(entry); }
    void SetWaitCursor(bool) override {}
    void StartReadyTimer() override { calls.push_back("StartReadyTimer"); }
    void RescaleTrend() override { calls.push_back("RescaleTrend"); }
    int ControllerFlag() override { return controllerFlag; }
    void ChangePageSet(int flag) override {
        calls.push_back("ChangePageSet(" + std::to_string(flag) + ")");
        // The flag follows the call, so a later ControllerFlag() answers with the new page set, as
        // a window that was really rebuilt would. The hook runs last and sees the log and the flag
        // already updated.
        controllerFlag = flag;
        if (onChangePageSet) {
            onChangePageSet();
        }
    }
    void RefreshControllerPages() override { calls.push_back("RefreshControllerPages"); }
    std::optional<int> RunUserFaultDialog() override {
        calls.push_back("RunUserFaultDialog");
        return userFaultAnswer;
    }
    std::optional<int> AskUiPassword(int current) override {
        passwordsOffered.push_back(current);
        return passwordAnswer;
    }
    int ShownMode() override { return shownMode; }
};

class AdvancedSetupModelTest : public test::LevelLineTest {
protected:
    // The transmitter in `mode`, the page read, set up, activated and ready, the wire cleared.
    void StartPage(kv::hartsim::Level38900Options options = {}, std::uint8_t mode = 0,
                   bool offlineFlag = false) {
        // A failed ASSERT inside a helper only leaves that helper. The wrapper makes this function
        // stop too, so the lines below do not run on a line that never started.
        ASSERT_NO_FATAL_FAILURE(StartLevel(options));
        // The version has to be in the program's state before ReadAllFromDevice, because the set
        // of reads depends on it.
        LevelState().firmwareVersion = ReadLevelFirmwareNumber();
        ASSERT_EQ(LevelState().firmwareVersion, options.firmware);
        m_line.EditDevice(0, [this, mode](kv::hartsim::SimDevice&) { m_level->SetModeLocally(mode); });
        CmdCtrlBlock block(true, 1, 0);
        CHartDevice::GetInstance(true)->SendHartCmd(249, &block, -1);
        // Set after the line is up and before the first read, so the page's own reading already
        // sees the offline flag.
        kv::appkit::Shell().offlineMode = offlineFlag ? 1 : 0;
        m_host.controllerFlag = options.controller ? 1 : 0;
        ASSERT_TRUE(m_model.ReadAllFromDevice()) << ::testing::PrintToString(BoxTexts());
        m_model.OnInitDialog(false);
        m_model.OnSetActive();
        // No timer runs in the tests: the host only logs StartReadyTimer. The tick is given by
        // hand, and without it the page would not count as ready.
        m_model.OnReadyTimer();
        // Drops the requests of the set-up, so a test's Requests() holds only what the test itself
        // caused.
        ClearWire();
    }
    void TearDown() override {
        // The shell state outlives the fixture, so an offline flag left here would reach the next
        // test.
        kv::appkit::Shell().offlineMode = 0;
        test::LevelLineTest::TearDown();
    }
    // OnAlarmCheck acts as a click that flips the check, so it is called only when the present
    // state differs from the wanted one. The threshold text goes in afterwards, for a disabled
    // alarm too.
    void SetAlarm(std::size_t alarm, bool enabled, const char* threshold) {
        if (m_model.AlarmEnabled(alarm) != enabled) {
            m_model.OnAlarmCheck(alarm);
        }
        m_model.SetText(ThresholdEntry(alarm), threshold);
    }
    // The device's controller switched off (171/250 with the option key), read back.
    void SwitchControllerOffInDevice() {
        // The option key and the new status must be in the variables before 171/250 goes out with
        // them. The host's flag is set by hand to match, and since ShowDeviceValues takes the page
        // out of ready, the timer tick is given again.
        kv::pallas::SetDeviceNumber("Option Config Key", kv::devices::kOption38900ConfigKey);
        kv::pallas::SetDeviceNumber("controller status", 0);
        CmdCtrlBlock block(true, 1, 0);
        CHartDevice::GetInstance(true)->SendHartCmd(171, &block, 250);
        m_host.controllerFlag = 0;
        m_model.ShowDeviceValues();
        m_model.OnReadyTimer();
        ClearWire();
    }
    std::vector<std::uint8_t> SimValue(const char* key) const { return m_level->Value(key); }
    float SimFloat(const char* key) const { return m_level->FloatValue(key); }

    RecordingAdvancedHost m_host;
    // Declared after m_host because the model is constructed with a reference to it; members are
    // built in this order and destroyed in reverse.
    AdvancedSetupModel m_model{m_host};
};

// --- Tables and pure arithmetic --------------------------------------------------------------

TEST(AdvancedSetupTablesTest, RangeDecimalsFollowTheShrinkingBound) {
    struct Case {
        float lrv;
        float urv;
        int decimals;
    };
    // The span alone does not decide: 0..100 and -50..50 both span 100, yet give two and three
    // decimals. Likewise -500..50, a span of 550, still gets two where 0..1000 gets one. An empty
    // range 0..0 gets the finest display, three.
    for (const Case& c : {Case{0, 100, 2}, Case{0, 5, 3}, Case{0, 1000, 1}, Case{1000, 2000, 1},
                          Case{0, 0, 3}, Case{-50, 50, 3}, Case{-500, 50, 2}}) {
        SCOPED_TRACE(::testing::Message() << c.lrv << "/" << c.urv);
        EXPECT_EQ(RangeDecimals(c.lrv, c.urv), c.decimals);
    }
}

TEST(AdvancedSetupTablesTest, DoFunctionCodesAndTheirShowTable) {
    for (int index = 0; index < static_cast<int>(kDoFunctionItems.size()); ++index) {
        SCOPED_TRACE(index);
        // Each list index must survive the trip to its device code and back, which fails as soon
        // as two items share a code.
        EXPECT_EQ(DoFunctionListIndex(DoFunctionCode(index)), index);
    }
    for (const std::uint8_t unused : {3, 4, 7, 9, 11, 14, 17, 255}) {
        // A code without a list item falls back to the first entry, not to -1, so the list still
        // has a selection for an unexpected device value.
        EXPECT_EQ(DoFunctionListIndex(unused), 0) << int(unused);
    }
}

TEST(AdvancedSetupTablesTest, UnitListHidesTheUnitsWhoseBitIsSet) {
    std::vector<std::uint8_t> options(32, 0);
    // One bit per unit code, lowest bit first: code 41 is in byte 41 / 8 = 5 at bit 41 % 8 = 1, so
    // the byte becomes 2. A set bit hides the unit.
    options[41 / 8] = 1U << (41 % 8);  // liter
    const LevelUnitList list = VisibleLevelUnits(options, 43);
    EXPECT_EQ(list.names.size(), kLevelUnitCount - 1);
    EXPECT_EQ(std::find(list.names.begin(), list.names.end(), "liter"), list.names.end());
    // Stops the test before a -1 is turned into a huge index on the next line.
    ASSERT_GE(list.selected, 0);
    EXPECT_EQ(list.names[static_cast<std::size_t>(list.selected)], "m3");
    // The selected unit is itself hidden here, so nothing in the list can be selected.
    EXPECT_EQ(VisibleLevelUnits(options, 41).selected, -1);
}

// --- Reading ---------------------------------------------------------------------------------

struct ReadCase {
    const char* name;
    std::uint16_t firmware;
    bool discreteOutputs;
    bool controller;
    bool offline;
    // The exact sequence expected from one ReadAllFromDevice, repeats included.
    AdvWire wire;
};

// One read per alarm. The entries look alike because a pair holds only command and selector, not
// the alarm number in the request data.
const AdvWire kAlarmReads{{170, 4}, {170, 4}, {170, 4}, {170, 4}};
// Concatenates the parts in the order given, so a case reads as the blocks that go over the line
// one after another.
AdvWire AdvJoin(std::initializer_list<AdvWire> parts) {
    AdvWire all;
    for (const AdvWire& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}
const AdvWire kReadHead{{170, 2}, {15, -1}, {202, -1}, {129, 248}};
const AdvWire kReadDo{{170, 100}, {170, 100}};
const AdvWire kReadSil{{170, 20}, {170, 60}, {170, 60}, {170, 243}};

// From 10102 on the SIL block is read, and 10104 adds 210 at the end. The two 170/100 reads come
// with either discrete outputs or the controller option. Offline drops the alarm, DO and SIL
// blocks but keeps 210. The table is built at run time from the constants above, in order of
// definition, so those have to stay above it.
const ReadCase kReadCases[] = {
    {"Fw10101", 10101, false, false, false,
     AdvJoin({{{170, 5}}, kAlarmReads, kReadHead, {{151, 10}}})},
    {"Fw10102WithDo", 10102, true, false, false,
     AdvJoin({{{170, 5}}, kAlarmReads, kReadHead, kReadDo, {{151, 10}}, kReadSil})},
    {"Fw10103Controller", 10103, false, true, false,
     AdvJoin({{{170, 5}}, kAlarmReads, kReadHead, kReadDo, {{151, 10}}, kReadSil})},
    {"Fw10104", 10104, false, false, false,
     AdvJoin({{{170, 5}}, kAlarmReads, kReadHead, {{151, 10}}, kReadSil, {{210, -1}}})},
    {"Fw10104ControllerOffline", 10104, false, true, true,
     AdvJoin({{{170, 5}}, kReadHead, {{151, 10}, {210, -1}}})},
};

class AdvancedSetupReadTest : public AdvancedSetupModelTest,
                              public ::testing::WithParamInterface<ReadCase> {};

TEST_P(AdvancedSetupReadTest, ReadsThePagesValuesPerFirmwareAndOptions) {
    const ReadCase& c = GetParam();
    kv::hartsim::Level38900Options options;
    options.firmware = c.firmware;
    options.discreteOutputs = c.discreteOutputs;
    options.controller = c.controller;
    ASSERT_NO_FATAL_FAILURE(StartPage(options, 0, c.offline));
    // The option byte is read (129/248) before the DO reads depend on it.
    kv::pallas::SetDeviceNumber("Factory Options", 0);
    // StartPage has read the page once already, so the options variable was zeroed to make this
    // pass depend on a fresh 129/248. If the DO reads were decided earlier, the two 170/100 would
    // be missing in the cases that expect them.
    ASSERT_TRUE(m_model.ReadAllFromDevice());
    EXPECT_EQ(Requests(), c.wire);
    EXPECT_TRUE(BoxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(Firmware, AdvancedSetupReadTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdvancedSetupModelTest, AFailedReadIsShownAndReportsFalse) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    // A rate of 1.0 leaves every request unanswered, so the model's retries cannot rescue the
    // read. The failure must come back as false with a single box, not one per read that was due.
    m_line.SetFaultRate(FaultKind::NoReply, 1.0);
    EXPECT_FALSE(m_model.ReadAllFromDevice());
    m_line.SetFaultRate(FaultKind::NoReply, 0.0);
    EXPECT_EQ(BoxTexts().size(), 1U);
}

// --- Showing and enabling --------------------------------------------------------------------

TEST_F(AdvancedSetupModelTest, ShowsTheRangeWithItsDecimalsAndTheOtherTexts) {
    // The range 0..5 gets three decimals, as in the table test above, while hysteresis and zero
    // shift keep two. Showing device values also clears Modified and Ready and asks the host for
    // the timer, so that filling the entries does not count as user input.
    ASSERT_NO_FATAL_FAILURE(StartPage());
    SetLevelFloat("PV_LRV", 0.0F);
    SetLevelFloat("PV_URV", 5.0F);
    m_model.ShowDeviceValues();
    EXPECT_EQ(m_model.Text(AdvEntry::Lower), "0.000");
    EXPECT_EQ(m_model.Text(AdvEntry::Upper), "5.000");
    EXPECT_EQ(m_model.Text(AdvEntry::Hysteresis), "2.00");
    EXPECT_EQ(m_model.Text(AdvEntry::Sg), "1.000");
    EXPECT_EQ(m_model.Text(AdvEntry::ZeroShift), "0.00");
    EXPECT_EQ(m_model.Text(AdvEntry::FaultTimeout), "10");
    EXPECT_FALSE(m_model.Ready());
    EXPECT_FALSE(m_model.Modified());
    EXPECT_EQ(m_host.calls.back(), "StartReadyTimer");
}

TEST_F(AdvancedSetupModelTest, UnitListFollowsEngUnitsOptionsAndPvUnits) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    std::vector<std::uint8_t> options(32, 0);
    options[41 / 8] = 1U << (41 % 8);
    kv::pallas::DeviceValue("Eng Units Options")->SetValue(options.data(), 32);
    kv::pallas::SetDeviceNumber("PV_Units", 43);
    // Both variables are changed after StartPage has built the list, so the expectations hold only
    // if activation builds it anew.
    m_model.OnSetActive();
    const LevelUnitList& units = m_model.Units();
    EXPECT_EQ(std::find(units.names.begin(), units.names.end(), "liter"), units.names.end());
    ASSERT_GE(units.selected, 0);
    EXPECT_EQ(units.names[static_cast<std::size_t>(units.selected)], "m3");
}

TEST_F(AdvancedSetupModelTest, FailsafeAtActivationLeavesNothingToEdit) {
    kv::hartsim::Level38900Options options;
    // With the controller option fitted, a disabled controller entry cannot be put down to a
    // missing option; what is left is the device mode, 2, set before the page was activated.
    options.controller = true;
    ASSERT_NO_FATAL_FAILURE(StartPage(options, 2));
    const AdvancedSetupEnables& e = m_model.Enables();
    EXPECT_FALSE(m_model.Editing());
    EXPECT_FALSE(e.controller || e.hysteresis || e.doSwitches || e.editing || e.apply || e.sil ||
                 e.faultTimeout || e.ttActivation || e.processTemperatureCheck ||
                 e.processTemperature);
    for (std::size_t i = 0; i < kLevelAlarmCount; ++i) {
        EXPECT_FALSE(e.alarmCheck[i] || e.alarmValues[i]) << i;
    }
}

// Only the combination of no SIL and User Fault 1 at fail high (4) locks the combo. Fail low (3)
// frees it, and so does SIL already being configured, whatever the fault direction.
TEST_F(AdvancedSetupModelTest, SilComboStaysDisabledWithAFailHighUserFault) {
    struct Case {
        const char* name;
        std::uint8_t sil;
        std::uint8_t fault1;
        bool enabled;
    };
    ASSERT_NO_FATAL_FAILURE(StartPage());
    for (const Case& c : {Case{"NonSilFailHigh", 0, 4, false}, Case{"NonSilFailLow", 0, 3, true},
                          Case{"SilFailHigh", 1, 4, true}}) {
        SCOPED_TRACE(c.name);
        SetLevelByte("SIL Configuration", c.sil);
        SetLevelByte("User Fault 1 FailLowHigh", c.fault1);
        // The enables are worked out in this call, so it has to follow the two variable changes in
        // each round.
        m_model.EnableEditing(true);
        EXPECT_EQ(m_model.Enables().sil, c.enabled);
    }
}

TEST_F(AdvancedSetupModelTest, BlocksFollowFirmwareAndControllerOption) {
    struct Case {
        std::uint16_t firmware;
        bool controller;
        AdvancedSetupBlocks blocks;
    };
    // The SIL block appears from 10102. The controller block needs both 10103 and the option:
    // 10102 with the option lacks it, and so does 10103 without. The torque tube block comes with
    // 10104.
    for (const Case& c : {Case{10101, true, {false, false, false}},
                          Case{10102, true, {true, false, false}},
                          Case{10103, true, {true, true, false}},
                          Case{10103, false, {true, false, false}},
                          Case{10104, false, {true, false, true}}}) {
        SCOPED_TRACE(::testing::Message() << c.firmware << " controller " << c.controller);
        LevelState().firmwareVersion = c.firmware;
        // The line is started in the first round only. Later rounds reuse it and change just the
        // program's version and the options variable, which is what OnInitDialog works from here.
        if (m_level == nullptr) {
            ASSERT_NO_FATAL_FAILURE(StartLevel());
        }
        std::vector<std::uint8_t> factory(16, 0);
        factory[0] = c.controller ? 184 : 0;
        kv::pallas::DeviceValue("Factory Options")->SetValue(factory.data(), 16);
        m_model.OnInitDialog(false);
        EXPECT_EQ(m_model.Blocks().sil, c.blocks.sil);
        EXPECT_EQ(m_model.Blocks().controller, c.blocks.controller);
        EXPECT_EQ(m_model.Blocks().torqueTube, c.blocks.torqueTube);
    }
}

// --- Handlers --------------------------------------------------------------------------------

TEST_F(AdvancedSetupModelTest, UiLockLevelAsksThePasswordOnlyWhenItIsEnabled) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    // The level already set: nothing.
    m_model.OnUiLockLevel(0);
    EXPECT_FALSE(m_model.Modified());
    EXPECT_TRUE(m_host.passwordsOffered.empty());
    // The password flag clear: only modified.
    m_model.SetUiLockLevel(4);
    m_model.OnUiLockLevel(4);
    EXPECT_TRUE(m_model.Modified());
    EXPECT_TRUE(m_host.passwordsOffered.empty());
    // The flag set: the entry with the present password, its "%d" into the variable, and Apply
    // writes it with the level.
    SetLevelByte("UI Password Enabled Flag", 1);
    m_host.passwordAnswer = -321;
    m_model.OnUiLockLevel(4);
    // The prompt is offered the password the device holds at present, so the host sees 1234 and
    // not the new entry.
    EXPECT_EQ(m_host.passwordsOffered, std::vector<int>{1234});
    EXPECT_EQ(kv::pallas::DeviceText("UI password"), "-321");
    m_model.OnApply();
    EXPECT_TRUE(BoxTexts().empty()) << ::testing::PrintToString(BoxTexts());
    const AdvWire wire = Requests();
    EXPECT_NE(std::find(wire.begin(), wire.end(), LevelRequest{171, 2}), wire.end());
    EXPECT_EQ(SimValue("UI Lock Level"), std::vector<std::uint8_t>{4});
    // The password is sent as a signed 16-bit number, high byte first: 65536 - 321 = 65215, which
    // is 0xFEBF.
    EXPECT_EQ(SimValue("UI password"), (std::vector<std::uint8_t>{0xFE, 0xBF}));
}

TEST_F(AdvancedSetupModelTest, ControllerActivationTakesTheUserFaultDialogsTimeout) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    m_host.userFaultAnswer = 42;
    m_model.SetControllerChecked(true);
    m_model.OnControllerActivation();
    EXPECT_EQ(m_model.Text(AdvEntry::FaultTimeout), "42");
    // Switching the controller off must not open the dialog. The count of one below covers both
    // clicks, so a second call would show there.
    m_host.userFaultAnswer.reset();
    m_model.SetControllerChecked(false);
    m_model.OnControllerActivation();
    EXPECT_EQ(std::count(m_host.calls.begin(), m_host.calls.end(), "RunUserFaultDialog"), 1);
    EXPECT_TRUE(m_model.Modified());
}

TEST_F(AdvancedSetupModelTest, TorqueTubeClicksCountOnlyOnceReady) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    m_model.EnableEditing(true);
    // Takes the page out of ready again. The same click is then tried before and after the timer
    // tick, and only the second may mark the page modified.
    m_model.ShowDeviceValues();
    m_model.SetTtChecked(true);
    m_model.OnTtActivation();
    EXPECT_FALSE(m_model.Modified());
    m_model.OnReadyTimer();
    m_model.OnTtActivation();
    EXPECT_TRUE(m_model.Modified());
    EXPECT_TRUE(m_model.Enables().processTemperatureCheck);
    // Activation frees the check box for the process temperature but not the temperature edit
    // itself.
    EXPECT_FALSE(m_model.Enables().processTemperature);
}

// --- The SG meter ----------------------------------------------------------------------------

struct ResetCase {
    const char* name;
    std::int32_t urv;
    // Whether the simulated device holds factory data for its SG meter; without it the reset has
    // to stop after 150/101.
    bool factoryData;
    bool lineGone;
    // Empty stands for some error text that is not pinned down, as long as it is not the
    // completion notice.
    std::string box;  // the last box
    AdvWire wire;
};

class AdvancedSetupResetTest : public AdvancedSetupModelTest,
                               public ::testing::WithParamInterface<ResetCase> {};

TEST_P(AdvancedSetupResetTest, ResetToFactoryStopsWhereTheDeviceCannotFollow) {
    const ResetCase& c = GetParam();
    kv::hartsim::Level38900Options options;
    options.factorySgMeter = c.factoryData;
    ASSERT_NO_FATAL_FAILURE(StartPage(options));
    // The range is changed inside the simulator after the page was read, so the reset has to ask
    // the device and cannot rely on values from the set-up.
    m_line.EditDevice(0, [this, &c](kv::hartsim::SimDevice&) { m_level->SetSgMeterRange(0, c.urv); });
    // Queued beforehand because the confirmation box comes up, and takes its answer, inside
    // OnSgMeterReset.
    m_notifier.QueueAnswer(IDYES);
    if (c.lineGone) {
        // Gone from the factory reset on: 15 and 152 got through.
        m_line.ScriptFaults(0, {{}, {}});
        // The two empty script entries are used up first, by 15 and 152; from the third request on
        // the rate applies and nothing is answered.
        m_line.SetFaultRate(FaultKind::NoReply, 1.0);
    }
    m_model.OnSgMeterReset();
    m_line.SetFaultRate(FaultKind::NoReply, 0.0);
    const std::vector<std::string> boxes = BoxTexts();
    // One box for the question and one for the outcome, whether the reset worked or not.
    ASSERT_EQ(boxes.size(), 2U) << ::testing::PrintToString(boxes);
    EXPECT_EQ(boxes[0], kv::rc::ProgramText("sLEV219"));
    if (c.box.empty()) {
        EXPECT_FALSE(boxes[1].empty());
        EXPECT_NE(boxes[1], kv::rc::ProgramText("sLEV219a"));
    } else {
        EXPECT_EQ(boxes[1], c.box);
    }
    // A request the server repeated counts once.
    AdvWire wire = Requests();
    // std::unique joins neighbouring equal requests, which suits these sequences because none
    // expects the same request twice in a row. It would not suit one such as the four alarm reads.
    wire.erase(std::unique(wire.begin(), wire.end()), wire.end());
    EXPECT_EQ(wire, c.wire);
}

// The first two cases sit on either side of the limit: 5000000 counts as not calibrated and stops
// after 152, while 4999999 goes on to 150/101. The full sequence ends with 151/10, which is sent
// only after 150/101 succeeded.
const ResetCase kResetCases[] = {
    {"NotCalibrated", 5000000, true, false, std::string(kAdvNotCalibratedText),
     {{15, -1}, {152, -1}}},
    {"NoFactoryData", 4999999, false, false, std::string(kAdvNoFactoryDataText),
     {{15, -1}, {152, -1}, {150, 101}}},
    {"Restored", 4999999, true, false, "The SG meter calibration is back at the factory values.",
     {{15, -1}, {152, -1}, {150, 101}, {151, 10}}},
    // Not answered: reported, and no done notice.
    {"LineGone", 4999999, true, true, "", {{15, -1}, {152, -1}, {150, 101}}},
};

INSTANTIATE_TEST_SUITE_P(Reset, AdvancedSetupResetTest, ::testing::ValuesIn(kResetCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdvancedSetupModelTest, SpanTakesCalibrationSgFrom0001To20) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    // The meter's zero was taken: SPAN can calibrate it.
    m_line.EditDevice(0, [this](kv::hartsim::SimDevice&) { m_level->SetSgMeterRange(180000, 5000000); });
    struct Case {
        const char* text;
        bool taken;
    };
    // Values just outside and exactly on both limits, so 0.001 and 20 themselves must be taken.
    for (const Case& c : {Case{"0.0009", false}, Case{"20.01", false}, Case{"0.001", true},
                          Case{"20", true}}) {
        SCOPED_TRACE(c.text);
        ClearWire();
        // The box list is not emptied between rounds, so the count from before the call tells
        // whether this round added one.
        const std::size_t boxes = BoxTexts().size();
        m_model.SetText(AdvEntry::Sg, c.text);
        m_notifier.QueueAnswer(IDOK);
        m_model.OnSgMeterSpan();
        const std::vector<std::string> texts = BoxTexts();
        ASSERT_GT(texts.size(), boxes);
        if (c.taken) {
            EXPECT_EQ(Requests(), (AdvWire{{150, 10}, {204, 36}}));
            EXPECT_EQ(texts.back(), kv::rc::ProgramText("sLEV218"));
            // The entered gravity must have arrived in the device, not just in the program's
            // variable. A refused one sends no request at all.
            EXPECT_FLOAT_EQ(SimFloat("SG_CalSGMeter"), std::stof(c.text));
        } else {
            EXPECT_TRUE(Requests().empty());
            EXPECT_EQ(texts.back(), kv::rc::ProgramText("sLEV212"));
        }
    }
}

TEST_F(AdvancedSetupModelTest, ZeroIsRefusedWhileWriteProtected) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    // Set in the simulator only, so the program can learn of it just by asking. The single 15
    // below is that question, and the zero command itself must not follow.
    m_line.EditDevice(0, [](kv::hartsim::SimDevice& device) { device.State().writeProtected = true; });
    m_model.OnSgMeterZero();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string(kv::rc::ProgramText("sUTIL10"))});
    EXPECT_EQ(Requests(), (AdvWire{{15, -1}}));
}

// --- Validation ------------------------------------------------------------------------------

struct ValidationCase {
    const char* name;
    const char* lower;
    const char* upper;
    const char* hysteresis;
    const char* low1;   // null: Low 1 disabled
    const char* high1;  // null: High 1 disabled
    const char* temperature;
    // Serves as expected result and expected box at once: ValidateInputs must return true exactly
    // when this is empty.
    std::string message;  // empty: passes
};

const ValidationCase kValidationCases[] = {
    {"Span0To100", "0", "100", "2", nullptr, nullptr, "20", ""},
    {"Lower99Passes", "99", "100", "2", nullptr, nullptr, "20", ""},
    {"Lower995Refused", "99.5", "100", "2", nullptr, nullptr, "20",
     "Lower Level must be between -9999.9 and Upper Level - 1.000"},
    {"WideSpan10Refused", "1995", "2000", "2", nullptr, nullptr, "20",
     "Lower Level must be between -9999.9 and Upper Level - 10.000"},
    {"Minus5To5", "-5", "5", "2", nullptr, nullptr, "20", ""},
    {"Zero0To05", "0", "0.5", "2", nullptr, nullptr, "20", ""},
    {"ZeroZeroPasses", "0", "0", "2", nullptr, nullptr, "20", ""},
    {"LowerTooLow", "-10000", "100", "2", nullptr, nullptr, "20",
     "Lower Level must be more than -9999.9"},
    {"UpperTooHigh", "0", "10000", "2", nullptr, nullptr, "20",
     "Upper Level must be less than 9999.9"},
    {"Hysteresis048", "0", "100", "0.48", nullptr, nullptr, "20",
     "Alarm Hysteresis must be between 0.49% and 50%"},
    {"Hysteresis049", "0", "100", "0.49", nullptr, nullptr, "20", ""},
    {"Hysteresis50", "0", "100", "50", nullptr, nullptr, "20", ""},
    {"Hysteresis5001", "0", "100", "50.01", nullptr, nullptr, "20",
     "Alarm Hysteresis must be between 0.49% and 50%"},
    {"Band10Fits", "0", "100", "10", "30", "40", "20", ""},
    {"Band1001Refused", "0", "100", "10.01", "30", "40", "20",
     "Alarm Low 1 threshold + Hysteresis must be below Alarm High 1 threshold"},
    {"ThresholdMinus10", "0", "100", "2", "-10", "80", "20", ""},
    {"ThresholdMinus1001", "0", "100", "2", "-10.01", "80", "20",
     "Alarm Low 1 threshold must be between Level LRV -10% of Level Range and Level URV + 10% of "
     "Level Range"},
    {"TemperatureMinus210", "0", "100", "2", nullptr, nullptr, "-210", ""},
    {"Temperature450", "0", "100", "2", nullptr, nullptr, "450", ""},
    {"Temperature451", "0", "100", "2", nullptr, nullptr, "451",
     "Process temperature must be between -210 and 450."},
    {"NotANumber", "0", "1o0", "2", nullptr, nullptr, "20", std::string(kAdvNotANumberText)},
};

class AdvancedSetupValidationTest : public AdvancedSetupModelTest,
                                    public ::testing::WithParamInterface<ValidationCase> {};

TEST_P(AdvancedSetupValidationTest, ChecksTheEntries) {
    const ValidationCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartPage());
    m_model.EnableEditing(true);
    m_model.SetText(AdvEntry::Lower, c.lower);
    m_model.SetText(AdvEntry::Upper, c.upper);
    m_model.SetText(AdvEntry::Hysteresis, c.hysteresis);
    m_model.SetText(AdvEntry::ProcessTemperature, c.temperature);
    // Alarm 0 is Low 1 and alarm 2 is High 1. A case with null switches the alarm off, and the
    // text given then is only a filler.
    SetAlarm(0, c.low1 != nullptr, c.low1 != nullptr ? c.low1 : "1");
    SetAlarm(2, c.high1 != nullptr, c.high1 != nullptr ? c.high1 : "13");
    EXPECT_EQ(m_model.ValidateInputs(), c.message.empty());
    const std::vector<std::string> boxes = BoxTexts();
    if (c.message.empty()) {
        EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
    } else {
        ASSERT_EQ(boxes.size(), 1U);
        EXPECT_EQ(boxes[0], c.message);
    }
    // Validation works on the entries alone, so neither a pass nor a refusal may send a request.
    EXPECT_TRUE(Requests().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, AdvancedSetupValidationTest, ::testing::ValuesIn(kValidationCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Validation puts the device's threshold, 0.50, back into the entry of an alarm that is switched
// off. The 7.5 typed there is dropped, not checked and not written.
TEST_F(AdvancedSetupModelTest, ADisabledAlarmShowsTheDeviceValuesAgain) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    m_model.EnableEditing(true);
    m_model.SetText(ThresholdEntry(1), "abc99");
    m_model.SetText(ThresholdEntry(1), "7.5");
    ASSERT_FALSE(m_model.AlarmEnabled(1));
    EXPECT_TRUE(m_model.ValidateInputs());
    EXPECT_EQ(m_model.Text(ThresholdEntry(1)), "0.50");
}

// --- Writing ---------------------------------------------------------------------------------

struct WriteCase {
    const char* name;
    std::uint16_t firmware;
    bool controller;
    AdvWire tail;  // after 251, 15 and the alarm writes
};

const AdvWire kWriteSilTail{{171, 20}, {171, 243}};
// The part of the controller block that 10102 already knows is the two 171/60; the rest, from
// 171/250 to 188, is expected from 10103 on.
const AdvWire kWriteControllerTail{{171, 60}, {171, 60}, {171, 250}, {180, -1},
                                   {182, -1}, {184, -1}, {186, -1}, {188, -1}};
// On 10101 the controller option changes nothing. The SIL writes come last wherever they exist,
// after the controller block and after the 158/2 and 211 that 10104 adds.
const WriteCase kWriteCases[] = {
    {"Fw10101", 10101, false, {}},
    {"Fw10101Controller", 10101, true, {}},
    {"Fw10102", 10102, false, kWriteSilTail},
    {"Fw10102Controller", 10102, true, AdvJoin({{{171, 60}, {171, 60}}, kWriteSilTail})},
    {"Fw10103Controller", 10103, true, AdvJoin({kWriteControllerTail, kWriteSilTail})},
    {"Fw10104", 10104, false, AdvJoin({{{158, 2}, {211, -1}}, kWriteSilTail})},
    {"Fw10104Controller", 10104, true,
     AdvJoin({kWriteControllerTail, {{158, 2}, {211, -1}}, kWriteSilTail})},
};

class AdvancedSetupWriteTest : public AdvancedSetupModelTest,
                               public ::testing::WithParamInterface<WriteCase> {};

TEST_P(AdvancedSetupWriteTest, ApplyWritesPerFirmwareAndOption) {
    const WriteCase& c = GetParam();
    kv::hartsim::Level38900Options options;
    options.firmware = c.firmware;
    options.controller = c.controller;
    ASSERT_NO_FATAL_FAILURE(StartPage(options));
    m_model.SetText(AdvEntry::Hysteresis, "3");
    m_model.MarkModified();
    m_model.OnApply();
    EXPECT_TRUE(BoxTexts().empty()) << ::testing::PrintToString(BoxTexts());
    // The hysteresis fits the device's thresholds: 171/5 before the enabled alarms.
    EXPECT_EQ(Requests(),
              AdvJoin({{{251, -1}, {15, -1}, {171, 5}, {171, 4}, {171, 4}}, c.tail}));
    // Checked in the simulator, since a matching request list alone would not prove that the right
    // value was sent.
    EXPECT_FLOAT_EQ(SimFloat("Alarm Hysteresis"), 3.0F);
    EXPECT_FALSE(m_model.Modified());
    EXPECT_FALSE(m_model.Enables().apply);
}

INSTANTIATE_TEST_SUITE_P(Firmware, AdvancedSetupWriteTest, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdvancedSetupModelTest, ApplyWithoutAChangeOnlyChecks) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    m_model.OnApply();
    // These two requests open an Apply even when there is nothing to write: 251 is where a busy
    // device stops it, and 15 comes before the writes.
    EXPECT_EQ(Requests(), (AdvWire{{251, -1}, {15, -1}}));
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(AdvancedSetupModelTest, ApplyRefusesABusyDeviceAndEmptyEdits) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    m_model.SetText(AdvEntry::Time1, "");
    m_model.OnApply();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string(kAdvNullText)});
    // The refusal also has to lead the user to the empty edit, here the first time entry.
    EXPECT_EQ(m_host.focus, std::vector<AdvEntry>{AdvEntry::Time1});
    ClearWire();
    // Ten busy replies in a row are meant to outlast the retries, so that the Apply sees the
    // device as busy throughout.
    m_line.ScriptFaults(0, std::vector<Fault>(10, {FaultKind::Busy}));
    m_model.OnApply();
    // Clears whatever part of the script was not used, so later requests are answered normally.
    m_line.ScriptFaults(0, {});
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), kAdvBusyText);
    const AdvWire wire = Requests();
    // Nothing may follow the busy check: no 15 and no write.
    EXPECT_TRUE(std::all_of(wire.begin(), wire.end(),
                            [](const LevelRequest& r) { return r.first == 251; }));
}

TEST_F(AdvancedSetupModelTest, ControllerActivationWritesThenChangesThePageSet) {
    kv::hartsim::Level38900Options options;
    options.controller = true;
    // SIL and controller do not go together here. Switching the controller on has to write SIL
    // Configuration back to 0 and tell the user with the one notice checked below.
    options.sil = true;
    ASSERT_NO_FATAL_FAILURE(StartPage(options));
    ASSERT_NO_FATAL_FAILURE(SwitchControllerOffInDevice());
    std::size_t writesBeforeRebuild = 0;
    // Notes how many requests were out when the page set changed. Equality with the final count
    // proves that the whole write came first and that the rebuild sent nothing more.
    m_host.onChangePageSet = [this, &writesBeforeRebuild] { writesBeforeRebuild = Requests().size(); };
    m_host.userFaultAnswer = 30;
    m_model.SetControllerChecked(true);
    m_model.OnControllerActivation();
    m_model.OnApply();
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 1U) << ::testing::PrintToString(boxes);
    EXPECT_EQ(boxes[0], kAdvSilNoticeText);
    const AdvWire wire = Requests();
    EXPECT_EQ(writesBeforeRebuild, wire.size());
    EXPECT_NE(std::find(wire.begin(), wire.end(), LevelRequest{171, 250}), wire.end());
    EXPECT_NE(std::find(wire.begin(), wire.end(), LevelRequest{188, -1}), wire.end());
    EXPECT_EQ(SimValue("controller status"), std::vector<std::uint8_t>{1});
    EXPECT_EQ(SimValue("SIL Configuration"), std::vector<std::uint8_t>{0});
    // The 30 from the user fault dialog travels through the timeout entry into this device value.
    EXPECT_EQ(SimValue("ErrorCounterLimit"), std::vector<std::uint8_t>{30});
    EXPECT_EQ(m_host.calls.end()[-1], "RefreshControllerPages");
    EXPECT_NE(std::find(m_host.calls.begin(), m_host.calls.end(), "ChangePageSet(1)"),
              m_host.calls.end());
}

class AdvancedSetupAlarmOrderTest : public AdvancedSetupModelTest {
protected:
    // Apply with new Low 1 and High 1 thresholds and hysteresis on the range 0..100; the
    // requests after 251 and 15.
    AdvWire ApplyAlarms(const char* low, const char* high, const char* hysteresis = "2") {
        // Emptied on each call, so AlarmSelectors() afterwards sees the last Apply only.
        ClearWire();
        m_model.SetText(ThresholdEntry(0), low);
        m_model.SetText(ThresholdEntry(2), high);
        m_model.SetText(AdvEntry::Hysteresis, hysteresis);
        m_model.SetText(AdvEntry::Lower, "0");
        m_model.SetText(AdvEntry::Upper, "100");
        m_model.MarkModified();
        m_model.OnApply();
        EXPECT_TRUE(BoxTexts().empty()) << ::testing::PrintToString(BoxTexts());
        const AdvWire wire = Requests();
        // Cuts off the leading 251 and 15. A shorter log would make begin() + 2 invalid, so it
        // yields an empty list instead.
        return wire.size() < 2 ? AdvWire{} : AdvWire(wire.begin() + 2, wire.end());
    }
    // The selectors of the alarm writes of the last Apply, in order; a frame sent again (the
    // server's retry of a reply a loaded machine held up) counts once.
    std::vector<int> AlarmSelectors() {
        std::vector<int> selectors;
        // The log and the frames belong together by index and are guarded by this mutex, so it is
        // held for the whole walk.
        std::lock_guard guard(m_wireMutex);
        for (std::size_t i = 0; i < m_wire.size(); ++i) {
            if (m_wire[i].first == 171 && m_wire[i].second == 4 && !RepeatsTheOneBefore(i)) {
                // The second data byte tells which alarm was written: 0 for Low 1, 2 for High 1.
                // Using at() turns a frame that is too short into an exception, not a stray value.
                selectors.push_back(kv::pallas::test::RequestData(m_frames[i]).at(1));
            }
        }
        return selectors;
    }
};

// Outward moves widen the gap between the thresholds and can go at any time; an inward move
// narrows it and waits. From 20/80 to 10/90 both go outward, giving 0, 2. From 20/80 to 30/90 Low
// 1 moves inward, so High 1 is written first, giving 2, 0.
TEST_F(AdvancedSetupAlarmOrderTest, LowMovedDownAndHighMovedUpGoFirstAnInwardMoveAfter) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    ApplyAlarms("20", "80");
    ASSERT_FLOAT_EQ(SimFloat("PV_URV"), 100.0F);
    ApplyAlarms("10", "90");
    EXPECT_EQ(AlarmSelectors(), (std::vector<int>{0, 2}));
    ApplyAlarms("20", "80");
    ApplyAlarms("30", "90");
    EXPECT_EQ(AlarmSelectors(), (std::vector<int>{2, 0}));
    EXPECT_EQ(kv::pallas::DeviceText("Alarm LO Threshold0", "%.1f"), "30.0");
}

TEST_F(AdvancedSetupAlarmOrderTest, HysteresisFirstWhenTheBandFitsTheDevicesThresholds) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    ApplyAlarms("45", "55");
    // 40 % of 100 does not fit 45..55 in the device: the alarms move out first, 171/5 last.
    AdvWire wire = ApplyAlarms("5", "95", "40");
    ASSERT_GE(wire.size(), 3U);
    // The old gap is 55 - 45 = 10, too small for a band of 40, while the new one is 95 - 5 = 90.
    // Sending the hysteresis first would ask the device for a band its thresholds cannot hold.
    EXPECT_EQ(AdvWire(wire.begin(), wire.begin() + 3), (AdvWire{{171, 4}, {171, 4}, {171, 5}}));
    // 3 % fits every pair of the device's thresholds (the disabled High 2 at 13.5 too): 171/5
    // first.
    wire = ApplyAlarms("5", "95", "3");
    ASSERT_GE(wire.size(), 3U);
    // Low 1 is at 5 in the device by now, so with the new band it reaches 5 + 3 = 8 and stays
    // below that 13.5.
    EXPECT_EQ(AdvWire(wire.begin(), wire.begin() + 3), (AdvWire{{171, 5}, {171, 4}, {171, 4}}));
    EXPECT_FLOAT_EQ(SimFloat("Alarm Hysteresis"), 3.0F);
}

struct FailedWriteCase {
    const char* name;
    // Counts from the start of the Apply, so a change in the order or number of its requests moves
    // the failure to another one and the cases need new numbers.
    std::size_t goodRequests;  // answered before the failure
    FaultKind fault;
};

class AdvancedSetupFailedWriteTest : public AdvancedSetupModelTest,
                                     public ::testing::WithParamInterface<FailedWriteCase> {};

// A failed write is a failed Apply: shown, the page modified with Apply enabled, and the next
// Apply writes what did not get through (the variables already hold the entered values).
TEST_P(AdvancedSetupFailedWriteTest, KeepsThePageModifiedAndWritesAgainNextTime) {
    const FailedWriteCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartPage());
    m_model.SetText(ThresholdEntry(0), "0.5");
    m_model.SetText(AdvEntry::Upper, "15");
    m_model.MarkModified();
    // Answered up to the failing request, then gone (or busy) for the rest of the Apply.
    m_line.ScriptFaults(0, std::vector<Fault>(c.goodRequests));
    m_line.SetFaultRate(c.fault, 1.0);
    m_model.OnApply();
    m_line.SetFaultRate(c.fault, 0.0);
    EXPECT_EQ(BoxTexts().size(), 1U) << ::testing::PrintToString(BoxTexts());
    EXPECT_TRUE(m_model.Modified());
    EXPECT_TRUE(m_model.Enables().apply);
    // The entry must keep what the user typed; falling back to the device's value would lose the
    // change before the second Apply.
    EXPECT_EQ(m_model.Text(ThresholdEntry(0)), "0.5");
    // Taken as a baseline so that the second Apply can be shown to add no box of its own.
    const std::size_t boxes = BoxTexts().size();
    m_model.OnApply();
    EXPECT_EQ(BoxTexts().size(), boxes) << ::testing::PrintToString(BoxTexts());
    // Where the range write was lost, this value can only come from the second Apply. In the alarm
    // cases 35 had already got through, and the threshold below is the value that needed the
    // repeat.
    EXPECT_FLOAT_EQ(SimFloat("PV_URV"), 15.0F);
    EXPECT_FLOAT_EQ(m_level->FloatValue("Alarm Threshold#0"), 0.5F);
    EXPECT_FALSE(m_model.Modified());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, AdvancedSetupFailedWriteTest,
    ::testing::Values(
        // 251, 15, then the range write 35 itself.
        FailedWriteCase{"RangeWriteLost", 2, FaultKind::NoReply},
        // 251, 15, 35, the two disabled alarms' reads, 171/5: the first alarm write.
        FailedWriteCase{"AlarmWriteLost", 6, FaultKind::NoReply},
        FailedWriteCase{"AlarmWriteBusy", 6, FaultKind::Busy}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdvancedSetupModelTest, RangeChangeRescalesTheTrendOnce) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    m_model.SetText(AdvEntry::Upper, "20");
    m_model.OnApply();
    // One range change may rescale the trend once, not again for each value written with it.
    EXPECT_EQ(std::count(m_host.calls.begin(), m_host.calls.end(), "RescaleTrend"), 1);
    EXPECT_FLOAT_EQ(SimFloat("PV_URV"), 20.0F);
}

class AdvancedSetupRangeWriteTest : public AdvancedSetupModelTest,
                                    public ::testing::WithParamInterface<bool> {};

TEST_P(AdvancedSetupRangeWriteTest, ReadsTheDisabledAlarmsBackOnlyOnline) {
    const bool offline = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartPage());
    // Switched only after StartPage, so both runs start from a page that was set up online and
    // differ in the Apply alone.
    kv::appkit::Shell().offlineMode = offline ? 1 : 0;
    m_model.SetText(AdvEntry::Upper, "16");
    m_model.OnApply();
    const AdvWire wire = Requests();
    const auto range = std::find(wire.begin(), wire.end(), LevelRequest{35, -1});
    ASSERT_NE(range, wire.end());
    ASSERT_NE(range + 1, wire.end());
    // Low 2 and High 2 are disabled: online, their settings are read again after the range.
    const AdvWire reads = offline ? AdvWire{{171, 5}} : AdvWire{{170, 4}, {170, 4}, {171, 5}};
    // The extra one counts request 35 itself. Checked first because the next line would otherwise
    // run past the end of the log.
    ASSERT_GE(static_cast<std::size_t>(wire.end() - range), reads.size() + 1);
    // Offline leaves out the two reads, not the writes: 171/5 then follows 35 directly.
    EXPECT_EQ(AdvWire(range + 1, range + 1 + static_cast<long>(reads.size())), reads);
}

INSTANTIATE_TEST_SUITE_P(Offline, AdvancedSetupRangeWriteTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Offline" : "Online"; });

// --- Restore ---------------------------------------------------------------------------------

TEST_F(AdvancedSetupModelTest, RestoreWritesTheConfigurationAndLetsFailuresPass) {
    kv::hartsim::Level38900Options options;
    options.controller = true;
    ASSERT_NO_FATAL_FAILURE(StartPage(options));
    m_model.WriteRestoredConfig();
    const AdvWire wire = Requests();
    const AdvWire head(wire.begin(), wire.begin() + 7);
    // The order of these first seven is fixed, range before units and options. The middle of the
    // sequence is left open apart from 171/250, which has to occur because the controller option
    // is fitted.
    EXPECT_EQ(head, (AdvWire{{171, 2}, {35, -1}, {203, -1}, {150, 10}, {129, 248}, {171, 100},
                             {171, 100}}));
    EXPECT_EQ(wire.back(), (LevelRequest{211, -1}));
    EXPECT_NE(std::find(wire.begin(), wire.end(), LevelRequest{171, 250}), wire.end());
    // Changing the page set is a step of its own that the restore runs after the writes; with the
    // controller on it asks for page set 1.
    m_model.ApplyRestoredControllerStatus();
    EXPECT_EQ(m_host.calls.back(), "ChangePageSet(1)");

    m_line.SetFaultRate(FaultKind::NoReply, 1.0);
    // The failure reaches the caller as an exception, unlike ReadAllFromDevice, which returns
    // false. Code that runs a restore therefore has to catch it.
    EXPECT_THROW(m_model.WriteRestoredConfig(), CKvHartException);
    m_line.SetFaultRate(FaultKind::NoReply, 0.0);
}

}  // namespace
}  // namespace kv::level38900::advanced_setup_model_test
