#pragma once
// The device object over the real server on a simulated line: the device simulator serves a
// pseudo-terminal, the test's own KVSettings.ini maps COM port kSimPort to it, and the server
// is opened there and made the program's server. The whole suite runs on a fast clock, so the
// server's reply time-outs and retries, the line's timings and the device object's waits take
// a fifth of their length in real time while keeping their order. The line gates the clock:
// while a request or a reply waits unread, or the simulator is still taking a request in, the
// clock stands, so a loaded machine that is slow to hand bytes over never makes a device look
// as if it did not answer.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "DeviceTestEnvironment.h"
#include "device/CHartDevice.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/KvHartIO.h"
#include "kv/hartio/SerialPortProblem.h"
#include "kv/hartsim/LineGatedClock.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SerialSimulator.h"
#include "kv/platform/Clock.h"
#include "kv/platform/GatedTimeSource.h"
#include "kv/platform/ProfileFile.h"
#include "kv/platform/ScopedClockRate.h"
#include "kv/platform/TestClocks.h"

namespace kv::devframework::test {

class SimulatedLineTest : public ::testing::Test {
protected:
    static constexpr int kSimPort = 7;
    static constexpr int kBaud = 19200;
    // How many times faster than real time the clock runs. A device's slave time-out (about a
    // second) still leaves 200 ms of real time for a reply to cross the pseudo-terminal on a
    // loaded machine under the sanitizers.
    static constexpr double kClockSpeedUp = 5.0;
    // 10 ms of real time between the end of a request and its reply.
    static constexpr auto kTurnaround = std::chrono::milliseconds{50};
    // The clock's rate while the server opens the port (1.5 s of modem settle time: 8 ms).
    static constexpr double kSettleSpeedUp = 200.0;

    // Starts the simulator on the devices added to m_line so far and opens the server on it
    // (call under ASSERT_NO_FATAL_FAILURE).
    void StartLine() {
        ASSERT_FALSE(m_folder.Path().empty());
        std::filesystem::create_directories(m_folder.Path() / "data" / "Windows");
        std::filesystem::create_directories(m_folder.Path() / "run");
        // Replies keep a turnaround as on a real line, on the same clock: the server clears its
        // receive buffer after writing a request, and an instant reply could be cleared with it.
        kv::hartsim::SerialOptions paced;
        paced.pace = true;
        paced.baud = kBaud;
        paced.turnaround = kTurnaround;
        m_serial = std::make_unique<kv::hartsim::SerialSimulator>(m_line, paced);
        m_serial->Start();
        ASSERT_TRUE(kv::platform::WritePrivateProfileString(
            "Ports", ("COM" + std::to_string(kSimPort)).c_str(), m_serial->Path().c_str(),
            "KVSettings.ini"));
        m_server = kv::hartio::CreateHartIO();
        ASSERT_TRUE(m_server);
        ASSERT_EQ(m_server->Initialize(), S_OK);
        // The open sleeps out the modem's settle time, in which nothing is on the line and
        // nothing can answer: the clock runs through it as through a gone line's time-outs.
        HRESULT opened = E_FAIL;
        {
            const kv::platform::ScopedClockRate settle{m_clock, kSettleSpeedUp};
            opened = m_server->OpenComPort(kSimPort, kBaud);
        }
        ASSERT_EQ(opened, S_OK) << kv::hartio::SerialPortProblem(kSimPort);
        m_scope = std::make_unique<HartServerScope>(m_server.Get());
        kv::hartsim::GateClockOnLine(m_clock, *m_serial);
    }

    // The clock's gate goes before the line it looks at, also for a fixture whose own TearDown
    // does not come here.
    ~SimulatedLineTest() override { m_clock.SetGate({}); }

    // The device object goes before the server it talks through; the clock's gate before the
    // line it looks at.
    void TearDown() override {
        m_clock.SetGate({});
        CHartDevice::DestroyInstance();
        m_scope.reset();
        m_server.Reset();
        if (m_serial) {
            m_serial->Stop();
        }
    }

    // First, so that every thread the test starts reads it and it outlives them all.
    kv::platform::GatedTimeSource m_clock{kClockSpeedUp, kv::hartsim::kLineStopLimit};
    kv::platform::ScopedTimeSource m_clockInForce{m_clock};
    TempFolder m_folder;
    ScopedEnvironmentVariable m_appData{"ORLENT_COMMON_APPDATA",
                                        (m_folder.Path() / "data").string()};
    ScopedEnvironmentVariable m_runtime{"XDG_RUNTIME_DIR", (m_folder.Path() / "run").string()};
    kv::platform::ScriptedNotifier m_notifier;
    kv::hartsim::LineSimulator m_line;
    std::unique_ptr<kv::hartsim::SerialSimulator> m_serial;
    KvComPtr<IKVHartIO> m_server;
    std::unique_ptr<HartServerScope> m_scope;
};

}  // namespace kv::devframework::test
