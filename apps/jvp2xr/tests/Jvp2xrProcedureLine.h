#pragma once
// The procedure runs of the line tests: the shared tasks with the program's device and hooks on
// the simulated positioner, ticked as the Setup Progress dialog's timer would, the Monitor's mode
// commands as the runner reaches them, and a record of the boxes, dialogs and help a run opens.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MapSetupDevice.h"
#include "WatchSends.h"
#include "kv/platform/Clock.h"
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
class LineRun {
public:
    std::vector<std::string> messages;
    std::vector<std::string> calls;
    std::vector<std::string> modeCalls;
    std::vector<kv::appkit::SetupRow> rows;
    kv::appkit::SetupTexts texts;
    bool moreInfo = false;
    std::function<void(SetupRunner&)> afterTick;
    // Changes the program's hooks before the run (a test's own backup writer, say).
    std::function<void(kv::appkit::ProcedureHooks&)> adjustHooks;
    // Called with each command the tasks send, before it goes out (the watch's 251 too).
    std::function<void(int command)> beforeSend;

    int Run(Jvp2xrMonitorCommands& commands, const ProcedureRequest& request) {
        RunnerMonitor runnerMonitor(commands);
        Jvp2xrPageSet pages;
        pages.monitor = &runnerMonitor;
        kv::appkit::ProcedureHooks hooks =
            Jvp2xrProcedureHooks(nullptr, {[pages] { return pages; }, {}});
        hooks.message = [this](const std::string& text) { messages.push_back(text); };
        hooks.errorDialog = [this](const std::string& text) {
            calls.push_back("error " + text);
            return moreInfo;
        };
        hooks.showHelp = [this](int topic) { calls.push_back("help " + std::to_string(topic)); };
        hooks.showGraph = [this] { calls.push_back("graph"); };
        hooks.showPidValues = [this](const kv::appkit::ProcedurePid&,
                                     const kv::appkit::ProcedurePid&) { calls.push_back("pid"); };
        if (adjustHooks) {
            adjustHooks(hooks);
        }
        kv::appkit::BoundStoreSetupDevice device(
            kv::appkit::test::WatchSends(Jvp2xrDeviceLinks(), beforeSend));
        kv::appkit::BoundProcedureTasks tasks(device, hooks, request);
        SetupRunner runner(tasks, m_timer, texts);
        for (const auto& task : kv::appkit::ProcedureTaskList(request)) {
            runner.AddTask(task.name, task.code);
        }
        EXPECT_TRUE(runner.Start());
        for (int tick = 0; tick < 300 && !runner.Finished() && m_timer.armed > 0; ++tick) {
            kv::platform::Sleep(std::chrono::milliseconds(m_timer.armed));
            runner.OnTimer();
            if (afterTick) {
                afterTick(runner);
            }
        }
        EXPECT_TRUE(runner.ContinueEnabled());
        rows.assign(runner.Rows().begin(), runner.Rows().end());
        modeCalls = runnerMonitor.calls;
        return runner.Result();
    }

private:
    kv::appkit::test::RecordingSetupTimer m_timer;
};

}  // namespace kv::jvp2xr::test
