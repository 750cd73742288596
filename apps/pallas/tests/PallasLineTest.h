#pragma once
// For the tests of the Maintenance and Check pages' device work: the simulated adapter at
// polling address 0 behind the real server, the device object connected with the map of 101/205
// and the program's registration, and every request the adapter receives with whether the
// application's HART lock was held meanwhile.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "PallasModel.h"
#include "PallasWire.h"
#include "SimulatedLineFixture.h"
#include "device/CHartDevice.h"
#include "hart/HartLock.h"
#include "io/CHartIoLink.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/hartsim/FrameLog.h"
#include "kv/rc/ProgramTexts.h"
#include "settings/ApplicationRegistry.h"
#include "startup/PallasGlobals.h"

namespace kv::pallas::test {

// A request on the wire and whether the application's HART lock was held meanwhile.
struct SentRequest {
    WireRequest request;
    bool locked;
    friend bool operator==(const SentRequest&, const SentRequest&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const SentRequest& s) {
    return out << s.request << (s.locked ? "" : " unlocked");
}

class PallasLineTest : public kv::devframework::test::SimulatedLineTest {
protected:
    // `link` replaces the program's link (the device object owns it).
    void StartAdapter(const kv::hartsim::PallasOptions& options = {},
                      CHartIoLink* link = nullptr) {
        std::string error;
        if (kv::rc::ProgramTexts() == nullptr) {
            ASSERT_TRUE(kv::rc::LoadProgramTexts("pallas", error)) << error;
        }
        ResetPallas();
        PallasGlobals& g = Pallas();
        kv::devframework::RegisterApplication({"PALLAS", "Orlent PALLAS", &g.frameworkGlobals,
                                               &g.boundValues, CKvLogging::Instance()});
        g.launch.connectionState = kv::devframework::ConnModem;
        g.launch.userLevel = 9;
        m_line.AddDevice(kv::hartsim::PallasDeviceState(options.variant, 0));
        m_model = kv::hartsim::PallasModel::Install(m_line, 0, options);
        ASSERT_NO_FATAL_FAILURE(StartLine());
        CHartDevice* device = CHartDevice::GetInstance(true);
        device->SetDefinitionFolder(KV_DEVICES_FOLDER);
        device->SetIoLink(link != nullptr ? link : new CHartIoLink());
        std::int16_t err = -1;
        std::int16_t status = -1;
        ASSERT_EQ(device->Connect(&err, &status, true), S_OK);
        ASSERT_EQ(device->LoadCmdMapFor(101, 205, 0, true), 0);
        device->UpdateIdentityVariables();
        m_line.SetLogSink([this](const kv::hartsim::FrameLogEntry& entry) {
            if (entry.direction != kv::hartsim::Direction::Received) {
                return;
            }
            const bool free = m_hartLock.try_lock();
            if (free) {
                m_hartLock.unlock();
            }
            std::lock_guard guard(m_sentMutex);
            m_sent.push_back({DecodeRequest(entry.bytes), !free});
        });
    }

    // Every request in order, the server's repeats included.
    std::vector<SentRequest> SentRequests() {
        std::lock_guard guard(m_sentMutex);
        return m_sent;
    }
    // The same with the server's repeats of a refused request counted once.
    std::vector<SentRequest> DistinctRequests() {
        std::vector<SentRequest> requests;
        for (const SentRequest& s : SentRequests()) {
            if (requests.empty() || !(requests.back() == s)) {
                requests.push_back(s);
            }
        }
        return requests;
    }
    // The command numbers of DistinctRequests.
    std::vector<int> SentCommands() {
        std::vector<int> commands;
        for (const SentRequest& s : DistinctRequests()) {
            commands.push_back(s.request.command);
        }
        return commands;
    }
    void ClearSent() {
        std::lock_guard guard(m_sentMutex);
        m_sent.clear();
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

    std::shared_ptr<kv::hartsim::PallasModel> m_model;
    kv::appkit::HartMutex& m_hartLock = *kv::appkit::InstallHartLock();
    std::mutex m_sentMutex;  // guards m_sent (the line's thread writes it)
    std::vector<SentRequest> m_sent;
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
