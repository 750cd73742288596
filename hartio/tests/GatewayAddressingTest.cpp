// Gateway addressing on the serial line: SetWHGatewayAddress and SetWHCommand route a request to
// the gateway itself (device level 0) or, wrapped in command 134, to a device behind it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaseNames.h"
#include "HexBytes.h"
#include "SimLine.h"
#include "kv/hartsim/Gateway.h"

namespace kv::hartio::test {
namespace gateway_addressing_test {

using kv::hartio::test::PrintTo;

// The valve built in the test must carry the same identity as kDeviceAddress: manufacturerId 0x26,
// deviceType 0x33 and deviceId 0x42.
const std::uint8_t kGatewayAddress[5] = {0x20, 0x7F, 0x00, 0x00, 0x01};
const std::uint8_t kDeviceAddress[5] = {0x26, 0x33, 0x00, 0x00, 0x42};

// One request and the reply data that shows who answered it. A null tag makes the test check
// deviceType instead, so a row has to set the one it is checked by; the other is ignored.
struct Routed {
    const char* name;
    std::uint8_t level;
    std::uint8_t command;
    const char* request;  // from the delimiter on, without checksum and trailing byte
    int deviceType;       // command 0
    const char* tag;      // command 13
};

// In a wrapped request the byte after 86 counts the card, the channel, one more byte and the whole
// inner frame with its own checksum. For DeviceCommand13 that is 3 + 9 = 12, or 0C, and the inner
// bytes from 82 to 00 XOR to D8.
const std::vector<Routed> kRoutes{
    {"GatewayItselfCommand13", 0, 13, "82 20 7F 00 00 01 0D 00", 0, "GATEWAY "},
    {"DeviceCommand0", 1, 0, "82 20 7F 00 00 01 86 08 00 02 05 02 00 00 00 02", 0x33, nullptr},
    {"DeviceCommand13", 1, 13, "82 20 7F 00 00 01 86 0C 00 02 05 82 26 33 00 00 42 0D 00 D8", 0,
     "VALVE   "},
};

class SerialGatewayTest : public SimLineTest, public ::testing::WithParamInterface<Routed> {};

TEST_P(SerialGatewayTest, TheDeviceLevelChoosesTheRoute) {
    const Routed& c = GetParam();
    kv::hartsim::GatewayOptions immediate;
    immediate.responseDelay = std::chrono::milliseconds{0};
    kv::hartsim::Gateway gateway(immediate);
    kv::hartsim::DeviceState gatewayState = Device(0);
    gatewayState.deviceType = 0x7F;
    gatewayState.tag = "GATEWAY";
    gateway.Install(m_line, m_line.AddDevice(gatewayState));
    kv::hartsim::DeviceState valve = Device(0);
    valve.manufacturerId = 0x26;
    valve.deviceType = 0x33;
    valve.deviceId = 0x42;
    valve.tag = "VALVE";
    // The pair {0, 2} has to agree with the 0 and 2 given to SetWHGatewayAddress below; they
    // appear as 00 02 in the wrapped requests.
    gateway.AddSubDevice({0, 2}, valve);
    StartLine();
    ASSERT_EQ(m_server->Mux(1), S_OK);
    // With requests to the device, the long address is the device's own.
    ASSERT_EQ(m_server->SetLongAddress(5, kDeviceAddress), S_OK);
    ASSERT_EQ(m_server->SetWHGatewayAddress(0, 2, kGatewayAddress), S_OK);
    ASSERT_EQ(m_server->SetWHCommand(c.level), S_OK);
    std::int16_t numberBytes = 0;
    // The checks below do not accept -99, so a result that SendCommand leaves unwritten fails the
    // test.
    std::int16_t error = -99;
    std::int16_t status = -99;
    m_server->BuildCommand(c.command);
    ASSERT_EQ(m_server->SendCommand(&numberBytes, &error, &status), S_OK);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(status, 0);
    if (c.tag) {
        std::string tag;
        m_server->GetAscii(8, &tag);
        EXPECT_EQ(tag, c.tag);
    } else {
        std::uint8_t identity[3] = {};
        m_server->GetArrayC(3, identity);
        EXPECT_EQ(identity[2], c.deviceType);
    }
    const auto requests = Received();
    ASSERT_FALSE(requests.empty());
    // The number of leading FF bytes is left open. The bound on i keeps a request of nothing but
    // FF from being read past its end.
    std::size_t i = 0;
    while (i < requests[0].size() && requests[0][i] == 0xFF) {
        ++i;
    }
    // Searching back from position 0 can match at the start only, so this is a prefix test.
    EXPECT_EQ(ToHex(std::span(requests[0]).subspan(i)).rfind(c.request, 0), 0u)
        << ToHex(requests[0]);
}

INSTANTIATE_TEST_SUITE_P(Routes, SerialGatewayTest, ::testing::ValuesIn(kRoutes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace gateway_addressing_test
}  // namespace kv::hartio::test
