// Host overhead of the HART I/O server against the device simulator.
//
// The serial benchmarks run the server with the multiplexer variant of the master timer, which
// frees the line as soon as a reply has come: the direct variant's bus-arbitration pauses (95 ms
// after a reply, 2 x RT1 when the line was given up) are HART timing, not host work, and would
// hide it.
//
// SendCommandPaced: the simulator sends its reply at 1200 baud after its turnaround. The
// reported overhead_ms is the measured round trip less that paced time (the request crosses the
// pseudo-terminal unpaced), and line_ratio the round trip over the paced time: what the IO
// loop's wait and the hand-over add to what the line imposes.
// SendCommandUnpaced: the reply goes out at once; CPU time per exchange is that of the whole
// process (server and simulator threads).
// PacedServerVsSleepingReader: the same paced exchange of command 0, alternately through the
// server and through a plain reader on the benchmark's thread that writes the request, waits
// for the reply's first byte and then sleeps until the bytes the frame still needs (its header,
// then the announced data) can have come. CPU time and wake-ups (voluntary context switches)
// per exchange: of the threads the server started (the caller's wait is left out), and of the
// reader's thread; cpu_ratio is the server's over the reader's; server_reads counts the reads of
// the server's IO thread that took bytes.
// IdleServerWakeUps: an open server with nothing to do; wake-ups per second of the threads the
// server started (their voluntary context switches), for the multiplexer (arg 1) and the direct
// (arg 0) variant of the master timer.
// HartIpServerVsPlainClient: command 0 over HART-IP to a device on loopback that answers at
// once (next to nothing per exchange; arg 0: on a thread of its own, 1: in a process of its
// own), alternately through the server and through a plain client on the caller's thread;
// both rates and their ratio.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "kv/hartio/KvHartIO.h"
#include "kv/hartsim/HartIpResponder.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SerialSimulator.h"
#include "line/FrameTest.h"
#include "server/CKVHartIO.h"
#include "transports/CHartIpClient.h"
#include "tests/ScratchEnvironment.h"

namespace {

constexpr int kPort = 7;
constexpr int kBaud = 1200;
constexpr char kLoopback[] = "127.0.0.1";

// Voluntary context switches of each thread of this process: one per time a thread blocked,
// so their growth over a quiet stretch counts its wake-ups.
std::map<pid_t, std::uint64_t> ThreadSwitches() {
    std::map<pid_t, std::uint64_t> switches;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream status(task.path() / "status");
        std::string key;
        while (status >> key) {
            if (key == "voluntary_ctxt_switches:") {
                std::uint64_t count = 0;
                status >> count;
                switches[static_cast<pid_t>(std::stol(task.path().filename()))] = count;
                break;
            }
        }
    }
    return switches;
}

// The CPU time a thread of this process has used: the kernel's clock of that thread (what
// pthread_getcpuclockid gives for a thread one holds a handle of), found by its id.
std::chrono::nanoseconds ThreadCpuTime(pid_t thread) {
    constexpr clockid_t kPerThreadScheduler = 6;
    const auto clock = static_cast<clockid_t>((~static_cast<unsigned>(thread) << 3) |
                                              static_cast<unsigned>(kPerThreadScheduler));
    timespec used{};
    if (::clock_gettime(clock, &used) != 0) {
        return std::chrono::nanoseconds{0};
    }
    return std::chrono::seconds{used.tv_sec} + std::chrono::nanoseconds{used.tv_nsec};
}

KvComPtr<CKVHartIO> MakeBenchServer() {
    IKVHartIO* raw = nullptr;
    if (FAILED(KvCreateHartIO(&raw))) {
        throw std::runtime_error("cannot create the server");
    }
    KvComPtr<CKVHartIO> server = KvComPtr<CKVHartIO>::Adopt(static_cast<CKVHartIO*>(raw));
    server->Initialize();
    return server;
}

kv::hartsim::DeviceState WarmDevice() {
    kv::hartsim::DeviceState device = kv::hartsim::DefaultDevice(0);
    device.coldStart = false;
    return device;
}

// One server on one simulated line, set up once per benchmark run.
class Rig {
public:
    explicit Rig(bool paced, bool mux = true) : m_serial(m_line, Options(paced)) {
        m_line.AddDevice(WarmDevice());
        m_serial.Start();
        if (!m_env.MapPort(kPort, m_serial.Path())) {
            throw std::runtime_error("cannot map the port");
        }
        m_simulatorThreads = ThreadSwitches();
        m_server = MakeBenchServer();
        // Command 0 to node 0 as the multiplexer itself: short frames, no bus pauses.
        m_server->Mux(mux ? 1 : 0);
        m_server->MuxCommand(mux ? 1 : 0);
        if (m_server->OpenComPort(kPort, kBaud) != S_OK) {
            throw std::runtime_error("cannot open the port");
        }
    }
    ~Rig() {
        m_server.Reset();
        m_serial.Stop();
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // One exchange; false when it did not end with a good reply.
    bool Exchange() {
        std::int16_t bytes = 0;
        std::int16_t error = 0;
        std::int16_t status = 0;
        m_server->BuildCommand(0);
        return m_server->SendCommand(&bytes, &error, &status) == S_OK && error == 0;
    }
    // The simulator's paced time for the last reply: turnaround plus its characters.
    std::chrono::microseconds PacedReplyTime() const {
        const auto characters = static_cast<long>(m_server->Reply().Count());
        return kv::hartsim::kDefaultTurnaround + m_serial.CharacterTime() * characters;
    }
    // The voluntary context switches of the threads that came with the server, in total.
    std::uint64_t ServerSwitches() const {
        std::uint64_t total = 0;
        for (const auto& [thread, count] : ThreadSwitches()) {
            if (IsServerThread(thread)) {
                total += count;
            }
        }
        return total;
    }
    // Reads of the server's IO thread that took bytes from the line so far.
    std::uint64_t LineReads() const { return m_server->LineReads(); }
    // The CPU time of the threads that came with the server, in total.
    std::chrono::nanoseconds ServerCpuTime() const {
        std::chrono::nanoseconds total{0};
        for (const auto& [thread, count] : ThreadSwitches()) {
            if (IsServerThread(thread)) {
                total += ThreadCpuTime(thread);
            }
        }
        return total;
    }

private:
    bool IsServerThread(pid_t thread) const {
        return !m_simulatorThreads.contains(thread) && thread != ::gettid();
    }

    static kv::hartsim::SerialOptions Options(bool paced) {
        kv::hartsim::SerialOptions options;
        options.pace = paced;
        options.baud = kBaud;
        return options;
    }

    kv::hartio::test::ScratchEnvironment m_env;
    kv::hartsim::LineSimulator m_line;
    kv::hartsim::SerialSimulator m_serial;
    std::map<pid_t, std::uint64_t> m_simulatorThreads;  // the process's threads before the server
    KvComPtr<CKVHartIO> m_server;
};

void SendCommandPaced(benchmark::State& state) {
    Rig rig(true);
    std::chrono::duration<double, std::milli> roundTrips{0};
    std::chrono::duration<double, std::milli> paced{0};
    std::int64_t exchanges = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!rig.Exchange()) {
            state.SkipWithError("the exchange failed");
            break;
        }
        roundTrips += std::chrono::steady_clock::now() - start;
        paced += rig.PacedReplyTime();
        ++exchanges;
    }
    if (exchanges > 0) {
        const double n = static_cast<double>(exchanges);
        state.counters["round_trip_ms"] = roundTrips.count() / n;
        state.counters["paced_ms"] = paced.count() / n;
        state.counters["overhead_ms"] = (roundTrips - paced).count() / n;
        state.counters["line_ratio"] = roundTrips.count() / paced.count();
    }
}
BENCHMARK(SendCommandPaced)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void SendCommandUnpaced(benchmark::State& state) {
    Rig rig(false);
    for (auto _ : state) {
        if (!rig.Exchange()) {
            state.SkipWithError("the exchange failed");
            break;
        }
    }
}
BENCHMARK(SendCommandUnpaced)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The reference of the paced exchange: command 0 on a line of its own, read by a plain reader
// that sleeps until the rest of the reply can have come.
class SleepingReader {
public:
    SleepingReader() : m_serial(m_line, PacedOptions()) {
        m_line.AddDevice(WarmDevice());
        m_serial.Start();
        m_fd = ::open(m_serial.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        termios tio{};
        if (m_fd < 0 || ::tcgetattr(m_fd, &tio) != 0) {
            throw std::runtime_error("cannot open the reader's line");
        }
        ::cfmakeraw(&tio);
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        ::cfsetispeed(&tio, B1200);
        ::cfsetospeed(&tio, B1200);
        (void)::tcsetattr(m_fd, TCSANOW, &tio);
    }
    ~SleepingReader() {
        ::close(m_fd);
        m_serial.Stop();
    }
    SleepingReader(const SleepingReader&) = delete;
    SleepingReader& operator=(const SleepingReader&) = delete;

    bool Exchange() {
        // Command 0 to polling address 0 from the primary master.
        static constexpr std::uint8_t kRequest[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                    0x02, 0x80, 0x00, 0x00, 0x82};
        ::tcflush(m_fd, TCIOFLUSH);
        if (::write(m_fd, kRequest, sizeof kRequest) != static_cast<ssize_t>(sizeof kRequest) ||
            ::tcdrain(m_fd) != 0) {
            return false;
        }
        pollfd line{m_fd, POLLIN, 0};
        constexpr int kReplyWaitMs = 2000;
        if (::poll(&line, 1, kReplyWaitMs) != 1) {
            return false;
        }
        std::vector<std::uint8_t> reply;
        const auto character = m_serial.CharacterTime();
        for (int pass = 0; pass < 64; ++pass) {
            std::uint8_t chunk[256];
            const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
            if (n > 0) {
                reply.insert(reply.end(), chunk, chunk + n);
            }
            const auto verdict =
                kv::hartio::TestFrame(reply, kv::hartio::FrameTestSettings{true, false, 0}).verdict;
            if (verdict != kv::hartio::FrameTestResult::Verdict::NotYet) {
                return verdict == kv::hartio::FrameTestResult::Verdict::Complete;
            }
            const auto rest = character * static_cast<long>(kv::hartio::FrameBytesMissing(reply));
            const timespec sleep{0, static_cast<long>(
                                        std::chrono::nanoseconds(rest).count())};
            ::clock_nanosleep(CLOCK_MONOTONIC, 0, &sleep, nullptr);
        }
        return false;
    }

private:
    static kv::hartsim::SerialOptions PacedOptions() {
        kv::hartsim::SerialOptions options;
        options.pace = true;
        options.baud = kBaud;
        return options;
    }

    kv::hartsim::LineSimulator m_line;
    kv::hartsim::SerialSimulator m_serial;
    int m_fd = -1;
};

std::uint64_t OwnSwitches() {
    return ThreadSwitches()[::gettid()];
}

std::chrono::nanoseconds OwnCpuTime() {
    return ThreadCpuTime(::gettid());
}

// Alternating batches, so that both see the same machine load.
void PacedServerVsSleepingReader(benchmark::State& state) {
    SleepingReader reader;  // first: its simulator thread is none of the server's
    Rig rig(true);
    constexpr int kBatch = 5;
    std::chrono::nanoseconds serverCpu{0};
    std::chrono::nanoseconds readerCpu{0};
    std::uint64_t serverWakeUps = 0;
    std::uint64_t readerWakeUps = 0;
    std::uint64_t serverReads = 0;
    std::int64_t batches = 0;
    for (auto _ : state) {
        auto cpu = rig.ServerCpuTime();
        auto switches = rig.ServerSwitches();
        const std::uint64_t reads = rig.LineReads();
        for (int i = 0; i < kBatch; ++i) {
            if (!rig.Exchange()) {
                state.SkipWithError("an exchange through the server failed");
                return;
            }
        }
        serverCpu += rig.ServerCpuTime() - cpu;
        serverWakeUps += rig.ServerSwitches() - switches;
        serverReads += rig.LineReads() - reads;
        cpu = OwnCpuTime();
        switches = OwnSwitches();
        for (int i = 0; i < kBatch; ++i) {
            if (!reader.Exchange()) {
                state.SkipWithError("an exchange of the sleeping reader failed");
                return;
            }
        }
        readerCpu += OwnCpuTime() - cpu;
        readerWakeUps += OwnSwitches() - switches;
        ++batches;
    }
    if (batches > 0) {
        const double exchanges = static_cast<double>(batches) * kBatch;
        using Ms = std::chrono::duration<double, std::milli>;
        state.counters["server_cpu_ms"] = Ms(serverCpu).count() / exchanges;
        state.counters["reader_cpu_ms"] = Ms(readerCpu).count() / exchanges;
        state.counters["cpu_ratio"] = Ms(serverCpu).count() / Ms(readerCpu).count();
        state.counters["server_wakeups"] = static_cast<double>(serverWakeUps) / exchanges;
        state.counters["reader_wakeups"] = static_cast<double>(readerWakeUps) / exchanges;
        state.counters["server_reads"] = static_cast<double>(serverReads) / exchanges;
    }
}
BENCHMARK(PacedServerVsSleepingReader)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(4);

// Each iteration watches the open, unused server for one second of real time.
void IdleServerWakeUps(benchmark::State& state) {
    Rig rig(false, state.range(0) != 0);
    // The first exchange sets the line up; then the server is left alone.
    if (!rig.Exchange()) {
        state.SkipWithError("the exchange failed");
        return;
    }
    constexpr auto kWatch = std::chrono::seconds{1};
    std::this_thread::sleep_for(kWatch);
    std::uint64_t wakeUps = 0;
    std::int64_t seconds = 0;
    for (auto _ : state) {
        const std::uint64_t before = rig.ServerSwitches();
        std::this_thread::sleep_for(kWatch);
        wakeUps += rig.ServerSwitches() - before;
        ++seconds;
    }
    state.counters["wakeups_per_s"] =
        static_cast<double>(wakeUps) / static_cast<double>(std::max<std::int64_t>(seconds, 1));
}
BENCHMARK(IdleServerWakeUps)->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// A HART-IP device on loopback that models a real device's cost of zero: the simulator's
// responder answers the session messages and the first HART PDU of each kind, and a PDU it has
// answered before gets the same answer again at once, with the request's sequence number. It
// serves on a thread of its own or in a process of its own, as a device on the network would, so
// that both paths of the benchmark pay only for their own work and the loopback.
class InstantHartIpDevice {
public:
    explicit InstantHartIpDevice(bool ownProcess) : m_responder(m_line) {
        m_line.AddDevice(WarmDevice());
        m_socket = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("no socket for the HART-IP device");
        }
        m_address = address;
        if (!ownProcess) {
            m_thread = std::thread([this] { Serve(); });
            return;
        }
        m_child = ::fork();
        if (m_child == 0) {
            Serve();
            ::_exit(0);
        }
        if (m_child < 0) {
            throw std::runtime_error("no process for the HART-IP device");
        }
    }
    ~InstantHartIpDevice() {
        m_stop = true;
        // An empty datagram ends the wait of the serving thread.
        const int waker = ::socket(AF_INET, SOCK_DGRAM, 0);
        (void)::sendto(waker, nullptr, 0, 0, reinterpret_cast<const sockaddr*>(&m_address),
                       sizeof m_address);
        ::close(waker);
        if (m_thread.joinable()) {
            m_thread.join();
        }
        if (m_child > 0) {
            (void)::waitpid(m_child, nullptr, 0);
        }
        ::close(m_socket);
    }
    InstantHartIpDevice(const InstantHartIpDevice&) = delete;
    InstantHartIpDevice& operator=(const InstantHartIpDevice&) = delete;

    std::uint16_t Port() const { return ntohs(m_address.sin_port); }

private:
    static constexpr std::size_t kHeader = kv::hartsim::kHartIpHeaderSize;
    static constexpr std::size_t kSequence = 4;  // the header's 16-bit sequence number

    void Serve() {
        std::array<std::uint8_t, kv::hartsim::kMaxHartIpMessage> buffer{};
        while (!m_stop) {
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            const ssize_t got = ::recvfrom(m_socket, buffer.data(), buffer.size(), 0,
                                           reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0 || m_stop) {
                return;
            }
            const std::span<const std::uint8_t> datagram(buffer.data(),
                                                         static_cast<std::size_t>(got));
            const bool pdu = datagram.size() > kHeader &&
                             datagram[2] == static_cast<std::uint8_t>(
                                                kv::hartsim::HartIpMessageId::HartPdu);
            const std::vector<std::uint8_t>* answer = pdu ? Known(datagram) : nullptr;
            std::optional<std::vector<std::uint8_t>> fresh;
            if (answer == nullptr) {
                fresh = m_responder.OnDatagram(
                    kv::hartsim::HartIpClient{ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)},
                    datagram);
                if (!fresh) {
                    continue;
                }
                if (pdu) {
                    m_known.emplace_back(std::vector<std::uint8_t>(datagram.begin() + kHeader,
                                                                   datagram.end()),
                                         *fresh);
                }
                answer = &*fresh;
            }
            m_reply.assign(answer->begin(), answer->end());
            m_reply[kSequence] = datagram[kSequence];
            m_reply[kSequence + 1] = datagram[kSequence + 1];
            (void)::sendto(m_socket, m_reply.data(), m_reply.size(), 0,
                           reinterpret_cast<const sockaddr*>(&from), fromLength);
        }
    }
    // The answer given before to a PDU with the same body, or null.
    const std::vector<std::uint8_t>* Known(std::span<const std::uint8_t> datagram) const {
        const auto body = datagram.subspan(kHeader);
        for (const auto& [request, answer] : m_known) {
            if (std::equal(request.begin(), request.end(), body.begin(), body.end())) {
                return &answer;
            }
        }
        return nullptr;
    }

    kv::hartsim::LineSimulator m_line{kv::hartsim::LineOptions{0, 1}};
    kv::hartsim::HartIpResponder m_responder;
    std::vector<std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>>> m_known;
    std::vector<std::uint8_t> m_reply;
    int m_socket = -1;
    sockaddr_in m_address{};
    std::atomic<bool> m_stop{false};
    pid_t m_child = -1;
    std::thread m_thread;  // last: started once the rest is set up
};

// The device, a server in HART-IP mode at device level 0 and a plain client, each with its own
// session.
class HartIpRig {
public:
    explicit HartIpRig(bool deviceProcess) : m_hartIp(deviceProcess) {
        m_server = MakeBenchServer();
        if (m_server->SetHartIPMode(kLoopback, m_hartIp.Port()) != S_OK ||
            m_server->SetWHCommand(0) != S_OK) {
            throw std::runtime_error("no HART-IP session through the server");
        }
        if (m_client.Open(kLoopback, m_hartIp.Port()) != 0 || m_client.Connect() != 0) {
            throw std::runtime_error("no HART-IP session for the plain client");
        }
    }
    ~HartIpRig() {
        m_server.Reset();
        (void)m_client.Close();
    }
    HartIpRig(const HartIpRig&) = delete;
    HartIpRig& operator=(const HartIpRig&) = delete;

    bool ThroughServer() {
        std::int16_t bytes = 0;
        std::int16_t error = 0;
        std::int16_t status = 0;
        m_server->BuildCommand(0);
        return m_server->SendCommand(&bytes, &error, &status) == S_OK && error == 0;
    }
    bool ThroughPlainClient() {
        // Command 0 to polling address 0 as the primary master, without preambles.
        static constexpr std::uint8_t kCommand0[] = {0x02, 0x80, 0x00, 0x00, 0x82};
        return m_client.SendAndReceive(kCommand0, m_reply) == 0 && !m_reply.empty();
    }

private:
    InstantHartIpDevice m_hartIp;
    KvComPtr<CKVHartIO> m_server;
    CHartIpClient m_client;
    std::vector<std::uint8_t> m_reply;
};

// Alternating batches, so that both paths see the same machine load.
void HartIpServerVsPlainClient(benchmark::State& state) {
    HartIpRig rig(state.range(0) != 0);
    constexpr int kBatch = 100;
    using Seconds = std::chrono::duration<double>;
    Seconds server{0};
    Seconds plain{0};
    std::int64_t batches = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBatch; ++i) {
            if (!rig.ThroughServer()) {
                state.SkipWithError("an exchange through the server failed");
                return;
            }
        }
        server += std::chrono::steady_clock::now() - start;
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBatch; ++i) {
            if (!rig.ThroughPlainClient()) {
                state.SkipWithError("an exchange of the plain client failed");
                return;
            }
        }
        plain += std::chrono::steady_clock::now() - start;
        ++batches;
    }
    if (batches > 0) {
        const double exchanges = static_cast<double>(batches) * kBatch;
        state.counters["server_per_s"] = exchanges / server.count();
        state.counters["plain_per_s"] = exchanges / plain.count();
        state.counters["server_over_plain"] = plain.count() / server.count();
    }
}
BENCHMARK(HartIpServerVsPlainClient)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
