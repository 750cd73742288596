#pragma once
// A server object on a simulated HART line: the device simulator serves a pseudo-terminal, the
// test's own KVSettings.ini maps COM port kSimPort to it, and the fake clock runs on a driver
// thread. The driver moves the clock only while the server's IO thread waits for work, so no
// fake time passes inside one pass of the IO loop (between a write and the purge of its echo),
// and it holds the clock while a request written to the line has not yet reached the far end
// and whenever the line owes the server something (a request or a reply lying unread, a reply
// being taken in or fallen due, a request the test read and has not answered yet); otherwise the
// clock runs freely (a far end that cannot tell what it owes has it slowed down while a reply
// is awaited instead). A slow real-time hand-over thus never looks like a device that did not
// answer, and a quiet line's time-outs pass quickly.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ClockHelpers.h"
#include "ScratchEnvironment.h"
#include "ServerFixture.h"
#include "kv/hartio/SerialPortProblem.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SerialPort.h"
#include "kv/hartsim/SerialSimulator.h"
#include "kv/platform/Paths.h"
#include "kv/platform/ProfileFile.h"
#include "kv/platform/TestClocks.h"
#include "server/CKVHartIO.h"

namespace kv::hartio::test {

constexpr int kSimPort = 7;
constexpr int kSimBaud = 1200;

// Advances the fake clock in small steps on its own thread (see the header comment).
class ClockDriver {
public:
    using Probe = std::function<bool()>;
    using Counter = std::function<std::uint64_t()>;
    struct Probes {
        Probe mayAdvance;         // the IO thread waits for work
        Probe awaiting;           // a written request awaits its reply
        Counter requestsWritten;  // requests the server has written so far
        Counter requestsSeen;     // requests the other end of the line has received so far
        // The line owes the server something now (or none): a request or a reply lying unread,
        // a reply being taken in or held back past its time. Without it the driver cannot tell
        // and slows the clock down while a reply is awaited.
        Probe lineOwes;
    };

    ClockDriver(kv::platform::FakeTimeSource& clock, Probes probes)
        : m_clock(clock),
          m_probes(std::move(probes)),
          m_thread([this](std::stop_token stop) { Run(stop); }) {}
    ~ClockDriver() { Stop(); }
    ClockDriver(const ClockDriver&) = delete;
    ClockDriver& operator=(const ClockDriver&) = delete;

    // From here on the clock runs freely and the probes are never called again (their object
    // may go).
    void DropProbes() {
        std::lock_guard guard(m_probeMutex);
        m_probes = {};
    }
    // The test holds the clock (or lets it go again): once Hold(true) returns no step is under
    // way, and none comes until Hold(false), so the test can write to the line while no timer
    // of the server's can fall due.
    void Hold(bool held) {
        std::lock_guard guard(m_stepMutex);
        m_held = held;
        // Real time spent holding is no lead for a paced stretch to catch up on.
        m_pacedSince.reset();
    }
    void Stop() {
        m_thread.request_stop();
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

    static constexpr auto kStep = std::chrono::milliseconds{1};
    // A free step goes on to the next deadline a thread waits for, but no further than this:
    // threads that look at the clock without waiting on it (the simulator's burst frames) see it
    // move about as finely as a character of the line takes.
    static constexpr auto kLongestStep = std::chrono::milliseconds{10};

private:
    // Real time the driver waits for a written request to reach the other end, or for the line
    // to pay what it owes, before it goes on regardless (a test that wrote to nobody, or a line
    // nobody reads any more, must not hang).
    static constexpr auto kDeliveryLimit = std::chrono::milliseconds{500};

    // While a reply is awaited and the driver cannot tell what the far end owes, the clock runs
    // at most this many times faster than real time, so that an answer being worked out in real
    // time comes before the server's reply wait ends: a second of reply wait takes at least 50 ms.
    static constexpr int kAwaitedSpeedUp = 20;

    // Real time the driver steps on without giving up the processor (see Run).
    static constexpr auto kBurst = std::chrono::microseconds{500};
    // Real time the driver sleeps before it looks again at a clock it may not move.
    static constexpr auto kHeldLook = std::chrono::microseconds{100};

    // Free steps a millisecond at a time; Skip steps up to the next deadline (FreeStep).
    enum class Step { Hold, Free, Skip, Paced };

    // Whether and how the clock may move now.
    Step NextStep() {
        std::lock_guard guard(m_probeMutex);
        if (!m_probes.mayAdvance) {
            return Step::Free;
        }
        const bool awaiting = m_probes.awaiting();
        const bool requestOnItsWay =
            awaiting && m_probes.requestsSeen() < m_probes.requestsWritten();
        // Bytes on their way, or a late reply that goes out when the line's thread next looks at
        // the clock: on a loaded machine either can take long, and the reply wait must not run
        // on meanwhile.
        const bool lineOwes = m_probes.lineOwes && m_probes.lineOwes();
        if (!requestOnItsWay && !lineOwes) {
            m_holdSince.reset();
        } else {
            const auto now = std::chrono::steady_clock::now();
            if (!m_holdSince) {
                m_holdSince = now;
            }
            if (now - *m_holdSince < kDeliveryLimit) {
                return Step::Hold;
            }
        }
        if (!m_probes.mayAdvance()) {
            return Step::Hold;
        }
        if (awaiting && !m_probes.lineOwes) {
            return Step::Paced;
        }
        return Step::Skip;
    }

    // A paced step is due once real time has caught up with the clock's lead.
    bool PacedStepDue(bool paced) {
        const auto real = std::chrono::steady_clock::now();
        const auto fake = m_clock.Now();
        if (!paced || !m_pacedSince) {
            m_pacedSince = paced ? std::optional(std::make_pair(real, fake)) : std::nullopt;
            return true;
        }
        const auto [realStart, fakeStart] = *m_pacedSince;
        return (fake + kStep - fakeStart) <= (real - realStart) * kAwaitedSpeedUp;
    }

    // One step under the step mutex; whether the clock moved.
    bool TakeStep() {
        std::lock_guard guard(m_stepMutex);
        const Step step = m_held ? Step::Hold : NextStep();
        if (step == Step::Hold || !PacedStepDue(step == Step::Paced)) {
            return false;
        }
        m_clock.Advance(step == Step::Skip ? FreeStep() : kStep);
        return true;
    }

    // How far a step moves the clock while the probes watch the line: while nothing falls due on
    // the way, stepping a millisecond at a time only costs the driver turns that a loaded machine
    // gives it rarely. Without the probes (the server going) the clock keeps to single
    // milliseconds: the wait for the IO thread to stop must leave that thread real time to end.
    kv::platform::Duration FreeStep() const {
        const auto now = m_clock.Now();
        const auto next = m_clock.NextDeadline();
        if (next == kv::platform::TimePoint::max() || next <= now + kStep) {
            return kStep;
        }
        return std::min<kv::platform::Duration>(next - now, kLongestStep);
    }

    // Steps follow each other for up to kBurst of real time before the driver gives up the
    // processor: a driver that yielded after every step would, on a core that busy processes
    // share, get its next turn only after each of them had run a whole time slice, and a second
    // of the clock would take half a minute. Each step still asks the probes first, and the
    // clock stands while the line owes the server something, however long the threads that
    // carry it wait for their turn. A clock that may not move is looked at again after a short
    // sleep, which leaves the processor to those threads rather than spinning beside them.
    void Run(const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            const auto burstEnd = std::chrono::steady_clock::now() + kBurst;
            bool stepped = false;
            while (!stop.stop_requested() && TakeStep()) {
                stepped = true;
                if (std::chrono::steady_clock::now() >= burstEnd) {
                    break;
                }
            }
            if (stepped) {
                std::this_thread::yield();
            } else {
                std::this_thread::sleep_for(kHeldLook);
            }
        }
    }

    kv::platform::FakeTimeSource& m_clock;
    // Guards m_held, m_pacedSince; held across a whole step, taken before m_probeMutex.
    std::mutex m_stepMutex;
    bool m_held = false;
    std::mutex m_probeMutex;  // guards m_probes, m_holdSince
    Probes m_probes;
    std::optional<std::chrono::steady_clock::time_point> m_holdSince;
    // When the current paced stretch began, in real and in fake time.
    std::optional<std::pair<std::chrono::steady_clock::time_point, kv::platform::TimePoint>>
        m_pacedSince;
    std::jthread m_thread;  // last: stopped before the members it uses go
};

// A fresh pseudo-terminal for the test's end of a line: the descriptor of its master side
// (non-blocking) and the path of the side the server opens; -1 (and a test failure) when the
// system has none to give.
inline int OpenPseudoTerminal(std::string& slavePath) {
    const int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    char name[128] = {};
    if (fd < 0 || ::grantpt(fd) != 0 || ::unlockpt(fd) != 0 ||
        ::ptsname_r(fd, name, sizeof name) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return fd;
    }
    slavePath = name;
    return fd;
}

// Our own descriptor of the side of a pseudo-terminal the server opens, to see what lies unread
// in the server's input; it is closed in the programs a test starts, which would otherwise have
// the line open.
inline int OpenServerSide(const std::string& path) {
    return path.empty() ? -1 : ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

// The far end of a line played by the test itself: a pseudo-terminal whose slave the server
// opens. The test reads the server's requests and writes whatever bytes a case needs. The line
// owes the server something from the moment the test has read a request until it writes to the
// line, and while bytes it wrote lie unread at the server's end.
class RawLine {
public:
    RawLine()
        : m_fd(OpenPseudoTerminal(m_path)),
          m_slaveFd(OpenServerSide(m_path)) {}
    ~RawLine() {
        Hangup();
        if (m_slaveFd >= 0) {
            ::close(m_slaveFd);
        }
    }
    RawLine(const RawLine&) = delete;
    RawLine& operator=(const RawLine&) = delete;

    const std::string& Path() const { return m_path; }
    std::uint64_t RequestsSeen() const { return m_requests; }

    // The far end goes away (a modem unplugged): the server's side of the line is hung up.
    void Hangup() {
        const std::lock_guard guard(m_fdMutex);
        m_answering = false;
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    // The test has read a request it has not yet answered, or bytes it wrote lie unread at the
    // server's end.
    bool Owes() const {
        const std::lock_guard guard(m_fdMutex);
        return m_fd >= 0 && (m_answering || kv::hartsim::UnreadByReader(m_slaveFd));
    }

    // Reads one whole request (preambles to trailing 0xFF); empty when none comes in time.
    std::vector<std::uint8_t> ReadRequest(std::chrono::milliseconds limit = std::chrono::seconds{
                                              10}) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            std::uint8_t chunk[256];
            const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
            if (n > 0) {
                m_pending.insert(m_pending.end(), chunk, chunk + n);
            }
            if (auto frame = TakeRequest(); !frame.empty()) {
                m_answering = true;
                ++m_requests;
                return frame;
            }
            std::this_thread::sleep_for(std::chrono::microseconds{200});
        }
        return {};
    }

    void Write(const std::vector<std::uint8_t>& bytes) {
        ASSERT_EQ(::write(m_fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        m_answering = false;
    }

private:
    // A request: preambles, delimiter 0x02/0x82, address, command, count, data, checksum, 0xFF.
    std::vector<std::uint8_t> TakeRequest() {
        std::size_t i = 0;
        while (i < m_pending.size() && m_pending[i] == 0xFF) {
            ++i;
        }
        if (i >= m_pending.size()) {
            return {};
        }
        const std::size_t address = (m_pending[i] & 0x80) != 0 ? 5 : 1;
        const std::size_t count = i + 1 + address + 1;
        if (count >= m_pending.size()) {
            return {};
        }
        const std::size_t end = count + 1 + m_pending[count] + 2;  // checksum, trailing 0xFF
        if (end > m_pending.size()) {
            return {};
        }
        std::vector<std::uint8_t> frame(m_pending.begin(),
                                        m_pending.begin() + static_cast<long>(end));
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<long>(end));
        return frame;
    }

    std::string m_path;
    mutable std::mutex m_fdMutex;  // guards m_fd against Owes's looks from the clock's driver
    int m_fd = -1;
    int m_slaveFd = -1;  // OpenServerSide's
    std::vector<std::uint8_t> m_pending;
    std::atomic<std::uint64_t> m_requests{0};
    std::atomic<bool> m_answering{false};
};

// The fixture: devices are added to m_line before StartLine.
class SimLineTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The server's release waits on the clock for its IO thread: the driver goes last.
        if (m_driver) {
            m_driver->DropProbes();
        }
        m_server.Reset();
        m_driver.reset();
        if (m_serial) {
            m_serial->Stop();
        }
    }

    // A default device at polling address `address` that answers without the cold-start bit.
    static kv::hartsim::DeviceState Device(std::uint8_t address = 0) {
        kv::hartsim::DeviceState state = kv::hartsim::DefaultDevice(address);
        state.coldStart = false;
        return state;
    }

    // Starts the simulator (paced at 1200 baud unless told otherwise: unpaced, a device answers
    // at once, with no turnaround) and a server with its IO thread, and opens the port unless
    // told otherwise.
    void StartLine(bool open = true, bool pace = true) {
        m_line.SetLogSink([this](const kv::hartsim::FrameLogEntry& entry) { Record(entry); });
        kv::hartsim::SerialOptions options;
        options.pace = pace;
        m_serial = std::make_unique<kv::hartsim::SerialSimulator>(m_line, options);
        m_serial->Start();
        StartServer(m_serial->Path(), [this] { return m_received.load(); }, open, SimulatorOwes());
    }

    // Whether the simulator's line owes the server something now.
    ClockDriver::Probe SimulatorOwes() {
        return [this] { return m_serial->OwedUntil() <= kv::platform::Clock().Now(); };
    }

    // The same with the test playing the far end of the line.
    void StartRawLine(bool open = true) {
        m_raw = std::make_unique<RawLine>();
        RawLine* raw = m_raw.get();
        StartServer(
            raw->Path(), [raw] { return raw->RequestsSeen(); }, open,
            [raw] { return raw->Owes(); });
    }

    void StartServer(const std::string& path, ClockDriver::Counter requestsSeen, bool open,
                     ClockDriver::Probe lineOwes) {
        ASSERT_TRUE(m_env.MapPort(kSimPort, path));
        m_server = MakeServer();
        ASSERT_TRUE(m_server);
        m_server->Initialize();
        CKVHartIO* server = m_server.Get();
        // The probe below lets the clock run freely while no IO thread runs: on a loaded machine
        // the new thread may not have run yet, and the connect's tries would all run out on the
        // clock before the thread could send one of them.
        ASSERT_TRUE(Eventually([server] { return server->IsIoThreadRunning(); }));
        kv::platform::FakeTimeSource* clock = &m_clock;
        // Two timed waits on the clock are the caller's and the IO thread's: the loop is not in a
        // pass but blocked, say on the port mutex that a caller holds while it sleeps out the
        // modem's settle time, and only moving time ends either wait.
        m_driver = std::make_unique<ClockDriver>(
            m_clock, ClockDriver::Probes{[server, clock] {
                                             return !server->IsIoThreadRunning() ||
                                                    server->IsIoIdle() ||
                                                    clock->PendingWaiters() >= 2;
                                         },
                                         [server] { return server->IsAwaitingReply(); },
                                         [server] { return server->FramesWritten(); },
                                         std::move(requestsSeen), std::move(lineOwes)});
        if (open) {
            ASSERT_EQ(m_server->OpenComPort(kSimPort, kSimBaud), S_OK)
                << kv::hartio::SerialPortProblem(kSimPort);
        }
    }

    // Frames the simulator received (requests of the server, in order).
    std::vector<std::vector<std::uint8_t>> Received() const {
        std::lock_guard guard(m_logMutex);
        return m_requests;
    }

    void Record(const kv::hartsim::FrameLogEntry& entry) {
        if (entry.direction != kv::hartsim::Direction::Received) {
            return;
        }
        {
            std::lock_guard guard(m_logMutex);
            m_requests.push_back(entry.bytes);
        }
        ++m_received;
    }

    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_scoped{m_clock};
    ScratchEnvironment m_env;
    kv::hartsim::LineSimulator m_line;
    std::unique_ptr<kv::hartsim::SerialSimulator> m_serial;
    std::unique_ptr<RawLine> m_raw;
    KvComPtr<CKVHartIO> m_server;
    std::unique_ptr<ClockDriver> m_driver;
    std::atomic<std::uint64_t> m_received{0};
    mutable std::mutex m_logMutex;  // guards m_requests
    std::vector<std::vector<std::uint8_t>> m_requests;
};

// What a request returned: the reply's byte count, the error word and the status word.
struct RequestOutcome {
    std::int16_t numberBytes = -99;
    std::int16_t error = -99;
    std::int16_t status = -99;
};

// Builds `command` and sends it, expecting the call itself to succeed.
inline RequestOutcome SendRequest(CKVHartIO& server, std::uint8_t command) {
    RequestOutcome out;
    server.BuildCommand(command);
    EXPECT_EQ(server.SendCommand(&out.numberBytes, &out.error, &out.status), S_OK);
    return out;
}

}  // namespace kv::hartio::test
