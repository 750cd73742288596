// Requests against the device simulator: tries and the success set, the failure box and its
// answers, Connect, the packet methods under the system-wide lock, cancelling, the hand-over's
// own failures, the offline manager on the serial line and the log texts.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "HexBytes.h"
#include "SimLine.h"
#include "kv/hartio/SecretRequests.h"
#include "kv/platform/DebugOutput.h"
#include "kv/platform/KvVariant.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/Process.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "server/BlockStatus.h"
#include "server/EventLog.h"

namespace kv::hartio::test {
namespace kv_hart_io_requests_test {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;
using std::chrono::milliseconds;

constexpr std::uintptr_t kMessageWindow = 5;
constexpr std::uintptr_t kMainWindow = 9;
constexpr std::int16_t kBusyWord = static_cast<std::int16_t>(0x8000);
constexpr std::int32_t kServerBusyWord = static_cast<std::int32_t>(0xFFFF8000u);

std::vector<Fault> Repeat(Fault fault, std::size_t n) {
    return std::vector<Fault>(n, fault);
}

class RequestTest : public SimLineTest {
protected:
    void SetUp() override {
        m_line.AddDevice(Device());
        StartLine();
    }
    void ConnectDevice() {
        std::int16_t error = -99;
        std::int16_t status = -99;
        ASSERT_EQ(m_server->Connect(&error, &status), S_OK);
        ASSERT_EQ(error, 0);
        m_sentBefore = Received().size();
    }
    // Requests the simulator received since ConnectDevice.
    std::size_t SentSinceConnect() const { return Received().size() - m_sentBefore; }

    std::size_t m_sentBefore = 0;
};

// ---------------------------------------------------------------- success set and tries

struct CodeCase {
    const char* name;
    std::uint8_t responseCode;
    std::size_t tries;
    bool success;
};

const std::vector<CodeCase> kCodes = {
    {"Warning8NotRetried", 8, 1, true},
    {"Code14", 14, 1, true},
    {"Code24", 24, 1, true},
    {"Code27", 27, 1, true},
    {"Code31", 31, 1, true},
    {"Code96", 96, 1, true},
    {"Code127", 127, 1, true},
    {"Code7Retried", 7, 3, false},
    {"Busy32Retried", 32, 3, false},
    {"Code64Retried", 64, 3, false},
    {"Code128IsNoSuccess", 128, 3, false},
};

class SuccessSetTest : public RequestTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(SuccessSetTest, OnlyCodesOutsideTheSetAreAskedAgain) {
    const CodeCase& c = GetParam();
    ConnectDevice();
    m_line.ScriptFaults(0, Repeat(Fault{FaultKind::ResponseCode, c.responseCode, 0}, 3));
    const RequestOutcome out = SendRequest(*m_server, 1);
    EXPECT_EQ(SentSinceConnect(), c.tries);
    EXPECT_EQ(out.error, 0);
    EXPECT_EQ((out.status >> 8) & 0xFF, c.responseCode);
    if (c.success) {
        EXPECT_GT(out.numberBytes, 0);
    } else {
        EXPECT_EQ(out.numberBytes, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Requests, SuccessSetTest, ::testing::ValuesIn(kCodes),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the failure box

TEST_F(RequestTest, ABusyDeviceIsAskedAgainThenReportedInTheBox) {
    kv::platform::ScriptedNotifier notifier;
    notifier.QueueAnswer(IDIGNORE);
    ConnectDevice();
    m_server->SetMessageWindow(kMessageWindow, kMainWindow);
    m_line.ScriptFaults(0, Repeat(Fault{FaultKind::Busy}, 3));
    const RequestOutcome out = SendRequest(*m_server, 3);
    EXPECT_EQ(SentSinceConnect(), 3u);
    EXPECT_EQ(out.status, 0x2000);
    const auto boxes = notifier.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "HART Command 3: Device busy (RspCode 0x2000)");
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].type & MB_TYPEMASK, MB_ABORTRETRYIGNORE);
    EXPECT_EQ(boxes[0].owner, kMessageWindow);
    EXPECT_TRUE(notifier.CloseRequests().empty());
    EXPECT_FALSE(m_server->IsPausedOnError());
}

TEST_F(RequestTest, AbortClosesTheProgramAndLeavesOneTryWithoutBoxes) {
    kv::platform::ScriptedNotifier notifier;
    notifier.QueueAnswer(IDABORT);
    ConnectDevice();
    m_server->SetMessageWindow(kMessageWindow, kMainWindow);
    m_line.ScriptFaults(0, Repeat(Fault{FaultKind::Busy}, 4));
    (void)SendRequest(*m_server, 3);
    EXPECT_EQ(notifier.CloseRequests(), std::vector<int>{100});
    int retries = 0;
    m_server->GetRetryCount(&retries);
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(m_server->MessageWindow(), 0u);
    // The next failure makes one try and shows nothing.
    (void)SendRequest(*m_server, 3);
    EXPECT_EQ(SentSinceConnect(), 4u);
    EXPECT_EQ(notifier.Boxes().size(), 1u);
    EXPECT_EQ(notifier.Unexpected(), 0);
}

// A box that stays on screen until the test lets it go.
class HeldBoxNotifier final : public kv::platform::Notifier {
public:
    HeldBoxNotifier() { kv::platform::SetNotifier(this); }
    ~HeldBoxNotifier() override { kv::platform::SetNotifier(nullptr); }

    int MessageBox(const std::string&, const std::string&, unsigned, std::uintptr_t) override {
        std::unique_lock lock(m_mutex);
        m_shown = true;
        m_cv.notify_all();
        m_cv.wait(lock, [this] { return m_released; });
        return IDIGNORE;
    }
    void RequestClose(int, std::uintptr_t) override {}
    void PumpEvents() override {}

    bool WaitShown() {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds{20}, [this] { return m_shown; });
    }
    void Release() {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_cv.notify_all();
    }

private:
    std::mutex m_mutex;  // guards m_shown, m_released
    std::condition_variable m_cv;
    bool m_shown = false;
    bool m_released = false;
};

std::string ReadLog(const std::filesystem::path& folder) {
    std::ifstream log(folder / "KvHartComm.Log");
    return {std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
}

TEST_F(RequestTest, WhileABoxIsOnScreenTheNextRequestFailsAtOnce) {
    const std::filesystem::path folder = m_env.Root() / "log";
    std::filesystem::create_directories(folder);
    m_server->SetEventLogFolder(folder.string());
    m_server->SetEventLog(1);
    HeldBoxNotifier notifier;
    ConnectDevice();
    m_server->SetMessageWindow(kMessageWindow, 0);
    m_line.ScriptFaults(0, Repeat(Fault{FaultKind::Busy}, 3));
    auto first = std::async(std::launch::async, [this] { return SendRequest(*m_server, 3); });
    ASSERT_TRUE(notifier.WaitShown());
    EXPECT_TRUE(m_server->IsPausedOnError());
    const RequestOutcome second = SendRequest(*m_server, 1);
    EXPECT_EQ(second.error, -1);
    EXPECT_EQ(second.status, kBusyWord);
    EXPECT_EQ(second.numberBytes, 0);
    EXPECT_EQ(SentSinceConnect(), 3u);
    notifier.Release();
    EXPECT_EQ(first.get().status, 0x2000);
    EXPECT_NE(ReadLog(folder).find(":    SendCommand -- m_bPauseOnError\r\n\n"), std::string::npos);
}

TEST_F(RequestTest, AFailedHandOverShowsNoBox) {
    // A port that cannot be opened: every try ends at once with -3, and the box tells it.
    kv::platform::ScriptedNotifier notifier;
    notifier.QueueAnswer(IDIGNORE);
    m_server->SetMessageWindow(kMessageWindow, 0);
    ASSERT_EQ(m_server->CloseComPort(), S_OK);
    ASSERT_TRUE(m_env.MapPort(kSimPort, (m_env.Root() / "unplugged").string()));
    const auto start = m_clock.Now();
    const RequestOutcome out = SendRequest(*m_server, 0);
    EXPECT_EQ(out.error, -3);
    EXPECT_EQ(out.numberBytes, 0);
    // No 20 s reply wait per try: nothing was queued. (The clock runs on while the test
    // thread works, so only the order of magnitude says something.)
    EXPECT_LT(m_clock.Now() - start, milliseconds{20000});
    EXPECT_FALSE(m_server->IsAwaitingReply());
    const auto boxes = notifier.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "HART Command 0 Failed (-3): Timeout \nCOM7 (" +
                                 (m_env.Root() / "unplugged").string() +
                                 "): the port was closed");
}

// ---------------------------------------------------------------- a line that goes and comes back

// The first box runs `first` (the modem is plugged in again, say) and is answered with Retry;
// later boxes are answered with Ignore. Every box's text is kept.
class RetryingNotifier final : public kv::platform::Notifier {
public:
    explicit RetryingNotifier(std::function<void()> first) : m_first(std::move(first)) {
        kv::platform::SetNotifier(this);
    }
    ~RetryingNotifier() override { kv::platform::SetNotifier(nullptr); }

    int MessageBox(const std::string& text, const std::string&, unsigned,
                   std::uintptr_t) override {
        texts.push_back(text);
        if (texts.size() > 1) {
            return IDIGNORE;
        }
        m_first();
        return IDRETRY;
    }
    void RequestClose(int, std::uintptr_t) override {}
    void PumpEvents() override {}

    std::vector<std::string> texts;  // only the requesting thread shows boxes

private:
    std::function<void()> m_first;
};

enum class LineRequest { Packet, Table };

struct LineBackCase {
    const char* name;
    LineRequest request;
    int command;
};

class LineBackTest : public RequestTest, public ::testing::WithParamInterface<LineBackCase> {
protected:
    // The request of the case, waiting for its outcome: the error (0 when answered).
    int Send(int command) {
        if (GetParam().request == LineRequest::Packet) {
            return SendRequest(*m_server, static_cast<std::uint8_t>(command)).error;
        }
        CmdCtrlBlock block(1, 1);
        EXPECT_EQ(m_server->HartCmd(command, &block), S_OK);
        return block.m_Status == 1 ? 0 : block.m_Status;
    }
    void BindTable() {
        ASSERT_EQ(m_server->SetDeviceType(0, 1, 0, 0), S_OK);
        ASSERT_EQ(m_server->SetParamAddress("PUnits", &m_pvUnits, sizeof m_pvUnits), S_OK);
        ASSERT_EQ(m_server->SetParamAddress("PVar", &m_pv, sizeof m_pv), S_OK);
    }

    std::uint8_t m_pvUnits = 0;
    float m_pv = 0;
};

// The modem is pulled out: the box names the port and says it was closed; Retry, with the modem
// back on the same port (under a new name), opens the port again and the device answers.
TEST_P(LineBackTest, RetryInTheBoxTriesAgainOnThePortOpenedAgain) {
    ConnectDevice();
    ASSERT_NO_FATAL_FAILURE(BindTable());
    m_server->SetMessageWindow(kMessageWindow, 0);
    const std::string gonePath = m_serial->Path();
    ASSERT_EQ(Send(GetParam().command), 0);
    m_serial->Stop();
    RetryingNotifier notifier([this] {
        m_serial->Start();
        ASSERT_TRUE(m_env.MapPort(kSimPort, m_serial->Path()));
    });
    EXPECT_EQ(Send(GetParam().command), 0);
    ASSERT_EQ(notifier.texts.size(), 1u);
    EXPECT_EQ(notifier.texts[0], "HART Command " + std::to_string(GetParam().command) +
                                     " Failed (-3): Timeout \nCOM7 (" + gonePath +
                                     "): the port was closed");
    EXPECT_TRUE(m_server->IsPortOpen());
}

// Nothing answers on a port that stays: the box says so; Retry asks the device again.
TEST_P(LineBackTest, RetryInTheBoxAsksASilentDeviceAgain) {
    ConnectDevice();
    ASSERT_NO_FATAL_FAILURE(BindTable());
    m_server->SetMessageWindow(kMessageWindow, 0);
    m_line.SetFaultRate(FaultKind::NoReply, 1.0);
    RetryingNotifier notifier([this] { m_line.SetFaultRate(FaultKind::NoReply, 0.0); });
    EXPECT_EQ(Send(GetParam().command), 0);
    ASSERT_EQ(notifier.texts.size(), 1u);
    EXPECT_EQ(notifier.texts[0], "HART Command " + std::to_string(GetParam().command) +
                                     " Failed (-3): Timeout \nCOM7 (" + m_serial->Path() +
                                     "): no answer from the device");
}

const LineBackCase kLineBackCases[] = {
    {"RawRequest", LineRequest::Packet, 1},
    {"TableRequest", LineRequest::Table, 1},
};

INSTANTIATE_TEST_SUITE_P(Requests, LineBackTest, ::testing::ValuesIn(kLineBackCases),
                         [](const auto& info) { return std::string(info.param.name); });

// While a request's box is up on a line that went silent, a program polling meanwhile is told
// that nothing answers, as the box's own request was, not that the server is busy: only a live
// line gives the server's busy answer, which the Monitors take as a sign of a device.
TEST_F(RequestTest, WhileTheLineIsLostTheServerBusyWithItsBoxSaysNothingAnswers) {
    HeldBoxNotifier notifier;
    ConnectDevice();
    ASSERT_EQ(m_server->SetDeviceType(0, 1, 0, 0), S_OK);
    float pv = 0;
    ASSERT_EQ(m_server->SetParamAddress("PVar", &pv, sizeof pv), S_OK);
    m_server->SetMessageWindow(kMessageWindow, 0);
    m_line.SetFaultRate(FaultKind::NoReply, 1.0);
    auto first = std::async(std::launch::async, [this] { return SendRequest(*m_server, 3); });
    ASSERT_TRUE(notifier.WaitShown());
    ASSERT_TRUE(m_server->IsPausedOnError());
    const RequestOutcome raw = SendRequest(*m_server, 1);
    EXPECT_EQ(raw.error, -3);
    EXPECT_EQ(raw.numberBytes, 0);
    CmdCtrlBlock poll(0, 0);
    ASSERT_EQ(m_server->HartCmd(1, &poll), S_OK);
    EXPECT_EQ(kv::hartio::PolledStatus(poll), -3);
    notifier.Release();
    EXPECT_EQ(first.get().error, -3);
    // The line answers again: a box up then is the server's busy answer once more.
    m_line.SetFaultRate(FaultKind::NoReply, 0.0);
    ASSERT_EQ(SendRequest(*m_server, 1).error, 0);
    CmdCtrlBlock live(0, 0);
    ASSERT_EQ(m_server->HartCmd(1, &live), S_OK);
    ASSERT_TRUE(Eventually([&live] { return kv::hartio::PolledStatus(live) != 0; }));
    EXPECT_EQ(live.m_Status, 1);
}

// ---------------------------------------------------------------- Connect

TEST_F(RequestTest, ConnectStoresTheUniqueAddressAndTheRevision) {
    std::int16_t error = -99;
    std::int16_t status = -99;
    ASSERT_EQ(m_server->Connect(&error, &status), S_OK);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(m_server->UniversalRevision(), 7);
    EXPECT_EQ(m_server->Addressing().deviceAddress, (UniqueAddress{0x20, 0x11, 0x00, 0x00, 0x01}));
    // Long frames now reach the device.
    EXPECT_EQ(SendRequest(*m_server, 1).error, 0);
}

TEST_F(RequestTest, ConnectMakesSixTriesWithoutABox) {
    kv::platform::ScriptedNotifier notifier;
    m_server->SetMessageWindow(kMessageWindow, 0);
    const std::size_t before = Received().size();
    m_line.ScriptFaults(0, Repeat(Fault{FaultKind::NoReply}, 6));
    std::int16_t error = -99;
    std::int16_t status = -99;
    ASSERT_EQ(m_server->Connect(&error, &status), S_OK);
    EXPECT_EQ(error, -3);
    EXPECT_EQ(status, kBusyWord);
    EXPECT_EQ(Received().size() - before, 6u);
    EXPECT_TRUE(notifier.Boxes().empty());
    EXPECT_EQ(m_server->MessageWindow(), kMessageWindow);
    int retries = 0;
    m_server->GetRetryCount(&retries);
    EXPECT_EQ(retries, 3);
}

// A Connect whose six tries all fail reports the failure of the last try and keeps the address
// an earlier Connect learnt: nothing of a refused or missing identity reads as a device.
struct ConnectFailureCase {
    const char* name;
    Fault fault;
    std::int16_t error;
    std::int16_t status;
};

const std::vector<ConnectFailureCase> kConnectFailures = {
    {"Busy", Fault{FaultKind::Busy}, -6, 0x2000},
    {"NotImplemented", Fault{FaultKind::ResponseCode, 64, 0x10}, -6, 0x4010},
    {"Silent", Fault{FaultKind::NoReply}, -3, kBusyWord},
    {"Checksum", Fault{FaultKind::BadChecksum}, -1, kBusyWord},
};

class ConnectFailureTest : public RequestTest,
                           public ::testing::WithParamInterface<ConnectFailureCase> {};

TEST_P(ConnectFailureTest, ReportsTheLastTryAndKeepsTheAddress) {
    const ConnectFailureCase& c = GetParam();
    ConnectDevice();
    const UniqueAddress learnt = m_server->Addressing().deviceAddress;
    ASSERT_EQ(learnt, (UniqueAddress{0x20, 0x11, 0x00, 0x00, 0x01}));
    m_line.ScriptFaults(0, Repeat(c.fault, 6));
    std::int16_t error = -99;
    std::int16_t status = -99;
    ASSERT_EQ(m_server->Connect(&error, &status), S_OK);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(SentSinceConnect(), 6u);
    EXPECT_EQ(m_server->Addressing().deviceAddress, learnt);
}

INSTANTIATE_TEST_SUITE_P(Requests, ConnectFailureTest, ::testing::ValuesIn(kConnectFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- cancel and hand-over

TEST_F(RequestTest, CancelDuringARequestEndsItAfterTheRunningTry) {
    ConnectDevice();
    // A long reply wait keeps the first try running while the test cancels.
    m_server->SetSlaveTimeOut(50000);
    m_line.ScriptFaults(0, Repeat(Fault{FaultKind::NoReply}, 3));
    auto send = std::async(std::launch::async, [this] { return SendRequest(*m_server, 1); });
    ASSERT_TRUE(Eventually([&] { return SentSinceConnect() == 1; }));
    EXPECT_EQ(m_server->CancelCurrentCommand(), S_OK);
    EXPECT_EQ(send.get().error, -3);
    EXPECT_EQ(SentSinceConnect(), 1u);
}

TEST_F(RequestTest, CancelWithNothingRunningLeavesTheNextRequestOneTry) {
    ConnectDevice();
    m_line.ScriptFaults(0, Repeat(Fault{FaultKind::NoReply}, 3));
    m_server->CancelCurrentCommand();
    EXPECT_EQ(SendRequest(*m_server, 1).error, -3);
    EXPECT_EQ(SentSinceConnect(), 1u);
    // Consumed: the one after has its tries again; the raw paths' count says 0 when cancelled.
    EXPECT_EQ(m_server->GetTryCount(0), 3);
    m_server->CancelCurrentCommand();
    EXPECT_EQ(m_server->GetTryCount(1), 0);
    EXPECT_EQ(m_server->GetTryCount(1), 3);
}

TEST_F(RequestTest, ASecondThreadIsTurnedAwayWhileARequestWaits) {
    const std::filesystem::path folder = m_env.Root() / "log";
    std::filesystem::create_directories(folder);
    m_server->SetEventLogFolder(folder.string());
    m_server->SetEventLog(1);
    ConnectDevice();
    m_server->SetSlaveTimeOut(50000);
    m_line.ScriptFaults(0, {Fault{FaultKind::NoReply}});
    auto first = std::async(std::launch::async, [this] { return SendRequest(*m_server, 1); });
    ASSERT_TRUE(Eventually([&] { return SentSinceConnect() == 1; }));
    const RequestOutcome second = SendRequest(*m_server, 0);
    EXPECT_EQ(second.error, -1);
    EXPECT_EQ(second.status, kBusyWord);
    EXPECT_EQ(first.get().error, 0);  // its second try is answered
    const std::string text = ReadLog(folder);
    EXPECT_NE(text.find("    WriteAndWait Blocked\r\n\n"), std::string::npos) << text;
}

TEST_F(RequestTest, AnExchangeTheIoThreadNeverEndsTimesOutAndIsNotSentLater) {
    ConnectDevice();
    ASSERT_EQ(m_server->SetRetryCount(1), S_OK);
    // A parked IO loop (as during a mode switch) never takes the request.
    ASSERT_TRUE(m_server->PauseIoThread());
    const auto start = m_clock.Now();
    const RequestOutcome out = SendRequest(*m_server, 1);
    EXPECT_EQ(out.error, -3);
    EXPECT_GE(m_clock.Now() - start, milliseconds{20000});
    EXPECT_FALSE(m_server->IsAwaitingReply());
    ASSERT_TRUE(m_server->ResumeIoThread(CKVHartIO::kResumeLimitMs));
    // The loop runs again, and the abandoned request does not go out behind the caller's back.
    const auto resumed = m_clock.Now();
    ASSERT_TRUE(Eventually([&] { return m_clock.Now() - resumed > milliseconds{3000}; }));
    EXPECT_EQ(SentSinceConnect(), 0u);
    EXPECT_EQ(SendRequest(*m_server, 1).error, 0);
}

TEST_F(RequestTest, YieldLetsTheCallerPumpEventsWhileItWaits) {
    kv::platform::ScriptedNotifier notifier;
    m_server->YieldControlOK(1);
    // A listening read is under way: the request waits for it to end.
    ASSERT_TRUE(m_server->ArmListeningRead());
    EXPECT_EQ(SendRequest(*m_server, 0).error, 0);
    EXPECT_GT(notifier.Pumps(), 0);
}

// ---------------------------------------------------------------- the offline manager

TEST_F(RequestTest, OnTheSerialLineFailuresAreRecordedButNeverCutTheTries) {
    ConnectDevice();
    m_line.ScriptFaults(0, Repeat(Fault{FaultKind::NoReply}, 6));
    EXPECT_EQ(SendRequest(*m_server, 1).error, -3);
    EXPECT_TRUE(m_server->OfflineMgr().HasEntry(0));
    EXPECT_EQ(m_server->OfflineMgr().GetState(0), COfflineMgr::kRecent);
    EXPECT_EQ(SendRequest(*m_server, 1).error, -3);
    EXPECT_EQ(SentSinceConnect(), 6u);
    // The device answers again: its record goes.
    EXPECT_EQ(SendRequest(*m_server, 1).error, 0);
    EXPECT_FALSE(m_server->OfflineMgr().HasEntry(0));
}

TEST_F(RequestTest, OverrideReachesTheEntriesAndAFailureClearsIt) {
    ConnectDevice();
    m_line.ScriptFaults(0, Repeat(Fault{FaultKind::NoReply}, 6));
    (void)SendRequest(*m_server, 1);
    ASSERT_TRUE(m_server->OfflineMgr().Find(0));
    EXPECT_EQ(m_server->SetOfflineMgrOverride(7), S_OK);
    EXPECT_EQ(m_server->OfflineMgr().Find(0)->override, 1);
    (void)SendRequest(*m_server, 1);
    EXPECT_EQ(m_server->OfflineMgr().Find(0)->override, 0);
    EXPECT_EQ(m_server->SetOfflineMgrOverride(1), S_OK);
    EXPECT_EQ(m_server->SetOfflineMgrOverride(0), S_OK);
    EXPECT_EQ(m_server->OfflineMgr().Find(0)->override, 0);
}

// ---------------------------------------------------------------- packet methods

std::vector<std::uint8_t> Bytes(const KvVariant& v) {
    return v.Type() == (VT_ARRAY | VT_UI1) ? v.Array<std::uint8_t>() : std::vector<std::uint8_t>{};
}

TEST_F(RequestTest, PacketReplyHoldsCountPlusOneBytes) {
    CmdCtrlBlock block(1, 0);
    KvVariant reply;
    const KvVariant request(std::vector<std::uint8_t>{0});  // count only: no data is sent
    ASSERT_EQ(m_server->SendCommandPacketEx(0, request, &reply, &block), S_OK);
    EXPECT_EQ(block.m_Status, 1);
    EXPECT_EQ(block.m_Cmd, 0);
    EXPECT_EQ(block.m_RspWord & 0xFFFF, 0);
    const auto bytes = Bytes(reply);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes.size(), bytes[0] + 1u);
    EXPECT_EQ(bytes[1], 0);    // response code
    EXPECT_EQ(bytes[3], 254);  // first identity byte
}

TEST_F(RequestTest, PacketRequestLeavesElement0OutAndAFailedReplyEmpty) {
    ConnectDevice();
    std::vector<std::string> debug;
    std::mutex debugMutex;
    const auto previous = kv::platform::SetDebugSink([&](std::string_view text) {
        std::lock_guard guard(debugMutex);
        debug.emplace_back(text);
    });
    CmdCtrlBlock block(1, 0);
    KvVariant reply(std::vector<std::uint8_t>{1, 2, 3});
    std::int16_t error = -99;
    std::int16_t status = -99;
    // Command 150 is not implemented by the device: response code 64.
    const KvVariant request(std::vector<std::uint8_t>{2, 0xAB, 0xCD});
    ASSERT_EQ(m_server->SendCommandPacket(150, request, &reply, &error, &status), S_OK);
    kv::platform::SetDebugSink(previous);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(status, 0x4000);
    EXPECT_EQ(reply.Type(), VT_EMPTY);
    ASSERT_GE(SentSinceConnect(), 1u);
    const auto sent = ToHex(Received()[m_sentBefore]);
    EXPECT_NE(sent.find("82 20 11 00 00 01 96 02 AB CD"), std::string::npos) << sent;
    std::lock_guard guard(debugMutex);
    EXPECT_NE(std::find(debug.begin(), debug.end(), "HartCmdEx2:SendCommand returns error\n"),
              debug.end());
}

TEST_F(RequestTest, OfflineModeAnswersPacketsWithoutTheLine) {
    ASSERT_EQ(m_server->SetOfflineMode(1), S_OK);
    const std::size_t before = Received().size();
    CmdCtrlBlock block(0, 0);
    block.m_RspWord = 0x1234;
    KvVariant reply;
    ASSERT_EQ(m_server->SendCommandPacketEx(13, KvVariant(), &reply, &block), S_OK);
    EXPECT_EQ(block.m_Status, 1);
    EXPECT_EQ(block.m_RspWord, 0);
    EXPECT_EQ(block.m_Cmd, 13);
    EXPECT_EQ(reply.Type(), VT_EMPTY);
    EXPECT_EQ(Received().size(), before);
}

// Another program holds the command lock: a shell that locks the lock file and then becomes a
// sleeping process, so killing that one process releases the lock.
class LockHolder {
public:
    explicit LockHolder(const std::filesystem::path& lockFile) : m_file(lockFile) {
        EXPECT_TRUE(m_process.Start(
            {"/bin/sh", "-c", "exec 9>\"$0\"; flock 9; exec sleep 60", lockFile.string()}))
            << m_process.ErrorText();
    }
    ~LockHolder() {
        if (m_process.IsStillActive()) {
            Kill();
        }
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // Wait (real time, bounded) until the child holds the lock, or nobody does.
    bool WaitHeld() const {
        return Eventually([this] { return IsHeld(); });
    }
    bool WaitFree() const {
        return Eventually([this] { return !IsHeld(); });
    }
    void Kill() {
        m_process.Terminate(9);
        (void)m_process.Wait(kv::platform::kInfinite);
    }

private:
    bool IsHeld() const {
        const int fd = ::open(m_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            return false;
        }
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);  // also drops the lock when we got it
        return held;
    }

    std::filesystem::path m_file;
    kv::platform::Process m_process;
};

TEST_F(RequestTest, AnotherProgramHoldingTheCommandLockMakesThePacketCallFail) {
    LockHolder holder(m_env.RuntimeFolder() / "JmzMutexObject.lock");
    ASSERT_TRUE(holder.WaitHeld());
    const std::size_t before = Received().size();
    CmdCtrlBlock block(0, 0);
    KvVariant reply;
    const auto start = m_clock.Now();
    ASSERT_EQ(m_server->SendCommandPacketEx(0, KvVariant(), &reply, &block), S_OK);
    EXPECT_EQ(block.m_Status, -2);
    EXPECT_EQ(block.m_RspWord, kServerBusyWord);
    EXPECT_EQ(block.m_Cmd, 0);
    EXPECT_EQ(block.m_Wait, 0);  // set only once the lock was held
    // The short try, not the long wait.
    EXPECT_GE(m_clock.Now() - start, milliseconds{50});
    EXPECT_LT(m_clock.Now() - start, milliseconds{24000});
    EXPECT_EQ(Received().size(), before);

    // The kernel drops the lock of a killed holder: even the short try obtains it then.
    holder.Kill();
    ASSERT_TRUE(holder.WaitFree());
    ASSERT_EQ(m_server->SendCommandPacketEx(0, KvVariant(), &reply, &block), S_OK);
    EXPECT_EQ(block.m_Status, 1);
    EXPECT_EQ(block.m_Wait, 1);
    EXPECT_EQ(block.m_RspWord & 0xFFFF, 0);
    EXPECT_FALSE(Bytes(reply).empty());
}

TEST_F(RequestTest, AnotherProgramHoldingALockFileMadeAgainStillExcludesThePacketCall) {
    // The server keeps its lock between exchanges: one exchange has its file open.
    const auto lockFile = m_env.RuntimeFolder() / "JmzMutexObject.lock";
    CmdCtrlBlock block(0, 0);
    KvVariant reply;
    ASSERT_EQ(m_server->SendCommandPacketEx(0, KvVariant(), &reply, &block), S_OK);
    ASSERT_EQ(block.m_Status, 1);

    // The file removed, and another program makes it again and holds it.
    ASSERT_TRUE(std::filesystem::remove(lockFile));
    LockHolder holder(lockFile);
    ASSERT_TRUE(holder.WaitHeld());
    const std::size_t before = Received().size();
    CmdCtrlBlock tried(0, 0);  // the short try, not the long wait
    ASSERT_EQ(m_server->SendCommandPacketEx(0, KvVariant(), &reply, &tried), S_OK);
    EXPECT_EQ(tried.m_Status, -2);
    EXPECT_EQ(tried.m_RspWord, kServerBusyWord);
    EXPECT_EQ(tried.m_Wait, 0);
    EXPECT_EQ(Received().size(), before);

    holder.Kill();
    ASSERT_TRUE(holder.WaitFree());
    ASSERT_EQ(m_server->SendCommandPacketEx(0, KvVariant(), &reply, &tried), S_OK);
    EXPECT_EQ(tried.m_Status, 1);
    EXPECT_FALSE(Bytes(reply).empty());
}

TEST_F(RequestTest, ALockFileThatCannotBeOpenedIsReportedInTheBlock) {
    // A folder where the lock file should be: it cannot be opened as a file.
    std::filesystem::create_directories(m_env.RuntimeFolder() / "JmzMutexObject.lock");
    CmdCtrlBlock block(1, 0);
    block.m_Status = 1;
    block.m_RspWord = 0;
    KvVariant reply;
    EXPECT_EQ(m_server->SendCommandPacketEx(3, KvVariant(), &reply, &block), S_FALSE);
    EXPECT_EQ(block.m_Status, -2);
    EXPECT_EQ(block.m_RspWord, kServerBusyWord);
    EXPECT_EQ(block.m_Cmd, 3);

    // The server keeps its lock between calls, but not one whose file failed: once the file
    // can be made, the next call takes the lock and runs the exchange.
    std::filesystem::remove(m_env.RuntimeFolder() / "JmzMutexObject.lock");
    ASSERT_EQ(m_server->SendCommandPacketEx(0, KvVariant(), &reply, &block), S_OK);
    EXPECT_EQ(block.m_Status, 1);
    EXPECT_EQ(block.m_Wait, 1);
    EXPECT_FALSE(Bytes(reply).empty());
}

// ---------------------------------------------------------------- log texts

class LogTextTest : public RequestTest {
protected:
    void SetUp() override {
        RequestTest::SetUp();
        m_folder = m_env.Root() / "log";
        std::filesystem::create_directories(m_folder);
        m_server->SetEventLogFolder(m_folder.string());
    }
    std::filesystem::path m_folder;
};

TEST_F(LogTextTest, FramesAreDumpedWhenTheEventLogIsOn) {
    m_server->SetEventLog(1);
    ASSERT_EQ(SendRequest(*m_server, 0).error, 0);
    const std::string text = ReadLog(m_folder);
    EXPECT_NE(text.find(":    Write: FF FF FF FF FF 02 00 00 00 02 FF\r\n\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find(":    Received cmd=0  type 0: FF FF FF FF FF 06 00 00 18 00 00 FE 60 11"),
              std::string::npos)
        << text;
}

TEST_F(LogTextTest, PacketCallsLogTheirLockSteps) {
    m_server->SetEventLog(1);
    CmdCtrlBlock block(1, 0);
    KvVariant reply;
    ASSERT_EQ(m_server->SendCommandPacketEx(0, KvVariant(), &reply, &block), S_OK);
    const std::string text = ReadLog(m_folder);
    const auto calling = text.find(":    Calling SendCommandPacketEx...\n\n");
    const auto got = text.find(":    Calling SendCommandPacketEx...Got Mutex\n\n");
    ASSERT_NE(calling, std::string::npos) << text;
    ASSERT_NE(got, std::string::npos) << text;
    EXPECT_LT(calling, got);
}

TEST_F(LogTextTest, NoFrameDumpWithTheEventLogOff) {
    std::vector<std::string> debug;
    std::mutex debugMutex;
    const auto previous = kv::platform::SetDebugSink([&](std::string_view text) {
        std::lock_guard guard(debugMutex);
        debug.emplace_back(text);
    });
    ASSERT_EQ(SendRequest(*m_server, 0).error, 0);
    kv::platform::SetDebugSink(previous);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "KvHartComm.Log"));
    std::lock_guard guard(debugMutex);
    for (const std::string& line : debug) {
        EXPECT_EQ(line.find("Write:"), std::string::npos) << line;
        EXPECT_EQ(line.find("Received cmd="), std::string::npos) << line;
    }
}

TEST_F(LogTextTest, SecretRequestsAreDumpedWithTheirDataMasked) {
    m_server->SetEventLog(1);
    ASSERT_EQ(SetRequestsSecret(m_server.Get(), true), S_OK);
    ConnectDevice();
    ASSERT_EQ(SetRequestsSecret(m_server.Get(), false), S_OK);
    const std::string text = ReadLog(m_folder);
    EXPECT_NE(text.find("Write: FF FF FF FF FF 02 00 00 00 ** **\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Received cmd=0  type 0: FF FF FF FF FF 06 00 00 18 ** **"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("FE 60 11"), std::string::npos) << text;
    EXPECT_EQ(SetRequestsSecret(nullptr, true), E_POINTER);
}

}  // namespace kv_hart_io_requests_test
}  // namespace kv::hartio::test
