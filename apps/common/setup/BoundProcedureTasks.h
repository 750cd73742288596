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
#include <utility>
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
// "Create Report & Backup" when the backup was written but no report made.
inline constexpr char kNoReportMade[] = "Failed - No Report Made";
inline constexpr char kOpenStopNotFull[] =
    "The current setting of Open Stop Adjustment is not 100%. \r\nYou may need to modify its "
    "setting.";
inline constexpr char kStabilizingValve[] = "Stabilizing Valve";
inline constexpr char kRunningTuning[] = "Running Automatic PID Tuning";

// The supply pressure a tuning takes when its run names none.
inline constexpr double kDefaultSupplyPressure = 30.0;

// What a run does, filled by its caller.
struct ProcedureRequest {
    bool setTag = false;  // task 1: the texts upper-cased and blank-padded
    std::string tag, descriptor, message;
    bool airAction = false;  // task 2
    int airToOpen = 1;       // 1 sets bit 1 of "ConfigFlags1", 0 clears it
    bool defaults = false;   // task 2 also writes the factory values
    bool findStops = false;  // task 4
    bool autoTune = false;   // task 5
    double supplyPressure = kDefaultSupplyPressure;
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

// The rows of a request in their execution order; the ramp's row has `rampName`.
inline constexpr char kRampTestName[] = "Ramp Test";
std::vector<SetupTask> ProcedureTaskList(const ProcedureRequest& request,
                                         const char* rampName = kRampTestName);

struct DiagTestRequest;

// The runner's texts and request of a Diagnostics page's test, as the page fills them.
std::pair<SetupTexts, ProcedureRequest> DiagTestProcedure(const DiagTestRequest& test);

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
    // A recorded segment read from the device's memory into slot 0 (1 the first pair of series,
    // 3 the JMZ test's way back from its own blocks, else the second pair); Failed when a block
    // was not read. A reader may take a long segment a few blocks a call: Pending, and the task
    // calls it again with `resume` on each of the runner's next ticks until it is Read or
    // Failed; a call without `resume` starts the segment afresh.
    std::function<SegmentRead(int segment, bool resume)> readMemorySegment;
};

// PID values as the PID Values dialog shows them.
struct ProcedurePid {
    int p = 0, i = 0, d = 0, padj = 0, posComp = 0, beta = 0, boost = 0;
    std::string deadZone;  // "%0.2f" %
    friend bool operator==(const ProcedurePid&, const ProcedurePid&) = default;
};

// The PID values of the bound variables "P", "I", "D", "PAdj", "PosComp", "Beta" and "NonLin1"
// (boost), with the dead zone in percent by "%0.2f".
ProcedurePid ReadProcedurePid(SetupDevice& device, double deadZonePercent);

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
    // bumpless transfer, the pages' editing for the mode, and the skip of the next save question
    // (armed just before the return to the starting mode).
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
    // In place of the mode handling above: setup mode entered (true when the device is in it
    // afterwards) and the way back to the mode the run started in.
    std::function<bool()> enterSetupMode;
    std::function<void(int startingMode)> restoreStartingMode;
    // In place of 251's "BusyFlag": the watch's poll, and whether the device is idle wherever
    // the tasks ask.
    std::function<SetupTaskSet::Poll()> pollDevice;
    // In place of 251's busy flag (CheckTuningStartByBusyFlag) for the checks after a tuning's
    // start (CheckTuningStartByProbe); a program with pollDevice sets it too, as the watch's poll
    // takes a busy multiplexer for a busy device: a start never taken for a tuning that runs.
    std::function<SetupTaskSet::Poll()> checkStart;
    // The factory position times in seconds (-1: off), formed into the variables by
    // PostProcess(175) before they are written.
    std::function<void(double seconds)> setPositionTimes;
    // In place of setPositionTimes: the two factory times of the options (time 1, time 2).
    std::function<void(double time1, double time2)> setFactoryTimes;
    // In place of enterSetupMode: the mode the task of `code` runs in entered (true when the
    // device is in it afterwards).
    std::function<bool(int code)> enterTaskMode;
    // Manual mode through the Monitor (true when the device is in it afterwards).
    std::function<bool()> enterManualMode;
    // A question with OK and Cancel: true for OK. Empty: OK.
    std::function<bool(const std::string& text)> ask;
    // Between the factory reset's error limits and its signal values (a program that writes the
    // signals in another mode enters it here).
    std::function<void()> beforeFactorySignals;
    // In place of the shared completion of a tuning the device has run (the program reads and
    // shows its result; it ends the row).
    std::function<void(SetupRunner& runner, int row)> finishAutoTune;
};

// A value the factory reset of the air-action task writes.
struct FactoryValue {
    const char* name;
    double value;
};

inline constexpr char kClearStopsFlagQuestion[] =
    "The \"Find Stops Failed\" status flag is set.\r\nYou must clear this flag before running "
    "Find Stops\r\nhowever to clear this flag you must clear all faults.\r\nClear Faults?";

// Where the program's runners differ.
struct ProcedureOptions {
    int findStopsHelp = 59;
    // A leftover device process is stopped before each task.
    bool stopBeforeTask = true;
    // Buffer firmware reads the diagnostic buffer (176); above it the buffer is cleared between
    // segments.
    int bufferFirmware = 30105;
    // How the device's tests are started and what they recorded is read. DiagBuffer: 190 with
    // "DiagTest" and a start check after it, the faults in "FaultCode2", the recordings through
    // the collection's buffer and sample reads. DeviceMemory: 195 with "Type" (1 step, 2
    // extended signature, 4 JMZ test; the extended signature's way back with start and end
    // exchanged) and 190 for the standard signature, no start check, the faults of the extended
    // signature and the JMZ test in "FaultCode4" bit 0x08 (read by 48), the recordings read from
    // the device's memory; the standard signature's result is not judged, and the watch judges
    // no task while the device is busy.
    enum class Recording { DiagBuffer, DeviceMemory };
    Recording recording = Recording::DiagBuffer;
    // 136 is read before every completion check; off, each check reads what it needs.
    bool statusBeforeResult = true;
    // Find stops. FaultCode2: bit 0x02 fails it and cancels the rows after it; a success reads
    // the open stop (169) and tells when it is not 100 %. FaultCode4: the check reads 136, bit
    // 0x01 fails the row alone; a success writes an open stop of 100 % (167).
    // StopsFlag: the check reads 136, bit 0x80 of "FaultCode2" (the Find Stops Failed flag)
    // fails the row alone; nothing follows a success.
    enum class FindStopsCheck { FaultCode2, FaultCode4, StopsFlag };
    FindStopsCheck findStopsCheck = FindStopsCheck::FaultCode2;
    // Before find stops: 136, and while the Find Stops Failed flag is set the user is asked to
    // clear the faults (Cancel: the row "Canceled"; OK: manual mode, then 138); "Range" is set
    // to 0 for 180.
    bool clearStopsFlagFirst = false;
    // Automatic tuning. Setpoint: the 50 % set point by 155, the tuning (189) started at the
    // first idle poll with a start check, a fault bit of "FaultCode2" fails it. HeldInSetup: the
    // valve held at 50 % (135, 156, 150) with the supply in "TuneParameter2", the tuning started
    // once "Pos" lies within 40..60 % (offline at once), no fault bit judged.
    // Direct: the tuning (189) started at once with "TuneParameter1" and "TuneParameter2" as
    // they stand; the first idle poll completes it.
    enum class TuneStart { Setpoint, HeldInSetup, Direct };
    TuneStart tuneStart = TuneStart::Setpoint;
    // Below this firmware the tuning's result code is "Damping" and every code above 0 fails,
    // and the check step after it runs from 40 to 60 % (0: "Beta" and 40 to 45 % always).
    int betaResultFirmware = 0;
    // Cancelling a task. IdleCheck: 253 until the device reports idle. RepeatStop: 253 and,
    // once it is answered, a second 253 two seconds later; a 253 answered busy (or delayed or
    // garbled) or not at all is sent again within the same tries, and a pair in which the device
    // refused one stops only once the device reports idle. Either way a tuning stopped after its
    // 189 was taken gets the damping and beta from before it written back, once the device
    // reports idle.
    enum class Abort { IdleCheck, RepeatStop };
    Abort abort = Abort::IdleCheck;
    // The ramp's variables, and whether its set point is kept within 3.8..20.2 mA.
    RampNames rampNames{"Type", "Setpoint", "Pos"};
    bool limitRampSetpoint = true;
    // The elapsed times are shown on every tick.
    bool timesEveryTick = false;
    // Cancel Current Task before the first task has started ends the run as Cancel All does.
    bool earlyCancelCancelsAll = false;
    // The tick of a task that ended at once sends no watch (the program's watch is a mode
    // command, not a read).
    bool watchOnlyRunningTasks = false;
    // The "Mode" of setup mode: a run started elsewhere skips the sheet's next save question
    // after the air action.
    int setupModeCode = 0;
    // Bit 1 of "ConfigFlags1" set means air to close (else air to open).
    bool airBitMeansClose = false;
    // The factory reset: the values (empty: the table-driven positioners' set), "ConfigFlags1"
    // for air to open and air to close, and the two position times in seconds (-1: off) for
    // setFactoryTimes.
    std::vector<FactoryValue> factoryValues;
    int factoryFlagsAirToOpen = 6;
    int factoryFlagsAirToClose = 4;
    double factoryTime1 = -1.0;
    double factoryTime2 = -1.0;
    // The status text of a row whose mode change failed (the run fails); empty: "Canceled".
    std::string modeChangeFailedText;
    // How the device-memory tests (Recording::DeviceMemory) are asked for: the variable that
    // carries the step's seconds and the one that carries the extended signature's rate, the
    // extended signature's "Type", its second run (Reversed: start and end exchanged; ByParam:
    // the same run with "Param" 1 after "Param" 0), and whether 48's fault bit is read before
    // each segment.
    struct MemoryTests {
        const char* stepSeconds = "Param";
        const char* extendedRate = "Param";
        int extendedType = 2;
        enum class SecondRun { Reversed, ByParam };
        SecondRun secondRun = SecondRun::Reversed;
        bool faultCheck = true;
    };
    MemoryTests memoryTests;
    // The ramp's task starts with the Monitor's manual mode (goManual).
    bool manualBeforeRamp = false;
};

// The texts of a program's run: the caption, the heading over the rows and the completion text;
// a failed run ends with the completion text and " - Failed".
inline constexpr char kProcedureFailedSuffix[] = " - Failed";
SetupTexts ProcedureRunTexts(const std::string& caption, const std::string& heading,
                             const std::string& completion);

// What a busy probe's control block tells the watch: a busy server or a time-out (-2, -3) is a
// lost poll; the server's -8 is busy behind a multiplexer; a first status byte with bit 7 set is
// no response code but a communication error (or the server's own "no reply" word): a lost poll,
// so a line that keeps garbling the replies ends the run instead of holding it busy; otherwise
// bit 0x2000 of the response word (response code 32) is busy whatever the status (the server
// ends an exchange whose reply carries an error code with status 0); an answer (status 1)
// without the bit is idle; any other failed exchange tells nothing of the device: a lost poll.
// The probe keeps the device's own bit rule; the ramp's resend rule is IsBusyReply.
SetupTaskSet::Poll BusyProbeOf(int status, int responseWord, bool multiplexer);
// The same probe as a check of a tuning's start, where only the device's own answer can show it
// tuning: a multiplexer busy with the loop (-8, still so after AskPastBusyMultiplexer) kept the
// request from the device, so the check is lost (it counts toward the lost line), not busy.
SetupTaskSet::Poll StartCheckOfProbe(int status, int responseWord);
// The check of a tuning's start by a program's probe: `probe` sends it without an error box and
// gives its control block; it is asked past a busy multiplexer (CheckTuningStart, `pause` between
// two asks) and its last block judged by StartCheckOfProbe. `seen` (may be empty) is given that
// block and the verdict.
SetupTaskSet::Poll CheckTuningStartByProbe(
    const std::function<CmdCtrlBlock()>& probe, const std::function<void()>& pause,
    const std::function<void(const CmdCtrlBlock&, SetupTaskSet::Poll)>& seen = {});

class BoundProcedureTasks : public SetupTaskSet {
public:
    // Reads "Mode" as the mode the run returns to; empties slot 0 for the measured requests.
    BoundProcedureTasks(SetupDevice& device, ProcedureHooks hooks, ProcedureRequest request,
                        ProcedureOptions options = {});

    void StartTask(SetupRunner& runner, int row, int code) override;
    // The ramp, and a recorded segment while its read goes on across the ticks.
    bool IsDriven(int code) const override {
        return code == kProcRampTest || m_readingSegment != 0;
    }
    bool Drive(SetupRunner& runner, int row) override;
    Poll PollDevice() override;
    bool WatchedWhileBusy(int code) const override {
        return code == kProcExtendedSignature && !MemoryRecordings();
    }
    bool ReadResultStatus() override;
    void EvaluateResult(SetupRunner& runner, int row, int code) override;
    bool FinishesAtStart(int code) const override;
    void AbortProcedure(SetupRunner& runner, int code) override;
    bool BeforeTask(SetupRunner& runner, int row) override;
    void BeforeResult(SetupRunner& runner, int resultRow) override;
    bool WatchesFromFirstTick() const override { return true; }
    bool TimesEveryTick() const override { return m_options.timesEveryTick; }
    bool EarlyCancelCancelsAll() const override { return m_options.earlyCancelCancelsAll; }
    bool WatchesOnlyRunningTasks() const override { return m_options.watchOnlyRunningTasks; }

    int StartingMode() const { return m_startingMode; }
    int TunePhase() const { return m_tunePhase; }
    int SegmentPhase() const { return m_phase; }

private:
    bool Send(int command);
    // False (the row ended "Failed") when the device did not take `command`.
    bool StartCommandTaken(SetupRunner& runner, int row, int command);
    // The tuning's start as StartTuningOnDevice asks for it: 189, the watch's poll, a tuning
    // marked taken and running (and unmarked, its phase done, when the device did not take it).
    TuneStartHooks TuningStartHooks();
    // The program's poll when it has one, else 251 answered with its busy flag clear.
    bool IsDeviceIdle();
    bool SetSetupMode();
    // The task's mode entered; false after the row was ended for a failed mode change.
    bool EnterModeFor(SetupRunner& runner, int row);
    void FailModeChange(SetupRunner& runner, int row);
    // The Find Stops Failed flag cleared when the user agrees; false after the row was ended.
    bool ClearStopsFlag(SetupRunner& runner, int row);
    void EvaluateStopsFlag(SetupRunner& runner, int row);
    void StartDirectAutoTune(SetupRunner& runner, int row);
    bool Offline() const;
    int Firmware() const;
    bool BufferFirmware() const { return Firmware() >= m_options.bufferFirmware; }
    bool LateBufferFirmware() const { return Firmware() > m_options.bufferFirmware; }
    bool FaultBit(std::uint8_t bit, const char* name = "FaultCode2");
    bool MemoryRecordings() const {
        return m_options.recording == ProcedureOptions::Recording::DeviceMemory;
    }
    bool HeldTuning() const {
        return m_options.tuneStart == ProcedureOptions::TuneStart::HeldInSetup;
    }
    // The running task's procedure stopped by the option's way: confirmed, not confirmed (a
    // device that stays busy or answers every stop busy), or a stop unanswered over a line the
    // watch's lost polls had all but lost (LineLostWithOneMore). `putBack`: a tuning's values are
    // to go back, which needs the device seen idle.
    StopSeen StopConfirmed(SetupRunner& runner, bool putBack);
    StopSeen AbortByIdleCheck(SetupRunner& runner);
    // How the two stops of the repeated stop were taken: both answered, answered with one of them
    // refused, not both within the tries, or a stop unanswered over a line counted lost.
    enum class StopPair { Answered, Refused, NotTaken, LineLost };
    StopPair AbortByRepeatedStop(SetupRunner& runner);
    // A tuning whose 189 the device took and that has not ended: a stop may leave its result
    // code in the damping or beta.
    bool TuningToPutBack() const { return m_tuneTaken && m_tunePhase != kTuneDone; }
    // The segments of the phase of task 9 or 11 from `m_readingSegment` on (`resume`: the read
    // of that segment goes on); once all are read the phase moves on. Pending: the segment read
    // goes on with the next tick. Failed: a block was not read, the row ended "Failed".
    SegmentRead ReadMemorySegments(SetupRunner& runner, int row, bool resume);
    // The phase after its segments were read: the way back started or the recording done.
    void AfterMemorySegments(SetupRunner& runner, int row);
    // 48's fault bit of the memory recordings: the row "Canceled".
    bool MemoryTestFailed(SetupRunner& runner, int row);
    void StartHeldAutoTune(SetupRunner& runner, int row);
    void RunHeldAutoTune(SetupRunner& runner, int row);
    void RunMemoryStep(SetupRunner& runner, int row);
    void RunMemoryExtended(SetupRunner& runner, int row, int type);
    void Message(const std::string& text);
    void Front(bool pump);
    // True when the measurement began. False after a cancel handled while it waited (nothing is
    // told), else after the box and Cancel All.
    bool MeasurementStarted(SetupRunner& runner);
    double Param3() const;
    ProcedurePid ReadPid();

    void RunSetTagTask(SetupRunner& runner, int row);
    void RunAirActionTask(SetupRunner& runner, int row);
    void WriteFactoryValues();
    void RunFindStops(SetupRunner& runner, int row);
    void EvaluateFindStops(SetupRunner& runner, int row);
    void EvaluateFindStopsByFaultCode4(SetupRunner& runner, int row);
    void StartAutoTune(SetupRunner& runner, int row);
    void RunAutoTune(SetupRunner& runner, int row);
    // The tuned values' result code: for a failure the damping and beta from before the tuning
    // put back and the reason returned; empty for a success.
    std::string JudgeTuning(bool byDamping);
    // The damping and beta kept when a tuning starts, and put back into the variables where the
    // tuning must not leave its result code.
    void SaveTuning();
    void PutBackTuning();
    // A tuning stopped while it ran may leave its result code in the device's damping or beta
    // (216 and 173 carry them): the values from before it are put back and written (173). A
    // write the device does not take fails the row with kTunedValuesNotWritten.
    void PutBackStoppedTuning(SetupRunner& runner, int row);
    void FinishAutoTune(SetupRunner& runner, int row);
    // The tuning's failure told ("sCL2_15" and `reason`) and its row ended "Failed".
    void FailTuning(SetupRunner& runner, int row, const std::string& reason);
    void StartStandardSignature(SetupRunner& runner, int row);
    // The next step of the legs from where the last one ended; false once the legs are done.
    bool NextStep();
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
    int m_code = 0;             // the running task's
    bool m_statusRead = false;  // the last 136 was answered
    bool m_commandFailed = false;
    // The air action reloaded the pages: the save question of the mode return is skipped.
    bool m_pagesReloaded = false;
    int m_tunePhase = 0;
    // The device may have taken this task's 189: set with the running phase as soon as 189 went
    // out without a refusal, so a cancel handled while the start is checked puts back what the
    // tuning may have overwritten; cleared when the checks found the device idle.
    bool m_tuneTaken = false;
    int m_savedBeta = 0;
    double m_savedDamping = 0.0;
    // The step test's legs.
    double m_stepStart = 0.0, m_stepEnd = 0.0, m_stepSize = 0.0;
    bool m_outbound = true;
    bool m_firstStep = true;
    RampState m_ramp;
    int m_phase = 0;  // tasks 9 and 11
    // The segment whose read goes on across the ticks (0: none).
    int m_readingSegment = 0;
    bool m_taskDone = false;
    std::vector<std::uint16_t> m_words;
};

}  // namespace kv::appkit
