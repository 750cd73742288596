#pragma once
// Orlent JVP's start-up with the real HART I/O server on a simulated JVP (the start-up tests'
// line: pseudo-terminal, fast clock), and the requests the device saw with their platform time,
// decoded from the simulator's frame log. The test's body runs as the program's sheet.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ClockWaits.h"
#include "JvpModel.h"
#include "MtlInstrumentLine.h"
#include "PallasWire.h"
#include "StartupTestSupport.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/hartsim/FrameLog.h"
#include "kv/hartsim/HeldDeviceClock.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/rc/ProgramTexts.h"
#include "startup/Jvp1Globals.h"
#include "startup/Jvp1Startup.h"

namespace kv::jvp::test {

struct Jvp1LineCase {
    const char* name = "";
};

struct SeenRequest {
    int command = 0;
    std::chrono::system_clock::time_point time;
};

inline constexpr int kCmdReadMode = 249;
inline constexpr std::uint8_t kControllerOnBit = 0x20;  // ConfigFlags1

// `Base`: ::testing::Test, or a ::testing::TestWithParam for a parameterised test.
template <class Base = ::testing::Test>
class Jvp1LineOn
    : public kv::appkit::test::StartupLineTest<kv::appkit::test::SheetStartup<Jvp1Startup>, Base> {
protected:
    Jvp1LineOn() {
        this->AllowMultipleInstances();
        std::string error;
        kv::rc::LoadProgramTexts("jvp", error);
    }
    // The texts are left as found: none, or the program's (the window tests' own).
    ~Jvp1LineOn() override {
        this->StopLine();
        if (m_hadTexts) {
            std::string error;
            kv::rc::LoadProgramTexts("jvp", error);
        } else {
            kv::rc::SetProgramTexts(nullptr);
        }
    }

    // The positioner at polling address 0 (`identity` may change its identity before it joins
    // the line), and `others` on the same line after it.
    void StartLine(kv::hartsim::JvpOptions options = {},
                   const std::vector<kv::hartsim::DeviceState>& others = {},
                   const std::function<void(kv::hartsim::DeviceState&)>& identity = {}) {
        kv::hartsim::DeviceState state = kv::hartsim::JvpDeviceState(options, 0);
        if (identity) {
            identity(state);
        }
        this->m_line.AddDevice(state);
        m_model = kv::hartsim::JvpModel::Install(this->m_line, 0, options);
        for (const kv::hartsim::DeviceState& other : others) {
            this->m_line.AddDevice(other);
        }
        this->RecordRequests();
        ASSERT_NO_FATAL_FAILURE(this->ServeLine());
    }
    // The positioner with its process controller fitted and switched on; `device` sets more of
    // its values before the program starts.
    void StartControllerLine(const std::function<void(kv::hartsim::JvpModel&)>& device = {}) {
        kv::hartsim::JvpOptions options;
        options.controller = true;
        ASSERT_NO_FATAL_FAILURE(StartLine(options));
        Device([&](kv::hartsim::JvpModel& model) {
            model.Table().SetNumber("ConfigFlags1",
                                    model.Table().Number("ConfigFlags1") | kControllerOnBit);
            if (device) {
                device(model);
            }
        });
    }
    // The positioner at polling address 0 behind the simulator's MTL multiplexer
    // (MtlInstrumentLine.h); the program starts over the multiplexer. The requests recorded are
    // the multiplexer's, each wrapping one for the positioner.
    void StartMuxLine(kv::hartsim::JvpOptions options = {}) {
        m_mux = std::make_unique<kv::appkit::test::MtlInstrumentLine>(
            this->m_line, kv::hartsim::JvpDeviceState(options, 0));
        m_deviceLine = &m_mux->Loop();
        m_deviceIndex = m_mux->Index();
        m_model = kv::hartsim::JvpModel::Install(*m_deviceLine, m_deviceIndex, options);
        m_commandLine =
            std::string(kDirectLine) + " " + kv::appkit::test::MtlInstrumentLine::Switch();
        this->RecordRequests();
        ASSERT_NO_FATAL_FAILURE(this->ServeLine());
    }
    // The line without a device: nothing answers.
    void StartSilentLine() {
        this->RecordRequests();
        ASSERT_NO_FATAL_FAILURE(this->ServeLine());
    }

    // The program's start-up from `commandLine` (none: the line's own, over the multiplexer
    // after StartMuxLine) with `body` as its sheet.
    void RunStartup(const std::function<void()>& body, const char* commandLine = nullptr) {
        this->m_startup.sheet = body;
        EXPECT_EQ(this->m_startup.Run(kv::appkit::test::StartupArgs(
                      "orlent-jvp", commandLine != nullptr ? commandLine : m_commandLine)),
                  0);
    }

    // The program's start-up with `body` as its sheet, after the device's identity and mode were
    // read as the Monitor reads them; the wire is cleared for the body.
    void RunProgram(const std::function<void()>& body, int userLevel = 9) {
        RunStartup([&] {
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
        });
        EXPECT_EQ(this->m_startup.sheets, 1);
    }

    // The requests the device saw, in order; a repeated request (a retry, compared from the
    // delimiter on since a retry may carry one preamble fewer) counts once unless
    // `mergeRepeats` is false.
    std::vector<SeenRequest> Requests(bool mergeRepeats = true) {
        const std::vector<kv::hartsim::FrameLogEntry> frames = this->RecordedRequests();
        std::vector<SeenRequest> seen;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            if (!mergeRepeats || i == 0 ||
                !kv::pallas::test::SameRequest(frames[i].bytes, frames[i - 1].bytes)) {
                seen.push_back(
                    {kv::pallas::test::DecodeRequest(frames[i].bytes).command, frames[i].wallTime});
            }
        }
        return seen;
    }
    std::vector<int> Commands(bool mergeRepeats = true) {
        std::vector<int> commands;
        for (const SeenRequest& request : Requests(mergeRepeats)) {
            commands.push_back(request.command);
        }
        return commands;
    }
    void ClearWire() { this->ClearRequests(); }
    // The program's own waits on the clock from now on, each marked with the number of requests
    // the line has seen before it: the pauses a program waits between its requests, counted in
    // the clock's time asked for. The recorder is the clock every thread reaches; it goes after
    // the line's threads (this fixture stops its line first; the program's server ends with the
    // program).
    void RecordWaits() {
        m_clockWaits.emplace([this] { return Requests().size(); });
    }
    void Device(const std::function<void(kv::hartsim::JvpModel&)>& edit) {
        m_deviceLine->EditDevice(m_deviceIndex, [&](kv::hartsim::SimDevice&) { edit(*m_model); });
    }

    static constexpr const char* kDirectLine = "-p000701200P";
    std::shared_ptr<kv::hartsim::JvpModel> m_model;
    // The line the positioner is on (the served line, or the multiplexer's loop), its place
    // there, and the program's switches for it.
    kv::hartsim::LineSimulator* m_deviceLine = &this->m_line;
    std::size_t m_deviceIndex = 0;
    std::unique_ptr<kv::appkit::test::MtlInstrumentLine> m_mux;
    std::string m_commandLine = kDirectLine;
    std::optional<kv::appkit::test::RecordedClockWaits> m_clockWaits;
    // The positioner's own clock, for a test that holds it before StartLine: a procedure then
    // lasts as long as the test advances it, however slowly the machine runs the program.
    kv::hartsim::HeldDeviceClock m_deviceTime;

private:
    bool m_hadTexts = kv::rc::ProgramTexts() != nullptr;
};

template <class Param>
using Jvp1LineWith = Jvp1LineOn<::testing::TestWithParam<Param>>;
using Jvp1Line = Jvp1LineWith<Jvp1LineCase>;

}  // namespace kv::jvp::test
