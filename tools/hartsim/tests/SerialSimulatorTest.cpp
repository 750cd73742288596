#include "kv/hartsim/SerialSimulator.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>

#include "TestBytes.h"
#include "TestPty.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SerialPort.h"
#include "kv/platform/TestClocks.h"

namespace kv::hartsim {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::Client;
using test::kIoLimitMs;
using test::Hex;
using test::LongRequest;
using test::DeviceAddress;
using test::ParseReply;
using test::ShortRequest;
using test::ToHex;
using test::WithChecksum;

// The expected reply of default device n (0-based, no cold start) to short command 0.
Bytes IdentityReply(std::uint8_t pollingAddress, std::uint8_t deviceId, std::uint8_t status) {
    Bytes b = Hex("FF FF FF FF FF 06");
    b.push_back(static_cast<std::uint8_t>(0x80 | pollingAddress));
    const Bytes rest = Hex("00 18 00");
    b.insert(b.end(), rest.begin(), rest.end());
    b.push_back(status);
    const Bytes identity = Hex("FE 60 11 05 07 01 01 08 00 00 00");
    b.insert(b.end(), identity.begin(), identity.end());
    b.push_back(deviceId);
    const Bytes tail = Hex("05 04 00 00 00 00 60 00 60 01");
    b.insert(b.end(), tail.begin(), tail.end());
    return WithChecksum(b);
}

class SerialTest : public ::testing::Test {
protected:
    void AddDevices(std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            DeviceState s = DefaultDevice(i);
            s.coldStart = false;
            m_line.AddDevice(s);
        }
    }

    LineSimulator m_line;
};

TEST_F(SerialTest, AnswersARequestOnThePseudoTerminal) {
    AddDevices(2);
    std::mutex logMutex;
    std::vector<std::string> log;
    m_line.SetLogSink([&](const FrameLogEntry& e) {
        std::lock_guard lock(logMutex);
        log.push_back(FormatLogLine(e));
    });
    SerialSimulator serial(m_line, {});
    serial.Start();
    ASSERT_EQ(serial.Path().rfind("/dev/pts/", 0), 0u) << serial.Path();

    Client client(serial.Path());
    ASSERT_TRUE(client.IsOpen());
    client.Write(Hex("FF FF FF FF FF 02 81 00 00 83"));
    const Bytes want = IdentityReply(1, 2, 0x08);
    EXPECT_EQ(ToHex(client.Read(want.size())), ToHex(want));

    std::lock_guard lock(logMutex);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find(" RX FF FF FF FF FF 02 81 00 00 83 | STX poll=1 primary cmd=0"),
              std::string::npos)
        << log[0];
    EXPECT_NE(log[1].find(" TX " + ToHex(want) + " | ACK poll=1"), std::string::npos) << log[1];
}

TEST_F(SerialTest, ServesClientsThatComeAndGo) {
    AddDevices(1);
    SerialSimulator serial(m_line, {});
    serial.Start();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Client client(serial.Path());
        client.Write(ShortRequest(0x80, 0));
        const Bytes want = IdentityReply(0, 1, 0x00);
        EXPECT_EQ(ToHex(client.Read(want.size())), ToHex(want));
    }
}

TEST_F(SerialTest, StopsAndStartsAgainOnAFreshTerminal) {
    AddDevices(1);
    SerialSimulator serial(m_line, {});
    serial.Start();
    const std::string first = serial.Path();
    serial.Stop();
    serial.Stop();
    serial.Start();
    Client client(serial.Path());
    client.Write(ShortRequest(0x80, 0));
    EXPECT_EQ(client.Read(5).size(), 5u);
    EXPECT_FALSE(first.empty());
}

// A stopped line is gone for the master, and no other line (of this process or another) gets
// its path while the simulator lives: a master that opens it again cannot reach a stranger's.
TEST_F(SerialTest, AStoppedLineKeepsItsPathFromEveryOtherLine) {
    AddDevices(1);
    SerialSimulator stopped(m_line, {});
    stopped.Start();
    const std::string path = stopped.Path();
    stopped.Stop();
    Client gone(path);
    EXPECT_FALSE(gone.IsOpen());
    SerialSimulator next(m_line, {});
    next.Start();
    EXPECT_NE(next.Path(), path);
    stopped.Start();
    EXPECT_NE(stopped.Path(), path) << "a restart takes a fresh line";
    // Started anew, it still keeps the old path (a master may not yet have let go of it).
    SerialSimulator after(m_line, {});
    after.Start();
    EXPECT_NE(after.Path(), path);
}

TEST_F(SerialTest, ControlCharactersPassUnchanged) {
    AddDevices(1);
    SerialSimulator serial(m_line, {});
    serial.Start();
    Client client(serial.Path());
    // Carriage return, line feed, ^C, XON, XOFF and ^D would all be eaten or changed by a
    // terminal that is not raw.
    for (const char* data : {"0D 0A 03", "11 13 04", "7F 1A 00"}) {
        SCOPED_TRACE(data);
        client.Write(LongRequest(DeviceAddress(1), 19, Hex(data)));
        const auto reply = ParseReply(client.Read(19));
        ASSERT_TRUE(reply);
        EXPECT_TRUE(reply->checksumOk);
        EXPECT_EQ(ToHex(reply->data), data);
    }
}

TEST_F(SerialTest, ServesAGivenDevicePath) {
    AddDevices(1);
    // A pseudo-terminal stands in for a serial device: the simulator opens its slave side as it
    // would open /dev/ttyS0, and the test talks through the master side.
    SerialPort line = SerialPort::OpenPseudoTerminal();
    SerialOptions options;
    options.devicePath = line.Path();
    SerialSimulator serial(m_line, options);
    serial.Start();
    EXPECT_EQ(serial.Path(), line.Path());
    const Bytes request = ShortRequest(0x80, 0);
    ASSERT_EQ(write(line.Fd(), request.data(), request.size()), static_cast<ssize_t>(request.size()));
    const Bytes want = IdentityReply(0, 1, 0x00);
    Bytes got;
    while (got.size() < want.size()) {
        pollfd in{line.Fd(), POLLIN, 0};
        ASSERT_GT(poll(&in, 1, kIoLimitMs), 0);
        std::uint8_t buffer[64];
        const ssize_t n = read(line.Fd(), buffer, sizeof buffer);
        ASSERT_GT(n, 0);
        got.insert(got.end(), buffer, buffer + n);
    }
    EXPECT_EQ(ToHex(got), ToHex(want));
}

TEST_F(SerialTest, OpeningAMissingDeviceFails) {
    SerialOptions options;
    options.devicePath = "/nonexistent/ttyHART";
    SerialSimulator serial(m_line, options);
    EXPECT_THROW(serial.Start(), std::system_error);
}

TEST_F(SerialTest, CharacterTimeFollowsTheLineSettings) {
    SerialOptions options;
    EXPECT_EQ(SerialSimulator(m_line, options).CharacterTime(), 9166us);
    options.baud = 9600;
    EXPECT_EQ(SerialSimulator(m_line, options).CharacterTime(), 1145us);
}

class PacedSerialTest : public SerialTest {
protected:
    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_scope{m_clock};
};

TEST_F(PacedSerialTest, ReplyWaitsForTurnaroundThenGoesOutAtTheCharacterRate) {
    AddDevices(1);
    SerialOptions options;
    options.pace = true;
    SerialSimulator serial(m_line, options);
    serial.Start();
    Client client(serial.Path());
    client.Write(ShortRequest(0x80, 0));
    ASSERT_TRUE(m_clock.WaitForWaiters(1));
    EXPECT_EQ(client.Available(), 0u) << "nothing before the turnaround time";

    m_clock.Advance(kDefaultTurnaround);
    EXPECT_EQ(client.Read(1).size(), 1u) << "the first character starts after the turnaround";
    EXPECT_EQ(client.Available(), 0u);
    m_clock.Advance(serial.CharacterTime() * 9);
    EXPECT_EQ(client.Read(9).size(), 9u);
    EXPECT_EQ(client.Available(), 0u) << "no character before its time";

    const Bytes want = IdentityReply(0, 1, 0x00);
    m_clock.Advance(serial.CharacterTime() * want.size());
    EXPECT_EQ(client.Read(want.size() - 10).size(), want.size() - 10);
}

TEST_F(PacedSerialTest, BurstFramesFollowTheClock) {
    DeviceState s = DefaultDevice(0);
    s.coldStart = false;
    s.burstCommand = 1;
    s.burstPeriod = 1000ms;
    m_line.AddDevice(s);
    SerialSimulator serial(m_line, {});
    serial.Start();
    Client client(serial.Path());
    EXPECT_TRUE(client.Read(1, 50).empty()) << "no burst before its period";
    m_clock.Advance(1000ms);
    const auto burst = ParseReply(client.Read(21));
    ASSERT_TRUE(burst);
    EXPECT_EQ(burst->delimiter, 0x81);
    EXPECT_EQ(ToHex(burst->address), "E0 11 00 00 01");
}

TEST_F(PacedSerialTest, StopEndsAPacedReplyAtOnce) {
    AddDevices(1);
    SerialOptions options;
    options.pace = true;
    SerialSimulator serial(m_line, options);
    serial.Start();
    Client client(serial.Path());
    client.Write(LongRequest(DeviceAddress(1), 3));
    ASSERT_TRUE(m_clock.WaitForWaiters(1));
    serial.Stop();  // the clock never moves: a wait that ignored the stop would hang here
    EXPECT_EQ(client.Available(), 0u);
}

// The clock's gate on a paced reply: bytes at the master's end count as owed to the master only
// once as many have come as its terminal's minimum count asks for before a read wakes; fewer
// are the start of what is still going out, and the clock runs on to the frame's end.
TEST_F(PacedSerialTest, TheGateCountsUnreadBytesOnlyOnceTheMastersReadWouldWake) {
    struct Case {
        unsigned minimum;
        std::size_t sent;
        bool owedNow;
    };
    const Case cases[] = {
        {0, 4, true},     // a reader woken by the first byte
        {1, 1, true},
        {10, 4, false},   // waits for 10: the clock must run for the other 6
        {10, 9, false},
        {10, 10, true},
        {4, 4, true},
    };
    const Bytes reply = IdentityReply(0, 1, 0x00);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "minimum " << c.minimum << ", sent " << c.sent);
        LineSimulator line;
        DeviceState device = DefaultDevice(0);
        device.coldStart = false;
        line.AddDevice(device);
        SerialOptions options;
        options.pace = true;
        SerialSimulator serial(line, options);
        serial.Start();
        Client client(serial.Path());
        client.SetReadMinimum(c.minimum);
        const auto requested = m_clock.Now();
        client.Write(ShortRequest(0x80, 0));
        ASSERT_TRUE(m_clock.WaitForWaiters(1));
        const auto frameEnd = requested + kDefaultTurnaround +
                              serial.CharacterTime() * static_cast<long>(reply.size());
        EXPECT_EQ(serial.OwedUntil(), frameEnd) << "nothing unread while the turnaround runs";

        // The first character goes out when the turnaround ends.
        m_clock.Advance(kDefaultTurnaround +
                        serial.CharacterTime() * static_cast<long>(c.sent - 1));
        ASSERT_TRUE(client.WaitUnread(c.sent));
        ASSERT_EQ(client.Unread(), c.sent);
        EXPECT_EQ(serial.OwedUntil(), c.owedNow ? m_clock.Now() : frameEnd);
        serial.Stop();
    }
}

// A reply that has gone out whole but falls short of what the master's read waits for owes
// nothing more: the master's own time-out must come, on a clock that runs.
TEST_F(SerialTest, TheGateLetsTheClockRunWhenTheMastersReadWaitsForMoreThanCame) {
    AddDevices(1);
    SerialSimulator serial(m_line, {});
    serial.Start();
    const Bytes reply = IdentityReply(0, 1, 0x00);
    for (const bool waitsForMore : {false, true}) {
        SCOPED_TRACE(waitsForMore ? "waits for more" : "woken by the reply");
        Client client(serial.Path());
        client.SetReadMinimum(static_cast<unsigned>(reply.size()) + (waitsForMore ? 1 : 0));
        client.Write(ShortRequest(0x80, 0));
        ASSERT_TRUE(client.WaitUnread(reply.size()));
        if (waitsForMore) {
            // Once the line thread is done with the request the gate lets the clock run.
            const auto limit =
                std::chrono::steady_clock::now() + std::chrono::milliseconds{kIoLimitMs};
            auto owed = serial.OwedUntil();
            while (owed != std::chrono::steady_clock::time_point::max() &&
                   std::chrono::steady_clock::now() < limit) {
                std::this_thread::yield();
                owed = serial.OwedUntil();
            }
            EXPECT_EQ(owed, std::chrono::steady_clock::time_point::max());
        } else {
            const auto owed = serial.OwedUntil();
            EXPECT_LE(owed, kv::platform::Clock().Now()) << "owed at once";
        }
        client.SetReadMinimum(0);
        EXPECT_EQ(client.Read(reply.size()), reply);
    }
}

}  // namespace
}  // namespace kv::hartsim
