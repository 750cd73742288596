// Table-driven commands on a simulated line: the server builds each request from the bound
// variables, the simulator answers, and the reply lands in the variables.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "BindingReset.h"
#include "HexBytes.h"
#include "ShortCommand15.h"
#include "SimLine.h"
#include "kv/hartsim/SimDevice.h"
#include "server/BlockStatus.h"
#include "tables/DeviceTables.h"

namespace kv::hartio::test {
namespace {

class TableCommandsTest : public SimLineTest {
protected:
    // Starts the line and reads the device's identity, as the applications do first: requests
    // other than command 0 go to the device's long address.
    void StartConnected() {
        StartLine();
        std::int16_t error = -9;
        std::int16_t status = 0;
        ASSERT_EQ(m_server->Connect(&error, &status), S_OK);
        ASSERT_EQ(error, 0);
    }

    // A waiting block that shows no failure box.
    static CmdCtrlBlock WaitingBlock() { return CmdCtrlBlock(1, 0); }

    // The request frames the simulator received, from their delimiter on, as hex.
    std::string LastRequest() const {
        const auto requests = Received();
        if (requests.empty()) {
            return "";
        }
        const auto& frame = requests.back();
        std::size_t i = 0;
        while (i < frame.size() && frame[i] == 0xFF) {
            ++i;
        }
        return ToHex(std::span(frame).subspan(i));
    }

    BindingReset m_reset;
};

TEST_F(TableCommandsTest, Command0FillsTheIdentity) {
    m_line.AddDevice(Device());
    StartLine();
    ASSERT_EQ(m_server->SetDeviceType(0, 1, 0, 0), S_OK);
    std::uint8_t mfg = 0;
    std::uint8_t type = 0;
    std::uint8_t revision = 0;
    std::int32_t id = 0;
    ASSERT_EQ(m_server->SetParamAddress("MfgID", &mfg, sizeof mfg), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("DeviceType", &type, sizeof type), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("CmdRev", &revision, sizeof revision), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("DeviceID", &id, sizeof id), S_OK);
    CmdCtrlBlock block = WaitingBlock();
    ASSERT_EQ(m_server->HartCmd(0, &block), S_OK);
    EXPECT_EQ(block.m_Status, 1);
    EXPECT_EQ(block.m_RspWord & 0xFF00, 0);
    EXPECT_EQ(mfg, 0x60);
    EXPECT_EQ(type, 0x11);
    EXPECT_EQ(revision, kv::hartsim::kHighestUniversalRevision);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(LastRequest(), "02 00 00 00 02");
}

TEST_F(TableCommandsTest, Command13FillsTagDescriptorAndDate) {
    kv::hartsim::DeviceState device = Device();
    device.tag = "FT-101";
    device.descriptor = "FEED FLOW";
    m_line.AddDevice(device);
    StartConnected();
    ASSERT_EQ(m_server->SetDeviceType(0, 1, 0, 0), S_OK);
    std::array<char, 9> tag{};
    std::array<char, 17> descriptor{};
    std::array<std::uint8_t, 3> date{0xEE, 0xEE, 0xEE};
    ASSERT_EQ(m_server->SetParamAddress("Tag", tag.data(), tag.size()), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("Descriptor", descriptor.data(), descriptor.size()), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("Date", date.data(), date.size()), S_OK);
    CmdCtrlBlock block = WaitingBlock();
    ASSERT_EQ(m_server->HartCmd(13, &block), S_OK);
    EXPECT_EQ(block.m_Status, 1);
    EXPECT_EQ(std::string(tag.data()), "FT-101  ");
    EXPECT_EQ(std::string(descriptor.data()), "FEED FLOW       ");
    EXPECT_EQ(date[0], device.date.day);
    EXPECT_EQ(date[1], device.date.month);
    EXPECT_EQ(date[2], device.date.yearSince1900);
}

TEST_F(TableCommandsTest, Command3FillsTheDynamicVariables) {
    m_line.AddDevice(Device());
    StartConnected();
    ASSERT_EQ(m_server->SetDeviceType(0, 1, 0, 0), S_OK);
    float current = 0;
    std::uint8_t pvUnits = 0;
    float pv = 0;
    std::uint8_t svUnits = 0;
    float sv = 0;
    ASSERT_EQ(m_server->SetParamAddress("Sig", &current, sizeof current), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("PUnits", &pvUnits, sizeof pvUnits), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("PVar", &pv, sizeof pv), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("SUnits", &svUnits, sizeof svUnits), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("SVar", &sv, sizeof sv), S_OK);
    CmdCtrlBlock block = WaitingBlock();
    ASSERT_EQ(m_server->HartCmd(3, &block), S_OK);
    EXPECT_EQ(block.m_Status, 1);
    EXPECT_FLOAT_EQ(current, 12.0F);
    EXPECT_EQ(pvUnits, kv::hartsim::kUnitKilopascal);
    EXPECT_FLOAT_EQ(pv, 50.0F);
    EXPECT_EQ(svUnits, kv::hartsim::kUnitDegreeCelsius);
    EXPECT_FLOAT_EQ(sv, 21.5F);
}

TEST_F(TableCommandsTest, WithoutWaitingTheReplyLandsLater) {
    m_line.AddDevice(Device());
    StartConnected();
    ASSERT_EQ(m_server->SetDeviceType(0, 1, 0, 0), S_OK);
    std::uint8_t pvUnits = 0;
    float pv = 0;
    ASSERT_EQ(m_server->SetParamAddress("PUnits", &pvUnits, sizeof pvUnits), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("PVar", &pv, sizeof pv), S_OK);
    CmdCtrlBlock block(0, 0);
    ASSERT_EQ(m_server->HartCmd(1, &block), S_OK);
    EXPECT_NE(kv::hartio::PolledStatus(block), -2);
    ASSERT_TRUE(Eventually([&block] { return kv::hartio::PolledStatus(block) != 0; }));
    EXPECT_EQ(block.m_Status, 1);
    EXPECT_FLOAT_EQ(pv, 50.0F);
}

TEST_F(TableCommandsTest, WithoutWaitingAGoneLineEndsEachRequestUnanswered) {
    m_line.AddDevice(Device());
    StartConnected();
    ASSERT_EQ(m_server->SetDeviceType(0, 1, 0, 0), S_OK);
    std::uint8_t pvUnits = 0;
    float pv = 0;
    ASSERT_EQ(m_server->SetParamAddress("PUnits", &pvUnits, sizeof pvUnits), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("PVar", &pv, sizeof pv), S_OK);
    m_serial->Stop();
    // Each poll of a program that goes on polling must end, neither left pending for ever nor
    // refused because an earlier one still is.
    for (int poll = 0; poll < 3; ++poll) {
        CmdCtrlBlock block(0, 0);
        ASSERT_EQ(m_server->HartCmd(1, &block), S_OK);
        ASSERT_TRUE(Eventually([&block] { return kv::hartio::PolledStatus(block) != 0; }))
            << "poll " << poll;
        EXPECT_EQ(block.m_Status, kStatusNoReply) << "poll " << poll;
    }
}

TEST_F(TableCommandsTest, ARequestThatCannotBeBuiltIsNeverSent) {
    m_line.AddDevice(Device());
    StartConnected();
    ASSERT_EQ(m_server->SetDeviceType(0, 1, 0, 0), S_OK);
    CmdCtrlBlock undefined = WaitingBlock();
    ASSERT_EQ(m_server->HartCmd(99, &undefined), S_OK);
    CmdCtrlBlock unbound = WaitingBlock();
    ASSERT_EQ(m_server->HartCmd(6, &unbound), S_OK);
    EXPECT_EQ(undefined.m_Status, -3);
    EXPECT_EQ(unbound.m_Status, -3);
    EXPECT_EQ(Received().size(), 1U);  // the Connect
}

TEST_F(TableCommandsTest, Revision6ConnectSelectsTheHart6Table) {
    kv::hartsim::DeviceState device = Device();
    device.universalRevision = 6;
    m_line.AddDevice(device);
    StartLine();
    ASSERT_EQ(m_server->SetDeviceType(202, 1, 0, 0), S_OK);
    EXPECT_EQ(TableName(m_server->Tables().Selection().command), "G5");
    std::int16_t error = -9;
    std::int16_t status = 0;
    ASSERT_EQ(m_server->Connect(&error, &status), S_OK);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(m_server->SetDeviceType(202, 1, 0, 0), S_OK);
    EXPECT_EQ(TableName(m_server->Tables().Selection().command), "G6");
    int type = 0;
    ASSERT_EQ(m_server->CommandType(6, &type), S_OK);
    EXPECT_EQ(type, 1);
}

// A reply shorter than the command's table row is no failure: the values it carries are stored,
// the ones it leaves out keep their value, and the command counts as answered (1). A revision 6
// table expects command 15 to end with the PV's analog channel, which a revision 5 device does
// not send. The same holds over HART-IP (CKVHartIOHartIpTest).
TEST_F(TableCommandsTest, AReplyShorterThanTheTableRowIsAnsweredAndLeavesTheRest) {
    kv::hartsim::DeviceState device = Device();
    device.universalRevision = 6;
    device.writeProtected = true;
    m_line.AddDevice(device);
    StartConnected();
    ASSERT_EQ(m_server->SetDeviceType(202, 1, 0, 0), S_OK);
    ASSERT_EQ(TableName(m_server->Tables().Selection().command), "G6");
    m_line.EditDevice(0, [](kv::hartsim::SimDevice& d) { d.State().universalRevision = 5; });
    ShortCommand15 values;
    values.Bind(*m_server);
    CmdCtrlBlock block = WaitingBlock();
    ASSERT_EQ(m_server->HartCmd(15, &block), S_OK);
    values.ExpectAnswered(block);
}

TEST_F(TableCommandsTest, BlockReadSendsTheParameterAndItsByteCount) {
    m_line.AddDevice(Device());
    StartConnected();
    ASSERT_EQ(m_server->SetRetryCount(1), S_OK);
    ASSERT_EQ(m_server->SetDeviceType(201, 1, 2, 4), S_OK);
    float smooth = 0;
    std::uint8_t count = 0;
    std::uint32_t deadband = 0;
    ASSERT_EQ(m_server->SetParamAddress("SmoothTime", &smooth, sizeof smooth), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("ValidationCount", &count, sizeof count), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("Deadband", &deadband, sizeof deadband), S_OK);
    CmdCtrlBlock block = WaitingBlock();
    ASSERT_EQ(m_server->HartCmd128(128, 4, &block), S_OK);
    // Long address: the delimiter, five address bytes, then command 128 with its two data bytes.
    EXPECT_EQ(LastRequest().substr(0, 3), "82 ");
    EXPECT_EQ(LastRequest().substr(18, 11), "80 02 04 09");
}

}  // namespace
}  // namespace kv::hartio::test
