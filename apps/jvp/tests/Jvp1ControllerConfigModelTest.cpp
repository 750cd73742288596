// The Controller Config model of Orlent JVP: the period text and its count of 0.05 s steps in
// exact decimal steps, the flag bits both ways, the unit lists against the program's unit names,
// the three checks at their edges and in their order, the change test and the store over the
// bound variables; then, on the simulated JVP through the real server (fast clock), the read,
// the write 179, 165 with its pause, a flag round trip, Apply over the Configure page and
// writes the device does not take (lost, busy, refused, late, a line that vanishes).

#include "controller/Jvp1ControllerConfigModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

#include "Jvp1LineFixture.h"
#include "binding/Jvp1Conversions.h"
#include "configure/Jvp1ConfigureModel.h"
#include "helpers/UnitsCode.h"
#include "io/ProcessHartIO.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "sheet/Jvp1SheetRoutines.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp::controller_config_test {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;
using V = Jvp1ControllerConfigValues;

// GoogleTest accepts only letters, digits and underscores in the name of a parameterised test, so
// every other character becomes an underscore: "period 0.10 refused" turns into
// period_0_10_refused. The cast matters because isalnum is undefined for a negative char.
std::string CaseName(std::string name) {
    std::replace_if(
        name.begin(), name.end(),
        [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
    return name;
}

// Looks up the expected box text by its symbol, so the tests compare with the loaded program texts
// and do not repeat their wording. The texts must be loaded before the call.
std::string Text(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

// Records what the model shows; the typed entries are the shown values with `typing` applied.
class RecordingView final : public Jvp1ControllerConfigView {
public:
    // Left empty, it means that the user typed nothing and the controls return what the model gave
    // them.
    std::function<void(V&)> typing;
    // Stands for a control whose content does not read as a number: both read methods then return
    // no values at all.
    bool badEntry = false;
    V shown;
    bool editing = false;
    bool apply = false;

    // Reading and peeking give the same result in this view, so a test here cannot tell which of
    // the two the model used.
    std::optional<V> ReadValues(const V& values) override { return Typed(values); }
    std::optional<V> PeekValues(const V& values) override { return Typed(values); }
    // Holds what the model last showed, without the typed changes. A test can so compare the
    // display with the device while entries are pending.
    void ShowValues(const V& values) override { shown = values; }
    void EnableControls(bool e, bool a) override {
        editing = e;
        apply = a;
    }
    void EnableApply(bool enable) override { apply = enable; }

private:
    // The entries are applied to a copy, which leaves the model's own values as they were. The
    // test of typing comes first because calling an empty std::function throws.
    std::optional<V> Typed(const V& values) const {
        if (badEntry) {
            return std::nullopt;
        }
        V typed = values;
        if (typing) {
            typing(typed);
        }
        return typed;
    }
};

// ---- the period ----

struct PeriodCase {
    // A text without a number expects no value, which is different from a count of 0: "0.049" is a
    // number and gives 0.
    const char* text;
    std::optional<std::int64_t> count;
};

// The count is the period divided by 0.05 with the rest cut off: 0.351 is 7.02 steps and gives 7.
// Binary floating point would put 0.35 / 0.05 just under 7 and lose a step, hence the exact
// digits. Reading stops at the second point, so "1.2.3" is 1.2 and gives 24. The fourteen nines
// expect 20 times 9999999999, so a long whole part is bounded before it is multiplied.
const PeriodCase kPeriodCases[] = {
    {"0.35", 7},
    {"0.10", 2},
    {"0.15", 3},
    {"10.00", 200},
    {"10.05", 201},
    {"0.05", 1},
    {"0.049", 0},
    {"0.351", 7},
    {"0.3", 6},
    {"1", 20},
    {".25", 5},
    {" 0.35  ", 7},
    {"1.2.3", 24},
    {"-0.35", -7},
    {"0.1499999", 2},
    {"", std::nullopt},
    {"-", std::nullopt},
    {"abc", std::nullopt},
    {"99999999999999", 199999999980},
};

// Needs no bound variables and no program texts, since the conversion works on the text alone.
class Jvp1PeriodCountTest : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(Jvp1PeriodCountTest, TheTextsDecimalDigitsGiveTheCountExactly) {
    const PeriodCase& c = GetParam();
    EXPECT_EQ(PeriodCount(c.text), c.count) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Texts, Jvp1PeriodCountTest, ::testing::ValuesIn(kPeriodCases),
                         [](const auto& info) {
                             // The index keeps the names unique and gives the empty text a name,
                             // which it would not have by itself.
                             return CaseName(std::to_string(info.index) + "_" + info.param.text);
                         });

TEST(Jvp1PeriodTextTest, EveryCountShowsAPeriodThatGivesItBack) {
    EXPECT_EQ(PeriodText(7), "0.35");
    EXPECT_EQ(PeriodText(3), "0.15");
    EXPECT_EQ(PeriodText(200), "10.00");
    EXPECT_EQ(PeriodText(0), "0.00");
    // Runs over counts on both sides of zero, from -20.00 to 50.00 as text, and well past the
    // range the page accepts. The first mismatch ends the test, so one broken rule does not print
    // up to 1401 failures.
    for (int count = -400; count <= 1000; ++count) {
        const auto c = static_cast<std::int16_t>(count);
        ASSERT_EQ(PeriodCount(PeriodText(c)), std::optional<std::int64_t>(count)) << PeriodText(c);
    }
}

// ---- the flag bits ----

struct FlagCase {
    // One byte as the device sends it, the control states it must load into, and the byte that
    // storing those states over it must give.
    const char* name;
    std::uint8_t flags4;
    int action;
    int startup;
    bool ratio;
    std::uint8_t stored;  // what a store of the loaded values makes of the byte
};

// Bit 3 is local only, bit 4 local, bit 5 last mode, bit 6 the action and bit 7 the ratio. The
// page can show one startup mode, so when two of its bits are set the losing one is gone after a
// store: 0x18 comes back as 0x08. Bits 0 to 2 belong to no control and pass through, as in 0xC7.
const FlagCase kFlagCases[] = {
    {"none: remote, direct", 0x00, 0, kStartRemote, false, 0x00},
    {"local", 0x10, 0, kStartLocal, false, 0x10},
    {"last mode", 0x20, 0, kStartLastMode, false, 0x20},
    {"local only", 0x08, 0, kStartLocalOnly, false, 0x08},
    {"local only wins over local", 0x18, 0, kStartLocalOnly, false, 0x08},
    {"last mode wins over local", 0x30, 0, kStartLastMode, false, 0x20},
    {"reverse", 0x40, 1, kStartRemote, false, 0x40},
    {"ratio", 0x80, 0, kStartRemote, true, 0x80},
    {"device bits 0 to 2 stay", 0xC7, 1, kStartRemote, true, 0xC7},
};

class Jvp1ControllerFlagTest : public ::testing::TestWithParam<FlagCase> {};

TEST_P(Jvp1ControllerFlagTest, EachBitLoadsIntoItsControlAndStoresBack) {
    const FlagCase& c = GetParam();
    V v;
    LoadFlags4(c.flags4, v);
    EXPECT_EQ(v.action, c.action);
    EXPECT_EQ(v.startup, c.startup);
    EXPECT_EQ(v.ratio, c.ratio);
    // The old byte is handed in again because the values do not hold bits 0 to 2; the store can
    // take them from nowhere else.
    EXPECT_EQ(Flags4Of(v, c.flags4), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Flags, Jvp1ControllerFlagTest, ::testing::ValuesIn(kFlagCases),
                         [](const auto& info) { return CaseName(info.param.name); });

// Bit 5 is 0x20, so 0x42 becomes 0x62 when the controller is on, and 0xFF becomes 0xDF when it is
// off. The other seven bits must stay as they were.
TEST(Jvp1ControllerFlag1Test, OnlyBit5FollowsTheControllerSwitch) {
    V v;
    v.controllerOn = true;
    EXPECT_EQ(Flags1Of(v, 0x42), 0x62);
    v.controllerOn = false;
    EXPECT_EQ(Flags1Of(v, 0xFF), 0xDF);
}

// ---- over the bound variables ----

template <class Base>
class Jvp1ControllerConfigBoundOf : public Base {
protected:
    // The base is a template parameter so that plain and parameterised tests share one setup. The
    // members already exist when this body runs, so the model is built before the variables have
    // their values and picks them up later, in Open().
    Jvp1ControllerConfigBoundOf() {
        ResetJvp1();
        std::string error;
        kv::rc::LoadProgramTexts("jvp", error);
        // Level 4 is above the level 2 that editing needs. A test about missing rights lowers it
        // before it opens the page.
        Jvp1().launch.userLevel = 4;
        SetBoundValue<std::uint8_t>("ConfigFlags1", 0x22);  // controller on, air to close
        SetBoundValue<std::uint8_t>("ConfigFlags4", 0x05);  // the device's own bits
        // Must agree with bit 5 of ConfigFlags1 set above: the switch is kept in both places, and
        // a store writes both.
        Jvp1().derived.g_ControllerOn = 1;
        SetBoundValue<std::uint8_t>("PVUnits", 32);  // degC
        SetBoundValue<std::uint8_t>("SPUnits", 32);
        SetBoundValue<std::int16_t>("PCount", 7);
        SetBoundValue("InitialSetpoint", 50.0F);
        // With limits of 0 and 100 the initial setpoint of 50 passes the check, so an untouched
        // page raises no box.
        SetBoundValue("LowSPLimit", 0.0F);
        SetBoundValue("HighSPLimit", 100.0F);
        // The tag is a field of eight bytes filled up with blanks and has no terminator. The page
        // is expected to show it with the blanks.
        std::memcpy(BoundBytes("Tag"), "TIC-7   ", 8);
    }
    // Variables and texts are global to the test program, so both are put back for whatever test
    // runs next.
    ~Jvp1ControllerConfigBoundOf() override {
        ResetJvp1();
        kv::rc::SetProgramTexts(nullptr);
    }

    // A page with a window, in Configure mode.
    void Open() {
        // Loading comes before enabling: the dialog start fills the view from the bound variables,
        // and the enabling then makes the page editable. A test that wants other start values must
        // set them before calling Open().
        m_model.OnInitDialog();
        m_model.EnableControls(true);
    }
    // The texts of the boxes in the order they were shown, which lets a test check both which
    // checks spoke and in what order.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    kv::platform::ScriptedNotifier m_notifier;
    RecordingView m_view;
    // Declared after the view because it takes the view's address. Members are destroyed in
    // reverse order, so the view also outlives the model.
    Jvp1ControllerConfigModel m_model{&m_view};
};

using Jvp1ControllerConfigBoundTest = Jvp1ControllerConfigBoundOf<::testing::Test>;

// 255 is the code of a name the conversion does not know. The way back must give the same
// spelling, or the page would not find the unit in its list after a store.
TEST_F(Jvp1ControllerConfigBoundTest, EveryNameOfTheUnitListsHasItsCodeBothWays) {
    for (const char* name : kJvp1ControllerUnitNames) {
        SCOPED_TRACE(name);
        const std::uint8_t code = kv::devframework::UnitCodeFromName(name);
        EXPECT_NE(code, 255);
        EXPECT_EQ(kv::devframework::FormatUnitsCode(code), name);
    }
}

// Checks the whole way from variable to control: count 7 appears as 0.35, unit code 32 as degC and
// bit 5 of ConfigFlags1 as the switch. Apply stays grey because nothing has been typed.
TEST_F(Jvp1ControllerConfigBoundTest, LoadShowsTheDevicesValues) {
    Open();
    const V& v = m_view.shown;
    EXPECT_EQ(v.period, "0.35");
    EXPECT_EQ(v.pvUnits, "degC");
    EXPECT_EQ(v.spUnits, "degC");
    EXPECT_EQ(v.initialSetpoint, 50.0F);
    EXPECT_EQ(v.startup, kStartRemote);
    EXPECT_TRUE(v.controllerOn);
    EXPECT_EQ(v.identity.tag, "TIC-7   ");
    EXPECT_TRUE(m_view.editing);
    EXPECT_FALSE(m_view.apply);
}

TEST_F(Jvp1ControllerConfigBoundTest, AnUntouchedPageIsUnchangedAndStoresCount7Again) {
    Open();
    EXPECT_FALSE(m_model.IsModified());
    // Clearing the count proves that the 7 checked below was worked out from the shown text 0.35
    // and is not the old value. A conversion that loses a step would store 6.
    SetBoundValue<std::int16_t>("PCount", 0);
    m_model.StoreVariables();
    EXPECT_EQ(BoundValue<std::int16_t>("PCount"), 7);
    EXPECT_EQ(BoundValue<std::uint8_t>("ConfigFlags4"), 0x05);
    EXPECT_EQ(BoundValue<std::uint8_t>("ConfigFlags1"), 0x22);
}

TEST_F(Jvp1ControllerConfigBoundTest, StoreWritesEachEntryIntoItsVariable) {
    Open();
    // Every entry differs from the loaded value, so an entry the store forgets cannot pass. 2.5 s
    // is 50 steps of 0.05 s.
    m_view.typing = [](V& v) {
        v.period = "2.5";
        v.initialSetpoint = 42.5F;
        v.pvUnits = "Cu m/hr";
        v.spUnits = "%";
        v.ratio = true;
        v.action = 1;
        v.startup = kStartLocalOnly;
        v.controllerOn = false;
    };
    EXPECT_TRUE(m_model.IsModified());
    m_model.StoreVariables();
    EXPECT_EQ(BoundValue<std::int16_t>("PCount"), 50);
    EXPECT_EQ(BoundValue<float>("InitialSetpoint"), 42.5F);
    EXPECT_EQ(BoundValue<std::uint8_t>("PVUnits"), 19);
    EXPECT_EQ(BoundValue<std::uint8_t>("SPUnits"), 57);
    // The device's own 0x05 stays, the action adds 0x40 and the ratio 0x80, which makes 0xC5;
    // local only adds 0x08, so the byte is 0xCD.
    EXPECT_EQ(BoundValue<std::uint8_t>("ConfigFlags4"), 0xC5 | 0x08);
    // From 0x22 only bit 5 goes with the switch; bit 1, the air to close setting, must survive.
    EXPECT_EQ(BoundValue<std::uint8_t>("ConfigFlags1"), 0x02);
    EXPECT_EQ(Jvp1().derived.g_ControllerOn, 0);
    EXPECT_FALSE(m_model.IsModified()) << "the store is what the change test compares with";
}

TEST_F(Jvp1ControllerConfigBoundTest, AUnitTheListsLackIsShownAndKept) {
    SetBoundValue<std::uint8_t>("PVUnits", 1);  // inH2O: not a controller unit
    Open();
    EXPECT_EQ(m_view.shown.pvUnits, "inH2O");
    EXPECT_FALSE(m_model.IsModified());
    // A name without a code must not reach the variable as 255. The store keeps the previous code
    // 1 instead.
    m_view.typing = [](V& v) { v.pvUnits = "no such unit"; };
    m_model.StoreVariables();
    EXPECT_EQ(BoundValue<std::uint8_t>("PVUnits"), 1) << "never 255";
}

// The answers are used up by the boxes that ask, and the box symbols list everything shown,
// including plain refusals. An empty list means that the checks were silent.
struct CheckCase {
    const char* name;
    std::function<void(V&)> typing;
    std::vector<int> answers;  // to the boxes in turn
    bool valid;
    std::vector<const char*> boxes;
};

// The period is accepted from 0.15 to 10.00, which is 3 to 200 steps: 0.10 gives 2 and 10.05 gives
// 201, just outside on either side. The two units must be equal unless the ratio is on. A setpoint
// outside its limits is a question and not a refusal, so OK lets it pass and Cancel stops.
const CheckCase kCheckCases[] = {
    {"period 0.10 refused", [](V& v) { v.period = "0.10"; }, {}, false, {"sCF4_3"}},
    {"period 10.05 refused", [](V& v) { v.period = "10.05"; }, {}, false, {"sCF4_3"}},
    {"period 0.15 accepted", [](V& v) { v.period = "0.15"; }, {}, true, {}},
    {"period 10.00 accepted", [](V& v) { v.period = "10.00"; }, {}, true, {}},
    {"period no number refused", [](V& v) { v.period = "x"; }, {}, false, {"sCF4_3"}},
    {"psi and bar without ratio",
     [](V& v) {
         v.pvUnits = "psi";
         v.spUnits = "bar";
     },
     {},
     false,
     {"sCF4_1"}},
    {"psi and bar with ratio",
     [](V& v) {
         v.pvUnits = "psi";
         v.spUnits = "bar";
         v.ratio = true;
     },
     {},
     true,
     {}},
    {"setpoint above the limits, OK",
     [](V& v) { v.initialSetpoint = 100.5F; },
     {IDOK},
     true,
     {"sCF4_2"}},
    {"setpoint below the limits, Cancel",
     [](V& v) { v.initialSetpoint = -0.5F; },
     {IDCANCEL},
     false,
     {"sCF4_2"}},
    {"setpoint not a number counts as below",
     [](V& v) { v.initialSetpoint = std::numeric_limits<float>::quiet_NaN(); },
     {IDCANCEL},
     false,
     {"sCF4_2"}},
    {"setpoint at the limits", [](V& v) { v.initialSetpoint = 100.0F; }, {}, true, {}},
    {"units first, then the setpoint, then the period",
     [](V& v) {
         // All three entries are wrong here, with bar against the loaded degC. The first refusal
         // ends the checks, so a single box is expected.
         v.spUnits = "bar";
         v.initialSetpoint = 200.0F;
         v.period = "0.05";
     },
     {},
     false,
     {"sCF4_1"}},
    {"setpoint OK, then the period",
     [](V& v) {
         // OK to the setpoint question does not end the checks: the period, one step long, is
         // still refused afterwards.
         v.initialSetpoint = 200.0F;
         v.period = "0.05";
     },
     {IDOK},
     false,
     {"sCF4_2", "sCF4_3"}},
};

// Uses the same setup as the plain tests, so each row starts from the same loaded page and changes
// just the entries it names.
class Jvp1ControllerCheckTest
    : public Jvp1ControllerConfigBoundOf<::testing::TestWithParam<CheckCase>> {};

TEST_P(Jvp1ControllerCheckTest, TheChecksInTheirOrder) {
    const CheckCase& c = GetParam();
    Open();
    // Answers have to be waiting before the checks run, because a box is answered inside the call
    // that shows it.
    for (const int answer : c.answers) {
        m_notifier.QueueAnswer(answer);
    }
    m_view.typing = c.typing;
    EXPECT_EQ(m_model.ValidateEntries(), c.valid);
    std::vector<std::string> expected;
    for (const char* symbol : c.boxes) {
        expected.push_back(Text(symbol));
    }
    EXPECT_EQ(Boxes(), expected);
    EXPECT_EQ(BoundValue<std::int16_t>("PCount"), 7) << "a check changes nothing";
}

INSTANTIATE_TEST_SUITE_P(Checks, Jvp1ControllerCheckTest, ::testing::ValuesIn(kCheckCases),
                         [](const auto& info) { return CaseName(info.param.name); });

// A single change to the loaded page, so each row stands for one comparison in the change test. If
// that comparison is dropped, exactly this row fails.
struct ChangeCase {
    const char* name;
    std::function<void(V&)> typing;
};

// Each row moves away from the value the fixture loaded; the controller, for example, starts on
// and is switched off. 0.40 is count 8 against 7, and 50.01 shows that a setpoint difference of a
// hundredth already counts.
const ChangeCase kChangeCases[] = {
    {"controller on", [](V& v) { v.controllerOn = false; }},
    {"action", [](V& v) { v.action = 1; }},
    {"startup", [](V& v) { v.startup = kStartLastMode; }},
    {"ratio", [](V& v) { v.ratio = true; }},
    {"pv units", [](V& v) { v.pvUnits = "degF"; }},
    {"sp units", [](V& v) { v.spUnits = "degF"; }},
    {"period", [](V& v) { v.period = "0.40"; }},
    {"initial setpoint", [](V& v) { v.initialSetpoint = 50.01F; }},
};

class Jvp1ControllerChangeTest
    : public Jvp1ControllerConfigBoundOf<::testing::TestWithParam<ChangeCase>> {};

TEST_P(Jvp1ControllerChangeTest, TheChangeTestFindsEachDifference) {
    Open();
    m_view.typing = GetParam().typing;
    EXPECT_TRUE(m_model.IsModified());
}

INSTANTIATE_TEST_SUITE_P(Changes, Jvp1ControllerChangeTest, ::testing::ValuesIn(kChangeCases),
                         [](const auto& info) { return CaseName(info.param.name); });

TEST_F(Jvp1ControllerConfigBoundTest, APeriodOfTheSameCountIsNoChange) {
    Open();
    // A changed field enables Apply at once, without asking whether the value really differs. The
    // comparison below corrects that.
    m_model.OnFieldChanged();
    EXPECT_TRUE(m_view.apply);
    // 0.3599 is 7.198 steps and cuts down to 7, the stored count, so the device would get the same
    // value.
    m_view.typing = [](V& v) { v.period = "0.3599"; };
    EXPECT_FALSE(m_model.IsModified());
    EXPECT_FALSE(m_view.apply) << "a change test that finds nothing greys Apply";
}

TEST_F(Jvp1ControllerConfigBoundTest, EditingNeedsLevel2AndAWindow) {
    // Has to be lowered before the page opens, since the enabling in Open() decides about editing.
    Jvp1().launch.userLevel = 1;
    Open();
    EXPECT_FALSE(m_view.editing);
    // One step would be refused on an editable page. That the checks pass proves that they do not
    // look at the entries here.
    m_view.typing = [](V& v) { v.period = "0.05"; };
    EXPECT_TRUE(m_model.ValidateEntries()) << "nothing to check while not editing";
    EXPECT_FALSE(m_model.IsModified());
    // A model without a view must get through enabling, checks and change test, and reports valid
    // and unchanged.
    Jvp1ControllerConfigModel windowless(nullptr);
    windowless.EnableControls(true);
    EXPECT_TRUE(windowless.ValidateEntries());
    EXPECT_FALSE(windowless.IsModified());
}

// The two answers lean to the careful side together: unreadable entries must not be stored, and
// they must not be dropped silently as unchanged either.
TEST_F(Jvp1ControllerConfigBoundTest, ABadNumberStopsTheChecks) {
    Open();
    m_view.badEntry = true;
    EXPECT_FALSE(m_model.ValidateEntries());
    EXPECT_TRUE(m_model.IsModified()) << "an entry that does not read is not taken for unchanged";
}

// Nothing is stored between the two calls, so the second answer can come only from the control and
// not from ConfigFlags1 or g_ControllerOn.
TEST_F(Jvp1ControllerConfigBoundTest, TheSwitchTheConfigurePageReadsIsTheTypedOne) {
    Open();
    EXPECT_TRUE(m_model.ProcessControllerOn());
    m_view.typing = [](V& v) { v.controllerOn = false; };
    EXPECT_FALSE(m_model.ProcessControllerOn());
}

// Manual Mode asks the Monitor for Manual mode once; the page may then be left with an entry the
// checks refuse (the sheet asks about the entries when Configure mode is left), until it is
// shown again.
TEST_F(Jvp1ControllerConfigBoundTest, ManualModePostsToTheMonitorAndLetsThePageGo) {
    int posted = 0;
    Jvp1ControllerConfigLinks links;
    links.manualMode = [&posted] { ++posted; };
    // A second model is built because the one in the fixture has no links. It shares the recording
    // view, and its boxes arrive in the same notifier.
    Jvp1ControllerConfigModel model(&m_view, links);
    model.OnInitDialog();
    model.EnableControls(true);
    // This entry stays refused to the end of the test, so what changes between the three
    // OnKillActive calls is the permission alone.
    m_view.typing = [](V& v) { v.period = "0.10"; };
    EXPECT_FALSE(model.OnKillActive());
    EXPECT_EQ(Boxes(), std::vector<std::string>{Text("sCF4_3")});
    model.OnManualMode();
    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(model.OnKillActive()) << "leaving for Manual mode";
    // The count is still one, so leaving for Manual mode skips the checks and does not just
    // override their result.
    EXPECT_EQ(Boxes().size(), 1U);
    // Showing the page again ends the permission. Without that, one use of Manual Mode would
    // switch the checks off for good.
    model.OnSetActive();
    EXPECT_FALSE(model.OnKillActive()) << "shown again, the checks hold";
    EXPECT_EQ(posted, 1);
}

// ---- on the simulated JVP ----

// The Configure page's view, unchanged entries unless a test types some.
class ConfigureView final : public Jvp1ConfigureView {
public:
    // Works like the typing of the recording view: a copy is changed and returned, and an empty
    // function returns the values untouched.
    std::function<void(Jvp1ConfigureValues&)> typing;
    std::optional<Jvp1ConfigureValues> ReadValues(const Jvp1ConfigureValues& values) override {
        Jvp1ConfigureValues typed = values;
        if (typing) {
            typing(typed);
        }
        return typed;
    }
    void ShowValues(const Jvp1ConfigureValues&, const Jvp1ConfigureShown&) override {}
    void EnableControls(const Jvp1ConfigureEnabling&) override {}
    void EnableApply(bool) override {}
};

constexpr int kReadControllerConfig = 221;

template <class Param>
class Jvp1ControllerConfigWireOf : public test::Jvp1LineWith<Param> {
protected:
    // Both pages opened in Configure mode over the device's values (210, 212, 211, 221, 218).
    void RunPages(kv::hartsim::JvpOptions options,
                  const std::function<void(Jvp1ControllerConfigModel&, RecordingView&,
                                           Jvp1ConfigureModel&, ConfigureView&)>& body) {
        // The options are passed by value, so the mode set here does not reach the caller's
        // object.
        options.mode = 5;
        this->StartLine(options);
        this->RunProgram([&] {
            ConfigureView configureView;
            Jvp1ControllerConfigModel* controllerConfig = nullptr;
            Jvp1ConfigureLinks links;
            // Each page needs the other, and one has to be built first. The link therefore reads a
            // pointer that is null until the second model exists; capturing it by reference is
            // what makes the later assignment visible.
            links.controllerConfig = [&controllerConfig]() -> EditPageHooks* {
                return controllerConfig;
            };
            Jvp1ConfigureModel configure(&configureView, links);
            RecordingView view;
            Jvp1ControllerConfigLinks modelLinks;
            modelLinks.configure = [&configure] { return &configure; };
            Jvp1ControllerConfigModel model(&view, modelLinks);
            controllerConfig = &model;
            for (const int command : {13, 12, 16}) {
                CmdCtrlBlock block(1, 1);
                // A fatal assertion inside this lambda leaves just the lambda. The body is then
                // not run on half-read values, and the failure is still reported.
                ASSERT_EQ(kv::devframework::ProcessHartIO()->HartCmd(command, &block), S_OK);
            }
            PostProcessCommandData(kCmdReadAssemblyNumber);
            configure.ReadDeviceValues();
            // Bit 5 is known once the Configure page has read its values, so the switch is worked
            // out here, before this page reads and loads.
            Jvp1().derived.g_ControllerOn = (BoundValue<std::uint8_t>("ConfigFlags1") & 0x20) != 0;
            model.ReadDeviceValues();
            // Both pages are opened after all reads, because opening them shows whatever the
            // variables hold at that moment.
            configure.OnInitDialog();
            configure.EnableControls(true);
            model.OnInitDialog();
            model.EnableControls(true);
            // Drops the requests of the setup, so that the command lists in the tests begin with
            // the first request of the body.
            this->ClearWire();
            body(model, view, configure, configureView);
        });
    }
    // Reads the simulator's own table and not the bound variables. A match here means that the
    // value really arrived over the line.
    std::uint32_t Device(const char* name) { return this->m_model->Table().Number(name); }
};

using Jvp1ControllerConfigWireTest = Jvp1ControllerConfigWireOf<test::Jvp1LineCase>;

// Compares the page with the simulator's table for period and PV units, so it does not depend on
// the numbers the simulated device starts with.
TEST_F(Jvp1ControllerConfigWireTest, TheReadLoadsTheControllersConfiguration) {
    RunPages({}, [&](Jvp1ControllerConfigModel& model, RecordingView& view, auto&, auto&) {
        EXPECT_EQ(PeriodCount(view.shown.period),
                  std::optional<std::int64_t>(static_cast<std::int16_t>(Device("PCount"))));
        EXPECT_EQ(view.shown.pvUnits,
                  kv::devframework::FormatUnitsCode(static_cast<std::uint8_t>(Device("PVUnits"))));
        EXPECT_EQ(view.shown.identity.tag, "JVP     ");
        EXPECT_FALSE(model.IsModified());
    });
}

TEST_F(Jvp1ControllerConfigWireTest, TheWriteSends179Then165ThenPauses) {
    RunPages({}, [&](Jvp1ControllerConfigModel& model, RecordingView& view, auto&, auto&) {
        view.typing = [](V& v) {
            v.period = "0.35";
            v.initialSetpoint = 12.5F;
            v.pvUnits = "kPa";
            v.spUnits = "bar";
            v.ratio = true;
        };
        // The write sends the bound variables, so the entries must be stored first.
        model.StoreVariables();
        EXPECT_TRUE(model.WriteToDevice());
        // The pause is over before the next request leaves.
        CmdCtrlBlock block(1, 1);
        // Sent straight after the write, this request serves as the marker for the pause: the
        // earliest moment it can leave is when the pause is over.
        ASSERT_EQ(kv::devframework::ProcessHartIO()->HartCmd(kReadControllerConfig, &block), S_OK);
        const std::vector<test::SeenRequest> seen = Requests();
        // Stops the test unless exactly three requests were seen, which keeps the indices into the
        // list below within range.
        ASSERT_EQ(Commands(), (std::vector<int>{179, 165, kReadControllerConfig}));
        // Measured between 165 and the marker, so a pause placed between 179 and 165 would not
        // satisfy it.
        EXPECT_GE(seen[2].time - seen[1].time, std::chrono::milliseconds{500});
        EXPECT_EQ(Device("PCount"), 7U);
        EXPECT_EQ(Device("PVUnits"), 12U);
        EXPECT_EQ(Device("SPUnits"), 7U);
        EXPECT_EQ(m_model->Table().Float("InitialSetpoint"), 12.5F);
        EXPECT_NE(Device("ConfigFlags4") & 0x80U, 0U);
        EXPECT_FALSE(model.IsModified());
        EXPECT_TRUE(BoxTexts().empty());
    });
}

TEST_F(Jvp1ControllerConfigWireTest, TheFlagsMakeTheRoundTripThroughTheDevice) {
    RunPages({}, [&](Jvp1ControllerConfigModel& model, RecordingView& view, auto&, auto&) {
        // Taken before the write, since the test expects these three bits to be unchanged
        // afterwards, whatever the simulator started with.
        const std::uint32_t ownBits = Device("ConfigFlags4") & 0x07U;
        view.typing = [](V& v) {
            v.action = 1;
            v.startup = kStartLocalOnly;
            v.ratio = true;
            v.controllerOn = true;
            v.spUnits = v.pvUnits;
        };
        model.StoreVariables();
        ASSERT_TRUE(model.WriteToDevice());
        // 0x40 for the action, 0x80 for the ratio and 0x08 for local only make 0xC8; the device's
        // bits 0 to 2 are added as they were.
        EXPECT_EQ(Device("ConfigFlags4"), 0xC8U | ownBits);
        EXPECT_NE(Device("ConfigFlags1") & 0x20U, 0U);
        // Read back into cleared variables, the page shows what it wrote.
        SetBoundValue<std::uint8_t>("ConfigFlags4", 0);
        // With the typing removed, the controls no longer cover up what the model loads.
        view.typing = {};
        CmdCtrlBlock block(1, 1);
        // The flags are asked for with 210 and processed before the page reads its own values.
        // Only the load afterwards moves them into the controls.
        ASSERT_EQ(kv::devframework::ProcessHartIO()->HartCmd(210, &block), S_OK);
        PostProcessCommandData(210);
        model.ReadDeviceValues();
        model.LoadDeviceValues();
        EXPECT_EQ(view.shown.action, 1);
        EXPECT_EQ(view.shown.startup, kStartLocalOnly);
        EXPECT_TRUE(view.shown.ratio);
        EXPECT_TRUE(view.shown.controllerOn);
    });
}

TEST_F(Jvp1ControllerConfigWireTest, ApplyOfTheConfigurePageWritesBothPagesInOrder) {
    RunPages({}, [&](Jvp1ControllerConfigModel& model, RecordingView& view,
                     Jvp1ConfigureModel& configure, ConfigureView& configureView) {
        configureView.typing = [](Jvp1ConfigureValues& v) { v.descriptor = "BOTH PAGES"; };
        view.typing = [](V& v) { v.period = "1.00"; };
        EXPECT_TRUE(configure.OnApply());
        // The first seven commands belong to the Configure page and the last two to this one. Each
        // page ends up sending its own 165, so that command appears twice.
        EXPECT_EQ(Commands(), (std::vector<int>{165, 175, 172, 18, 17, 19, 6, 179, 165}));
        EXPECT_EQ(Device("PCount"), 20U);
        EXPECT_FALSE(model.IsModified());
    });
}

TEST_F(Jvp1ControllerConfigWireTest, ApplyOfThisPageWritesBothPagesInOrder) {
    RunPages({}, [&](Jvp1ControllerConfigModel& model, RecordingView& view, auto&, auto&) {
        view.typing = [](V& v) { v.startup = kStartLocal; };
        EXPECT_TRUE(model.OnApply());
        // The change is on this page alone, yet the Configure page is written as well and comes
        // first, with the same sequence as an Apply from there.
        EXPECT_EQ(Commands(), (std::vector<int>{165, 175, 172, 18, 17, 19, 6, 179, 165}));
        EXPECT_NE(Device("ConfigFlags4") & 0x10U, 0U);
    });
}

TEST_F(Jvp1ControllerConfigWireTest, ApplyThatTheChecksRefuseSendsNothing) {
    RunPages({}, [&](Jvp1ControllerConfigModel& model, RecordingView& view, auto&, auto&) {
        view.typing = [](V& v) { v.period = "0.10"; };
        // The refusal comes before anything is sent, and the entry stays pending so that the user
        // can correct it.
        EXPECT_FALSE(model.OnApply());
        EXPECT_TRUE(Commands().empty());
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{Text("sCF4_3")});
        EXPECT_TRUE(model.IsModified());
    });
}

TEST_F(Jvp1ControllerConfigWireTest, ApplyWithoutAChangeSendsNothing) {
    RunPages({}, [&](Jvp1ControllerConfigModel& model, auto&, auto&, auto&) {
        // Having nothing to write counts as success, so a caller does not take an unchanged page
        // for a failed one.
        EXPECT_TRUE(model.OnApply());
        EXPECT_TRUE(Commands().empty());
    });
}

// The sent commands are listed once each, without the repeats: a 179 that is lost once and then
// answered still expects 179, 165.
struct FaultCase {
    const char* name;
    std::vector<Fault> faults;  // from 179 on
    std::vector<int> sent;
    bool taken;
    int named;  // the command the box names
};

// Four losses in a row use up the tries of one command; a single loss is made good by a repeat, as
// the row before it in the table shows.
const std::vector<Fault> kLostFourTimes(4, Fault{FaultKind::NoReply});
// The faults are used in the order of the requests. The empty fault at the front lets 179 through
// undisturbed, and the others then hit 165.
std::vector<Fault> After179(const std::vector<Fault>& faults) {
    std::vector<Fault> all{Fault{}};
    all.insert(all.end(), faults.begin(), faults.end());
    return all;
}

// When 179 is not taken, 165 is not sent. The late reply fails with a single fault, while busy,
// lost and refused are scripted for all four tries. The last row is the half-done case: 179
// arrived, but the write as a whole still counts as not taken and the box names 165.
const FaultCase kFaultCases[] = {
    {"busy once", {Fault{FaultKind::Busy}}, {179, 165}, true, 0},
    {"wrong address once", {Fault{FaultKind::WrongAddress}}, {179, 165}, true, 0},
    {"lost once", {Fault{FaultKind::NoReply}}, {179, 165}, true, 0},
    {"lost four times", kLostFourTimes, {179}, false, 179},
    {"busy four times", std::vector<Fault>(4, Fault{FaultKind::Busy}), {179}, false, 179},
    {"late", {kv::hartsim::kTooLateReply}, {179}, false, 179},
    {"refused", std::vector<Fault>(4, Fault{FaultKind::ResponseCode, 7, 0}), {179}, false, 179},
    {"line gone after 179", After179(kLostFourTimes), {179, 165}, false, 165},
};

class Jvp1ControllerConfigFaultTest : public Jvp1ControllerConfigWireOf<FaultCase> {};

TEST_P(Jvp1ControllerConfigFaultTest, AWriteNotTakenIsToldAndKeepsThePageChanged) {
    const FaultCase& c = GetParam();
    RunPages({}, [&](Jvp1ControllerConfigModel& model, RecordingView& view, auto&, auto&) {
        view.typing = [](V& v) { v.period = "2.00"; };
        model.StoreVariables();
        // Scripted after the store and right before the write, so the first fault meets 179 and no
        // earlier request.
        m_line.ScriptFaults(0, c.faults);
        EXPECT_EQ(model.WriteToDevice(), c.taken);
        EXPECT_EQ(Commands(), c.sent);
        // The bound variables already equal the entries at this point. The page must therefore
        // remember by itself that the device did not take them, or Apply would go grey and the
        // change would be lost.
        EXPECT_EQ(model.IsModified(), !c.taken);
        EXPECT_EQ(view.apply, !c.taken);
        // Also guards the access to the first box below, which exists only for a failed write.
        ASSERT_EQ(BoxTexts().size(), c.taken ? 0U : 1U);
        if (!c.taken) {
            EXPECT_NE(BoxTexts()[0].find(std::to_string(c.named)), std::string::npos)
                << BoxTexts()[0];
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Line, Jvp1ControllerConfigFaultTest, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return CaseName(info.param.name); });

struct ConfigureRefusedCase {
    const char* name;
    std::vector<Fault> faults;  // from the Configure page's first write (165) on
};

// The line is gone for eight requests, twice the four tries of one command. A further command sent
// by mistake would fail as well and show up as a second box or a second entry in the list.
const ConfigureRefusedCase kConfigureRefusedCases[] = {
    {"refused", std::vector<Fault>(4, Fault{FaultKind::ResponseCode, 7, 0})},
    {"busy on every try", std::vector<Fault>(4, Fault{FaultKind::Busy})},
    {"line gone", std::vector<Fault>(8, Fault{FaultKind::NoReply})},
};

class Jvp1ControllerConfigAfterConfigureTest
    : public Jvp1ControllerConfigWireOf<ConfigureRefusedCase> {};

// This page's Apply writes its own configuration only after the Configure page's write was
// taken, as the Configure page's Apply and the sheet's Leave do: one refusal box, no time-outs of
// its own, and its stored entries stay a change.
TEST_P(Jvp1ControllerConfigAfterConfigureTest, ApplyWritesNothingOfItsOwnAfterARefusedConfigure) {
    const ConfigureRefusedCase& c = GetParam();
    RunPages({}, [&](Jvp1ControllerConfigModel& model, RecordingView& view, auto&,
                     ConfigureView& configureView) {
        // The device's count is remembered first, because the expected result is that this value
        // does not move.
        const std::uint32_t pCount = Device("PCount");
        configureView.typing = [](Jvp1ConfigureValues& v) { v.descriptor = "NOT WRITTEN"; };
        view.typing = [](V& v) { v.period = "2.00"; };
        m_line.ScriptFaults(0, c.faults);
        EXPECT_FALSE(model.OnApply());
        // The list ends with the refused 165: neither the rest of the Configure page nor this
        // page's 179 follows.
        EXPECT_EQ(Commands(), std::vector<int>{165});
        EXPECT_EQ(BoxTexts().size(), 1U);
        EXPECT_EQ(Device("PCount"), pCount);
        EXPECT_TRUE(model.IsModified()) << "the entries stay a change to apply again";
        EXPECT_TRUE(view.apply);
    });
}

INSTANTIATE_TEST_SUITE_P(Line, Jvp1ControllerConfigAfterConfigureTest,
                         ::testing::ValuesIn(kConfigureRefusedCases),
                         [](const auto& info) { return CaseName(info.param.name); });

// The sheet's tabs, as far as leaving Configure mode needs them.
class SheetTabs final : public Jvp1SheetView {
public:
    // The tab calls do nothing, so the test judges the routine by its return value, the variables,
    // the pages and the commands sent.
    void AddPage(Jvp1Page) override {}
    void RemovePage(Jvp1Page) override {}
    void ActivatePage(Jvp1Page) override {}
    bool TrendWindowExists() const override { return false; }
};

// Leave -> Yes whose Configure write the device refused stores both pages' entries; a later
// Leave -> No must not keep them as the device's: the bound values, g_ControllerOn and both
// pages hold the device's values again.
TEST_F(Jvp1ControllerConfigWireTest, LeavingWithoutSavingAfterARefusedWriteShowsTheDevicesValues) {
    RunPages({}, [&](Jvp1ControllerConfigModel& model, RecordingView& view,
                     Jvp1ConfigureModel& configure, ConfigureView& configureView) {
        SetBoundValue<std::uint8_t>("CtrlEnable", 1);
        SheetTabs tabs;
        Jvp1PageSet pages;
        pages.configure = &configure;
        pages.controllerConfig = &model;
        Jvp1SheetRoutines routines(pages, tabs, {});
        // The device's values are saved before anything is typed. Everything from here to the
        // descriptor is compared again after the second Leave.
        const std::uint8_t flags1 = BoundValue<std::uint8_t>("ConfigFlags1");
        const std::uint8_t flags4 = BoundValue<std::uint8_t>("ConfigFlags4");
        const std::uint8_t pvUnits = BoundValue<std::uint8_t>("PVUnits");
        const std::int16_t pCount = BoundValue<std::int16_t>("PCount");
        const std::uint8_t controllerOn = Jvp1().derived.g_ControllerOn;
        const std::string descriptor = Jvp1().parameters.Text("Descriptor");
        configureView.typing = [](Jvp1ConfigureValues& v) { v.descriptor = "NOT WRITTEN"; };
        // All entries pass the checks: 2.00 s is 40 steps, and both units are equal. The switch is
        // set to the opposite of the device's state, so it differs whichever way the simulator
        // starts.
        view.typing = [controllerOn](V& v) {
            v.period = "2.00";
            v.pvUnits = "kPa";
            v.spUnits = "kPa";
            v.startup = kStartLocalOnly;
            v.controllerOn = controllerOn == 0;
        };
        // Four refusals cover every try of the first command, so the Configure page's write fails
        // for certain.
        m_line.ScriptFaults(0, std::vector<Fault>(4, Fault{FaultKind::ResponseCode, 7, 0}));
        m_notifier.QueueAnswer(IDYES);
        EXPECT_EQ(routines.LeaveConfigureMode(), 0) << "a refused write keeps Configure mode";
        // Confirms that the refused write left the entries in the variables. Without this the
        // comparisons below would hold even if nothing had ever to be restored.
        ASSERT_EQ(BoundValue<std::uint8_t>("PVUnits"), 12) << "stored for the write";

        // The controls show the entries until the pages load again.
        configureView.typing = nullptr;
        // From here the view returns what the model gives it, so the typed entries cannot reappear
        // through a later read of the controls.
        view.typing = nullptr;
        m_notifier.QueueAnswer(IDNO);
        EXPECT_EQ(routines.LeaveConfigureMode(), 1);
        // This is the single 165 of the first attempt. As no new request follows it, the device's
        // values are put back without being read again.
        EXPECT_EQ(Commands(), std::vector<int>{165}) << "No sends nothing";
        EXPECT_EQ(BoundValue<std::uint8_t>("ConfigFlags1"), flags1);
        EXPECT_EQ(BoundValue<std::uint8_t>("ConfigFlags4"), flags4);
        EXPECT_EQ(BoundValue<std::uint8_t>("PVUnits"), pvUnits);
        EXPECT_EQ(BoundValue<std::int16_t>("PCount"), pCount);
        EXPECT_EQ(Jvp1().derived.g_ControllerOn, controllerOn);
        EXPECT_EQ(Jvp1().parameters.Text("Descriptor"), descriptor);
        // The variables alone are not enough: the controls must have been loaded again too, or the
        // next change test would compare against old entries.
        EXPECT_EQ(view.shown.period, PeriodText(pCount));
        EXPECT_EQ(view.shown.controllerOn, controllerOn != 0);
        // The page shows the device's descriptor without its blanks.
        EXPECT_EQ(configure.Values().descriptor,
                  descriptor.substr(0, descriptor.find_last_not_of(' ') + 1));
    });
}

}  // namespace
}  // namespace kv::jvp::controller_config_test
