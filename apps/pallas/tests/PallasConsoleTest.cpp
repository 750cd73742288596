#include "overview/PallasConsole.h"

#include <gtest/gtest.h>

#include <string>

#include "console/HartConsole.h"
#include "device/CHartDevice.h"
#include "io/CHartIoLink.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/rc/ProgramTexts.h"
#include "report/UnitCodeTable.h"
#include "workers/HartCmdPasses.h"

namespace kv::pallas {
namespace pallas_console_test {

class PallasConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The date's month names come from the program's texts.
        std::string error;
        if (kv::rc::ProgramTexts() == nullptr) {
            ASSERT_TRUE(kv::rc::LoadProgramTexts("pallas", error)) << error;
        }
        CHartDevice* device = CHartDevice::GetInstance(true);
        device->SetDefinitionFolder(KV_DEVICES_FOLDER);
        device->SetIoLink(new CHartIoLink());
        device->SetOffline(true);
        ASSERT_EQ(device->LoadCmdMapFor(101, 205, 0, true), 0);
    }
    void TearDown() override { CHartDevice::DestroyInstance(); }

    static void Set(const char* name, const char* text) {
        CKvHartVariable* variable = kv::devframework::FindDeviceVariable(name, true);
        ASSERT_TRUE(variable->UpdateAt(0, text)) << name;
    }
    static std::string Response(const char* line) {
        return PallasConsoleResponse(*kv::appkit::ParseConsoleLine(line));
    }
};

TEST_F(PallasConsoleTest, TheListHasItsThirtyLinesWithTwoSeparators) {
    const auto& lines = PallasConsoleLines();
    ASSERT_EQ(lines.size(), 30U);
    EXPECT_EQ(lines.front(), "000 Read Identifier");
    EXPECT_EQ(lines[13], "--------");
    EXPECT_EQ(lines[25], "--------");
    EXPECT_EQ(lines.back(), "165 Read Battery Status");
    EXPECT_EQ(*kv::appkit::ParseConsoleLine(lines[16]), (kv::appkit::ConsoleLine{31, 774}));
}

TEST_F(PallasConsoleTest, IdentifierShowsTheHardwareRevisionsUpperBitsAndHexFlags) {
    Set("MfgID", "101");
    Set("DeviceType", "205");
    Set("HWRev", "41");  // 5 << 3 | 1
    const std::uint8_t flags = 0x1A;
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
    int unknown = 0;
    while (UnitNameOf(static_cast<std::uint8_t>(unknown)) != nullptr) {
        ++unknown;
    }
    const auto code = static_cast<std::uint8_t>(unknown);
    kv::devframework::FindDeviceVariable("SV Units", true)->SetValue(&code, 1);
    const std::string text = Response("003 Read Dynamic Variables");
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
    const std::uint8_t dmy[3] = {5, 1, 109};
    date->SetValueAt(dmy, 0, 3);
    Set("battery_capacity", "4000000001");
    const std::string text = Response("165 Read Battery Status");
    EXPECT_NE(text.find("battery_capacity=4000000001\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Battery Last Changed Date (dd/mm/yyyy)=05 JAN 2009\r\n"),
              std::string::npos)
        << text;
}

TEST_F(PallasConsoleTest, WritesAndOtherSubCommandsHaveNoText) {
    EXPECT_EQ(Response("017 Write Message"), "");
    EXPECT_EQ(PallasConsoleResponse({31, 100}), "");
}

}  // namespace pallas_console_test
}  // namespace kv::pallas
