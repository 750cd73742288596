#pragma once
// A HART modem line for scan tests: the device simulator serves a fresh pseudo-terminal, mapped
// as COM<kPort> in the scratch settings, and the real server is started with the launcher's
// bindings and opened on it. The devices differ in maker, type, tag and polling address, so a
// scan that mixes them up shows.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ScratchFolders.h"
#include "connections/MuxParameters.h"
#include "core/HartLine.h"
#include "core/LauncherParameters.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/hartio/KvHartIO.h"
#include "kv/hartsim/DeviceState.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SerialSimulator.h"

namespace kv::launcher::test {

struct SimDevice {
    int pollingAddress;
    std::uint8_t manufacturerId;
    std::uint8_t deviceType;
    std::uint32_t deviceId;
    const char* tag;
    const char* descriptor;
    // What the device list shows for it.
    const char* manufacturerName;
    const char* deviceTypeName;
};

inline const std::vector<SimDevice>& ThreeDevices() {
    static const std::vector<SimDevice> devices = {
        {0, 101, 205, 0x0A0B0C, "PALLAS-1", "WIRELESS ADAPTR", "Brokmar ", "Pallas"},
        {1, 224, 172, 77, "LANCET-2", "OTHER ADAPTER", "Harrowgate", "Lancet"},
        {15, 38, 5, 4711, "FT-15", "FLOW TRANSMITTER", "Rosemont", "005"},
    };
    return devices;
}

class SimulatedLine {
public:
    static constexpr int kPort = 7;
    static constexpr int kBaud = 1200;

    // `more` adds devices of its own to the line (a simulated instrument model) before it opens.
    SimulatedLine(const ScratchFolders& folders, const std::vector<SimDevice>& devices,
                  kv::devframework::MuxParameters& bound,
                  const std::function<void(kv::hartsim::LineSimulator&)>& more = {}) {
        for (const SimDevice& d : devices) {
            kv::hartsim::DeviceState state = kv::hartsim::DefaultDevice(m_count++);
            state.coldStart = false;
            state.pollingAddress = static_cast<std::uint8_t>(d.pollingAddress);
            state.manufacturerId = d.manufacturerId;
            state.deviceType = d.deviceType;
            state.deviceId = d.deviceId;
            state.tag = d.tag;
            state.descriptor = d.descriptor;
            m_line.AddDevice(state);
        }
        if (more) {
            more(m_line);
        }
        m_serial =
            std::make_unique<kv::hartsim::SerialSimulator>(m_line, kv::hartsim::SerialOptions{});
        m_serial->Start();
        if (!folders.MapPort(kPort, m_serial->Path())) {
            return;
        }
        m_server = StartHartServer([] { return kv::hartio::CreateHartIO(); }, m_own, bound);
        m_opened = m_server->OpenComPort(kPort, kBaud) == S_OK;
    }
    ~SimulatedLine() {
        m_server.Reset();
        m_serial->Stop();
    }
    SimulatedLine(const SimulatedLine&) = delete;
    SimulatedLine& operator=(const SimulatedLine&) = delete;

    bool Opened() const { return m_opened; }
    // The simulated line, for fault injection.
    kv::hartsim::LineSimulator& Line() { return m_line; }
    // The line goes away as an unplugged modem does: the terminal's other side closes.
    void Vanish() { m_serial->Stop(); }
    // The terminal, for a test clock gated on what the line owes.
    const kv::hartsim::SerialSimulator& Serial() const { return *m_serial; }
    IKVHartIO& Server() { return *m_server.Get(); }
    IKVHartIO* ServerPointer() { return m_server.Get(); }

private:
    std::size_t m_count = 0;
    kv::hartsim::LineSimulator m_line;
    std::unique_ptr<kv::hartsim::SerialSimulator> m_serial;
    LauncherParameters m_own;
    KvComPtr<IKVHartIO> m_server;
    bool m_opened = false;
};

}  // namespace kv::launcher::test
