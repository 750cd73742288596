#pragma once
// The Calibrate page's commands of Orlent JVP2: automatic find stops and auto tune (handed to
// the set-up runner), manual find stops with prompts, the open stop adjustment, full open and
// closed, the entered setpoint, reset to factory, hot swap, the signal and pressure
// calibrations and Apply. Synchronous on the UI thread over the page's model; the dialogs and
// the runner are reached through Jvp2CalibrateDialogs and Jvp2CalibrateRunner so tests script
// them. A failed server call is thrown as KvComError.

#include <functional>
#include <optional>
#include <string>

#include "dialogs/HotSwapModel.h"
#include "positioner/CalibrateProcedures.h"
#include "setup/SetupRunner.h"

namespace kv::jvp2 {

class Jvp2CalibrateModel;

// Tasks of the set-up runner the page starts.
inline constexpr int kFindStopsTask = 4;
inline constexpr int kAutoTuneTask = 5;

inline constexpr char kManualFindStopsCaption[] = "Manual Find Stops";
inline constexpr char kStrokeQuestion[] = "This command will stroke the valve.\r\nContinue?";
inline constexpr char kClosedPrompt[] = "When the valve is fully closed click OK";
inline constexpr char kOpenPrompt[] = "When the valve is fully open click OK";
inline constexpr char kManualFindStopsFailed[] = "Manual Find Stops Failed";
inline constexpr char kSetpointCaption[] = "Enter Valve Setpoint";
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

class Jvp2CalibrateCommands final : public kv::appkit::CalibrateProcedures {
public:
    Jvp2CalibrateCommands(Jvp2CalibrateModel& model, Jvp2CalibrateDialogs dialogs);

    // Until the program has a set-up runner the procedures say that they are not available.
    void SetRunner(Jvp2CalibrateRunner* runner) { m_runner = runner; }

    void OnRunFindStops();
    void OnManualFindStops();
    void OnOpenStopAdjustment();
    void OnRunAutoTune();
    void OnSetMidScale();
    void OnHotSwap();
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
    bool AcceptStop(int flag);
    // The supply pressure auto tune runs with (0: the runner's); none when cancelled.
    std::optional<float> SupplyPressure();
    // 135, "ManualPos" and 156, 150; false when the device did not take one of them.
    bool HoldValveInSetup(float setpoint);
    // The runner's run with the page's timer stopped; the timer restarts even when it throws.
    kv::appkit::TaskRun RunProcedure(const Jvp2CalibrateRun& run);
    // The page's side of a tuning's run: what the device holds read back (216); after a
    // finished tuning the page's damping and beta put back where the tuning left them and the
    // set written (173). Nothing is read or written after a stop the runner gave up, a lost line
    // or a put-back the device did not take: the runner has told why.
    void AfterAutoTune(const kv::appkit::TaskRun& run, int beta, int damping, int direction);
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
