#pragma once
// The procedure runs on the line: the Monitor's start with the real HART I/O server on a
// simulated JVP (pseudo-terminal, fast clock) with the mode command it posts run as its page
// runs it, then the shared tasks with the program's device,
// options and hooks, ticked as the Setup Progress dialog's timer would; the Monitor's mode
// handlers as the runner reaches them (recorded), and a record of the boxes, dialogs and help a
// run opens and of the texts its first row shows.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Jvp1MonitorFixture.h"
#include "ProcedureLineRun.h"
#include "WatchSends.h"
#include "monitor/Jvp1MonitorCommands.h"
#include "setup/BoundProcedureTasks.h"
#include "setup/Jvp1SetupRun.h"
#include "sheet/Jvp1SheetRoutines.h"

namespace kv::jvp::test {

// The Monitor's mode handlers as the runner reaches them; the Monitor's question before it
// leaves Normal mode is answered OK.
class RunnerMonitorHooks final : public MonitorHooks {
public:
    RunnerMonitorHooks(Jvp1MonitorModel& model, Jvp1MonitorCommands& commands,
                       kv::platform::ScriptedNotifier& notifier)
        : m_model(model), m_commands(commands), m_notifier(notifier) {}
    int OnSetManualMode() override {
        calls.push_back("manual");
        if (m_model.DisplayedMode() == kNormal) {
            m_notifier.QueueAnswer(IDOK);
        }
        return m_commands.OnSetManualMode();
    }
    void OnSetNormalMode() override {
        calls.push_back("normal");
        m_commands.OnSetNormalMode();
    }
    void OnSetConfigureMode() override {
        calls.push_back("configure");
        m_commands.OnSetConfigureMode();
    }
    void OnSetCalibrateMode() override {
        calls.push_back("calibrate");
        m_commands.OnSetCalibrateMode();
    }
    void OnSetDiagnosticMode() override {
        calls.push_back("diagnostic");
        m_commands.OnSetDiagnosticMode();
    }
    int DisplayedMode() const override { return m_model.DisplayedMode(); }
    void ShowIdentity() override {}
    std::vector<std::string> calls;

private:
    static constexpr int kNormal = 3;
    Jvp1MonitorModel& m_model;
    Jvp1MonitorCommands& m_commands;
    kv::platform::ScriptedNotifier& m_notifier;
};

// What the first row showed, each time its text changed: the text, its lamp and the Monitor's
// mode calls made by then.
struct ShownText {
    std::string text;
    std::uint32_t colour = 0;
    int blinkMs = 0;
    std::size_t modeCalls = 0;
    bool operator==(const ShownText&) const = default;
};

// One run of `request`, ticked on the fast clock until it ends.
class Jvp1LineRun : public kv::appkit::test::ProcedureLineRun {
public:
    Jvp1LineRun() = default;
    // Lets each tick's period go by through `pass` (IdleLineSleep: faster between two ticks).
    explicit Jvp1LineRun(kv::appkit::test::PassTime pass) : ProcedureLineRun(std::move(pass)) {}

    std::vector<ShownText> firstRow;
    std::vector<std::string> questions;
    kv::appkit::SetupTexts texts = kv::appkit::ProcedureRunTexts(
        "Position Calibration", "Position Calibration", "Find Stops Complete");
    bool clearFaults = true;
    // Changes the program's links before its hooks are made from them.
    std::function<void(Jvp1ProcedureLinks&)> adjustLinks;
    // Told each command the tasks send through the program's device, before it goes out.
    std::function<void(int)> beforeSend;

    // The first row's texts, in order.
    std::vector<std::string> FirstRowTexts() const {
        std::vector<std::string> texts;
        for (const ShownText& shown : firstRow) {
            texts.push_back(shown.text);
        }
        return texts;
    }

    int Run(RunnerMonitorHooks& monitor, const kv::appkit::ProcedureRequest& request,
            Jvp1PageSet pages = {}, int maxTicks = 400) {
        pages.monitor = &monitor;
        Jvp1ProcedureLinks links;
        links.pages = [pages] { return pages; };
        if (adjustLinks) {
            adjustLinks(links);
        }
        kv::appkit::ProcedureHooks hooks = Jvp1ProcedureHooks(nullptr, links);
        hooks.ask = [this](const std::string& text) {
            questions.push_back(text);
            return clearFaults;
        };
        // The record and adjustHooks change the hooks before the measuring tasks take a copy.
        Record(hooks);
        kv::appkit::BoundStoreSetupDevice device(
            kv::appkit::test::WatchSends(Jvp1DeviceLinks(), beforeSend));
        kv::appkit::ProcedureOptions options = Jvp1ProcedureOptions();
        // A test's own end of the tuning stays.
        const auto ownTuningEnd = hooks.finishAutoTune;
        UseJvp1MeasuringTasks(device, options, hooks);
        if (ownTuningEnd) {
            hooks.finishAutoTune = ownTuningEnd;
        }
        kv::appkit::BoundProcedureTasks tasks(device, hooks, request, options);
        firstRow.clear();
        return RunTasks(tasks, texts,
                        kv::appkit::ProcedureTaskList(request, kPositionerSignatureName), maxTicks,
                        [this, &monitor](kv::appkit::SetupRunner& runner) {
                            runner.SetChanged([this, &runner, &monitor] {
                                const kv::appkit::SetupRow& row = runner.Rows()[0];
                                if (!row.status.empty() &&
                                    (firstRow.empty() || firstRow.back().text != row.status)) {
                                    firstRow.push_back({row.status, row.colour, row.blinkMs,
                                                        monitor.calls.size()});
                                }
                            });
                        });
    }
};

// The Monitor on the line with its commands, a sheet whose pages are recorded, and the runs.
class Jvp1SetupRunLine : public Jvp1MonitorLine {
protected:
    // Starts the Monitor on the line (device in `options.mode`), then runs `body` with the
    // Monitor's handlers as the runner reaches them.
    void WithMonitor(kv::hartsim::JvpOptions options,
                     const std::function<void(RunnerMonitorHooks&, Jvp1MonitorModel&)>& body) {
        StartLine(options);
        WithStartedMonitor(body);
    }
    // The same with the positioner behind the simulator's MTL multiplexer.
    void WithMonitorOverMux(
        kv::hartsim::JvpOptions options,
        const std::function<void(RunnerMonitorHooks&, Jvp1MonitorModel&)>& body) {
        StartMuxLine(options);
        WithStartedMonitor(body);
    }
    void WithStartedMonitor(
        const std::function<void(RunnerMonitorHooks&, Jvp1MonitorModel&)>& body) {
        RunStartup([&] {
            Jvp1PageSet pages;
            m_view.pages = pages;
            Jvp1SheetRoutines routines(pages, m_sheet, {});
            m_view.routines = &routines;
            Jvp1MonitorModel model(m_view);
            Jvp1MonitorCommands commands(model, m_view);
            ASSERT_TRUE(model.OnInitDialog());
            model.ShowMode(model.DisplayedMode());  // as the first tick does
            // A device found in Configure, Calibrate or Diagnostic mode: the Monitor shows Manual
            // and posts the mode's command, which the page runs.
            for (const int id : m_view.posted) {
                RunPostedMode(commands, id);
            }
            m_view.posted.clear();
            RunnerMonitorHooks monitor(model, commands, m_notifier);
            ClearWire();
            body(monitor, model);
            m_view.routines = nullptr;
        });
    }

    static void RunPostedMode(Jvp1MonitorCommands& commands, int id) {
        switch (id) {
            case kIdSetConfigureMode:
                commands.OnSetConfigureMode();
                break;
            case kIdSetCalibrateMode:
                commands.OnSetCalibrateMode();
                break;
            case kIdSetDiagnosticMode:
                commands.OnSetDiagnosticMode();
                break;
            default:
                break;
        }
    }

    class SheetTabs final : public Jvp1SheetView {
    public:
        void AddPage(Jvp1Page /*page*/) override {}
        void RemovePage(Jvp1Page /*page*/) override {}
        void ActivatePage(Jvp1Page /*page*/) override {}
        bool TrendWindowExists() const override { return false; }
    };
    SheetTabs m_sheet;
};

}  // namespace kv::jvp::test
