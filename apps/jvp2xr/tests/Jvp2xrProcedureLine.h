#pragma once
// The procedure runs of the line tests: the shared tasks with the program's device and hooks on
// the simulated positioner, ticked as the Setup Progress dialog's timer would, the Monitor's mode
// commands as the runner reaches them, and a record of the boxes, dialogs and help a run opens.

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ProcedureLineRun.h"
#include "WatchSends.h"
#include "kv/platform/Clock.h"
#include "kv/platform/GatedTimeSource.h"
#include "kv/platform/ScopedClockRate.h"
#include "kv/platform/TestClocks.h"
#include "monitor/Jvp2xrMonitorCommands.h"
#include "setup/BoundProcedureTasks.h"
#include "setup/Jvp2xrSetupDevice.h"
#include "setup/Jvp2xrSetupRun.h"

namespace kv::jvp2xr::test {

using kv::appkit::ProcedureRequest;
using kv::appkit::SetupRunner;

// The Monitor's mode commands as the runner reaches them.
class RunnerMonitor final : public MonitorHooks {
public:
    explicit RunnerMonitor(Jvp2xrMonitorCommands& commands) : m_commands(commands) {}
    bool InBumplessTransfer() const override { return false; }
    void OnManualMode() override {
        calls.push_back("manual");
        m_commands.OnManualMode();
    }
    void OnNormalMode() override {
        calls.push_back("normal");
        m_commands.SetNormalMode();
    }
    void OnSetupMode() override {
        calls.push_back("setup");
        m_commands.SetSetupMode();
    }
    void ShowDeviceIdentity() override {}
    void SetManualSetpoint(float) override {}
    std::vector<std::string> calls;

private:
    Jvp2xrMonitorCommands& m_commands;
};

// A run of the shared tasks with the program's device and hooks on the line, ticked as the
// dialog's timer would; the boxes, dialogs and help it opens are recorded.
class LineRun : public kv::appkit::test::ProcedureLineRun {
public:
    std::vector<std::string> modeCalls;
    kv::appkit::SetupTexts texts;
    // Called with each command the tasks send, before it goes out (the watch's 251 too).
    std::function<void(int command)> beforeSend;

    // On the line test's fast `clock`: between two ticks nothing is on the line (the tasks'
    // exchanges end within their tick), so the clock runs at the idle line's pace meanwhile, and
    // at `lineSpeedUp()` (the fixture's rate for the line as it is) otherwise.
    LineRun(kv::platform::GatedTimeSource& clock, std::function<double()> lineSpeedUp)
        : ProcedureLineRun(
              [&clock, rate = std::move(lineSpeedUp)](std::chrono::milliseconds period) {
                  const kv::platform::ScopedClockRate idle{
                      clock, std::max(kv::appkit::test::kIdleLineSpeedUp, rate())};
                  kv::platform::Sleep(period);
              }) {}

    int Run(Jvp2xrMonitorCommands& commands, const ProcedureRequest& request) {
        RunnerMonitor runnerMonitor(commands);
        Jvp2xrPageSet pages;
        pages.monitor = &runnerMonitor;
        kv::appkit::ProcedureHooks hooks =
            Jvp2xrProcedureHooks(nullptr, {[pages] { return pages; }, {}});
        Record(hooks);
        kv::appkit::BoundStoreSetupDevice device(
            kv::appkit::test::WatchSends(Jvp2xrDeviceLinks(), beforeSend));
        kv::appkit::BoundProcedureTasks tasks(device, hooks, request);
        // A device procedure that never stops halts the run with Continue enabled.
        const int result = RunTasks(tasks, texts, kv::appkit::ProcedureTaskList(request), kMaxTicks,
                                    {}, Ends::FinishedOrHalted);
        modeCalls = runnerMonitor.calls;
        return result;
    }

private:
    static constexpr int kMaxTicks = 300;
};

}  // namespace kv::jvp2xr::test
