#pragma once
// The Calibrate tests' page: a view that records what the Calibrate model shows and returns the
// entries a test typed, scripted dialogs, a fake set-up runner, and a line fixture that starts
// the Monitor on the simulated positioner and reads the tuning values as the sheet does.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Jvp2xrMonitorFixture.h"
#include "calibrate/Jvp2xrCalibrateCommands.h"
#include "calibrate/Jvp2xrCalibrateModel.h"
#include "monitor/Jvp2xrMonitorCommands.h"
#include "positioner/LiveTuningModel.h"

namespace kv::jvp2xr::test {

class RecordingCalibrateView final : public Jvp2xrCalibrateView {
public:
    std::optional<CalibrateEntries> typed;  // ReadEntries returns it, else the shown entries
    bool conversionError = false;
    CalibrateEntries shown;
    CalibrateInfo info;
    CalibrateEnabling enabling;
    bool apply = false;
    bool liveTuningVisible = false;
    bool liveTuningEnabled = false;
    std::string signal, pressure, unit;
    bool pressureControls = false;
    bool longTag = false;
    std::vector<std::string> timers;

    std::optional<CalibrateEntries> ReadEntries() override {
        if (conversionError) {
            return std::nullopt;
        }
        return typed ? typed : std::optional<CalibrateEntries>(shown);
    }
    void ShowEntries(const CalibrateEntries& entries) override {
        shown = entries;
        typed.reset();
    }
    void ShowInfo(const CalibrateInfo& i) override { info = i; }
    void EnableControls(const CalibrateEnabling& e) override {
        enabling = e;
        apply = e.apply;
    }
    void EnableApply(bool enable) override { apply = enable; }
    void ShowLiveTuning(bool visible, bool enabled) override {
        liveTuningVisible = visible;
        liveTuningEnabled = enabled;
    }
    void ShowReadings(const std::string& s, const std::string& p) override {
        signal = s;
        pressure = p;
    }
    void SetUnitLabel(const std::string& u) override { unit = u; }
    void ShowPressureControls(bool fitted) override { pressureControls = fitted; }
    void ShowLongTag(bool shown_) override { longTag = shown_; }
    void SetTimer(int id, std::chrono::milliseconds) override {
        timers.push_back("SetTimer " + std::to_string(id));
    }
    void KillTimer(int id) override { timers.push_back("KillTimer " + std::to_string(id)); }
};

class FakeCalibrateRunner final : public CalibrateProcedureRunner {
public:
    std::vector<int> tasks;
    std::vector<CalibrateRun> runs;
    int result = IDOK;
    // How the run ended; none: Finished for IDOK, else Cancelled.
    std::optional<kv::appkit::TaskEnd> end;
    std::function<void()> during;  // what the procedure does to the device

    kv::appkit::TaskRun Run(int task, const CalibrateRun& run) override {
        tasks.push_back(task);
        runs.push_back(run);
        if (during) {
            during();
        }
        return {result, end.value_or(result == IDOK ? kv::appkit::TaskEnd::Finished
                                                    : kv::appkit::TaskEnd::Cancelled)};
    }
};

// Scripted answers of the page's dialogs, with a record of what they were asked.
struct ScriptedCalibrateDialogs {
    std::vector<std::optional<double>> inputs;  // answers of the Input Value dialog, in order
    std::vector<std::string> inputPrompts;
    std::vector<bool> prompts;  // answers of the prompt dialog
    std::vector<std::string> promptTexts;
    std::optional<SignalCalibrationEntry> signal;
    std::optional<kv::appkit::HotSwapValues> hotSwap;
    std::optional<kv::appkit::TuningValues> advanced;
    std::vector<bool> wizardCalls;  // bumpless flag of each wizard opening
    std::function<void()> wizard;

    CalibrateDialogs Make() {
        CalibrateDialogs d;
        d.inputValue = [this](const std::string& prompt, double, bool) -> std::optional<double> {
            inputPrompts.push_back(prompt);
            if (inputs.empty()) {
                return std::nullopt;
            }
            const std::optional<double> answer = inputs.front();
            inputs.erase(inputs.begin());
            return answer;
        };
        d.prompt = [this](const std::string& text) {
            promptTexts.push_back(text);
            if (prompts.empty()) {
                return false;
            }
            const bool answer = prompts.front();
            prompts.erase(prompts.begin());
            return answer;
        };
        d.signalEntry = [this] { return signal; };
        d.hotSwap = [this] { return hotSwap; };
        d.advancedTuning = [this](const kv::appkit::TuningValues&, bool) { return advanced; };
        d.liveTuningSettings = [] {};
        d.liveTuningWizard = [this](bool bumpless) {
            wizardCalls.push_back(bumpless);
            if (wizard) {
                wizard();
            }
        };
        d.waitCursor = [](bool) {};
        return d;
    }
};

class Jvp2xrCalibrateLine : public Jvp2xrMonitorLine {
protected:
    Jvp2xrCalibrateLine() {
        ResetJvp2xr();
        kv::appkit::ApplicationLiveTuning() = {};
    }

    struct CalibrateRig {
        Jvp2xrMonitorModel& monitor;
        Jvp2xrMonitorCommands& monitorCommands;
        Jvp2xrCalibrateModel& model;
        Jvp2xrCalibrateCommands& commands;
    };

    // The positioner in setup mode, where the page's commands are taken.
    void StartCalLine(kv::hartsim::Jvp2XrOptions options = {}) {
        options.mode = 0;
        StartLine(options);
    }

    // Starts the Monitor, reads the tuning values as the sheet does, opens the page (editable)
    // and runs `body`; the wire is cleared before it.
    void WithCalibrate(const std::function<void(CalibrateRig&)>& body) {
        RunProgram([&] {
            Jvp2xrMonitorModel monitor(m_view);
            ASSERT_TRUE(monitor.OnInitDialog());
            Jvp2xrMonitorCommands monitorCommands(monitor, m_view);
            Jvp2xrCalibrateModel model(m_calView);
            ASSERT_TRUE(model.ReadDeviceTuning());
            model.OnInitDialog();
            model.EnableControls(true);
            Jvp2xrCalibrateCommands commands(model, m_dialogs.Make());
            commands.SetRunner(m_withRunner ? &m_runner : nullptr);
            ClearWire();
            CalibrateRig rig{monitor, monitorCommands, model, commands};
            body(rig);
        });
    }

    std::string Rc(const char* symbol) { return std::string(kv::rc::ProgramText(symbol)); }
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    RecordingCalibrateView m_calView;
    ScriptedCalibrateDialogs m_dialogs;
    FakeCalibrateRunner m_runner;
    bool m_withRunner = true;
};

}  // namespace kv::jvp2xr::test
