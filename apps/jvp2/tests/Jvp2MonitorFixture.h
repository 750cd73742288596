#pragma once
// The Monitor model's line: the program's start-up with the real HART I/O server on a simulated
// JVP2 (pseudo-terminal, fast clock), a view that records what the Monitor shows, recording
// services and pages, and the requests the device saw, decoded from the simulator's frame log.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Jvp2Model.h"
#include "Jvp2SheetFakes.h"
#include "MonitorTicks.h"
#include "MtlInstrumentLine.h"
#include "PallasWire.h"
#include "StartupTestSupport.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/hartsim/FrameLog.h"
#include "kv/platform/Clock.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/Jvp2MonitorModel.h"
#include "startup/Jvp2Globals.h"
#include "startup/Jvp2Startup.h"

namespace kv::jvp2::test {

// Records every call of the Monitor model into its page.
class RecordingMonitorView : public Jvp2MonitorView {
public:
    bool sheetReady = true;
    Jvp2PageSet pages;
    std::vector<std::string> calls;
    std::vector<Jvp2ModeLook> looks;
    std::vector<Jvp2Readouts> readouts;
    std::string status;
    bool statusLamp = false;
    std::string unitText;
    std::string modelText;
    Jvp2Identity identity;
    bool wizardEnabled = true;
    bool pressureShown = true;
    int leaveSetupAnswer = 1;
    int saveAnswer = 1;

    void Pump() override {}
    void SetWaitCursor(bool /*on*/) override {}
    void ShowModelText(const std::string& text) override { modelText = text; }
    void ShowDevicePicture() override { calls.push_back("ShowPicture"); }
    void CloseDevicePicture() override { calls.push_back("ClosePicture"); }
    void ShowIdentity(const Jvp2Identity& id) override { identity = id; }
    void ShowPressureControls(bool shown) override { pressureShown = shown; }
    void SetUnitText(const std::string& text) override { unitText = text; }
    void ShowReadouts(const Jvp2Readouts& r) override { readouts.push_back(r); }
    // The readouts shown when the values were last cleared (the line lost).
    std::vector<std::size_t> clearedAt;
    void ClearReadouts() override {
        clearedAt.push_back(readouts.size());
        status.clear();
        statusLamp = false;
    }
    void ShowStatus(const std::string& text, bool lamp) override {
        status = text;
        statusLamp = lamp;
    }
    void ShowModeLook(const Jvp2ModeLook& look) override { looks.push_back(look); }
    void EnableSetupWizard(bool enable) override { wizardEnabled = enable; }
    void AddRemainingPages() override { calls.push_back("AddRemainingPages"); }
    bool SheetReady() override { return sheetReady; }
    void EndSheet() override { calls.push_back("EndSheet"); }
    std::uintptr_t WindowToken() override { return 0; }
    void PostSetupMode() override { calls.push_back("PostSetupMode"); }
    void SetTimer(std::chrono::milliseconds /*period*/) override { calls.push_back("SetTimer"); }
    void KillTimer() override { calls.push_back("KillTimer"); }
    void AddTrendSample() override { calls.push_back("AddTrendSample"); }
    void ApplyTrendPressureUnits() override { calls.push_back("ApplyTrendPressureUnits"); }
    void ChangeTrendRightAxisUnit() override { calls.push_back("ChangeTrendRightAxisUnit"); }
    Jvp2PageSet Pages() override { return pages; }
    void EnterSetupMode() override { calls.push_back("EnterSetupMode"); }
    int LeaveSetupMode() override {
        calls.push_back("LeaveSetupMode");
        return leaveSetupAnswer;
    }
    int SaveChanges() override {
        calls.push_back("SaveChanges");
        return saveAnswer;
    }
    void RefreshPages() override { calls.push_back("RefreshPages"); }
    void RunBackupNvm() override { calls.push_back("RunBackupNvm"); }

    int Count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
};

// The parts later work fills, recorded; `available` switches them on.
class RecordingServices final : public Jvp2MonitorServices {
public:
    bool available = true;
    std::optional<kv::appkit::ProcedureRequest> wizardAnswer;
    std::vector<std::string> calls;
    std::vector<std::string> wizardUnits;
    // Runs inside the runner (the test's look at the Monitor while it is open).
    std::function<void()> duringRun;

    bool HasSetupWizard() const override { return available; }
    std::optional<kv::appkit::ProcedureRequest> RunSetupWizard(const std::string& unit) override {
        calls.push_back("RunSetupWizard");
        wizardUnits.push_back(unit);
        return wizardAnswer;
    }
    void RunSetupProgress(const kv::appkit::ProcedureRequest& /*request*/) override {
        calls.push_back("RunSetupProgress");
        if (duringRun) {
            duringRun();
        }
    }
    bool HasReport() const override { return available; }
    void RunReport() override { calls.push_back("RunReport"); }
    void RunReportSetup() override { calls.push_back("RunReportSetup"); }
    bool HasDataFile() const override { return available; }
    void SaveJvpData(const Jvp2DataFileMonitor& monitor) override {
        calls.push_back("SaveJvpData");
        dataFileMonitor = monitor;
    }
    void RestoreJvpData(const Jvp2DataFileMonitor& monitor) override {
        calls.push_back("RestoreJvpData");
        dataFileMonitor = monitor;
    }
    // The Monitor's part handed to the last data-file call.
    Jvp2DataFileMonitor dataFileMonitor;
};

class RecordingProcedure final : public kv::appkit::RunningProcedure {
public:
    int cancels = 0;
    void Cancel() override { ++cancels; }
};

// `Param` for the fixture's table tests (int: none).
template <class Param>
class Jvp2MonitorLineOf
    : public kv::appkit::test::StartupSimTest<kv::appkit::test::SheetStartup<Jvp2Startup>, Param> {
protected:
    Jvp2MonitorLineOf() {
        std::string error;
        kv::rc::LoadProgramTexts("jvp2", error);
        ResetJvp2Monitor();
    }
    ~Jvp2MonitorLineOf() override {
        this->StopLine();
        kv::rc::SetProgramTexts(nullptr);
    }

    // A JVP2 at polling address 0 (none with `withDevice` false), the frame log watched.
    void StartLine(kv::hartsim::Jvp2Options options = {}, bool withDevice = true) {
        if (withDevice) {
            this->m_line.AddDevice(kv::hartsim::Jvp2DeviceState(options, 0));
            m_device = kv::hartsim::Jvp2Model::Install(this->m_line, 0, options);
        }
        WatchLine();
        this->ServeLine();
    }

    // The same JVP2 behind the simulator's MTL multiplexer (MtlInstrumentLine.h): the requests
    // watched are those the device heard on its loop. The program starts there with
    // MtlInstrumentLine::Switch() among its switches.
    void StartMuxLine(kv::hartsim::Jvp2Options options = {}) {
        m_mux = std::make_unique<kv::appkit::test::MtlInstrumentLine>(
            this->m_line, kv::hartsim::Jvp2DeviceState(options, 0));
        m_deviceLine = &m_mux->Loop();
        m_deviceIndex = m_mux->Index();
        m_device = kv::hartsim::Jvp2Model::Install(*m_deviceLine, m_deviceIndex, options);
        WatchLine();
        this->ServeLine();
    }

    void WatchLine() {
        m_deviceLine->SetLogSink([this](const kv::hartsim::FrameLogEntry& entry) {
            if (entry.direction != kv::hartsim::Direction::Received) {
                return;
            }
            std::function<void(std::size_t)> hook;
            std::size_t seen = 0;
            {
                const std::lock_guard guard(m_wireMutex);
                m_frames.push_back(entry.bytes);
                seen = m_frames.size();
                hook = m_requestHook;
            }
            if (hook) {
                hook(seen);
            }
        });
    }

    // Called on the line's thread with the number of requests the device heard since the wire
    // was cleared, before it answers the last of them (nullptr: none).
    void SetRequestHook(std::function<void(std::size_t)> hook) {
        const std::lock_guard guard(m_wireMutex);
        m_requestHook = std::move(hook);
    }

    // The program's start-up (with the further `switches`) and `body` as its sheet.
    void RunProgram(const std::function<void()>& body, const std::string& switches = "") {
        this->m_startup.sheet = body;
        EXPECT_EQ(this->m_startup.Run(
                      kv::appkit::test::StartupArgs("orlent-jvp2", "-p000701200P " + switches)),
                  0);
    }

    // The Monitor's start against the line; the model for `body`.
    void RunMonitor(const std::function<void(Jvp2MonitorModel&)>& body,
                    const std::string& switches = "") {
        RunProgram(
            [&] {
                Jvp2MonitorModel model(m_view, m_services);
                ASSERT_TRUE(model.OnInitDialog());
                body(model);
            },
            switches);
    }

    // The commands the device saw, in order; a repeated request (a retry, compared from the
    // delimiter on since a retry may carry one preamble fewer) counts once unless `mergeRepeats`
    // is false.
    std::vector<int> Commands(bool mergeRepeats = true) {
        const std::lock_guard guard(m_wireMutex);
        std::vector<int> commands;
        for (std::size_t i = 0; i < m_frames.size(); ++i) {
            if (!mergeRepeats || i == 0 ||
                !kv::pallas::test::SameRequest(m_frames[i], m_frames[i - 1])) {
                commands.push_back(kv::pallas::test::DecodeRequest(m_frames[i]).command);
            }
        }
        return commands;
    }
    std::vector<std::vector<std::uint8_t>> Frames() {
        const std::lock_guard guard(m_wireMutex);
        return m_frames;
    }
    // Waits (on the fast clock, at most `ticks` Monitor ticks) until the device saw `count`
    // requests: a no-wait request goes out on the IO thread after the call returned.
    void AwaitRequests(std::size_t count, int ticks = 20) {
        for (int i = 0; i < ticks && Commands().size() < count; ++i) {
            kv::platform::Sleep(kMonitorTick);
        }
    }
    void ClearWire() {
        const std::lock_guard guard(m_wireMutex);
        m_frames.clear();
    }
    void Device(const std::function<void(kv::hartsim::Jvp2Model&)>& edit) {
        m_deviceLine->EditDevice(m_deviceIndex, [&](kv::hartsim::SimDevice&) { edit(*m_device); });
    }

    // Poll ticks, each until the server has ended the exchanges it sent (MonitorTicks.h).
    static void Tick(Jvp2MonitorModel& model, int ticks = 1) {
        kv::appkit::test::RunMonitorTicks(
            model, [&model] { model.OnTimer(); }, kMonitorTick, ticks);
    }

    static int CountOf(const std::vector<int>& commands, int command) {
        return static_cast<int>(std::count(commands.begin(), commands.end(), command));
    }

    std::shared_ptr<kv::hartsim::Jvp2Model> m_device;
    // The line the device is on (the served line, or the multiplexer's loop) and its place there.
    kv::hartsim::LineSimulator* m_deviceLine = &this->m_line;
    std::size_t m_deviceIndex = 0;
    std::unique_ptr<kv::appkit::test::MtlInstrumentLine> m_mux;
    RecordingMonitorView m_view;
    RecordingServices m_services;
    std::mutex m_wireMutex;  // guards m_frames and m_requestHook
    std::vector<std::vector<std::uint8_t>> m_frames;
    std::function<void(std::size_t)> m_requestHook;
};

using Jvp2MonitorLine = Jvp2MonitorLineOf<int>;

// The texts of the boxes shown from the `from`th on.
inline std::vector<std::string> BoxesFrom(const kv::platform::ScriptedNotifier& notifier,
                                          std::size_t from) {
    const std::vector<std::string> all = kv::appkit::test::ShownBoxTexts(notifier);
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
}

inline std::string Rc(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

}  // namespace kv::jvp2::test
