#pragma once
// For the tests of the Overview and the status pages: the adapter model at polling address 0 on a
// simulated line behind the real server, the device object set up as the start-up leaves it, and
// the requests that reached the line, online or offline. (The Maintenance and Check tests use
// PallasLineTest.h, which also records whether the HART lock was held during each request.)

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "PallasModel.h"
#include "PallasWire.h"
#include "SimulatedLineFixture.h"
#include "device/CHartDevice.h"
#include "hart/HartLock.h"
#include "io/CHartIoLink.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartsim/FrameLog.h"
#include "kv/rc/ProgramTexts.h"
#include "settings/ApplicationRegistry.h"
#include "startup/PallasGlobals.h"
#include "workers/HartCmdPasses.h"

namespace kv::pallas::test {

using PallasVariant = kv::hartsim::PallasOptions::Variant;

class AdapterLineTest : public kv::devframework::test::SimulatedLineTest {
protected:
    // The adapter of `variant` at polling address 0, the device object set up as the start-up
    // leaves it (connected unless offline, the map of 101/205 loaded).
    void StartDevice(PallasVariant variant, bool offline, bool restoredIdentity = true) {
        std::string error;
        if (kv::rc::ProgramTexts() == nullptr) {
            ASSERT_TRUE(kv::rc::LoadProgramTexts("pallas", error)) << error;
        }
        ResetPallas();
        kv::appkit::InstallHartLock();
        PallasGlobals& g = Pallas();
        // The command rules after command 0 write the program's registered values.
        kv::devframework::RegisterApplication({"PALLAS", "Orlent PALLAS", &g.frameworkGlobals,
                                               &g.boundValues, CKvLogging::Instance()});
        Pallas().launch.connectionState = kv::devframework::ConnModem;
        Pallas().launch.userLevel = 9;
        Pallas().offlineMode = offline ? 1 : 0;
        m_line.AddDevice(kv::hartsim::PallasDeviceState(variant, 0));
        kv::hartsim::PallasOptions options = m_options;
        options.variant = variant;
        options.joinTime = std::chrono::milliseconds{1};
        m_model = kv::hartsim::PallasModel::Install(m_line, 0, options);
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
        ASSERT_EQ(device->LoadCmdMapFor(101, 205, 0, true), 0);
        if (offline && restoredIdentity) {
            // Offline the identity is what the device data file left in the variables.
            SetIdentity(101, 205);
        }
        m_line.SetLogSink([this](const kv::hartsim::FrameLogEntry& entry) {
            if (entry.direction == kv::hartsim::Direction::Received) {
                std::lock_guard guard(m_wireMutex);
                m_wire.push_back(DecodeRequest(entry.bytes));
                m_frames.push_back(entry.bytes);
            }
        });
    }

    static void SetIdentity(std::uint8_t mfgId, std::uint8_t deviceType) {
        kv::devframework::FindDeviceVariable("MfgID", true)->SetValue(&mfgId, 1);
        kv::devframework::FindDeviceVariable("DeviceType", true)->SetValue(&deviceType, 1);
    }

    // The requests in order; a repeated request (the server's retry) counts once.
    std::vector<WireRequest> Wire() {
        std::lock_guard guard(m_wireMutex);
        std::vector<WireRequest> requests;
        for (const WireRequest& r : m_wire) {
            if (requests.empty() || !(requests.back() == r)) {
                requests.push_back(r);
            }
        }
        return requests;
    }
    // How many requests of command 0 by polling address went out, retries included.
    std::size_t ShortZeros() {
        std::lock_guard guard(m_wireMutex);
        return static_cast<std::size_t>(
            std::count(m_wire.begin(), m_wire.end(), WireRequest{0, -1, true}));
    }
    void ClearWire() {
        std::lock_guard guard(m_wireMutex);
        m_wire.clear();
        m_frames.clear();
    }
    // The data of the last request of `command` on the wire (empty when none went out).
    std::vector<std::uint8_t> LastRequestData(int command) {
        std::lock_guard guard(m_wireMutex);
        for (auto frame = m_frames.rbegin(); frame != m_frames.rend(); ++frame) {
            if (DecodeRequest(*frame).command == command) {
                return RequestData(*frame);
            }
        }
        return {};
    }

    // The first data byte of each request of `command`, in order (-1 for a request without
    // data); a repeated frame (the server's retry) counts once.
    std::vector<int> FirstBytesOf(int command) {
        std::lock_guard guard(m_wireMutex);
        std::vector<int> bytes;
        for (std::size_t i = 0; i < m_frames.size(); ++i) {
            const std::vector<std::uint8_t>& frame = m_frames[i];
            if (DecodeRequest(frame).command != command || (i > 0 && m_frames[i - 1] == frame)) {
                continue;
            }
            const std::vector<std::uint8_t> data = RequestData(frame);
            bytes.push_back(data.empty() ? -1 : data.front());
        }
        return bytes;
    }

    // The model's options before StartDevice (its variant and join time are StartDevice's).
    kv::hartsim::PallasOptions m_options;
    std::shared_ptr<kv::hartsim::PallasModel> m_model;
    std::mutex m_wireMutex;  // guards m_wire and m_frames (the line's thread writes them)
    std::vector<WireRequest> m_wire;
    std::vector<std::vector<std::uint8_t>> m_frames;
};

}  // namespace kv::pallas::test
