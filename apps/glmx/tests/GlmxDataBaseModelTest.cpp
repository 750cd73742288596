// Orlent GLMX's Configuration Data Base page model: the page's own rounding (cut toward zero,
// single-precision steps), the lists' codings, the load that rewrites the dimensions and the
// out-of-range chamber and material, the change test (a dimension a float cannot hold is always a
// change), the store's bytes built from zero; against the simulated transmitter (fast clock):
// the write with its pauses, a force code the list lacks written as 0, refused and unanswered
// writes.

#include "configure/GlmxDataBaseModel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "GlmxLineFixture.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "startup/GlmxGlobals.h"
#include "values/GlmxConversions.h"

namespace kv::glmx::glmx_database_model_test {
namespace {

using kv::hartsim::FaultKind;
using CommandList = std::vector<int>;

// Loads the texts again only if none are present or a known one is empty. An ASSERT in a helper
// returns from the helper alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as
// well.
void LoadTexts() {
    std::string error;
    if (kv::rc::ProgramTexts() == nullptr || kv::rc::ProgramText("sLEV213").empty()) {
        ASSERT_TRUE(kv::rc::LoadProgramTexts("glmx", error)) << error;
    }
}

// Stands in for the page. The model reads and shows through the public controls, so a test plays
// the user by editing that field and sees what a load displayed in the same place.
class FakeDataBaseView final : public GlmxDataBaseView {
public:
    GlmxDataBaseValues ReadValues(const GlmxDataBaseValues&) override { return controls; }
    void ShowValues(const GlmxDataBaseValues& v) override {
        controls = v;
        ++shows;
    }
    void ShowInfo(const GlmxTagData& i) override { info = i; }
    void EnableDataControls(bool e) override { editing = e; }
    void EnableApply(bool enable) override { applyEnabled = enable; }
    void RefuseNumber(GlmxDimension d) override { refused.push_back(d); }
    // Keeps a balance rather than a state: 0 at the end means that every switch on was matched by
    // a switch off.
    void SetWaitCursor(bool on) override { waitCursors += on ? 1 : -1; }

    GlmxDataBaseValues controls;
    GlmxTagData info;
    int shows = 0;
    bool editing = false;
    bool applyEnabled = false;
    std::vector<GlmxDimension> refused;
    int waitCursors = 0;
};

// --- The rounding and the codings ---------------------------------------------------------------

struct RoundCase {
    float value;
    int places;
    float expected;
};

TEST(GlmxRoundToDecimalsTest, CutsTowardZeroAfterAddingAHalf) {
    // A half is added to the scaled value and the sum cut toward zero, which treats the signs
    // differently: 2.346 gives 235.1, so 235 and 2.35, but -1.234 gives -122.9, so -122 and -1.22.
    // Likewise 1.5 becomes 2 while -1.5 becomes -1.
    const RoundCase cases[] = {
        {2.346F, 2, 2.35F},
        {-1.234F, 2, -1.22F},
        {2.344F, 2, 2.34F},
        {2.5F, 2, 2.5F},
        {1.5F, 0, 2.0F},
        {-1.5F, 0, -1.0F},
        {-0.6F, 0, 0.0F},
        {0.12345F, 4, 0.1235F},
        {7.06F, 1, 7.1F},
        {99.9994F, 3, 99999.0F * 0.001F},
        // Other counts keep the value.
        {2.346F, 5, 2.346F},
        {2.346F, -1, 2.346F},
        {1.23456F, 7, 1.23456F},
        // No 32-bit count holds it: kept.
        {1.0e20F, 2, 1.0e20F},
        {-3.0e9F, 0, -3.0e9F},
    };
    for (const RoundCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " to " << c.places);
        // Compared exactly, not within a tolerance, so that arithmetic in another precision or
        // order would show up as a differing last bit.
        EXPECT_EQ(RoundToDecimals(c.value, c.places), c.expected);
    }
    EXPECT_TRUE(std::isnan(RoundToDecimals(std::numeric_limits<float>::quiet_NaN(), 2)));
    // The steps are single-precision constants: 235 x 0.01F.
    EXPECT_EQ(RoundToDecimals(2.346F, 2), 235.0F * 0.01F);
}

TEST(GlmxDataBaseListsTest, ForceAndArmItemsHaveTheirCodes) {
    // The position in each array is the list item and the value is the byte stored for it.
    const std::uint8_t forces[] = {0, 1, 2, 4};
    const std::uint8_t arms[] = {0, 2, 4, 8};
    for (int item = 0; item < 4; ++item) {
        EXPECT_EQ(GlmxForceCode(item), forces[item]);
        EXPECT_EQ(GlmxArmCode(item), arms[item]);
        EXPECT_EQ(GlmxForceItem(forces[item]), item);
        EXPECT_EQ(GlmxArmItem(arms[item]), item);
    }
    // A code outside the list falls back to item 0, so the way back is lossy: force 3 becomes item
    // 0, which is stored as 0.
    for (const std::uint8_t other : {3, 5, 16, 255}) {
        EXPECT_EQ(GlmxForceItem(other), 0) << int{other};
        EXPECT_EQ(GlmxArmItem(other), 0) << int{other};
    }
    // An item outside 0 to 3 on either side gives code 0 instead of reading past the table.
    EXPECT_EQ(GlmxForceCode(-1), 0);
    EXPECT_EQ(GlmxArmCode(4), 0);
    // These sizes set the valid bytes: chambers 0 to 10 and materials 0 to 12. The load tests
    // below use 11 and 13 as the first values out of range.
    EXPECT_EQ(GlmxDataBaseLists::Chambers().size(), 11U);
    EXPECT_EQ(GlmxDataBaseLists::Materials().size(), 13U);
    EXPECT_EQ(GlmxDataBaseLists::ArmLengths()[1], "4\"");
}

TEST(GlmxDataBaseListsTest, TheUnitListsFindTheirCodes) {
    std::string error;
    ASSERT_NO_FATAL_FAILURE(LoadTexts());
    EXPECT_EQ(GlmxDataBaseLists::VolumeUnits(), (std::vector<std::string>{"liter", "CuIn"}));
    EXPECT_EQ(GlmxDataBaseLists::WeightUnits(), (std::vector<std::string>{"gram", "kg", "lb"}));
    EXPECT_EQ(GlmxDataBaseLists::HeightUnits(), (std::vector<std::string>{"in", "mm"}));
}

TEST(GlmxNumberTextTest, ReadsByTheEntryRulesInDoublePrecision) {
    // Surrounding blanks are allowed and a second point ends the number, so "1.2.3" reads as 1.2.
    // A plus sign, an exponent or a blank after the minus makes the whole entry no number.
    EXPECT_EQ(GlmxNumberText("2.35"), 2.35);
    EXPECT_EQ(GlmxNumberText(" -1.5 "), -1.5);
    EXPECT_EQ(GlmxNumberText("1.2.3"), 1.2);
    for (const char* refused : {"", "abc", "+1", "1e3", "- 1"}) {
        EXPECT_FALSE(GlmxNumberText(refused).has_value()) << refused;
    }
}

// --- The model without a line --------------------------------------------------------------------

void BindDefaults() {
    // The unit codes here show as CuIn (113), lb (63) and in (47). The four dimensions are values
    // a float holds exactly, so a freshly loaded page counts as unchanged; a weight of 2.35 would
    // already count as a change.
    SetBound<std::uint8_t>("DispVolUnits", 113);
    SetBound<float>("DispVol", 100.0F);
    SetBound<std::uint8_t>("DispWtUnits", 63);
    SetBound<float>("DispWt", 2.5F);
    SetBound<std::uint8_t>("DispHtUnits", 47);
    SetBound<float>("DispHt", 14.0F);
    SetBound<float>("DispDiam", 3.0F);
    for (const char* name : {"ConfigData1", "ConfigData2", "ConfigData3", "ConfigData4",
                             "ConfigData5", "ConfigData6", "ConfigData7"}) {
        SetBound<std::uint8_t>(name, 0);
    }
    SetBound<std::uint8_t>("ConfigData1", 2);
    SetBound<std::uint8_t>("ConfigData2", 1);
    // Bit 0x02 of ConfigData7 selects chamber option 1.
    SetBound<std::uint8_t>("ConfigData7", 2);
}

class GlmxDataBaseModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGlmx();
        ASSERT_NO_FATAL_FAILURE(LoadTexts());
        BindDefaults();
    }
    void TearDown() override { ResetGlmx(); }
    // Loads the page first and then allows editing; until editing is on, the model reports no
    // change and checks no entries.
    void Open() {
        m_model.OnInitDialog();
        m_model.EnableControls(true);
    }

    kv::platform::ScriptedNotifier m_notifier;
    // Declared before the model, which keeps using the view it is given, so the view is built
    // first and destroyed last.
    FakeDataBaseView m_view;
    GlmxDataBaseModel m_model{m_view};
};

TEST_F(GlmxDataBaseModelTest, LoadingRoundsTheDimensionsInTheBoundVariables) {
    // The load writes the rounded numbers back to the bound variables as well as showing them.
    // Diameter 2.999 scales to 299.9, with the half 300.4, is cut to 300 and becomes 3.00.
    SetBound<float>("DispVol", 2.346F);
    SetBound<float>("DispWt", -1.234F);
    SetBound<float>("DispHt", 14.0F);
    SetBound<float>("DispDiam", 2.999F);
    Open();
    EXPECT_EQ(Bound<float>("DispVol"), 2.35F);
    EXPECT_EQ(Bound<float>("DispWt"), -1.22F);
    EXPECT_EQ(Bound<float>("DispDiam"), 3.0F);
    // The texts carry two decimals even for whole numbers, so 14 shows as "14.00".
    EXPECT_EQ(m_view.controls.dimensions,
              (std::array<std::string, 4>{"2.35", "-1.22", "14.00", "3.00"}));
    EXPECT_EQ(m_view.controls.volumeUnit, "CuIn");
    EXPECT_EQ(m_view.controls.weightUnit, "lb");
    EXPECT_EQ(m_view.controls.heightUnit, "in");
    EXPECT_EQ(m_view.controls.chamber, 2);
    EXPECT_EQ(m_view.controls.material, 1);
    EXPECT_EQ(m_view.controls.chamberOption, 1);
}

// A row holds the five bytes before the load, then the items and the radio button they should
// show, then the chamber and material bytes left in the bound variables.
struct CodingCase {
    const char* name;
    std::uint8_t chamber, material, force, arm, data7;
    int chamberItem, materialItem, forceItem, armItem, radio;
    std::uint8_t chamberAfter, materialAfter;
};

TEST_F(GlmxDataBaseModelTest, TheListsShowTheirBytesAndOutOfRangeBytesAsTheFirstItem) {
    const CodingCase cases[] = {
        {"in range", 10, 12, 4, 8, 4, 10, 12, 3, 3, 2, 10, 12},
        {"chamber 11", 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"material 13 and force 3", 0, 13, 3, 0, 1, 0, 0, 0, 0, 0, 0, 0},
        {"arm 3, two steels", 255, 255, 2, 3, 3, 0, 0, 2, 0, 0, 0, 0},
        {"carbon and stainless", 5, 5, 1, 2, 6, 5, 5, 1, 1, 1, 5, 5},
    };
    for (const CodingCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetBound<std::uint8_t>("ConfigData1", c.chamber);
        SetBound<std::uint8_t>("ConfigData2", c.material);
        SetBound<std::uint8_t>("ConfigData3", c.force);
        SetBound<std::uint8_t>("ConfigData4", c.arm);
        // The radio button follows the lowest set bit among 0x01, 0x02 and 0x04: 3 gives button 0,
        // 6 gives button 1 and 4 gives button 2. With none of them set, button 0 is shown.
        SetBound<std::uint8_t>("ConfigData7", c.data7);
        FakeDataBaseView view;
        GlmxDataBaseModel model(view);
        model.OnInitDialog();
        EXPECT_EQ(view.controls.chamber, c.chamberItem);
        EXPECT_EQ(view.controls.material, c.materialItem);
        EXPECT_EQ(view.controls.force, c.forceItem);
        EXPECT_EQ(view.controls.arm, c.armItem);
        EXPECT_EQ(view.controls.chamberOption, c.radio);
        // An out-of-range chamber or material is also rewritten to 0 in the bound variable, so the
        // shown item and the variable agree after the load.
        EXPECT_EQ(Bound<std::uint8_t>("ConfigData1"), c.chamberAfter);
        EXPECT_EQ(Bound<std::uint8_t>("ConfigData2"), c.materialAfter);
    }
}

struct DbChangeCase {
    const char* name;
    std::function<void()> device;                   // the bound bytes before the load
    std::function<void(GlmxDataBaseValues&)> edit;  // what the user did
    bool modified;
};

TEST_F(GlmxDataBaseModelTest, TheChangeTest) {
    const auto none = [](GlmxDataBaseValues&) {};
    const auto same = [] {};
    const DbChangeCase cases[] = {
        {"nothing", same, none, false},
        // 2.35 as a float is not 2.35: the text read in double precision always differs.
        {"weight 2.35 loaded", [] { SetBound<float>("DispWt", 2.35F); }, none, true},
        {"weight 2.5 loaded", [] { SetBound<float>("DispWt", 2.5F); }, none, false},
        {"force 3 loaded", [] { SetBound<std::uint8_t>("ConfigData3", 3); }, none, true},
        {"bits the page does not show",
         [] {
             // The low four bits of ConfigData5 are the displacer boxes, and in ConfigData7 the
             // bits 0xE0 have no control. Such bits must not count as a change, or the page would
             // ask for a write the user did not cause.
             SetBound<std::uint8_t>("ConfigData5", 0xF1);
             SetBound<std::uint8_t>("ConfigData7", 0xE2);
         },
         none, false},
        {"volume", same, [](GlmxDataBaseValues& v) { v.dimensions[0] = "101"; }, true},
        {"volume no number", same, [](GlmxDataBaseValues& v) { v.dimensions[0] = "x"; }, true},
        {"height unit", same, [](GlmxDataBaseValues& v) { v.heightUnit = "mm"; }, true},
        {"volume unit", same, [](GlmxDataBaseValues& v) { v.volumeUnit = "liter"; }, true},
        {"weight unit", same, [](GlmxDataBaseValues& v) { v.weightUnit = "kg"; }, true},
        {"displacer type", same, [](GlmxDataBaseValues& v) { v.displacer[3] = true; }, true},
        {"option", same, [](GlmxDataBaseValues& v) { v.options[1] = true; }, true},
        {"steel", same, [](GlmxDataBaseValues& v) { v.chamberOption = 2; }, true},
        {"drain", same, [](GlmxDataBaseValues& v) { v.drain = true; }, true},
        {"vent", same, [](GlmxDataBaseValues& v) { v.vent = true; }, true},
        {"chamber", same, [](GlmxDataBaseValues& v) { v.chamber = 3; }, true},
        {"material", same, [](GlmxDataBaseValues& v) { v.material = 4; }, true},
        {"force", same, [](GlmxDataBaseValues& v) { v.force = 3; }, true},
        {"arm", same, [](GlmxDataBaseValues& v) { v.arm = 1; }, true},
    };
    for (const DbChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Bound again for each case, since the previous case and its load have altered the bound
        // variables.
        BindDefaults();
        c.device();
        FakeDataBaseView view;
        GlmxDataBaseModel model(view);
        model.OnInitDialog();
        EXPECT_FALSE(model.IsModified());  // not editing
        model.EnableControls(true);
        // Edits the fake's controls after the load, which is where the model looks for the user's
        // entries when it compares.
        c.edit(view.controls);
        EXPECT_EQ(model.IsModified(), c.modified);
    }
}

TEST_F(GlmxDataBaseModelTest, StoringBuildsTheBytesFromZero) {
    // The bits set here have no control on the page. They have to be gone after the store, which
    // shows that the bytes are not merged with their old contents.
    SetBound<std::uint8_t>("ConfigData5", 0xF0);
    SetBound<std::uint8_t>("ConfigData6", 0xA0);
    SetBound<std::uint8_t>("ConfigData7", 0xE0);
    SetBound<std::uint8_t>("ConfigData3", 3);
    Open();
    GlmxDataBaseValues& v = m_view.controls;
    v.dimensions = {"50.5", "1.25", "32", "2.75"};
    v.volumeUnit = "liter";
    v.weightUnit = "kg";
    v.heightUnit = "mm";
    // Box i sets bit i, so boxes 0 and 2 give 1 + 4 = 0x05 in ConfigData5; options 1 and 3 give 2
    // + 8 = 0x0A in ConfigData6.
    v.displacer = {true, false, true, false};
    v.options = {false, true, false, true};
    // Option 2 is bit 0x04 and the drain is 0x08, together 0x0C in ConfigData7; the vent, bit
    // 0x10, stays clear.
    v.chamberOption = 2;
    v.drain = true;
    v.chamber = 7;
    v.material = 12;
    // Item 3 of the arm list has code 8, so the stored byte differs from the item number, unlike
    // chamber and material, which are stored as they are.
    v.arm = 3;
    m_model.StoreVariables();
    EXPECT_FLOAT_EQ(Bound<float>("DispVol"), 50.5F);
    EXPECT_FLOAT_EQ(Bound<float>("DispWt"), 1.25F);
    EXPECT_FLOAT_EQ(Bound<float>("DispHt"), 32.0F);
    EXPECT_FLOAT_EQ(Bound<float>("DispDiam"), 2.75F);
    EXPECT_EQ(Bound<std::uint8_t>("DispVolUnits"), 41);
    EXPECT_EQ(Bound<std::uint8_t>("DispWtUnits"), 61);
    EXPECT_EQ(Bound<std::uint8_t>("DispHtUnits"), 49);
    EXPECT_EQ(Bound<std::uint8_t>("ConfigData5"), 0x05);
    EXPECT_EQ(Bound<std::uint8_t>("ConfigData6"), 0x0A);
    EXPECT_EQ(Bound<std::uint8_t>("ConfigData7"), 0x0C);
    EXPECT_EQ(Bound<std::uint8_t>("ConfigData1"), 7);
    EXPECT_EQ(Bound<std::uint8_t>("ConfigData2"), 12);
    // Force 3 was shown as "Non Standard": it is stored as 0.
    EXPECT_EQ(Bound<std::uint8_t>("ConfigData3"), 0);
    EXPECT_EQ(Bound<std::uint8_t>("ConfigData4"), 8);
}

TEST_F(GlmxDataBaseModelTest, ADimensionThatIsNoNumberIsRefusedNotStoredAsZero) {
    Open();
    EXPECT_TRUE(m_model.ValidateEntries());
    // The comma makes the entry no number, and the view is told which dimension it was.
    m_view.controls.dimensions[2] = "12,5";
    EXPECT_FALSE(m_model.ValidateEntries());
    EXPECT_EQ(m_view.refused, std::vector<GlmxDimension>{GlmxDimension::Height});
    // Apply must give up before storing anything for this entry: the bound height keeps 14 instead
    // of becoming 0 or 12.
    m_model.OnApply();
    EXPECT_FLOAT_EQ(Bound<float>("DispHt"), 14.0F);
    // Not editing: nothing is checked.
    m_model.EnableControls(false);
    EXPECT_TRUE(m_model.ValidateEntries());
}

// --- Against the simulated transmitter -----------------------------------------------------------

constexpr auto kPause = std::chrono::milliseconds{2000};

// Runs the model against a simulated transmitter. No defaults are bound here, because OpenPage
// fills the variables by reading the device.
class GlmxDataBaseLineTest : public test::GlmxLineTest {
protected:
    void SetUp() override {
        ResetGlmx();
        ASSERT_NO_FATAL_FAILURE(LoadTexts());
    }
    void TearDown() override { ResetGlmx(); }
    // Mode 5 accepts the page's writes and mode 4 refuses them. The mode goes in before the line
    // starts, while changes to the device's own values are made afterwards.
    void Start(std::uint8_t mode, const std::function<void(kv::hartsim::GlmxModel&)>& device) {
        kv::hartsim::GlmxOptions options;
        options.mode = mode;
        ASSERT_NO_FATAL_FAILURE(StartLine(options));
        // An empty function means that the device keeps its values; calling one would throw
        // std::bad_function_call.
        if (device) {
            WithModel(device);
        }
    }
    // Follows the page's own order of reading, loading and enabling. The wire record is cleared
    // last, so that the commands seen later come from the test's own actions and not from the
    // read.
    void OpenPage() {
        m_model.ReadDeviceValues();
        m_model.OnInitDialog();
        m_model.EnableControls(true);
        ClearWire();
    }
    // Looks in the simulated device's table rather than the bound variables, so it proves what
    // actually arrived.
    std::uint32_t DeviceNumber(const char* name) {
        std::uint32_t value = 0;
        WithModel([&](kv::hartsim::GlmxModel& model) { value = model.Table().Number(name); });
        return value;
    }

    FakeDataBaseView m_view;
    GlmxDataBaseModel m_model{m_view};
};

// A force byte the list lacks shows "Non Standard", counts as a change, and Apply writes 0; the
// two writes wait their pauses.
TEST_F(GlmxDataBaseLineTest, AnUnknownForceIsAChangeAndApplyWritesZeroWithPauses) {
    ASSERT_NO_FATAL_FAILURE(Start(5, [](kv::hartsim::GlmxModel& model) {
        model.Table().SetNumber("ConfigData3", 3);
        // Chamber 11 is out of range too. The load corrects just the bound variable to 0, and the
        // device holds 11 until Apply writes the 0.
        model.Table().SetNumber("ConfigData1", 11);
    }));
    RunProgram([&](IKVHartIO&) {
        ASSERT_NO_FATAL_FAILURE(OpenPage());
        EXPECT_EQ(m_view.controls.force, 0);
        EXPECT_EQ(GlmxDataBaseLists::Forces()[static_cast<std::size_t>(m_view.controls.force)],
                  "Non Standard");
        EXPECT_EQ(m_view.controls.chamber, 0);
        EXPECT_EQ(Bound<std::uint8_t>("ConfigData1"), 0);
        // Force 3 is left in its bound variable while the list shows item 0, and that difference
        // alone makes the page modified without any edit.
        EXPECT_TRUE(m_model.IsModified());
        m_model.OnChange();
        const auto start = kv::platform::Clock().WallNow();
        m_model.OnApply();
        const auto end = kv::platform::Clock().WallNow();
        const auto timed = TimedCommands();
        ASSERT_EQ(timed.size(), 2U);
        EXPECT_EQ(timed[0].first, 141);
        EXPECT_EQ(timed[1].first, 143);
        // The gap between the two writes covers the first pause. The total below needs two pauses,
        // so Apply must also wait after the second write before it returns.
        EXPECT_GE(timed[1].second - timed[0].second, kPause);
        EXPECT_GE(end - start, 2 * kPause);
        EXPECT_EQ(DeviceNumber("ConfigData3"), 0U);
        EXPECT_EQ(DeviceNumber("ConfigData1"), 0U);
        // After a successful Apply the button is off and nothing differs any more, since the
        // variables and the device both hold 0.
        EXPECT_FALSE(m_view.applyEnabled);
        EXPECT_FALSE(m_model.IsModified());
        EXPECT_EQ(m_view.waitCursors, 0);
    });
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

// Outside Configure mode the transmitter refuses both writes (16): one box names both, the
// variables are the device's again, the entries and Apply stay.
TEST_F(GlmxDataBaseLineTest, RefusedWritesAreNamedInOneMessageAndApplyStaysOn) {
    ASSERT_NO_FATAL_FAILURE(Start(4, {}));
    RunProgram([&](IKVHartIO&) {
        ASSERT_NO_FATAL_FAILURE(OpenPage());
        m_view.controls.dimensions[1] = "4.5";
        m_view.controls.arm = 2;
        m_model.OnChange();
        m_model.OnApply();
        // The second write is sent although the first was refused, which is why the single box can
        // name both.
        EXPECT_EQ(Commands(), (CommandList{141, 143}));
        // The weight is back at the device's 3.5 while the entry still says 4.5. That difference
        // keeps the page modified, so the user can try again without retyping.
        EXPECT_FLOAT_EQ(Bound<float>("DispWt"), 3.5F);
        EXPECT_EQ(Bound<std::uint8_t>("ConfigData4"), 0);
        EXPECT_EQ(m_view.controls.dimensions[1], "4.5");
        EXPECT_TRUE(m_view.applyEnabled);
        EXPECT_TRUE(m_model.IsModified());
    });
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    const std::string box = m_notifier.Boxes()[0].text;
    // Each failed command has its own line in the box, starting with its number.
    EXPECT_NE(box.find("\r\n141: "), std::string::npos);
    EXPECT_NE(box.find("\r\n143: "), std::string::npos);
}

// Repeats one scenario for each kind of line fault, as none of them gives the model a usable
// answer.
class GlmxDataBaseFaultTest : public GlmxDataBaseLineTest,
                              public ::testing::WithParamInterface<FaultKind> {};

TEST_P(GlmxDataBaseFaultTest, AWriteWithoutAnswerIsNotTakenForDone) {
    ASSERT_NO_FATAL_FAILURE(Start(5, {}));
    RunProgram([&](IKVHartIO&) {
        ASSERT_NO_FATAL_FAILURE(OpenPage());
        m_view.controls.vent = true;
        // Stores and writes directly instead of through Apply, so that the result of WriteToDevice
        // can be checked on its own.
        m_model.StoreVariables();
        // The fault starts after the page was read, since at rate 1.0 every exchange fails and the
        // read would fail too. It is switched off again before the checks.
        m_line.SetFaultRate(GetParam(), 1.0);
        EXPECT_FALSE(m_model.WriteToDevice());
        m_line.SetFaultRate(GetParam(), 0.0);
        // StoreVariables had set the vent bit 0x10. Without an answer the device is not known to
        // hold it, so the bound variable must not keep it.
        EXPECT_EQ(Bound<std::uint8_t>("ConfigData7") & 0x10, 0);
        EXPECT_TRUE(m_model.Modified());
    });
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_NE(m_notifier.Boxes()[0].text.find("\r\n143: "), std::string::npos);
}

// The suffix from the fault's name tells the failing kind in the test report; GoogleTest requires
// these suffixes to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(ByFault, GlmxDataBaseFaultTest,
                         ::testing::Values(FaultKind::NoReply, FaultKind::Busy,
                                           FaultKind::WrongAddress),
                         [](const auto& info) {
                             return std::string(kv::hartsim::FaultKindName(info.param));
                         });

}  // namespace
}  // namespace kv::glmx::glmx_database_model_test
