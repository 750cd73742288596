// The server object in PRM plug-in mode, end to end through the stand-in plug-in library: the
// mode start on the IO thread, the device list, the send-and-receive exchange with its time
// limits, the reply checks and the shut-down.

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "BindingReset.h"
#include "HexBytes.h"
#include "PrmPieces.h"
#include "SimLine.h"
#include "kv/platform/KvVariant.h"
#include "kv/platform/TestClocks.h"
#include "prm/PrmPlugInLibrary.h"
#include "prm/PrmTransport.h"
#include "server/CKVHartIO.h"

namespace kv::hartio::test {
namespace prm_transport_test {

// In decimal this is 1193046, the form the log checks look for. Its three bytes 12 34 56 also end
// the device's long address, after the manufacturer and type bytes.
constexpr std::int32_t kDeviceId = 0x123456;
constexpr char kDevicePath[] = "plant/area1/FV101";

// The -99 preset is a value that none of the tests expects, so an output that SendCommand leaves
// untouched fails the comparison instead of passing as a zero.
struct Outcome {
    std::int16_t numberBytes = -99;
    std::int16_t error = -99;
    std::int16_t status = -99;
};

class PrmTransportTest : public ::testing::Test {
protected:
    // The probes hold a raw pointer to the server, so they must be dropped before the server is
    // released. The driver object itself goes last and so outlives the server's shut-down.
    void TearDown() override {
        if (m_driver) {
            m_driver->DropProbes();
        }
        m_server.Reset();
        m_driver.reset();
    }

    // A server whose plug-in library is the stand-in, with the mode chosen before the IO thread
    // starts (as a plug-in application does) unless told otherwise.
    void Start(const FakePrmZScript& script, const std::string& path = "") {
        // The script has to be in the library before InitPlugInPIA and the IO thread can make
        // their first plug-in calls.
        m_fake.Reset(script);
        std::filesystem::create_directories(LogFolder());
        m_server = MakeServer();
        ASSERT_TRUE(m_server);
        m_server->SetEventLogFolder(LogFolder().string());
        m_server->SetEventLog(1);
        // The name must be set before InitPlugInPIA, which looks for the library under it and
        // returns an error when that fails.
        m_server->Prm().SetLibraryName(KV_FAKE_PRMZ_PATH);
        ASSERT_EQ(
            m_server->InitPlugInPIA("user", "app", "vendor", "server", path, "key", "tag", "id"),
            S_OK);
        m_server->Initialize();
        // A raw pointer adds no reference, so the probes that capture it don't keep the server
        // alive once m_server is reset.
        CKVHartIO* server = m_server.Get();
        // The probe lets the clock run freely while no IO thread runs: on a loaded machine the
        // new thread may not have run yet, and the pause of SetPlugInMode would run out on the
        // clock before the thread could acknowledge it.
        ASSERT_TRUE(Eventually([server] { return server->IsIoThreadRunning(); }));
        m_driver = std::make_unique<ClockDriver>(
            m_clock, ClockDriver::Probes{[server] {
                                             // No fake time passes between a pause request and its
                                             // acknowledgement, however late the IO thread gets to
                                             // run.
                                             const bool parking = server->IsPauseRequested() &&
                                                                  !server->IsPauseAcknowledged();
                                             // While a pause is requested but not acknowledged,
                                             // parking is true and even an idle IO thread gives
                                             // false here. After the acknowledgement, being idle
                                             // is enough again.
                                             return !server->IsIoThreadRunning() ||
                                                    (server->IsIoIdle() && !parking);
                                         },
                                         [server] { return server->IsAwaitingReply(); },
                                         [] { return 0u; },
                                         [] { return 0u; },
                                         {}});
    }

    // Start comes first because it creates the server. A failed ASSERT in here leaves this helper
    // but not the calling test, whose body runs on with the failure recorded. The values 0x60,
    // 0x11 and kDeviceId give the address 60 11 12 34 56 that later checks compare.
    void StartWithDevice(const FakePrmZScript& script) {
        Start(script);
        ASSERT_EQ(m_server->SetPlugInMode(), S_OK);
        DeviceRecord record = MakeRecord(kDeviceId, 0x60, 0x11, 0, kDevicePath);
        ASSERT_EQ(m_server->PRMSetDevice(&record), S_OK);
    }

    Outcome Send(std::uint8_t command) {
        Outcome out;
        (void)m_server->BuildCommand(command);
        // The call is expected to return S_OK even when the exchange fails; a time-out or a
        // refused reply shows up in out.error as -3 or -4.
        EXPECT_EQ(m_server->SendCommand(&out.numberBytes, &out.error, &out.status), S_OK);
        return out;
    }

    std::filesystem::path LogFolder() const { return m_env.Root() / "log"; }
    std::string Log() const { return ReadEventLog(LogFolder()); }

    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_scoped{m_clock};
    ScratchEnvironment m_env;
    FakePrmZ m_fake;
    KvComPtr<CKVHartIO> m_server;
    std::unique_ptr<ClockDriver> m_driver;
};

TEST_F(PrmTransportTest, TheModeStartsOnTheIoThreadWithTheHostsIdentifier) {
    Start(FakePrmZ::Answering({0, 0}));
    EXPECT_EQ(m_server->SetPlugInMode(), S_OK);
    const FakePrmZCalls calls = m_fake.Calls();
    EXPECT_EQ(calls.initializeMode, 2);
    EXPECT_EQ(calls.openServer, 1);
    EXPECT_EQ(std::u16string(calls.client), u"PD_TOQ");
    EXPECT_EQ(calls.hartOpen, 0);  // no path given: interfaces open per device
    EXPECT_TRUE(m_server->Prm().IsInitialised());
    const std::string log = Log();
    EXPECT_NE(log.find("Wait for server init "), std::string::npos);
    // The handle is logged in hex: 2a is the 0x2A that Answering puts into the script.
    EXPECT_NE(log.find("ThreadSetPlugInMode: pfnprmZOpenServerInterface 2a\r\n"),
              std::string::npos);
    EXPECT_NE(log.find("Found for server init "), std::string::npos);
}

struct StartCase {
    const char* name;
    std::uint32_t serverHandle;
    std::uint32_t hartHandle;
    const char* path;
    const char* logged;
};

class PrmStartTest : public PrmTransportTest, public ::testing::WithParamInterface<StartCase> {};

// S_FALSE counts as a success code for SUCCEEDED, so the result is compared exactly. The log must
// hold both the reason for the failure and the time-out of the waiting caller.
TEST_P(PrmStartTest, AFailedStartTimesOutAndSaysWhy) {
    const StartCase& c = GetParam();
    FakePrmZScript script = FakePrmZ::Answering({0, 0});
    script.serverHandle = c.serverHandle;
    script.hartHandle = c.hartHandle;
    Start(script, c.path);
    EXPECT_EQ(m_server->SetPlugInMode(), S_FALSE);
    EXPECT_FALSE(m_server->Prm().IsInitialised());
    const std::string log = Log();
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_NE(log.find("Timeout server init "), std::string::npos);
}

// The first case fails at the server interface although the HART handle is good. The second gets
// its server handle 0x2A and fails one step later, which needs the path, since without one no HART
// interface is opened at the start.
const StartCase kStarts[] = {
    {"NoServerInterface", 0, 0x51, "", "Open Hart Interface Failed"},
    {"NoHartInterfaceForThePath", 0x2A, 0, kDevicePath,
     "ThreadSetPlugInMode: pfnprmZSVHartOpenInterface 0\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Prm, PrmStartTest, ::testing::ValuesIn(kStarts),
                         [](const auto& info) { return std::string(info.param.name); });

// Two ways to fail are told apart: a file that doesn't exist, and a library that is there but
// incomplete. The second attempt runs on the same server, so a refused name must not block a later
// one. Start isn't used, so no IO thread or clock driver takes part.
TEST_F(PrmTransportTest, WithoutItsLibraryThePlugInIsRefusedAndTheModeStaysOff) {
    m_server = MakeServer();
    m_server->Prm().SetLibraryName("/nonexistent/libprmZ.so");
    EXPECT_EQ(m_server->InitPlugInPIA("u", "a", "v", "s", "p", "k", "t", "i"), CO_E_DLLNOTFOUND);
    m_server->Prm().SetLibraryName(KV_FAKE_PRMZ_INCOMPLETE_PATH);
    EXPECT_EQ(m_server->InitPlugInPIA("u", "a", "v", "s", "p", "k", "t", "i"), CO_E_ERRORINDLL);
    (void)m_server->BuildCommand(1);
    // Still the serial frame: preambles first.
    EXPECT_EQ(m_server->Request().Bytes()[0], 0xFF);
}

// The scripted reply is response code 00, status 40 and the float 3F 80 00 00, which is 1.0. The
// two leading bytes come back as the status word 0x0040, and GetFloat reads on from the first byte
// behind them.
TEST_F(PrmTransportTest, ARequestGoesThroughTheDevicesInterfaceAndItsReplyIsRead) {
    StartWithDevice(FakePrmZ::Answering({0x00, 0x40, 0x3F, 0x80, 0x00, 0x00}));
    (void)m_server->BuildCommand(1);
    (void)m_server->AddChar(0x00);
    Outcome out;
    ASSERT_EQ(m_server->SendCommand(&out.numberBytes, &out.error, &out.status), S_OK);
    EXPECT_EQ(out.error, 0);
    EXPECT_EQ(out.status, 0x0040);
    float value = 0;
    ASSERT_EQ(m_server->GetFloat(&value), S_OK);
    EXPECT_FLOAT_EQ(value, 1.0F);
    const FakePrmZCalls calls = m_fake.Calls();
    EXPECT_EQ(calls.exchanges, 1);
    EXPECT_EQ(calls.hartOpen, 1);
    EXPECT_EQ(std::u16string(calls.lastPath), u"plant/area1/FV101");
    EXPECT_EQ(calls.lastHart, 0x51u);
    EXPECT_EQ(calls.lastCommand, 1);
    // Manufacturer 0x60, type 0x11 and the three bytes of the device id, high byte first.
    EXPECT_EQ(ToHex(calls.lastAddress), ToHex(Hex("60 11 12 34 56")));
    EXPECT_EQ(calls.lastRequestCount, 1);
    EXPECT_EQ(calls.lastTimeLimit, 20);
    // The plug-in owns the reply buffer it hands out; zero means that the server has given it
    // back.
    EXPECT_EQ(calls.responsesOut, 0);
    const std::string log = Log();
    EXPECT_NE(log.find("DeviceID = 1193046: cmd = 1  Set Timeout = 20 secs, Actual Time = "),
              std::string::npos);
    // The server puts the command and a count before the plug-in's bytes: 01 is the command, and
    // 06 counts the two status bytes and the four of the float.
    EXPECT_NE(log.find("*** Read PLUG-IN: DevID = 1193046 cmd = 1 :  01 06 00 40 3F 80 00 00\r\n"),
              std::string::npos);
}

TEST_F(PrmTransportTest, ATableCommandsReplyLandsInTheBoundVariables) {
    BindingReset reset;
    // After the two status bytes come twelve data bytes. The third of them, 0x11, is expected in
    // DeviceType, and the last three, 12 34 56, in DeviceID.
    StartWithDevice(FakePrmZ::Answering(
        {0x00, 0x00, 0xFE, 0x60, 0x11, 0x05, 0x07, 0x01, 0x01, 0x00, 0x00, 0x12, 0x34, 0x56}));
    ASSERT_EQ(m_server->SetDeviceType(0, 1, 0, 0), S_OK);
    std::uint8_t type = 0;
    std::int32_t id = 0;
    // The server gets the variable's address and size and writes through them during HartCmd, so
    // type and id must stay in scope until that call has returned.
    ASSERT_EQ(m_server->SetParamAddress("DeviceType", &type, sizeof type), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("DeviceID", &id, sizeof id), S_OK);
    CmdCtrlBlock block(1, 0);
    ASSERT_EQ(m_server->HartCmd(0, &block), S_OK);
    EXPECT_EQ(block.m_Status, 1);
    EXPECT_EQ(type, 0x11);
    EXPECT_EQ(id, kDeviceId);
    EXPECT_EQ(m_fake.Calls().lastCommand, 0);
}

// claimedCount is the length the plug-in reports and handedOut the length of the data it really
// passes on. They are set separately so that the two can contradict each other.
struct ReplyCase {
    const char* name;
    std::int32_t exchangeError;
    std::int16_t claimedCount;
    std::int32_t handedOut;
    std::int16_t error;
    const char* logged;
};

class PrmReplyTest : public PrmTransportTest, public ::testing::WithParamInterface<ReplyCase> {};

// One try per command keeps the outcome down to a single exchange. Whatever the plug-in hands out
// must be given back even if the server refuses to read it, hence the check that responsesOut is
// zero.
TEST_P(PrmReplyTest, EveryBadReplyEndsTheExchangeAndIsGivenBack) {
    const ReplyCase& c = GetParam();
    FakePrmZScript script = FakePrmZ::Answering({});
    script.exchangeError = c.exchangeError;
    script.responseCount = c.claimedCount;
    script.responseLength = c.handedOut;
    StartWithDevice(script);
    m_server->SetRetryCount(1);
    const Outcome out = Send(3);
    EXPECT_EQ(out.error, c.error);
    EXPECT_EQ(out.numberBytes, 0);
    EXPECT_EQ(m_fake.Calls().responsesOut, 0);
    EXPECT_NE(Log().find(c.logged), std::string::npos);
}

// A count of zero or below is treated as no reply (-3), also when four bytes were handed out with
// it. A positive count that can't be honoured gives -4: 300 is more than the single count byte in
// front of the data can hold, and a count of 4 with no data has nothing to copy. The "Set Timeout"
// text is logged for good exchanges too, so there it shows just that the request went out.
const ReplyCase kReplies[] = {
    {"ZeroLength", 0, 0, 0, -3, "Set Timeout = 20 secs"},
    {"ZeroLengthHandedOut", 0, 0, 4, -3, "Set Timeout = 20 secs"},
    {"NegativeCount", 0, -5, 4, -3, "Set Timeout = 20 secs"},
    // The text comes from prmZGetErrInfo, which fills the whole buffer without an end.
    {"PlugInError", 7, 0, 0, -3, "HIJKLMNOP"},
    {"OversizeReply", 0, 300, 300, -4, "PRM reply of 300 bytes refused"},
    {"CountWithoutData", 0, 4, 0, -4, "PRM reply of 4 bytes refused"},
};

INSTANTIATE_TEST_SUITE_P(Prm, PrmReplyTest, ::testing::ValuesIn(kReplies),
                         [](const auto& info) { return std::string(info.param.name); });

// The limit belongs to the device's history: the first command gets 20 seconds, and its failure
// brings the next one down to 14. With a retry count of 1 each Send makes one exchange, so
// lastTimeLimit isn't overwritten by a repeat.
TEST_F(PrmTransportTest, AFailingDeviceGetsAShorterTimeLimit) {
    FakePrmZScript script = FakePrmZ::Answering({0, 0});
    script.exchangeError = 7;
    StartWithDevice(script);
    m_server->SetRetryCount(1);
    (void)Send(0);
    EXPECT_EQ(m_fake.Calls().lastTimeLimit, 20);
    (void)Send(0);
    EXPECT_EQ(m_fake.Calls().lastTimeLimit, 14);
    EXPECT_NE(Log().find("cmd = 0  Set Timeout = 14 secs"), std::string::npos);
}

TEST_F(PrmTransportTest, AReplyAfterTheCallerGaveUpIsDropped) {
    FakePrmZScript script = FakePrmZ::Answering({0x00, 0x00});
    script.holdExchange = 1;
    StartWithDevice(script);
    m_server->SetRetryCount(1);
    auto caller = std::async(std::launch::async, [this] { return Send(1); });
    ASSERT_TRUE(Eventually([this] { return m_fake.Calls().exchanges == 1; }));
    // The caller's wait must have begun: a deadline taken after the advance would never come.
    ASSERT_TRUE(m_clock.WaitForWaiters(1));
    // The plug-in still holds the exchange when the caller's own wait runs out.
    m_clock.Advance(std::chrono::seconds{21});
    // The result is collected before Release, which proves that the caller returns on its own time
    // limit (21 seconds passed against 20) while the plug-in still holds the exchange.
    EXPECT_EQ(caller.get().error, -3);
    m_fake.Release();
    EXPECT_TRUE(Eventually([this] {
        return Log().find("*** Read PLUG-IN: reply after the caller gave up dropped\r\n") !=
               std::string::npos;
    }));
    // This is read as soon as the log line appears, so the late reply's buffer has to be given
    // back before that line is written.
    EXPECT_EQ(m_fake.Calls().responsesOut, 0);
}

// The first call is held inside the plug-in, so the second meets a busy transport and must return
// S_FALSE at once with an empty reply. The reply 01 03 00 00 2A is the command, a count of 3, two
// status bytes and one data byte.
TEST_F(PrmTransportTest, ARawFrameGoesThroughThePlugInAndASecondOneMeanwhileIsTurnedAway) {
    FakePrmZScript script = FakePrmZ::Answering({0x00, 0x00, 0x2A});
    script.holdExchange = 1;
    StartWithDevice(script);
    // The plug-in's layout: unique address, command, byte count, data.
    const std::vector<std::uint8_t> frame = Hex("60 11 12 34 56 01 00");
    // The frame is captured by reference; it is declared before the future, whose destructor waits
    // for the task, so it outlives the thread's use of it.
    auto first = std::async(std::launch::async, [this, &frame] {
        KvVariant reply;
        const HRESULT hr = m_server->HartCmdServer(KvVariant(frame), nullptr, &reply);
        return std::make_pair(hr, reply);
    });
    ASSERT_TRUE(Eventually([this] { return m_fake.Calls().exchanges == 1; }));
    KvVariant second;
    EXPECT_EQ(m_server->HartCmdServer(KvVariant(frame), nullptr, &second), S_FALSE);
    EXPECT_EQ(second.Type(), VT_EMPTY);
    m_fake.Release();
    const auto [hr, reply] = first.get();
    EXPECT_EQ(hr, S_OK);
    ASSERT_EQ(reply.Type(), VT_ARRAY | VT_UI1);
    EXPECT_EQ(ToHex(reply.Array<std::uint8_t>()), ToHex(Hex("01 03 00 00 2A")));
    EXPECT_EQ(m_fake.Calls().exchanges, 1);
    EXPECT_NE(Log().find("WriteAndWait Blocked\r\n"), std::string::npos);
}

// The mode is on but no device was set, so the command fails with -3 before the plug-in sees an
// exchange.
TEST_F(PrmTransportTest, AnUnknownDeviceIsNotSent) {
    Start(FakePrmZ::Answering({0, 0}));
    ASSERT_EQ(m_server->SetPlugInMode(), S_OK);
    m_server->SetRetryCount(1);
    EXPECT_EQ(Send(0).error, -3);
    EXPECT_EQ(m_fake.Calls().exchanges, 0);
    EXPECT_NE(Log().find("GetHartInterface() Failed ."), std::string::npos);
}

// The device id decides, not the path: the second record has another path, is accepted with S_OK
// and adds no entry. The expected log line is that of the first record.
TEST_F(PrmTransportTest, TheSameDeviceTwiceIsListedOnce) {
    StartWithDevice(FakePrmZ::Answering({0, 0}));
    DeviceRecord again = MakeRecord(kDeviceId, 0x60, 0x11, 0, "other");
    ASSERT_EQ(m_server->PRMSetDevice(&again), S_OK);
    EXPECT_EQ(m_server->Prm().DeviceCount(), 1u);
    EXPECT_NE(Log().find("SetHartInterfacesInfo -- DeviceID = 1193046  Path = plant/area1/FV101  "
                         "#of Device = 1\r\n"),
              std::string::npos);
}

struct MuxCase {
    const char* name;
    const char* path;
    std::vector<std::uint8_t> muxAddress;
};

class PrmMuxTest : public PrmTransportTest, public ::testing::WithParamInterface<MuxCase> {};

// SetLongAddress writes to the multiplexer's address while MuxCommand is 1, so 01 02 03 04 05 is
// in place beforehand and shows whether the path replaced it. The device's own address comes from
// the record in every case.
TEST_P(PrmMuxTest, BehindAMultiplexerThePathGivesItsAddress) {
    const MuxCase& c = GetParam();
    Start(FakePrmZ::Answering({0, 0}));
    ASSERT_EQ(m_server->SetPlugInMode(), S_OK);
    (void)m_server->Mux(1);
    const std::uint8_t before[5] = {1, 2, 3, 4, 5};
    (void)m_server->MuxCommand(1);
    (void)m_server->SetLongAddress(5, before);
    (void)m_server->MuxCommand(0);
    DeviceRecord record = MakeRecord(kDeviceId, 0x60, 0x11, 3, c.path);
    record.muxNode = 7;
    record.muxSubNode = 8;
    record.muxLoop = 9;
    ASSERT_EQ(m_server->PRMSetDevice(&record), S_OK);
    const auto& address = m_server->Addressing();
    EXPECT_EQ(ToHex(address.muxAddress), ToHex(c.muxAddress));
    EXPECT_EQ(address.pollingAddress, 3);
    EXPECT_EQ(address.muxNode, 7);
    EXPECT_EQ(address.muxSubNode, 8);
    EXPECT_EQ(address.muxLoop, 9);
    EXPECT_EQ(ToHex(address.deviceAddress), ToHex(Hex("60 11 12 34 56")));
}

// The three numbers become one, one and three bytes, of which the low ones count: 96 17 4660 gives
// 60, 11 and 00 12 34, while 352 is 0x160 and leaves 60, and 16777217 is 0x1000001 and leaves 00
// 00 01. The last path's number is too big to parse and is clamped, so its low bytes are FF FF FF.
// With fewer than three numbers the old address stays.
const MuxCase kMuxes[] = {
    {"ThreeNumbers", "96 17 4660", Hex("60 11 00 12 34")},
    {"LowBytesOnly", "352 273 16777217", Hex("60 11 00 00 01")},
    {"NoNumbersKeepsTheAddress", "plant/area1", Hex("01 02 03 04 05")},
    {"TwoNumbersKeepTheAddress", "96 17", Hex("01 02 03 04 05")},
    {"OutOfRangeIsClamped", "96 17 99999999999999999999", Hex("60 11 FF FF FF")},
};

INSTANTIATE_TEST_SUITE_P(Prm, PrmMuxTest, ::testing::ValuesIn(kMuxes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrmTransportTest, ReleasingTheServerClosesEveryInterface) {
    StartWithDevice(FakePrmZ::Answering({0, 0}));
    (void)Send(0);
    // The server goes away inside the test, so the probes must be dropped here already; TearDown
    // then repeats both steps on what is left.
    m_driver->DropProbes();
    m_server.Reset();
    const FakePrmZCalls calls = m_fake.Calls();
    EXPECT_EQ(calls.hartClose, 1);
    EXPECT_EQ(calls.serverClose, 1);
}

// A plug-in request starts directly with the five address bytes, a serial one with 0xFF preambles,
// so the first bytes tell which form BuildCommand used.
TEST_F(PrmTransportTest, BackToTheSerialLinkBuildsSerialFramesAgain) {
    StartWithDevice(FakePrmZ::Answering({0, 0}));
    (void)m_server->BuildCommand(0);
    EXPECT_EQ(ToHex(m_server->Request().Bytes().first(5)), ToHex(Hex("60 11 12 34 56")));
    ASSERT_EQ(m_server->SetRSCommMode(), S_OK);
    (void)m_server->BuildCommand(0);
    EXPECT_EQ(m_server->Request().Bytes()[0], 0xFF);
}

}  // namespace prm_transport_test
}  // namespace kv::hartio::test
