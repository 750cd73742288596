#pragma once
// The Calibrate page's procedures of Orlent JVP: Run Find Stops and Run Auto Tune (their
// questions and what follows the set-up runner), Manual Find Stops with its prompts, the signal,
// second-signal and pressure calibrations, Reset to Factory, Full Open and Full Closed with their
// pauses, and Apply. Synchronous on the UI thread over the page's model; the dialogs and the
// runner are reached through Jvp1CalibrateDialogs and Jvp1CalibrateRunner so tests script them.
// A command the device does not take ends its procedure with a message and no success text. A
// failed server call is thrown as KvComError.

#include <functional>
#include <optional>
#include <string>

#include "setup/SetupRunner.h"

namespace kv::jvp {

class Jvp1CalibrateModel;

// Tasks of the set-up runner the page starts (SetupTaskType).
inline constexpr int kFindStopsTask = 4;
inline constexpr int kAutoTuneTask = 5;

inline constexpr char kManualFindStopsCaption[] = "Manual Find Stops";
inline constexpr char kStrokeQuestion[] = "This command will stroke the valve.\r\nContinue?";
inline constexpr char kFilledPrompt[] = "When the actuator is filled click OK";
inline constexpr char kExhaustedPrompt[] = "When the actuator is exhausted click OK";
inline constexpr char kFindStopsFailed[] = "Find Stops Failed";

// One run of the set-up runner: the single task, the window's caption and heading, and the text
// it shows when the task completed.
struct Jvp1CalibrateRun {
    int task = 0;
    std::string caption;
    std::string completion;
    friend bool operator==(const Jvp1CalibrateRun&, const Jvp1CalibrateRun&) = default;
};

// The set-up runner (Find Stops, AutoTune) the page hands its long procedures to.
class Jvp1CalibrateRunner {
public:
    virtual ~Jvp1CalibrateRunner() = default;
    // Runs modally: IDOK when the run ended well, else IDCANCEL, and how it ended.
    virtual kv::appkit::TaskRun Run(const Jvp1CalibrateRun& run) = 0;
};

// The Sensor Calibration dialog's outcome.
struct Jvp1SensorEntry {
    float value = 0.0F;
    bool high = false;
};

// The page's dialogs, as the program or a test fills them.
struct Jvp1CalibrateDialogs {
    // The prompt dialog with caption "Manual Find Stops": true for OK.
    std::function<bool(const std::string& message)> prompt;
    // The Sensor Calibration dialog with `label` as its prompt: none unless an end was chosen.
    std::function<std::optional<Jvp1SensorEntry>(const std::string& label)> sensorEntry;
    std::function<void(bool on)> waitCursor;
};

// The three sensors the page calibrates.
enum class Jvp1Sensor { Signal, SecondSignal, Pressure };

class Jvp1CalibrateCommands {
public:
    Jvp1CalibrateCommands(Jvp1CalibrateModel& model, Jvp1CalibrateDialogs dialogs);

    // Until the program has a set-up runner, Run Find Stops and Run Auto Tune say that they are
    // not available.
    void SetRunner(Jvp1CalibrateRunner* runner) { m_runner = runner; }

    void OnRunFindStops();
    void OnManualFindStops();
    void OnRunAutoTune();
    void OnFullOpen();
    void OnFullClosed();
    void OnResetToFactory();
    void OnApply();
    void OnCalibSignal() { OnCalibrate(Jvp1Sensor::Signal); }
    void OnCalibSecondSignal() { OnCalibrate(Jvp1Sensor::SecondSignal); }
    void OnCalibPressure() { OnCalibrate(Jvp1Sensor::Pressure); }
    // Runs a menu command of the page's own (not the sheet's); false for another id.
    bool OnCommand(int id);

    // One end of a sensor with the value entered; true when the device took it.
    bool Calibrate(Jvp1Sensor sensor, bool high, float value);

private:
    void OnCalibrate(Jvp1Sensor sensor);
    // Steps 1 to 3 of both Find Stops: the entries, then the open stop adjustment as a number
    // (an empty text is 0) in its range; none when refused.
    std::optional<float> OpenStopAdjustment();
    // The runner's run with the page's timer stopped and the wait cursor on; both come back
    // even when it throws.
    kv::appkit::TaskRun RunProcedure(const Jvp1CalibrateRun& run);
    // The page's side of a tuning's run: a finished tuning's values read back and taken, and the
    // page's values written (173), also after a failed or a stopped tuning. Nothing is written
    // after a stop the runner gave up, a lost line or a put-back the device did not take: the
    // runner has told why.
    void AfterAutoTune(const kv::appkit::TaskRun& run);
    void Stroke(int command);

    Jvp1CalibrateModel& m_model;
    Jvp1CalibrateDialogs m_dialogs;
    Jvp1CalibrateRunner* m_runner = nullptr;
};

}  // namespace kv::jvp
