// The outside callers: the client/server role and its boxes, the system-wide lock of HartCmdEx
// and HartCmdEx2, raw requests of HartCmdServer, and, against the device simulator, a device
// record's identity read and a local client's raw request over the request socket.

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BindingReset.h"
#include "HexBytes.h"
#include "PrmPieces.h"
#include "SimLine.h"
#include "kv/platform/Clock.h"
#include "kv/platform/KvVariant.h"
#include "kv/platform/Notifier.h"
#include "outside/CLookoutPipeServer.h"
#include "outside/OutsideCallers.h"

namespace kv::hartio::test {
namespace outside_callers_test {

constexpr std::int16_t kBusyWord = static_cast<std::int16_t>(0x8000);
constexpr std::int32_t kServerBusyWord = static_cast<std::int32_t>(0xFFFF8000u);
// Command 0 to polling address 0 as a secondary master: short frame, zero bytes included.
const char kCommand0Frame[] = "FF FF FF FF FF 02 00 00 00 02";

struct RoleCase {
    const char* name;
    int type;
    const char* serverName;
    HRESULT result;
    const char* box;  // empty: no box
};

class RoleTest : public ::testing::TestWithParam<RoleCase> {};

TEST_P(RoleTest, TheRoleIsCheckedAndRefusalsAreShown) {
    const RoleCase& c = GetParam();
    ScratchEnvironment env;
    kv::platform::ScriptedNotifier notifier;
    auto server = MakeServer();
    EXPECT_EQ(server->SetClientSrvType(c.type, c.serverName), c.result);
    const auto boxes = notifier.Boxes();
    if (std::string(c.box).empty()) {
        EXPECT_TRUE(boxes.empty());
    } else {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.box);
        EXPECT_EQ(boxes[0].caption, "Error");
        EXPECT_EQ(boxes[0].owner, 0u);
    }
    EXPECT_EQ(server->Outside().Role(), c.type);
}

const RoleCase kRoles[] = {
    {"None", 0, "", S_OK, ""},
    {"ClientWithName", 1, "HartServer", S_OK, ""},
    {"ClientWithoutName", 1, "", S_FALSE, "Server Name is NULL or empty."},
    {"PipeServer", 2, "", S_OK, ""},
    {"Type3", 3, "x", S_FALSE, "Invalid Type."},
    {"Negative", -1, "x", S_FALSE, "Invalid Type."},
};

INSTANTIATE_TEST_SUITE_P(Outside, RoleTest, ::testing::ValuesIn(kRoles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OutsideCallersTest, TheClientRoleKeepsTheServerName) {
    auto server = MakeServer();
    ASSERT_EQ(server->SetClientSrvType(1, "HartServer"), S_OK);
    EXPECT_EQ(server->Outside().ServerName(), "HartServer");
}

TEST(OutsideCallersTest, TheRequestSocketIsPrivateAndGoesWithTheRole) {
    ScratchEnvironment env;
    auto server = MakeServer();
    ASSERT_EQ(server->SetClientSrvType(2, ""), S_OK);
    const auto path = CLookoutPipeServer::SocketPath();
    EXPECT_EQ(path, env.RuntimeFolder() / "KVLookoutPipe");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(server->SetClientSrvType(0, ""), S_OK);
    EXPECT_FALSE(std::filesystem::exists(path));
}

struct RawCase {
    const char* name;
    KvVariant request;
    HRESULT result;
    VARTYPE replyType;
};

class RawRequestTest : public ::testing::TestWithParam<RawCase> {};

TEST_P(RawRequestTest, RequestsThatCannotGoToTheLineAreAnsweredAtOnce) {
    const RawCase& c = GetParam();
    auto server = MakeServer();
    KvVariant reply(std::int32_t{5});
    EXPECT_EQ(server->HartCmdServer(c.request, nullptr, &reply), c.result);
    EXPECT_EQ(reply.Type(), c.replyType);
    if (reply.Type() == (VT_ARRAY | VT_UI1)) {
        EXPECT_TRUE(reply.Array<std::uint8_t>().empty());
    }
    EXPECT_EQ(server->FramesWritten(), 0u);
}

const RawCase kRaw[] = {
    {"EmptyArrayGivesEmptyReply", KvVariant(std::vector<std::uint8_t>{}), S_OK, VT_ARRAY | VT_UI1},
    {"NothingGivesEmptyReply", KvVariant(), S_OK, VT_ARRAY | VT_UI1},
    {"LongerThanTheBufferRefused", KvVariant(std::vector<std::uint8_t>(513, 0xFF)), S_FALSE,
     VT_EMPTY},
    {"NotBytesRefused", KvVariant(std::vector<std::int16_t>{1, 2}), E_INVALIDARG, VT_EMPTY},
};

INSTANTIATE_TEST_SUITE_P(Outside, RawRequestTest, ::testing::ValuesIn(kRaw),
                         [](const auto& info) { return std::string(info.param.name); });

// The system-wide lock held by another holder (another open of its lock file).
class HeldServerLock {
public:
    explicit HeldServerLock(const std::filesystem::path& runtime)
        : m_fd(::open((runtime / "JmzMutexObject.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC,
                      0600)) {
        EXPECT_GE(m_fd, 0);
        EXPECT_EQ(::flock(m_fd, LOCK_EX), 0);
    }
    ~HeldServerLock() { ::close(m_fd); }
    HeldServerLock(const HeldServerLock&) = delete;
    HeldServerLock& operator=(const HeldServerLock&) = delete;

private:
    int m_fd;
};

class OutsideSimTest : public SimLineTest {
protected:
    void SetUp() override {
        m_line.AddDevice(Device());
        StartLine();
        std::filesystem::create_directories(LogFolder());
        m_server->SetEventLogFolder(LogFolder().string());
        m_server->SetEventLog(1);
    }
    std::filesystem::path LogFolder() const { return m_env.Root() / "log"; }
};

TEST_F(OutsideSimTest, ALockHeldElsewhereRefusesBothCallsWithABusyWord) {
    HeldServerLock held(m_env.RuntimeFolder());
    DeviceRecord record = MakeRecord(1, 0x60, 0x11, 0, "");
    CmdCtrlBlock block(1, 0);
    block.m_Status = 1;
    EXPECT_EQ(m_server->HartCmdEx(&record, 0, &block), S_FALSE);
    EXPECT_EQ(block.m_Status, -2);
    EXPECT_EQ(block.m_RspWord, kServerBusyWord);
    KvVariant reply;
    std::int16_t error = 0;
    std::int16_t status = 0;
    EXPECT_EQ(m_server->HartCmdEx2(&record, 0, KvVariant(), &reply, &error, &status), S_FALSE);
    EXPECT_EQ(error, -2);
    EXPECT_EQ(status, kBusyWord);
    EXPECT_TRUE(Received().empty());
    const std::string log = ReadEventLog(LogFolder());
    EXPECT_NE(log.find("Calling HartCmdEx from Orlent_JMZ: timeout\n"), std::string::npos);
    EXPECT_NE(log.find("Calling HartCmdEx2 from outlook: Timeout\n"), std::string::npos);
}

TEST_F(OutsideSimTest, HartCmdEx2ReadsTheIdentityOfTheRecordsDevice) {
    DeviceRecord record = MakeRecord(1, 0x60, 0x11, 0, "");
    KvVariant reply;
    std::int16_t error = -99;
    std::int16_t status = -99;
    ASSERT_EQ(m_server->HartCmdEx2(&record, 0, KvVariant(), &reply, &error, &status), S_OK);
    EXPECT_EQ(error, 0);
    ASSERT_EQ(reply.Type(), VT_ARRAY | VT_UI1);
    const auto& data = reply.Array<std::uint8_t>();
    // Expansion code, manufacturer, device type, ... and the device id 00 00 01 at 9..11.
    ASSERT_GE(data.size(), 12u);
    EXPECT_EQ(data[0], 254);
    EXPECT_EQ(data[1], 0x60);
    EXPECT_EQ(data[2], 0x11);
    EXPECT_EQ(ToHex(std::span(data).subspan(9, 3)), ToHex(Hex("00 00 01")));
    ASSERT_EQ(Received().size(), 1u);
    const std::string log = ReadEventLog(LogFolder());
    EXPECT_NE(log.find("Calling HartCmdEx2 from outlook: Sending CMD\n"), std::string::npos);
    EXPECT_NE(log.find("-- Outlook   Completed call HartCmdEx2.\n"), std::string::npos);
}

TEST_F(OutsideSimTest, HartCmdExRunsATableCommandForTheRecordsDevice) {
    BindingReset reset;
    m_line.AddDevice(Device(2));
    ASSERT_EQ(m_server->SetDeviceType(0, 1, 0, 0), S_OK);
    std::uint8_t mfg = 0;
    std::int32_t id = 0;
    ASSERT_EQ(m_server->SetParamAddress("MfgID", &mfg, sizeof mfg), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("DeviceID", &id, sizeof id), S_OK);
    DeviceRecord record = MakeRecord(3, 0x60, 0x11, 2, "");
    CmdCtrlBlock block(1, 0);
    ASSERT_EQ(m_server->HartCmdEx(&record, 0, &block), S_OK);
    EXPECT_EQ(block.m_Status, 1);
    EXPECT_EQ(mfg, 0x60);
    EXPECT_EQ(id, 3);  // the device at polling address 2 answered
    const auto received = Received();
    ASSERT_EQ(received.size(), 1u);
    const std::vector<std::uint8_t> shortFrame = Hex("02 02 00 00 00");
    EXPECT_NE(
        std::search(received[0].begin(), received[0].end(), shortFrame.begin(), shortFrame.end()),
        received[0].end())
        << ToHex(received[0]);
    const std::string log = ReadEventLog(LogFolder());
    EXPECT_NE(log.find("Calling HartCmdEx from Orlent_JMZ...Got Mutex\n"), std::string::npos);
    EXPECT_NE(log.find("Calling HartCmdEx from Orlent_JMZ: completed\n"), std::string::npos);
}

// A local client of the request socket.
class SocketClient {
public:
    // The server answers a raw request within its own limits on the test's clock (the idle-line
    // wait and the reply wait, 3 s each): this much of that clock without a reply means none
    // comes. On a loaded machine the fake clock moves far slower than real time (on two busy
    // cores the whole test, its line's start and a reply paced at 1200 baud, took close to the
    // 10 s of real time this wait used to allow, and the request could still be waiting for the
    // line when the client gave up), so the real-time limit only ends a hang.
    static constexpr auto kReplyLimit = std::chrono::seconds{30};
    static constexpr int kHangLimitSeconds = 240;

    SocketClient() : m_fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = CLookoutPipeServer::SocketPath().string();
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        // A server that neither answers nor closes fails the test instead of hanging it.
        const timeval limit{kHangLimitSeconds, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    ~SocketClient() { ::close(m_fd); }
    SocketClient(const SocketClient&) = delete;
    SocketClient& operator=(const SocketClient&) = delete;

    bool Connected() const { return m_connected; }
    bool Send(const std::vector<std::uint8_t>& bytes) const {
        return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    // The reply message; empty when none came within kReplyLimit of the test's clock.
    std::vector<std::uint8_t> Receive() const {
        const auto clockEnd = kv::platform::Clock().Now() + kReplyLimit;
        const auto realEnd =
            std::chrono::steady_clock::now() + std::chrono::seconds{kHangLimitSeconds};
        constexpr int kLookMs = 20;
        pollfd ready{m_fd, POLLIN, 0};
        while (::poll(&ready, 1, kLookMs) == 0) {
            if (kv::platform::Clock().Now() >= clockEnd ||
                std::chrono::steady_clock::now() >= realEnd) {
                return {};
            }
        }
        std::vector<std::uint8_t> reply(2048);
        const ssize_t n = ::recv(m_fd, reply.data(), reply.size(), 0);
        reply.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return reply;
    }
    // The server closed the connection, with no message (left) on it; a connection it never
    // accepted is reset instead.
    bool ClosedWithoutReply() const {
        std::uint8_t byte = 0;
        const ssize_t n = ::recv(m_fd, &byte, 1, 0);
        return n == 0 || (n < 0 && errno == ECONNRESET);
    }

private:
    int m_fd;
    bool m_connected = false;
};

TEST_F(OutsideSimTest, ALocalClientGetsTheDevicesReplyToItsRawRequest) {
    ASSERT_EQ(m_server->SetClientSrvType(2, ""), S_OK);
    SocketClient client;
    ASSERT_TRUE(client.Connected());
    ASSERT_TRUE(client.Send(Hex(kCommand0Frame)));
    const std::vector<std::uint8_t> reply = client.Receive();
    // The request went to the line unchanged, its zero bytes included.
    const auto received = Received();
    ASSERT_EQ(received.size(), 1u);
    const std::vector<std::uint8_t> body = Hex("02 00 00 00 02");
    EXPECT_NE(std::search(received[0].begin(), received[0].end(), body.begin(), body.end()),
              received[0].end())
        << ToHex(received[0]);
    // The whole reply frame came back: delimiter, address, command 0, count, status 00 00,
    // then the identity.
    const auto start = std::find(reply.begin(), reply.end(), 0x06);
    ASSERT_NE(start, reply.end()) << ToHex(reply);
    const std::vector<std::uint8_t> frame(start, reply.end());
    ASSERT_GE(frame.size(), 8u);
    EXPECT_EQ(frame[1], 0x00);
    EXPECT_EQ(frame[2], 0x00);
    EXPECT_EQ(frame[4], 0x00);
    EXPECT_EQ(frame[6], 0xFE);
    EXPECT_EQ(frame.size(), 4u + frame[3] + 1u);  // delimiter to count, data, checksum
    EXPECT_TRUE(client.ClosedWithoutReply());     // one request per connection
}

TEST_F(OutsideSimTest, ARawRequestOfAnotherCommandThanTheLastBuiltGetsItsReply) {
    // The server's own last request was command 0; the raw one is command 1 (long frame to
    // the default device 60 11 00 00 01).
    DeviceRecord record = MakeRecord(1, 0x60, 0x11, 0, "");
    KvVariant ignored;
    std::int16_t error = -99;
    std::int16_t status = -99;
    ASSERT_EQ(m_server->HartCmdEx2(&record, 0, KvVariant(), &ignored, &error, &status), S_OK);
    const std::vector<std::uint8_t> frame = Hex("FF FF FF FF FF 82 20 11 00 00 01 01 00 B3");
    KvVariant reply;
    ASSERT_EQ(m_server->HartCmdServer(KvVariant(frame), nullptr, &reply), S_OK);
    ASSERT_EQ(reply.Type(), VT_ARRAY | VT_UI1);
    const auto& bytes = reply.Array<std::uint8_t>();
    const auto start = std::find(bytes.begin(), bytes.end(), 0x86);
    ASSERT_NE(start, bytes.end()) << ToHex(bytes);
    ASSERT_GE(bytes.end() - start, 8);
    EXPECT_EQ(start[6], 0x01);  // command 1
}

TEST_F(OutsideSimTest, TheSeventeenthClientIsTurnedAwayAndTheOthersAreServed) {
    ASSERT_EQ(m_server->SetClientSrvType(2, ""), S_OK);
    std::vector<std::unique_ptr<SocketClient>> clients;
    for (std::size_t i = 0; i < CLookoutPipeServer::kMaxClients; ++i) {
        clients.push_back(std::make_unique<SocketClient>());
        ASSERT_TRUE(clients.back()->Connected());
    }
    SocketClient extra;
    ASSERT_TRUE(extra.Connected());  // the kernel queues it; the server then closes it
    EXPECT_TRUE(extra.ClosedWithoutReply());
    ASSERT_TRUE(clients.front()->Send(Hex(kCommand0Frame)));
    EXPECT_FALSE(clients.front()->Receive().empty());
    EXPECT_EQ(Received().size(), 1u);
}

TEST_F(OutsideSimTest, ARoleChangeStopsTheSocketThreadWhileAClientStaysSilent) {
    ASSERT_EQ(m_server->SetClientSrvType(2, ""), S_OK);
    SocketClient silent;
    ASSERT_TRUE(silent.Connected());
    ASSERT_EQ(m_server->SetClientSrvType(0, ""), S_OK);
    EXPECT_TRUE(silent.ClosedWithoutReply());
    EXPECT_FALSE(SocketClient().Connected());
}

TEST_F(OutsideSimTest, AnOversizeSocketRequestIsRefusedUnsent) {
    ASSERT_EQ(m_server->SetClientSrvType(2, ""), S_OK);
    SocketClient client;
    ASSERT_TRUE(client.Connected());
    ASSERT_TRUE(client.Send(std::vector<std::uint8_t>(CLookoutPipeServer::kMessageSize + 1, 0xFF)));
    EXPECT_TRUE(client.ClosedWithoutReply());
    EXPECT_TRUE(Received().empty());
}

}  // namespace outside_callers_test
}  // namespace kv::hartio::test
