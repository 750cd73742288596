#pragma once
// Orlent GLMX on a simulated line: the simulated transmitter behind a pseudo-terminal, the
// program's own start-up with the real HART I/O server on it, the server's waits on the fast
// clock, and a test body run where the program runs its sheet (the server created, bound and
// connected). The requests the transmitter hears are recorded.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GlmxModel.h"
#include "PallasWire.h"
#include "StartupTestSupport.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/hartsim/FrameLog.h"
#include "kv/hartsim/HeldDeviceClock.h"
#include "kv/hartsim/SimDevice.h"
#include "startup/GlmxStartup.h"

namespace kv::glmx::test {

// The start-up with the test's body as its sheet.
using GlmxLineStartup = kv::appkit::test::SheetStartup<GlmxStartup>;

class GlmxLineTest : public kv::appkit::test::StartupLineTest<GlmxLineStartup> {
protected:
    ~GlmxLineTest() override { StopLine(); }

    // The transmitter on the line, reached through the simulation tests' port.
    // `identity` may change the transmitter's identity before it joins the line.
    void StartLine(const kv::hartsim::GlmxOptions& options = {},
                   const std::function<void(kv::hartsim::DeviceState&)>& identity = {}) {
        kv::hartsim::DeviceState state = kv::hartsim::GlmxDeviceState(options, 0);
        if (identity) {
            identity(state);
        }
        m_line.AddDevice(state);
        m_model = kv::hartsim::GlmxModel::Install(m_line, 0, options);
        RecordRequests();
        ASSERT_NO_FATAL_FAILURE(ServeLine());
    }

    // The program's start-up from the launcher's command line for the modem on the simulation
    // port, then `body` with the connected server (the connect's error in m_connectError).
    // Returns the start-up's result.
    int RunProgram(const std::function<void(IKVHartIO&)>& body) {
        m_startup.sheet = [&] {
            const KvComPtr<IKVHartIO> server = kv::devframework::ProcessHartIO();
            ASSERT_TRUE(server);
            std::int16_t error = 0;
            std::int16_t status = 0;
            ASSERT_EQ(server->Connect(&error, &status), S_OK);
            m_connectError = error;
            body(*server);
        };
        return m_startup.Run(std::vector<std::string>{"orlent-glmx", "-p000701200P"});
    }

    // The commands the transmitter heard, in order; a repeated frame (the server's retry) counts
    // once.
    std::vector<int> Commands() {
        std::vector<int> commands;
        for (const auto& [command, time] : TimedCommands()) {
            commands.push_back(command);
        }
        return commands;
    }
    // The same with the platform clock's time of each command's first frame.
    std::vector<std::pair<int, std::chrono::system_clock::time_point>> TimedCommands() {
        const std::vector<kv::hartsim::FrameLogEntry> requests = RecordedRequests();
        std::vector<std::pair<int, std::chrono::system_clock::time_point>> commands;
        for (std::size_t i = 0; i < requests.size(); ++i) {
            if (i == 0 ||
                !kv::pallas::test::SameRequest(requests[i - 1].bytes, requests[i].bytes)) {
                commands.emplace_back(kv::pallas::test::DecodeRequest(requests[i].bytes).command,
                                      requests[i].wallTime);
            }
        }
        return commands;
    }
    // Every request frame the transmitter heard, retries included.
    std::vector<int> Frames() {
        std::vector<int> commands;
        for (const kv::hartsim::FrameLogEntry& request : RecordedRequests()) {
            commands.push_back(kv::pallas::test::DecodeRequest(request.bytes).command);
        }
        return commands;
    }
    void ClearWire() { ClearRequests(); }
    template <class Fn>
    void WithModel(Fn fn) {
        m_line.EditDevice(0, [&](kv::hartsim::SimDevice&) { fn(*m_model); });
    }

    // The transmitter's own clock, for a test that holds it before StartLine: a procedure then
    // lasts as long as the test advances it, however slowly the machine runs the program.
    kv::hartsim::HeldDeviceClock m_deviceTime;
    std::shared_ptr<kv::hartsim::GlmxModel> m_model;
    int m_connectError = -1;
};

}  // namespace kv::glmx::test
