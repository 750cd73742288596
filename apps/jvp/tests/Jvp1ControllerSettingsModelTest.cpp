// The Controller Settings model of Orlent JVP: one table of the checks' edges in their order
// (the rate bound by PCount, the setpoint limits' margin with its formatted bound, the ratio's
// slope, offset and range), the dead zone's conversions, the flags, load, change test and store
// over the bound variables; then, on the simulated JVP with its controller (real server, fast
// clock), Apply Settings writing 176, 177 and 174 with their pauses and read back from the
// device, and writes the device does not take.

#include "controller/Jvp1ControllerSettingsModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

#include "Jvp1LineFixture.h"
#include "binding/Jvp1Conversions.h"
#include "io/ProcessHartIO.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp::controller_settings_test {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;
using S = Jvp1ControllerSettingsValues;

// GoogleTest accepts only letters, digits and underscores in the name of a parameterised test, so
// every other character becomes an underscore: "beta -10" gives "beta__10". Two case names that
// differ only in such characters would become the same name, which GoogleTest refuses. The cast is
// needed because isalnum is undefined for a negative char.
std::string CaseName(std::string name) {
    std::replace_if(
        name.begin(), name.end(),
        [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
    return name;
}

// A set that passes every check against kRanges, as the "valid" case of the table confirms. The
// edge cases start from a copy and change only what they test, so a new check that refuses one of
// these values would break cases that have nothing to do with it.
S ValidValues() {
    S v;
    v.kp = 100;
    v.ti = 10;
    v.td = 0;
    v.kd = 10;
    v.beta = 0;
    v.lowSPLimit = 0.0F;
    v.highSPLimit = 100.0F;
    v.ratioGain = 1.0F;
    v.ratioBias = 0.0F;
    v.lowAlarm = 0.0F;
    v.highAlarm = 100.0F;
    v.resetBias = 0;
    v.rateLimit = 100;
    v.deadZone = 0.5F;
    return v;
}

// A PV range of 0 to 100, a controller period of 7 and no ratio control. The expected bounds in
// the table follow from these numbers: a quarter of the span is 25, so the setpoint limits may
// reach -25 and 125.
constexpr Jvp1ControllerRanges kRanges{0.0F, 100.0F, 0.0F, 100.0F, 7, false};

// One row of the edge table: a change to the valid values, the ranges or both, and the first
// failure it must lead to. An empty failure means that all checks pass.
struct EdgeCase {
    const char* name;
    std::function<void(S&, Jvp1ControllerRanges&)> change;
    std::optional<Jvp1SettingsFailure> failure;
};

// For a refusal whose message carries no number; the test then also requires that the model
// returns no bound.
std::optional<Jvp1SettingsFailure> Fails(const char* symbol) {
    return Jvp1SettingsFailure{symbol, std::nullopt};
}
// For a refusal that names the limit it applied. The bound is compared exactly, so it has to be a
// value such as -25 that the calculation reaches without rounding.
std::optional<Jvp1SettingsFailure> FailsWith(const char* symbol, double bound) {
    return Jvp1SettingsFailure{symbol, bound};
}
// The ratio's gain and bias are checked only with this switch on: a gain of 7 passes without it
// and fails with sCP1 when it is set.
void Ratio(Jvp1ControllerRanges& r) {
    r.ratioControl = true;
}

const EdgeCase kEdgeCases[] = {
    {"valid", [](S&, auto&) {}, std::nullopt},
    // The rate bound by the controller period.
    {"PCount 7 rate 1", [](S& v, auto&) { v.rateLimit = 1; }, std::nullopt},
    {"PCount 7 rate 174", [](S& v, auto&) { v.rateLimit = 174; }, std::nullopt},
    {"PCount 7 rate 175", [](S& v, auto&) { v.rateLimit = 175; }, Fails("sCP14")},
    {"PCount 7 rate 0", [](S& v, auto&) { v.rateLimit = 0; }, Fails("sCP14")},
    {"PCount 6 rate 200",
     [](S& v, auto& r) {
         // At a period of 6 the bound is a fixed 200 and its refusal is sCP9; at 7 the bound is
         // 174 and the refusal is sCP14. This case and the next stand on either side of that 200.
         r.pCount = 6;
         v.rateLimit = 200;
     },
     std::nullopt},
    {"PCount 6 rate 201",
     [](S& v, auto& r) {
         r.pCount = 6;
         v.rateLimit = 201;
     },
     Fails("sCP9")},
    {"PCount 0 checks as 1, rate 200",
     [](S& v, auto& r) {
         // A period of 0 or below is treated as 1 for the check, so it gets the same bound of 200
         // as a period of 6.
         r.pCount = 0;
         v.rateLimit = 200;
     },
     std::nullopt},
    {"PCount -3 checks as 1, rate 201",
     [](S& v, auto& r) {
         r.pCount = -3;
         v.rateLimit = 201;
     },
     Fails("sCP9")},
    // The setpoint limits: a quarter of the PV span beyond the PV range.
    {"low limit -25", [](S& v, auto&) { v.lowSPLimit = -25.0F; }, std::nullopt},
    {"low limit -25.1", [](S& v, auto&) { v.lowSPLimit = -25.1F; }, FailsWith("sCP10", -25.0)},
    {"high limit 125", [](S& v, auto&) { v.highSPLimit = 125.0F; }, std::nullopt},
    {"high limit 125.5", [](S& v, auto&) { v.highSPLimit = 125.5F; }, FailsWith("sCP11", 125.0)},
    {"reversed PV range, low limit -25.1",
     [](S& v, auto& r) {
         // With the ends of the PV range swapped the bounds stay at -25 and 125, so the margin is
         // laid outside the lower and the higher end, whichever variable holds them.
         r.lowPV = 100.0F;
         r.highPV = 0.0F;
         v.lowSPLimit = -25.1F;
     },
     FailsWith("sCP10", -25.0)},
    {"reversed PV range, high limit 125.5",
     [](S& v, auto& r) {
         r.lowPV = 100.0F;
         r.highPV = 0.0F;
         v.highSPLimit = 125.5F;
     },
     FailsWith("sCP11", 125.0)},
    {"low limit not below high",
     [](S& v, auto&) {
         // Equal limits are refused too, as the low one has to be strictly below the high one. A
         // low limit that is not a number ends at the same check, because no comparison with it
         // holds.
         v.lowSPLimit = 50.0F;
         v.highSPLimit = 50.0F;
     },
     Fails("sCP12")},
    {"low limit not a number",
     [](S& v, auto&) { v.lowSPLimit = std::numeric_limits<float>::quiet_NaN(); }, Fails("sCP12")},
    // The ranges of the PID and the rest, in order.
    {"gain 1001", [](S& v, auto&) { v.kp = 1001; }, Fails("sCP2")},
    {"integral -1", [](S& v, auto&) { v.ti = -1; }, Fails("sCP3")},
    {"derivative time 32000", [](S& v, auto&) { v.td = 32000; }, std::nullopt},
    {"derivative time 32001", [](S& v, auto&) { v.td = 32001; }, Fails("sCP4")},
    {"derivative gain 1", [](S& v, auto&) { v.kd = 1; }, Fails("sCP5")},
    {"derivative gain 2", [](S& v, auto&) { v.kd = 2; }, std::nullopt},
    {"beta -10", [](S& v, auto&) { v.beta = -10; }, Fails("sCP6")},
    {"beta 9", [](S& v, auto&) { v.beta = 9; }, std::nullopt},
    {"reset bias 91", [](S& v, auto&) { v.resetBias = 91; }, Fails("sCP7")},
    {"dead zone 20", [](S& v, auto&) { v.deadZone = 20.0F; }, std::nullopt},
    {"dead zone 20.01", [](S& v, auto&) { v.deadZone = 20.01F; }, Fails("sCP8")},
    {"dead zone below 0", [](S& v, auto&) { v.deadZone = -0.01F; }, Fails("sCP8")},
    {"dead zone not a number",
     [](S& v, auto&) { v.deadZone = std::numeric_limits<float>::quiet_NaN(); }, Fails("sCP8")},
    {"gain before the limits",
     [](S& v, auto&) {
         // Both entries are wrong, since -100 also lies below the bound of -25. The gain is
         // reported because its check comes first, and only one failure is returned.
         v.kp = -1;
         v.lowSPLimit = -100.0F;
     },
     Fails("sCP2")},
    {"limits before the rate",
     [](S& v, auto&) {
         // 200 lies beyond 125 and 500 beyond the rate bound of 174; the setpoint limit is the one
         // reported.
         v.highSPLimit = 200.0F;
         v.rateLimit = 500;
     },
     FailsWith("sCP11", 125.0)},
    // Ratio control.
    {"ratio gain 7 without ratio control", [](S& v, auto&) { v.ratioGain = 7.0F; }, std::nullopt},
    {"ratio gain 1.2",
     [](S& v, auto& r) {
         // With a bias of 0 this gain takes the top of the 0 to 100 range to 120, still within the
         // 125 that the margin allows.
         Ratio(r);
         v.ratioGain = 1.2F;
     },
     std::nullopt},
    {"ratio gain 1.3",
     [](S& v, auto& r) {
         // Here the top of the range comes to 130, beyond 125, and the refusal is the one for the
         // ratio's range, sCP13.
         Ratio(r);
         v.ratioGain = 1.3F;
     },
     Fails("sCP13")},
    {"ratio gain 7",
     [](S& v, auto& r) {
         // A gain of 7 would take the range far beyond 125 as well, but the check of the slope
         // itself comes first and answers with sCP1.
         Ratio(r);
         v.ratioGain = 7.0F;
     },
     Fails("sCP1")},
    {"ratio offset beyond 16 bits",
     [](S& v, auto& r) {
         // The offset is also checked before the resulting range, so this gives sCP1, while a bias
         // of 26 passes that check and fails only with sCP13.
         Ratio(r);
         v.ratioBias = 300.0F;
     },
     Fails("sCP1")},
    {"ratio bias 25",
     [](S& v, auto& r) {
         // The largest bias that passes at a gain of 1: 100 + 25 is exactly 125, and the bound
         // itself is allowed.
         Ratio(r);
         v.ratioBias = 25.0F;
     },
     std::nullopt},
    {"ratio bias 26",
     [](S& v, auto& r) {
         // One more gives 126, just past the bound.
         Ratio(r);
         v.ratioBias = 26.0F;
     },
     Fails("sCP13")},
};

class Jvp1ControllerEdgeTest : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(Jvp1ControllerEdgeTest, TheFirstFailedCheck) {
    const EdgeCase& c = GetParam();
    S v = ValidValues();
    Jvp1ControllerRanges r = kRanges;
    // The change works on local copies, so the cases do not affect each other and can run in any
    // order.
    c.change(v, r);
    const std::optional<Jvp1SettingsFailure> failure = FirstFailedSetting(v, r);
    // Both sides must agree on whether there is a failure before the symbols are compared. If the
    // model reported a failure where none is expected, going on would read an empty optional.
    ASSERT_EQ(failure.has_value(), c.failure.has_value()) << (failure ? failure->symbol : "passes");
    if (failure) {
        EXPECT_STREQ(failure->symbol, c.failure->symbol);
        EXPECT_EQ(failure->bound, c.failure->bound);
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, Jvp1ControllerEdgeTest, ::testing::ValuesIn(kEdgeCases),
                         [](const auto& info) { return CaseName(info.param.name); });

// The page owns the low four bits: tracking 0x01, derivative source 0x02, alarm type 0x04 and
// freeze 0x08. The high four are taken from the flags passed in, so 0xFF with nothing set gives
// 0xF0, and 0xA0 with all four set gives 0xAF.
TEST(Jvp1ControllerFlagsTest, TheFourBitsAndTheDevicesOwn) {
    S v;
    EXPECT_EQ(CtrlFlagsOf(v, 0xFF), 0xF0);
    v.tracking = true;
    EXPECT_EQ(CtrlFlagsOf(v, 0x00), 0x01);
    v.derivativeSource = 1;
    EXPECT_EQ(CtrlFlagsOf(v, 0x00), 0x03);
    v.alarmType = 1;
    EXPECT_EQ(CtrlFlagsOf(v, 0x00), 0x07);
    v.freeze = true;
    EXPECT_EQ(CtrlFlagsOf(v, 0xA0), 0xAF);
}

// ---- over the bound variables ----

// Records what the model shows; the typed entries are the shown values with `typing` applied.
class RecordingView final : public Jvp1ControllerSettingsView {
public:
    // Stands for the user's typing. While it is empty, the entries equal the values the model
    // passes in, which is a page nobody has touched.
    std::function<void(S&)> typing;
    S shown;
    kv::appkit::ControllerIdentity identity;
    bool editing = false;
    bool apply = false;
    // Counts only the calls that switch the cursor on, so one on and off pair counts as 1.
    int waitCursors = 0;

    // Reading and peeking give the same result here and always return a value, so the model never
    // meets an entry that cannot be read as a number.
    std::optional<S> ReadValues(const S& values) override { return Typed(values); }
    std::optional<S> PeekValues(const S& values) override { return Typed(values); }
    void ShowValues(const S& values) override { shown = values; }
    void ShowIdentity(const kv::appkit::ControllerIdentity& i) override { identity = i; }
    void EnableControls(bool e, bool a) override {
        editing = e;
        apply = a;
    }
    // Changes the Apply button alone, while EnableControls sets the button and the editing state
    // together.
    void EnableApply(bool enable) override { apply = enable; }
    void SetWaitCursor(bool on) override { waitCursors += on ? 1 : 0; }

private:
    // Applies the typing to a copy at each call, so it takes effect again whenever the model reads
    // the page. A test that wants the entries gone has to clear `typing`.
    std::optional<S> Typed(const S& values) const {
        S typed = values;
        if (typing) {
            typing(typed);
        }
        return typed;
    }
};

class Jvp1ControllerSettingsBoundTest : public ::testing::Test {
protected:
    // Puts known values into the global JVP variables that the model loads. The model member is
    // constructed before this body runs, so it must not take its values until OnInitDialog, which
    // Open calls.
    Jvp1ControllerSettingsBoundTest() {
        ResetJvp1();
        std::string error;
        kv::rc::LoadProgramTexts("jvp", error);
        Jvp1().launch.userLevel = 4;
        SetBoundValue<std::int16_t>("KP", 150);
        SetBoundValue<std::int16_t>("TI", 20);
        SetBoundValue<std::int16_t>("TD", 5);
        SetBoundValue<std::int16_t>("KD", 8);
        SetBoundValue<std::int16_t>("CBeta", -2);
        SetBoundValue("LowSPLimit", 0.0F);
        SetBoundValue("HighSPLimit", 100.0F);
        SetBoundValue("LowAlarm", 5.0F);
        SetBoundValue("HighAlarm", 95.0F);
        SetBoundValue("RatioGain", 1.0F);
        SetBoundValue("RatioBias", 0.0F);
        SetBoundValue<std::int16_t>("ManualResetBias", 30);
        SetBoundValue<std::int16_t>("CtrlDeadZone", 100);
        SetBoundValue<std::uint8_t>("CtrlFlags", 0x95);  // tracking, deviation alarm, bit 4, 7
        SetBoundValue("LowPV", 0.0F);
        SetBoundValue("HighPV", 100.0F);
        SetBoundValue<std::int16_t>("PCount", 7);
        // The rate limit is a derived global and not one of the bound variables, so it is set
        // directly.
        Jvp1().derived.g_OutputRateLimit = 50;
    }
    // The variables and the program texts are shared by the whole process; without this the next
    // test would start with the values and texts of this one.
    ~Jvp1ControllerSettingsBoundTest() override {
        ResetJvp1();
        kv::rc::SetProgramTexts(nullptr);
    }
    // Kept out of the constructor so that a test can still change variables, such as PCount or the
    // user level, before the page loads them.
    void Open() {
        m_model.OnInitDialog();
        m_model.EnableControls(true);
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    kv::platform::ScriptedNotifier m_notifier;
    // Declared before the model, which holds its address, so the view is constructed first and
    // destroyed last.
    RecordingView m_view;
    Jvp1ControllerSettingsModel m_model{&m_view};
};

TEST_F(Jvp1ControllerSettingsBoundTest, LoadConvertsAndSetsThePvDecimals) {
    EXPECT_EQ(Jvp1().derived.g_PvDecimals, 0) << "0 until the page has loaded";
    Open();
    const S& v = m_view.shown;
    EXPECT_EQ(v.kp, 150);
    EXPECT_EQ(v.beta, -2);
    EXPECT_EQ(v.rateLimit, 50);
    // 100 counts divided by 163.84 are 0.6104, shown with two decimals.
    EXPECT_FLOAT_EQ(v.deadZone, 0.61F);
    EXPECT_TRUE(v.tracking);
    EXPECT_EQ(v.alarmType, 1);
    EXPECT_EQ(v.derivativeSource, 0);
    EXPECT_FALSE(v.freeze);
    EXPECT_EQ(Jvp1().derived.g_PvDecimals, DecimalsForSpan(0.0F, 100.0F));
    EXPECT_FALSE(m_model.IsModified());
}

// The counts in the variable when the page loads, the entry in the box, and the counts expected
// after the store. The first matters because an entry equal to what those counts show leaves them
// alone.
struct DeadZoneCase {
    const char* name;
    std::int16_t device;
    float entry;
    std::int16_t stored;
};

// The entry's counts are cut toward zero (0.61 x 163.84 = 99.94); an entry that shows what the
// device holds keeps the device's counts, so an Apply of other values does not lower them.
const DeadZoneCase kDeadZoneCases[] = {
    {"0.61 typed over 50 counts", 50, 0.61F, 99},
    {"0.61 shown for 100 counts stays 100", 100, 0.61F, 100},
    {"0.60 shown for 99 counts stays 99", 99, 0.60F, 99},
    {"0.60 typed over 100 counts", 100, 0.60F, 98},
    {"20 typed", 0, 20.0F, 3276},
    {"0 typed over 100 counts", 100, 0.0F, 0},
};

// The fixture already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class Jvp1DeadZoneTest : public Jvp1ControllerSettingsBoundTest,
                         public ::testing::WithParamInterface<DeadZoneCase> {};

TEST_P(Jvp1DeadZoneTest, TheEntryIsStoredInCounts) {
    const DeadZoneCase& c = GetParam();
    // Has to come before Open, because the load decides which entry counts as unchanged. With 99
    // counts the page shows 0.60, and 0.60 then stays 99, although converting it would give 98.
    SetBoundValue<std::int16_t>("CtrlDeadZone", c.device);
    Open();
    m_view.typing = [&c](S& v) { v.deadZone = c.entry; };
    m_model.StoreVariables();
    EXPECT_EQ(BoundValue<std::int16_t>("CtrlDeadZone"), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Counts, Jvp1DeadZoneTest, ::testing::ValuesIn(kDeadZoneCases),
                         [](const auto& info) { return CaseName(info.param.name); });

TEST_F(Jvp1ControllerSettingsBoundTest, DeadZone100Shows061AndIsUnchanged) {
    Open();
    EXPECT_FLOAT_EQ(m_view.shown.deadZone, 0.61F);
    m_model.OnFieldChanged();
    // The comparison must not go by converted counts: 0.61 converts to 99, and the page would then
    // look edited as soon as it opened.
    EXPECT_FALSE(m_model.IsModified()) << "0.61 is what 100 counts show";
    EXPECT_FALSE(m_view.apply);
}

TEST_F(Jvp1ControllerSettingsBoundTest, StoreWritesEachEntryIntoItsVariable) {
    Open();
    m_view.typing = [](S& v) {
        v.kp = 300;
        v.td = 32000;
        v.highAlarm = 90.0F;
        v.ratioGain = 1.2F;
        v.rateLimit = 174;
        v.resetBias = 45;
        v.freeze = true;
        v.derivativeSource = 1;
        v.tracking = false;
    };
    EXPECT_TRUE(m_model.IsModified());
    m_model.StoreVariables();
    EXPECT_EQ(BoundValue<std::int16_t>("KP"), 300);
    EXPECT_EQ(BoundValue<std::int16_t>("TD"), 32000);
    EXPECT_EQ(BoundValue<float>("HighAlarm"), 90.0F);
    EXPECT_EQ(BoundValue<float>("RatioGain"), 1.2F);
    EXPECT_EQ(Jvp1().derived.g_OutputRateLimit, 174);
    EXPECT_EQ(BoundValue<std::int16_t>("ManualResetBias"), 45);
    // The fixture's 0x95 keeps its high half 0x90 and its alarm bit 0x04. Tracking 0x01 goes,
    // derivative source 0x02 and freeze 0x08 are added, which makes 0x9E.
    EXPECT_EQ(BoundValue<std::uint8_t>("CtrlFlags"), 0x9E);
    EXPECT_FALSE(m_model.IsModified());
}

TEST_F(Jvp1ControllerSettingsBoundTest, ARefusedLimitIsToldWithItsBoundAndChangesNothing) {
    // A period of 0 is checked as 1, which allows the rate of 200 further down. The substitute
    // must stay inside the check and not reach the variable.
    SetBoundValue<std::int16_t>("PCount", 0);
    Open();
    m_view.typing = [](S& v) { v.lowSPLimit = -25.1F; };
    EXPECT_FALSE(m_model.ValidateEntries());
    ASSERT_EQ(Boxes().size(), 1U);
    EXPECT_NE(Boxes()[0].find("-25"), std::string::npos) << Boxes()[0];
    // "-25" is also the beginning of "-25.1", so the search above would succeed on the rejected
    // entry as well. This line makes sure that the box names the bound.
    EXPECT_EQ(Boxes()[0].find("-25.1"), std::string::npos) << Boxes()[0];
    m_view.typing = [](S& v) {
        v.lowSPLimit = -25.0F;
        v.rateLimit = 200;
    };
    EXPECT_TRUE(m_model.ValidateEntries());
    EXPECT_EQ(BoundValue<std::int16_t>("PCount"), 0) << "the check leaves PCount as it is";
}

TEST_F(Jvp1ControllerSettingsBoundTest, EditingNeedsLevel2) {
    // Below the needed level the page stays read-only even though Open asks for the controls to be
    // enabled. The gain of 5000 would fail its range check, but it is neither validated nor
    // counted as a change.
    Jvp1().launch.userLevel = 1;
    Open();
    EXPECT_FALSE(m_view.editing);
    m_view.typing = [](S& v) { v.kp = 5000; };
    EXPECT_TRUE(m_model.ValidateEntries());
    EXPECT_FALSE(m_model.IsModified());
}

struct RefreshCase {
    const char* name;
    bool editing;  // the controller runs (the page is editable)
    bool edited;   // the user typed an entry not applied yet
};

const RefreshCase kRefreshCases[] = {
    {"editable and edited", true, true},
    {"editable, nothing typed", true, false},
    {"disabled with an edit pending", false, true},
    {"disabled, nothing typed", false, false},
};

class Jvp1ControllerSettingsRefreshTest : public Jvp1ControllerSettingsBoundTest,
                                          public ::testing::WithParamInterface<RefreshCase> {};

// The sheet's refresh (a console text write, the wizard) changes the identity only: neither the
// bound values nor a reload take the entries away, also while the page is disabled.
TEST_P(Jvp1ControllerSettingsRefreshTest, ARefreshShowsTheIdentityAndKeepsTheEntries) {
    const RefreshCase& c = GetParam();
    Open();
    if (c.edited) {
        // The view records only what the model shows, so the typed number is put in by hand as the
        // box would hold it. If the refresh showed the values again, it would be overwritten and
        // the test would notice.
        m_view.shown.kp = 321;
        m_view.typing = [](S& v) { v.kp = 321; };
        m_model.OnFieldChanged();
    }
    m_model.EnableControls(c.editing);
    // The tag fills its 8 bytes with trailing spaces and has no terminator; the identity is
    // expected to show it with those spaces.
    std::memcpy(BoundBytes("Tag"), "NEWTAG  ", 8);
    // Differs from both the loaded 150 and the typed 321, so a reload during the refresh would
    // show up as 500.
    SetBoundValue<std::int16_t>("KP", 500);
    m_model.RefreshValues();
    EXPECT_EQ(m_view.shown.kp, c.edited ? 321 : 150) << "the entries stay as they were";
    EXPECT_EQ(m_view.identity.tag, "NEWTAG  ");
    EXPECT_EQ(m_model.Modified(), c.edited) << "an edit stays to be applied";
}

INSTANTIATE_TEST_SUITE_P(States, Jvp1ControllerSettingsRefreshTest,
                         ::testing::ValuesIn(kRefreshCases),
                         [](const auto& info) { return CaseName(info.param.name); });

// After a device data file was written to the device the page shows the restored values; an
// entry typed before is dropped, so that Apply Settings does not write it over them.
TEST_F(Jvp1ControllerSettingsBoundTest, LoadingAfterARestoreShowsItsValuesAndDropsEdits) {
    Open();
    m_view.typing = [](S& v) { v.kp = 321; };
    m_model.OnFieldChanged();
    ASSERT_TRUE(m_model.IsModified());
    SetBoundValue<std::int16_t>("KP", 400);
    SetBoundValue<std::int16_t>("CtrlDeadZone", 50);
    // Otherwise the view would apply 321 again at the next read and the page would still look
    // edited after the load.
    m_view.typing = nullptr;
    m_model.LoadDeviceValues();
    EXPECT_EQ(m_view.shown.kp, 400);
    // 50 counts divided by 163.84 are 0.305, shown as 0.31.
    EXPECT_FLOAT_EQ(m_view.shown.deadZone, 0.31F);
    EXPECT_FALSE(m_model.IsModified());
    EXPECT_FALSE(m_view.apply);
}

// ---- on the simulated JVP ----

constexpr std::uint8_t kControllerOnBit = 0x20;

// A template so that the plain tests and the fault table can share the page set-up with different
// parameter types. The base depends on the parameter, hence the `this->` before the inherited
// members.
template <class Param>
class Jvp1ControllerSettingsWireOf : public test::Jvp1LineWith<Param> {
protected:
    // The page over the device's controller values (214, 217, 218, 219, 221, 210), in
    // operating mode with the controller on.
    void RunPage(const std::function<void(Jvp1ControllerSettingsModel&, RecordingView&)>& body) {
        this->StartLine({});
        this->Device([](kv::hartsim::JvpModel& model) {
            model.Table().SetNumber("ConfigFlags1",
                                    model.Table().Number("ConfigFlags1") | kControllerOnBit);
        });
        this->RunProgram([&] {
            ReadController();
            RecordingView view;
            Jvp1ControllerSettingsModel model(&view);
            model.OnInitDialog();
            model.EnableControls(true);
            // Drops the requests that loading the page caused, so the body sees only the commands
            // its own actions send.
            this->ClearWire();
            body(model, view);
        });
    }
    // Wipes the program's copy of the controller values. What a page shows after the following
    // read must then have come from the device and not be left over from the Apply.
    static void ClearControllerVariables() {
        for (const char* name :
             {"KP", "TI", "TD", "KD", "CBeta", "ManualResetBias", "CtrlDeadZone", "OutRateLimit"}) {
            SetBoundValue<std::int16_t>(name, 0);
        }
        for (const char* name :
             {"LowSPLimit", "HighSPLimit", "LowAlarm", "HighAlarm", "RatioGain", "RatioBias"}) {
            SetBoundValue(name, 0.0F);
        }
        SetBoundValue<std::uint8_t>("CtrlFlags", 0);
        Jvp1().derived.g_OutputRateLimit = 0;
    }
    static void ReadController() {
        for (const int command : {210, 214, 221, 217, 218, 219}) {
            CmdCtrlBlock block(1, 1);
            // The transfer result and the block's own status are both checked before the reply is
            // processed, so a failed read is reported at its command and not later as a wrong
            // value on the page.
            ASSERT_EQ(kv::devframework::ProcessHartIO()->HartCmd(command, &block), S_OK);
            ASSERT_EQ(block.m_Status, 1) << command;
            PostProcessCommandData(command);
        }
    }
};

using Jvp1ControllerSettingsWireTest = Jvp1ControllerSettingsWireOf<test::Jvp1LineCase>;

TEST_F(Jvp1ControllerSettingsWireTest, ApplySettingsWritesThreeCommandsThatReadBack) {
    RunPage([&](Jvp1ControllerSettingsModel& model, RecordingView& view) {
        view.typing = [](S& v) {
            v.kp = 250;
            v.ti = 12;
            v.td = 300;
            v.kd = 9;
            v.beta = 3;
            v.lowSPLimit = 5.0F;
            v.highSPLimit = 95.0F;
            v.lowAlarm = 10.0F;
            v.highAlarm = 90.0F;
            v.ratioGain = 1.1F;
            v.ratioBias = 2.0F;
            v.resetBias = 40;
            v.rateLimit = 20;
            // Zero is stored as 0 counts and reads back equal. An entry such as 0.61 could be
            // stored as 99 counts and come back as 0.60, which would fail the comparison at the
            // end.
            v.deadZone = 0.0F;
            v.freeze = true;
        };
        EXPECT_TRUE(model.OnApplySettings());
        EXPECT_EQ(view.waitCursors, 1);
        const std::vector<test::SeenRequest> seen = Requests();
        // Has to stop the test when it fails, because the lines below index the three requests.
        ASSERT_EQ(Commands(), (std::vector<int>{176, 177, 174}));
        // At least two seconds between 176 and 177, and one between 177 and 174.
        EXPECT_GE(seen[1].time - seen[0].time, std::chrono::milliseconds{2000});
        EXPECT_GE(seen[2].time - seen[1].time, std::chrono::milliseconds{1000});
        EXPECT_FALSE(model.IsModified());
        EXPECT_FALSE(view.apply);
        EXPECT_TRUE(BoxTexts().empty());
        // Read back from the device into a fresh page.
        ClearControllerVariables();
        ReadController();
        RecordingView fresh;
        Jvp1ControllerSettingsModel reread(&fresh);
        reread.OnInitDialog();
        // The expected page is the last one shown with the same typing applied. The identity is
        // copied from the fresh page, which leaves it out of the comparison.
        S expected = view.shown;
        view.typing(expected);
        expected.identity = fresh.shown.identity;
        EXPECT_EQ(fresh.shown, expected);
    });
}

TEST_F(Jvp1ControllerSettingsWireTest, ApplySettingsWithoutAChangeOrWithABadEntrySendsNothing) {
    RunPage([&](Jvp1ControllerSettingsModel& model, RecordingView& view) {
        // The simulated controller starts with a derivative gain and a rate limit of 0, which the
        // checks refuse. An unchanged page still succeeds, so values the user did not touch do not
        // block it.
        EXPECT_TRUE(model.OnApplySettings());
        view.typing = [](S& v) { v.kd = 1; };
        EXPECT_FALSE(model.OnApplySettings());
        EXPECT_TRUE(Commands().empty());
        // The rate limit of 0 would be refused too, but only the first failure is told, so there
        // is exactly one box.
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string(kv::rc::ProgramText("sCP5"))});
    });
}

struct FaultCase {
    const char* name;
    std::vector<Fault> faults;  // from 176 on
    // Each command is listed once however often it had to be repeated: four lost replies to 176
    // still give a single 176.
    std::vector<int> sent;
    // Whether all three writes succeed, which is also what OnApplySettings must return.
    bool taken;
    // The command number the message has to contain; 0 where no message is expected.
    int named;
};

// One fault is overcome by a repeat, as the "busy once" case shows, while four in a row make the
// command fail. It must stay above kFaultCases, which copies it during start-up in the order of
// definition.
const std::vector<Fault> kLostFourTimes(4, Fault{FaultKind::NoReply});
// Puts default entries, which disturb nothing, in front of the faults so that they strike a later
// command. With 1 answered request 176 gets through and the faults meet 177; with 2 they meet 174.
std::vector<Fault> AfterAnswers(std::size_t answered, const std::vector<Fault>& faults) {
    std::vector<Fault> all(answered, Fault{});
    all.insert(all.end(), faults.begin(), faults.end());
    return all;
}

const FaultCase kFaultCases[] = {
    {"busy once", {Fault{FaultKind::Busy}}, {176, 177, 174}, true, 0},
    {"wrong address once", {Fault{FaultKind::WrongAddress}}, {176, 177, 174}, true, 0},
    {"176 lost four times", kLostFourTimes, {176}, false, 176},
    {"176 late", {kv::hartsim::kTooLateReply}, {176}, false, 176},
    {"177 refused",
     AfterAnswers(1, std::vector<Fault>(4, Fault{FaultKind::ResponseCode, 7, 0})),
     {176, 177},
     false,
     177},
    {"line gone before 174", AfterAnswers(2, kLostFourTimes), {176, 177, 174}, false, 174},
};

class Jvp1ControllerSettingsFaultTest : public Jvp1ControllerSettingsWireOf<FaultCase> {};

TEST_P(Jvp1ControllerSettingsFaultTest, AWriteNotTakenIsToldAndKeepsThePageChanged) {
    const FaultCase& c = GetParam();
    RunPage([&](Jvp1ControllerSettingsModel& model, RecordingView& view) {
        // The simulated controller's derivative gain and rate limit start at 0, which the
        // checks refuse.
        view.typing = [](S& v) {
            v.kp = 321;
            v.kd = 10;
            v.rateLimit = 50;
        };
        // Set only now, after the page has read its values, so that the faults meet the writes and
        // not those reads.
        m_line.ScriptFaults(0, c.faults);
        EXPECT_EQ(model.OnApplySettings(), c.taken);
        EXPECT_EQ(Commands(), c.sent);
        // If one of the writes fails, the page stays changed and Apply stays enabled, even when an
        // earlier command was already taken, so the user can apply again.
        EXPECT_EQ(model.IsModified(), !c.taken);
        EXPECT_EQ(view.apply, !c.taken);
        ASSERT_EQ(BoxTexts().size(), c.taken ? 0U : 1U);
        if (!c.taken) {
            EXPECT_NE(BoxTexts()[0].find(std::to_string(c.named)), std::string::npos)
                << BoxTexts()[0];
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Line, Jvp1ControllerSettingsFaultTest, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return CaseName(info.param.name); });

}  // namespace
}  // namespace kv::jvp::controller_settings_test
