#pragma once
// The Monitor tests' line: the program's start-up with the real HART I/O server on a simulated
// JVP II XR (pseudo-terminal, fast clock), a view that records what the Monitor shows, and the
// requests the device saw, decoded from the simulator's frame log.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Jvp2XrModel.h"
#include "MonitorTicks.h"
#include "PallasWire.h"
#include "ScratchEnvironment.h"
#include "StartupTestSupport.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/hartsim/FrameLog.h"
#include "kv/hartsim/HeldDeviceClock.h"
#include "kv/hartsim/LineGatedClock.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SerialSimulator.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/platform/Clock.h"
#include "kv/platform/GatedTimeSource.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/TestClocks.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/Jvp2xrMonitorModel.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp2xrGlobals.h"
#include "startup/Jvp2xrStartup.h"

namespace kv::jvp2xr::test {

// Records every call of the Monitor model into its page.
class RecordingMonitorView final : public Jvp2xrMonitorView {
public:
    bool sheetReady = true;
    Jvp2xrPageSet pages;
    std::vector<std::string> calls;
    std::vector<MonitorModeLook> looks;
    std::vector<MonitorReadouts> readouts;
    std::vector<float> setpoints;
    std::string status;
    bool statusLamp = false;
    std::string unitLabel;
    MonitorIdentity identity;
    bool wizardEnabled = true;
    int picture = 0;
    bool longTag = false;
    bool extraPressures = false;
    int timerSets = 0;
    int updatePagesForMode = 0;

    void Pump() override {}
    void SetWaitCursor(bool /*on*/) override {}
    void ShowProductName(const std::string& name) override { calls.push_back("Product " + name); }
    void ApplyFirmwareLayout(bool withLongTag, bool withExtraPressures) override {
        longTag = withLongTag;
        extraPressures = withExtraPressures;
    }
    void ShowDevicePicture(int bitmapId) override { picture = bitmapId; }
    void CloseDevicePicture() override { calls.push_back("ClosePicture"); }
    void ShowIdentity(const MonitorIdentity& id) override { identity = id; }
    void ShowReadouts(const MonitorReadouts& r, float setpoint) override {
        readouts.push_back(r);
        setpoints.push_back(setpoint);
    }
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
    void SetUnitLabel(const std::string& label) override { unitLabel = label; }
    void ShowMode(const MonitorModeLook& look) override { looks.push_back(look); }
    void EnableSetupWizard(bool enable) override { wizardEnabled = enable; }
    void AddRemainingPages() override { calls.push_back("AddRemainingPages"); }
    bool SheetReady() override { return sheetReady; }
    void EndSheet() override { calls.push_back("EndSheet"); }
    // Nonzero: the server has a window to show its failure boxes on.
    std::uintptr_t window = 0;
    std::uintptr_t WindowToken() override { return window; }
    void SetTimer(int id, std::chrono::milliseconds /*period*/) override {
        ++timerSets;
        calls.push_back("SetTimer " + std::to_string(id));
    }
    void KillTimer(int id) override { calls.push_back("KillTimer " + std::to_string(id)); }
    // As the page does: the sample goes to the trend link, when the test gives one.
    void AddTrendSample() override {
        if (pages.trend != nullptr) {
            pages.trend->AddSamples();
        }
    }
    Jvp2xrPageSet Pages() override { return pages; }
    void UpdatePagesForMode() override { ++updatePagesForMode; }
    int saveAnswer = 1;
    int SaveChanges() override {
        calls.push_back("SaveChanges");
        return saveAnswer;
    }
    int SaveChangesForDataFile() override {
        calls.push_back("SaveChangesForDataFile");
        return saveAnswer;
    }
    void RefreshPages() override { calls.push_back("RefreshPages"); }
};

class Jvp2xrMonitorLine : public ::testing::Test {
protected:
    static constexpr int kSimPort = 7;
    // The server's waits run this much faster than real time, with room for a reply on a loaded
    // machine.
    static constexpr double kSpeedUp = 5.0;
    static constexpr double kGoneLineSpeedUp = 200.0;

    Jvp2xrMonitorLine() {
        std::filesystem::create_directories(kv::devframework::DefaultSettingsPath().parent_path());
        std::string error;
        kv::rc::LoadProgramTexts("jvp2xr", error);
        ResetMonitorState();
        kv::appkit::test::ShutDownAtTheSheetsRate(m_startup, m_clock);
    }
    ~Jvp2xrMonitorLine() override {
        // The clock's gate goes before the line it looks at.
        m_clock.SetGate({});
        if (m_serial) {
            m_serial->Stop();
        }
        kv::rc::SetProgramTexts(nullptr);
    }

    void StartLine(kv::hartsim::Jvp2XrOptions options = {}, bool withDevice = true) {
        if (withDevice) {
            m_line.AddDevice(kv::hartsim::Jvp2XrDeviceState(options, 0));
            m_model = kv::hartsim::Jvp2XrModel::Install(m_line, 0, options);
        }
        m_line.SetLogSink([this](const kv::hartsim::FrameLogEntry& entry) {
            if (entry.direction != kv::hartsim::Direction::Received) {
                return;
            }
            std::function<void(std::size_t)> hook;
            std::size_t seen = 0;
            {
                const std::lock_guard guard(m_wireMutex);
                m_frames.push_back(entry.bytes);
                if (m_frames.size() == m_goneFromFrame) {
                    m_lineGone = true;
                    m_clock.SetFactor(kGoneLineSpeedUp);
                }
                seen = m_frames.size();
                hook = m_requestHook;
            }
            if (hook) {
                hook(seen);
            }
        });
        m_serial =
            std::make_unique<kv::hartsim::SerialSimulator>(m_line, kv::hartsim::SerialOptions{});
        m_serial->Start();
        ASSERT_TRUE(m_scratch.MapPort(kSimPort, m_serial->Path()));
        kv::hartsim::GateClockOnLine(m_clock, *m_serial);
    }

    // The program's start-up with `body` as its sheet.
    void RunProgram(const std::function<void()>& body) {
        m_startup.sheet = body;
        EXPECT_EQ(m_startup.Run(std::vector<std::string>{"orlent-jvp2xr", "-p000701200P"}), 0);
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
    void ClearWire() {
        const std::lock_guard guard(m_wireMutex);
        m_frames.clear();
    }
    // Called on the line's thread with the number of requests the device heard since the wire
    // was cleared, before it answers the last of them (nullptr: none).
    void SetRequestHook(std::function<void(std::size_t)> hook) {
        const std::lock_guard guard(m_wireMutex);
        m_requestHook = std::move(hook);
    }
    void Device(const std::function<void(kv::hartsim::Jvp2XrModel&)>& edit) {
        m_line.EditDevice(0, [&](kv::hartsim::SimDevice&) { edit(*m_model); });
    }

    // The line goes: nothing can answer any more, so the server's time-outs and retries may
    // pass much faster without hurrying an answer.
    void LoseLine() {
        m_serial->Stop();
        m_lineGone = true;
        m_clock.SetFactor(kGoneLineSpeedUp);
    }
    // The two ways a line is lost, and its return. Silent: the port stays, nothing answers.
    // Pulled: the simulator's end closes and the port's path is gone, as a USB modem pulled out.
    // Back: the simulator answers again on the same port (kSimPort names its new path when it
    // was pulled), on the clock's rate for a line that answers.
    enum class LineLossKind { Silent, Pulled };
    void LoseLine(LineLossKind kind) {
        if (kind == LineLossKind::Pulled) {
            LoseLine();
            return;
        }
        m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 1.0);
        m_lineGone = true;
        m_clock.SetFactor(kGoneLineSpeedUp);
    }
    void RestoreLine(LineLossKind kind) {
        m_clock.SetFactor(kSpeedUp);
        m_lineGone = false;
        if (kind == LineLossKind::Silent) {
            m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 0.0);
        } else {
            m_serial->Start();
            ASSERT_TRUE(m_scratch.MapPort(kSimPort, m_serial->Path()));
        }
    }
    // The clock's rate for the line as it is: the gone line's once it went.
    double LineSpeedUp() const { return m_lineGone ? kGoneLineSpeedUp : kSpeedUp; }

    // The device will not answer from the `frames`th request on (counted from now), which a
    // fault script has set: from that request on the time-outs pass as fast as on a gone line.
    void LoseLineFromFrame(std::size_t frames) {
        const std::lock_guard guard(m_wireMutex);
        m_goneFromFrame = m_frames.size() + frames;
    }

    // For the message of a start that failed: the boxes shown and the commands the device heard.
    std::string StartSeen() {
        std::string seen = "boxes:";
        for (const auto& box : m_notifier.Boxes()) {
            seen += " [" + box.text + "]";
        }
        seen += "; the device heard:";
        for (const int command : Commands(false)) {
            seen += " " + std::to_string(command);
        }
        return seen;
    }

    // Poll ticks, each until the server has ended the exchange of the poll it sent
    // (MonitorTicks.h).
    void Tick(Jvp2xrMonitorModel& model, int ticks = 1) {
        kv::appkit::test::RunMonitorTicks(
            model, [&model] { model.OnTimer(kMonitorPollTimer); }, kMonitorPollPeriod, ticks);
    }

    kv::hartio::test::ScratchEnvironment m_scratch;
    kv::platform::GatedTimeSource m_clock{kSpeedUp, kv::hartsim::kLineStopLimit};
    kv::platform::ScopedTimeSource m_clockInForce{m_clock};
    kv::platform::ScriptedNotifier m_notifier;
    // The device's own clock once a test holds it (before StartLine); it outlives the line's
    // thread, which the destructor stops first.
    kv::hartsim::HeldDeviceClock m_deviceTime;
    kv::hartsim::LineSimulator m_line;
    std::shared_ptr<kv::hartsim::Jvp2XrModel> m_model;
    std::unique_ptr<kv::hartsim::SerialSimulator> m_serial;
    std::size_t m_goneFromFrame = 0;      // 0: never
    std::atomic<bool> m_lineGone{false};  // set on the line's thread or the test's
    kv::appkit::test::SheetStartup<Jvp2xrStartup> m_startup;
    RecordingMonitorView m_view;
    std::mutex m_wireMutex;  // guards m_frames, m_goneFromFrame, m_requestHook
    std::vector<std::vector<std::uint8_t>> m_frames;
    std::function<void(std::size_t)> m_requestHook;
};

}  // namespace kv::jvp2xr::test
