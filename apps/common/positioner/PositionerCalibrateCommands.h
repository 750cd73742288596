#pragma once
// The Calibrate page's commands that Orlent JVP2 and JVP II XR run the same way over their own
// devices: automatic and manual stop finding, the open stop adjustment, auto tune and its
// put-back of the page's tuning, the entered setpoint and hot swap, on top of the procedures of
// CalibrateProcedures. A program's commands derive from it and give, as hooks, what its device
// does at each step (which commands drive the valve, how a stop is taken, where the supply
// pressure comes from, how its runner is called); the order of the steps, the questions and
// what is told lives here once. UI thread only.

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "dialogs/HotSwapModel.h"
#include "positioner/CalibrateProcedures.h"
#include "setup/SetupRunner.h"

namespace kv::appkit {

inline constexpr char kManualFindStopsCaption[] = "Manual Find Stops";
inline constexpr char kManualFindStopsFailed[] = "Manual Find Stops Failed";
inline constexpr char kStrokeQuestion[] = "This command will stroke the valve.\r\nContinue?";
inline constexpr char kClosedPrompt[] = "When the valve is fully closed click OK";
inline constexpr char kOpenPrompt[] = "When the valve is fully open click OK";
inline constexpr char kSetpointCaption[] = "Enter Valve Setpoint";
// Hot swap hands the device its new stops in this command.
inline constexpr int kReplaceStopsCommand = 178;
// Below this integral term auto tune asks first (text sCL2_19).
inline constexpr int kSlowIntegralTerm = 5;
// The setpoint the valve is held at while auto tune starts, in percent of travel.
inline constexpr double kTuningMidTravel = 50.0;

// What the page showed of its tuning before auto tune, to put back after it when the tuning left
// them: beta, and the damping (JVP II XR: the stroke time) with its direction.
struct PageTuningBefore {
    int beta = 0;
    int damping = 0;
    int direction = 0;
};

// What a program's device does at each step, as the program fills it (every member set).
struct PositionerCalibrateHooks {
    // Whether the program has its set-up runner: without it the runner's procedures say that
    // they are not available.
    std::function<bool()> hasRunner;
    // False, told, when the device may not stroke for a stop finding now (none: always may).
    std::function<bool()> stopFindingAllowed;
    // The page's entries read into its model; false when one is refused (told).
    std::function<bool()> readEntries;
    // The page's updates stopped for a long procedure and started again after it (also when
    // the procedure throws).
    std::function<void()> pauseUpdates;
    std::function<void()> resumeUpdates;
    // The set-up runner's Find Stops and AutoTune (`supply`: 0 leaves it to the runner).
    std::function<TaskRun()> runFindStops;
    std::function<TaskRun(double supply)> runAutoTune;
    // The open stop the device holds ("OpenStopPercentage") put into the page's entry.
    std::function<void()> showOpenStop;

    // Manual find stops: the prompt dialog (true for OK); the valve driven to its open or closed
    // end and the stop there taken, false when the device did not take it; after both stops
    // (none: nothing more).
    std::function<bool(const std::string& text)> prompt;
    std::function<bool(bool open)> moveToStop;
    std::function<bool(bool open)> acceptStop;
    std::function<void()> afterManualFindStops;

    // The open stop adjustment: the page's entry, and a valid percentage handed to the device.
    std::function<std::string()> openStopEntry;
    std::function<void(float percent)> sendOpenStop;

    // Auto tune: the refusal (empty: none) when software limit stops keep the valve from
    // stroking; the integral term the device holds; the supply pressure the tuning runs with
    // (none: cancelled or refused, told); the program's values set for the tuning (false:
    // cancelled); the page's tuning before it; the valve held at a setpoint (false: the device
    // did not take it).
    std::function<std::string()> limitStopsRefusal;
    std::function<int()> integralTerm;
    std::function<std::optional<double>()> tuningSupply;
    std::function<bool(double supply)> prepareTuning;
    std::function<PageTuningBefore()> pageTuning;
    std::function<bool(double setpoint)> holdValveAt;
    // After a run: the tuning the device holds read back (216) without the server's box, false
    // when it was not; a failed or stopped run's values kept as the page's; whether a finished
    // tuning left the page's beta and damping for the page to put back, and the put-back; the
    // tuned values shown, and written (false when the device did not take them).
    std::function<bool()> readTunedValues;
    std::function<void()> keepDeviceTuning;
    std::function<bool()> tuningLeftPageValues;
    std::function<void(const PageTuningBefore& before)> putBackPageTuning;
    std::function<void()> showTunedValues;
    std::function<bool()> writeTunedValues;

    // The entered setpoint (none on Cancel); a setpoint in range sent to the device.
    std::function<std::optional<double>()> enterSetpoint;
    std::function<void(double setpoint)> sendSetpoint;

    // The Hot Swap Parameters dialog (none on Cancel) and its values set for the device.
    std::function<std::optional<HotSwapValues>()> hotSwapDialog;
    std::function<void(const HotSwapValues& values)> takeHotSwapValues;
};

class PositionerCalibrateCommands : public CalibrateProcedures {
public:
    struct Options {
        std::string title;  // of every box the commands show
        // The setpoint the user may enter, in percent of travel (text sQ2MON8 outside it).
        double setpointLow = 0.0;
        double setpointHigh = 100.0;
    };

    void OnRunFindStops();
    void OnManualFindStops();
    void OnOpenStopAdjustment();
    void OnRunAutoTune();
    void OnSetMidScale();
    void OnHotSwap();

protected:
    explicit PositionerCalibrateCommands(Options options);

    // The program's hooks, set in its constructor before any command runs.
    void SetHooks(PositionerCalibrateHooks hooks) { m_hooks = std::move(hooks); }
    int Tell(const std::string& text, unsigned type = MB_OK) const;

private:
    bool RunnerReady(const char* procedure) const;
    bool StopFindingAllowed() const;
    // The runner's procedure; the page's updates started again when it throws.
    TaskRun RunPaused(const std::function<TaskRun()>& run);
    void AfterAutoTune(const TaskRun& run, const PageTuningBefore& before);

    Options m_options;
    PositionerCalibrateHooks m_hooks;
};

}  // namespace kv::appkit
