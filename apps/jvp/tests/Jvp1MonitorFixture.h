#pragma once
// The Monitor tests' line: the program's start-up with the real HART I/O server on a simulated
// JVP (pseudo-terminal, fast clock), a view that records what the Monitor shows and asks of the
// sheet, and the requests the device saw with their platform time, from the simulator's frame
// log.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "JvpModel.h"
#include "PallasWire.h"
#include "StartupTestSupport.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/hartsim/FrameLog.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SerialSimulator.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/platform/Clock.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/Jvp1MonitorModel.h"
#include "startup/Jvp1Globals.h"
#include "startup/Jvp1Startup.h"

namespace kv::jvp::test {

// Records every call of the Monitor model into its page.
class RecordingMonitorView final : public Jvp1MonitorView {
public:
    bool sheetReady = true;
    Jvp1PageSet pages;
    Jvp1SheetRoutines* routines = nullptr;
    std::vector<std::string> calls;
    std::vector<std::string> modeTexts;
    std::vector<std::uint32_t> modeColours;
    std::vector<Jvp1Readouts> readouts;
    std::vector<int> posted;
    std::string status;
    bool statusLamp = false;
    std::string unitLabel;
    std::string caption;
    Jvp1Identity identity;
    Jvp1Marker markers[3];
    bool wizardEnabled = true;
    bool scaleDrag = false;

    void Pump() override {}
    void SetWaitCursor(bool /*on*/) override {}
    void ShowDevicePicture() override { calls.push_back("ShowPicture"); }
    void CloseDevicePicture() override { calls.push_back("ClosePicture"); }
    void ShowIdentity(const Jvp1Identity& id) override { identity = id; }
    void ShowMarkers(const Jvp1Marker (&shown)[3]) override {
        for (int i = 0; i < 3; ++i) {
            markers[i] = shown[i];
        }
    }
    void ShowReadouts(const Jvp1Readouts& r) override { readouts.push_back(r); }
    void ShowStatus(const std::string& text, bool lamp) override {
        status = text;
        statusLamp = lamp;
    }
    void SetUnitLabel(const std::string& label) override {
        unitLabel = label;
        calls.push_back("UnitLabel " + label);
    }
    void SetCaption(const std::string& text) override { caption = text; }
    void ShowModeLook(const std::string& text, std::uint32_t colour) override {
        modeTexts.push_back(text);
        modeColours.push_back(colour);
    }
    void SetScaleDrag(bool on) override { scaleDrag = on; }
    void EnableSetupWizard(bool enable) override { wizardEnabled = enable; }
    bool SheetReady() override { return sheetReady; }
    void EndSheet() override { calls.push_back("EndSheet"); }
    void CloseSheet() override { calls.push_back("CloseSheet"); }
    void PostCommand(int id) override { posted.push_back(id); }
    void SetTimer(int id, std::chrono::milliseconds /*period*/) override {
        calls.push_back("SetTimer " + std::to_string(id));
    }
    void KillTimer(int id) override { calls.push_back("KillTimer " + std::to_string(id)); }
    Jvp1PageSet Pages() override { return pages; }
    Jvp1SheetRoutines* Routines() override { return routines; }
    void ActivateMonitor() override { calls.push_back("ActivateMonitor"); }
};

struct SeenRequest {
    int command = 0;
    std::chrono::system_clock::time_point time;
};

class Jvp1MonitorLine : public kv::appkit::test::StartupTestBase<> {
protected:
    Jvp1MonitorLine() {
        AllowMultipleInstances();
        // A silent device costs 0.2 s a try instead of the default second.
        WriteSetting("HART", "STO", "2000");
        std::string error;
        kv::rc::LoadProgramTexts("jvp", error);
    }
    ~Jvp1MonitorLine() override {
        if (m_serial) {
            m_serial->Stop();
        }
        kv::rc::SetProgramTexts(nullptr);
        ResetJvp1();
    }

    void StartLine(kv::hartsim::JvpOptions options = {}, bool withDevice = true,
                   const std::string& deviceKeys = {}) {
        if (withDevice) {
            kv::hartsim::DeviceState state = kv::hartsim::JvpDeviceState(options, 0);
            if (!deviceKeys.empty()) {
                state.deviceType = static_cast<std::uint8_t>(std::stoi(deviceKeys));
            }
            m_line.AddDevice(state);
            m_model = kv::hartsim::JvpModel::Install(m_line, 0, options);
        }
        m_line.SetLogSink([this](const kv::hartsim::FrameLogEntry& entry) {
            if (entry.direction == kv::hartsim::Direction::Received) {
                const std::lock_guard guard(m_wireMutex);
                m_frames.push_back(entry.bytes);
                m_times.push_back(entry.wallTime);
            }
        });
        m_serial =
            std::make_unique<kv::hartsim::SerialSimulator>(m_line, kv::hartsim::SerialOptions{});
        m_serial->Start();
        ASSERT_TRUE(m_scratch.MapPort(kv::appkit::test::kSimPort, m_serial->Path()));
    }

    // The program's start-up with `body` as its sheet.
    void RunProgram(const std::function<void()>& body, const char* commandLine = "-p000701200P") {
        m_startup.sheet = body;
        EXPECT_EQ(m_startup.Run(kv::appkit::test::StartupArgs("orlent-jvp", commandLine)), 0);
    }

    // The requests the device saw, in order; a repeated request (a retry, compared from the
    // delimiter on) counts once unless `mergeRepeats` is false.
    std::vector<SeenRequest> Requests(bool mergeRepeats = true) {
        const std::lock_guard guard(m_wireMutex);
        std::vector<SeenRequest> seen;
        for (std::size_t i = 0; i < m_frames.size(); ++i) {
            if (!mergeRepeats || i == 0 ||
                !kv::pallas::test::SameRequest(m_frames[i], m_frames[i - 1])) {
                seen.push_back({kv::pallas::test::DecodeRequest(m_frames[i]).command, m_times[i]});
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
    void ClearWire() {
        const std::lock_guard guard(m_wireMutex);
        m_frames.clear();
        m_times.clear();
    }
    void Device(const std::function<void(kv::hartsim::JvpModel&)>& edit) {
        m_line.EditDevice(0, [&](kv::hartsim::SimDevice&) { edit(*m_model); });
    }

    // One poll tick, then the rest of the tick period on the fast clock.
    void Tick(Jvp1MonitorModel& model, int ticks = 1) {
        for (int i = 0; i < ticks; ++i) {
            model.OnTimer(kPollTimerId);
            kv::platform::Sleep(kTickPeriod);
        }
    }

    static constexpr int kPollTimerId = 1;
    static constexpr std::chrono::milliseconds kTickPeriod{250};

    kv::platform::FastTimeSource m_clock{kv::appkit::test::kSimSpeedUp};
    kv::platform::ScopedTimeSource m_clockInForce{m_clock};
    kv::hartsim::LineSimulator m_line;
    std::shared_ptr<kv::hartsim::JvpModel> m_model;
    std::unique_ptr<kv::hartsim::SerialSimulator> m_serial;
    kv::appkit::test::SheetStartup<Jvp1Startup> m_startup;
    RecordingMonitorView m_view;
    std::mutex m_wireMutex;  // guards m_frames, m_times
    std::vector<std::vector<std::uint8_t>> m_frames;
    std::vector<std::chrono::system_clock::time_point> m_times;
};

}  // namespace kv::jvp::test
