// Orlent GLMX's Configuration page model: the tick conversions by line frequency, the checks in
// their order (the first failure is the one shown), the change test, the store's conversions, the
// controls the check boxes show; then against the simulated transmitter through the real server
// (fast clock): Apply without a change, the write with its pauses and without the polling address
// over a snap-on connection, writes the transmitter refuses or never answers.

#include "configure/GlmxConfigModel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "GlmxLineFixture.h"
#include "cmdline/LaunchParameters.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "startup/GlmxGlobals.h"

namespace kv::glmx::glmx_config_model_test {
namespace {

using kv::hartsim::FaultKind;
using CommandList = std::vector<int>;

// Expected box texts are looked up by symbol in the program's own text table, so the tests compare
// which message is shown and do not depend on its wording.
std::string Text(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

// Loads the text table once and reuses it in later tests; the probe for sLEV213 also reloads when
// a table is present but lacks this program's texts. ASSERT_TRUE leaves only this function, so
// callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
void LoadTexts() {
    std::string error;
    if (kv::rc::ProgramTexts() == nullptr || kv::rc::ProgramText("sLEV213").empty()) {
        ASSERT_TRUE(kv::rc::LoadProgramTexts("glmx", error)) << error;
    }
}

// The page's controls as the model last showed them, and what the user typed over them.
class FakeConfigView final : public GlmxConfigView {
public:
    // Plays the reading of all edits. With notANumber set it gives no values at all, as one
    // unreadable edit makes the whole set unusable; the model then has to manage with ReadChoices
    // or stop.
    std::optional<GlmxConfigValues> ReadValues(const GlmxConfigValues& v, bool report) override {
        if (notANumber) {
            // Latched: one reading with report set is enough, and later silent readings do not
            // clear it. A test can thus tell whether the user would have been told at all.
            reported = reported || report;
            return std::nullopt;
        }
        GlmxConfigValues read = controls;
        // Hidden edits are not read.
        if (!shown.controllerItems) {
            // The setpoint entries come from the values the model passed in, so text typed into a
            // hidden edit never reaches it. The visibility used is the one from the last
            // ShowControls.
            read.lowSetpoint = v.lowSetpoint;
            read.highSetpoint = v.highSetpoint;
            read.initialSetpoint = v.initialSetpoint;
            read.rate = v.rate;
            read.setpointUnit = v.setpointUnit;
        }
        return read;
    }
    // Takes only the six check boxes from the controls and leaves every number and text as the
    // model passed it. It ignores notANumber, which is what lets a check box work beside an
    // unreadable edit.
    GlmxConfigValues ReadChoices(const GlmxConfigValues& v) override {
        GlmxConfigValues read = v;
        read.lock = controls.lock;
        read.failsafeOn = controls.failsafeOn;
        read.lowAlarmOn = controls.lowAlarmOn;
        read.highAlarmOn = controls.highAlarmOn;
        read.delayEnabled = controls.delayEnabled;
        read.controllerEnable = controls.controllerEnable;
        return read;
    }
    // Replaces all the controls at once, including anything typed. Tests therefore make their
    // edits after the page has been loaded, or the load would wipe them out.
    void ShowValues(const GlmxConfigValues& v) override { controls = v; }
    // Only the four identification texts reach the controls here; the assembly number and polling
    // address keep what ShowValues last gave them.
    void ShowInfo(const GlmxTagData& i) override {
        info = i;
        controls.tag = i.tag;
        controls.descriptor = i.descriptor;
        controls.message = i.message;
        controls.date = i.date;
    }
    void ShowControls(const GlmxConfigShown& s) override { shown = s; }
    void ShowLevelUnits(const std::string& text) override { levelUnits = text; }
    void EnableControls(bool e, bool polling) override {
        editing = e;
        pollingEditable = polling;
    }
    void EnableApply(bool enable) override { applyEnabled = enable; }
    // Counts on as +1 and off as -1, so zero at the end means that every wait cursor switched on
    // was also switched off.
    void SetWaitCursor(bool on) override { waitCursors += on ? 1 : -1; }
    void UpdateTagData() override { ++tagUpdates; }

    GlmxConfigValues controls;
    GlmxConfigShown shown;
    GlmxTagData info;
    std::string levelUnits;
    bool notANumber = false;
    bool reported = false;
    bool editing = false;
    bool pollingEditable = false;
    bool applyEnabled = false;
    int waitCursors = 0;
    int tagUpdates = 0;
};

// The transmitter's values as the bound variables hold them after a read: 60 Hz, alarms on,
// controller hardware.
void BindDefaults() {
    // Hardware 5 is what the controller group, the password edit and the odd-password check depend
    // on; rows with hardware 4 override it.
    SetBound<std::uint8_t>("HWRev", 5);
    SetBound<float>("Lowerlevel", 0.0F);
    SetBound<float>("UpperLevel", 14.0F);
    // Unit code 47 is shown as "in"; the store test uses code 49, "mm".
    SetBound<std::uint8_t>("LevUnits", 47);
    SetBound<float>("AlarmSignal", 3.6F);
    SetBound<float>("LowerAlarm", 1.0F);
    SetBound<float>("UpperAlarm", 13.0F);
    // Stored in ticks: at 10 ticks a second, 50 is 5.0 s and 80 is 8.0 s. The second delay has to
    // be longer than the first, or the unedited page would not pass validation.
    SetBound<std::int16_t>("LevTime1", 50);
    SetBound<std::int16_t>("LevTime2", 80);
    // Bit 4 is the controller's on bit; the three low bits, clear here, hold mode, mounting and
    // action.
    SetBound<std::uint8_t>("ConfigFlag1", 0x10);
    // Bit 0 is the lock, and the whole byte is the password. 0x05 is therefore a locked
    // transmitter with password 5.
    SetBound<std::uint8_t>("ConfigFlag2", 0x05);
    // Bit 0 switches the failsafe on and the next two bits the alarms. Bit 0x20, clear here,
    // selects 50 Hz.
    SetBound<std::uint8_t>("ConfigFlag3", 0x07);
    SetBound<std::uint8_t>("Language", 0);
    SetBound<float>("LSP", 0.0F);
    SetBound<float>("USP", 10.0F);
    SetBound<float>("SPInitial", 5.0F);
    SetBound<std::uint8_t>("SPUnits", 47);
    SetBound<std::int16_t>("PCount", 4);
    SetBound<std::uint8_t>("PollingAddress", 0);
    SetBound<std::uint32_t>("AssyNumber", 1234);
    // Three raw bytes: day, month, and year less 1900, so 5, 1, 109 is shown as 05 JAN 2009.
    std::uint8_t* date = BoundBytes("Date");
    date[0] = 5;
    date[1] = 1;
    date[2] = 109;
    // The tag is eight characters padded with blanks and without a terminator, so exactly eight
    // bytes are copied.
    std::memcpy(BoundBytes("Tag"), "GLMX    ", 8);
    Glmx().controllerPresent = true;
    Glmx().controllerEnabled = true;
}

class GlmxConfigModelTest : public ::testing::Test {
protected:
    // The bound variables and Glmx() are shared by the whole process. They are reset before the
    // defaults go in, and again in TearDown, so that no test sees values left by another.
    void SetUp() override {
        ResetGlmx();
        ASSERT_NO_FATAL_FAILURE(LoadTexts());
        BindDefaults();
    }
    void TearDown() override { ResetGlmx(); }

    // The page opened and made editable.
    void Open() {
        // OnInitDialog loads and shows the bound values. EnableControls has to follow, because
        // until the page is editable validation passes unseen and IsModified reports no change.
        m_model.OnInitDialog();
        m_model.EnableControls(true);
    }

    // The model is not handed this object; message boxes raised while it is alive are collected in
    // its Boxes().
    kv::platform::ScriptedNotifier m_notifier;
    FakeConfigView m_view;
    // Declared after m_view because it is constructed with a reference to it; members are built in
    // declaration order and destroyed in reverse.
    GlmxConfigModel m_model{m_view};
};

// --- Conversions --------------------------------------------------------------------------------

struct TickCase {
    // Chooses the tick rate: 8.33 ticks a second at 50 Hz, 10 at 60 Hz.
    bool fiftyHertz;
    double seconds;
    std::int16_t delay;  // stored delay
    std::int16_t rate;   // stored controller rate
};

TEST_F(GlmxConfigModelTest, SecondsBecomeTicksByTheLineFrequency) {
    const TickCase cases[] = {
        {false, 0.0, -1, 2},     {false, -1.0, -1, 2}, {false, 0.04, -1, 2},    {false, 0.05, 1, 2},
        {false, 5.0, 50, 50},    {false, 0.2, 2, 2},   {false, 10.0, 100, 100}, {true, 0.0, -1, 2},
        {true, -1.0, -1, 2},     {true, 0.1, 1, 2},    {true, 6.0, 50, 50},     {true, 0.24, 2, 2},
        {true, 100.0, 833, 833},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.fiftyHertz ? "50 Hz " : "60 Hz ") << c.seconds);
        // The conversions take no frequency argument; they read it from the bound ConfigFlag3, so
        // it has to be set before each call.
        SetBound<std::uint8_t>("ConfigFlag3", c.fiftyHertz ? 0x20 : 0x00);
        EXPECT_EQ(GlmxConfigModel::TicksPerSecond(), c.fiftyHertz ? 8.33 : 10.0);
        EXPECT_EQ(GlmxConfigModel::DelayTicks(c.seconds), c.delay);
        EXPECT_EQ(GlmxConfigModel::RateTicks(c.seconds), c.rate);
    }
    // No number, and one far beyond a 16-bit count, give no wrapped value.
    EXPECT_EQ(GlmxConfigModel::DelayTicks(std::nan("")), -1);
    // 1.0e12 s would be 1.0e13 ticks, so the result is held at the largest 16-bit value. The
    // opposite end of the rate stops at its minimum of 2.
    EXPECT_EQ(GlmxConfigModel::DelayTicks(1.0e12), 32767);
    EXPECT_EQ(GlmxConfigModel::RateTicks(-1.0e12), 2);
}

// Rates are shown with two decimals and delays rounded to a tenth. At 50 Hz, 50 ticks are 6.002 s
// and come out as 6.0, and the off value -1 is -0.12 s and comes out as -0.1, the same as at 60
// Hz.
TEST_F(GlmxConfigModelTest, TicksAreShownAsSeconds) {
    SetBound<std::uint8_t>("ConfigFlag3", 0x20);
    EXPECT_EQ(GlmxConfigModel::RateText(2), "0.24");
    EXPECT_FLOAT_EQ(GlmxConfigModel::DelaySeconds(50), 6.0F);
    EXPECT_FLOAT_EQ(GlmxConfigModel::DelaySeconds(-1), -0.1F);
    SetBound<std::uint8_t>("ConfigFlag3", 0x00);
    EXPECT_EQ(GlmxConfigModel::RateText(4), "0.40");
    EXPECT_FLOAT_EQ(GlmxConfigModel::DelaySeconds(55), 5.5F);
    EXPECT_FLOAT_EQ(GlmxConfigModel::DelaySeconds(-1), -0.1F);
}

// A rate of 0.1 s at 8.33 ticks a second is stored as the least period and shown back as 0.24.
TEST_F(GlmxConfigModelTest, AShortRateAtFiftyHertzIsStoredAsTwoTicksAndShownAsTheirSeconds) {
    // 0x27 is the usual 0x07 with the 50 Hz bit 0x20 added. 0.1 s is then 0.833 ticks, which
    // rounds to 1 and is raised to the minimum of 2.
    SetBound<std::uint8_t>("ConfigFlag3", 0x27);
    Open();
    m_view.controls.rate = "0.1";
    m_model.StoreVariables();
    EXPECT_EQ(Bound<std::int16_t>("PCount"), 2);
    // Reads the stored count back: 2 / 8.33 is 0.2401, shown as 0.24. That text gives 1.9992
    // ticks, again 2, so the round trip is stable and no change is seen.
    m_model.LoadDeviceValues();
    EXPECT_EQ(m_model.Values().rate, "0.24");
    EXPECT_FALSE(m_model.IsModified());
}

// By plain scaling -1.0 s would be -10 ticks. Zero and negative delays must instead collapse to
// the single stored value -1.
TEST_F(GlmxConfigModelTest, DelaysOfNoTicksAreStoredAsOff) {
    Open();
    for (const float seconds : {0.0F, -1.0F}) {
        m_view.controls.time1 = seconds;
        m_view.controls.time2 = seconds;
        m_model.StoreVariables();
        EXPECT_EQ(Bound<std::int16_t>("LevTime1"), -1) << seconds;
        EXPECT_EQ(Bound<std::int16_t>("LevTime2"), -1) << seconds;
    }
}

// --- Loading and showing ------------------------------------------------------------------------

TEST_F(GlmxConfigModelTest, LoadingShowsTheDeviceValues) {
    // 0x17 sets bit 4 and all three low bits, so mode, mounting and action each load as 1.
    SetBound<std::uint8_t>("ConfigFlag1", 0x17);
    // Bit 0 is clear, so the lock loads as off. The password shown is 0x40 with bit 0 set, 0x41,
    // since with the lock on an even one would be refused.
    SetBound<std::uint8_t>("ConfigFlag2", 0x40);
    // A language value other than 0 or 1 must still end up as a choice the page has; 3 is shown as
    // 1.
    SetBound<std::uint8_t>("Language", 3);
    SetBound<float>("AlarmSignal", 55.0F);  // no current a control can show
    // Too large for the edit, so the value shown stops at 999999.
    SetBound<float>("UpperAlarm", 2.0e6F);
    Open();
    const GlmxConfigValues& v = m_model.Values();
    EXPECT_EQ(v.mode, 1);
    EXPECT_EQ(v.mounting, 1);
    EXPECT_EQ(v.action, 1);
    EXPECT_EQ(v.language, 1);
    EXPECT_FALSE(v.lock);
    // The password shown is always odd.
    EXPECT_EQ(v.password, 0x41);
    EXPECT_FLOAT_EQ(v.time1, 5.0F);
    EXPECT_FLOAT_EQ(v.time2, 8.0F);
    EXPECT_TRUE(v.delayEnabled);
    EXPECT_FLOAT_EQ(v.failsafe, 3.6F);
    EXPECT_FLOAT_EQ(v.highAlarm, 999999.0F);
    EXPECT_EQ(v.rate, "0.40");
    EXPECT_EQ(v.setpointUnit, "in");
    EXPECT_EQ(v.tag, "GLMX");
    EXPECT_EQ(v.date, "05 JAN 2009");
    EXPECT_EQ(v.assembly, 1234);
    // Compares every entry at once, which catches a value loaded into the model but not passed on
    // to the view.
    EXPECT_EQ(m_view.controls, v);
    EXPECT_FALSE(m_model.Modified());
    EXPECT_FALSE(m_view.applyEnabled);
    // The unit text beside the levels is checked after the page becomes active; it is the name for
    // LevUnits in brackets.
    m_model.OnSetActive();
    EXPECT_EQ(m_view.levelUnits, "(in)");
}

// The transmitter holds 24 bits of the assembly number: the load, the information fields and the
// change test all read those, so a wider bound value is neither a change nor refused with sCP20.
TEST_F(GlmxConfigModelTest, TheAssemblyNumberIsReadAsItsTwentyFourBits) {
    // Bit 24 lies just above the 24 bits kept. Unmasked the number would be 16778450, above the
    // limit of 16777215, and validation would refuse a page nobody had edited.
    SetBound<std::uint32_t>("AssyNumber", 0x01000000U | 1234U);
    Open();
    EXPECT_EQ(m_model.Values().assembly, 1234);
    m_model.ReadInfoFields();
    EXPECT_EQ(m_model.Values().assembly, 1234);
    EXPECT_EQ(m_view.controls.assembly, 1234);
    EXPECT_FALSE(m_model.IsModified());
    EXPECT_TRUE(m_model.ValidateEntries());
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

TEST_F(GlmxConfigModelTest, WithoutAlarmsNoDelayIsShown) {
    // Only the failsafe bit is set, so both alarms are off. LevTime2 still holds 80, a valid
    // delay, which shows that the alarm bits decide and not the stored time.
    SetBound<std::uint8_t>("ConfigFlag3", 0x01);
    Open();
    EXPECT_FALSE(m_model.AlarmDelayShown());
    EXPECT_FALSE(m_model.Values().delayEnabled);
    EXPECT_FALSE(m_view.shown.time1);
    EXPECT_FALSE(m_view.shown.time2);
    EXPECT_TRUE(m_view.shown.failsafe);
}

// The first fields after the name set up the transmitter's state; the last three are what the view
// must be told to show.
struct ShownCase {
    const char* name;
    bool present;
    std::uint8_t hardware;
    bool enabled;
    std::uint8_t configFlag2;
    bool group;
    bool items;
    bool password;
};

// The items need the option and the controller switched on, the group only the option. In the last
// row the lock bit is set and the password is still hidden, so the password needs hardware 5 as
// well as the lock.
TEST_F(GlmxConfigModelTest, TheControllerGroupAndPasswordFollowTheOptionAndTheLock) {
    const ShownCase cases[] = {
        {"option on", true, 5, true, 0x05, true, true, true},
        {"option, controller off", true, 5, false, 0x05, true, false, true},
        {"no option", false, 5, true, 0x05, false, false, true},
        {"lock off", true, 5, true, 0x04, true, true, false},
        {"hardware 4", false, 4, false, 0x05, false, false, false},
    };
    for (const ShownCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row has its own view and model, so nothing shown for an earlier row can satisfy a
        // later one. The globals are set before OnInitDialog, which is where they are read.
        FakeConfigView view;
        GlmxConfigModel model(view);
        Glmx().controllerPresent = c.present;
        Glmx().controllerEnabled = c.enabled;
        SetBound<std::uint8_t>("HWRev", c.hardware);
        SetBound<std::uint8_t>("ConfigFlag2", c.configFlag2);
        model.OnInitDialog();
        EXPECT_EQ(view.shown.controllerGroup, c.group);
        EXPECT_EQ(view.shown.controllerItems, c.items);
        EXPECT_EQ(view.shown.password, c.password);
    }
}

// Without the controller option on hardware 5 the controller is stored off and ConfigFlag1's
// bit 4 cleared.
TEST_F(GlmxConfigModelTest, WithoutTheOptionTheControllerIsStoredOff) {
    // BindDefaults left the controller enabled and bit 4 set, so the false values below come from
    // the load and the store and are not left-over defaults.
    Glmx().controllerPresent = false;
    Open();
    EXPECT_FALSE(m_model.Values().controllerEnable);
    m_model.StoreVariables();
    EXPECT_FALSE(Glmx().controllerEnabled);
    EXPECT_EQ(Bound<std::uint8_t>("ConfigFlag1") & 0x10, 0);
}

// The steps build on one another: each handler starts from the values the previous one left in the
// model.
TEST_F(GlmxConfigModelTest, TheCheckBoxesShowAndHideTheirControls) {
    Open();
    // Clearing "Enabled" hides Time 2 and makes it negative; ticking it again copies Time 1.
    m_view.controls.delayEnabled = false;
    // The sign carries the off state: 8.0 becomes -8.0.
    m_model.OnDelayEnabled();
    EXPECT_FLOAT_EQ(m_model.Values().time2, -8.0F);
    EXPECT_FALSE(m_view.shown.time2);
    EXPECT_TRUE(m_view.applyEnabled);
    m_view.controls.delayEnabled = true;
    // Time 2 becomes 5.0, a copy of Time 1, and not the earlier 8.0. Equal times do not pass
    // validation, so the user still has to enter a longer one.
    m_model.OnDelayEnabled();
    EXPECT_FLOAT_EQ(m_model.Values().time2, 5.0F);
    EXPECT_TRUE(m_view.shown.time2);
    // Both alarms off: no delays.
    m_view.controls.lowAlarmOn = false;
    m_view.controls.highAlarmOn = false;
    m_model.OnAlarmCheck();
    EXPECT_FALSE(m_view.shown.time1);
    EXPECT_FALSE(m_view.shown.time2);
    EXPECT_FALSE(m_view.shown.lowAlarm);
    EXPECT_FALSE(m_model.Values().delayEnabled);
    // One back on: Time 1 again, made non-negative.
    m_view.controls.time1 = -3.0F;
    m_view.controls.highAlarmOn = true;
    // The handler takes over the number typed as well as the boxes: -3.0 from the control becomes
    // 3.0. A reading through ReadChoices alone would not have brought it in.
    m_model.OnAlarmCheck();
    EXPECT_TRUE(m_view.shown.time1);
    EXPECT_TRUE(m_view.shown.highAlarm);
    EXPECT_FLOAT_EQ(m_model.Values().time1, 3.0F);
    // The controller's items go with its check box.
    m_view.controls.controllerEnable = false;
    // The group stays because it follows the option, which is still present; only the items inside
    // depend on the check box.
    m_model.OnControllerEnable();
    EXPECT_FALSE(m_view.shown.controllerItems);
    EXPECT_TRUE(m_view.shown.controllerGroup);
    m_view.controls.lock = false;
    m_model.OnLock();
    EXPECT_FALSE(m_view.shown.password);
    m_view.controls.failsafeOn = false;
    m_model.OnFailsafe();
    EXPECT_FALSE(m_view.shown.failsafe);
}

// A check box works while an edit holds text that is no number: the numbers keep their values.
TEST_F(GlmxConfigModelTest, ACheckBoxWorksWhileAnEditHoldsNoNumber) {
    Open();
    m_view.notANumber = true;
    m_view.controls.failsafeOn = false;
    // ReadValues gives nothing here, so the new state can only come from ReadChoices. The attempt
    // must also stay silent, since the user has merely clicked a box.
    m_model.OnFailsafe();
    EXPECT_FALSE(m_view.shown.failsafe);
    EXPECT_FALSE(m_view.reported);
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

// --- Validation ---------------------------------------------------------------------------------

struct ValidationCase {
    const char* name;
    // Applied to the controls after the load, so a row only states how it departs from the
    // BindDefaults values.
    std::function<void(GlmxConfigValues&)> edit;
    const char* message;  // null: accepted
    std::uint8_t hardware = 5;
};

// Several rows carry more than one wrong entry, and the message expected belongs to the check that
// runs first. Reordering the checks in the model makes these rows fail even though each check
// still works alone.
TEST_F(GlmxConfigModelTest, TheChecksRunInOrderAndTheFirstFailureIsShown) {
    const ValidationCase cases[] = {
        {"all valid", [](GlmxConfigValues&) {}, nullptr},
        {"failsafe low, with later failures too",
         [](GlmxConfigValues& v) {
             // Three entries are wrong, but only the failsafe message may appear. 3.5 is refused
             // while the default 3.6 passes.
             v.failsafe = 3.5F;
             v.lowAlarm = -1.0F;
             v.date = "no date";
         },
         "sLEV213"},
        {"failsafe at both ends", [](GlmxConfigValues& v) { v.failsafe = 23.0F; }, nullptr},
        {"failsafe off is not checked",
         [](GlmxConfigValues& v) {
             v.failsafeOn = false;
             v.failsafe = 50.0F;
         },
         nullptr},
        {"low alarm below the range",
         [](GlmxConfigValues& v) {
             // The alarm limits are the bound level range, 0.0 to 14.0. Both alarms are outside it
             // here, and the low one is reported.
             v.lowAlarm = -0.1F;
             v.highAlarm = 15.0F;
         },
         "sLEV214"},
        {"high alarm above the range",
         [](GlmxConfigValues& v) {
             // Just above the upper level of 14.0. The first delay is too long as well, so the
             // alarms must be checked before the times.
             v.highAlarm = 14.01F;
             v.time1 = 101.0F;
         },
         "sLEV215"},
        {"time 1 too long",
         [](GlmxConfigValues& v) {
             v.time1 = 100.5F;
             v.time2 = 200.0F;
         },
         "sLEV216"},
        {"time 2 too long", [](GlmxConfigValues& v) { v.time2 = 101.0F; }, "sLEV217"},
        {"time 2 not after time 1", [](GlmxConfigValues& v) { v.time2 = 5.0F; }, "sCF2_5"},
        {"time 2 off is not checked",
         [](GlmxConfigValues& v) {
             // With the delay disabled Time 2 is not checked, which matters because clearing the
             // box makes it negative.
             v.delayEnabled = false;
             v.time2 = -300.0F;
         },
         nullptr},
        {"setpoints crossed",
         [](GlmxConfigValues& v) {
             // The high setpoint is 10.0 too, so equal setpoints already count as crossed. The
             // initial setpoint and the rate are also wrong, and are checked later.
             v.lowSetpoint = 10.0F;
             v.initialSetpoint = 20.0F;
             v.rate = "0.1";
         },
         "sCP16"},
        {"initial setpoint outside",
         [](GlmxConfigValues& v) {
             v.initialSetpoint = 10.5F;
             v.rate = "0.1";
         },
         "sCP15"},
        {"rate too short", [](GlmxConfigValues& v) { v.rate = "0.19"; }, "sCP17"},
        {"rate no number", [](GlmxConfigValues& v) { v.rate = "fast"; }, "sCP17"},
        {"rate too long", [](GlmxConfigValues& v) { v.rate = "10.01"; }, "sCP17"},
        {"controller off is not checked",
         [](GlmxConfigValues& v) {
             // The view still counts the controller's items as shown, so it does hand "fast" to
             // the model. The row therefore tests the model's own skipping and not the view's.
             v.controllerEnable = false;
             v.rate = "fast";
         },
         nullptr},
        {"even password", [](GlmxConfigValues& v) { v.password = 4; }, "sCP18"},
        {"password beyond a byte", [](GlmxConfigValues& v) { v.password = 257; }, "sCP18"},
        {"negative password", [](GlmxConfigValues& v) { v.password = -1; }, "sCP18"},
        {"even password on hardware 4", [](GlmxConfigValues& v) { v.password = 4; }, nullptr, 4},
        {"password beyond a byte on hardware 4", [](GlmxConfigValues& v) { v.password = 513; },
         "sCP18", 4},
        {"no such date",
         [](GlmxConfigValues& v) {
             // A well-formed date that the calendar does not have. The assembly number, 2^24 and
             // so one above the largest 24-bit value, is wrong too and is checked after the date.
             v.date = "31 FEB 2020";
             v.assembly = 16777216;
         },
         "sUTIL5"},
        {"assembly number beyond 24 bits", [](GlmxConfigValues& v) { v.assembly = 16777216; },
         "sCP20"},
        {"tag with a brace, after the assembly number",
         [](GlmxConfigValues& v) {
             v.tag = "TANK{1}";
             v.assembly = 16777216;
         },
         "sCP20"},
        {"tag with a brace", [](GlmxConfigValues& v) { v.tag = "TANK{1}"; }, "sCF3_16a"},
        {"tag with a UTF-8 letter, and a descriptor with a tilde",
         [](GlmxConfigValues& v) {
             // Both bytes of the UTF-8 letter lie outside the packed ASCII characters. The tilde
             // in the descriptor is refused too, but the tag is checked first.
             v.tag = "CAF\xC3\x89";
             v.descriptor = "~";
         },
         "sCF3_16a"},
        {"descriptor with a grave accent", [](GlmxConfigValues& v) { v.descriptor = "a`b"; },
         "sCF3_17a"},
        {"message with a Latin-1 letter",
         [](GlmxConfigValues& v) {
             // The literal is split because a hex escape takes every hex digit that follows:
             // joined up, the A of "AU" would become part of the escape.
             v.message =
                 "NIV\xC9"
                 "AU";
         },
         "sCF3_18a"},
        {"message with a tab", [](GlmxConfigValues& v) { v.message = "A\tB"; }, "sCF3_18a"},
        {"lower case and every carried sign",
         [](GlmxConfigValues& v) {
             // Packed ASCII has no lower case, yet it is accepted here because the store turns it
             // into capitals: "lt-101" is stored as "LT-101".
             v.tag = "lt-101@";
             v.descriptor = "[A]^_ !#$%&'()*+";
             v.message = ",./:;<=>?\\\"0123456789";
         },
         nullptr},
        {"polling address beyond a byte",
         [](GlmxConfigValues& v) {
             // The polling address is checked before anything else: the failsafe of 0.0 is wrong
             // as well, but its message must not appear.
             v.pollingAddress = 256;
             v.failsafe = 0.0F;
         },
         "sGlmxPollingRange"},
    };
    for (const ValidationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A notifier for this row alone, so the box count starts at zero and exactly one box can
        // be required.
        kv::platform::ScriptedNotifier notifier;
        FakeConfigView view;
        GlmxConfigModel model(view);
        SetBound<std::uint8_t>("HWRev", c.hardware);
        model.OnInitDialog();
        model.EnableControls(true);
        c.edit(view.controls);
        // Taken before validating, so that a check which corrects or reloads an entry is noticed
        // in the comparison at the end of the row.
        const GlmxConfigValues typed = view.controls;
        EXPECT_EQ(model.ValidateEntries(), c.message == nullptr);
        if (c.message == nullptr) {
            EXPECT_TRUE(notifier.Boxes().empty());
        } else {
            // Guards the index below; a fatal failure here ends the whole test, so the remaining
            // rows are not run.
            ASSERT_EQ(notifier.Boxes().size(), 1U);
            EXPECT_EQ(notifier.Boxes()[0].text, Text(c.message));
        }
        // A refusal keeps every entry.
        EXPECT_EQ(view.controls, typed);
    }
}

TEST_F(GlmxConfigModelTest, ValidationPassesWhenNotEditingAndStopsAtAnEntryThatIsNoNumber) {
    m_model.OnInitDialog();
    // 1.0 would be refused on an editable page. It passes because nothing on a page that is not
    // being edited is going to be written.
    m_view.controls.failsafe = 1.0F;
    EXPECT_TRUE(m_model.ValidateEntries());
    m_model.EnableControls(true);
    m_view.notANumber = true;
    EXPECT_FALSE(m_model.ValidateEntries());
    EXPECT_TRUE(m_view.reported);
    // An entry that is no number is a change to ask about.
    EXPECT_TRUE(m_model.IsModified());
}

// --- The change test and the store ---------------------------------------------------------------

struct ChangeCase {
    const char* name;
    std::function<void(GlmxConfigValues&)> edit;
    bool modified;
};

// Entries are compared in their stored form. 5.04 s is 50.4 ticks, stored as 50 like the device's
// 5.0 s, and "glmx " becomes the same padded tag, so neither is a change.
TEST_F(GlmxConfigModelTest, EachEntryCountsAsAChange) {
    const ChangeCase cases[] = {
        {"nothing", [](GlmxConfigValues&) {}, false},
        {"tag in lower case and blanks", [](GlmxConfigValues& v) { v.tag = "glmx "; }, false},
        {"time 1 within half a tick", [](GlmxConfigValues& v) { v.time1 = 5.04F; }, false},
        {"failsafe", [](GlmxConfigValues& v) { v.failsafe = 3.7F; }, true},
        {"low alarm", [](GlmxConfigValues& v) { v.lowAlarm = 2.0F; }, true},
        {"high alarm", [](GlmxConfigValues& v) { v.highAlarm = 12.0F; }, true},
        {"time 1", [](GlmxConfigValues& v) { v.time1 = 6.0F; }, true},
        {"time 2", [](GlmxConfigValues& v) { v.time2 = 9.0F; }, true},
        {"failsafe check", [](GlmxConfigValues& v) { v.failsafeOn = false; }, true},
        {"lock", [](GlmxConfigValues& v) { v.lock = false; }, true},
        {"password", [](GlmxConfigValues& v) { v.password = 7; }, true},
        {"controller", [](GlmxConfigValues& v) { v.controllerEnable = false; }, true},
        {"low setpoint", [](GlmxConfigValues& v) { v.lowSetpoint = 1.0F; }, true},
        {"rate", [](GlmxConfigValues& v) { v.rate = "0.5"; }, true},
        {"setpoint unit", [](GlmxConfigValues& v) { v.setpointUnit = "mm"; }, true},
        {"mode", [](GlmxConfigValues& v) { v.mode = 1; }, true},
        {"mounting", [](GlmxConfigValues& v) { v.mounting = 1; }, true},
        {"action", [](GlmxConfigValues& v) { v.action = 1; }, true},
        {"language", [](GlmxConfigValues& v) { v.language = 1; }, true},
        {"tag", [](GlmxConfigValues& v) { v.tag = "LT-101"; }, true},
        {"descriptor", [](GlmxConfigValues& v) { v.descriptor = "TANK"; }, true},
        {"message", [](GlmxConfigValues& v) { v.message = "HELLO"; }, true},
        {"date", [](GlmxConfigValues& v) { v.date = "06 JAN 2009"; }, true},
        {"date that does not parse", [](GlmxConfigValues& v) { v.date = "soon"; }, true},
        {"assembly", [](GlmxConfigValues& v) { v.assembly = 99; }, true},
        {"polling address", [](GlmxConfigValues& v) { v.pollingAddress = 3; }, true},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeConfigView view;
        GlmxConfigModel model(view);
        model.OnInitDialog();
        EXPECT_FALSE(model.IsModified());  // not editing
        model.EnableControls(true);
        c.edit(view.controls);
        EXPECT_EQ(model.IsModified(), c.modified);
    }
}

TEST_F(GlmxConfigModelTest, StoringPutsTheEntriesIntoTheBoundVariables) {
    Open();
    // A reference to the view's controls, so the later edit through v is what the second store
    // reads.
    GlmxConfigValues& v = m_view.controls;
    v.tag = "lt-101";
    v.message = "tank two";
    v.date = "24 DEC 2026";
    v.assembly = 777;
    v.pollingAddress = 3;
    v.mode = 1;
    v.action = 1;
    v.language = 1;
    v.lock = true;
    // 201 is odd, as a password with the lock on has to be; the byte is stored as it stands.
    v.password = 201;
    v.failsafeOn = false;
    v.failsafe = 21.0F;
    v.time1 = 2.0F;
    // 30.6 ticks, rounded up to 31; cutting off the fraction would store 30.
    v.time2 = 3.06F;
    v.lowSetpoint = 1.0F;
    v.highSetpoint = 9.0F;
    v.initialSetpoint = 4.0F;
    v.setpointUnit = "mm";
    v.rate = "1.5";
    m_model.StoreVariables();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(BoundBytes("Tag")), 8), "LT-101  ");
    // Capitals, and blanks up to the field's 32 characters: 8 of text and 24 of padding.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(BoundBytes("Message")), 32),
              "TANK TWO" + std::string(24, ' '));
    EXPECT_EQ(BoundBytes("Date")[0], 24);
    EXPECT_EQ(BoundBytes("Date")[1], 12);
    // The year is stored less 1900: 2026 becomes 126.
    EXPECT_EQ(BoundBytes("Date")[2], 126);
    EXPECT_EQ(Bound<std::uint32_t>("AssyNumber"), 777U);
    EXPECT_EQ(Bound<std::uint8_t>("PollingAddress"), 3);
    // Mode and action set one low bit each and give 0x05; mounting stays 0, and bit 4 stays set
    // for the controller.
    EXPECT_EQ(Bound<std::uint8_t>("ConfigFlag1"), 0x15);
    EXPECT_EQ(Bound<std::uint8_t>("Language"), 1);
    EXPECT_EQ(Bound<std::uint8_t>("ConfigFlag2"), 201);
    // 0x07 without the failsafe bit. The alarm bits are kept, and the failsafe current is stored
    // even though it is switched off.
    EXPECT_EQ(Bound<std::uint8_t>("ConfigFlag3"), 0x06);
    EXPECT_FLOAT_EQ(Bound<float>("AlarmSignal"), 21.0F);
    EXPECT_EQ(Bound<std::int16_t>("LevTime1"), 20);
    EXPECT_EQ(Bound<std::int16_t>("LevTime2"), 31);
    EXPECT_FLOAT_EQ(Bound<float>("LSP"), 1.0F);
    EXPECT_FLOAT_EQ(Bound<float>("USP"), 9.0F);
    EXPECT_FLOAT_EQ(Bound<float>("SPInitial"), 4.0F);
    EXPECT_EQ(Bound<std::uint8_t>("SPUnits"), 49);
    EXPECT_EQ(Bound<std::int16_t>("PCount"), 15);
    EXPECT_EQ(m_view.tagUpdates, 1);
    // The lock off keeps the password's other bits.
    v.lock = false;
    m_model.StoreVariables();
    // 201 with bit 0 cleared is 200. The other bits must survive, or locking again would bring up
    // a different password.
    EXPECT_EQ(Bound<std::uint8_t>("ConfigFlag2"), 200);
    // The entries are what the device holds now.
    EXPECT_FALSE(m_model.IsModified());
}

// --- Against the simulated transmitter -----------------------------------------------------------

// The waits after each write command.
constexpr auto kPause = std::chrono::milliseconds{1000};
// The longer wait follows 181 and also the last command, 183.
constexpr auto kControllerPause = std::chrono::milliseconds{2000};

// Unlike the fixture above, this one binds no defaults: the values come from the simulated
// transmitter through the server.
class GlmxConfigLineTest : public test::GlmxLineTest {
protected:
    void SetUp() override {
        ResetGlmx();
        ASSERT_NO_FATAL_FAILURE(LoadTexts());
    }
    void TearDown() override { ResetGlmx(); }

    // The transmitter in Configure mode; the page read and opened for editing as entering
    // Configure mode does.
    void StartInConfigure(std::uint8_t mode = 5) {
        kv::hartsim::GlmxOptions options;
        options.mode = mode;
        options.controllerOption = true;
        options.controllerOn = true;
        ASSERT_NO_FATAL_FAILURE(StartLine(options));
    }
    // The order matters: the device type is chosen before the parameters are bound, and the values
    // are read before OnInitDialog shows them. It has to be called inside RunProgram, which
    // supplies the server.
    void OpenPage(IKVHartIO& server) {
        // What the Monitor's start found: the tables of the transmitter's revisions, the
        // controller option switched on.
        ASSERT_EQ(server.SetDeviceType(100, 5, 1, 3), S_OK);
        BindDeviceParameters(server);
        SetBound<std::uint8_t>("HWRev", 5);
        Glmx().controllerPresent = true;
        Glmx().controllerEnabled = true;
        m_model.ReadDeviceValues();
        m_model.OnInitDialog();
        m_model.EnableControls(true);
        // Drops the commands sent by the reading, so that Commands() later lists only what the
        // test itself caused.
        ClearWire();
    }
    // Looks into the simulated transmitter's own table and not the bound set, so a value found
    // here has really crossed the line.
    float DeviceFloat(const char* name) {
        float value = 0.0F;
        WithModel([&](kv::hartsim::GlmxModel& model) { value = model.Table().Float(name); });
        return value;
    }

    FakeConfigView m_view;
    GlmxConfigModel m_model{m_view};
};

TEST_F(GlmxConfigLineTest, ApplyWithoutAChangeSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(StartInConfigure());
    RunProgram([&](IKVHartIO& server) {
        // A failed ASSERT leaves only this lambda; the checks after RunProgram still run.
        ASSERT_NO_FATAL_FAILURE(OpenPage(server));
        // What the transmitter holds is what the page shows.
        EXPECT_FLOAT_EQ(m_model.Values().failsafe, 3.6F);
        EXPECT_EQ(m_model.Values().tag, "GLMX");
        EXPECT_FLOAT_EQ(m_model.Values().time1, 5.0F);
        // OnChange only marks the page as touched and enables Apply. OnApply then makes its own
        // comparison, finds every entry equal to the bound values, and switches Apply off without
        // sending.
        m_model.OnChange();
        EXPECT_TRUE(m_view.applyEnabled);
        m_model.OnApply();
        EXPECT_TRUE(Commands().empty());
        EXPECT_FALSE(m_view.applyEnabled);
        EXPECT_EQ(m_view.waitCursors, 0);
    });
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

// A text packed ASCII cannot carry is refused before anything goes out: the transmitter and the
// bound set keep their texts, the entries and Apply stay for a correction.
TEST_F(GlmxConfigLineTest, ATextPackedAsciiCannotCarryIsRefusedBeforeAnyWrite) {
    struct Case {
        const char* name;
        // A pointer to member lets one loop put the text into the tag, the descriptor or the
        // message.
        std::string GlmxConfigValues::*field;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"tag", &GlmxConfigValues::tag, "LT|101", "sCF3_16a"},
        {"descriptor", &GlmxConfigValues::descriptor, "NIVEAU \xC3\xA9", "sCF3_17a"},
        {"message", &GlmxConfigValues::message, "FLOW {A}", "sCF3_18a"},
    };
    ASSERT_NO_FATAL_FAILURE(StartInConfigure());
    RunProgram([&](IKVHartIO& server) {
        ASSERT_NO_FATAL_FAILURE(OpenPage(server));
        for (const char* name : {"Tag", "Descriptor", "Message"}) {
            // If these texts were empty, the comparisons below could hold without any text having
            // been kept.
            ASSERT_FALSE(Glmx().parameters.Text(name).empty()) << name;
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string tag = Glmx().parameters.Text("Tag");
            const std::string descriptor = Glmx().parameters.Text("Descriptor");
            const std::string message = Glmx().parameters.Text("Message");
            // The notifier is shared by all rows, so each one expects exactly one box more than
            // before it.
            const std::size_t boxes = m_notifier.Boxes().size();
            // Puts the device's values back into the controls. Otherwise the tag refused in the
            // first row would still be there and, being checked first, would hide the descriptor's
            // message.
            m_model.LoadDeviceValues();
            // A valid change beside the bad text. It must not slip through: AlarmSignal still has
            // to be 3.6 after the refusal.
            m_view.controls.failsafe = 4.5F;
            m_view.controls.*c.field = c.text;
            m_model.OnChange();
            m_model.OnApply();
            EXPECT_TRUE(Commands().empty());
            ASSERT_EQ(m_notifier.Boxes().size(), boxes + 1);
            EXPECT_EQ(m_notifier.Boxes().back().text, Text(c.message));
            EXPECT_EQ(Glmx().parameters.Text("Tag"), tag);
            EXPECT_EQ(Glmx().parameters.Text("Descriptor"), descriptor);
            EXPECT_EQ(Glmx().parameters.Text("Message"), message);
            EXPECT_FLOAT_EQ(Bound<float>("AlarmSignal"), 3.6F);
            EXPECT_EQ(m_view.controls.*c.field, c.text);
            EXPECT_TRUE(m_view.applyEnabled);
        }
    });
}

struct WriteCase {
    const char* name;
    std::int32_t connectionState;
    // The full sequence in order; the two connections differ only in command 6, which carries the
    // polling address.
    CommandList commands;
};

class GlmxConfigWriteTest : public GlmxConfigLineTest,
                            public ::testing::WithParamInterface<WriteCase> {};

// The write in its order with its waits on the platform clock; over a snap-on connection the
// polling address is never sent (nor editable).
TEST_P(GlmxConfigWriteTest, ApplyWritesInOrderWithPauses) {
    const WriteCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartInConfigure());
    RunProgram([&](IKVHartIO& server) {
        // Set before the page is opened, because EnableControls decides from it whether the
        // polling address can be edited.
        Glmx().frameworkGlobals.ConnectionState = c.connectionState;
        ASSERT_NO_FATAL_FAILURE(OpenPage(server));
        EXPECT_EQ(m_view.pollingEditable, c.connectionState != 1);
        m_view.controls.failsafe = 4.5F;
        m_view.controls.tag = "lt-7";
        m_model.OnChange();
        // Read from the same clock the model waits on, so the pauses keep their full length
        // however fast the fixture lets that clock run.
        const auto start = kv::platform::Clock().WallNow();
        m_model.OnApply();
        const auto end = kv::platform::Clock().WallNow();
        const auto timed = TimedCommands();
        CommandList commands;
        for (const auto& [command, time] : timed) {
            commands.push_back(command);
        }
        EXPECT_EQ(commands, c.commands);
        // Each command waits its pause before the next one goes out, and the last one's too.
        for (std::size_t i = 0; i + 1 < timed.size(); ++i) {
            const auto pause = timed[i].first == 181 ? kControllerPause : kPause;
            EXPECT_GE(timed[i + 1].second - timed[i].second, pause) << timed[i].first;
        }
        // Calling back() on an empty list is undefined, so the test stops here if nothing was
        // sent.
        ASSERT_FALSE(timed.empty());
        EXPECT_GE(end - timed.back().second, kControllerPause);
        // 4 x 1 s and 2 x 2 s make 8 s, a lower limit for both lists: even the shorter one needs 9
        // s, five waits of 1 s and two of 2 s.
        EXPECT_GE(end - start, 4 * kPause + 2 * kControllerPause);
        EXPECT_FLOAT_EQ(DeviceFloat("AlarmSignal"), 4.5F);
        EXPECT_FALSE(m_view.applyEnabled);
        EXPECT_FALSE(m_model.IsModified());
    });
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

// The names become part of the test names, so they have to be unique and made of plain letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    ByConnection, GlmxConfigWriteTest,
    ::testing::Values(
        WriteCase{"Modem", kv::devframework::ConnModem, {18, 17, 19, 6, 133, 139, 181, 183}},
        WriteCase{"SnapOn", kv::devframework::ConnAmsSnapOn, {18, 17, 19, 133, 139, 181, 183}}),
    [](const auto& info) { return std::string(info.param.name); });

// A transmitter that refuses the configuration writes (out of Configure mode its own writes are
// answered 16, the universal ones are taken): one box names them, the variables they carried are
// the device's again, the entries stay and Apply with them.
TEST_F(GlmxConfigLineTest, RefusedWritesAreNamedInOneMessageAndApplyStaysOn) {
    // Mode 4 is the only difference in setup from the successful runs.
    ASSERT_NO_FATAL_FAILURE(StartInConfigure(4));
    RunProgram([&](IKVHartIO& server) {
        ASSERT_NO_FATAL_FAILURE(OpenPage(server));
        m_view.controls.failsafe = 4.5F;
        m_view.controls.controllerEnable = false;
        m_view.controls.message = "new message";
        m_model.OnChange();
        m_model.OnApply();
        // The identification was taken; the transmitter's own writes were not.
        EXPECT_EQ(Commands(), (CommandList{18, 17, 19, 6, 133, 139, 181, 183}));
        EXPECT_FLOAT_EQ(Bound<float>("AlarmSignal"), 3.6F);
        // The store had cleared this bit for the controller switched off. Finding it set again
        // shows that the refused value was taken back.
        EXPECT_EQ(Bound<std::uint8_t>("ConfigFlag1") & 0x10, 0x10);
        EXPECT_TRUE(Glmx().controllerEnabled);
        // The message went out with a write the transmitter accepted, so it keeps its new text
        // while the refused variables return to the old ones.
        EXPECT_EQ(Glmx().parameters.Text("Message").substr(0, 11), "NEW MESSAGE");
        // The bound value is 3.6 again while the page keeps 4.5, and this difference is why
        // IsModified still reports a change.
        EXPECT_FLOAT_EQ(m_model.Values().failsafe, 4.5F);
        EXPECT_FLOAT_EQ(m_view.controls.failsafe, 4.5F);
        EXPECT_TRUE(m_view.applyEnabled);
        EXPECT_TRUE(m_model.Modified());
        EXPECT_TRUE(m_model.IsModified());
    });
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    const std::string box = m_notifier.Boxes()[0].text;
    // Each refused command has its own line in the box, starting with its number; the accepted 18
    // must not be listed.
    for (const char* named : {"\r\n133: ", "\r\n139: ", "\r\n181: ", "\r\n183: "}) {
        EXPECT_NE(box.find(named), std::string::npos) << named;
    }
    EXPECT_EQ(box.find("\r\n18: "), std::string::npos);
}

struct FaultCase {
    const char* name;
    FaultKind kind;
};

class GlmxConfigFaultTest : public GlmxConfigLineTest,
                            public ::testing::WithParamInterface<FaultCase> {};

// Replies lost, busy, from the wrong address: nothing counts as written, one box, the page's
// entries stay and the identification is the device's again everywhere.
TEST_P(GlmxConfigFaultTest, AWriteWithoutAnswerIsNotTakenForDone) {
    ASSERT_NO_FATAL_FAILURE(StartInConfigure());
    RunProgram([&](IKVHartIO& server) {
        ASSERT_NO_FATAL_FAILURE(OpenPage(server));
        m_view.controls.tag = "lost";
        m_view.controls.failsafe = 5.0F;
        m_model.OnChange();
        // The fault starts only after the page has been read, since opening it needs real answers.
        // A rate of 1.0 hits every reply.
        m_line.SetFaultRate(GetParam().kind, 1.0);
        // The three steps are called singly here, so that the result of WriteToDevice can be
        // checked.
        ASSERT_TRUE(m_model.ValidateEntries());
        m_model.StoreVariables();
        EXPECT_FALSE(m_model.WriteToDevice());
        m_line.SetFaultRate(GetParam().kind, 0.0);
        // Nothing runs between the failed write and this check except switching the fault off, so
        // the old tag must already be back when WriteToDevice returns.
        EXPECT_EQ(Glmx().parameters.Text("Tag").substr(0, 4), "GLMX");
        EXPECT_FLOAT_EQ(Bound<float>("AlarmSignal"), 3.6F);
        EXPECT_EQ(m_view.controls.tag, "lost");
        EXPECT_TRUE(m_view.applyEnabled);
        EXPECT_TRUE(m_model.IsModified());
        // Once from StoreVariables with the new tag and once more when the failed write puts the
        // old one back, so other displays do not keep "lost".
        EXPECT_EQ(m_view.tagUpdates, 2);
    });
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_NE(m_notifier.Boxes()[0].text.find("\r\n18: "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(ByFault, GlmxConfigFaultTest,
                         ::testing::Values(FaultCase{"Lost", FaultKind::NoReply},
                                           FaultCase{"Busy", FaultKind::Busy},
                                           FaultCase{"WrongAddress", FaultKind::WrongAddress}),
                         [](const auto& info) { return std::string(info.param.name); });

// The line goes away before Apply: the write ends with its box, no hang, the entries stay.
TEST_F(GlmxConfigLineTest, AVanishedLineEndsTheWriteWithItsMessage) {
    ASSERT_NO_FATAL_FAILURE(StartInConfigure());
    RunProgram([&](IKVHartIO& server) {
        ASSERT_NO_FATAL_FAILURE(OpenPage(server));
        m_view.controls.highAlarm = 12.5F;
        m_model.OnChange();
        // The page is already read and edited, so only the write meets the missing line.
        StopLine();
        // Nothing answers any more: the server's waits for the lost replies run on a faster clock.
        m_clock.SetFactor(200.0);
        m_model.OnApply();
        // The bound alarm is the device's 13.0 again, while the control keeps 12.5 for another
        // attempt.
        EXPECT_FLOAT_EQ(Bound<float>("UpperAlarm"), 13.0F);
        EXPECT_FLOAT_EQ(m_view.controls.highAlarm, 12.5F);
        EXPECT_TRUE(m_view.applyEnabled);
    });
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_NE(m_notifier.Boxes()[0].text.find("\r\n133: "), std::string::npos);
}

}  // namespace
}  // namespace kv::glmx::glmx_config_model_test
