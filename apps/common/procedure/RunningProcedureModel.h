#pragma once
// The Running Procedure dialog's model: watches a procedure running inside the transmitter and
// ends when it is over. Two modes:
//  - poll mode: a caller has started the procedure (the autotune); each tick polls 251 until
//    "Percent Complete" and "Process Id" are both 0;
//  - sweep mode: the model runs the AO1 sweep itself: stops any running procedure (253 and up to
//    11 polls), arms the buffer and starts the sweep (192 with buffer 128, then 190/9), reads the
//    result buffer block by block with 192, and once the device is idle converts it into the
//    process-wide sweep series.
// A table-driven program (the GLMX) watches instead for the transmitter to take Manual mode again:
// each tick asks for it (163) and, once it is not refused as busy, reads the mode (160) and moves
// a transmitter back in Manual on to Diagnostic mode (169).
// Every request waits for the server, shows no box of the server's and throws on failure; the
// model shows the failure itself and ends with Cancel. The dialog drives Tick from its timer and
// ends with the tick's outcome; Cancel may arrive between ticks or, while a sweep block is read,
// from the events the model lets run (the pump). UI thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "kv/hartio/CmdCtrlBlock.h"

class IKVHartIO;

namespace kv::appkit {

class BoundParameterStore;

// The AO1 sweep's result, process-wide (empty at start): the set points and read-backs of the
// AO1 current in mA, always of equal length, and the second pair of series of a loaded record.
// The Running Procedure dialog replaces the first pair after a complete sweep.
extern std::vector<float> g_sweepSetpoints;
extern std::vector<float> g_sweepReadbacks;
extern std::vector<float> g_secondSeriesX;
extern std::vector<float> g_secondSeriesY;

inline constexpr const char* kProcedureFailedToStop = "Failed to stop processor";
inline constexpr const char* kProcedureNoData = "No data found!";
inline constexpr const char* kProcedureRunning = "Running";
inline constexpr const char* kProcedureLoadingFormat = "Loading data: %d%%";
inline constexpr const char* kProcedureFailureLog = "Failure during Connect:\n%s";
inline constexpr const char* kProcedureCommErrorFormat = "Communication error: %d.";

// The words of one buffer block.
inline constexpr int kSweepBlockWords = 16;
// How often the SoftMux reading asks for a repeated or empty block again before it takes the
// buffer as complete.
inline constexpr int kSweepMuxRepeats = 10;

// The expected number of buffer blocks of a sweep: 1 + the whole part of |end - start| /
// increment / 8 (eight points to a block), the quotient formed in double from the
// single-precision values.
int ExpectedSweepBlocks(float start, float end, float increment);

// Converts a raw sweep buffer (pairs of set point and read-back in 0.001 mA) into the two series:
// a pair holding -32768 is dropped; a pair with the set point of the last kept pair replaces it,
// except for the buffer's last pair, which is always appended. False (series untouched) for a
// buffer of 2 words or fewer.
bool ConvertSweepBuffer(std::span<const std::int16_t> words, std::vector<float>& setpoints,
                        std::vector<float>& readbacks);

// How the model learns that the transmitter's procedure is over.
enum class ProcedureWatch {
    // 251's "Percent Complete" and "Process Id" (the 38900; also the sweep).
    ProcessPoll,
    // The transmitter takes Manual mode (163) again; then 160, and 169 from Manual (the GLMX).
    ManualMode,
};

// The parts in which programs' Running Procedure dialogs differ. The 38900's are the defaults.
struct RunningProcedureOptions {
    int dialogId = 38;
    int textId = 1121;
    // 0: the dialog has no progress bar.
    int progressId = 1203;
    bool cancelButton = true;
    ProcedureWatch watch = ProcedureWatch::ProcessPoll;
    // The dialog's timer: the first tick after firstTickMs, each next one nextTickMs after the
    // tick before ended.
    int firstTickMs = 50;
    int nextTickMs = 1;
    // ProcedureWatch::ManualMode: the program's server, whose command tables carry the mode
    // commands, and the program's variables bound to it ("Mode"). Both outlive the model.
    IKVHartIO* tableServer = nullptr;
    BoundParameterStore* tableVariables = nullptr;
    // The caption of the model's message boxes.
    std::string boxCaption;
    // The connection is a SoftMux multiplexer: a repeated or empty block is asked for again.
    bool softMux = false;
    // Run while the dialog is open (a program whose Monitor poll must rest meanwhile).
    std::function<void()> pausePolling;
    std::function<void()> resumePolling;
};

class RunningProcedureModel {
public:
    enum class TickEnd { Again, Ok, Cancel };
    enum SweepState { kSweepStart = 0, kSweepRead = 1, kSweepDone = 2 };

    static constexpr int kStopPauseMs = 200;
    static constexpr int kStopPolls = 11;
    static constexpr int kStopPollPauseMs = 1000;
    // ProcedureWatch::ManualMode: the pauses after the procedure's end and after 169.
    static constexpr int kManualSettleMs = 4000;
    static constexpr int kDiagnosticSettleMs = 1000;

    explicit RunningProcedureModel(RunningProcedureOptions options = {});

    const RunningProcedureOptions& Options() const { return m_options; }

    // Sweep mode with the three sweep currents (mA); without it the model polls.
    void SetSweep(float start, float end, float increment);
    bool SweepMode() const { return m_sweep; }
    int SweepState() const { return m_state; }

    // Shown progress: 0..100 and the bar's caption. `onProgress` runs after each change.
    int Progress() const { return m_progress; }
    const std::string& ProgressCaption() const { return m_progressCaption; }
    void SetProgressListener(std::function<void()> onProgress) {
        m_onProgress = std::move(onProgress);
    }
    // Lets pending events run while a sweep is read (the dialog's Cancel button); the default
    // uses the platform notifier's pump. Not called once Cancel has been asked for.
    void SetPump(std::function<void()> pump) { m_pump = std::move(pump); }

    // The dialog's timer: one step; Again re-arms the timer with the options' nextTickMs.
    TickEnd Tick();
    // The Cancel button (and the failure paths): stops the device's procedure; the dialog ends
    // at the end of the running tick or with the next one.
    void Cancel();
    bool CancelRequested() const { return m_cancel; }
    bool Complete() const { return m_complete; }

    // One poll of 251: true when it was answered and found the device idle.
    bool PollProcedure();
    // 253, 200 ms, then up to 11 polls 1000 ms apart; true when the device became idle.
    bool StopProcessor();

private:
    TickEnd WatchManualMode();
    bool SendTable(int command, CmdCtrlBlock& block);
    void ReadSweepBuffer();
    bool ReadBufferData();
    bool CollectData();
    void Send(int command, int sub = -1);
    void SetProgress(int percent, std::string caption);
    void PumpPendingMessages();
    void ReportHartFailure(const std::string& what);
    void ReportOtherFailure(int where);
    void Warn(const char* text);

    RunningProcedureOptions m_options;
    CmdCtrlBlock m_block{true, 1, 0};
    bool m_sweep = false;
    float m_start = 0.0F;
    float m_end = 0.0F;
    float m_increment = 0.0F;
    int m_state = kSweepStart;
    std::uint8_t m_bufferId = 0;
    std::uint8_t m_readTag = 0;
    int m_blocks = 0;
    bool m_stopped = false;
    bool m_cancel = false;
    // Set only by an answered poll that finds the device idle (a sweep: once its series have
    // been filled), so an unanswered poll never ends the dialog with OK.
    bool m_complete = false;
    std::vector<std::int16_t> m_raw;
    int m_progress = 0;
    std::string m_progressCaption;
    std::function<void()> m_onProgress;
    std::function<void()> m_pump;
};

}  // namespace kv::appkit
