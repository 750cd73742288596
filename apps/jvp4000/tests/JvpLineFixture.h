#pragma once
// For the Monitor's tests: the simulated JVp4000 at polling address 0 on a simulated line behind
// the real server, the device object set up as the start-up leaves it (connected unless offline,
// the map of 101/204 loaded), and the requests that reached the line.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Jvp4000Model.h"
#include "PallasWire.h"
#include "SimulatedLineFixture.h"
#include "device/CHartDevice.h"
#include "io/CHartIoLink.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartsim/FrameLog.h"
#include "kv/hartsim/HeldDeviceClock.h"
#include "kv/rc/ProgramTexts.h"
#include "maintenance/PositionerProcedures.h"
#include "settings/ApplicationRegistry.h"
#include "sheet/ShellState.h"
#include "startup/JvpStartup.h"
#include "workers/HartCmdPasses.h"

namespace kv::jvp4000::test {

using kv::pallas::test::WireRequest;

class JvpLineTest : public kv::devframework::test::SimulatedLineTest {
protected:
    void StartJvp(bool offline, kv::hartsim::Jvp4000Options options = {}) {
        std::string error;
        if (kv::rc::ProgramTexts() == nullptr) {
            ASSERT_TRUE(kv::rc::LoadProgramTexts("jvptmr", error)) << error;
        }
        kv::appkit::ResetShell();
        kv::appkit::ShellState& g = kv::appkit::Shell();
        kv::devframework::RegisterApplication({"JVP4000", kJvpTitle, &g.frameworkGlobals,
                                               &g.boundValues, CKvLogging::Instance()});
        g.launch.connectionState = kv::devframework::ConnModem;
        g.launch.userLevel = 9;
        g.offlineMode = offline ? 1 : 0;
        m_line.AddDevice(kv::hartsim::Jvp4000DeviceState(0, kJvpHardwareByte));
        m_jvp = kv::hartsim::Jvp4000Model::Install(m_line, 0, options);
        ASSERT_NO_FATAL_FAILURE(StartLine());
        CHartDevice* device = CHartDevice::GetInstance(true);
        device->SetDefinitionFolder(KV_DEVICES_FOLDER);
        device->SetIoLink(new CHartIoLink());
        if (offline) {
            device->SetOffline(true);
        } else {
            std::int16_t err = -1;
            std::int16_t status = -1;
            device->Connect(&err, &status, false);
        }
        ASSERT_EQ(device->LoadCmdMapFor(kJvpMfgId, kJvpDeviceType, 0, true), 0);
        if (offline) {
            SetJvpIdentity(kJvpMfgId, kJvpDeviceType);
        }
        m_line.SetLogSink([this](const kv::hartsim::FrameLogEntry& entry) {
            if (entry.direction == kv::hartsim::Direction::Received) {
                std::lock_guard guard(m_wireMutex);
                m_wire.push_back(kv::pallas::test::DecodeRequest(entry.bytes));
                m_frames.push_back(entry.bytes);
                m_wireTimes.push_back(m_clock.Now());
            }
        });
    }

    // What the pages' information fields show: 12 the message, 13 tag, descriptor and date, 16
    // the assembly number (call under ASSERT_NO_FATAL_FAILURE).
    static void ReadJvpIdentity() {
        kv::pallas::DeviceObjectPositioner device;
        for (const int command : {12, 13, 16}) {
            ASSERT_EQ(device.Send(command, -1), 1) << command;
        }
    }

    static void SetJvpIdentity(std::uint8_t mfgId, std::uint8_t deviceType) {
        kv::devframework::FindDeviceVariable("MfgID", true)->SetValue(&mfgId, 1);
        kv::devframework::FindDeviceVariable("DeviceType", true)->SetValue(&deviceType, 1);
    }

    // The commands in order; a repeated request (the server's retry) counts once.
    std::vector<int> Commands() {
        std::lock_guard guard(m_wireMutex);
        std::vector<int> commands;
        for (std::size_t i = 0; i < m_wire.size(); ++i) {
            if (i == 0 || !(m_wire[i] == m_wire[i - 1])) {
                commands.push_back(m_wire[i].command);
            }
        }
        return commands;
    }
    // When the first request of `command` reached the line (the clock's start when none did).
    kv::platform::TimePoint FirstTimeOf(int command) {
        std::lock_guard guard(m_wireMutex);
        for (std::size_t i = 0; i < m_wire.size(); ++i) {
            if (m_wire[i].command == command) {
                return m_wireTimes[i];
            }
        }
        return {};
    }
    // When each request of `command` reached the line; a repeat counts once.
    std::vector<kv::platform::TimePoint> TimesOf(int command) {
        std::lock_guard guard(m_wireMutex);
        std::vector<kv::platform::TimePoint> times;
        for (std::size_t i = 0; i < m_wire.size(); ++i) {
            if (m_wire[i].command == command && (i == 0 || !(m_wire[i] == m_wire[i - 1]))) {
                times.push_back(m_wireTimes[i]);
            }
        }
        return times;
    }
    // The first data byte of each request of `command`, in order (-1 for one without data); a
    // repeated frame (the server's retry) counts once.
    std::vector<int> FirstBytesOf(int command) {
        std::lock_guard guard(m_wireMutex);
        std::vector<int> bytes;
        for (std::size_t i = 0; i < m_frames.size(); ++i) {
            if (m_wire[i].command != command ||
                (i > 0 && kv::pallas::test::SameRequest(m_frames[i - 1], m_frames[i]))) {
                continue;
            }
            const std::vector<std::uint8_t> data = kv::pallas::test::RequestData(m_frames[i]);
            bytes.push_back(data.empty() ? -1 : data.front());
        }
        return bytes;
    }
    void ClearWire() {
        std::lock_guard guard(m_wireMutex);
        m_frames.clear();
        m_wire.clear();
        m_wireTimes.clear();
    }

    static constexpr std::uint8_t kJvpHardwareByte = 0x48;  // revision 9
    // The valve's own clock, for a test that holds it before StartJvp: a transfer or a travel
    // then lasts as long as the test advances it, however slowly the machine runs the program.
    kv::hartsim::HeldDeviceClock m_deviceTime;
    std::shared_ptr<kv::hartsim::Jvp4000Model> m_jvp;
    std::mutex m_wireMutex;  // guards the request records (the line's thread writes them)
    std::vector<WireRequest> m_wire;
    std::vector<std::vector<std::uint8_t>> m_frames;
    std::vector<kv::platform::TimePoint> m_wireTimes;
};

}  // namespace kv::jvp4000::test
