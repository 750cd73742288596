#pragma once
// The Calibrate page's line: the Monitor's start with the real HART I/O server on a simulated
// JVP2 (pseudo-terminal, fast clock), then the Calibrate model over a view that records what the
// page shows, scripted dialogs and a recording set-up runner.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Jvp2MonitorFixture.h"
#include "ValveMotion.h"
#include "calibrate/Jvp2CalibrateCommands.h"
#include "calibrate/Jvp2CalibrateModel.h"
#include "helpers/Jvp2Bound.h"

namespace kv::jvp2::test {

class RecordingCalibrateView final : public Jvp2CalibrateView {
public:
    Jvp2TuningTexts texts;
    Jvp2CalibrateEnabling enabling;
    bool apply = false;
    Jvp2CalibrateInfo info;
    std::string signal, pressure, unit, lowLabel, highLabel;
    bool pressureShown = false;
    bool directionsShown = false;
    std::optional<Jvp2CalibrateField> focused;
    std::vector<std::string> timers;  // "Set" and "Kill" of timer 3

    Jvp2TuningTexts Texts() override { return texts; }
    void ShowTexts(const Jvp2TuningTexts& shown) override { texts = shown; }
    void FocusField(Jvp2CalibrateField field) override { focused = field; }
    void ShowInfo(const Jvp2CalibrateInfo& shown) override { info = shown; }
    void EnableControls(const Jvp2CalibrateEnabling& e) override {
        enabling = e;
        apply = e.apply;
    }
    void EnableApply(bool enable) override { apply = enable; }
    void ShowSignal(const std::string& text) override { signal = text; }
    void ShowPressure(const std::string& text) override { pressure = text; }
    void ShowPressureControls(bool shown) override { pressureShown = shown; }
    void SetPressureUnit(const std::string& text) override { unit = text; }
    void ShowDirections(bool shown) override { directionsShown = shown; }
    void SetSignalLabels(const std::string& low, const std::string& high) override {
        lowLabel = low;
        highLabel = high;
    }
    void SetTimer(int id, std::chrono::milliseconds) override {
        timers.push_back("Set" + std::to_string(id));
    }
    void KillTimer(int id) override { timers.push_back("Kill" + std::to_string(id)); }
};

// The page's dialogs, answered from queues; what they were asked is recorded.
struct ScriptedCalibrateDialogs {
    std::deque<bool> promptAnswers;
    std::vector<std::string> prompts;
    std::optional<float> inputAnswer;
    std::vector<std::pair<std::string, float>> inputs;  // caption, preset
    std::optional<SensorCalibrationEntry> sensorAnswer;
    std::vector<std::pair<std::string, std::string>> sensors;  // label, units
    std::optional<kv::appkit::HotSwapValues> hotSwapAnswer;
    int cursorOn = 0, cursorOff = 0;

    Jvp2CalibrateDialogs Make() {
        Jvp2CalibrateDialogs d;
        d.inputValue = [this](const std::string& caption, float preset) {
            inputs.emplace_back(caption, preset);
            return inputAnswer;
        };
        d.prompt = [this](const std::string& message) {
            prompts.push_back(message);
            if (promptAnswers.empty()) {
                return false;
            }
            const bool answer = promptAnswers.front();
            promptAnswers.pop_front();
            return answer;
        };
        d.sensorEntry = [this](const std::string& label, const std::string& units) {
            sensors.emplace_back(label, units);
            return sensorAnswer;
        };
        d.hotSwap = [this] { return hotSwapAnswer; };
        d.waitCursor = [this](bool on) { ++(on ? cursorOn : cursorOff); };
        return d;
    }
};

class RecordingCalibrateRunner final : public Jvp2CalibrateRunner {
public:
    int result = IDOK;
    // How the run ended; none: Finished for IDOK, else Cancelled.
    std::optional<kv::appkit::TaskEnd> end;
    std::vector<Jvp2CalibrateRun> runs;
    // Runs inside the runner (the device's side of the procedure).
    std::function<void()> during;

    // A run takes at least the time the positioner needs to settle into the mode the page put
    // it in just before (setup, after manual for holding the valve), as a real procedure takes
    // far longer: the page's commands after the run find the device in that mode. Nothing is on
    // the line meanwhile, and the device lives by the fixture's clock.
    kv::appkit::TaskRun Run(const Jvp2CalibrateRun& run) override {
        runs.push_back(run);
        kv::platform::Sleep(kv::hartsim::table::kValveModeSettling);
        if (during) {
            during();
        }
        return {result, end.value_or(result == IDOK ? kv::appkit::TaskEnd::Finished
                                                    : kv::appkit::TaskEnd::Cancelled)};
    }
};

template <class Param>
class Jvp2CalibrateLineOf : public Jvp2MonitorLineOf<Param> {
protected:
    // A JVP2 in setup mode unless `options` say otherwise.
    static kv::hartsim::Jvp2Options SetupDevice() {
        kv::hartsim::Jvp2Options options;
        options.mode = kv::hartsim::Jvp2Model::kSetup;
        return options;
    }

    // The Monitor's start, then the Calibrate page initialised and in setup, for `body`.
    void RunCalibrate(const std::function<void(Jvp2CalibrateModel&, Jvp2CalibrateCommands&)>& body,
                      const std::string& switches = "", bool withRunner = true) {
        this->RunMonitor(
            [&](Jvp2MonitorModel& monitor) {
                m_monitor = &monitor;
                Jvp2CalibrateModel model(m_cal);
                model.OnInitDialog();
                model.EnableControls(true);
                Jvp2CalibrateCommands commands(model, m_dialogs.Make());
                if (withRunner) {
                    commands.SetRunner(&m_runner);
                }
                this->ClearWire();
                body(model, commands);
                m_monitor = nullptr;
            },
            switches);
    }

    // The device's value of a 16-bit signed variable.
    std::int16_t DeviceInt16(const char* name) {
        std::int16_t value = 0;
        this->Device([&](kv::hartsim::Jvp2Model& d) {
            value = static_cast<std::int16_t>(d.Table().Number(name));
        });
        return value;
    }
    float DeviceFloat(const char* name) {
        float value = 0.0F;
        this->Device([&](kv::hartsim::Jvp2Model& d) { value = d.Table().Float(name); });
        return value;
    }
    std::vector<std::string> BoxesSince(std::size_t from) const {
        return BoxesFrom(this->m_notifier, from);
    }

    RecordingCalibrateView m_cal;
    ScriptedCalibrateDialogs m_dialogs;
    RecordingCalibrateRunner m_runner;
    Jvp2MonitorModel* m_monitor = nullptr;  // the Monitor while RunCalibrate's body runs
};

using Jvp2CalibrateLine = Jvp2CalibrateLineOf<int>;

}  // namespace kv::jvp2::test
