// The program's multiplexer connections: the framework's factory with the SoftMux on the
// MTL-AMS connection, and the P+F family's connect as the start-up uses it.
#include <gtest/gtest.h>

#include <typeinfo>

#include "MuxServerFixture.h"
#include "connections/CElconMuxConnection.h"
#include "connections/CMTLMuxConnection.h"
#include "connections/CreateMuxHandler.h"
#include "startup/Jvp2Startup.h"

namespace kv::jvp2::jvp2_mux_handler_test {
namespace {

using kv::devframework::test::MuxServerFixture;

// Checks which connection class a numeric mux type produces, and which server calls one connect
// makes. The handlers under test talk to the fixture's server, which logs calls as text in order,
// so a test compares that log with the expected one. For the connect, a hook on HART command 129
// plays the reply by filling the shared packet, and the long address is then taken from there.
class Jvp2MuxHandlerTest : public MuxServerFixture {};

TEST_F(Jvp2MuxHandlerTest, EachTypeGetsTheProgramsHandlerClass) {
    struct Row {
        int type;
        const std::type_info& made;
    };
    const Row rows[] = {
        {0, typeid(CMTLMuxConnection)},    {1, typeid(CMTLAmsMuxConnection)},
        {2, typeid(CPFMuxConnection)},     {3, typeid(CElconMuxConnection)},
        {4, typeid(CElconMuxConnection)},  {5, typeid(CMTLAmsMuxConnection)},
        {6, typeid(CMTLAmsMuxConnection)}, {7, typeid(CMTLAmsMuxConnection)},
    };
    // The typeid comparison is exact, so a class derived from the expected one fails the row too.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        const auto handler = CreateJvp2MuxHandler(row.type);
        ASSERT_NE(handler, nullptr);
        EXPECT_EQ(typeid(*handler), row.made);
    }
    // An explicit type must be settled without asking the server; only -1 below may cost a
    // GetMuxType call.
    EXPECT_TRUE(Server().calls.empty());
    // -1: the type the server holds, mapped the same way.
    Server().muxType = 5;
    const auto held = CreateJvp2MuxHandler(-1);
    EXPECT_EQ(Server().calls, (std::vector<std::string>{"GetMuxType"}));
    EXPECT_EQ(typeid(*held), typeid(CMTLAmsMuxConnection));
}

TEST_F(Jvp2MuxHandlerTest, ThePfConnectTakesTheLongAddressFromPacketBytes7To11) {
    struct Row {
        const char* name;
        int type;
        int status;  // of the channel status command
        std::int16_t error;
    };
    const Row rows[] = {
        {"P+F 2700-G", 2, 1, 0},
        {"SoftMux", 5, 1, 0},
        {"Elcon", 3, 1, 0},
        {"no reply to the channel status", 5, -3, -3},
        {"nothing completed", 2, 0, -4},
    };
    // The outcome follows the channel status: 1 gives error 0, a negative status such as -3 is
    // passed on as the error, and 0 becomes -4.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The whole call log is compared for each row, so it has to start without calls from the
        // row before.
        Fresh();
        Server().onHartCmd[129] = [&row](CmdCtrlBlock& block) {
            auto& p = kv::devframework::SharedMuxParameters();
            EXPECT_EQ(p.ChannelNum, 6) << "the loop";
            block.m_Status = row.status;
            block.m_RspWord = 0;
            p.Packet = {};
            p.Packet[0] = 11;
            const std::uint8_t data[] = {9, 9, 9, 9, 0x65, 0xC9, 0x00, 0xC9, 0x01};
            // The nine bytes land at packet indexes 3 to 11, so the four 9s fill 3 to 6 and the
            // address 65 C9 00 C9 01 sits at 7 to 11. An offset wrong by one would pull in a 9 or
            // lose the 01.
            std::copy(std::begin(data), std::end(data), p.Packet.begin() + 3);
        };
        const auto handler = CreateJvp2MuxHandler(row.type);
        // 77 is none of the expected results, so a connect that leaves the error unwritten fails.
        std::int16_t error = 77;
        std::int16_t status = 0;
        handler->ConnectDevice(4, 5, 6, 3, &error, &status);
        EXPECT_EQ(error, row.error);
        std::vector<std::string> expected{"SetMuxAddress(4,5,6)", "MuxCommand(1)",
                                          "SetPFPassThrough(0)",  "HartCmd(106)",
                                          "Connect",              "HartCmd(0)",
                                          "HartCmd(129)",         "MuxCommand(0)",
                                          "SetPFPassThrough(1)"};
        // A failed status must not store an address, yet the two closing calls, MuxCommand(0) and
        // SetPFPassThrough(1), are expected in either case.
        if (row.error == 0) {
            expected.push_back("SetLongAddress(65C900C901)");
        }
        EXPECT_EQ(Server().calls, expected);
        EXPECT_EQ(Server().muxCommand, 0);
        EXPECT_EQ(Server().passThrough, 1);
    }
}

}  // namespace
}  // namespace kv::jvp2::jvp2_mux_handler_test
