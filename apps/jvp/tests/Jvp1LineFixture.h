#pragma once
// Orlent JVP's start-up with the real HART I/O server on a simulated JVP (pseudo-terminal, fast
// clock), connected as the Monitor page connects, and the requests the device saw, decoded from
// the simulator's frame log. The test's body runs as the program's sheet.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "JvpModel.h"
#include "PallasWire.h"
#include "StartupTestSupport.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/hartsim/FrameLog.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/rc/ProgramTexts.h"
#include "startup/Jvp1Globals.h"
#include "startup/Jvp1Startup.h"

namespace kv::jvp::test {

struct Jvp1LineCase {
    const char* name = "";
};

inline constexpr int kCmdReadMode = 249;

// `Param`: the test's own parameter, for a parameterised test.
template <class Param>
class Jvp1LineWith
    : public kv::appkit::test::StartupSimTest<kv::appkit::test::SheetStartup<Jvp1Startup>, Param> {
protected:
    Jvp1LineWith() {
        this->AllowMultipleInstances();
        std::string error;
        kv::rc::LoadProgramTexts("jvp", error);
    }
    ~Jvp1LineWith() override {
        this->StopLine();
        kv::rc::SetProgramTexts(nullptr);
    }

    // The positioner at polling address 0, and `others` on the same line after it.
    void StartLine(kv::hartsim::JvpOptions options = {},
                   const std::vector<kv::hartsim::DeviceState>& others = {}) {
        this->m_line.AddDevice(kv::hartsim::JvpDeviceState(options, 0));
        m_model = kv::hartsim::JvpModel::Install(this->m_line, 0, options);
        for (const kv::hartsim::DeviceState& other : others) {
            this->m_line.AddDevice(other);
        }
        this->m_line.SetLogSink([this](const kv::hartsim::FrameLogEntry& entry) {
            if (entry.direction == kv::hartsim::Direction::Received) {
                const std::lock_guard guard(m_wireMutex);
                m_frames.push_back(entry.bytes);
            }
        });
        this->ServeLine();
    }

    // The program's start-up with `body` as its sheet, after the device's identity was read.
    void RunProgram(const std::function<void()>& body, int userLevel = 9) {
        this->m_startup.sheet = [&] {
            const KvComPtr<IKVHartIO> server = kv::devframework::ProcessHartIO();
            ASSERT_TRUE(server);
            std::int16_t error = 0;
            std::int16_t status = 0;
            ASSERT_EQ(server->Connect(&error, &status), S_OK);
            ASSERT_EQ(error, 0);
            // The mode, as the Monitor's poll keeps it.
            CmdCtrlBlock block(1, 0);
            ASSERT_EQ(server->HartCmd(kCmdReadMode, &block), S_OK);
            Jvp1().launch.userLevel = userLevel;
            ClearWire();
            body();
        };
        EXPECT_EQ(this->m_startup.Run(std::vector<std::string>{"orlent-jvp", "-p000701200P"}), 0);
        EXPECT_EQ(this->m_startup.sheets, 1);
    }

    // The commands the device saw, in order; a retry (the same request, perhaps with one
    // preamble fewer) counts once.
    std::vector<int> Commands() {
        const std::lock_guard guard(m_wireMutex);
        std::vector<int> commands;
        for (std::size_t i = 0; i < m_frames.size(); ++i) {
            if (i == 0 || !kv::pallas::test::SameRequest(m_frames[i], m_frames[i - 1])) {
                commands.push_back(kv::pallas::test::DecodeRequest(m_frames[i]).command);
            }
        }
        return commands;
    }
    void ClearWire() {
        const std::lock_guard guard(m_wireMutex);
        m_frames.clear();
    }
    void Device(const std::function<void(kv::hartsim::JvpModel&)>& edit) {
        this->m_line.EditDevice(0, [&](kv::hartsim::SimDevice&) { edit(*m_model); });
    }

    std::shared_ptr<kv::hartsim::JvpModel> m_model;
    std::mutex m_wireMutex;  // guards m_frames
    std::vector<std::vector<std::uint8_t>> m_frames;
};

using Jvp1Line = Jvp1LineWith<Jvp1LineCase>;

}  // namespace kv::jvp::test
