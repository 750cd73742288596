// The serial link against the device simulator on a pseudo-terminal: port set-up, the IO loop's
// write and read steps, the frame kinds and burst facts, delayed responses through a gateway.

#include <poll.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "CaseNames.h"
#include "HexBytes.h"
#include "SimLine.h"
#include "kv/hartsim/Gateway.h"
#include "kv/platform/Notifier.h"
#include "line/CHartMasterTimer.h"
#include "line/LineTiming.h"
#include "line/SerialPort.h"
#include "server/BlockStatus.h"
#include "server/LineState.h"

namespace kv::hartio::test {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;
using std::chrono::milliseconds;

// Commands other than 0 go to the long address that Connect learns.
void Connect(CKVHartIO& server) {
    std::int16_t error = -99;
    std::int16_t status = -99;
    ASSERT_EQ(server.Connect(&error, &status), S_OK);
    ASSERT_EQ(error, 0);
}

// A frame from its delimiter on, and how many preambles came before it (the wake byte that
// opening the port writes may join the preambles of the first request).
std::string FromDelimiter(const std::vector<std::uint8_t>& frame,
                          std::size_t* preambles = nullptr) {
    std::size_t i = 0;
    while (i < frame.size() && frame[i] == 0xFF) {
        ++i;
    }
    if (preambles) {
        *preambles = i;
    }
    return ToHex(std::span(frame).subspan(i));
}

// ---------------------------------------------------------------- response time-out

struct TimeOutCase {
    const char* name;
    int readSize;
    int baud;
    std::uint32_t expectedMs;
};

const std::vector<TimeOutCase> kTimeOuts = {
    {"At1200", 256, 1200, 2351},        {"At9600", 256, 9600, 298},
    {"At115200", 256, 115200, 29},      {"NeverBelow15", 256, 460800, 15},
    {"LongReadSize", 1000, 1200, 9171},
};

class ResponseTimeOutTest : public ::testing::TestWithParam<TimeOutCase> {};

TEST_P(ResponseTimeOutTest, FollowsReadSizeAndBaud) {
    const TimeOutCase& c = GetParam();
    EXPECT_EQ(ResponseTimeOutMs(c.readSize, c.baud), c.expectedMs);
}

INSTANTIATE_TEST_SUITE_P(Line, ResponseTimeOutTest, ::testing::ValuesIn(kTimeOuts),
                         [](const auto& info) { return std::string(info.param.name); });

using SerialLinkTest = SimLineTest;

TEST_F(SerialLinkTest, OpeningThePortSetsTheResponseTimeOutForItsBaudRate) {
    m_line.AddDevice(Device());
    StartLine(false);
    for (const TimeOutCase& c : kTimeOuts) {
        if (c.readSize != 256 || c.baud > 115200) {
            continue;
        }
        SCOPED_TRACE(c.name);
        ASSERT_EQ(m_server->OpenComPort(kSimPort, c.baud), S_OK);
        EXPECT_EQ(m_server->Link().responseTimeOutMs, c.expectedMs);
        EXPECT_EQ(m_server->Link().baudRate, c.baud);
        EXPECT_TRUE(m_server->IsPortOpen());
    }
}

TEST_F(SerialLinkTest, AReadSizeBeyondTheBufferKeepsItsValueForTheTimeOut) {
    m_line.AddDevice(Device());
    StartLine(false);
    ASSERT_EQ(m_server->SetReadSize(1000), S_OK);
    ASSERT_EQ(m_server->OpenComPort(kSimPort, kSimBaud), S_OK);
    EXPECT_EQ(m_server->Link().responseTimeOutMs, 9171u);
    const RequestOutcome out = SendRequest(*m_server, 0);
    EXPECT_EQ(out.error, 0);
    EXPECT_EQ(out.status, 0);
}

TEST_F(SerialLinkTest, APortThatCannotBeOpenedFailsWithoutAMasterTimer) {
    StartLine(false);
    ASSERT_TRUE(m_env.MapPort(3, (m_env.Root() / "no-such-device").string()));
    EXPECT_EQ(m_server->OpenComPort(3, kSimBaud), S_FALSE);
    EXPECT_FALSE(m_server->IsPortOpen());
    EXPECT_FALSE(m_server->MasterTimer());
}

// Opening the modem's port does not keep its caller (a program's start-up, before its window)
// for the modem's settle time: the first request waits it out instead.
TEST_F(SerialLinkTest, OpeningReturnsAtOnceAndTheFirstRequestWaitsOutTheModemSettleTime) {
    m_line.AddDevice(Device());
    StartLine(false);
    std::atomic<std::uint32_t> firstRequestTick{0};
    m_line.SetLogSink([this, &firstRequestTick](const kv::hartsim::FrameLogEntry& entry) {
        if (entry.direction == kv::hartsim::Direction::Received) {
            std::uint32_t none = 0;
            (void)firstRequestTick.compare_exchange_strong(none, kv::platform::GetTickCount());
        }
        Record(entry);
    });
    // With the clock held no settle time can pass: an opening that slept it out would not end.
    m_driver->Hold(true);
    const std::uint32_t openedTick = kv::platform::GetTickCount();
    auto opening = std::async(std::launch::async,
                              [this] { return m_server->OpenComPort(kSimPort, kSimBaud); });
    const bool returned = opening.wait_for(std::chrono::seconds{30}) == std::future_status::ready;
    m_driver->Hold(false);
    ASSERT_TRUE(returned) << "the opening waited for the modem";
    ASSERT_EQ(opening.get(), S_OK);
    EXPECT_TRUE(m_server->IsPortOpen());

    const RequestOutcome out = SendRequest(*m_server, 0);
    EXPECT_EQ(out.error, 0);
    ASSERT_NE(firstRequestTick.load(), 0u);
    EXPECT_GE(firstRequestTick.load() - openedTick, LineState::kModemSettleMs);

    // Once settled, a request waits for nothing more than the line: the next one goes out well
    // within another settle time.
    const std::uint32_t secondStart = kv::platform::GetTickCount();
    const RequestOutcome again = SendRequest(*m_server, 0);
    EXPECT_EQ(again.error, 0);
    EXPECT_LT(kv::platform::GetTickCount() - secondStart, LineState::kModemSettleMs);
}

// The tick of the first request the device receives from now on (0 while none has come).
class FirstRequestTick {
public:
    // `record` keeps the fixture's own record of the frames.
    FirstRequestTick(kv::hartsim::LineSimulator& line,
                     std::function<void(const kv::hartsim::FrameLogEntry&)> record)
        : m_line(line), m_record(std::move(record)) {
        m_line.SetLogSink([this](const kv::hartsim::FrameLogEntry& entry) {
            if (entry.direction == kv::hartsim::Direction::Received) {
                std::uint32_t none = 0;
                (void)m_tick.compare_exchange_strong(none, kv::platform::GetTickCount());
            }
            m_record(entry);
        });
    }
    // The frames that come after this object go to the record alone.
    ~FirstRequestTick() { m_line.SetLogSink(m_record); }
    FirstRequestTick(const FirstRequestTick&) = delete;
    FirstRequestTick& operator=(const FirstRequestTick&) = delete;

    std::uint32_t Tick() const { return m_tick.load(); }
    void Forget() { m_tick = 0; }

private:
    kv::hartsim::LineSimulator& m_line;
    std::function<void(const kv::hartsim::FrameLogEntry&)> m_record;
    std::atomic<std::uint32_t> m_tick{0};
};

// Only the settle of the start-up's opening gives a caller that yields control its events; a
// reopening in the middle of the program's work is waited out plainly, without re-entering it,
// yet just as long.
TEST_F(SerialLinkTest, OnlyTheFirstOpeningsSettleGivesTheCallersWindowItsEvents) {
    m_line.AddDevice(Device());
    StartLine(false);
    kv::platform::ScriptedNotifier notifier;
    ASSERT_EQ(m_server->YieldControlOK(1), S_OK);
    FirstRequestTick received(m_line, [this](const auto& entry) { Record(entry); });

    ASSERT_EQ(m_server->OpenComPort(kSimPort, kSimBaud), S_OK);
    EXPECT_EQ(SendRequest(*m_server, 0).error, 0);
    const int startUpPumps = notifier.Pumps();
    EXPECT_GT(startUpPumps, 0) << "the start-up's settle gives the window its events";

    ASSERT_EQ(m_server->CloseComPort(), S_OK);
    received.Forget();
    const std::uint32_t reopenedTick = kv::platform::GetTickCount();
    ASSERT_EQ(m_server->OpenComPort(kSimPort, kSimBaud), S_OK);
    EXPECT_EQ(SendRequest(*m_server, 0).error, 0);
    EXPECT_EQ(notifier.Pumps(), startUpPumps) << "a reopening's settle re-entered the caller";
    ASSERT_NE(received.Tick(), 0u);
    EXPECT_GE(received.Tick() - reopenedTick, LineState::kModemSettleMs);
}

TEST_F(SerialLinkTest, OpenAndCloseCreateAndDeleteTheMasterTimer) {
    m_line.AddDevice(Device());
    StartLine();
    ASSERT_TRUE(m_server->MasterTimer());
    EXPECT_EQ(m_server->MasterTimer()->GetVariant(), CHartMasterTimer::Variant::Direct);
    EXPECT_EQ(m_server->CloseComPort(), S_OK);
    EXPECT_FALSE(m_server->MasterTimer());
    EXPECT_FALSE(m_server->IsPortOpen());
}

// ---------------------------------------------------------------- modem lines

// Records what the port asks of RTS and DTR, and refuses nothing.
class RecordingLineControl final : public LineControl {
public:
    bool Set(int, Line line, bool on) override {
        std::lock_guard guard(m_mutex);
        m_calls.push_back(std::string(line == Line::Rts ? "RTS" : "DTR") + (on ? "+" : "-"));
        return true;
    }
    std::vector<std::string> Calls() const {
        std::lock_guard guard(m_mutex);
        return m_calls;
    }
    void Clear() {
        std::lock_guard guard(m_mutex);
        m_calls.clear();
    }

private:
    mutable std::mutex m_mutex;  // guards m_calls
    std::vector<std::string> m_calls;
};

struct ModemCase {
    const char* name;
    bool mux;
    std::vector<std::string> atOpen;  // after the wake byte
    std::vector<std::string> perSend;
};

const std::vector<ModemCase> kModemCases = {
    // RTS is keyed for each transmission, the wake byte included.
    {"Direct", false, {"DTR+", "RTS-", "RTS+", "RTS-"}, {"RTS+", "RTS-"}},
    // A multiplexer keys the loop itself: RTS stays low.
    {"Multiplexer", true, {"DTR+", "RTS-"}, {}},
};

class ModemLineTest : public SimLineTest, public ::testing::WithParamInterface<ModemCase> {};

TEST_P(ModemLineTest, RtsAndDtrFollowTheLineKind) {
    const ModemCase& c = GetParam();
    m_line.AddDevice(Device());
    auto control = std::make_shared<RecordingLineControl>();
    StartLine(false);
    m_server->SetLineControl(control);
    m_server->Mux(c.mux ? 1 : 0);
    m_server->MuxCommand(1);  // the multiplexer case talks to the device as if it were one
    ASSERT_EQ(m_server->OpenComPort(kSimPort, kSimBaud), S_OK);
    EXPECT_EQ(control->Calls(), c.atOpen);
    control->Clear();
    (void)SendRequest(*m_server, 0);
    EXPECT_EQ(control->Calls(), c.perSend);
}

INSTANTIATE_TEST_SUITE_P(Line, ModemLineTest, ::testing::ValuesIn(kModemCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SerialPortTest, APseudoTerminalRefusesModemLinesAndStillCarriesBytes) {
    RawLine far;
    SerialPort port(SystemLineControl());
    ASSERT_EQ(port.Open(far.Path(), PortSettings{}), SerialPort::OpenResult::Opened);
    port.SetLine(LineControl::Line::Dtr, true);  // refused by the pty: ignored
    const std::vector<std::uint8_t> frame = Hex("FF FF FF FF FF 02 80 00 00 82 FF");
    ASSERT_TRUE(port.Write(frame));
    EXPECT_EQ(ToHex(far.ReadRequest()), ToHex(frame));
}

TEST(SerialPortTest, AnUnknownBaudRateIsRefusedAndLeavesThePortOpen) {
    RawLine far;
    SerialPort port(SystemLineControl());
    PortSettings settings;
    settings.baudRate = 1234;
    EXPECT_EQ(port.Open(far.Path(), settings), SerialPort::OpenResult::SettingsRefused);
    EXPECT_TRUE(port.IsOpen());
}

// ---------------------------------------------------------------- exchanges

TEST_F(SerialLinkTest, Command0IsAnsweredAndItsFieldsRead) {
    m_line.AddDevice(Device());
    StartLine();
    const RequestOutcome out = SendRequest(*m_server, 0);
    EXPECT_EQ(out.error, 0);
    EXPECT_EQ(out.status, 0);
    EXPECT_GT(out.numberBytes, 12);
    std::uint8_t expansion = 0;
    std::uint8_t manufacturer = 0;
    std::uint8_t deviceType = 0;
    m_server->GetChar(&expansion);
    m_server->GetChar(&manufacturer);
    m_server->GetChar(&deviceType);
    EXPECT_EQ(expansion, 254);
    EXPECT_EQ(manufacturer, 0x60);
    EXPECT_EQ(deviceType, 0x11);
    EXPECT_EQ(m_server->LastFrameKind(), FrameKind::kAwaitedReply);
    // The simulator saw exactly the request a secondary master sends for command 0.
    const auto requests = Received();
    ASSERT_EQ(requests.size(), 1u);
    std::size_t preambles = 0;
    EXPECT_EQ(FromDelimiter(requests[0], &preambles), "02 00 00 00 02");
    EXPECT_GE(preambles, 5u);
}

TEST_F(SerialLinkTest, AReplyWithABadChecksumKeepsStatusMinus1ThroughTheTimeOut) {
    m_line.AddDevice(Device());
    StartLine();
    Connect(*m_server);
    m_line.ScriptFaults(0, {Fault{FaultKind::BadChecksum}, Fault{FaultKind::BadChecksum},
                            Fault{FaultKind::BadChecksum}});
    const RequestOutcome out = SendRequest(*m_server, 1);
    EXPECT_EQ(out.error, -1);
    EXPECT_EQ(out.numberBytes, 0);
    EXPECT_EQ(m_server->InternalBlock().m_Status, -1);
    EXPECT_EQ(Received().size(), 4u);  // Connect and three tries
}

TEST_F(SerialLinkTest, ADeviceThatStaysSilentTimesOutWithMinus3) {
    m_line.AddDevice(Device());
    StartLine();
    Connect(*m_server);
    m_line.ScriptFaults(
        0, {Fault{FaultKind::NoReply}, Fault{FaultKind::NoReply}, Fault{FaultKind::NoReply}});
    const auto start = m_clock.Now();
    const RequestOutcome out = SendRequest(*m_server, 1);
    EXPECT_EQ(out.error, -3);
    EXPECT_EQ(Received().size(), 4u);
    // Each try ends at the master timer's slave time-out (997.5 ms after the write).
    EXPECT_GE(m_clock.Now() - start, milliseconds{3 * 997});
}

TEST_F(SerialLinkTest, GarbageBeforeThePreamblesIsSkipped) {
    m_line.AddDevice(Device());
    StartLine();
    Connect(*m_server);
    m_line.ScriptFaults(0, {Fault{FaultKind::Garbage}});
    const RequestOutcome out = SendRequest(*m_server, 1);
    EXPECT_EQ(out.error, 0);
    EXPECT_EQ(Received().size(), 2u);
}

TEST_F(SerialLinkTest, AClosedPortIsReopenedByTheNextSend) {
    m_line.AddDevice(Device());
    StartLine();
    ASSERT_EQ(m_server->CloseComPort(), S_OK);
    const RequestOutcome out = SendRequest(*m_server, 0);
    EXPECT_EQ(out.error, 0);
    EXPECT_TRUE(m_server->IsPortOpen());
}

TEST_F(SerialLinkTest, BurstFramesBetweenRequestsAreBurstFactsNotReplies) {
    kv::hartsim::DeviceState bursting = Device();
    bursting.burstCommand = 1;
    bursting.deviceId = 0x0A0B0C;
    m_line.AddDevice(bursting);
    StartLine();
    const RequestOutcome first = SendRequest(*m_server, 0);
    ASSERT_EQ(first.error, 0);
    const std::int32_t replyBytes = m_server->Reply().Count();
    ASSERT_TRUE(Eventually([&] {
        return m_server->LastBurstCommand() == 1 && m_server->LastFrameKind() == FrameKind::kBurst;
    }));
    EXPECT_EQ(m_server->LastBurstingDeviceId(), 0x0A0B0Cu);
    EXPECT_TRUE(m_server->LastFrameFacts().burst);
    // The reply of command 0 is still there for its reader.
    EXPECT_EQ(m_server->Reply().Count(), replyBytes);
    std::uint8_t expansion = 0;
    m_server->GetChar(&expansion);
    EXPECT_EQ(expansion, 254);
    // And the bursting device still answers requests in between.
    Connect(*m_server);
    const RequestOutcome second = SendRequest(*m_server, 13);
    EXPECT_EQ(second.error, 0);
}

TEST_F(SerialLinkTest, AChecksumErrorReportsItsOwnClearedWordNotTheLastReplys) {
    m_line.AddDevice(Device());
    StartLine();
    Connect(*m_server);
    m_line.ScriptFaults(0, {Fault{FaultKind::ResponseCode, 8, 0x40}});
    const RequestOutcome warned = SendRequest(*m_server, 1);
    ASSERT_EQ(warned.error, 0);
    ASSERT_EQ(warned.status, 0x0840);
    m_line.ScriptFaults(0, std::vector<Fault>(3, Fault{FaultKind::BadChecksum}));
    const RequestOutcome out = SendRequest(*m_server, 1);
    EXPECT_EQ(out.error, -1);
    EXPECT_EQ(out.status, 0);
}

// A reply for this master that answers another request is a frame error: the try fails and the
// next try gets the real answer.
struct ForeignReplyCase {
    const char* name;
    std::uint8_t command;
    Fault fault;
};

const std::vector<ForeignReplyCase> kForeignReplies = {
    {"ShortFrameFromAnotherPollingAddress", 0, Fault{FaultKind::WrongAddress}},
    {"LongFrameFromAnotherDevice", 1, Fault{FaultKind::WrongAddress}},
    {"ShortFrameForAnotherCommand", 0, Fault{FaultKind::WrongCommand}},
    {"LongFrameForAnotherCommand", 13, Fault{FaultKind::WrongCommand}},
};

class ForeignReplyTest : public SimLineTest,
                         public ::testing::WithParamInterface<ForeignReplyCase> {};

TEST_P(ForeignReplyTest, IsAFrameErrorAndTheNextTryAnswers) {
    const ForeignReplyCase& c = GetParam();
    m_line.AddDevice(Device());
    StartLine();
    Connect(*m_server);
    const std::size_t before = Received().size();
    m_line.ScriptFaults(0, {c.fault});
    const RequestOutcome out = SendRequest(*m_server, c.command);
    EXPECT_EQ(out.error, 0);
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(Received().size() - before, 2u);
    // With one try only, the foreign reply is the outcome: a frame error with a cleared word.
    m_server->SetRetryCount(1);
    m_line.ScriptFaults(0, {c.fault});
    const RequestOutcome alone = SendRequest(*m_server, c.command);
    EXPECT_EQ(alone.error, -4);
    EXPECT_EQ(alone.status, 0);
    EXPECT_EQ(alone.numberBytes, 0);
}

INSTANTIATE_TEST_SUITE_P(Line, ForeignReplyTest, ::testing::ValuesIn(kForeignReplies),
                         [](const auto& info) { return std::string(info.param.name); });

// Holds each write step until the device's reply waits in the receive queue, as with a device
// that answers with no turnaround at all: the reply is there before the write step ends.
class ReplyBeforeWriteEnds final : public LineControl {
public:
    bool Set(int fd, Line line, bool on) override {
        if (line == Line::Rts && !on && m_armed) {
            pollfd in{fd, POLLIN, 0};
            ::poll(&in, 1, kReplyLimitMs);
        }
        return true;
    }
    void Arm() { m_armed = true; }

private:
    static constexpr int kReplyLimitMs = 2000;
    std::atomic<bool> m_armed{false};
};

TEST_F(SerialLinkTest, ADeviceAnsweringWithNoTurnaroundLosesNoReply) {
    constexpr std::size_t kExchanges = 500;
    m_line.AddDevice(Device());
    auto control = std::make_shared<ReplyBeforeWriteEnds>();
    StartLine(false, false);
    m_server->SetLineControl(control);
    ASSERT_EQ(m_server->OpenComPort(kSimPort, kSimBaud), S_OK);
    Connect(*m_server);
    control->Arm();
    const std::size_t before = Received().size();
    for (std::size_t i = 0; i < kExchanges; ++i) {
        ASSERT_EQ(SendRequest(*m_server, 1).error, 0) << "exchange " << i;
    }
    // Not one try was repeated.
    EXPECT_EQ(Received().size() - before, kExchanges);
}

// IsBurstMode names the command the device bursts, and keeps naming it after a reply of the
// bursting device (which carries the burst bit but answers another command).
class BurstCommandTest : public SimLineTest, public ::testing::WithParamInterface<int> {};

TEST_P(BurstCommandTest, IsBurstModeGivesTheBurstCommand) {
    const auto command = static_cast<std::uint8_t>(GetParam());
    kv::hartsim::DeviceState bursting = Device();
    bursting.burstCommand = command;
    m_line.AddDevice(bursting);
    StartLine();
    std::int32_t mode = -1;
    ASSERT_TRUE(Eventually([&] {
        m_server->IsBurstMode(&mode);
        return mode != 0;
    }));
    EXPECT_EQ(mode, command);
    ASSERT_EQ(SendRequest(*m_server, 0).error, 0);
    m_server->IsBurstMode(&mode);
    EXPECT_EQ(mode, command);
}

INSTANTIATE_TEST_SUITE_P(Line, BurstCommandTest, ::testing::Values(1, 2, 3, 48),
                         [](const auto& info) { return "Cmd" + std::to_string(info.param); });

TEST_F(SerialLinkTest, ADelayedResponseIsRequeuedAndTheLaterAnswerTaken) {
    kv::hartsim::Gateway gateway;
    m_line.AddDevice(Device());
    gateway.Install(m_line, 0);
    kv::hartsim::DeviceState sub = Device(0);
    sub.deviceId = 0x000042;
    sub.manufacturerId = 0x26;
    gateway.AddSubDevice({0, 1}, sub);
    StartLine();
    const std::uint8_t gatewayAddress[5] = {0x20, 0x11, 0x00, 0x00, 0x01};
    m_server->SetWHGatewayAddress(0, 1, gatewayAddress);
    m_server->Mux(1);
    m_server->MuxCommand(0);
    const RequestOutcome out = SendRequest(*m_server, 0);
    ASSERT_EQ(out.error, 0);
    EXPECT_EQ(out.status, 0);
    std::uint8_t expansion = 0;
    std::uint8_t manufacturer = 0;
    m_server->GetChar(&expansion);
    m_server->GetChar(&manufacturer);
    EXPECT_EQ(manufacturer, 0x26);
    // The same command 134 went out until the gateway had the answer.
    const auto requests = Received();
    ASSERT_GE(requests.size(), 2u);
    for (const auto& request : requests) {
        EXPECT_EQ(FromDelimiter(request), "82 20 11 00 00 01 86 08 00 01 05 02 00 00 00 02 38");
    }
}

// ---------------------------------------------------------------- one try, one request

// Given one try, a request goes on the line once whatever the line does with it: no second
// write for a reply that was already arriving, none from a re-armed master timer, and none
// later once the try has ended (the fake clock runs on for a while to show it).
struct OneTryCase {
    const char* name;
    std::vector<Fault> faults;  // what device 0 does with the request
    bool pace;                  // false: the device answers at once, with no turnaround
    bool gone;                  // the line goes while the server awaits the reply
    std::int16_t error;         // the try's outcome
    std::uint8_t responseCode;  // of an answer (error 0)
};

// The device runs the request and answers `delay` later.
Fault Late(milliseconds delay) {
    return Fault{FaultKind::Late, 0, 0, delay};
}

const std::vector<OneTryCase> kOneTryCases = {
    {"Answered", {}, true, false, 0, 0},
    {"ReplyLost", {Fault{FaultKind::NoReply}}, true, false, kStatusNoReply, 0},
    // Slow, but within the reply wait: taken.
    {"ReplySlow", {Late(milliseconds{300})}, true, false, 0, 0},
    // After the reply wait: the try has ended, and the reply comes to a line nobody asks on.
    {"ReplyLate", {Late(milliseconds{1500})}, true, false, kStatusNoReply, 0},
    {"ReplyInstant", {}, false, false, 0, 0},
    {"WrongAddress", {Fault{FaultKind::WrongAddress}}, true, false, kStatusFrameError, 0},
    // Answered: the response code is the device's, for the caller to weigh.
    {"Busy", {Fault{FaultKind::Busy}}, true, false, 0, 32},
    {"LineGone", {Fault{FaultKind::NoReply}}, true, true, kStatusNoReply, 0},
    // The reply stops half way: the rest its byte count announced never comes, and the reply
    // wait ends the try.
    {"ReplyCutShort", {Fault{FaultKind::CutShort}}, true, false, kStatusNoReply, 0},
    {"NoiseBeforeTheReply", {Fault{FaultKind::Garbage}}, true, false, 0, 0},
};

class OneTryTest : public SimLineTest, public ::testing::WithParamInterface<OneTryCase> {};

TEST_P(OneTryTest, PutsTheRequestOnTheLineOnce) {
    const OneTryCase& c = GetParam();
    m_line.AddDevice(Device());
    StartLine(true, c.pace);
    Connect(*m_server);
    m_server->SetRetryCount(1);
    const std::size_t heard = Received().size();
    const std::uint64_t written = m_server->FramesWritten();
    m_line.ScriptFaults(0, c.faults);
    auto send = std::async(std::launch::async, [this] { return SendRequest(*m_server, 1); });
    if (c.gone) {
        // The line goes during the reply wait: once the device has heard the request and the
        // server's write has ended (a line gone while the write drains fails the write itself).
        ASSERT_TRUE(Eventually(
            [&] { return Received().size() > heard && m_server->FramesWritten() > written; }));
        m_serial->Stop();
    }
    const RequestOutcome out = send.get();
    EXPECT_EQ(out.error, c.error);
    if (c.error == 0) {
        EXPECT_EQ((out.status >> 8) & 0xFF, c.responseCode);
    }
    const auto ended = m_clock.Now();
    ASSERT_TRUE(Eventually([&] { return m_clock.Now() - ended > milliseconds{3000}; }));
    EXPECT_EQ(m_server->FramesWritten() - written, 1u);
    EXPECT_EQ(Received().size() - heard, 1u);
}

INSTANTIATE_TEST_SUITE_P(Line, OneTryTest, ::testing::ValuesIn(kOneTryCases), CaseName);

// ---------------------------------------------------------------- frames the test writes itself

std::vector<std::uint8_t> WithChecksum(std::vector<std::uint8_t> frame) {
    std::size_t i = 0;
    while (i < frame.size() && frame[i] == 0xFF) {
        ++i;
    }
    std::uint8_t sum = 0;
    for (; i < frame.size(); ++i) {
        sum ^= frame[i];
    }
    frame.push_back(sum);
    return frame;
}

// Command 1 answered to the primary master, as a long frame from the unique address the server
// holds before any Connect (all zero): PV 12.0 kPa.
const std::vector<std::uint8_t> kReply1 =
    WithChecksum(Hex("FF FF FF FF FF 86 80 00 00 00 00 01 07 00 00 0C 41 40 00 00"));
// The same answer as a short frame from polling address 0.
const std::vector<std::uint8_t> kShortReply1 =
    WithChecksum(Hex("FF FF FF FF FF 06 80 01 07 00 00 0C 41 40 00 00"));

class RawLineTest : public SimLineTest {
protected:
    void SetUp() override {
        StartRawLine();
        m_server->SetMaster(1);
        // The modem of the port just opened settles first; the tests below hold the clock
        // around requests that must be queued at once (the clock runs freely meanwhile).
        const std::uint32_t opened = kv::platform::GetTickCount();
        ASSERT_TRUE(Eventually([opened] {
            return kv::platform::GetTickCount() - opened >= LineState::kModemSettleMs;
        }));
    }
    std::future<RequestOutcome> SendCommand1() {
        return std::async(std::launch::async, [this] { return SendRequest(*m_server, 1); });
    }
    // Reads the next request and returns once the server waits for its reply: a device
    // answers after its turnaround, never before the server has purged its own echo.
    bool NextRequest() {
        return !m_raw->ReadRequest().empty() &&
               Eventually([this] { return m_server->IsAwaitingReply(); });
    }
    // Holds the clock at a moment when the master timer keeps the line from us: a request
    // queued now stays queued until the test lets the clock go.
    bool HoldClockWhileTheLineIsNotOurs() {
        return Eventually([this] {
            m_driver->Hold(true);
            if (m_server->MasterTimer()->Inspect().state == MasterTimerState::kWaiting) {
                return true;
            }
            m_driver->Hold(false);
            return false;
        });
    }
    // Writes bytes that hold no delimiter until they fill the server's read size: they fail
    // as a frame at once, with no time passing.
    void WriteNoise(std::uint8_t byte) {
        m_raw->Write(
            std::vector<std::uint8_t>(static_cast<std::size_t>(m_server->Link().readSize), byte));
    }
};

TEST_F(RawLineTest, AnotherMastersRequestIsNotTakenAsTheReply) {
    auto send = SendCommand1();
    ASSERT_TRUE(NextRequest());
    // The secondary master asks device 0 for command 3 while we wait: the line was not ours,
    // so the try ends without an answer, and the next try gets the reply.
    m_raw->Write(WithChecksum(Hex("FF FF FF FF FF 02 00 03 00")));
    ASSERT_TRUE(Eventually([&] { return m_server->LastFrameFacts().command == 3; }));
    const FrameFacts seen = m_server->LastFrameFacts();
    EXPECT_FALSE(seen.reply);
    EXPECT_FALSE(seen.masterBit);
    ASSERT_TRUE(NextRequest()) << "no second try";
    m_raw->Write(kReply1);
    const RequestOutcome out = send.get();
    EXPECT_EQ(out.error, 0);
    std::uint8_t units = 0;
    float pv = 0;
    m_server->GetChar(&units);
    m_server->GetFloat(&pv);
    EXPECT_EQ(units, 0x0C);
    EXPECT_FLOAT_EQ(pv, 12.0F);
}

TEST_F(RawLineTest, AFrameThatStopsHalfWayEndsAtTheResponseTimeOut) {
    const std::filesystem::path folder = m_env.Root() / "log";
    std::filesystem::create_directories(folder);
    m_server->SetEventLogFolder(folder.string());
    m_server->SetEventLog(1);
    // 29 ms for a reply once its first byte came, well inside the master timer's wait.
    ASSERT_EQ(m_server->OpenComPort(kSimPort, 115200), S_OK);
    auto send = SendCommand1();
    ASSERT_TRUE(NextRequest());
    m_raw->Write(std::vector<std::uint8_t>(kReply1.begin(), kReply1.begin() + 9));
    // The start of the reply has been read once the master timer knows a reply is coming.
    ASSERT_TRUE(Eventually([&] {
        return m_server->IsAwaitingReply() && !m_server->MasterTimer()->Inspect().responseTimer;
    }));
    const auto started = m_clock.Now();
    ASSERT_TRUE(Eventually([&] { return m_clock.Now() - started > milliseconds{100}; }));
    // Bytes that still do not make a frame, after the time-out: the frame is given up.
    m_raw->Write({kReply1[9]});
    ASSERT_TRUE(NextRequest()) << "no second try";
    m_raw->Write(kReply1);
    EXPECT_EQ(send.get().error, 0);
    std::ifstream log(folder / "KvHartComm.Log");
    const std::string text{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find(":    Timeout Received cmd=0  type 4: FF FF FF FF FF 86 80 00 00 00\r\n\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(":    Received cmd=1  type 0: FF FF FF FF FF 86 80 00 00 00 00 01 07 00 00 0C 41"),
              std::string::npos)
        << text;
}

TEST_F(RawLineTest, TheEchoOfTheRequestIsDroppedAndTheReplyBehindItTaken) {
    auto send = SendCommand1();
    const std::vector<std::uint8_t> request = m_raw->ReadRequest();
    ASSERT_FALSE(request.empty());
    ASSERT_TRUE(Eventually([this] { return m_server->IsAwaitingReply(); }));
    // The modem hands back exactly what was written: the request with its own five preambles
    // (what the test read may start with the wake byte of the port's opening).
    std::vector<std::uint8_t> echoAndReply(5, 0xFF);
    const auto delimiter = std::find_if(request.begin(), request.end(),
                                        [](std::uint8_t b) { return b != 0xFF; });
    echoAndReply.insert(echoAndReply.end(), delimiter, request.end());
    echoAndReply.insert(echoAndReply.end(), kReply1.begin(), kReply1.end());
    m_raw->Write(echoAndReply);
    const RequestOutcome out = send.get();
    EXPECT_EQ(out.error, 0);
    EXPECT_EQ(m_raw->RequestsSeen(), 1u);
    std::uint8_t units = 0;
    m_server->GetChar(&units);
    EXPECT_EQ(units, 0x0C);
}

TEST_F(RawLineTest, AReplyInTheOtherFrameKindIsAFrameError) {
    m_server->SetRetryCount(1);
    auto send = SendCommand1();
    ASSERT_TRUE(NextRequest());
    // Command 1 went out as a long frame; the same answer as a short frame from address 0.
    m_raw->Write(kShortReply1);
    const RequestOutcome out = send.get();
    EXPECT_EQ(out.error, -4);
    EXPECT_EQ(out.numberBytes, 0);
}

TEST_F(RawLineTest, BytesBeforeADelimiterWithoutTwoPreamblesDiscardTheBuffer) {
    auto send = SendCommand1();
    ASSERT_TRUE(NextRequest());
    // "00 13" then what looks like a reply without preambles: the whole buffer goes, the good
    // reply behind it with it, and the try ends without an answer.
    std::vector<std::uint8_t> noisy = Hex("00 13 06 80");
    noisy.insert(noisy.end(), kReply1.begin(), kReply1.end());
    m_raw->Write(noisy);
    ASSERT_TRUE(NextRequest()) << "no second try";
    m_raw->Write(kReply1);
    const RequestOutcome out = send.get();
    EXPECT_EQ(out.error, 0);
    std::uint8_t units = 0;
    m_server->GetChar(&units);
    EXPECT_EQ(units, 0x0C);
}

// A reply that comes in pieces: the first as one write, then the rest a byte at a time while no
// time passes. The port holds back the bytes a frame still needs until they are all there (up
// to the delimiter one at a time, then its address byte, then the header up to the byte count,
// then the announced data and checksum), so the rest takes at most that many reads, not one a
// character.
struct SplitReplyCase {
    const char* name;
    std::size_t first;     // bytes of kReply1 in the first piece
    std::uint64_t reads;   // at most this many reads take the rest
};

const std::vector<SplitReplyCase> kSplitReplyCases = {
    {"InThePreambles", 2, 5},  {"AfterThePreambles", 5, 4}, {"AfterTheDelimiter", 6, 3},
    {"AfterTheAddressByte", 7, 2}, {"InTheAddress", 9, 2},    {"AfterTheByteCount", 13, 1},
    {"AllButTheChecksum", 20, 1},
};

class SplitReplyTest : public RawLineTest, public ::testing::WithParamInterface<SplitReplyCase> {};

TEST_P(SplitReplyTest, IsTakenWholeWithoutAReadPerCharacter) {
    const SplitReplyCase& c = GetParam();
    m_server->SetRetryCount(1);
    auto send = SendCommand1();
    ASSERT_TRUE(NextRequest());
    m_driver->Hold(true);
    const std::uint64_t bytesBefore = m_server->LineBytesRead();
    m_raw->Write(std::vector<std::uint8_t>(kReply1.begin(), kReply1.begin() + c.first));
    // Read, and the IO thread back in its wait (with the port's minimum for the rest set).
    ASSERT_TRUE(Eventually([&] {
        return m_server->LineBytesRead() - bytesBefore == c.first && m_server->IsIoIdle();
    }));
    EXPECT_TRUE(m_server->IsAwaitingReply());
    const std::uint64_t readsBefore = m_server->LineReads();
    for (std::size_t i = c.first; i < kReply1.size(); ++i) {
        m_raw->Write({kReply1[i]});
    }
    ASSERT_TRUE(Eventually([&] { return !m_server->IsAwaitingReply(); }));
    const std::uint64_t reads = m_server->LineReads() - readsBefore;
    m_driver->Hold(false);
    const RequestOutcome out = send.get();
    EXPECT_EQ(out.error, 0);
    EXPECT_EQ(out.numberBytes, static_cast<std::int16_t>(kReply1.size()));
    std::uint8_t units = 0;
    float pv = 0;
    m_server->GetChar(&units);
    m_server->GetFloat(&pv);
    EXPECT_EQ(units, 0x0C);
    EXPECT_FLOAT_EQ(pv, 12.0F);
    EXPECT_GE(reads, 1u);
    EXPECT_LE(reads, c.reads);
}

INSTANTIATE_TEST_SUITE_P(Line, SplitReplyTest, ::testing::ValuesIn(kSplitReplyCases), CaseName);

TEST_F(RawLineTest, ALineThatVanishesMidReplyEndsTheTryAsGone) {
    m_server->SetRetryCount(1);
    auto send = SendCommand1();
    ASSERT_TRUE(NextRequest());
    const std::uint64_t bytesBefore = m_server->LineBytesRead();
    // No time passes from the first bytes to the hang-up.
    m_driver->Hold(true);
    m_raw->Write(std::vector<std::uint8_t>(kReply1.begin(), kReply1.begin() + 9));
    ASSERT_TRUE(Eventually([&] { return m_server->LineBytesRead() - bytesBefore == 9; }));
    // The port waits for the rest of the header when the far end goes: the hang-up ends the
    // wait, not the reply wait running out.
    m_raw->Hangup();
    m_driver->Hold(false);
    const RequestOutcome out = send.get();
    EXPECT_EQ(out.error, kStatusNoReply);
    // Found gone, the port was closed (a reply wait that ran out leaves it open).
    EXPECT_FALSE(m_server->IsPortOpen());
}

// ---------------------------------------------------------------- bytes nobody awaits

// Bytes nobody awaits (noise, the traffic of another master or of a burst device) fail as a
// frame while a request is queued and the master timer has not yet given it the line: the
// caller goes on waiting, the request goes on the line once, and its reply is the caller's.
struct QueuedNoiseCase {
    const char* name;
    int tries;
    std::uint8_t noise;  // the byte the noise repeats
};

const std::vector<QueuedNoiseCase> kQueuedNoiseCases = {
    {"ZerosOneTry", 1, 0x00},
    {"ZerosThreeTries", 3, 0x00},
    // Preambles with no frame behind them.
    {"PreamblesOneTry", 1, 0xFF},
    {"PreamblesThreeTries", 3, 0xFF},
};

class QueuedNoiseTest : public RawLineTest,
                        public ::testing::WithParamInterface<QueuedNoiseCase> {};

TEST_P(QueuedNoiseTest, LeavesTheCallerWaitingForItsReply) {
    const QueuedNoiseCase& c = GetParam();
    m_server->SetRetryCount(c.tries);
    ASSERT_TRUE(HoldClockWhileTheLineIsNotOurs());
    const std::uint64_t written = m_server->FramesWritten();
    auto send = SendCommand1();
    ASSERT_TRUE(Eventually([this] { return m_server->IsRequestQueued(); }));
    ASSERT_FALSE(m_server->OfflineMgr().HasEntry(0));
    WriteNoise(c.noise);
    // The failed frame is recorded against the device the line serves.
    ASSERT_TRUE(Eventually([this] { return m_server->OfflineMgr().HasEntry(0); }));
    EXPECT_TRUE(m_server->IsRequestQueued());
    m_driver->Hold(false);
    ASSERT_TRUE(NextRequest());
    m_raw->Write(kReply1);
    const RequestOutcome out = send.get();
    EXPECT_EQ(out.error, 0);
    // The whole reply is the caller's (a try that ended early has no bytes to give).
    EXPECT_EQ(out.numberBytes, static_cast<std::int16_t>(kReply1.size()));
    std::uint8_t units = 0;
    m_server->GetChar(&units);
    EXPECT_EQ(units, 0x0C);
    const auto ended = m_clock.Now();
    ASSERT_TRUE(Eventually([&] { return m_clock.Now() - ended > milliseconds{3000}; }));
    EXPECT_EQ(m_server->FramesWritten() - written, 1u);
}

INSTANTIATE_TEST_SUITE_P(Line, QueuedNoiseTest, ::testing::ValuesIn(kQueuedNoiseCases), CaseName);

TEST_F(RawLineTest, AListeningReadEndsOnAFrameThatFails) {
    // No time passes: only the failed frame, not the end of the listening time, ends the read.
    ASSERT_TRUE(HoldClockWhileTheLineIsNotOurs());
    auto listen = std::async(std::launch::async, [this] {
        std::int16_t error = -99;
        int length = -99;
        std::array<std::uint8_t, LineState::kBufferSize> buffer{};
        EXPECT_EQ(m_server->ReadHartC(&error, &length, buffer.data()), S_OK);
        return std::pair(error, length);
    });
    ASSERT_TRUE(Eventually([this] { return m_server->IsAwaitingReply(); }));
    WriteNoise(0x00);
    ASSERT_TRUE(Eventually([this] { return m_server->IsReadFinished(); }));
    EXPECT_FALSE(m_server->IsAwaitingReply());
    m_driver->Hold(false);
    const auto [error, length] = listen.get();
    EXPECT_EQ(error, kStatusChecksum);
    EXPECT_EQ(length, 0);
}

}  // namespace
}  // namespace kv::hartio::test
