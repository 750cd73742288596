// The device object over the real server, on a pseudo-terminal served by the device simulator:
// connect, load the built test map from the program's Devices folder, read command 13.

#include <gtest/gtest.h>

#include <string>

#include "SimulatedLineFixture.h"
#include "device/CHartDevice.h"
#include "io/CHartIoLink.h"

namespace kv::devframework::test {
namespace {

// A packed-ASCII text without the blanks that pad it to its field.
std::string Text(CHartVariableMap* variables, const char* name) {
    std::string text = variables->FindVariableByName(name, true)->AsString(nullptr);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

class HartDeviceEndToEndTest : public SimulatedLineTest {
protected:
    void SetUp() override {
        m_state = kv::hartsim::DefaultDevice(0);
        m_state.coldStart = false;
        m_state.tag = "PT-4711";
        m_state.descriptor = "INLET PRESSURE";
        m_state.date = {13, 12, 126};
        m_line.AddDevice(m_state);
        ASSERT_NO_FATAL_FAILURE(StartLine());
    }

    kv::hartsim::DeviceState m_state;
};

TEST_F(HartDeviceEndToEndTest, ConnectsLoadsTheTestMapAndReadsCommand13) {
    CHartDevice* device = CHartDevice::GetInstance(true);
    device->SetIoLink(new CHartIoLink());
    std::int16_t error = -1;
    std::int16_t status = -1;
    ASSERT_EQ(device->Connect(&error, &status, true), S_OK);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(device->GetManufacturerId(), m_state.manufacturerId);
    EXPECT_EQ(device->GetDeviceType(), m_state.deviceType);

    ASSERT_EQ(device->LoadCmdMapFor(device->GetManufacturerId(), device->GetDeviceType(), 0, true),
              0)
        << (m_notifier.Boxes().empty() ? "" : m_notifier.Boxes()[0].text);
    EXPECT_NE(device->GetCmdMap("Kv6011", false), nullptr);
    device->UpdateIdentityVariables();
    CHartVariableMap* variables = device->GetCurrentVariableMap();
    EXPECT_EQ(variables->FindVariableByName("DeviceID", true)->Value(std::uint32_t{}),
              m_state.deviceId);

    CmdCtrlBlock block(true, 1, 1);
    ASSERT_TRUE(device->SendHartCmd(13, &block, -1));
    EXPECT_EQ(Text(variables, "Tag"), "PT-4711");
    EXPECT_EQ(Text(variables, "Descriptor"), "INLET PRESSURE");
    std::uint8_t date[3] = {};
    variables->FindVariableByName("Date", true)->GetValueAt(date, 0, 3);
    EXPECT_EQ(date[0], 13);
    EXPECT_EQ(date[1], 12);
    EXPECT_EQ(date[2], 126);
    EXPECT_EQ(variables->FindVariableByName("HartCmdStatus", true)->Value(std::uint8_t{}), 0);

    // A canned command of the test map copies the tag into its own variable.
    device->SendCannedCmd("Identify", &block);
    EXPECT_EQ(Text(variables, "ReadTag"), "PT-4711");
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

}  // namespace
}  // namespace kv::devframework::test
