// The Configure model of Orlent JVP2: the fifteen checks at their edges and in their order, the
// load and store of every encoding (round trips over the flag bits, switch types, units, texts
// and times), the dependent controls, the change test and the enabling; then the write sequence
// on the simulated positioner's frame log (the order, the pauses, 172 with the page's curve, the
// polling address with and without the snap-on connection, and a device that refuses, a reply
// lost, late, busy or from the wrong address, and a line that vanishes).
#include "configure/Jvp2ConfigureModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Jvp2MonitorFixture.h"
#include "datafile/Jvp2DataFiles.h"
#include "helpers/Jvp2Bound.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/Clock.h"
#include "kv/rc/ExportedTexts.h"
#include "kv/rc/ProgramTexts.h"
#include "startup/Jvp2Globals.h"

namespace kv::jvp2::jvp2_configure_model_test {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;

// Records what the model shows; the typed entries are the shown values with `typing` applied.
class RecordingConfigureView final : public Jvp2ConfigureView {
public:
    // Applied to a fresh copy of the model's values on every read, so an edit stays in force until
    // the test replaces or clears it. Fields it leaves alone keep what the model passed in.
    std::function<void(Jvp2ConfigureValues&)> typing;
    // Plays an edit whose text does not read as a value: ReadValues then returns nothing, whatever
    // `typing` holds.
    bool badEntry = false;
    Jvp2ConfigureValues shownValues;
    Jvp2ConfigureShown shown;
    Jvp2ConfigureEnabling enabling;
    // Follows both EnableControls and EnableApply, so it is the latest state of the button;
    // enabling.apply keeps the state of the last EnableControls call.
    bool apply = false;

    std::optional<Jvp2ConfigureValues> ReadValues(const Jvp2ConfigureValues& values) override {
        if (badEntry) {
            return std::nullopt;
        }
        Jvp2ConfigureValues typed = values;
        if (typing) {
            typing(typed);
        }
        return typed;
    }
    void ShowValues(const Jvp2ConfigureValues& values, const Jvp2ConfigureShown& s) override {
        shownValues = values;
        shown = s;
    }
    void EnableControls(const Jvp2ConfigureEnabling& e) override {
        enabling = e;
        apply = e.apply;
    }
    void EnableApply(bool enable) override { apply = enable; }
};

std::string CaseName(std::string name) {
    // gtest takes only letters, digits and underscores in a parameter name, and the names must
    // stay unique after the change: "band 0.5" becomes "band_0_5". The cast is needed because
    // isalnum is undefined for a negative char.
    std::replace_if(
        name.begin(), name.end(),
        [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
    return name;
}

// A set of entries every check passes.
Jvp2ConfigureValues Valid() {
    Jvp2ConfigureValues v;
    v.tag = "FV-101";
    v.date = "01/02/2020";
    v.assembly = 12345;
    v.pollingAddress = 0;
    v.characterization = 0;
    v.airAction = 0;
    v.acting = 0;
    v.buttonLock = 0;
    v.bumpless = true;
    v.transferTime = 30;
    v.errorBand = 5.0F;
    v.time1Enable = true;
    // 15 s below Time 2, so a row can move one of the two times without running into the rule on
    // the gap between them, unless it means to.
    v.time1 = 5.0F;
    v.time2Enable = true;
    v.time2 = 20.0F;
    v.nearClosed = 1.0F;
    v.switches[0] = {kSwitchLowLimit, "5. Position Low Limit", 0, 50.0F};
    // Both switches start with function 5, whose value is range-checked, so a row needs to change
    // only the value to make either switch fail.
    v.switches[1] = v.switches[0];
    return v;
}

struct CheckCase {
    const char* name;
    // Starts from Valid(), so the edited fields are the only cause of a failure.
    std::function<void(Jvp2ConfigureValues&)> edit;
    Jvp2ConfigureFailure expected;  // no symbol: passes
};

// Ordered comparisons with NaN are false, so a check of the form "below the minimum or above the
// maximum" would let it pass. The row for the error band demands a refusal.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

const CheckCase kCheckCases[] = {
    {"valid", [](auto&) {}, {}},
    {"transfer time 0", [](auto& v) { v.transferTime = 0; }, {"sCF3_13"}},
    {"transfer time 1", [](auto& v) { v.transferTime = 1; }, {}},
    {"transfer time 255", [](auto& v) { v.transferTime = 255; }, {}},
    {"transfer time 256", [](auto& v) { v.transferTime = 256; }, {"sCF3_13"}},
    {"transfer time unchecked when off",
     [](auto& v) {
         // A transfer time of 0 is refused while bumpless is on; here it passes because the box is
         // off.
         v.bumpless = false;
         v.transferTime = 0;
     },
     {}},
    {"band 0.49", [](auto& v) { v.errorBand = 0.49F; }, {"sCF2_6"}},
    {"band 0.5", [](auto& v) { v.errorBand = 0.5F; }, {}},
    {"band 199", [](auto& v) { v.errorBand = 199.0F; }, {}},
    {"band 199.1", [](auto& v) { v.errorBand = 199.1F; }, {"sCF2_6"}},
    {"band not a number", [](auto& v) { v.errorBand = kNaN; }, {"sCF2_6"}},
    {"time 1 0.99", [](auto& v) { v.time1 = 0.99F; }, {"sCF2_3"}},
    {"time 1 1 with time 2 off",
     [](auto& v) {
         // 1 s is the lowest Time 1 accepted. Time 2 is switched off here, box and value, so it
         // plays no part in the result.
         v.time1 = 1.0F;
         v.time2Enable = false;
         v.time2 = kTimeOff;
     },
     {}},
    {"time 1 328.1", [](auto& v) { v.time1 = 328.1F; }, {"sCF2_3"}},
    {"time 1 off at -1", [](auto& v) { v.time1 = kTimeOff; }, {}},
    {"time 2 19.9", [](auto& v) { v.time2 = 19.9F; }, {"sCF2_3a"}},
    {"time 2 328", [](auto& v) { v.time2 = 328.0F; }, {}},
    {"time 2 328.5", [](auto& v) { v.time2 = 328.5F; }, {"sCF2_3a"}},
    {"time 1 5 and time 2 6",
     [](auto& v) {
         // Time 2 breaks two rules: 6 is below 20 and also below Time 1 + 2 = 7. The expected
         // symbol shows that the gap is checked before the minimum.
         v.time1 = 5.0F;
         v.time2 = 6.0F;
     },
     {"sCF2_5"}},
    {"time 1 1 and time 2 6",
     [](auto& v) {
         // The gap is now wide enough, 6 against 1 + 2 = 3, so the minimum of 20 s is what fails.
         v.time1 = 1.0F;
         v.time2 = 6.0F;
     },
     {"sCF2_3a"}},
    {"time 1 19 and time 2 20",
     [](auto& v) {
         // Both times are in their own ranges, but 20 is below 19 + 2 = 21. The next row has a gap
         // of exactly 2 s, which is accepted.
         v.time1 = 19.0F;
         v.time2 = 20.0F;
     },
     {"sCF2_5"}},
    {"time 1 18 and time 2 20",
     [](auto& v) {
         v.time1 = 18.0F;
         v.time2 = 20.0F;
     },
     {}},
    {"tight shutoff -1",
     [](auto& v) {
         // The range runs from -1 to 20 with both ends included, and it applies while the box is
         // on: a later row leaves the box off and passes with 90.
         v.tightShutoffEnable = true;
         v.tightShutoff = -1.0F;
     },
     {}},
    {"tight shutoff -1.01",
     [](auto& v) {
         v.tightShutoffEnable = true;
         v.tightShutoff = -1.01F;
     },
     {"sCF3_9"}},
    {"tight shutoff 20",
     [](auto& v) {
         v.tightShutoffEnable = true;
         v.tightShutoff = 20.0F;
     },
     {}},
    {"tight shutoff 20.01",
     [](auto& v) {
         v.tightShutoffEnable = true;
         v.tightShutoff = 20.01F;
     },
     {"sCF3_9"}},
    {"tight shutoff off", [](auto& v) { v.tightShutoff = 90.0F; }, {}},
    {"lower -10",
     [](auto& v) {
         // The lower limit may go down to -10 and is refused from just above 50; the rows sit on
         // or next to these edges.
         v.lowerLimitEnable = true;
         v.lowerLimit = -10.0F;
     },
     {}},
    {"lower -10.1",
     [](auto& v) {
         v.lowerLimitEnable = true;
         v.lowerLimit = -10.1F;
     },
     {"sCF3_11"}},
    {"lower 50.1",
     [](auto& v) {
         v.lowerLimitEnable = true;
         v.lowerLimit = 50.1F;
     },
     {"sCF3_11"}},
    {"upper 9.9",
     [](auto& v) {
         v.upperLimitEnable = true;
         v.upperLimit = 9.9F;
     },
     {"sCF3_12"}},
    {"upper 110",
     [](auto& v) {
         v.upperLimitEnable = true;
         v.upperLimit = 110.0F;
     },
     {}},
    {"upper 110.1",
     [](auto& v) {
         v.upperLimitEnable = true;
         v.upperLimit = 110.1F;
     },
     {"sCF3_12"}},
    {"upper below lower",
     [](auto& v) {
         // 40 and 30 each pass their own range, so this reaches the separate rule that the upper
         // limit may not lie below the lower one, which has its own message.
         v.lowerLimitEnable = v.upperLimitEnable = true;
         v.lowerLimit = 40.0F;
         v.upperLimit = 30.0F;
     },
     {"sCF3_12a"}},
    {"polling -1", [](auto& v) { v.pollingAddress = -1; }, {"sCF3_14"}},
    {"polling 15", [](auto& v) { v.pollingAddress = 15; }, {}},
    {"polling 16", [](auto& v) { v.pollingAddress = 16; }, {"sCF3_14"}},
    {"near closed -0.1", [](auto& v) { v.nearClosed = -0.1F; }, {"sCF3_10"}},
    {"near closed 20", [](auto& v) { v.nearClosed = 20.0F; }, {}},
    {"near closed 20.1", [](auto& v) { v.nearClosed = 20.1F; }, {"sCF3_10"}},
    {"switch 1 function 5 value 201",
     [](auto& v) { v.switches[0].value = 201.0F; },
     {"sCF3_15", 1}},
    {"switch 1 function 6 value -0.1",
     [](auto& v) {
         // The range of 0 to 200 holds for the low and the high limit function alike; this row
         // tests its lower end with function 6.
         v.switches[0] = {kSwitchHighLimit, "6. Position Upper Limit", 0, -0.1F};
     },
     {"sCF3_15", 1}},
    {"switch 1 function 5 value 200", [](auto& v) { v.switches[0].value = 200.0F; }, {}},
    {"switch 1 function 4 value 201",
     [](auto& v) {
         // The same 201 that fails under function 5 passes here, because function 4 does not have
         // its value checked.
         v.switches[0] = {4, "4. Tight Shutoff Active", 0, 201.0F};
     },
     {}},
    {"switch 2 function 5 value 201",
     [](auto& v) { v.switches[1].value = 201.0F; },
     {"sCF3_15", 2}},
    {"date that is none", [](auto& v) { v.date = "tomorrow"; }, {"sUTIL5"}},
    {"assembly 16777215", [](auto& v) { v.assembly = 16777215; }, {}},
    {"assembly 16777216", [](auto& v) { v.assembly = 16777216; }, {"sCF3_19"}},
    {"the first of two failures",
     [](auto& v) {
         // Each entry fails alone. The polling address is reported, so its check has to stay ahead
         // of the one for the assembly number.
         v.assembly = 16777216;
         v.pollingAddress = 16;
     },
     {"sCF3_14"}},
    // 18 and 17 carry the texts as packed ASCII; lower case goes out as capitals.
    {"tag in lower case", [](auto& v) { v.tag = "fv-101 a"; }, {}},
    {"tag with an accented letter",
     [](auto& v) { v.tag = "VANN\xC3\xA9"; },
     {kv::rc::symbol::kTagCharsRefused}},
    {"descriptor with a tilde",
     [](auto& v) { v.descriptor = "INLET ~ VALVE"; },
     {kv::rc::symbol::kDescriptorCharsRefused}},
    {"message with a control character",
     [](auto& v) { v.message = "CHECKED\tOK"; },
     {kv::rc::symbol::kMessageCharsRefused}},
    {"the texts after the ranges",
     [](auto& v) {
         // The braces have no packed-ASCII code and would be refused, but the assembly number is
         // reported first: the text checks follow the range checks.
         v.tag = "{A}";
         v.assembly = 16777216;
     },
     {"sCF3_19"}},
};

class Jvp2ConfigureCheckTest : public ::testing::TestWithParam<CheckCase> {
protected:
    Jvp2ConfigureCheckTest() {
        std::string error;
        // The program texts are global to the process, so the destructor takes them away again and
        // later tests do not depend on this fixture having run.
        kv::rc::LoadProgramTexts("jvp2", error);
    }
    ~Jvp2ConfigureCheckTest() override { kv::rc::SetProgramTexts(nullptr); }
};

TEST_P(Jvp2ConfigureCheckTest, TheFirstFailedCheckInOrder) {
    const CheckCase& c = GetParam();
    Jvp2ConfigureValues v = Valid();
    c.edit(v);
    const std::optional<Jvp2ConfigureFailure> failure = FirstFailedCheck(v);
    // A null symbol marks a row that must pass. It is handled apart because EXPECT_STREQ needs a
    // failure to read the symbol from.
    if (c.expected.symbol == nullptr) {
        EXPECT_FALSE(failure.has_value()) << failure->symbol;
    } else {
        ASSERT_TRUE(failure.has_value());
        EXPECT_STREQ(failure->symbol, c.expected.symbol);
        // Tells two rows with the same symbol apart: sCF3_15 is expected with switch 1 or switch
        // 2, while rows that give no number expect the default.
        EXPECT_EQ(failure->switchNumber, c.expected.switchNumber);
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, Jvp2ConfigureCheckTest, ::testing::ValuesIn(kCheckCases),
                         [](const auto& info) { return CaseName(info.param.name); });

// The fixture is a parameterized one, but a plain TEST_F may use it as long as it does not call
// GetParam, which has no value here.
TEST_F(Jvp2ConfigureCheckTest, TheSwitchMessageNamesItsSwitch) {
    EXPECT_EQ(ConfigureFailureText({"sCF3_15", 2}),
              "The value of switch 2 must be between 0 and 200 %.");
    EXPECT_EQ(LeadingNumber("5. Position Low Limit"), 5);
    // A text without a leading number gives 0, so callers get a defined function number for it.
    EXPECT_EQ(LeadingNumber("Manual"), 0);
}

// The bound values of a device with every option, the globals as the Monitor's reads leave them.
template <class Base>
class Jvp2ConfigureBoundOf : public Base {
protected:
    // The base is a template argument so that the same device state serves plain tests and the
    // parameterized store cases. Everything is set after ResetJvp2, which would otherwise wipe it.
    Jvp2ConfigureBoundOf() {
        std::string error;
        kv::rc::LoadProgramTexts("jvp2", error);
        ResetJvp2();
        Jvp2Globals& g = Jvp2();
        g.firmwareNumber = 10204;
        g.launch.userLevel = 4;
        SetBound<std::uint8_t>("OptionConfig", 0x09);  // a pressure sensor and the switch
        SetBound<std::uint8_t>("ConfigFlags1", 0x46);  // bumpless, single, air-to-open
        SetBound<std::uint8_t>("ConfigFlags2", 0x2C);  // equal % (50), both limits
        SetBound<std::uint8_t>("ConfigFlags3", 0x02);
        SetBound<std::uint8_t>("BumplessSpeed", 40);
        SetBound("LowPositionLimit", 5.0F);
        SetBound("HighPositionLimit", 95.0F);
        SetBound("TightShutoff", 3.0F);  // off: its value is not the page's
        SetBound("PositionErrorBand", 5.0F);
        SetBound("NearPosition", 2.0F);
        // The times are set in seconds in the globals, since the page works on these and not on
        // the PositionTime counts.
        g.positionTime1Sec = 10.0F;
        g.positionTime2Sec = 30.0F;
        SetBound<std::uint8_t>("PresUnits", 7);
        SetBound<std::uint8_t>("Language", 1);
        SetBound<std::uint8_t>("Switch1Type", 0x85);  // low limit, normally open
        SetBound("Switch1Value", 25.0F);
        SetBound<std::uint8_t>("Switch2Type", 0x85);
        SetBound("Switch2Value", 25.0F);
        SetBound<std::uint8_t>("PollingAddress", 3);
        // The top byte 0xAB is there to be dropped: the page shows 0x123456, and a store writes
        // back that shorter number.
        g.boundValues.AssyNumber = 0xAB123456;
        g.boundValues.Custom = {20,  30,  128, 100, 255, 255, 255, 255, 255, 255,
                                255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
        // The field has a fixed width of 8 bytes padded with blanks and no terminating zero, so
        // exactly 8 characters are copied.
        std::copy_n("FV-101  ", 8, reinterpret_cast<char*>(BoundBytes("Tag")));
        std::uint8_t* date = BoundBytes("Date");
        date[0] = 14;
        date[1] = 12;
        // The year is held as an offset from 1900, so 126 means 2026.
        date[2] = 126;
    }
    ~Jvp2ConfigureBoundOf() override {
        ResetJvp2();
        kv::rc::SetProgramTexts(nullptr);
    }

    // A page with a window, in setup mode.
    void Open() {
        // The values must be loaded before the controls are enabled. A page that is not enabled
        // for editing reports no change and passes validation, so tests that skipped the second
        // call would prove nothing.
        m_model.OnInitDialog();
        m_model.EnableControls(true);
    }

    // Declared ahead of the model, which keeps a pointer to it: members are destroyed in reverse
    // order, so the view outlives the model.
    RecordingConfigureView m_view;
    Jvp2ConfigureModel m_model{&m_view};
};

using Jvp2ConfigureBoundTest = Jvp2ConfigureBoundOf<::testing::Test>;

// A text the device has not sent yet (its field all zeros) shows empty: it is no change and
// passes the packed-ASCII check.
TEST_F(Jvp2ConfigureBoundTest, AFieldTheDeviceHasNotSentIsEmptyAndNoChange) {
    std::memset(BoundBytes("Message"), 0, 32);
    Open();
    EXPECT_EQ(m_view.shownValues.message, "");
    EXPECT_FALSE(m_model.IsModified());
    EXPECT_TRUE(m_model.ValidateEntries());
}

TEST_F(Jvp2ConfigureBoundTest, LoadReadsEveryEncoding) {
    Open();
    const Jvp2ConfigureValues& v = m_view.shownValues;
    EXPECT_EQ(v.tag, "FV-101");
    EXPECT_EQ(v.assembly, 0x123456);
    EXPECT_EQ(v.pollingAddress, 3);
    // The code sits in bits 4 to 6 of ConfigFlags2: 0x2C >> 4 = 2. The two bits below them, 0x08
    // and 0x04, switch on the upper and the lower limit.
    EXPECT_EQ(v.characterization, 2);
    EXPECT_EQ(v.airAction, 0);
    EXPECT_EQ(v.acting, 0);
    EXPECT_EQ(v.buttonLock, 2);
    EXPECT_TRUE(v.bumpless);
    EXPECT_EQ(v.transferTime, 40);
    // Bit 0 of ConfigFlags2 is inverted: it is clear in 0x2C, which means automatic rezero is on.
    EXPECT_TRUE(v.autoRezero);
    EXPECT_TRUE(v.time1Enable && v.time2Enable);
    EXPECT_EQ(v.time2, 30.0F);
    EXPECT_FALSE(v.tightShutoffEnable);
    EXPECT_EQ(v.tightShutoff, 0.0F) << "the hidden edit holds 0";
    EXPECT_EQ(v.lowerLimit, 5.0F);
    EXPECT_EQ(v.pressureUnit, "bar");
    EXPECT_EQ(v.language, 1);
    EXPECT_EQ(v.switches[0].function, kSwitchLowLimit);
    EXPECT_EQ(v.switches[0].functionText, "5. Position Low Limit");
    // 0x85 splits into the top bit, normally open, and the function number 5 in the low bits.
    EXPECT_EQ(v.switches[0].normally, 1);
    EXPECT_EQ(v.custom, Jvp2().boundValues.Custom);
    // Tight shutoff is the one option the fixture leaves off, so a single flag is false.
    EXPECT_EQ(m_view.shown,
              (Jvp2ConfigureShown{true, true, true, false, true, true, true, true, true}));
    EXPECT_FALSE(m_model.IsModified()) << "a switched-off value the device holds is no change";
    EXPECT_FALSE(m_view.apply);
}

TEST_F(Jvp2ConfigureBoundTest, ALanguageBeyondTheListLoadsAsTheFirstOneInTheDeviceValuesToo) {
    SetBound<std::uint8_t>("Language", 3);
    Open();
    EXPECT_EQ(m_view.shownValues.language, 0);
    // The load corrects the bound value as well. If it stayed at 3, the page showing 0 would count
    // as changed before anybody typed.
    EXPECT_EQ(Bound<std::uint8_t>("Language"), 0);
}

TEST_F(Jvp2ConfigureBoundTest, StoringUnchangedEntriesKeepsEveryBoundValue) {
    Open();
    const std::array<const char*, 11> bytes{
        "ConfigFlags1", "ConfigFlags2", "ConfigFlags3",   "BumplessSpeed", "PresUnits", "Language",
        "Switch1Type",  "Switch2Type",  "PollingAddress", "Tag",           "Date"};
    std::vector<std::uint8_t> before;
    for (const char* name : bytes) {
        // Bound<std::uint8_t> reads one byte, so for Tag and Date this takes the first byte of the
        // field.
        before.push_back(Bound<std::uint8_t>(name));
    }
    const auto custom = Jvp2().boundValues.Custom;
    // Two bound values do change in an unedited store, and both are checked below: the assembly
    // number loses its top byte, and the 3.0 of the switched-off shutoff becomes 0.
    m_model.StoreVariables();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        EXPECT_EQ(Bound<std::uint8_t>(bytes[i]), before[i]) << bytes[i];
    }
    EXPECT_EQ(Jvp2().boundValues.Custom, custom);
    EXPECT_EQ(Jvp2().boundValues.AssyNumber, 0x123456U) << "the assembly number in 24 bits";
    EXPECT_EQ(Bound<float>("TightShutoff"), 0.0F) << "a switched-off shutoff is stored as 0";
    // The store also refreshes the derived code, which otherwise comes from the processing of
    // command 210.
    EXPECT_EQ(Jvp2().characterizationCode, 2);
}

struct StoreCase {
    const char* name;
    // Applied as typing on a page opened from the fixture's device state; `expect` then checks the
    // globals after the store, so its numbers are the fixture's bytes with the edited bits
    // changed.
    std::function<void(Jvp2ConfigureValues&)> typed;
    std::function<void()> expect;
};

const StoreCase kStoreCases[] = {
    {"air to close", [](auto& v) { v.airAction = 1; },
     [] { EXPECT_EQ(Bound<std::uint8_t>("ConfigFlags1"), 0x44); }},
    {"double acting", [](auto& v) { v.acting = 1; },
     [] { EXPECT_EQ(Bound<std::uint8_t>("ConfigFlags1"), 0x42); }},
    {"bumpless off", [](auto& v) { v.bumpless = false; },
     [] { EXPECT_EQ(Bound<std::uint8_t>("ConfigFlags1"), 0x06); }},
    {"Kelprox and no rezero",
     [](auto& v) {
         v.characterization = 5;
         v.autoRezero = false;
     },
     [] {
         // 0x2C becomes 0x5D: 5 << 4 = 0x50 for the characterization, 0x0C for the two limits that
         // stay on, and 0x01 because rezero is now off.
         EXPECT_EQ(Bound<std::uint8_t>("ConfigFlags2"), 0x5D);
         EXPECT_EQ(Jvp2().characterizationCode, 5);
     }},
    {"upper limit off stores 100",
     [](auto& v) {
         v.upperLimitEnable = false;
         v.upperLimit = 100.0F;
     },
     [] {
         // Clearing bit 0x08 takes 0x2C to 0x24. The value is stored too, so a disabled limit
         // leaves 100 in the device values and not the old 95.
         EXPECT_EQ(Bound<std::uint8_t>("ConfigFlags2"), 0x24);
         EXPECT_EQ(Bound<float>("HighPositionLimit"), 100.0F);
     }},
    {"tight shutoff on",
     [](auto& v) {
         v.tightShutoffEnable = true;
         v.tightShutoff = 1.5F;
     },
     [] {
         // Tight shutoff is the top bit: 0x2C | 0x80 = 0xAC. Its value is stored as typed only
         // while the box is on.
         EXPECT_EQ(Bound<std::uint8_t>("ConfigFlags2"), 0xAC);
         EXPECT_EQ(Bound<float>("TightShutoff"), 1.5F);
     }},
    {"all buttons locked", [](auto& v) { v.buttonLock = 3; },
     [] { EXPECT_EQ(Bound<std::uint8_t>("ConfigFlags3"), 0x03); }},
    {"switch normally closed, position error",
     [](auto& v) {
         v.switches[0] = {3, "3. Position Error", 0, 12.0F};
     },
     [] {
         // Normally closed leaves the top bit clear, so the type byte is the bare function number
         // 3.
         EXPECT_EQ(Bound<std::uint8_t>("Switch1Type"), 0x03);
         EXPECT_EQ(Bound<float>("Switch1Value"), 12.0F);
     }},
    {"kPa", [](auto& v) { v.pressureUnit = "kPa"; },
     [] { EXPECT_EQ(Bound<std::uint8_t>("PresUnits"), 12); }},
    {"no unit text", [](auto& v) { v.pressureUnit.clear(); },
     [] { EXPECT_EQ(Bound<std::uint8_t>("PresUnits"), 6); }},
    {"texts upper-cased and padded",
     [](auto& v) {
         v.tag = "ab";
         v.message = "hello";
     },
     [] {
         // The fields are filled to their full width with blanks, so nothing of a longer earlier
         // text can remain behind the new one.
         EXPECT_EQ(std::string(reinterpret_cast<char*>(BoundBytes("Tag")), 8), "AB      ");
         EXPECT_EQ(std::string(reinterpret_cast<char*>(BoundBytes("Message")), 32),
                   "HELLO" + std::string(27, ' '));
     }},
    {"date and times",
     [](auto& v) {
         v.date = "03/04/2021";
         v.time1 = 1.25F;
         v.time2 = 25.0F;
     },
     [] {
         const std::uint8_t* date = BoundBytes("Date");
         // The third byte is the year less 1900: 2021 is stored as 121.
         EXPECT_EQ((std::array<int, 3>{date[0], date[1], date[2]}),
                   (std::array<int, 3>{3, 4, 121}));
         EXPECT_EQ(Jvp2().positionTime1Sec, 1.25F);
         EXPECT_EQ(Jvp2().positionTime2Sec, 25.0F);
     }},
    {"a date the device cannot hold keeps the device's", [](auto& v) { v.date = "never"; },
     [] { EXPECT_EQ(BoundBytes("Date")[2], 126); }},
    {"transfer time, polling address and assembly",
     [](auto& v) {
         // Out of range on purpose. StoreVariables keeps the low byte, 300 & 0xFF = 44; refusing
         // such an entry is the work of the checks that run before a store.
         v.transferTime = 300;
         v.pollingAddress = 7;
         v.assembly = 16777215;
     },
     [] {
         EXPECT_EQ(Bound<std::uint8_t>("BumplessSpeed"), 300 & 0xFF);
         EXPECT_EQ(Bound<std::uint8_t>("PollingAddress"), 7);
         EXPECT_EQ(Jvp2().boundValues.AssyNumber, 16777215U);
     }},
};

class Jvp2ConfigureStoreTest : public Jvp2ConfigureBoundOf<::testing::TestWithParam<StoreCase>> {};

TEST_P(Jvp2ConfigureStoreTest, EachEntryStoresIntoItsEncodingAndLoadsBack) {
    const StoreCase& c = GetParam();
    Open();
    m_view.typing = c.typed;
    EXPECT_TRUE(m_model.IsModified());
    m_model.StoreVariables();
    c.expect();
    // Must be cleared before the reload. Left in place it would edit the loaded values again, and
    // a date of "never" would still count as a change.
    m_view.typing = nullptr;
    m_model.LoadDeviceValues();
    EXPECT_FALSE(m_model.IsModified()) << "loaded back, the page matches the device values";
}

INSTANTIATE_TEST_SUITE_P(Encodings, Jvp2ConfigureStoreTest, ::testing::ValuesIn(kStoreCases),
                         [](const auto& info) { return CaseName(info.param.name); });

TEST_F(Jvp2ConfigureBoundTest, OverlongTextsAreToldAndCut) {
    // Captures the message boxes while it is in scope, so it has to exist before the store that
    // tells about the cut.
    kv::platform::ScriptedNotifier notifier;
    Open();
    m_view.typing = [](auto& v) { v.tag = "TOOLONGTAG"; };
    m_model.StoreVariables();
    ASSERT_EQ(notifier.Boxes().size(), 1U);
    EXPECT_EQ(notifier.Boxes()[0].text, "The tag was cut to 8 characters.");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(BoundBytes("Tag")), 8), "TOOLONGT");
}

TEST_F(Jvp2ConfigureBoundTest, ADeviceWithoutSensorOrSwitchHidesThemAndStoresPsi) {
    // The fixture's unit 7 and switch value 25 are still in the bound values, so the checks show
    // that they are hidden by the missing options and that a store replaces the unit with 6, psi.
    SetBound<std::uint8_t>("OptionConfig", 0x00);
    Open();
    EXPECT_FALSE(m_view.shown.pressureUnits);
    EXPECT_FALSE(m_view.shown.switch1);
    EXPECT_EQ(m_view.shownValues.switches[0].value, 0.0F);
    m_model.StoreVariables();
    EXPECT_EQ(Bound<std::uint8_t>("PresUnits"), 6);
}

TEST_F(Jvp2ConfigureBoundTest, TheRestrictedModelLoadsCustomAsLinearAndOffersNoCurve) {
    // 0x89 is the fixture's 0x09 with the top bit added, the mark of the restricted model; the
    // sensor and the switch stay present.
    SetBound<std::uint8_t>("OptionConfig", 0x89);
    SetBound<std::uint8_t>("ConfigFlags2", 0x40);  // custom
    SetBound<std::uint8_t>("ConfigFlags1", 0x40);  // double acting
    Open();
    // The device bytes say custom (0x40 >> 4 = 4) and double acting (bit 0x04 clear). The model
    // offers neither, so both load as 0, the choice that is still available.
    EXPECT_EQ(m_view.shownValues.characterization, 0);
    EXPECT_EQ(m_view.shownValues.acting, 0);
    EXPECT_FALSE(m_view.enabling.customRadio);
    EXPECT_FALSE(m_view.enabling.doubleActing);
    EXPECT_FALSE(m_model.IsCommandEnabled(kCmdCustomLinearization, false));
    EXPECT_FALSE(Jvp2ConfigureModel::CustomCurveAllowed());
}

TEST_F(Jvp2ConfigureBoundTest, EnablingFollowsTheLevelTheFirmwareAndTheConnection) {
    Jvp2().firmwareNumber = 10201;
    Jvp2().frameworkGlobals.ConnectionState = 1;
    Open();
    // With connection state 1 bumpless is disabled; the same firmware with state 4 enables it
    // below but still keeps the polling address closed.
    EXPECT_EQ(m_view.enabling, (Jvp2ConfigureEnabling{true, true, false, false, false, false}));
    Jvp2().frameworkGlobals.ConnectionState = 4;
    // A changed level or connection has no effect on the view until EnableControls runs again, so
    // each change here is followed by a call.
    m_model.EnableControls(true);
    EXPECT_TRUE(m_view.enabling.bumpless);
    EXPECT_FALSE(m_view.enabling.pollingAddress);
    EXPECT_TRUE(m_model.IsCommandEnabled(kCmdCustomLinearization, false));
    EXPECT_FALSE(m_model.IsCommandEnabled(kCmdConfigureDetachTrend, true));
    Jvp2().launch.userLevel = 2;
    m_model.EnableControls(true);
    EXPECT_FALSE(m_model.IsCommandEnabled(kCmdCustomLinearization, false));
    Jvp2().launch.userLevel = 1;
    m_model.EnableControls(true);
    EXPECT_FALSE(m_model.Editable()) << "setup editing needs level 2";
    EXPECT_FALSE(m_view.enabling.edits);
    // Below the needed level the edits are ignored: a typed tag is neither a change nor something
    // to validate, so a page that cannot be edited never blocks.
    m_view.typing = [](auto& v) { v.tag = "OTHER"; };
    EXPECT_FALSE(m_model.IsModified());
    EXPECT_TRUE(m_model.ValidateEntries());
}

TEST_F(Jvp2ConfigureBoundTest, TheDependentControls) {
    Open();
    // Time 1 off clears Time 2; on again it is at least 1 s; Time 2 then at least 20 s.
    m_view.typing = [](auto& v) { v.time1Enable = false; };
    // The handler reads the entries through `typing`, adjusts the fields that depend on the box
    // and shows the result, which is why the checks look at shownValues.
    m_model.OnTime1Enable();
    EXPECT_EQ(m_view.shownValues.time1, kTimeOff);
    EXPECT_EQ(m_view.shownValues.time2, kTimeOff);
    EXPECT_FALSE(m_view.shown.time1 || m_view.shown.time2);
    m_view.typing = [](auto& v) { v.time1Enable = true; };
    m_model.OnTime1Enable();
    // kTimeOff was left in the field when Time 1 was switched off, and enabling lifts it to the
    // lowest valid value.
    EXPECT_EQ(m_view.shownValues.time1, 1.0F);
    m_view.typing = [](auto& v) {
        v.time1 = 5.0F;
        v.time2Enable = true;
    };
    m_model.OnTime2Enable();
    EXPECT_EQ(m_view.shownValues.time2, 20.0F) << "enabling Time 2 with Time 1 5 gives 20";
    m_view.typing = [](auto& v) {
        // Time 2 is still enabled from the step before, since the view starts from the model's
        // values. The new value is the larger of 20 and Time 1 + 2, here 30 + 2 = 32.
        v.time1 = 30.0F;
        v.time2 = -25.0F;
    };
    m_model.OnTime2Enable();
    EXPECT_EQ(m_view.shownValues.time2, 32.0F) << "at least Time 1 + 2";
    // Bumpless off: 200; the upper limit off: 100, on again: still 100.
    m_view.typing = [](auto& v) { v.bumpless = false; };
    m_model.OnBumplessTransferEnable();
    EXPECT_EQ(m_view.shownValues.transferTime, kBumplessOffTransferTime);
    m_view.typing = [](auto& v) { v.upperLimitEnable = false; };
    m_model.OnLimitCheck();
    m_view.typing = [](auto& v) { v.upperLimitEnable = true; };
    m_model.OnLimitCheck();
    EXPECT_EQ(m_view.shownValues.upperLimit, 100.0F);
    EXPECT_TRUE(m_view.apply);
    // A bad entry elsewhere puts the check box back.
    m_view.badEntry = true;
    // The entries cannot be read, so the handler cannot apply the switch; it shows the model's own
    // values again, in which Time 1 is on.
    m_model.OnTime1Enable();
    EXPECT_TRUE(m_view.shownValues.time1Enable);
    EXPECT_TRUE(m_model.IsModified()) << "entries that do not read count as changed";
    EXPECT_FALSE(m_model.ValidateEntries());
}

TEST_F(Jvp2ConfigureBoundTest, ARefusedEntryIsShownAndKeepsThePage) {
    kv::platform::ScriptedNotifier notifier;
    Open();
    m_view.typing = [](auto& v) { v.pollingAddress = 16; };
    // A false return keeps the user on the page. The same entry of 16 is still typed when the call
    // is repeated below out of setup mode, where it is not checked.
    EXPECT_FALSE(m_model.OnKillActive());
    ASSERT_EQ(notifier.Boxes().size(), 1U);
    EXPECT_EQ(notifier.Boxes()[0].text, test::Rc("sCF3_14"));
    m_model.EnableControls(false);
    EXPECT_TRUE(m_model.OnKillActive()) << "out of setup the page is left unchecked";
}

// The write sequence against the simulated positioner in setup mode.
template <class Param>
class Jvp2ConfigureWireOf : public test::Jvp2MonitorLineOf<Param> {
protected:
    void RunWrite(kv::hartsim::Jvp2Options options,
                  const std::function<void(Jvp2ConfigureModel&, RecordingConfigureView&)>& body) {
        // Overrides the caller's mode, so each test that goes through RunWrite starts with a
        // device already in setup. A test that needs another mode has to start the line itself.
        options.mode = 5;
        this->StartLine(options);
        this->RunMonitor([&](Jvp2MonitorModel&) {
            RecordingConfigureView view;
            Jvp2ConfigureModel model(&view);
            model.OnInitDialog();
            model.EnableControls(true);
            // Drops the frames sent while the monitor and the page opened, so Commands() lists
            // only what the body causes.
            this->ClearWire();
            body(model, view);
        });
    }

    std::vector<std::uint8_t> DataOf(int command) {
        for (const auto& frame : this->Frames()) {
            // Returns the data of the first matching frame; repeats of the same command are not
            // looked at, and a command that was not sent gives an empty vector.
            if (kv::pallas::test::DecodeRequest(frame).command == command) {
                return kv::pallas::test::RequestData(frame);
            }
        }
        return {};
    }
};

using Jvp2ConfigureWireTest = Jvp2ConfigureWireOf<int>;

// Command 6 changes the polling address and therefore comes last: the writes ahead of it still
// reach the device at the old one.
const std::vector<int> kWriteOrder = {165, 175, 172, 18, 17, 19, 134, 6};

TEST_F(Jvp2ConfigureWireTest, ApplyWritesInOrderWithItsPausesAndTheNewAddress) {
    RunWrite({}, [&](Jvp2ConfigureModel& model, RecordingConfigureView& view) {
        view.typing = [](auto& v) {
            v.tag = "new tag";
            v.pollingAddress = 4;
            v.custom = {40,  60,  255, 255, 255, 255, 255, 255, 255, 255,
                        255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
        };
        // Taken from the platform clock, the same source the test reads after the writes, so the
        // difference covers the pauses inside OnApply.
        const auto start = kv::platform::Clock().Now();
        model.OnApply();
        const auto took = kv::platform::Clock().Now() - start;
        EXPECT_EQ(Commands(), kWriteOrder);
        EXPECT_GE(took, std::chrono::milliseconds{7500}) << "the device's pauses";
        EXPECT_EQ(DataOf(172), std::vector<std::uint8_t>(Jvp2().boundValues.Custom.begin(),
                                                         Jvp2().boundValues.Custom.end()));
        EXPECT_EQ(DataOf(172)[0], 40);
        // The program changes its own address only after command 6 succeeded. Doing so earlier
        // would leave it calling an address where no device answers.
        EXPECT_EQ(Jvp2().launch.pollingAddress, 4) << "adopted once the device took it";
        EXPECT_FALSE(model.Modified());
        EXPECT_FALSE(view.apply);
        EXPECT_FALSE(model.IsModified());
        // The device answers at its new address.
        CmdCtrlBlock block(1, 0);
        ASSERT_EQ(kv::devframework::ProcessHartIO()->HartCmd(249, &block), S_OK);
        EXPECT_TRUE(block.IsResponseOk());
    });
}

TEST_F(Jvp2ConfigureWireTest, SnapOnAndTheRestrictedModelLeaveOutTheirWrites) {
    kv::hartsim::Jvp2Options options;
    // The top bit marks the restricted model, which has no custom curve, so 172 is left out.
    options.optionConfig = 0x81;
    RunWrite(options, [&](Jvp2ConfigureModel& model, RecordingConfigureView& view) {
        // State 1 is the snap-on connection, over which the polling address is not written, so 6
        // is left out. It is set after the page opened and read again by the write sequence.
        Jvp2().frameworkGlobals.ConnectionState = 1;
        view.typing = [](auto& v) { v.message = "SNAP ON"; };
        model.OnApply();
        EXPECT_EQ(Commands(), (std::vector<int>{165, 175, 18, 17, 19, 134}));
        Jvp2().frameworkGlobals.ConnectionState = 0;
    });
}

struct FaultCase {
    const char* name;
    // Scripted replies are used up one per try, so the length of the list decides how many tries
    // of 165 fail.
    std::vector<Fault> faults;  // from 165 on
    // True when a repeat gets the command through. A command has four tries in all, so one lost
    // reply is made good but four are not; a single reply that comes too late already counts as
    // not taken.
    bool taken;
};

const FaultCase kFaultCases[] = {
    {"busy once", {Fault{FaultKind::Busy}}, true},
    {"wrong address once", {Fault{FaultKind::WrongAddress}}, true},
    {"lost once", {Fault{FaultKind::NoReply}}, true},
    {"lost four times",
     {Fault{FaultKind::NoReply}, Fault{FaultKind::NoReply}, Fault{FaultKind::NoReply},
      Fault{FaultKind::NoReply}},
     false},
    {"late", {kv::hartsim::kTooLateReply}, false},
    {"refused", std::vector<Fault>(4, Fault{FaultKind::ResponseCode, 7, 0}), false},
};

class Jvp2ConfigureFaultTest : public Jvp2ConfigureWireOf<FaultCase> {};

TEST_P(Jvp2ConfigureFaultTest, ACommandNotTakenKeepsThePageChanged) {
    const FaultCase& c = GetParam();
    RunWrite({}, [&](Jvp2ConfigureModel& model, RecordingConfigureView& view) {
        view.typing = [](auto& v) { v.descriptor = "CHANGED"; };
        // Scripted after the page is open and before OnApply, so the first fault meets command
        // 165.
        m_line.ScriptFaults(0, c.faults);
        model.OnApply();
        // A failed command does not stop the sequence: the later ones are still sent, and the
        // failure is remembered for the result.
        EXPECT_EQ(Commands().back(), 6) << "the sequence runs to its end";
        EXPECT_EQ(model.Modified(), !c.taken);
        EXPECT_EQ(model.IsModified(), !c.taken);
        // Apply stays enabled after a failure so that the user can send the entries again.
        EXPECT_EQ(view.apply, !c.taken);
    });
}

INSTANTIATE_TEST_SUITE_P(Line, Jvp2ConfigureFaultTest, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return CaseName(info.param.name); });

TEST_F(Jvp2ConfigureWireTest, AWriteProtectedDeviceKeepsTheProgramOnItsAddress) {
    kv::hartsim::Jvp2Options options;
    // The device answers but refuses the writes, which differs from a silent line: all eight
    // commands are sent and the failure lies in their response codes.
    options.writeProtected = true;
    RunWrite(options, [&](Jvp2ConfigureModel& model, RecordingConfigureView& view) {
        view.typing = [](auto& v) { v.pollingAddress = 9; };
        model.OnApply();
        EXPECT_EQ(Commands(), kWriteOrder);
        EXPECT_EQ(Jvp2().launch.pollingAddress, 0) << "the device did not take 9";
        EXPECT_TRUE(model.IsModified());
        CmdCtrlBlock block(1, 0);
        // Had the program adopted 9 without the device, this command would get no answer.
        ASSERT_EQ(kv::devframework::ProcessHartIO()->HartCmd(249, &block), S_OK);
        EXPECT_TRUE(block.IsResponseOk()) << "the program still reaches the device";
    });
}

TEST_F(Jvp2ConfigureWireTest, ALineThatGoesSilentIsNoWrite) {
    RunWrite({}, [&](Jvp2ConfigureModel& model, RecordingConfigureView& view) {
        view.typing = [](auto& v) { v.tag = "GONE"; };
        // WriteToDevice sends the bound values, so the typed tag has to be stored first; OnApply
        // does both steps itself.
        model.StoreVariables();
        // 165 answered, then every try of the seven writes after it lost.
        std::vector<Fault> faults(1, Fault{});
        // The resize keeps the first, faultless entry for 165 and adds 7 * 4 = 28 lost replies,
        // four tries for each of the seven commands that follow.
        faults.resize(1 + 7 * 4, Fault{FaultKind::NoReply});
        m_line.ScriptFaults(0, faults);
        EXPECT_FALSE(model.WriteToDevice());
        EXPECT_TRUE(model.IsModified());
        // The reply to 6 was lost too, so the program stays on its old address.
        EXPECT_EQ(Jvp2().launch.pollingAddress, 0);
    });
}

TEST_F(Jvp2ConfigureWireTest, TheWindowlessPageWritesTheBoundValuesAsTheyAre) {
    RunWrite({}, [&](Jvp2ConfigureModel&, RecordingConfigureView&) {
        // Without a view there are no entries to read, so the page always validates and never
        // counts as changed.
        Jvp2ConfigureModel windowless(nullptr);
        windowless.LoadDeviceValues();
        EXPECT_TRUE(windowless.ValidateEntries());
        EXPECT_FALSE(windowless.IsModified());
        // Changed after LoadDeviceValues on purpose: 77 in the frame proves that the write takes
        // the curve from the bound values and not from a copy made at loading.
        Jvp2().boundValues.Custom[0] = 77;
        EXPECT_TRUE(windowless.WriteToDevice());
        EXPECT_EQ(Commands(), kWriteOrder);
        EXPECT_EQ(DataOf(172)[0], 77);
    });
}

TEST_F(Jvp2ConfigureWireTest, TheEditorsCurveIsWrittenAtOnceOrKeptAsAChange) {
    RunWrite({}, [&](Jvp2ConfigureModel&, RecordingConfigureView&) {
        kv::appkit::CustomCurve curve = Jvp2().boundValues.Custom;
        curve[0] = 50;
        EXPECT_TRUE(Jvp2ConfigureModel::SaveCustomCurve(curve));
        // Saving a curve from the editor sends 172 alone, without the rest of the write sequence.
        EXPECT_EQ(Commands(), std::vector<int>{172});
        EXPECT_EQ(Jvp2().boundValues.Custom, curve);
        const kv::appkit::CustomCurve kept = curve;
        curve[0] = 60;
        // Four refusals, one for each possible try, so a repeat cannot succeed.
        m_line.ScriptFaults(0, std::vector<Fault>(4, Fault{FaultKind::ResponseCode, 7, 0}));
        EXPECT_FALSE(Jvp2ConfigureModel::SaveCustomCurve(curve));
        // The bound curve changes only once the device has accepted it, so after a refusal it
        // still equals the last accepted one, with 50 and not 60 at the front.
        EXPECT_EQ(Jvp2().boundValues.Custom, kept) << "the device keeps its curve";
    });
}

// The tuning's part of a restore: nothing to write.
class NoTuningPage final : public EditPageHooks {
public:
    bool ValidateEntries() override { return true; }
    // Together with a successful WriteToDevice this keeps the tuning from adding commands or
    // failing the restore, so the frames seen belong to the configuration.
    bool IsModified() const override { return false; }
    void StoreVariables() override {}
    bool WriteToDevice() override { return true; }
    void LoadDeviceValues() override {}
    void EnableControls(bool) override {}
    void ReadInfoFields() override {}
};

TEST_F(Jvp2ConfigureWireTest, ARestoreWritesTheConfigurationInSetupAndGoesBack) {
    kv::hartsim::Jvp2Options options;
    // Started outside setup mode, which RunWrite cannot do, because the restore has to enter setup
    // itself.
    options.mode = 3;
    StartLine(options);
    RunMonitor([&](Jvp2MonitorModel&) {
        Jvp2DataFileHooks hooks;
        // The restore asks for its pages through this hook. The configuration gets a real model
        // without a view, which writes the bound values as they stand.
        hooks.windowlessPage = [](Jvp2Page page) -> std::unique_ptr<EditPageHooks> {
            if (page == Jvp2Page::Configure) {
                return std::make_unique<Jvp2ConfigureModel>(nullptr);
            }
            return std::make_unique<NoTuningPage>();
        };
        ClearWire();
        EXPECT_TRUE(RestoreDeviceData(hooks));
        std::vector<int> seen = Commands();
        // The setup-mode entry reads the mode until the device is in setup.
        const auto writes = std::find(seen.begin(), seen.end(), 165);
        // Stops here if 165 was never sent, since the slices below need a valid position.
        ASSERT_NE(writes, seen.end());
        EXPECT_EQ((std::vector<int>(seen.begin(), seen.begin() + 3)),
                  (std::vector<int>{249, 135, 150}));
        // The number of mode reads before 165 can vary, so the start and the part from 165 on are
        // compared separately. After command 6 the restore sends 135 again to leave setup, and 153
        // closes the sequence.
        EXPECT_EQ(std::vector<int>(writes, seen.end()),
                  (std::vector<int>{165, 175, 172, 18, 17, 19, 134, 6, 135, 153}));
    });
}

}  // namespace
}  // namespace kv::jvp2::jvp2_configure_model_test
