#pragma once
// The procedure tasks of the table-driven positioners on the set-up runner: the request of a run
// (Setup Wizard, Calibrate page, Diagnostics page), its rows in their order, and what each task
// does over the bound variables through the server's command tables: tag and descriptor, air
// action with the factory values, find stops, automatic tuning in its phases, the standard
// signature, the step legs, the ramp, the extended signature's segments, the JMZ test, and the
// report with its backup. Before each task a leftover device process is stopped; the watch polls
// 251 from the first tick and reads 136 when the device is idle; the run ends by returning the
// device to its starting mode. The recorded data are read through ProcedureCollection and the
// program's pages, dialogs and settings through ProcedureHooks, so every step is tested on a
// recording device and on the simulated positioner. UI thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "setup/SetupMeasurements.h"
#include "setup/SetupRunner.h"

namespace kv::appkit {

// Task codes.
inline constexpr int kProcTagAndDescriptor = 1;
inline constexpr int kProcAirAction = 2;
inline constexpr int kProcFindStops = 4;
inline constexpr int kProcAutoTune = 5;
inline constexpr int kProcSignature = 6;  // standard actuator signature and response test
inline constexpr int kProcStepTest = 7;
inline constexpr int kProcRampTest = 8;
inline constexpr int kProcExtendedSignature = 9;
inline constexpr int kProcJmzTest = 11;
inline constexpr int kProcReportAndBackup = 12;

inline constexpr int kTuneStabilizing = 7;
inline constexpr int kTuneRunning = 8;
inline constexpr int kTuneDone = 5;

inline constexpr char kFindStopsFailedText[] = "Find Stops Failed";
inline constexpr char kOpenStopNotFull[] =
    "The current setting of Open Stop Adjustment is not 100%. \r\nYou may need to modify its "
    "setting.";
inline constexpr char kStabilizingValve[] = "Stabilizing Valve";
inline constexpr char kRunningTuning[] = "Running Automatic PID Tuning";

// What a run does, filled by its caller.
struct ProcedureRequest {
    bool setTag = false;  // task 1: the texts upper-cased and blank-padded
    std::string tag, descriptor, message;
    bool airAction = false;  // task 2
    int airToOpen = 1;       // 1 sets bit 1 of "ConfigFlags1", 0 clears it
    bool defaults = false;   // task 2 also writes the factory values
    bool findStops = false;  // task 4
    bool autoTune = false;   // task 5
    double supplyPressure = 30.0;
    bool reportAndBackup = false;  // task 12
    bool standardSignature = false;
    bool responseTest = false;  // task 6 both
    int speedCode = 3;
    bool stepTest = false;  // task 7
    bool rampTest = false;  // task 8 (mA)
    bool extendedSignature = false;
    bool jmzTest = false;  // tasks 9 and 11
    double startValue = 0.0, endValue = 0.0;
    // Task 7: the step size; task 8: the number of points; tasks 9 and 11: the rate.
    double stepOrPoints = 0.0;
    int stepDuration = 20;  // seconds per step
    bool roundTrip = true;
    int sampleRate = 0;  // sent as "Param"
};

// The rows of a request in their execution order.
std::vector<SetupTask> ProcedureTaskList(const ProcedureRequest& request);

// The recorded test data of the device into curve slot 0 (the diagnostic data collection).
struct ProcedureCollection {
    std::function<void()> resetDiagBuffer;
    // Append to `words`; true when a reply failed (the words so far stay).
    std::function<bool(std::vector<std::uint16_t>& words)> readDiagBuffer;
    std::function<bool(std::vector<std::uint16_t>& words, bool& complete)> readSignatureSamples;
    // One recorded step from `start` to `end` over `duration` s into slot 0; false: no data.
    std::function<bool(double start, double end, int duration)> collectStepResponse;
    std::function<void(const std::vector<std::uint16_t>& words, int segment)> storeSignatureSegment;
    std::function<void(int segment)> storeJmzSegment;
};

// PID values as the PID Values dialog shows them.
struct ProcedurePid {
    int p = 0, i = 0, d = 0, padj = 0, posComp = 0, beta = 0, boost = 0;
    std::string deadZone;  // "%0.2f" %
    friend bool operator==(const ProcedurePid&, const ProcedurePid&) = default;
};

// What the tasks need of the program beside the device. Empty hooks do nothing (a question is
// answered OK).
struct ProcedureHooks {
    std::function<bool()> offline;
    std::function<bool()> softMux;
    std::function<int()> firmware;
    std::function<bool(int command)> commandSupported;
    // The Monitor's mode commands (each updates "Mode": 0 setup, 3 normal, others manual).
    std::function<void()> goSetup;
    std::function<void()> goNormal;
    std::function<void()> goManual;
    // The sheet's save step before leaving setup mode (0: stay), whether the Monitor shows its
    // bumpless transfer, the pages' editing for the mode, and the skip of the next save question.
    std::function<int()> saveChanges;
    std::function<bool()> transferShown;
    std::function<void()> updatePagesForMode;
    std::function<void()> skipNextSaveQuestion;
    // The Configure page and the Calibrate page's tuning values from the bound variables.
    std::function<void()> reloadConfigure;
    std::function<void()> reloadTuning;
    // The Monitor's manual setpoint (%), and the dead zone in percent of the fix-ups.
    std::function<void(double percent)> setManualSetpoint;
    std::function<double()> deadZonePercent;
    // The runner window to the top; with `pump` also the pending messages handled.
    std::function<void(bool pump)> bringToFront;
    std::function<void(const std::string& text)> message;
    // The Error dialog without parent: true when it ended with "More Info".
    std::function<bool(const std::string& text)> errorDialog;
    std::function<void(int topic)> showHelp;
    std::function<void(const ProcedurePid& before, const ProcedurePid& after)> showPidValues;
    // The Diagnostic Graph of the tuning's check step (slot 0, step data).
    std::function<void()> showGraph;
    // The backup file and the automatic report: whether each was made.
    std::function<std::pair<bool, bool>()> writeBackup;
    // [JVP2XR] "PARAM3" and "CollectStep1".
    std::function<int()> param3Setting;
    std::function<int()> collectStep1;
    std::function<void(bool on)> waitCursor;
    ProcedureCollection collection;
};

// Where the program's runners differ.
struct ProcedureOptions {
    int findStopsHelp = 59;
    // A leftover device process is stopped before each task.
    bool stopBeforeTask = true;
    // Buffer firmware reads the diagnostic buffer (176); above it the buffer is cleared between
    // segments.
    int bufferFirmware = 30105;
};

class BoundProcedureTasks : public SetupTaskSet {
public:
    // Reads "Mode" as the mode the run returns to; empties slot 0 for the measured requests.
    BoundProcedureTasks(SetupDevice& device, ProcedureHooks hooks, ProcedureRequest request,
                        ProcedureOptions options = {});

    void StartTask(SetupRunner& runner, int row, int code) override;
    bool IsDriven(int code) const override { return code == kProcRampTest; }
    bool Drive(SetupRunner& runner, int row) override;
    Poll PollDevice() override;
    bool WatchedWhileBusy(int code) const override { return code == kProcExtendedSignature; }
    bool ReadResultStatus() override;
    void EvaluateResult(SetupRunner& runner, int row, int code) override;
    bool FinishesAtStart(int code) const override;
    void AbortProcedure(SetupRunner& runner, int code) override;
    bool BeforeTask(SetupRunner& runner, int row) override;
    void BeforeResult(SetupRunner& runner, int resultRow) override;
    bool WatchesFromFirstTick() const override { return true; }

    int StartingMode() const { return m_startingMode; }
    int TunePhase() const { return m_tunePhase; }
    int SegmentPhase() const { return m_phase; }

private:
    bool Send(int command);
    bool IsDeviceIdle();
    bool SetSetupMode();
    bool Offline() const;
    int Firmware() const;
    bool BufferFirmware() const { return Firmware() >= m_options.bufferFirmware; }
    bool LateBufferFirmware() const { return Firmware() > m_options.bufferFirmware; }
    bool FaultBit(std::uint8_t bit);
    void Message(const std::string& text);
    void Front(bool pump);
    // 1 when the measurement began; else the box and Cancel All.
    bool MeasurementStarted(SetupRunner& runner);
    double Param3() const;
    ProcedurePid ReadPid();

    void RunSetTagTask(SetupRunner& runner, int row);
    void RunAirActionTask(SetupRunner& runner, int row);
    void WriteFactoryValues();
    void RunFindStops(SetupRunner& runner, int row);
    void EvaluateFindStops(SetupRunner& runner, int row);
    void StartAutoTune(SetupRunner& runner, int row);
    void RunAutoTune(SetupRunner& runner, int row);
    void FinishAutoTune(SetupRunner& runner, int row);
    void StartStandardSignature(SetupRunner& runner);
    void RunStepTest(SetupRunner& runner, int row);
    void PrepareExtended();
    void RunExtendedSignature(SetupRunner& runner, int row);
    // Phases 2 and 3: the segment read; false when the device has not finished it yet.
    bool ReadSegment();
    void StartSegment(SetupRunner& runner, int segment, int nextPhase);
    void RunJmzTest(SetupRunner& runner, int row);
    void RunReportAndBackup(SetupRunner& runner, int row);

    SetupDevice& m_device;
    ProcedureHooks m_hooks;
    ProcedureRequest m_request;
    ProcedureOptions m_options;
    int m_startingMode = 0;
    bool m_statusRead = false;  // the last 136 was answered
    bool m_commandFailed = false;
    int m_tunePhase = 0;
    int m_savedBeta = 0;
    double m_savedDamping = 0.0;
    // The step test's legs.
    double m_stepStart = 0.0, m_stepEnd = 0.0, m_stepSize = 0.0;
    bool m_outbound = true;
    bool m_firstStep = true;
    RampState m_ramp;
    int m_phase = 0;  // tasks 9 and 11
    bool m_taskDone = false;
    std::vector<std::uint16_t> m_words;
};

}  // namespace kv::appkit
