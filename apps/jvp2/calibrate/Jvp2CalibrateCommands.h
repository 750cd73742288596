#pragma once
// The Calibrate page's commands of Orlent JVP2: automatic find stops and auto tune (handed to
// the set-up runner), manual find stops with prompts, the open stop adjustment, full open and
// closed, the entered setpoint, reset to factory, hot swap, the signal and pressure
// calibrations and Apply. The steps the JVP II XR runs alike are PositionerCalibrateCommands';
// this class gives them the JVP2's commands as hooks and adds its own calibrations.
// Synchronous on the UI thread over the page's model; the dialogs and the runner are reached
// through Jvp2CalibrateDialogs and Jvp2CalibrateRunner so tests script them. A failed server
// call is thrown as KvComError.

#include <functional>
#include <optional>
#include <string>

#include "dialogs/HotSwapModel.h"
#include "positioner/PositionerCalibrateCommands.h"
#include "setup/SetupRunner.h"

namespace kv::jvp2 {

class Jvp2CalibrateModel;

// Tasks of the set-up runner the page starts.
inline constexpr int kFindStopsTask = 4;
inline constexpr int kAutoTuneTask = 5;

using kv::appkit::kClosedPrompt;
using kv::appkit::kManualFindStopsCaption;
using kv::appkit::kManualFindStopsFailed;
using kv::appkit::kOpenPrompt;
using kv::appkit::kSetpointCaption;
using kv::appkit::kStrokeQuestion;
using kv::appkit::kTuningWriteFailed;

// One run of the set-up runner: its window title, heading and completion text, the single task
// and, for auto tune, the supply pressure (0: the runner's own).
struct Jvp2CalibrateRun {
    int task = 0;
    std::string title, heading, completion;
    float supplyPressure = 0.0F;
    friend bool operator==(const Jvp2CalibrateRun&, const Jvp2CalibrateRun&) = default;
};

// The set-up runner (Find Stops, AutoTune) the page hands its long procedures to.
class Jvp2CalibrateRunner {
public:
    virtual ~Jvp2CalibrateRunner() = default;
    // Runs modally: IDOK when the run ended well, else IDCANCEL, and how it ended.
    virtual kv::appkit::TaskRun Run(const Jvp2CalibrateRun& run) = 0;
};

// The Sensor Calibration dialog's outcome.
struct SensorCalibrationEntry {
    float value = 0.0F;
    bool high = false;
};

// The page's dialogs, as the program or a test fills them.
struct Jvp2CalibrateDialogs {
    // The Input Value dialog for a float: none on Cancel.
    std::function<std::optional<float>(const std::string& caption, float preset)> inputValue;
    // The prompt dialog with caption "Manual Find Stops": true for OK.
    std::function<bool(const std::string& message)> prompt;
    // The Sensor Calibration dialog: none unless an end was chosen.
    std::function<std::optional<SensorCalibrationEntry>(const std::string& label,
                                                        const std::string& units)>
        sensorEntry;
    // The Hot Swap Parameters dialog (position and range): none on Cancel.
    std::function<std::optional<kv::appkit::HotSwapValues>()> hotSwap;
    std::function<void(bool on)> waitCursor;
};

class Jvp2CalibrateCommands final : public kv::appkit::PositionerCalibrateCommands {
public:
    Jvp2CalibrateCommands(Jvp2CalibrateModel& model, Jvp2CalibrateDialogs dialogs);

    // Until the program has a set-up runner the procedures say that they are not available.
    void SetRunner(Jvp2CalibrateRunner* runner) { m_runner = runner; }

    void OnCalibSignal();
    void OnCalibPressure();
    // Runs a menu command (Jvp2CalibrateCommand); false for an id the page does not handle.
    bool OnCommand(int id);

    // The calibrations of one end; true when the device took it.
    bool CalibrateLowSignal();
    bool CalibrateHighSignal();
    bool CalibrateLowPressure();
    bool CalibrateHighPressure();
    float SignalCalibrationValue() const { return m_signalValue; }
    float PressureCalibrationValue() const { return m_pressureValue; }

private:
    bool CalibrateSignal(bool high);
    // 155 or 156, then 154 after the settle time.
    void StrokeTo(bool open) override;
    bool SendCommand(int command) override;
    bool TakeTuningToApply() override;
    bool StoreAndWriteTuning() override;
    void WaitCursor(bool on) override;

    Jvp2CalibrateModel& m_model;
    Jvp2CalibrateDialogs m_dialogs;
    Jvp2CalibrateRunner* m_runner = nullptr;
    float m_signalValue = 0.0F;
    float m_pressureValue = 0.0F;
};

}  // namespace kv::jvp2
