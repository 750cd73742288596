#pragma once
// The Calibrate page's commands of Orlent JVP II XR: stop finding (by the procedure runner and
// by hand), the open stop adjustment, automatic tuning, full open and closed, the manual
// setpoint, reset to factory, hot swap, the signal and pressure calibrations, Apply, the Advanced
// Tuning Parameters dialog and live tuning. The steps the JVP2 runs alike are
// PositionerCalibrateCommands'; this class gives them the JVP II XR's commands as hooks and adds
// its own. Synchronous on the UI thread over the page's model; the dialogs and the procedure
// runner are reached through CalibrateDialogs and CalibrateProcedureRunner so tests script them.
// Server failures are thrown as KvComError.

#include <functional>
#include <optional>
#include <string>

#include "dialogs/HotSwapModel.h"
#include "positioner/PositionerCalibrateCommands.h"
#include "positioner/TuningValues.h"
#include "setup/SetupRunner.h"

namespace kv::jvp2xr {

class Jvp2xrCalibrateModel;

// Tasks of the set-up runner the page starts.
inline constexpr int kFindStopsTask = 4;
inline constexpr int kAutoTuneTask = 5;
// The runner's result when the procedure was stopped by the device.
inline constexpr int kRunnerStopped = 3;

inline constexpr char kMarginalPowerText[] =
    "Perform Find Stops is  not allowed when device is in marginal power";
using kv::appkit::kManualFindStopsCaption;
using kv::appkit::kManualFindStopsFailed;
inline constexpr char kOpenStopSetText[] = "Open Stop Adjustment was set successfully.";
inline constexpr char kOpenStopFailedText[] = "Failed to set Open Stop Adjustment.";
inline constexpr char kSoftwareLimitsText[] =
    "You must turn off or override software limit stops\r\nbefore running Autotune";
inline constexpr char kApplyReminder[] = "You must click Apply button to save your changes";
using kv::appkit::kTuningWriteFailed;
inline constexpr char kCalibrationFailed[] = "The positioner did not take the calibration.";

struct CalibrateRun {
    std::string caption, done, failed;
    double supplyPressure = 0.0;
};

// The set-up runner (Find Stops, AutoTune) the page hands its long procedures to.
class CalibrateProcedureRunner {
public:
    virtual ~CalibrateProcedureRunner() = default;
    // Runs `task` modally: IDOK, IDCANCEL or kRunnerStopped, and how the run ended.
    virtual kv::appkit::TaskRun Run(int task, const CalibrateRun& run) = 0;
};

struct SignalCalibrationEntry {
    double value = 0.0;
    bool high = false;
};

// The page's dialogs and its links to the Monitor, as the program or a test fills them.
struct CalibrateDialogs {
    // The Input Value dialog: none on Cancel.
    std::function<std::optional<double>(const std::string& prompt, double preset, bool integer)>
        inputValue;
    // The Manual Find Stops prompt (one dialog object for its three texts): true for OK.
    std::function<bool(const std::string& text)> prompt;
    // The Sensor Calibration dialog ("Signal Value", "mA"): none unless a point was chosen.
    std::function<std::optional<SignalCalibrationEntry>()> signalEntry;
    std::function<std::optional<kv::appkit::HotSwapValues>()> hotSwap;
    // The Advanced Tuning Parameters dialog: the values after OK.
    std::function<std::optional<kv::appkit::TuningValues>(const kv::appkit::TuningValues& values,
                                                          bool editable)>
        advancedTuning;
    std::function<void()> liveTuningSettings;
    // The Live Tuning Wizard, told whether bumpless transfer was on.
    std::function<void(bool bumplessWasOn)> liveTuningWizard;
    std::function<void(bool on)> waitCursor;
};

class Jvp2xrCalibrateCommands final : public kv::appkit::PositionerCalibrateCommands {
public:
    Jvp2xrCalibrateCommands(Jvp2xrCalibrateModel& model, CalibrateDialogs dialogs);

    // Until the program has a set-up runner the procedures say that they are not available.
    void SetRunner(CalibrateProcedureRunner* runner) { m_runner = runner; }

    void OnCalibSignal();
    void OnCalibPressure();
    void OnAdvancedParameters();
    void OnLiveTuningSetup();
    void OnLiveTuning();

private:
    // The open or closed setpoint written, then the setpoints read back after the pause.
    void StrokeTo(bool open) override;
    bool SendCommand(int command) override;
    bool TakeTuningToApply() override;
    bool StoreAndWriteTuning() override;
    void WaitCursor(bool on) override { m_dialogs.waitCursor(on); }

    Jvp2xrCalibrateModel& m_model;
    CalibrateDialogs m_dialogs;
    CalibrateProcedureRunner* m_runner = nullptr;
};

}  // namespace kv::jvp2xr
