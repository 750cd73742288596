#pragma once
// The PALLAS tests' line fixture: the adapter model at polling address 0 on a simulated line
// behind the real server, the device object set up as the start-up leaves it (online or
// offline), and every request that reached the line with whether the application's HART lock
// was held meanwhile.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "PallasModel.h"
#include "PallasWire.h"
#include "SimulatedLineFixture.h"
#include "connections/ParameterBinding.h"
#include "device/CHartDevice.h"
#include "hart/HartLock.h"
#include "io/CHartIoLink.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartsim/FrameLog.h"
#include "kv/rc/ProgramTexts.h"
#include "server/DeviceBindings.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"
#include "startup/PallasState.h"
#include "workers/HartCmdPasses.h"

namespace kv::pallas::test {

using PallasVariant = kv::hartsim::PallasOptions::Variant;

// A request on the wire and whether the application's HART lock was held meanwhile.
struct SentRequest {
    WireRequest request;
    bool locked;
    friend bool operator==(const SentRequest&, const SentRequest&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const SentRequest& s) {
    return out << s.request << (s.locked ? "" : " unlocked");
}

// How a test starts the adapter.
struct PallasLineSetup {
    kv::hartsim::PallasOptions model;  // its join time is `joinTime`
    std::chrono::milliseconds joinTime{1};
    bool offline = false;
    // Offline: the identity is what a device data file left in the variables (MfgID 101,
    // DeviceType 205).
    bool restoredIdentity = false;
    // As the program's start-up: the product settings in the test's scratch folder and the
    // server's device code 202 bound to the program's parameters before the connect.
    bool asStartup = false;
    // Online: the connect must succeed (it throws on an error).
    bool mustConnect = false;
    // Replaces the program's link (the device object owns it).
    CHartIoLink* link = nullptr;
};

class PallasLineTest : public kv::devframework::test::SimulatedLineTest {
protected:
    void Start(PallasLineSetup setup) {
        std::string error;
        if (kv::rc::ProgramTexts() == nullptr) {
            ASSERT_TRUE(kv::rc::LoadProgramTexts("pallas", error)) << error;
        }
        ResetShell();
        ResetPallasState();
        ShellState& g = Shell();
        // The command rules after command 0 write the program's registered values.
        kv::devframework::RegisterApplication({"PALLAS", "Orlent PALLAS", &g.frameworkGlobals,
                                               &g.boundValues, CKvLogging::Instance()});
        if (setup.asStartup) {
            kv::devframework::SetSettingsPath(m_folder.Path() / "data" / "KVSettings.ini");
        }
        g.launch.connectionState = kv::devframework::ConnModem;
        g.launch.userLevel = 9;
        g.offlineMode = setup.offline ? 1 : 0;
        m_line.AddDevice(kv::hartsim::PallasDeviceState(setup.model.variant, 0));
        setup.model.joinTime = setup.joinTime;
        m_model = kv::hartsim::PallasModel::Install(m_line, 0, setup.model);
        ASSERT_NO_FATAL_FAILURE(StartLine());
        if (setup.asStartup) {
            ASSERT_EQ(m_server->SetDeviceType(202, 1, 1, 1), S_OK);
            kv::devframework::BindParameters(
                *m_server.Get(), kv::appkit::Device202Bindings(g.boundValues, g.parameters));
        }
        ASSERT_NO_FATAL_FAILURE(OpenDevice(setup));
        m_line.SetLogSink([this](const kv::hartsim::FrameLogEntry& entry) { Record(entry); });
    }
    // The adapter of `variant` with m_options, online or offline with the restored identity.
    void Start(PallasVariant variant, bool offline) {
        PallasLineSetup setup;
        setup.model = m_options;
        setup.model.variant = variant;
        setup.offline = offline;
        setup.restoredIdentity = offline;
        Start(setup);
    }

    // As the program's start-up, online (the connect must succeed) or offline.
    void StartAsProgram(const kv::hartsim::PallasOptions& model, bool offline = false) {
        PallasLineSetup setup;
        setup.model = model;
        setup.offline = offline;
        setup.asStartup = true;
        setup.mustConnect = true;
        Start(setup);
    }

    void TearDown() override {
        kv::devframework::SetSettingsPath({});
        kv::devframework::RegisterApplication({});
        SimulatedLineTest::TearDown();
    }

    static void SetIdentity(std::uint8_t mfgId, std::uint8_t deviceType) {
        kv::devframework::FindDeviceVariable("MfgID", true)->SetValue(&mfgId, 1);
        kv::devframework::FindDeviceVariable("DeviceType", true)->SetValue(&deviceType, 1);
    }

    // Every request in order with the lock flag, the server's repeats included.
    std::vector<SentRequest> SentRequests() {
        std::lock_guard guard(m_wireMutex);
        return m_sent;
    }
    // The same with a request repeated at once (the server's retries) counted once.
    std::vector<SentRequest> DistinctRequests() {
        std::vector<SentRequest> requests;
        for (const SentRequest& s : SentRequests()) {
            if (requests.empty() || !(requests.back() == s)) {
                requests.push_back(s);
            }
        }
        return requests;
    }
    // The requests in order without the lock flag; a repeated request counts once.
    std::vector<WireRequest> Wire() {
        std::vector<WireRequest> wire;
        for (const SentRequest& s : SentRequests()) {
            if (wire.empty() || !(wire.back() == s.request)) {
                wire.push_back(s.request);
            }
        }
        return wire;
    }
    // The requests in order; a request repeated at once with the same data (the server's
    // retry) counts once, so requests of one command with different data all stay.
    std::vector<WireRequest> WireByData() {
        std::lock_guard guard(m_wireMutex);
        std::vector<WireRequest> wire;
        for (std::size_t i = 0; i < m_frames.size(); ++i) {
            if (i == 0 || !(m_sent[i].request == m_sent[i - 1].request) ||
                RequestData(m_frames[i]) != RequestData(m_frames[i - 1])) {
                wire.push_back(m_sent[i].request);
            }
        }
        return wire;
    }
    // Every request, repeats included.
    std::vector<WireRequest> RawWire() {
        std::vector<WireRequest> wire;
        for (const SentRequest& s : SentRequests()) {
            wire.push_back(s.request);
        }
        return wire;
    }
    // The command numbers of Wire().
    std::vector<int> SentCommands() {
        std::vector<int> commands;
        for (const WireRequest& r : Wire()) {
            commands.push_back(r.command);
        }
        return commands;
    }
    // How many requests of command 0 by polling address went out, retries included.
    std::size_t ShortZeros() {
        const std::vector<WireRequest> wire = RawWire();
        return static_cast<std::size_t>(
            std::count(wire.begin(), wire.end(), WireRequest{0, -1, true}));
    }
    void ClearWire() {
        std::lock_guard guard(m_wireMutex);
        m_sent.clear();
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
            if (DecodeRequest(frame).command != command || (i > 0 && SameRequest(m_frames[i - 1], frame))) {
                continue;
            }
            const std::vector<std::uint8_t> data = RequestData(frame);
            bytes.push_back(data.empty() ? -1 : data.front());
        }
        return bytes;
    }

    // Every request frame (preambles included), the server's repeats included.
    std::vector<std::vector<std::uint8_t>> Frames() {
        std::lock_guard guard(m_wireMutex);
        return m_frames;
    }

    // A stored value of the adapter, read on the line's own thread.
    std::vector<std::uint8_t> Stored(const char* key) {
        std::vector<std::uint8_t> value;
        m_line.EditDevice(0, [&](kv::hartsim::SimDevice&) { value = m_model->Value(key); });
        return value;
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }
    static void SetVariable(const char* name, const char* text) {
        kv::devframework::FindDeviceVariable(name, true)->Update(text);
    }
    static std::string VariableText(const char* name) {
        return kv::devframework::FindDeviceVariable(name, true)->AsString(nullptr);
    }
    std::string PathOf(const char* name) const { return (m_folder.Path() / name).string(); }

    // The model's options for Start(variant, offline), which sets their variant.
    kv::hartsim::PallasOptions m_options;
    std::shared_ptr<kv::hartsim::PallasModel> m_model;
    kv::appkit::HartMutex& m_hartLock = *kv::appkit::InstallHartLock();

private:
    void OpenDevice(const PallasLineSetup& setup) {
        CHartDevice* device = CHartDevice::GetInstance(true);
        device->SetDefinitionFolder(KV_DEVICES_FOLDER);
        device->SetIoLink(setup.link != nullptr ? setup.link : new CHartIoLink());
        if (setup.offline) {
            device->SetOffline(true);
        } else {
            std::int16_t err = -1;
            std::int16_t status = -1;
            const int result = device->Connect(&err, &status, setup.mustConnect);
            if (setup.mustConnect) {
                ASSERT_EQ(result, S_OK);
            }
        }
        ASSERT_EQ(device->LoadCmdMapFor(101, 205, 0, true), 0);
        if (!setup.offline) {
            device->UpdateIdentityVariables();
        } else if (setup.restoredIdentity) {
            SetIdentity(101, 205);
        }
    }

    // On the line's own thread: the lock is free only when the application does not hold it.
    void Record(const kv::hartsim::FrameLogEntry& entry) {
        if (entry.direction != kv::hartsim::Direction::Received) {
            return;
        }
        const bool free = m_hartLock.try_lock();
        if (free) {
            m_hartLock.unlock();
        }
        std::lock_guard guard(m_wireMutex);
        m_sent.push_back({DecodeRequest(entry.bytes), !free});
        m_frames.push_back(entry.bytes);
    }

    std::mutex m_wireMutex;  // guards m_sent and m_frames (the line's thread writes them)
    std::vector<SentRequest> m_sent;
    std::vector<std::vector<std::uint8_t>> m_frames;  // m_sent's frames, index for index
};

// The requests, each sent under the lock.
inline std::vector<SentRequest> Locked(const std::vector<WireRequest>& requests) {
    std::vector<SentRequest> sent;
    for (const WireRequest& r : requests) {
        sent.push_back({r, true});
    }
    return sent;
}

}  // namespace kv::pallas::test
