// The hartsim program as a child process: its readiness line, HART-IP service of a described
// device and of a gateway built from the command line, multiplexers on a pseudo-terminal, and
// its end on SIGTERM.

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "TestHartIp.h"
#include "TestPty.h"
#include "TestScratchFolder.h"

extern char** environ;

namespace kv::hartsim {
namespace {

using test::Bytes;
using test::Concat;
using test::HartIp;
using test::Hex;
using test::InitiateBody;
using test::LongRequest;
using test::ParseHartIp;
using test::ParseReply;
using test::ToHex;
using test::UdpClient;
using test::WithChecksum;

constexpr int kStartLimitMs = 10000;  // real time; only a failing start waits this long
const std::string kReadyPrefix = "hartsim: HART-IP on 127.0.0.1:";

// The program with its standard output on a pipe; ended with SIGTERM and reaped on
// destruction.
class Child {
public:
    explicit Child(std::vector<std::string> args) {
        args.insert(args.begin(), KV_HARTSIM_PROGRAM);
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        m_out = fds[0];
    }
    ~Child() {
        Stop();
        if (m_out >= 0) {
            close(m_out);
        }
    }

    // The first line the program prints, "" when none comes in time.
    std::string FirstLine() {
        std::string line;
        char c = 0;
        while (line.size() < 256) {
            pollfd in{m_out, POLLIN, 0};
            if (poll(&in, 1, kStartLimitMs) <= 0 || read(m_out, &c, 1) != 1 || c == '\n') {
                break;
            }
            line += c;
        }
        return line;
    }

    // The exit status after SIGTERM; -1 when it did not end normally.
    int Stop() {
        if (m_pid <= 0) {
            return -1;
        }
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
};

class HartsimProgramTest : public ::testing::Test {
protected:
    // Starts the program, reads its port from the readiness line and opens a session.
    std::unique_ptr<UdpClient> Connect(Child& child) {
        const std::string ready = child.FirstLine();
        EXPECT_EQ(ready.rfind(kReadyPrefix, 0), 0u) << ready;
        if (ready.rfind(kReadyPrefix, 0) != 0) {
            return nullptr;
        }
        const auto port = static_cast<std::uint16_t>(std::stoul(ready.substr(kReadyPrefix.size())));
        auto client = std::make_unique<UdpClient>(port);
        const auto reply = client->Exchange(HartIp(0, 1, InitiateBody(120000)));
        EXPECT_TRUE(reply.has_value());
        return client;
    }

    // One PDU; the reply frame in it.
    std::optional<test::ParsedReply> Ask(UdpClient& client, const Bytes& frame) {
        const auto reply = client.Exchange(HartIp(3, m_sequence++, frame));
        if (!reply) {
            return std::nullopt;
        }
        return ParseReply(ParseHartIp(*reply)->body);
    }

    test::ScratchFolder m_folder;
    std::uint16_t m_sequence = 2;
};

TEST_F(HartsimProgramTest, ServesADescribedDeviceOverHartIp) {
    const std::string path = m_folder.Write("valve.txt", R"(
device mfr=0x60,type=0x31,id=0x000101,tag=FV101
value SETPOINT float 50 min=0 max=100
value POSITION float 50 follows=SETPOINT tau=2000
command 130 reply POSITION SETPOINT
command 131 request SETPOINT reply SETPOINT
)");
    Child child({"--hartip", "0", "--describe", path});
    auto client = Connect(child);
    ASSERT_NE(client, nullptr);
    const Bytes address = Hex("A0 31 00 01 01");
    auto reply = Ask(*client, LongRequest(address, 130, {}, 0));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->responseCode, 0);
    EXPECT_EQ(ToHex(reply->data), "42 48 00 00 42 48 00 00");
    reply = Ask(*client, LongRequest(address, 131, Hex("42 A0 00 00"), 0));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(ToHex(reply->data), "42 A0 00 00");
    reply = Ask(*client, LongRequest(address, 131, Hex("42 CA 00 00"), 0));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->responseCode, 3) << "101 is above the described maximum";
    EXPECT_EQ(child.Stop(), 0);
}

TEST_F(HartsimProgramTest, ServesAGatewayWithAnAdapterAndADescribedDeviceBehindIt) {
    const std::string path = m_folder.Write("level.txt", R"(
value LEVEL float 1.5
command 140 reply LEVEL
)");
    Child child({"--hartip", "0", "--gateway", "delay=0", "--subdevice", "type=0x55,id=9",
                 "--subdevice", "behind=1,id=0x21", "--describe", path});
    auto client = Connect(child);
    ASSERT_NE(client, nullptr);
    const auto capabilities = Ask(*client, LongRequest(Hex("A0 7F F0 00 01"), 74, {}, 0));
    ASSERT_TRUE(capabilities.has_value());
    // Itself and the adapter; the device behind the adapter is the adapter's to count.
    EXPECT_EQ(ToHex(capabilities->data).substr(0, 17), "01 FA 10 00 02 08");
    // Gateway card 0 channel 1 → adapter 20 55 00 00 09, its card 0 channel 1 → the device.
    const Bytes toDevice = Concat(Hex("00 01 05"), Hex("82 A0 11 00 00 21 8C 00"));
    Bytes toAdapter = Hex("82 A0 55 00 00 09 4D");
    toAdapter.push_back(static_cast<std::uint8_t>(toDevice.size()));
    toAdapter = Concat(toAdapter, toDevice);
    const auto reply =
        Ask(*client, LongRequest(Hex("A0 7F F0 00 01"), 77, Concat(Hex("00 01 05"), toAdapter), 0));
    ASSERT_TRUE(reply.has_value());
    ASSERT_EQ(reply->responseCode, 0);
    const auto atAdapter =
        ParseReply(WithChecksum(Bytes(reply->data.begin() + 2, reply->data.end())));
    ASSERT_TRUE(atAdapter.has_value());
    ASSERT_EQ(atAdapter->responseCode, 0);
    const auto atDevice =
        ParseReply(WithChecksum(Bytes(atAdapter->data.begin() + 2, atAdapter->data.end())));
    ASSERT_TRUE(atDevice.has_value());
    EXPECT_EQ(atDevice->command, 140);
    EXPECT_EQ(ToHex(atDevice->data), "3F C0 00 00");
    EXPECT_EQ(child.Stop(), 0);
}

TEST_F(HartsimProgramTest, ServesThePallasModelBesideADefaultDevice) {
    Child child({"--hartip", "0", "--devices", "1", "--model", "pallas,polling=15,busy=1"});
    auto client = Connect(child);
    ASSERT_NE(client, nullptr);
    const Bytes pallas = Hex("A5 CD 00 A1 05");
    auto reply = Ask(*client, LongRequest(pallas, 128, {}, 0));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(ToHex(reply->data), "04");  // adapter power: direct powered, high power
    ASSERT_TRUE(Ask(*client, LongRequest(pallas, 138, {}, 0)).has_value());
    reply = Ask(*client, LongRequest(pallas, 133, {}, 0));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->responseCode, 33);  // refreshing once
    // The wired positioner behind the adapter, as its gateway part lists it.
    reply = Ask(*client, LongRequest(pallas, 84, Hex("00 01"), 0));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(ToHex(reply->data).substr(0, 32), "00 01 00 01 00 65 65 CA 00 B2 01");
    EXPECT_EQ(child.Stop(), 0);
}

// --identities lists each device of the line, as a script starts the device programs for them,
// before the readiness line (a script reads up to it); without it the first line is that one.
TEST_F(HartsimProgramTest, ListsEachDevicesIdentityBeforeTheReadinessLine) {
    {
        Child child({"--hartip", "0", "--identities", "--device",
                     "polling=2,mfr=96,type=17,id=4711,tag=FT-1", "--model", "jvp2xr,polling=3"});
        EXPECT_EQ(child.FirstLine(), "hartsim: device polling=2 mfr=60 type=11 id=001267 tag=FT-1");
        const std::string model = child.FirstLine();
        EXPECT_EQ(model.rfind("hartsim: device polling=3 mfr=65 type=CA id=", 0), 0u) << model;
        const std::string ready = child.FirstLine();
        EXPECT_EQ(ready.rfind(kReadyPrefix, 0), 0u) << ready;
        EXPECT_EQ(child.Stop(), 0);
    }
    Child plain({"--hartip", "0", "--device", "polling=2"});
    const std::string ready = plain.FirstLine();
    EXPECT_EQ(ready.rfind(kReadyPrefix, 0), 0u) << ready;
    EXPECT_EQ(plain.Stop(), 0);
}

TEST_F(HartsimProgramTest, ListsAPallasBehindAGatewayWithItsExpandedType) {
    Child child({"--hartip", "0", "--gateway", "delay=0", "--subdevice", "model=pallas"});
    auto client = Connect(child);
    ASSERT_NE(client, nullptr);
    const Bytes gateway = Hex("A0 7F F0 00 01");
    auto reply = Ask(*client, LongRequest(gateway, 84, Hex("00 01"), 0));
    ASSERT_TRUE(reply.has_value());
    // Manufacturer 0x0065 and expanded type 0x65CD name it "Brokmar", "Pallas".
    EXPECT_EQ(ToHex(reply->data).substr(0, 32), "00 01 00 01 00 65 65 CD 00 A1 05");
    const Bytes toPallas = Concat(Hex("00 01 05"), Hex("82 A5 CD 00 A1 05 80 00"));
    reply = Ask(*client, LongRequest(gateway, 77, toPallas, 0));
    ASSERT_TRUE(reply.has_value());
    ASSERT_EQ(reply->responseCode, 0);
    const auto atPallas = ParseReply(WithChecksum(Bytes(reply->data.begin() + 2, reply->data.end())));
    ASSERT_TRUE(atPallas.has_value());
    EXPECT_EQ(atPallas->command, 128);
    EXPECT_EQ(ToHex(atPallas->data), "04");
    EXPECT_EQ(child.Stop(), 0);
}

// One reply frame from the line, read byte by byte until it is whole.
std::optional<test::ParsedReply> ReadReply(const test::Client& client) {
    Bytes got;
    while (got.size() < 300) {
        const Bytes more = client.Read(1);
        if (more.empty()) {
            return std::nullopt;
        }
        got.push_back(more[0]);
        if (auto reply = ParseReply(got)) {
            return reply;
        }
    }
    return std::nullopt;
}

TEST_F(HartsimProgramTest, ServesMultiplexersWithTheirInstrumentsOnAPseudoTerminal) {
    Child child({"--mux", "mtl,instruments=1", "--mux", "pf,node=5,instruments=1", "--instrument",
                 "channel=9,mfr=101,type=205,id=0x42,tag=PALLAS1"});
    const std::string ready = child.FirstLine();
    const std::string prefix = "hartsim: listening on ";
    ASSERT_EQ(ready.rfind(prefix, 0), 0u) << ready;
    test::Client client(ready.substr(prefix.size()));
    ASSERT_TRUE(client.IsOpen());

    // The P+F multiplexer at node 5 lists its instruments (ids 2 and 0x42).
    client.Write(LongRequest(Hex("9D E6 5D 00 05"), 130, Hex("00 00")));
    auto reply = ReadReply(client);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(ToHex(reply->data), "00 02 60 11 00 00 02 65 CD 00 00 42");
    // ... and passes a request for one of them on.
    client.Write(LongRequest(Hex("E5 CD 00 00 42"), 13));
    reply = ReadReply(client);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->command, 13);
    ASSERT_EQ(reply->responseCode, 0);
    EXPECT_EQ(ToHex(Bytes(reply->data.begin(), reply->data.begin() + 6)), "40 13 0C 05 3C 60")
        << "PALLAS1 packed";

    // The MTL multiplexer at node 0 lists its instrument at loop 0 of sub-node 0.
    client.Write(LongRequest(Hex("80 15 4D 00 00"), 153, Hex("00 00")));
    reply = ReadReply(client);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(ToHex(reply->data).substr(0, 17), "00 00 00 01 01 00");
    EXPECT_EQ(child.Stop(), 0);
}

TEST_F(HartsimProgramTest, RunsTheBootLoaderOfDevice0OnAPseudoTerminal) {
    Child child({"--boot-loader", "--device", "mfr=0x26,type=201,id=7"});
    const std::string ready = child.FirstLine();
    const std::string prefix = "hartsim: listening on ";
    ASSERT_EQ(ready.rfind(prefix, 0), 0u) << ready;
    test::Client client(ready.substr(prefix.size()));
    ASSERT_TRUE(client.IsOpen());

    client.Write(LongRequest(Hex("A6 C9 00 00 07"), 129, Hex("02 0D")));
    const auto entered = ReadReply(client);
    ASSERT_TRUE(entered.has_value());
    EXPECT_EQ(entered->responseCode, 0);
    // The boot loader's identity answer: accepted, manufacturer, device type, sum, end mark.
    client.Write(Hex("FF FF FF 0F 44 00 44 F0 F0"));
    EXPECT_EQ(ToHex(client.Read(11)), "FF FF FF 0F 61 26 C9 01 50 F0 F0");
    EXPECT_EQ(child.Stop(), 0);
}

TEST_F(HartsimProgramTest, RefusesABrokenDescriptionWithItsLine) {
    const std::string path = m_folder.Write("broken.txt", "value A u8 1\nvalue A u8 2\n");
    Child child({"--hartip", "0", "--describe", path});
    EXPECT_EQ(child.FirstLine(), "");
    EXPECT_EQ(child.Stop(), 1);
}

}  // namespace
}  // namespace kv::hartsim
