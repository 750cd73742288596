/*
 * Carries a device procedure forward in ticks: it polls a running procedure, watches manual mode
 * through the table server, or runs a sweep and collects its samples. A sweep first stops whatever
 * runs, then arms the buffer and starts, gathers raw words in m_raw until the buffer ends, and
 * converts them into the global series once the device is idle. Requests made through Send share
 * m_block, so a status must be read before the next request. Events are pumped inside a sweep
 * tick, so m_cancel can change midway and is tested again after the pump.
 */
#include "procedure/RunningProcedureModel.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "controller/ControllerDevice.h"
#include "device/CHartDevice.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Notifier.h"
#include "settings/FrameworkLog.h"
#include "workers/HartCmdPasses.h"

namespace kv::appkit {

// The results of the last converted sweep, matched by index. They are replaced as a pair, and a
// sweep that brings too few words leaves the earlier results in place.
std::vector<float> g_sweepSetpoints;
std::vector<float> g_sweepReadbacks;
std::vector<float> g_secondSeriesX;
std::vector<float> g_secondSeriesY;

namespace {

constexpr int kRpCmdStartSweep = 190;
constexpr int kRpSubStartSweep = 9;
constexpr int kRpCmdReadBuffer = 192;
constexpr int kRpCmdPoll = 251;
constexpr int kRpCmdStop = 253;
constexpr int kRpCmdReadMode = 160;
constexpr int kRpCmdManualMode = 163;
constexpr int kRpCmdDiagnosticMode = 169;
constexpr std::uint8_t kRpModeManual = 4;
constexpr std::uint8_t kRpModeDiagnostic = 7;
// The response code's busy bit: the transmitter answers 32 while its procedure runs.
constexpr int kRpResponseBusyBit = 0x20;
constexpr std::uint8_t kRpArmBufferId = 128;
// Marks a word without a valid sample; a pair with it on either side is dropped before scaling.
constexpr std::int16_t kRpInvalidWord = -32768;
// Raw words count thousandths, so 12000 becomes 12.0.
constexpr float kRpWordScale = 0.001F;
constexpr int kRpPointsPerBlock = 8;

// Where a failure that is not the request's own was caught ("Communication error: N.").
constexpr int kRpWhereStop = 0;
constexpr int kRpWherePoll = 1;
constexpr int kRpWhereSweep = 3;
constexpr int kRpWhereBuffer = 4;

// The previous block of the SoftMux reading: one for the program, kept from sweep to sweep.
std::array<std::int16_t, kSweepBlockWords>& PreviousMuxBlock() {
    static std::array<std::int16_t, kSweepBlockWords> block{};
    return block;
}

CKvHartVariable* RpVariable(const char* name) {
    return kv::devframework::FindDeviceVariable(name, true);
}

std::uint8_t RpByte(const char* name) {
    return RpVariable(name)->Value(std::uint8_t{});
}

void RpSetByte(const char* name, std::uint8_t value) {
    CKvHartVariable* variable = RpVariable(name);
    variable->SetValue(static_cast<std::int32_t>(value));
    variable->SetInitialized(true);
}

}  // namespace

// Serves only to scale the loading percentage. A sweep from 0 to 100 by 5 gives 100 / 5 / 8 = 2.5,
// hence 1 + 2 = 3 blocks, which fits its 21 points. The distance is absolute, so a falling sweep
// counts the same as a rising one.
int ExpectedSweepBlocks(float start, float end, float increment) {
    const double quotient = std::fabs(static_cast<double>(end) - static_cast<double>(start)) /
                            static_cast<double>(increment) / kRpPointsPerBlock;
    // Parameters the caller has not checked (an increment of 0) count as one block.
    if (!std::isfinite(quotient) || quotient > 1e6) {
        // Dividing by 0 gives infinity, or NaN when start equals end. The upper bound also keeps
        // the conversion to int below within range.
        return 1;
    }
    return 1 + static_cast<int>(quotient);
}

// Words come as setpoint and readback in turn. Of several readings at one setpoint the latest
// replaces those before it: 1000, 900, 1000, 980, 2000, 1950 gives setpoints 1.0, 2.0 and
// readbacks 0.98, 1.95. An odd word at the end is ignored.
bool ConvertSweepBuffer(std::span<const std::int16_t> words, std::vector<float>& setpoints,
                        std::vector<float>& readbacks) {
    if (words.size() <= 2) {
        // A single pair is not a series. Returning before the clears keeps the caller's earlier
        // values.
        return false;
    }
    setpoints.clear();
    readbacks.clear();
    bool kept = false;
    std::int16_t lastSetpoint = 0;
    for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
        const std::int16_t setpoint = words[i];
        const std::int16_t readBack = words[i + 1];
        if (setpoint == kRpInvalidWord || readBack == kRpInvalidWord) {
            continue;
        }
        // True for the final pair only: with 6 words, i = 4 gives 8 > 6, while i = 2 gives 6 > 6.
        // That pair is added even when it repeats the setpoint before it.
        const bool lastPair = i + 4 > words.size();
        if (kept && setpoint == lastSetpoint && !lastPair) {
            setpoints.pop_back();
            readbacks.pop_back();
        }
        readbacks.push_back(static_cast<float>(readBack) * kRpWordScale);
        setpoints.push_back(static_cast<float>(setpoint) * kRpWordScale);
        // Updated for kept pairs only, so an invalid pair in the middle does not break a run of
        // equal setpoints.
        lastSetpoint = setpoint;
        kept = true;
    }
    return true;
}

RunningProcedureModel::RunningProcedureModel(RunningProcedureOptions options)
    : m_options(std::move(options)) {}

// Puts the model in sweep mode; the device is not touched until the next Tick.
void RunningProcedureModel::SetSweep(float start, float end, float increment) {
    m_sweep = true;
    m_start = start;
    m_end = end;
    m_increment = increment;
    m_state = kSweepStart;
}

void RunningProcedureModel::Send(int command, int sub) {
    CHartDevice::GetInstance(true)->SendHartCmd(command, &m_block, sub);
}

// The values are stored before the listener is called, because it reads them back from the model.
void RunningProcedureModel::SetProgress(int percent, std::string caption) {
    m_progress = percent;
    m_progressCaption = std::move(caption);
    if (m_onProgress) {
        m_onProgress();
    }
}

// The pumped events may include a click on Cancel, which re-enters the model and sends the stop
// through the same m_block. After this call a caller must test m_cancel again and not rely on the
// block's earlier answer. Once cancelled, nothing more is pumped.
void RunningProcedureModel::PumpPendingMessages() {
    if (m_cancel) {
        return;
    }
    if (m_pump) {
        m_pump();
    } else {
        kv::platform::GetNotifier().PumpEvents();
    }
}

void RunningProcedureModel::Warn(const char* text) {
    kv::platform::GetNotifier().MessageBox(text, m_options.boxCaption, MB_OK | MB_ICONWARNING);
}

// The log gets the exception's own text, while the box prefers the status text for the last answer
// in m_block and falls back to the exception's when there is none.
void RunningProcedureModel::ReportHartFailure(const std::string& what) {
    kv::devframework::FrameworkLog(kLogError, kProcedureFailureLog, what.c_str());
    const char* text = CmdCtrlBlock::GetStatusText(m_block.m_Status, m_block.m_RspWord,
                                                   m_block.m_Cmd);
    const bool known = text != nullptr && *text != '\0';
    kv::platform::GetNotifier().MessageBox(known ? std::string(text) : what,
                                           m_options.boxCaption, MB_OK | MB_ICONERROR);
}

void RunningProcedureModel::ReportOtherFailure(int where) {
    kv::platform::GetNotifier().MessageBox(
        kv::hartcmds::StringPrintf(kProcedureCommErrorFormat, where), m_options.boxCaption,
        MB_OK | MB_ICONERROR);
}

// True only when the device reports both 0 percent and process 0, which means idle. At 40 percent
// it shows "40%" and returns false. A failed or unanswered poll also returns false and leaves
// m_complete as it was, so a caller that polls for another purpose must reset that flag itself.
bool RunningProcedureModel::PollProcedure() {
    try {
        Send(kRpCmdPoll);
        if (m_block.m_Status != 1) {
            return false;
        }
        const int percent = RpByte("Percent Complete");
        const int process = RpByte("Process Id");
        // Zero is not shown, so the bar keeps its last position when the procedure goes idle.
        if (percent > 0) {
            SetProgress(percent, std::to_string(percent) + "%");
        }
        m_complete = percent == 0 && process == 0;
        return m_complete;
    } catch (CKvHartException& error) {
        error.SetReported(true);
        ReportHartFailure(error.GetErrorMessage());
    } catch (const std::exception&) {
        ReportOtherFailure(kRpWherePoll);
    }
    return false;
}

// An accepted stop is not enough: success means that a later poll found the device idle.
// PollProcedure handles its own failures, so a failing poll just uses up one of the kStopPolls
// tries.
bool RunningProcedureModel::StopProcessor() {
    try {
        Send(kRpCmdStop);
        kv::platform::Sleep(static_cast<std::uint32_t>(kStopPauseMs));
        if (m_block.m_Status != 1) {
            return false;
        }
    } catch (CKvHartException& error) {
        error.SetReported(true);
        ReportHartFailure(error.GetErrorMessage());
        return false;
    } catch (const std::exception&) {
        ReportOtherFailure(kRpWhereStop);
        return false;
    }
    for (int poll = 0; poll < kStopPolls; ++poll) {
        if (PollProcedure()) {
            return true;
        }
        kv::platform::Sleep(static_cast<std::uint32_t>(kStopPollPauseMs));
    }
    return false;
}

void RunningProcedureModel::Cancel() {
    // Raised before the stop is sent, so a sweep loop that was interrupted by this call ends even
    // if the device does not stop.
    m_cancel = true;
    if (!StopProcessor()) {
        Warn(kProcedureFailedToStop);
    }
}

RunningProcedureModel::TickEnd RunningProcedureModel::Tick() {
    // Decided before m_cancel is looked at: in this mode the server's answers alone determine the
    // outcome.
    if (m_options.watch == ProcedureWatch::ManualMode) {
        return WatchManualMode();
    }
    if (m_cancel) {
        // Cancelled between two ticks: the stop has been sent, nothing more starts.
        return TickEnd::Cancel;
    }
    if (m_sweep && !m_stopped) {
        if (!StopProcessor()) {
            Warn(kProcedureFailedToStop);
            return TickEnd::Cancel;
        }
        m_stopped = true;
        // The stop's idle poll is not the sweep's end: only the filled series complete it.
        m_complete = false;
        // Arms and starts the sweep, moving the state from kSweepStart to kSweepRead; the call
        // below then begins reading within the same tick. If this one fails it has cancelled, and
        // the call below is skipped.
        ReadSweepBuffer();
    }
    if (m_sweep && !m_cancel) {
        ReadSweepBuffer();
    } else if (!m_sweep) {
        PollProcedure();
    }
    if (m_cancel) {
        return TickEnd::Cancel;
    }
    // Without a sweep, a failed poll does not set m_complete, so the watch goes on with another
    // tick.
    return m_complete ? TickEnd::Ok : TickEnd::Again;
}

// A missing server counts as a request that was not sent. True says only that the call went
// through; the device's verdict is in the block.
bool RunningProcedureModel::SendTable(int command, CmdCtrlBlock& block) {
    if (m_options.tableServer == nullptr) {
        return false;
    }
    const HRESULT hr = m_options.tableServer->HartCmd(command, &block);
    return SUCCEEDED(hr);
}

RunningProcedureModel::TickEnd RunningProcedureModel::WatchManualMode() {
    // Waits for the server; the outcome is read here, no box of the server's.
    CmdCtrlBlock block(1, 0);
    const bool sent = SendTable(kRpCmdManualMode, block);
    // The response code is the high byte: a word of 0x2000 gives 0x20, the busy bit, and the watch
    // goes on.
    const int responseCode = (block.m_RspWord >> 8) & 0xFF;
    if (!sent || block.m_Status < 0 || (responseCode & kRpResponseBusyBit) != 0) {
        // Not answered, or busy while the procedure runs: the dialog waits for the next tick. A
        // refusal for another reason (the server's status 0) means the procedure is over.
        return TickEnd::Again;
    }
    // The procedure is over.
    kv::platform::Sleep(static_cast<std::uint32_t>(kManualSettleMs));
    // A mode that was not read now (or a mode command not taken) would be the one from before
    // the procedure: only an answered read moves the device on.
    if (!SendTable(kRpCmdReadMode, block) || block.m_Status != 1 ||
        m_options.tableVariables == nullptr ||
        BoundByte(*m_options.tableVariables, "Mode") != kRpModeManual) {
        return TickEnd::Cancel;
    }
    if (!SendTable(kRpCmdDiagnosticMode, block) || !block.IsResponseOk()) {
        return TickEnd::Cancel;
    }
    kv::platform::Sleep(static_cast<std::uint32_t>(kDiagnosticSettleMs));
    // Reached only after the device took the mode command, so a refusal leaves the table's Mode as
    // it was read. The null test on tableVariables above covers this use too.
    SetBoundByte(*m_options.tableVariables, "Mode", kRpModeDiagnostic);
    m_complete = true;
    return TickEnd::Ok;
}

// Takes one step of the sweep per call, and does so only in the start and read states. The state
// moves on only after a step's requests have gone through. If the device is still busy when the
// buffer ends, m_raw is kept and the next tick reads again, appending to it.
void RunningProcedureModel::ReadSweepBuffer() {
    try {
        CKvHartVariable* params = RpVariable("AO Sweep Param");
        const float values[3] = {m_start, m_end, m_increment};
        params->SetValue(values, 3);
        params->SetInitialized(true);
        if (m_state == kSweepStart) {
            RpSetByte("Buffer Id", kRpArmBufferId);
            RpSetByte("Buffer Read Tag", 0);
            // Arming the buffer: its outcome does not matter, the start below tells.
            m_block.SetThrowOnError(false);
            Send(kRpCmdReadBuffer);
            m_block.SetThrowOnError(true);
            Send(kRpCmdStartSweep, kRpSubStartSweep);
            m_blocks = 0;
            SetProgress(m_progress, kProcedureRunning);
            PumpPendingMessages();
            m_bufferId = 0;
            // The arming request used tag 0; the reading counts up from 1.
            m_readTag = 1;
            m_raw.clear();
            m_state = kSweepRead;
        } else if (m_state == kSweepRead) {
            // The order matters: the device is polled only once the buffer has been read to its
            // end and nobody has cancelled.
            if (ReadBufferData() && !m_cancel && PollProcedure()) {
                // The idle poll has just set this flag. It is taken back until the series are
                // filled, so that Tick cannot report OK for a sweep without data.
                m_complete = false;
                const bool converted = CollectData();
                m_raw.clear();
                m_state = kSweepDone;
                if (converted) {
                    m_complete = true;
                } else {
                    Cancel();
                }
            }
        }
    } catch (CKvHartException& error) {
        // The exception may come while throwing is switched off for the arming request, so it is
        // switched on again here.
        m_block.SetThrowOnError(true);
        error.SetReported(true);
        ReportHartFailure(error.GetErrorMessage());
        Cancel();
    } catch (const std::exception&) {
        m_block.SetThrowOnError(true);
        ReportOtherFailure(kRpWhereSweep);
        Cancel();
    }
}

// True means the end of the buffer was reached; false means no good answer, a cancel or a failure.
// The tag and the words gathered so far are members, so after an unanswered request the next tick
// asks for the same block and loses nothing.
bool RunningProcedureModel::ReadBufferData() {
    const int expected = ExpectedSweepBlocks(m_start, m_end, m_increment);
    std::array<std::int16_t, kSweepBlockWords>& previous = PreviousMuxBlock();
    int repeats = 0;
    try {
        while (!m_cancel) {
            RpSetByte("Buffer Id", m_bufferId);
            RpSetByte("Buffer Read Tag", m_readTag);
            Send(kRpCmdReadBuffer);
            if (m_block.m_Status != 1) {
                return false;
            }
            // Bounded by the array size, because the reported length sets the iterator ranges used
            // below.
            const int count = std::min<int>(RpByte("Buffer Read Length"), kSweepBlockWords);
            std::array<std::int16_t, kSweepBlockWords> words{};
            const CKvHartVariable* data = RpVariable("Buffer Data Long");
            for (int i = 0; i < kSweepBlockWords; ++i) {
                data->ValueAt(words[static_cast<std::size_t>(i)], i);
            }
            if (m_options.softMux) {
                const bool repeated =
                    count == 0 || std::equal(words.begin(), words.begin() + count, previous.begin());
                if (repeated && repeats < kSweepMuxRepeats) {
                    // The multiplexer may hand back the block before or nothing: ask again,
                    // letting Cancel through meanwhile.
                    ++repeats;
                    PumpPendingMessages();
                    // The tag has not moved, so the same block is requested again.
                    continue;
                }
                if (repeated) {
                    // Still nothing new: the buffer ends here, as after a short block.
                    return true;
                }
                std::copy(words.begin(), words.begin() + count, previous.begin());
                // The limit applies to repeats in a row, so each new block restores the full
                // allowance.
                repeats = 0;
            }
            ++m_readTag;
            // An empty block only marks the end, so it does not count towards the percentage.
            if (count > 0) {
                ++m_blocks;
            }
            // Multiplied before dividing to keep the integer result useful: 2 of 3 blocks gives
            // 66. The cap covers a device that sends more blocks than expected.
            const int percent = std::min(m_blocks * 100 / expected, 100);
            SetProgress(percent, kv::hartcmds::StringPrintf(kProcedureLoadingFormat, percent));
            // Safe to re-enter here for the data's sake, since words and count are local copies
            // that a stop sent from the pump cannot change.
            PumpPendingMessages();
            m_raw.insert(m_raw.end(), words.begin(), words.begin() + count);
            // A short block ends the buffer. When the last data block is exactly full, one more
            // request is needed, and its empty answer ends the reading.
            if (count < kSweepBlockWords) {
                return true;
            }
        }
    } catch (CKvHartException& error) {
        error.SetReported(true);
        ReportHartFailure(error.GetErrorMessage());
        Cancel();
    } catch (const std::exception&) {
        ReportOtherFailure(kRpWhereBuffer);
        Cancel();
    }
    return false;
}

bool RunningProcedureModel::CollectData() {
    // False here makes the caller cancel the sweep, so the warning is shown before the stop is
    // sent.
    if (!ConvertSweepBuffer(m_raw, g_sweepSetpoints, g_sweepReadbacks)) {
        Warn(kProcedureNoData);
        return false;
    }
    return true;
}

}  // namespace kv::appkit
