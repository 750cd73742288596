/*
 * Checks three things about the console: its command list, the text it shows for an answered
 * command, and its checks before a command goes out. The device object is offline with map 101/205
 * loaded, so the tests supply the values an adapter would have answered. Text tests fill device
 * variables, then format a parsed list line from them through Response. Request tests call
 * PallasConsoleRequest with scripted prompts and a scripted notifier, then look at its return
 * value and the boxes shown. All of them share the one CHartDevice instance, which is built and
 * destroyed around each test.
 */
#include "overview/PallasConsole.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/HartConsole.h"
#include "device/CHartDevice.h"
#include "io/CHartIoLink.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "report/UnitCodeTable.h"
#include "startup/PallasState.h"
#include "workers/HartCmdPasses.h"

namespace kv::pallas {
namespace pallas_console_test {

// Each test starts with a newly created device object, so a variable it does not set is expected
// to read 0. That is where the many "=0" lines in the expected texts come from.
class PallasConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The date's month names come from the program's texts.
        std::string error;
        // The texts stay loaded after a test, so only the first test in the process has to load
        // them.
        if (kv::rc::ProgramTexts() == nullptr) {
            ASSERT_TRUE(kv::rc::LoadProgramTexts("pallas", error)) << error;
        }
        CHartDevice* device = CHartDevice::GetInstance(true);
        device->SetDefinitionFolder(KV_DEVICES_FOLDER);
        device->SetIoLink(new CHartIoLink());
        // Without a connect nothing identifies the device, so the map is chosen here by its two
        // numbers, 101 and 205.
        device->SetOffline(true);
        ASSERT_EQ(device->LoadCmdMapFor(101, 205, 0, true), 0);
    }
    void TearDown() override { CHartDevice::DestroyInstance(); }

    // Writes the text to element 0 of the variable. A text the variable refuses fails the test,
    // but the ASSERT leaves only this helper, so the calling test runs on.
    static void Set(const char* name, const char* text) {
        CKvHartVariable* variable = kv::devframework::FindDeviceVariable(name, true);
        ASSERT_TRUE(variable->UpdateAt(0, text)) << name;
    }
    // The parse result is dereferenced unchecked, so the line must be one the parser accepts. The
    // block is new for each call, so the text can differ only through the variables.
    static std::string Response(const char* line) {
        return PallasConsoleResponse(*kv::appkit::ParseConsoleLine(line), CmdCtrlBlock(true, 1, 1));
    }
};

TEST_F(PallasConsoleTest, TheListHasItsThirtyLinesWithTwoSeparators) {
    const auto& lines = PallasConsoleLines();
    ASSERT_EQ(lines.size(), 30U);
    EXPECT_EQ(lines.front(), "000 Read Identifier");
    EXPECT_EQ(lines[13], "--------");
    EXPECT_EQ(lines[25], "--------");
    EXPECT_EQ(lines.back(), "165 Read Battery Status");
    // The number before the comma is the command and the one after it the sub-command: "031, 774
    // ..." gives 31 and 774. Lines without a comma correspond to a sub-command of -1, as in {11,
    // -1} further down.
    EXPECT_EQ(*kv::appkit::ParseConsoleLine(lines[16]), (kv::appkit::ConsoleLine{31, 774}));
    // Several entries end in a blank, and the comparison includes it, so trimming the list would
    // fail here.
    const std::vector<std::string> expected = {"000 Read Identifier",
                                               "001 Read Primary Variable",
                                               "002 Read Current",
                                               "003 Read Dynamic Variables",
                                               "011 Read ID from Tag",
                                               "012 Read Message",
                                               "013 Read Tag & Descriptor",
                                               "016 Read Assembly Number",
                                               "017 Write Message",
                                               "018 Write Tag & Descriptor",
                                               "019 Write Final Assembly",
                                               "020 Read Long Tag",
                                               "038 Reset Configuration Changed Flag",
                                               "--------",
                                               "007 Read Loop Configuration",
                                               "031, 772 Read Join Mode Configuration",
                                               "031, 774 Read Network ID ",
                                               "031, 798 Read Radio Output Power1 ",
                                               "074 Read IO System Capabilities",
                                               "128 Read Device Power Mode ",
                                               "134 Read Sub Device Scan At Power-Up Enable",
                                               "142 Read Write Protect Mode",
                                               "144 Read Automatic Burst Mode Setting",
                                               "146 Read Loop Switch Parameters",
                                               "159 Read Radio OTAP Enable Setting",
                                               "--------",
                                               "031, 769 Read Join Status ",
                                               "048 Read Device Variables With Status ",
                                               "161 Read Alert Status ",
                                               "165 Read Battery Status"};
    EXPECT_EQ(lines, expected);
}

// The revision line shows HWRev without its lower three bits: 41 >> 3 is 5, and the remaining 1
// does not appear. The flag byte 0x1A appears as "1A", without a prefix.
TEST_F(PallasConsoleTest, IdentifierShowsTheHardwareRevisionsUpperBitsAndHexFlags) {
    Set("MfgID", "101");
    Set("DeviceType", "205");
    Set("HWRev", "41");  // 5 << 3 | 1
    const std::uint8_t flags = 0x1A;
    // SetValue stores the raw byte, so the test does not depend on how this variable would read a
    // text.
    kv::devframework::FindDeviceVariable("Flags", true)->SetValue(&flags, 1);
    Set("DeviceID", "1234567");
    EXPECT_EQ(Response("000 Read Identifier"),
              "Mfg ID=101\r\nMfg Device Type=205\r\nNumber Preambles=0\r\n"
              "Universal Command Revision=0\r\nHardware Revision=5\r\n"
              "Transmit Command Revision=0\r\nSoftware Revision=0\r\nDevice Function Flag=1A\r\n"
              "Device ID=1234567\r\nNumOfPreambles=0\r\nNumOfDeviceVariables=0\r\n"
              "config_change_count=0\r\n");
}

TEST_F(PallasConsoleTest, DynamicVariablesNameTheUnitsAndAnUnknownCodeByNumber) {
    Set("Signal", "12.5");
    Set("pv_Units", "39");  // mA
    Set("PV", "12.345");
    // Looks for the first code without a unit name, so the test holds whatever the table contains.
    // It needs one such code among the 256, because the cast wraps 256 back to 0.
    int unknown = 0;
    while (UnitNameOf(static_cast<std::uint8_t>(unknown)) != nullptr) {
        ++unknown;
    }
    const auto code = static_cast<std::uint8_t>(unknown);
    kv::devframework::FindDeviceVariable("SV Units", true)->SetValue(&code, 1);
    const std::string text = Response("003 Read Dynamic Variables");
    // rfind with position 0 yields 0 only when the text starts with this string, so the lines
    // after the second unit are left open. 12.345 is shown rounded to two decimals, as 12.35.
    EXPECT_EQ(text.rfind("Signal=12.50\r\nLoop Current Unit=mA\r\nLoop Current Reading=12.35\r\n"
                         "Direct Power Voltage Unit=" +
                             std::to_string(unknown) + "\r\n",
                         0),
              0U)
        << text;
}

TEST_F(PallasConsoleTest, IoCapabilitiesAndBatteryWithItsDate) {
    Set("max_num_of_io_card", "1");
    Set("retry_count", "3");
    EXPECT_EQ(Response("074 Read IO System Capabilities"),
              "max_num_of_io_card=1\r\nmax_num_of_channels_per_io=0\r\n"
              "max_num_of_sub-devs_per_channel=0\r\ndetected_dev_num=0\r\nmax_num_of_delayed=0\r\n"
              "master_mode=0\r\nretry_count=3\r\n");
    CKvHartVariable* date = kv::devframework::FindDeviceVariable("battery_last_changed_date", true);
    // The bytes are day, month and year less 1900: 5, 1 and 109 give 05 JAN 2009.
    const std::uint8_t dmy[3] = {5, 1, 109};
    date->SetValueAt(dmy, 0, 3);
    // The value is above 2147483647, the largest signed 32-bit number. A signed 32-bit conversion
    // would print -294967295 instead.
    Set("battery_capacity", "4000000001");
    const std::string text = Response("165 Read Battery Status");
    EXPECT_NE(text.find("battery_capacity=4000000001\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Battery Last Changed Date (dd/mm/yyyy)=05 JAN 2009\r\n"),
              std::string::npos)
        << text;
}

TEST_F(PallasConsoleTest, WritesAndOtherSubCommandsHaveNoText) {
    EXPECT_EQ(Response("017 Write Message"), "");
    // Sub-command 100 is on no line of the list, so the pair is passed directly instead of being
    // parsed.
    EXPECT_EQ(PallasConsoleResponse({31, 100}, CmdCtrlBlock(true, 1, 1)), "");
}

// One console request with the state it meets. The result wanted is 1 when the command may go out
// and 2 when it was refused or its dialog cancelled. An empty number stands for a cancelled dialog
// and has no effect where no number is asked.
struct RequestCase {
    const char* name;
    const char* line;
    int userLevel;
    bool writeProtected;
    std::optional<long long> number;  // the number dialog's answer
    int want;
    const char* box;  // a text symbol, or the literal text for the write-protect box; null: none
};

class PallasConsoleRequestTest : public PallasConsoleTest,
                                 public ::testing::WithParamInterface<RequestCase> {};

TEST_P(PallasConsoleRequestTest, ChecksLevelProtectionAndRange) {
    const RequestCase& c = GetParam();
    SCOPED_TRACE(c.name);
    kv::platform::ScriptedNotifier notifier;
    ResetShell();
    ResetPallasState();
    // The level is set after both resets, so that neither can overwrite it.
    Shell().launch.userLevel = static_cast<std::int16_t>(c.userLevel);
    // Protection is read from this variable's byte: 1 is protected, 0 is open.
    const std::uint8_t code = c.writeProtected ? 1 : 0;
    kv::devframework::FindDeviceVariable("Write Protect Code", true)->SetValue(&code, 1);
    // The prompts replace the dialogs. Any text question gets "hello", so in these cases only
    // level, protection and the number can stop a request.
    ConsolePrompts prompts;
    prompts.number = [&c](const std::string&) { return c.number; };
    prompts.text = [](const std::string&, int) { return std::optional<std::string>("hello"); };
    CmdCtrlBlock block(true, 1, 1);

    EXPECT_EQ(PallasConsoleRequest(*kv::appkit::ParseConsoleLine(c.line), block, prompts), c.want);

    if (c.box == nullptr) {
        EXPECT_TRUE(notifier.Boxes().empty());
    } else {
        ASSERT_EQ(notifier.Boxes().size(), 1U);
        // A symbol such as sGen1 yields its program text. The write-protect sentence is no symbol,
        // yields an empty text and is therefore compared literally.
        const std::string_view text = kv::rc::ProgramText(c.box);
        EXPECT_EQ(notifier.Boxes()[0].text, text.empty() ? std::string(c.box) : std::string(text));
    }
}

// The cases sit on both sides of each limit: user level 1 is refused for command 17 and level 2
// passes, and 16777215 (2^24 - 1, the most three bytes hold) passes while 16777216 does not.
// Command 0 goes out even at level 0 on a protected device, but command 11 is refused under
// protection although it is listed as a read.
const RequestCase kRequestCases[] = {
    {"ReadsSend", "000 Read Identifier", 0, true, std::nullopt, 1, nullptr},
    {"MessageAtLevelOne", "017 Write Message", 1, false, std::nullopt, 2, "sGen1"},
    {"MessageAtLevelTwo", "017 Write Message", 2, false, std::nullopt, 1, nullptr},
    {"TagDataProtected", "018 Write Tag & Descriptor", 9, true, std::nullopt, 2,
     "Device in Write Protect mode."},
    {"ReadIdFromTagProtected", "011 Read ID from Tag", 9, true, std::nullopt, 2,
     "Device in Write Protect mode."},
    {"AssemblyTooLarge", "019 Write Final Assembly", 9, false, 16777216, 2, "sCF3_19"},
    {"AssemblyLargest", "019 Write Final Assembly", 9, false, 16777215, 1, nullptr},
    {"AssemblyCancelled", "019 Write Final Assembly", 9, false, std::nullopt, 2, nullptr},
    {"ResetFlagProtected", "038 Reset Configuration Changed Flag", 9, true, std::nullopt, 2,
     "Device in Write Protect mode."},
};

INSTANTIATE_TEST_SUITE_P(Requests, PallasConsoleRequestTest, ::testing::ValuesIn(kRequestCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PallasConsoleTest, ReadIdFromTagStoresThePaddedUpperCaseTagAndSendsQuietly) {
    kv::platform::ScriptedNotifier notifier;
    ResetShell();
    ResetPallasState();
    ConsolePrompts prompts;
    prompts.text = [](const std::string&, int) { return std::optional<std::string>("pv-101"); };
    CmdCtrlBlock block(true, 1, 1);
    EXPECT_EQ(PallasConsoleRequest({11, -1}, block, prompts), 1);
    // 0 means the command goes out without showing its own errors.
    EXPECT_EQ(block.m_ShowErrors, 0);
    // Only the six typed characters are compared, so the padding behind them is not part of the
    // check.
    EXPECT_EQ(kv::devframework::FindDeviceVariable("Tag", true)->AsString(nullptr).substr(0, 6),
              "PV-101");
}

}  // namespace pallas_console_test
}  // namespace kv::pallas

namespace kv::pallas {
namespace pallas_console_test {

// Commands 13 and 16 are checked for their values only; labels and layout may change without
// failing this test. The date uses the same three-byte form as the battery date.
TEST_F(PallasConsoleTest, TagAndDescriptorShowTheDateThroughTheProgramsDateFormat) {
    Set("Tag", "PV-101");
    Set("Descriptor", "INLET VALVE");
    const std::uint8_t dmy[3] = {5, 1, 109};
    kv::devframework::FindDeviceVariable("Date", true)->SetValueAt(dmy, 0, 3);
    const std::string text = Response("013 Read Tag & Descriptor");
    EXPECT_NE(text.find("PV-101"), std::string::npos) << text;
    EXPECT_NE(text.find("INLET VALVE"), std::string::npos) << text;
    EXPECT_NE(text.find("05 JAN 2009"), std::string::npos) << text;
    Set("AssyNumber", "16777215");
    EXPECT_NE(Response("016 Read Assembly Number").find("16777215"), std::string::npos);
}

}  // namespace pallas_console_test
}  // namespace kv::pallas

namespace kv::pallas {
namespace pallas_console_test {

TEST_F(PallasConsoleTest, CurrentShowsSignalAndPercentThroughTheLibraryText) {
    Set("Signal", "12");
    Set("Signal Percent", "50");
    const std::string text = Response("002 Read Current");
    EXPECT_NE(text.find("12.00"), std::string::npos) << text;
    EXPECT_NE(text.find("50.00"), std::string::npos) << text;
    // printf-style formatting turns a doubled percent sign into one, so a remaining "%%" would
    // mean the library text was not formatted.
    EXPECT_EQ(text.find("%%"), std::string::npos) << text;
}

}  // namespace pallas_console_test
}  // namespace kv::pallas

namespace kv::pallas {
namespace pallas_console_test {

// Only the pairs 0 to 3 are printed. Giving pair 1 the values 18 and 3 while the others stay 0
// shows that each value lands on its own line.
TEST_F(PallasConsoleTest, AlertStatusShowsTheFirstFourAlerts) {
    Set("global_alert_status", "1");
    Set("alert_index1", "18");
    Set("alert_status1", "3");
    EXPECT_EQ(Response("161 Read Alert Status "),
              "global_alert_status=1\r\nalert_index0=0\r\nalert_status0=0\r\nalert_index1=18\r\n"
              "alert_status1=3\r\nalert_index2=0\r\nalert_status2=0\r\nalert_index3=0\r\n"
              "alert_status3=0\r\n");
}

struct ReadIdCase {
    const char* name;
    // The upper byte is the response code and the lower byte the device status. 0x0040 has code 0
    // and counts as answered although a status bit is set; 0x0900 has code 9 and is a refusal.
    std::int32_t rspWord;
    const char* want;
};

class PallasConsoleReadIdTest : public PallasConsoleTest,
                                public ::testing::WithParamInterface<ReadIdCase> {};

TEST_P(PallasConsoleReadIdTest, ShowsTheIdentityOrTheRefusal) {
    const ReadIdCase& c = GetParam();
    SCOPED_TRACE(c.name);
    Set("MfgID", "224");
    Set("DeviceType", "172");
    Set("HWRev", "17");  // 2 << 3 | 1
    // 0x0C is shown as "C": the hex text has no leading zero.
    const std::uint8_t flags = 0x0C;
    kv::devframework::FindDeviceVariable("Flags", true)->SetValue(&flags, 1);
    Set("DeviceID", "654321");
    CmdCtrlBlock block(true, 1, 1);
    // Both cases have the same m_Status, so m_RspWord alone decides between the identity and the
    // refusal.
    block.m_Status = 1;
    block.m_RspWord = c.rspWord;
    EXPECT_EQ(PallasConsoleResponse({11, -1}, block), c.want);
}

// The answer to command 11 ends with the device ID. The three lines that command 0 adds, from
// NumOfPreambles to config_change_count, are absent here.
const ReadIdCase kReadIdCases[] = {
    {"Answered", 0x0040,
     "Mfg ID=224\r\nMfg Device Type=172\r\nNumber Preambles=0\r\nUniversal Command Revision=0\r\n"
     "Hardware Revision=2\r\nTransmit Command Revision=0\r\nSoftware Revision=0\r\n"
     "Device Function Flag=C\r\nDevice ID=654321\r\n"},
    {"ResponseCode", 0x0900, "The device refused the request (response code not 0).\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Answers, PallasConsoleReadIdTest, ::testing::ValuesIn(kReadIdCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace pallas_console_test
}  // namespace kv::pallas
