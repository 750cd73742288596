#include "kv/hartsim/SerialSimulator.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SerialPort.h"
#include "kv/platform/Clock.h"
#include "kv/platform/DebugOutput.h"

namespace kv::hartsim {

namespace {

// How often the line thread looks at the clock for burst frames and the second master while
// the line is quiet. The clock may be a fake one, so the thread cannot sleep until a due time.
constexpr int kQuietSliceMs = 5;
constexpr std::size_t kReadChunk = 512;
constexpr int kWriteRetrySliceMs = 50;

}  // namespace

SerialSimulator::SerialSimulator(LineSimulator& line, SerialOptions options)
    : m_line(line), m_options(std::move(options)) {}

SerialSimulator::~SerialSimulator() { Stop(); }

std::chrono::microseconds SerialSimulator::CharacterTime() const {
    const auto bits = std::chrono::microseconds{std::chrono::seconds{1}} * m_options.bitsPerCharacter;
    return bits / (m_options.baud == 0 ? 1 : m_options.baud);
}

void SerialSimulator::Start() {
    if (m_thread.Running()) {
        return;
    }
    // The new line is open before a previous one is put aside, so it never gets a previous path.
    auto port = std::make_unique<SerialPort>(m_options.devicePath.empty()
                                                 ? SerialPort::OpenPseudoTerminal()
                                                 : SerialPort::OpenDevice(m_options.devicePath));
    {
        std::lock_guard lock(m_portMutex);
        if (m_port) {
            // A previous line keeps its path from every other line while this object lives: a
            // master that has not yet noticed its loss still holds it (and its lock file), and
            // another program's new terminal at that path would be refused as in use.
            m_port->CloseLine();
            m_previousPorts.push_back(std::move(m_port));
        }
        m_port = std::move(port);
    }
    m_path = m_port->Path();
    m_thread.Start([this](std::stop_token stop) { Run(stop); });
}

void SerialSimulator::Stop() {
    // Run's stop callback wakes a pacing wait; the service thread wakes the poll.
    m_thread.Stop();
    // The line vanishes for the master; its path stays unused until this object goes.
    std::lock_guard lock(m_portMutex);
    if (m_port) {
        m_port->CloseLine();
    }
}

std::chrono::steady_clock::time_point SerialSimulator::OwedUntil() const {
    using TimePoint = std::chrono::steady_clock::time_point;
    const TimePoint now = kv::platform::Clock().Now();
    {
        std::lock_guard lock(m_portMutex);
        if (!m_port || m_port->Fd() < 0) {
            return TimePoint::max();  // no line: nothing can be owed on it
        }
        // The master's request not yet read here, or our reply not yet read by the master.
        // Our reply lies unread at the master's end only if the master can see it; the rest of a
        // reply its reader waits for is ours to send, on the clock, so the clock must run.
        if (UnreadInput(m_port->Fd()) || UnreadByReader(m_port->FarEndFd())) {
            return now;
        }
    }
    const TimePoint sending{TimePoint::duration{m_sendingUntil.load()}};
    if (sending != TimePoint::max()) {
        return sending;
    }
    if (m_takingIn.load() || m_line.LateReplyDue()) {
        return now;
    }
    return TimePoint::max();
}

void SerialSimulator::Run(std::stop_token stop) {
    // Wake a pacing wait as soon as a stop is asked for.
    std::stop_callback wake(stop, [this] {
        std::lock_guard lock(m_paceMutex);
        m_paceCv.notify_all();
    });
    try {
        Serve(stop);
    } catch (const std::exception& e) {
        Fail(std::string("line thread failed: ") + e.what());
    }
}

void SerialSimulator::Serve(std::stop_token stop) {
    std::array<std::uint8_t, kReadChunk> buffer{};
    while (!stop.stop_requested()) {
        std::array<pollfd, 2> fds{{{m_port->Fd(), POLLIN, 0}, {m_thread.WakeFd(), POLLIN, 0}}};
        if (poll(fds.data(), fds.size(), kQuietSliceMs) < 0 && errno != EINTR) {
            Fail(std::string("poll: ") + std::strerror(errno));
            return;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            m_takingIn = true;
            const ssize_t got = read(m_port->Fd(), buffer.data(), buffer.size());
            if (got < 0 && errno != EAGAIN && errno != EINTR) {
                Fail(m_path + ": read: " + std::strerror(errno));
                return;
            }
            const auto received = std::span(buffer).first(got > 0 ? static_cast<std::size_t>(got) : 0);
            for (const auto& reply : m_line.FeedFrames(received)) {
                Transmit(reply, true, stop);
            }
            m_takingIn = false;
        } else if ((fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            Fail(m_path + ": the line was closed");
            return;
        }
        if (const auto due = m_line.Tick(); !due.empty()) {
            Transmit(due, false, stop);
        }
    }
}

void SerialSimulator::Transmit(std::span<const std::uint8_t> bytes, bool afterRequest,
                               std::stop_token stop) {
    if (!m_options.pace) {
        WriteAll(bytes, stop);
        return;
    }
    auto& clock = kv::platform::Clock();
    const auto start = clock.Now() + (afterRequest ? m_options.turnaround
                                                   : std::chrono::microseconds{0});
    const auto character = CharacterTime();
    // Until the last character has left, the clock may run to its end and no further.
    m_sendingUntil = (start + character * static_cast<long>(bytes.size())).time_since_epoch().count();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!PaceUntil(start + character * static_cast<long>(i), stop) ||
            !WriteAll(bytes.subspan(i, 1), stop)) {
            break;
        }
    }
    // The last character leaves the line one character time after it starts.
    PaceUntil(start + character * static_cast<long>(bytes.size()), stop);
    m_sendingUntil = std::chrono::steady_clock::time_point::max().time_since_epoch().count();
    clock.ReleaseHold();
}

bool SerialSimulator::PaceUntil(std::chrono::steady_clock::time_point deadline,
                                std::stop_token stop) {
    // Holding the clock on time-out keeps a fake clock from running ahead of a frame that is
    // still going out, so a test that advances by a frame's length sees every byte on time.
    std::unique_lock lock(m_paceMutex);
    kv::platform::Clock().WaitUntil(lock, m_paceCv, deadline,
                                    [&stop] { return stop.stop_requested(); }, true);
    return !stop.stop_requested();
}

bool SerialSimulator::WriteAll(std::span<const std::uint8_t> bytes, std::stop_token stop) {
    while (!bytes.empty() && !stop.stop_requested()) {
        const ssize_t n = write(m_port->Fd(), bytes.data(), bytes.size());
        if (n > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            kv::platform::DebugOutput(m_path + ": write: " + std::strerror(errno));
            return false;
        }
        // Nobody reads the line and its buffer is full: wait for room, but stay stoppable.
        pollfd out{m_port->Fd(), POLLOUT, 0};
        poll(&out, 1, kWriteRetrySliceMs);
    }
    return bytes.empty();
}

void SerialSimulator::Fail(const std::string& what) {
    kv::platform::DebugOutput("hartsim: " + what);
    if (m_options.onFailure) {
        m_options.onFailure(what);
    }
}

}  // namespace kv::hartsim
