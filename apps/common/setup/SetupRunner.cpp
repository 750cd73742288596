#include "setup/SetupRunner.h"

#include <utility>

#include "kv/hartcmds/support/CKvDbException.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/platform/Notifier.h"
#include "settings/FrameworkLog.h"
#include "ui/ExceptionBoundary.h"

namespace kv::appkit {

namespace {

// What people read on the row for the exception being handled (call only inside a catch block).
std::string FailureReason() {
    try {
        throw;
    } catch (const CKvDbException& e) {
        // The library's exceptions carry their text in the message, not in what().
        return e.GetErrorMessage().empty()
                   ? kv::hartcmds::StringPrintf("error %d", e.GetErrorCode())
                   : e.GetErrorMessage();
    } catch (...) {
        return kv::ui::CurrentExceptionText();
    }
}

}  // namespace

SetupRunner::SetupRunner(SetupTaskSet& tasks, SetupTimer& timer, SetupTexts texts)
    : m_tasks(tasks), m_timer(timer), m_texts(std::move(texts)) {}

bool SetupRunner::AddTask(const std::string& name, int code) {
    if (m_count >= kMaxSetupTasks) {
        m_overfull = true;
        return false;
    }
    SetupRow& row = m_rows[static_cast<std::size_t>(m_count++)];
    row.name = name;
    row.code = code;
    row.used = true;
    return true;
}

bool SetupRunner::Start() {
    if (m_overfull) {
        // The rows cannot show the request; running part of it would hide the rest.
        m_failure = true;
        m_anyFailed = true;
        m_finished = true;
        Changed();
        return false;
    }
    for (SetupRow& row : m_rows) {
        row.lit = false;
        row.blinkMs = 0;
    }
    const kv::platform::TimePoint now = kv::platform::Clock().Now();
    m_runStart = m_taskStart = m_lastWatch = now;
    m_watchDue = m_tasks.WatchesFromFirstTick();
    m_lostPolls = 0;
    m_current = -1;
    m_step = false;
    m_timer.Arm(kSetupTickMs);
    Changed();
    return true;
}

std::string SetupRunner::FormatSpan(kv::platform::Duration span) {
    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(span).count();
    constexpr long long kDay = 24 * 3600;
    const long long inDay = seconds < 0 ? 0 : seconds % kDay;
    return kv::hartcmds::StringPrintf("%02lld:%02lld:%02lld", inDay / 3600, inDay / 60 % 60,
                                      inDay % 60);
}

void SetupRunner::Changed() {
    if (m_changed) {
        m_changed();
    }
}

template <class Step>
std::optional<std::string> SetupRunner::Guard(int row, Step&& step) {
    const int stops = m_stops;
    try {
        std::forward<Step>(step)();
        return std::nullopt;
    } catch (...) {
        std::string reason = FailureReason();
        kv::devframework::FrameworkLog(kLogError, "Setup task on row %d failed: %s", row,
                                       reason.c_str());
        // A step that pumps the window's messages (the watch's poll, its status read) may have
        // handled a cancel whose stop ended the row (the current one): it keeps what the stop
        // left.
        if (row >= 0 && row < m_count && m_stops == stops) {
            FailTask(row, std::string(kTaskFailed) + " - " + reason);
        }
        return reason;
    }
}

void SetupRunner::OnTimer() {
    if (m_finished || m_stalled) {
        return;
    }
    m_timer.Kill();
    const kv::platform::TimePoint now = kv::platform::Clock().Now();
    if (m_tasks.TimesEveryTick() || m_step || m_current < m_count - 1) {
        m_totalText = FormatSpan(now - m_runStart);
        m_taskText = FormatSpan(now - m_taskStart);
    }
    if (!m_step) {
        StartNextTask();
        if (m_finished || m_stalled) {
            Changed();
            return;
        }
    }
    if (m_step && !m_aborting && m_tasks.IsDriven(m_rows[static_cast<std::size_t>(m_current)].code)) {
        bool goesOn = false;
        const int row = m_current;
        if (!Guard(row, [&] { goesOn = m_tasks.Drive(*this, row); })) {
            if (goesOn) {
                Changed();
                return;
            }
            // A task that ended its row itself (a ramp over a lost line) keeps its result.
            if (m_step) {
                EndTask(row, End::Finished);
            }
        }
        // A step that found the line lost has ended the run: nothing more is watched.
        if (m_finished) {
            Changed();
            return;
        }
    }
    // No task runs: one that ended in its start tick, or a driven one whose last step this was
    // (the watch stayed due while it drove).
    if (!m_step && m_tasks.WatchesOnlyRunningTasks()) {
        m_timer.Arm(kSetupTickMs);
        Changed();
        return;
    }
    if (m_watchDue || now - m_lastWatch >= kWatchInterval) {
        m_watchDue = false;
        m_lastWatch = now;
        Watch();
    } else {
        m_timer.Arm(kSetupTickMs);
    }
    Changed();
}

void SetupRunner::StartNextTask() {
    ++m_current;
    if (m_current >= m_count) {
        const std::optional<std::string> notReturned =
            Guard(m_count, [&] { m_tasks.BeforeResult(*this, m_count); });
        if (notReturned) {
            // The device may still be in the mode the tasks left it in.
            MarkFailed();
        }
        const bool failed = m_failure || m_anyFailed;
        std::string text = failed ? m_texts.failed : m_texts.done;
        if (notReturned) {
            text += " - " + *notReturned;
        }
        WriteResult(failed ? kLampRed : kLampGreen, text);
        return;
    }
    bool ready = true;
    const int row = m_current;
    // The preparation may pump the window's messages (the stop before each task waits with
    // them): a cancel clicked there is noted, and the task it was meant for does not start.
    m_preparing = true;
    const bool threw = Guard(row, [&] { ready = m_tasks.BeforeTask(*this, row); }).has_value();
    m_preparing = false;
    const bool cancelled = std::exchange(m_cancelledWhilePreparing, false);
    if (threw) {
        // The row failed with its reason; the tick goes on as after a task that ended at once.
        return;
    }
    if (!ready) {
        // The routine showed why on the row; the timer stays stopped and only Continue is left.
        m_stalled = true;
        return;
    }
    if (cancelled) {
        // Nothing runs on the device that a stop could end. After Cancel All the rows after this
        // one are cancelled already; after Cancel Current Task the next tick starts the next.
        EndTask(row, End::Canceled);
        return;
    }
    m_step = true;
    m_taskStart = kv::platform::Clock().Now();
    m_taskText = FormatSpan({});
    SetTaskState(row, kLampYellow, kTaskRunning);
    Guard(row, [&] { m_tasks.StartTask(*this, row, m_rows[static_cast<std::size_t>(row)].code); });
}

void SetupRunner::WriteResult(std::uint32_t colour, const std::string& text) {
    m_timer.Kill();
    m_current = m_count;
    m_step = false;
    SetTaskState(m_count, colour, text);
    m_finished = true;
}

void SetupRunner::Watch() {
    const int row = m_step && m_current >= 0 && m_current < m_count ? m_current : -1;
    // A poll that throws got no answer: it counts as lost, and the task it watched has failed.
    SetupTaskSet::Poll poll = SetupTaskSet::Poll::Lost;
    Guard(row, [&] { poll = m_tasks.PollDevice(); });
    if (poll == SetupTaskSet::Poll::Lost) {
        if (LineLost(++m_lostPolls)) {
            LoseCommunications();
        }
    } else {
        m_lostPolls = 0;
        Judge(row, poll);
    }
    if (!m_finished) {
        m_timer.Arm(kSetupTickMs);
    }
}

bool SetupRunner::StillRuns(int row) const {
    return row >= 0 && m_step && m_current == row;
}

void SetupRunner::Judge(int row, SetupTaskSet::Poll poll) {
    // The poll and the status read may pump the window's messages (a poll that waits before it
    // asks): a cancel handled there has stopped the task and ended its row, and the device it
    // finds idle tells nothing of the task. Only a task still running is judged: a row that has
    // ended keeps its result.
    if (row >= 0 && !StillRuns(row)) {
        return;
    }
    const int code = row >= 0 ? m_rows[static_cast<std::size_t>(row)].code : 0;
    if (poll != SetupTaskSet::Poll::Idle && (row < 0 || !m_tasks.WatchedWhileBusy(code))) {
        return;
    }
    bool complete = true;
    const bool threw = Guard(row, [&] { complete = m_tasks.ReadResultStatus(); }).has_value();
    if (!complete) {
        LoseCommunications();
        return;
    }
    if (!threw && StillRuns(row)) {
        Guard(row, [&] { m_tasks.EvaluateResult(*this, row, code); });
    }
}

void SetupRunner::LoseCommunications() {
    m_communicationsLost = true;
    EndOverLostLine();
}

void SetupRunner::EndOverLostLine() {
    if (m_finished) {
        return;
    }
    CancelAll();
    if (m_finished) {
        return;  // the stop of the running task found the line lost and has ended the run
    }
    WriteResult(kLampRed, kLostCommunications);
    MarkFailed();
}

void SetupRunner::MarkFailed() {
    m_failure = true;
    m_anyFailed = true;
}

void SetupRunner::SetTaskState(int row, std::uint32_t colour, const std::string& text) {
    if (row < 0 || row >= kSetupRows) {
        return;
    }
    SetupRow& r = m_rows[static_cast<std::size_t>(row)];
    r.colour = colour;
    r.lit = true;
    r.status = text;
    if (m_current >= 0 && m_current < kSetupRows) {
        m_rows[static_cast<std::size_t>(m_current)].blinkMs =
            colour == kLampYellow ? kSetupBlinkMs : 0;
    }
    Changed();
}

void SetupRunner::EndTask(int row, End end) {
    m_step = false;
    switch (end) {
    case End::Finished:
        SetTaskState(row, kLampGreen, kTaskFinished);
        m_failure = false;
        break;
    case End::Failed:
        FailTask(row, kTaskFailed);
        break;
    case End::Canceled:
        FailTask(row, kTaskCanceled);
        break;
    }
}

void SetupRunner::FailTask(int row, const std::string& text) {
    m_step = false;
    SetTaskState(row, kLampRed, text);
    MarkFailed();
}

void SetupRunner::CancelRemaining() {
    if (m_finished) {
        return;  // the result row is written: no row is current any more
    }
    for (int row = m_current + 1; row < m_count; ++row) {
        SetTaskState(row, kLampRed, kTaskCanceled);
    }
    if (m_count > 0) {
        m_current = m_count - 1;
    }
    MarkFailed();
}

void SetupRunner::CancelCurrentTask() {
    if (m_finished || m_stalled) {
        return;
    }
    // The first task has not started while it is being prepared.
    if ((m_current < 0 || (m_preparing && m_current == 0)) && m_tasks.EarlyCancelCancelsAll()) {
        CancelAll();
        return;
    }
    if (m_aborting) {
        return;  // a second click while the stop pumps: the stop under way ends the row
    }
    if (m_preparing) {
        m_cancelledWhilePreparing = true;  // no task runs yet: the one prepared will not start
        return;
    }
    StopCurrentTask();
    if (m_cancelAllWanted) {
        // Cancel All was pressed while this stop pumped: the run ends as Cancel All ends it.
        CancelRest();
    }
}

void SetupRunner::StopCurrentTask() {
    m_timer.Kill();
    // Only a task still running is stopped: a row that has ended keeps its result.
    if (m_step && m_current >= 0 && m_current < m_count) {
        const int code = m_rows[static_cast<std::size_t>(m_current)].code;
        if (!m_tasks.FinishesAtStart(code)) {
            // The stop pumps the window's messages (its pauses, the idle checks): a cancel
            // clicked meanwhile must not run a second stop inside this one.
            m_aborting = true;
            // A stop that throws leaves the row "Failed" with its reason: the procedure may
            // still run on the device. A stop that ended the row itself keeps its result (and
            // has said through EndLost when what it had to put back was not taken).
            if (Guard(m_current, [&] { m_tasks.AbortProcedure(*this, code); })) {
                m_stopGivenUp = true;
            } else if (m_step) {
                EndTask(m_current, End::Canceled);
            }
            ++m_stops;
            m_aborting = false;
        }
    }
    if (std::exchange(m_stopFoundLineLost, false)) {
        // Ended here, not inside the stop: the clicks it handled are settled by now.
        EndOverLostLine();
    }
    if (!m_finished) {
        m_timer.Arm(kSetupTickMs);
    }
}

void SetupRunner::CancelAll() {
    if (m_finished || m_stalled) {
        return;
    }
    if (m_aborting) {
        // Clicked while a stop pumps: that stop ends its row first, then the rest is cancelled.
        m_cancelAllWanted = true;
        return;
    }
    if (m_preparing) {
        m_cancelledWhilePreparing = true;
    }
    StopCurrentTask();
    CancelRest();
}

void SetupRunner::CancelRest() {
    m_cancelAllWanted = false;
    if (m_finished) {
        return;  // the stop found the line lost: the run has ended over it
    }
    m_timer.Kill();
    CancelRemaining();
    m_timer.Arm(kSetupTickMs);
    Changed();
}

int SetupRunner::Result() const {
    return m_failure || m_anyFailed ? IDCANCEL : IDOK;
}

TaskEnd SetupRunner::RunEnd() const {
    if (m_communicationsLost) {
        return TaskEnd::LineLost;
    }
    if (m_stopGivenUp) {
        return TaskEnd::NotStopped;
    }
    if (m_endLost) {
        return TaskEnd::EndLost;
    }
    if (m_stops > 0) {
        return TaskEnd::Cancelled;
    }
    return m_finished && Result() == IDOK ? TaskEnd::Finished : TaskEnd::Failed;
}

}  // namespace kv::appkit
