// Host overhead of one SendCommand exchange against the device simulator on a pseudo-terminal.
//
// The server runs with the multiplexer variant of the master timer, which frees the line as
// soon as a reply has come: the direct variant's bus-arbitration pauses (95 ms after a reply,
// 2 x RT1 when the line was given up) are HART timing, not host work, and would hide it.
//
// SendCommandPaced: the simulator sends its reply at 1200 baud after its turnaround. The
// reported overhead_ms is the measured round trip less that paced time (the request crosses the
// pseudo-terminal unpaced): what the IO loop, its 20 ms command wait and the hand-over add.
// SendCommandUnpaced: the reply goes out at once; CPU time per exchange is that of the whole
// process (server and simulator threads).

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "kv/hartio/KvHartIO.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SerialSimulator.h"
#include "server/CKVHartIO.h"
#include "tests/ScratchEnvironment.h"

namespace {

constexpr int kPort = 7;
constexpr int kBaud = 1200;

// One server on one simulated line, set up once per benchmark run.
class Rig {
public:
    explicit Rig(bool paced) : m_serial(m_line, Options(paced)) {
        kv::hartsim::DeviceState device = kv::hartsim::DefaultDevice(0);
        device.coldStart = false;
        m_line.AddDevice(device);
        m_serial.Start();
        if (!m_env.MapPort(kPort, m_serial.Path())) {
            throw std::runtime_error("cannot map the port");
        }
        IKVHartIO* raw = nullptr;
        if (FAILED(KvCreateHartIO(&raw))) {
            throw std::runtime_error("cannot create the server");
        }
        m_server = KvComPtr<CKVHartIO>::Adopt(static_cast<CKVHartIO*>(raw));
        m_server->Initialize();
        // Command 0 to node 0 as the multiplexer itself: short frames, no bus pauses.
        m_server->Mux(1);
        m_server->MuxCommand(1);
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

private:
    static kv::hartsim::SerialOptions Options(bool paced) {
        kv::hartsim::SerialOptions options;
        options.pace = paced;
        options.baud = kBaud;
        return options;
    }

    kv::hartio::test::ScratchEnvironment m_env;
    kv::hartsim::LineSimulator m_line;
    kv::hartsim::SerialSimulator m_serial;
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

}  // namespace

BENCHMARK_MAIN();
