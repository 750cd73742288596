#pragma once
// The simulated adapter through the real server as Orlent Pallas's start-up leaves it: the
// program registered with its product section (so the file dialogs' folders resolve in the
// test's scratch folder), the server's device code 202 bound, the device object connected and
// the map of 101/205 loaded. Every request on the line is kept for the wire checks.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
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
#include "startup/PallasGlobals.h"
#include "workers/HartCmdPasses.h"

namespace kv::pallas::test {

class PallasAdapterLine : public kv::devframework::test::SimulatedLineTest {
protected:
    void StartAdapter(kv::hartsim::PallasOptions options, bool offline = false) {
        std::string error;
        if (kv::rc::ProgramTexts() == nullptr) {
            ASSERT_TRUE(kv::rc::LoadProgramTexts("pallas", error)) << error;
        }
        ResetPallas();
        kv::appkit::InstallHartLock();
        PallasGlobals& g = Pallas();
        kv::devframework::RegisterApplication({"PALLAS", "Orlent PALLAS", &g.frameworkGlobals,
                                               &g.boundValues, CKvLogging::Instance()});
        kv::devframework::SetSettingsPath(m_folder.Path() / "data" / "KVSettings.ini");
        g.launch.connectionState = kv::devframework::ConnModem;
        g.launch.userLevel = 9;
        g.offlineMode = offline ? 1 : 0;
        m_line.AddDevice(kv::hartsim::PallasDeviceState(options.variant, 0));
        options.joinTime = std::chrono::milliseconds{1};
        m_model = kv::hartsim::PallasModel::Install(m_line, 0, options);
        ASSERT_NO_FATAL_FAILURE(StartLine());
        // As the start-up: the adapter's table and the program's bindings before the connect.
        ASSERT_EQ(m_server->SetDeviceType(202, 1, 1, 1), S_OK);
        kv::devframework::BindParameters(*m_server.Get(),
                                         kv::appkit::Device202Bindings(g.boundValues, g.parameters));
        CHartDevice* device = CHartDevice::GetInstance(true);
        device->SetDefinitionFolder(KV_DEVICES_FOLDER);
        device->SetIoLink(new CHartIoLink());
        if (offline) {
            device->SetOffline(true);
        } else {
            std::int16_t err = -1;
            std::int16_t status = -1;
            device->Connect(&err, &status, false);
            ASSERT_EQ(err, 0);
        }
        ASSERT_EQ(device->LoadCmdMapFor(101, 205, 0, true), 0);
        if (!offline) {
            device->UpdateIdentityVariables();
        }
        m_line.SetLogSink([this](const kv::hartsim::FrameLogEntry& entry) {
            if (entry.direction == kv::hartsim::Direction::Received) {
                std::lock_guard guard(m_wireMutex);
                m_frames.push_back(entry.bytes);
            }
        });
    }

    void TearDown() override {
        kv::devframework::SetSettingsPath({});
        kv::devframework::RegisterApplication({});
        SimulatedLineTest::TearDown();
    }

    // The requests since the last ClearWire; a frame repeated at once (the server's retry of a
    // reply it did not get) counts once.
    std::vector<WireRequest> Wire() {
        std::lock_guard guard(m_wireMutex);
        std::vector<WireRequest> wire;
        for (std::size_t i = 0; i < m_frames.size(); ++i) {
            if (i == 0 || m_frames[i] != m_frames[i - 1]) {
                wire.push_back(DecodeRequest(m_frames[i]));
            }
        }
        return wire;
    }
    // Every request, repeats included.
    std::vector<WireRequest> RawWire() {
        std::lock_guard guard(m_wireMutex);
        std::vector<WireRequest> wire;
        for (const auto& frame : m_frames) {
            wire.push_back(DecodeRequest(frame));
        }
        return wire;
    }
    void ClearWire() {
        std::lock_guard guard(m_wireMutex);
        m_frames.clear();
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

    std::shared_ptr<kv::hartsim::PallasModel> m_model;
    std::mutex m_wireMutex;  // guards m_frames (the line's thread writes it)
    std::vector<std::vector<std::uint8_t>> m_frames;
};

}  // namespace kv::pallas::test
