/*
 * Checks how the adapter information entries are validated, stored in the configuration variables
 * and written to a device. The fixture starts a Pallas device, reads its configuration and takes
 * the entries the model shows as the starting point. Each test then changes a few entries, calls
 * the model and compares the variables, the commands on the wire and the boxes shown. The commands
 * sent during start-up are cleared beforehand, so a test sees only its own traffic.
 */
#include "configure/AdapterInfoModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConfigureLineTest.h"
#include "configure/ConfigureModel.h"
#include "configure/ConfigureValues.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"

namespace kv::pallas {
namespace adapter_info_model_test {

class AdapterInfoModelTest : public test::ConfigureLineTest {
protected:
    void SetUp() override {
        // A fatal failure inside a helper leaves only that helper, so this macro is needed to stop
        // SetUp as well when the device does not start.
        ASSERT_NO_FATAL_FAILURE(StartDevice(test::PallasVariant::Pallas, false));
        ReadConfigurationData(ConfigureFrame{});
        m_entries = m_model.Show();
        // The date gets a form that the "Numeric" case shows to be accepted, so tests of other
        // entries do not hinge on the date the device supplied.
        m_entries.date = "05/03/2024";
        ClearWire();
    }
    AdapterInfoModel m_model;
    AdapterInfoEntries m_entries;
};

TEST_F(AdapterInfoModelTest, TheTagIsStoredInCapitalsFilledToEightCharacters) {
    m_entries.tag = "abcd";
    ASSERT_TRUE(m_model.ApplyToDevice(m_entries));
    // The call changes the entry it is given: the tag comes back in capitals but without filling,
    // while the variable below holds all eight characters.
    EXPECT_EQ(m_entries.tag, "ABCD");
    EXPECT_EQ(ConfigText("Tag"), "ABCD    ");
    // The adapter holds it: read back with command 13.
    SetConfigText("Tag", "", 8);
    CmdCtrlBlock block(false, 1, 0);
    CHartDevice::GetInstance(true)->SendHartCmd(13, &block, -1);
    EXPECT_EQ(ConfigText("Tag"), "ABCD    ");
}

// Acceptance and message are independent: a long tag with a trailing blank is accepted and still
// shows a box. If symbol is set it takes precedence over message, and the name becomes part of the
// test's name.
struct InfoCase {
    const char* name;
    const char* field;  // tag, longTag, descriptor, message, date, assembly
    const char* text;
    bool accepted;
    std::string message;  // the box shown (empty: none)
    const char* symbol;   // or the text library's text of that name
};

std::string Text(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

class AdapterInfoCheckTest : public AdapterInfoModelTest,
                             public ::testing::WithParamInterface<InfoCase> {};

TEST_P(AdapterInfoCheckTest, EntriesAreCheckedBeforeAnythingIsStored) {
    const InfoCase& c = GetParam();
    const std::string field = c.field;
    (field == "tag"          ? m_entries.tag
     : field == "longTag"    ? m_entries.longTag
     : field == "descriptor" ? m_entries.descriptor
     : field == "message"    ? m_entries.message
     : field == "date"       ? m_entries.date
                             : m_entries.assemblyNumber) = c.text;
    // The tag is compared whichever entry is refused, so a bad date, for instance, must not leave
    // the tag changed either.
    const std::string tagBefore = ConfigText("Tag");
    EXPECT_EQ(m_model.ValidateEntries(m_entries), c.accepted);
    const std::string message = c.symbol != nullptr ? Text(c.symbol) : c.message;
    if (message.empty()) {
        EXPECT_TRUE(m_notifier.Boxes().empty());
    } else {
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{message});
    }
    EXPECT_TRUE(Wire().empty()) << "checking sends nothing";
    if (!c.accepted) {
        EXPECT_EQ(ConfigText("Tag"), tagBefore) << "a refused entry stores nothing";
    }
}

// The cases sit on both sides of each limit. The month name is accepted in capitals only, and
// "5/3/2024" fails for its missing zeros. "31/02/2024" has the right form but names no real day.
// The largest assembly number is 16777215, which is 2 to the 24th less 1, and one more is refused.
const InfoCase kInfoCases[] = {
    {"TagWithBar", "tag", "AB|C", false, "", "sCF3_16a"},
    {"LongTagWithTilde", "longTag", "LONG~TAG", false, kLongTagInvalid, nullptr},
    {"LongTagTrailingBlank", "longTag", "LONG TAG ", true, kLongTagTrailingSpace, nullptr},
    {"DescriptorWithBrace", "descriptor", "DESC{", false, "", "sCF3_17a"},
    {"MessageWithBacktick", "message", "MSG`", false, "", "sCF3_18a"},
    {"NamedMonth", "date", "05 MAR 2024", true, "", nullptr},
    {"Numeric", "date", "05/03/2024", true, "", nullptr},
    {"ShortNumeric", "date", "5/3/2024", false, "", "sUTIL5"},
    {"TwoDigitYear", "date", "05/03/24", false, "", "sUTIL5"},
    {"LowerCaseMonth", "date", "05 Mar 2024", false, "", "sUTIL5"},
    {"NoSuchDay", "date", "31/02/2024", false, "", "sUTIL5"},
    {"AssemblyLargest", "assembly", "16777215", true, "", nullptr},
    {"AssemblyTooLarge", "assembly", "16777216", false,
     "Please enter an integer between 0 and 16777215.", nullptr},
    {"AssemblyNotANumber", "assembly", "12a", false, "Please enter an integer.", nullptr},
};
INSTANTIATE_TEST_SUITE_P(Entries, AdapterInfoCheckTest, ::testing::ValuesIn(kInfoCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdapterInfoModelTest, ALongTagWithATrailingBlankKeepsIt) {
    m_entries.longTag = "LONG TAG ";
    ASSERT_TRUE(m_model.ValidateEntries(m_entries));
    // Validation alone stores an accepted entry in its variable, without a command. The nine
    // characters typed, the blank included, are filled with 23 more to a width of 32.
    EXPECT_EQ(ConfigText("longTag"), std::string("LONG TAG ") + std::string(23, ' '));
}

// The cases build on each other: the first leaves the device protected, so in the second command
// 143 has to lift the protection before command 22 can succeed. Swapping them would no longer test
// that.
TEST_F(AdapterInfoModelTest, WriteProtectionGoesOffFirstAndOnLast) {
    struct Case {
        int writeProtect;
        std::vector<int> commands;
    };
    const Case cases[] = {
        {1, {22, 18, 17, 19, 31, 53, 143}},  // "Enabled"
        {0, {143, 22, 18, 17, 19, 31, 53}},  // "Disabled"
    };
    for (const Case& c : cases) {
        ClearWire();
        m_entries.writeProtect = c.writeProtect;
        ASSERT_TRUE(m_model.ApplyToDevice(m_entries));
        EXPECT_EQ(Commands(), c.commands);
        EXPECT_EQ(FirstBytesOf(143), std::vector<int>{c.writeProtect});
    }
}

TEST_F(AdapterInfoModelTest, AFailedWriteEndsTheSequenceWithItsStatusText) {
    m_entries.writeProtect = 1;
    ASSERT_TRUE(m_model.ApplyToDevice(m_entries));  // the adapter is now protected
    ClearWire();
    m_entries.writeProtect = 1;
    m_entries.tag = "NEWTAG";
    // A start value that no tag in this test has makes it visible if the callback runs at all.
    std::string captionTag = "none";
    m_model.onTagWritten = [&captionTag](const std::string& tag) { captionTag = tag; };
    EXPECT_FALSE(m_model.ApplyToDevice(m_entries));
    // Command 22 is the first write when protection is being switched on, so its refusal must keep
    // the six commands after it off the wire.
    EXPECT_EQ(Commands(), std::vector<int>{22}) << "refused by the protected adapter";
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].type, static_cast<unsigned>(MB_OK | MB_ICONERROR));
    EXPECT_EQ(captionTag, "none") << "the caption keeps its tag";
}

TEST_F(AdapterInfoModelTest, TheCaptionTakesTheNewTag) {
    std::string captionTag;
    m_model.onTagWritten = [&captionTag](const std::string& tag) { captionTag = tag; };
    m_entries.tag = "tank 7";
    ASSERT_TRUE(m_model.ApplyToDevice(m_entries));
    // The callback receives the capitals without filling: six characters here, not the eight of
    // the stored tag.
    EXPECT_EQ(captionTag, "TANK 7");
}

TEST_F(AdapterInfoModelTest, ACountryOrUnitTheListsLackIsWrittenBackUnlessPicked) {
    SetConfigNumber("country_code", 0x4742);  // United Kingdom
    SetConfigNumber("TV Units", 34);
    AdapterInfoEntries shown = m_model.Show();
    EXPECT_EQ(shown.country, 0) << "shown as America";
    EXPECT_EQ(shown.temperatureUnit, 0) << "shown as degC";
    shown.date = "05/03/2024";
    ASSERT_TRUE(m_model.ValidateEntries(shown));
    EXPECT_EQ(ConfigInteger("country_code"), 0x4742U);
    // The unit is set up in "TV Units" but stored in "dev_var_units_code", so this also checks
    // that the value is carried from one variable to the other.
    EXPECT_EQ(ConfigInteger("dev_var_units_code"), 34U);
    shown.countryChosen = true;
    shown.unitChosen = true;
    shown.temperatureUnit = 1;
    ASSERT_TRUE(m_model.ValidateEntries(shown));
    EXPECT_EQ(ConfigInteger("country_code"), 0x5553U);
    EXPECT_EQ(ConfigInteger("dev_var_units_code"), 33U);
}

TEST_F(AdapterInfoModelTest, TheReadOnlyFieldsFollowTheirTables) {
    struct Case {
        const char* variable;
        std::uint32_t value;
        int field;
        std::string text;
    };
    // Each case changes one variable and reads the fields afresh. For the hardware revision, 0x2C
    // is binary 00101 100, and the expected 5 is its upper five bits. The module codes 0x6017 and
    // 0xE0A5 are not known to the tables and must give empty text, not that of a neighbouring
    // code.
    const Case cases[] = {
        {"MfgID", 101, kInfoManufacturer, "Quendrabor-Brokmar"},
        {"MfgID", 224, kInfoManufacturer, "Harrowgate Corporation"},
        {"DeviceType", 205, kInfoModel, "Pallas"},
        {"DeviceType", 172, kInfoModel, "Lancet"},
        {"HWRev", 0x2C, kInfoHardwareRev, "5"},
        {"wireless_module_manufacturer_id", 0x6016, kInfoModuleManufacturer, "DUST NETWORKS"},
        {"wireless_module_manufacturer_id", 0x6017, kInfoModuleManufacturer, ""},
        {"wireless_module_device_type", 0xE0A3, kInfoModuleDeviceType, "M2510 SmartMesh"},
        {"wireless_module_device_type", 0xE0A5, kInfoModuleDeviceType, ""},
    };
    for (const Case& c : cases) {
        SetConfigNumber(c.variable, c.value);
        EXPECT_EQ(m_model.ReadOnlyFields()[static_cast<std::size_t>(c.field)], c.text)
            << c.variable << " " << c.value;
    }
}

}  // namespace adapter_info_model_test
}  // namespace kv::pallas
