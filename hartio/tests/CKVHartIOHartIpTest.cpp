// The server object in HART-IP mode: its IO thread against hartsim's HART-IP server (the device
// itself, and a gateway with an adapter and a device behind it) and against a scripted server.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BindingReset.h"
#include "CaseNames.h"
#include "HartIpPeer.h"
#include "HexBytes.h"
#include "ShortCommand15.h"
#include "ServerFixture.h"
#include "kv/hartsim/Gateway.h"
#include "kv/hartsim/HartIpServer.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/platform/DebugOutput.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/TestClocks.h"
#include "server/CKVHartIO.h"
#include "transports/CHartIpClient.h"
#include "transports/HartIpLog.h"

namespace kv::hartio::test {
namespace kv_hart_io_hart_ip_test {

const std::uint8_t kGatewayAddress[5] = {0x20, 0x7F, 0x00, 0x00, 0x01};
const std::uint8_t kAdapterAddress[5] = {0x20, 0x22, 0x00, 0x00, 0x02};
const std::uint8_t kDeviceAddress[5] = {0x26, 0x33, 0x00, 0x00, 0x42};
constexpr std::uint8_t kGatewayChannel = 1;
constexpr std::uint8_t kAdapterChannel = 3;

kv::hartsim::DeviceState Device(std::uint8_t manufacturer, std::uint8_t type, std::uint32_t id,
                                const char* tag) {
    kv::hartsim::DeviceState state = kv::hartsim::DefaultDevice(0);
    state.manufacturerId = manufacturer;
    state.deviceType = type;
    state.deviceId = id;
    state.tag = tag;
    state.coldStart = false;
    return state;
}

struct Exchange {
    std::int16_t numberBytes = 0;
    std::int16_t error = 0;
    std::int16_t status = 0;
};

Exchange SendUnchecked(CKVHartIO& server, std::uint8_t command) {
    Exchange out;
    (void)server.BuildCommand(command);
    (void)server.SendCommand(&out.numberBytes, &out.error, &out.status);
    return out;
}

// Manufacturer and device type of a command 0 reply just checked.
std::pair<int, int> Identity(CKVHartIO& server) {
    std::uint8_t expansion = 0;
    std::uint8_t manufacturer = 0;
    std::uint8_t type = 0;
    server.GetChar(&expansion);
    server.GetChar(&manufacturer);
    server.GetChar(&type);
    return {manufacturer, type};
}

std::string Tag(CKVHartIO& server) {
    std::string tag;
    server.GetAscii(8, &tag);
    return tag;
}

// The gateway (the HART-IP device) with an adapter on card 0, channel 1, and a device behind the
// adapter on its card 0, channel 3. Everybody answers at once.
class HartsimGateway {
public:
    explicit HartsimGateway(kv::hartsim::HartIpSessionLimits limits = {})
        : m_gateway(Immediate()), m_server(m_line, kv::hartsim::HartIpServerOptions{0, limits, {}}) {
        m_gatewayIndex = m_line.AddDevice(Device(0x60, 0x7F, 1, "GATEWAY"));
        m_gateway.Install(m_line, m_gatewayIndex);
        kv::hartsim::Gateway& adapter = m_gateway.AddAdapter(
            {0, kGatewayChannel}, Device(0x60, 0x22, 2, "ADAPTER"), Immediate());
        adapter.AddSubDevice({0, kAdapterChannel}, Device(0x26, 0x33, 0x42, "VALVE"));
        m_server.Start();
    }
    std::uint16_t Port() const { return m_server.Port(); }
    // Faults for the gateway's own answers (see LineSimulator::ScriptFaults).
    void Script(const std::vector<kv::hartsim::Fault>& faults) { m_line.ScriptFaults(0, faults); }
    std::size_t Sessions() const { return m_server.SessionCount(); }
    bool Answering() const { return m_server.Answering(); }
    void IgnoreDatagrams(std::size_t n) { m_server.IgnoreDatagrams(n); }
    void EditGateway(const std::function<void(kv::hartsim::SimDevice&)>& edit) {
        m_line.EditDevice(m_gatewayIndex, edit);
    }
    // The HART-IP device restarting: its server forgets every session and serves again.
    void Restart() { m_server.Restart(); }
    // From now on, the commands of the requests that reach the line, in order.
    void RecordCommands() {
        m_line.SetLogSink([this](const kv::hartsim::FrameLogEntry& entry) {
            // A request frame as received: delimiter, address, command (no preambles here).
            if (entry.direction != kv::hartsim::Direction::Received || entry.bytes.empty()) {
                return;
            }
            std::size_t at = 0;
            while (at < entry.bytes.size() && entry.bytes[at] == 0xFF) {
                ++at;
            }
            const std::size_t command = at + ((entry.bytes[at] & 0x80) != 0 ? 6 : 2);
            if (command < entry.bytes.size()) {
                std::lock_guard guard(m_commandsMutex);
                m_commands.push_back(entry.bytes[command]);
            }
        });
    }
    std::vector<int> Commands() const {
        std::lock_guard guard(m_commandsMutex);
        return m_commands;
    }

private:
    static kv::hartsim::GatewayOptions Immediate() {
        kv::hartsim::GatewayOptions options;
        options.responseDelay = std::chrono::milliseconds{0};
        return options;
    }

    mutable std::mutex m_commandsMutex;  // guards m_commands
    std::vector<int> m_commands;
    kv::hartsim::Gateway m_gateway;  // outlives the line
    std::size_t m_gatewayIndex = 0;
    kv::hartsim::LineSimulator m_line{kv::hartsim::LineOptions{0, 1}};
    kv::hartsim::HartIpServer m_server;
};

class HartIpModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_server = MakeServer();
        ASSERT_TRUE(m_server);
        ASSERT_EQ(m_server->Initialize(), S_OK);
    }
    void StartGatewaySession() {
        ASSERT_EQ(m_server->SetHartIPMode(kLoopback, m_hartsim.Port()), S_OK);
        ASSERT_EQ(m_server->SetWHGatewayAddress(0, kGatewayChannel, kGatewayAddress), S_OK);
        ASSERT_EQ(m_server->SetWHAdpterAddress(0, kAdapterChannel, kAdapterAddress), S_OK);
    }
    // The session, then Connect at device level 0: the gateway itself is identified.
    void ConnectToTheGateway() {
        StartGatewaySession();
        ASSERT_EQ(m_server->SetWHCommand(0), S_OK);
        std::int16_t error = -1;
        std::int16_t status = -1;
        ASSERT_EQ(m_server->Connect(&error, &status), S_OK);
        ASSERT_EQ(error, 0);
    }

    HartsimGateway m_hartsim;
    KvComPtr<CKVHartIO> m_server;
};

TEST_F(HartIpModeTest, SelectingTheModeBringsTheSessionUp) {
    ASSERT_EQ(m_server->SetHartIPMode(kLoopback, m_hartsim.Port()), S_OK);
    EXPECT_TRUE(m_server->IsHartIpMode());
    EXPECT_TRUE(m_server->IsHartIpConnected());
    EXPECT_TRUE(m_server->Addressing().mux);
    EXPECT_EQ(m_hartsim.Sessions(), 1u);
}

// Long frames at device level 0 go to the address Connect learnt or SetLongAddress set, whether
// or not the program called SetWHCommand(0) first.
TEST_F(HartIpModeTest, Level0LongFramesUseTheLearntAddressWithoutSetWHCommand) {
    ASSERT_EQ(m_server->SetHartIPMode(kLoopback, m_hartsim.Port()), S_OK);
    std::int16_t error = -1;
    std::int16_t status = -1;
    ASSERT_EQ(m_server->Connect(&error, &status), S_OK);
    ASSERT_EQ(error, 0);
    Exchange out = SendUnchecked(*m_server, 13);
    ASSERT_EQ(out.error, 0);
    EXPECT_EQ(Tag(*m_server), "GATEWAY ");
    const std::uint8_t nobody[5] = {0x20, 0x01, 0x02, 0x03, 0x04};
    ASSERT_EQ(m_server->SetLongAddress(5, nobody), S_OK);
    m_server->SetRetryCount(1);
    EXPECT_NE(SendUnchecked(*m_server, 13).error, 0);  // nobody has that address: no answer
    ASSERT_EQ(m_server->SetLongAddress(5, kGatewayAddress), S_OK);
    out = SendUnchecked(*m_server, 13);
    ASSERT_EQ(out.error, 0);
    EXPECT_EQ(Tag(*m_server), "GATEWAY ");
}

// The HART-IP device's own error reply (byte count 2) is its response code and status, for raw
// and table-driven requests alike; the request is tried again as on the serial line.
TEST_F(HartIpModeTest, ADeviceErrorReplyIsItsResponseCodeNotARefusal) {
    BindingReset reset;
    ASSERT_EQ(m_server->SetHartIPMode(kLoopback, m_hartsim.Port()), S_OK);
    ASSERT_EQ(m_server->SetDeviceType(0, 1, 0, 0), S_OK);
    std::int16_t error = -1;
    std::int16_t status = -1;
    ASSERT_EQ(m_server->Connect(&error, &status), S_OK);
    ASSERT_EQ(error, 0);
    m_hartsim.Script({kv::hartsim::Fault{kv::hartsim::FaultKind::Busy},
                      kv::hartsim::Fault{kv::hartsim::FaultKind::Busy},
                      kv::hartsim::Fault{kv::hartsim::FaultKind::Busy}});
    const Exchange busy = SendUnchecked(*m_server, 13);
    EXPECT_EQ(busy.error, 0);
    EXPECT_EQ(busy.status & 0xFF00, 0x2000);
    m_hartsim.Script({kv::hartsim::Fault{kv::hartsim::FaultKind::ResponseCode, 64, 0},
                      kv::hartsim::Fault{kv::hartsim::FaultKind::ResponseCode, 64, 0},
                      kv::hartsim::Fault{kv::hartsim::FaultKind::ResponseCode, 64, 0}});
    CmdCtrlBlock block(1, 0);
    ASSERT_EQ(m_server->HartCmd(13, &block), S_OK);
    EXPECT_EQ(block.m_RspWord & 0xFFFF, 0x4000);
    EXPECT_NE(block.m_Status, -9);  // not the multiplexer's "Command not Implemented"
}

// The event log switch reaches a session that is already open: its messages go to the HART-IP
// log file from then on.
TEST_F(HartIpModeTest, SwitchingTheEventLogOnReachesTheOpenSession) {
    ASSERT_EQ(m_server->SetHartIPMode(kLoopback, m_hartsim.Port()), S_OK);
    ASSERT_EQ(m_server->SetEventLog(1), S_OK);
    // Command 0 with a data pattern of this test only, so the line found is this test's.
    (void)m_server->BuildCommand(0);
    for (const std::uint8_t b : {0x5A, 0xC3, 0x3C, 0xA5}) {
        (void)m_server->AddChar(b);
    }
    m_server->SetRetryCount(1);
    std::int16_t numberBytes = 0;
    std::int16_t error = 0;
    std::int16_t status = 0;
    (void)m_server->SendCommand(&numberBytes, &error, &status);
    ASSERT_EQ(m_server->SetEventLog(0), S_OK);
    std::ifstream in{std::string(HartIpLog::kFileName)};
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find(" 02 00 00 04 5A C3 3C A5"), std::string::npos) << text.str();
}

TEST_F(HartIpModeTest, ConnectAtLevel0IdentifiesTheGatewayAndLongFramesReachIt) {
    ConnectToTheGateway();
    EXPECT_EQ(m_server->Addressing().muxAddress[1], 0x7F);
    const Exchange out = SendUnchecked(*m_server, 13);
    ASSERT_EQ(out.error, 0);
    EXPECT_EQ(Tag(*m_server), "GATEWAY ");
}

struct LevelCase {
    const char* name;
    std::uint8_t level;
    std::uint8_t command;
    int manufacturer;  // command 0
    int type;
    const char* tag;  // command 13
};

const std::vector<LevelCase> kLevels{
    {"AdapterCommand0", 1, 0, 0x60, 0x22, nullptr},
    {"AdapterCommand13", 1, 13, 0, 0, "ADAPTER "},
    {"DeviceCommand0", 2, 0, 0x26, 0x33, nullptr},
    {"DeviceCommand13", 2, 13, 0, 0, "VALVE   "},
};

class HartIpLevelTest : public HartIpModeTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(HartIpLevelTest, TheRequestReachesTheSubDeviceOfTheLevel) {
    const LevelCase& c = GetParam();
    StartGatewaySession();
    ASSERT_EQ(m_server->SetWHCommand(c.level), S_OK);
    ASSERT_FALSE(m_server->Addressing().muxCommand);
    ASSERT_EQ(m_server->SetLongAddress(5, kDeviceAddress), S_OK);
    const Exchange out = SendUnchecked(*m_server, c.command);
    ASSERT_EQ(out.error, 0);
    EXPECT_EQ(out.status, 0);
    if (c.tag) {
        EXPECT_EQ(Tag(*m_server), c.tag);
    } else {
        EXPECT_EQ(Identity(*m_server), std::make_pair(c.manufacturer, c.type));
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, HartIpLevelTest, ::testing::ValuesIn(kLevels),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HartIpModeTest, ATableDrivenCommandFillsTheVariablesFromTheDeviceBehindTheAdapter) {
    BindingReset reset;
    StartGatewaySession();
    ASSERT_EQ(m_server->SetWHCommand(2), S_OK);
    ASSERT_EQ(m_server->SetLongAddress(5, kDeviceAddress), S_OK);
    ASSERT_EQ(m_server->SetDeviceType(0, 1, 0, 0), S_OK);
    std::array<char, 9> tag{};
    ASSERT_EQ(m_server->SetParamAddress("Tag", tag.data(), tag.size()), S_OK);
    CmdCtrlBlock block(1, 0);
    ASSERT_EQ(m_server->HartCmd(13, &block), S_OK);
    EXPECT_EQ(block.m_Status, 1);
    EXPECT_EQ(block.m_RspWord & 0xFFFF, 0);
    EXPECT_EQ(std::string(tag.data()), "VALVE   ");
}

// As on the serial line: a reply shorter than the command's table row stores what it carries,
// leaves the rest and counts as answered (1). The gateway answers command 15 as a revision 5
// device, without the PV's analog channel that the revision 6 and 7 table expects.
TEST_F(HartIpModeTest, ATableDrivenReplyShorterThanTheTableRowIsAnsweredAndLeavesTheRest) {
    BindingReset reset;
    ConnectToTheGateway();
    ASSERT_EQ(m_server->SetDeviceType(202, 1, 0, 0), S_OK);
    m_hartsim.EditGateway([](kv::hartsim::SimDevice& d) {
        d.State().universalRevision = 5;
        d.State().writeProtected = true;
    });
    ShortCommand15 values;
    values.Bind(*m_server);
    CmdCtrlBlock block(1, 0);
    ASSERT_EQ(m_server->HartCmd(15, &block), S_OK);
    values.ExpectAnswered(block);
}

TEST_F(HartIpModeTest, CloseEndsTheSessionAndTheMode) {
    ASSERT_EQ(m_server->SetHartIPMode(kLoopback, m_hartsim.Port()), S_OK);
    EXPECT_EQ(m_server->CloseIPConnection(), S_OK);
    EXPECT_FALSE(m_server->IsHartIpMode());
    EXPECT_FALSE(m_server->IsHartIpConnected());
    EXPECT_EQ(m_hartsim.Sessions(), 0u);
    EXPECT_EQ(m_server->StartIPConnection(), S_FALSE);  // no client any more
}

TEST_F(HartIpModeTest, ReleasingTheServerClosesTheSession) {
    ASSERT_EQ(m_server->SetHartIPMode(kLoopback, m_hartsim.Port()), S_OK);
    ASSERT_EQ(m_hartsim.Sessions(), 1u);
    m_server.Reset();
    EXPECT_EQ(m_hartsim.Sessions(), 0u);
}

TEST_F(HartIpModeTest, TheAdapterSettingsAreStored) {
    ASSERT_EQ(m_server->SetWHAdpterAddress(4, 5, kAdapterAddress), S_OK);
    EXPECT_EQ(m_server->Addressing().adapterCard, 4);
    EXPECT_EQ(m_server->Addressing().adapterChannel, 5);
    EXPECT_EQ(m_server->Addressing().adapterAddress[1], 0x22);
    EXPECT_EQ(m_server->SetWHAdpterAddress(4, 5, nullptr), E_POINTER);
    ASSERT_EQ(m_server->SetAdapterMaster(0), S_OK);
    EXPECT_FALSE(m_server->Addressing().adapterMaster);
    ASSERT_EQ(m_server->SetAdaPassthrough(0), S_OK);
    EXPECT_FALSE(m_server->Addressing().adapterPassThrough);
    ASSERT_EQ(m_server->CarrierCheck(0), S_OK);
    EXPECT_FALSE(m_server->Link().carrierCheck);
    ASSERT_EQ(m_server->SetWHCommand(0), S_OK);
    EXPECT_TRUE(m_server->Addressing().muxCommand);
    ASSERT_EQ(m_server->SetWHCommand(7), S_OK);
    EXPECT_EQ(m_server->Addressing().deviceLevel, 7);
    EXPECT_FALSE(m_server->Addressing().muxCommand);
}

// ------------------------------------------------------------- against a scripted HART-IP server

// The gateway's own answer to command 77 (secondary master): count 2, response code rc.
Datagram GatewayAnswer(std::uint8_t rc) {
    Datagram frame = Hex("86 20 7F 00 00 01 4D 02");
    frame.push_back(rc);
    frame.push_back(0);
    std::uint8_t sum = 0;
    for (std::uint8_t b : frame) {
        sum ^= b;
    }
    frame.push_back(sum);
    return frame;
}

// The adapter's answer to command 13 passed back by the gateway, with the outer checksum.
Datagram PassedBackReply() {
    Datagram frame = Hex("86 20 7F 00 00 01 4D 0E 00 00 00 01 86 A0 22 00 00 02 0D 02 00 00");
    std::uint8_t sum = 0;
    for (std::uint8_t b : frame) {
        sum ^= b;
    }
    frame.push_back(sum);
    return frame;
}

using Spoil = std::function<void(Datagram&)>;

// A server that opens sessions and answers the n-th PDU with pdus[n] (the last one repeats),
// each answer made over by `spoil` when given.
HartIpPeer::Script Scripted(std::vector<Datagram> pdus, Spoil spoil = {}) {
    auto next = std::make_shared<std::size_t>(0);
    return [pdus, next, spoil](const Datagram& request) -> std::vector<Datagram> {
        if (request[2] == 0) {
            return {HartIpAnswer(request, 0, Hex("00 00 01 D4 C0"))};
        }
        if (request[2] != 3) {
            return {HartIpAnswer(request, 0)};
        }
        const Datagram& body = pdus[std::min(*next, pdus.size() - 1)];
        ++*next;
        Datagram answer = HartIpAnswer(request, 0, body);
        if (spoil) {
            spoil(answer);
        }
        return {answer};
    };
}

class ScriptedHartIpTest : public ::testing::Test {
protected:
    void Start(std::vector<Datagram> pdus, Spoil spoil = {}) {
        m_peer = std::make_unique<HartIpPeer>(Scripted(std::move(pdus), std::move(spoil)));
        m_server = MakeServer();
        ASSERT_TRUE(m_server);
        ASSERT_EQ(m_server->Initialize(), S_OK);
        ASSERT_EQ(m_server->SetHartIPMode(kLoopback, m_peer->Port()), S_OK);
        ASSERT_EQ(m_server->SetWHGatewayAddress(0, kGatewayChannel, kGatewayAddress), S_OK);
        ASSERT_EQ(m_server->SetWHAdpterAddress(0, kAdapterChannel, kAdapterAddress), S_OK);
        ASSERT_EQ(m_server->SetWHCommand(1), S_OK);
    }
    std::vector<Datagram> Pdus() const {
        std::vector<Datagram> pdus;
        for (const Datagram& d : m_peer->Received()) {
            if (d.size() > 8 && d[2] == 3) {
                pdus.push_back(d);
            }
        }
        return pdus;
    }

    std::unique_ptr<HartIpPeer> m_peer;
    KvComPtr<CKVHartIO> m_server;  // last: released before the peer goes
};

TEST_F(ScriptedHartIpTest, DelayedResponsesResendTheIdenticalPdu) {
    Start({GatewayAnswer(33), GatewayAnswer(34), PassedBackReply()});
    const Exchange out = SendUnchecked(*m_server, 13);
    ASSERT_EQ(out.error, 0);
    EXPECT_EQ(out.status, 0);
    const auto pdus = Pdus();
    ASSERT_EQ(pdus.size(), 3u);
    for (std::size_t i = 0; i < pdus.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ToHex(std::span(pdus[i]).subspan(8)), ToHex(std::span(pdus[0]).subspan(8)));
        EXPECT_EQ(pdus[i][5], pdus[0][5] + i);  // each send its own sequence number
    }
}

TEST_F(ScriptedHartIpTest, AReplyOfTheHeaderAloneFailsTheRequestWithMinus3) {
    Start({Datagram{}});
    const Exchange out = SendUnchecked(*m_server, 13);
    EXPECT_EQ(out.error, -3);
    EXPECT_EQ(Pdus().size(), 3u);  // every try of the retry count
    EXPECT_TRUE(m_server->IsHartIpConnected());
}

// A reply whose HART-IP header does not fit (here: version 7) is refused at once, and the
// caller sees a frame error (-4), not a time-out (-3); the session stays.
TEST_F(ScriptedHartIpTest, AVersion7ReplyFailsTheRequestAsAFrameError) {
    Start({PassedBackReply()}, [](Datagram& answer) { answer[0] = 7; });
    const auto started = std::chrono::steady_clock::now();
    const Exchange out = SendUnchecked(*m_server, 13);
    EXPECT_EQ(out.error, -4);
    EXPECT_EQ(Pdus().size(), 3u);  // every try of the retry count, none waited out
    EXPECT_LT(std::chrono::steady_clock::now() - started,
              std::chrono::milliseconds{CHartIpClient::kReplyWaitMs});
    EXPECT_TRUE(m_server->IsHartIpConnected());
}

struct RefusalCase {
    const char* name;
    std::uint8_t rc;
    std::int16_t error;
};

class GatewayRefusalTest : public ScriptedHartIpTest,
                           public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(GatewayRefusalTest, MapsToItsError) {
    const RefusalCase& c = GetParam();
    Start({GatewayAnswer(c.rc)});
    EXPECT_EQ(SendUnchecked(*m_server, 13).error, c.error);
}

INSTANTIATE_TEST_SUITE_P(Codes, GatewayRefusalTest,
                         ::testing::Values(RefusalCase{"WrongGender", 12, -7},
                                           RefusalCase{"Busy", 32, -8},
                                           RefusalCase{"NotImplemented", 64, -9}),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ a long session on the fake clock

// Moves the fake clock while the server's IO thread waits for work, so that no time passes
// inside an exchange; an exchange that stays under way for long (no answer coming) is let
// through to its own time-out. After a step that woke a waiting thread, the next step waits
// until every woken thread waits again: under load a woken IO thread may take a while to run,
// and the clock must not race past the simulator's inactivity time meanwhile. With a busy pace,
// a wait for an answer that does not come runs at most 10 times faster than real time, so that
// an answer already on its way arrives before the wait's fake deadline. Given a probe of the
// HART-IP server, the clock does not move at all while that server has a datagram to answer:
// the answer then reaches the client's socket before the client's wait can run out.
struct BusyWaits {
    std::chrono::milliseconds grace{2000};  // real time before a busy wait is let through
    std::chrono::milliseconds pace{0};      // real time a 100 ms step of it takes at least
};

class IdleClockDriver {
public:
    using PeerAnswering = std::function<bool()>;

    IdleClockDriver(kv::platform::FakeTimeSource& clock, const CKVHartIO& server,
                    BusyWaits busy = {}, PeerAnswering peerAnswering = {})
        : m_clock(clock),
          m_server(&server),
          m_peerAnswering(std::move(peerAnswering)),
          m_thread([this, busy](std::stop_token stop) { Run(m_clock, busy, stop); }) {}
    IdleClockDriver(const IdleClockDriver&) = delete;
    IdleClockDriver& operator=(const IdleClockDriver&) = delete;

    // From here on the clock runs freely and the server is never looked at again (it may go;
    // its release may need time to pass, e.g. for a session close that gets no answer).
    void DropServer() {
        std::lock_guard guard(m_serverMutex);
        m_server = nullptr;
    }
    // Waits until the driver has moved the clock to `end`; true when it has. The driver tells
    // when it gets there, so the wait costs the test's thread no turns meanwhile; only a hang
    // reaches the real-time limit.
    bool AwaitClock(kv::platform::TimePoint end,
                    std::chrono::seconds realLimit = std::chrono::seconds{240}) {
        std::unique_lock lock(m_reachMutex);
        m_until = end;
        return m_reached.wait_for(lock, realLimit, [&] { return m_clock.Now() >= end; });
    }

private:
    enum class Look { Idle, Busy, Gone };

    // Real time the clock is held for one answer before it goes on regardless (a server that
    // hangs must not hang the test).
    static constexpr auto kAnswerHoldLimit = std::chrono::seconds{10};
    // Real time the driver sleeps before it looks again at a clock it did not move: spinning
    // there would take the processor from the threads whose work it waits for.
    static constexpr auto kStillLook = std::chrono::microseconds{100};

    void TellIfReached() {
        std::lock_guard guard(m_reachMutex);
        if (m_clock.Now() >= m_until) {
            m_reached.notify_all();
        }
    }

    Look LookAtServer() {
        std::lock_guard guard(m_serverMutex);
        if (!m_server) {
            return Look::Gone;
        }
        return m_server->IsIoIdle() ? Look::Idle : Look::Busy;
    }

    void Run(kv::platform::FakeTimeSource& clock, BusyWaits busy, const std::stop_token& stop) {
        auto busySince = std::chrono::steady_clock::now();
        auto answerSince = busySince;
        while (!stop.stop_requested()) {
            const auto now = std::chrono::steady_clock::now();
            const Look look = LookAtServer();
            if (look != Look::Gone && m_peerAnswering && m_peerAnswering()) {
                if (now - answerSince < kAnswerHoldLimit) {
                    // The time the answer takes is not counted as busy time either.
                    busySince = now;
                    std::this_thread::sleep_for(kStillLook);
                    continue;
                }
            } else {
                answerSince = now;
            }
            bool moved = true;
            if (look == Look::Gone) {
                clock.Advance(std::chrono::milliseconds{100});
                std::this_thread::sleep_for(std::chrono::milliseconds{1});
            } else if (look == Look::Idle) {
                busySince = now;
                const std::size_t waiting = clock.PendingWaiters();
                clock.Advance(std::chrono::milliseconds{500});
                if (clock.PendingWaiters() < waiting) {
                    (void)clock.WaitForWaiters(waiting, std::chrono::seconds{2});
                }
            } else if (now - busySince > busy.grace) {
                clock.Advance(std::chrono::milliseconds{100});
                std::this_thread::sleep_for(busy.pace);
            } else {
                moved = false;
            }
            if (moved) {
                TellIfReached();
                std::this_thread::yield();
            } else {
                std::this_thread::sleep_for(kStillLook);
            }
        }
    }

    kv::platform::FakeTimeSource& m_clock;
    std::mutex m_serverMutex;  // guards m_server
    const CKVHartIO* m_server;
    const PeerAnswering m_peerAnswering;
    std::mutex m_reachMutex;  // guards m_until; taken before the clock's own
    std::condition_variable m_reached;
    kv::platform::TimePoint m_until = kv::platform::TimePoint::max();
    std::jthread m_thread;  // last: stopped before the members it uses go
};

TEST(HartIpKeepAliveTest, TheIoThreadKeepsAQuietSessionOpenPastTheInactivityTime) {
    kv::platform::FakeTimeSource clock;
    kv::platform::ScopedTimeSource scope(clock);
    HartsimGateway hartsim;
    KvComPtr<CKVHartIO> server = MakeServer();
    ASSERT_EQ(server->Initialize(), S_OK);
    IdleClockDriver driver(clock, *server);
    ASSERT_EQ(server->SetHartIPMode(kLoopback, hartsim.Port()), S_OK);
    // Five inactivity times without a request. The driver hands each of its steps to the IO
    // thread (about half a minute of real time on a quiet machine, and more than twice that under
    // a CI run's load), so only a hang reaches the real-time limit.
    const auto end = clock.Now() + std::chrono::minutes{10};
    ASSERT_TRUE(driver.AwaitClock(end));
    EXPECT_TRUE(server->IsHartIpConnected());
    EXPECT_EQ(hartsim.Sessions(), 1u);
    EXPECT_EQ(SendUnchecked(*server, 0).error, 0);
}

// The session's master type is the host's: a server that serves primary hosts only opens one
// for a primary master.
TEST(HartIpMasterTypeTest, APrimaryHostGetsASessionFromAPrimaryOnlyServer) {
    kv::hartsim::HartIpSessionLimits limits;
    limits.primaryOnly = true;
    HartsimGateway hartsim(limits);
    KvComPtr<CKVHartIO> server = MakeServer();
    ASSERT_EQ(server->Initialize(), S_OK);
    ASSERT_EQ(server->SetMaster(1), S_OK);
    ASSERT_EQ(server->SetHartIPMode(kLoopback, hartsim.Port()), S_OK);
    EXPECT_EQ(hartsim.Sessions(), 1u);
}

TEST(HartIpMasterTypeTest, TheInitiateCarriesTheMasterSetting) {
    for (const std::int32_t primary : {0, 1}) {
        SCOPED_TRACE(primary);
        HartIpPeer peer(Scripted({Datagram{}}));
        KvComPtr<CKVHartIO> server = MakeServer();
        ASSERT_EQ(server->Initialize(), S_OK);
        ASSERT_EQ(server->SetMaster(primary), S_OK);
        ASSERT_EQ(server->SetHartIPMode(kLoopback, peer.Port()), S_OK);
        const auto received = peer.Received();
        ASSERT_FALSE(received.empty());
        ASSERT_EQ(received[0].size(), 13u);
        EXPECT_EQ(received[0][8], primary);
        server.Reset();
    }
}

// Session upkeep against a server that stops answering for a few datagrams, on the fake clock.
class HartIpOutageTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_server = MakeServer();
        ASSERT_EQ(m_server->Initialize(), S_OK);
        m_driver = std::make_unique<IdleClockDriver>(
            m_clock, *m_server,
            BusyWaits{std::chrono::milliseconds{50}, std::chrono::milliseconds{10}},
            [this] { return m_hartsim.Answering(); });
        ASSERT_EQ(m_server->SetHartIPMode(kLoopback, m_hartsim.Port()), S_OK);
        ASSERT_EQ(m_hartsim.Sessions(), 1u);
    }
    void TearDown() override {
        // The driver lets go of the server before the server goes, and keeps the clock moving
        // for the release (a session close waits for its answer on that clock).
        if (m_driver) {
            m_driver->DropServer();
        }
        m_server.Reset();
        m_driver.reset();
    }
    // Lets fake time pass (the driver moves it while the IO thread waits); only a hang reaches
    // the real-time limit.
    void Pass(std::chrono::milliseconds span) {
        ASSERT_TRUE(m_driver->AwaitClock(m_clock.Now() + span));
    }

    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_scope{m_clock};
    HartsimGateway m_hartsim;
    KvComPtr<CKVHartIO> m_server;
    std::unique_ptr<IdleClockDriver> m_driver;
};

TEST_F(HartIpOutageTest, OneLostKeepAliveAnswerIsAskedAgainAndTheSessionKept) {
    m_hartsim.IgnoreDatagrams(1);
    Pass(std::chrono::seconds{45});  // past the first keep alive
    EXPECT_TRUE(m_server->IsHartIpConnected());
    EXPECT_EQ(m_hartsim.Sessions(), 1u);  // no second session opened
    EXPECT_EQ(SendUnchecked(*m_server, 0).error, 0);
}

TEST_F(HartIpOutageTest, ASessionGivenUpIsClosedBeforeTheNextOneOpens) {
    m_hartsim.IgnoreDatagrams(2);  // the keep alive and its repeat
    Pass(std::chrono::seconds{60});  // given up after the repeat, then opened again
    EXPECT_TRUE(m_server->IsHartIpConnected());
    EXPECT_EQ(m_hartsim.Sessions(), 1u);  // the abandoned one holds no slot
    EXPECT_EQ(SendUnchecked(*m_server, 0).error, 0);
}

TEST_F(HartIpOutageTest, ARequestWaitsForTheSessionToComeBack) {
    // The PDU, the keep alive that probes the silence and its repeat go unanswered: the session
    // is given up during the first try, and the second try waits for the new one.
    m_server->SetRetryCount(2);
    m_hartsim.IgnoreDatagrams(3);
    const Exchange out = SendUnchecked(*m_server, 0);
    EXPECT_EQ(out.error, 0);
    EXPECT_TRUE(m_server->IsHartIpConnected());
    EXPECT_EQ(m_hartsim.Sessions(), 1u);
}

// The HART-IP device restarts in the middle of a session (its server forgets the session and
// ignores the client's messages): the first request after it fails once, at its reply time and
// not three of them; the session is opened again at once and the device identified again
// (command 0) before the next request, which is answered.
TEST_F(HartIpOutageTest, ARestartedDeviceIsAnsweredAgainAfterOneFailedExchange) {
    std::int16_t error = -1;
    std::int16_t status = -1;
    ASSERT_EQ(m_server->Connect(&error, &status), S_OK);
    ASSERT_EQ(error, 0);
    m_server->SetRetryCount(1);
    ASSERT_EQ(SendUnchecked(*m_server, 13).error, 0);
    m_hartsim.Restart();
    ASSERT_EQ(m_hartsim.Sessions(), 0u);
    m_hartsim.RecordCommands();
    const auto before = m_clock.Now();
    const Exchange lost = SendUnchecked(*m_server, 13);
    EXPECT_EQ(lost.error, -3);
    EXPECT_LT(m_clock.Now() - before, 2 * std::chrono::milliseconds{CHartIpClient::kReplyWaitMs});
    EXPECT_EQ(m_hartsim.Sessions(), 1u);
    const Exchange again = SendUnchecked(*m_server, 13);
    EXPECT_EQ(again.error, 0);
    EXPECT_EQ(Tag(*m_server), "GATEWAY ");
    EXPECT_EQ(m_hartsim.Commands(), (std::vector<int>{0, 13}));
    EXPECT_EQ(m_hartsim.Sessions(), 1u);
}

// ------------------------------------------------------------------ no server, on the fake clock

TEST(HartIpNoSessionTest, RequestsFailAtOnceWithTheTextWhenNoSessionComesUp) {
    kv::platform::FakeTimeSource clock;
    kv::platform::ScopedTimeSource scope(clock);
    std::mutex linesMutex;  // guards lines
    std::vector<std::string> lines;
    const auto previous = kv::platform::SetDebugSink([&](std::string_view text) {
        std::lock_guard guard(linesMutex);
        lines.emplace_back(text);
    });
    {
        KvComPtr<CKVHartIO> server = MakeServer();
        ASSERT_EQ(server->Initialize(), S_OK);
        // The clock moves while the IO thread waits, so the mode change's hand-over with it
        // never runs out of time on a loaded machine; the session's wait still runs out.
        auto driver = std::make_unique<IdleClockDriver>(
            clock, *server,
            BusyWaits{std::chrono::milliseconds{50}, std::chrono::milliseconds{10}});
        EXPECT_EQ(server->SetHartIPMode(kLoopback, ClosedPort()), S_FALSE);
        EXPECT_TRUE(server->IsHartIpMode());
        const Exchange out = SendUnchecked(*server, 0);
        EXPECT_EQ(out.error, -3);
        // The driver stops before the server goes: it reads the server's state.
        driver.reset();
        server.Reset();
    }
    kv::platform::SetDebugSink(previous);
    std::lock_guard guard(linesMutex);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "HART IP Connection is not established."),
              lines.end());
    EXPECT_NE(
        std::find_if(lines.begin(), lines.end(),
                     [](const std::string& l) { return l.starts_with("Timeout server init"); }),
        lines.end());
}

// A session that cannot be opened reaches the user through the failure box of the request that
// found no session, once per failed request: the text says the session could not be opened,
// names the master setting in force and suggests the other.
constexpr std::uintptr_t kMessageWindow = 5;
constexpr std::uintptr_t kMainWindow = 9;
constexpr char kSecondaryNotOpened[] =
    "HART Command 0 Failed (-3): HART IP session could not be opened (master setting: "
    "secondary). Some HART-IP devices accept only primary hosts and do not answer a secondary "
    "master: try the primary master setting.";
constexpr char kPrimaryNotOpened[] =
    "HART Command 0 Failed (-3): HART IP session could not be opened (master setting: primary). "
    "Try the secondary master setting.";

struct NotOpenedCase {
    const char* name;
    std::int32_t primary;
    bool serverUp;  // hartsim's primary-only server, else a port nobody serves
    const char* text;
};

class HartIpSessionNotOpenedTest : public ::testing::TestWithParam<NotOpenedCase> {};

TEST_P(HartIpSessionNotOpenedTest, TheFailureBoxSaysSoAndNamesTheMasterSetting) {
    const NotOpenedCase& c = GetParam();
    kv::platform::FakeTimeSource clock;
    kv::platform::ScopedTimeSource scope(clock);
    kv::hartsim::HartIpSessionLimits limits;
    limits.primaryOnly = true;
    HartsimGateway hartsim(limits);
    kv::platform::ScriptedNotifier notifier;
    notifier.QueueAnswer(IDIGNORE);
    notifier.QueueAnswer(IDIGNORE);
    KvComPtr<CKVHartIO> server = MakeServer();
    ASSERT_EQ(server->Initialize(), S_OK);
    auto driver = std::make_unique<IdleClockDriver>(
        clock, *server, BusyWaits{std::chrono::milliseconds{50}, std::chrono::milliseconds{10}});
    ASSERT_EQ(server->SetMaster(c.primary), S_OK);
    EXPECT_EQ(server->SetHartIPMode(kLoopback, c.serverUp ? hartsim.Port() : ClosedPort()),
              S_FALSE);
    server->SetMessageWindow(kMessageWindow, kMainWindow);
    EXPECT_EQ(SendUnchecked(*server, 0).error, -3);
    auto boxes = notifier.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].type & MB_TYPEMASK, MB_ABORTRETRYIGNORE);
    EXPECT_EQ(boxes[0].owner, kMessageWindow);
    // The next failed request has its own box, with the same text.
    EXPECT_EQ(SendUnchecked(*server, 0).error, -3);
    boxes = notifier.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, c.text);
    if (c.serverUp) {
        // The suggested setting opens the session: the request succeeds and shows nothing.
        ASSERT_EQ(server->SetMaster(1), S_OK);
        EXPECT_EQ(SendUnchecked(*server, 0).error, 0);
        EXPECT_TRUE(server->IsHartIpConnected());
        EXPECT_EQ(hartsim.Sessions(), 1u);
        EXPECT_EQ(notifier.Boxes().size(), 2u);
    }
    EXPECT_EQ(notifier.Unexpected(), 0);
    // The driver stops before the server goes: it reads the server's state.
    driver.reset();
    server.Reset();
}

INSTANTIATE_TEST_SUITE_P(
    Masters, HartIpSessionNotOpenedTest,
    ::testing::Values(NotOpenedCase{"SecondaryAtAPrimaryOnlyServer", 0, true, kSecondaryNotOpened},
                      NotOpenedCase{"PrimaryWithNoServer", 1, false, kPrimaryNotOpened}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace kv_hart_io_hart_ip_test
}  // namespace kv::hartio::test
