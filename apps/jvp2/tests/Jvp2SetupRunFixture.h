#pragma once
// The procedure runs on the line: the Monitor's start with the real HART I/O server on a
// simulated JVP2 (pseudo-terminal, fast clock), then the shared tasks with the program's device,
// options and hooks, ticked as the Setup Progress dialog's timer would; the Monitor's mode
// operations as the runner reaches them, and a record of the boxes, dialogs and help a run opens.

#include <functional>
#include <string>
#include <vector>

#include "Jvp2MonitorFixture.h"
#include "ProcedureLineRun.h"
#include "WatchSends.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "setup/BoundProcedureTasks.h"
#include "setup/Jvp2SetupRun.h"

namespace kv::jvp2::test {

// The Monitor's mode operations as the runner reaches them; the Monitor's question before it
// leaves operating mode is answered OK.
class RunnerMonitorHooks final : public MonitorHooks {
public:
    RunnerMonitorHooks(Jvp2MonitorModel& model, kv::platform::ScriptedNotifier& notifier)
        : m_model(model), m_notifier(notifier) {}
    int DisplayState() const override { return m_model.DisplayState(); }
    bool OnManualMode() override {
        calls.push_back("manual");
        if (m_model.DisplayState() == kOperatingMode) {
            m_notifier.QueueAnswer(IDOK);
        }
        return m_model.OnManualMode();
    }
    bool OnOperatingMode() override {
        calls.push_back("operating");
        return m_model.OnOperatingMode();
    }
    bool OnSetupMode() override {
        calls.push_back("setup");
        return m_model.OnSetupMode();
    }
    void ShowIdentity() override {}
    void SetManualSetpoint(float percent) override { m_model.SetManualSetpoint(percent); }
    std::vector<std::string> calls;

private:
    static constexpr int kOperatingMode = 3;
    Jvp2MonitorModel& m_model;
    kv::platform::ScriptedNotifier& m_notifier;
};

// One run of `request` over the Monitor `model`, ticked on the fast clock until it ends.
class Jvp2LineRun : public kv::appkit::test::ProcedureLineRun {
public:
    std::vector<std::string> modeCalls;
    kv::appkit::SetupTexts texts = kv::appkit::ProcedureRunTexts(
        "Position Calibration", "Position Calibration", "Find Stops Complete");
    // Changes the program's links before its hooks are made from them.
    std::function<void(Jvp2ProcedureLinks&)> adjustLinks;
    // Called with each command the tasks send, before it goes out (the watch's 251 aside).
    std::function<void(int command)> beforeSend;

    // On the line test's fast `clock`, which runs faster between two ticks.
    Jvp2LineRun(kv::platform::ScriptedNotifier& notifier, kv::platform::GatedTimeSource& clock)
        : ProcedureLineRun(kv::appkit::test::IdleLineSleep(clock)), m_notifier(notifier) {}

    int Run(Jvp2MonitorModel& model, const kv::appkit::ProcedureRequest& request,
            int maxTicks = 400) {
        RunnerMonitorHooks monitor(model, m_notifier);
        Jvp2PageSet pages;
        pages.monitor = &monitor;
        Jvp2ProcedureLinks links;
        links.pages = [pages] { return pages; };
        if (adjustLinks) {
            adjustLinks(links);
        }
        kv::appkit::ProcedureHooks hooks = Jvp2ProcedureHooks(nullptr, links);
        Record(hooks);
        kv::appkit::BoundStoreSetupDevice device(
            kv::appkit::test::WatchSends(Jvp2DeviceLinks(), beforeSend));
        kv::appkit::BoundProcedureTasks tasks(device, hooks, request, Jvp2ProcedureOptions());
        const int result =
            RunTasks(tasks, texts, kv::appkit::ProcedureTaskList(request, kPositionerSignatureName),
                     maxTicks);
        modeCalls = monitor.calls;
        return result;
    }

private:
    kv::platform::ScriptedNotifier& m_notifier;
};

}  // namespace kv::jvp2::test
