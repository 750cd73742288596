#include "workers/WorkerThreadCore.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "workers/ThreadJob.h"

namespace kv::devframework {

namespace {

// Linux knows no per-thread priority classes; a thread's nice value stands in for them. Two
// nice steps per priority step keep "below normal" clearly behind the user-interface thread.
// Priorities count from the nice value the program was started with, so a program started with
// `nice` keeps its workers behind it instead of raising them to an absolute value.
constexpr int kNicePerPriority = 2;
constexpr int kNiceMin = -20;
constexpr int kNiceMax = 19;

int ProcessNice() {
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
    return errno != 0 ? 0 : nice;
}

int NiceFor(int priority) {
    return std::clamp(ProcessNice() - priority * kNicePerPriority, kNiceMin, kNiceMax);
}

int CurrentThreadPriority() {
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    return errno != 0 ? WorkerThreadCore::kPriorityNormal
                      : (ProcessNice() - nice) / kNicePerPriority;
}

// Best effort: raising a thread above the process's own nice value needs privileges the
// programs do not have, so a refusal leaves the thread as it is.
void ApplyNice(int tid, int priority) {
    if (tid != 0) {
        (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), NiceFor(priority));
    }
}

}  // namespace

WorkerThreadCore::WorkerThreadCore() : m_priority(CurrentThreadPriority()) {}

WorkerThreadCore::~WorkerThreadCore() {
    WorkerThreadCore::Stop(kv::platform::kInfinite, true);
}

void WorkerThreadCore::SetPass(std::function<int()> pass) {
    std::lock_guard guard(m_mutex);
    m_pass = std::move(pass);
}

void WorkerThreadCore::Stop(std::uint32_t waitMs, bool wait) {
    if (!RequestStop(wait)) {
        return;
    }
    if (WaitForEnd(waitMs)) {
        FinishStop();
    }
}

bool WorkerThreadCore::RequestStop(bool wait) {
    std::lock_guard guard(m_mutex);
    if (!m_thread.joinable()) {
        return false;
    }
    m_flags |= kFlagStopRequested;
    m_wake.Set();
    // A stop on the loop's own thread never waits: it would wait for itself.
    return wait && m_thread.get_id() != std::this_thread::get_id();
}

bool WorkerThreadCore::WaitForEnd(std::uint32_t waitMs) {
    return m_endedEvent.Wait(waitMs);
}

void WorkerThreadCore::FinishStop() {
    std::lock_guard guard(m_mutex);
    if (m_ended) {
        JoinEndedThread();
        m_flags = 0;
    }
}

std::thread::id WorkerThreadCore::Start(bool leaveIdle) {
    std::lock_guard guard(m_mutex);
    if (m_thread.joinable() && !m_ended) {
        if (!leaveIdle) {
            m_flags &= ~kFlagIdle;
            m_wake.Set();
        }
        return m_thread.get_id();
    }
    JoinEndedThread();
    // The flags stay: a stop request still set lets the new thread run one pass and end.
    m_ended = false;
    m_nativeTid = 0;
    m_endedEvent.Reset();
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        m_ended = true;
        m_endedEvent.Set();
        return {};
    }
    return m_thread.get_id();
}

void WorkerThreadCore::SetJobData(std::unique_ptr<ThreadJob> job) {
    std::lock_guard guard(m_mutex);
    m_jobData = job.get();
    m_ownedJob = std::move(job);
}

void WorkerThreadCore::SetJobData(ThreadJob* job) {
    std::unique_ptr<ThreadJob> previous;
    std::lock_guard guard(m_mutex);
    previous = std::move(m_ownedJob);  // an owned job is freed, a borrowed one left alone
    m_jobData = job;
}

bool WorkerThreadCore::IsStopRequested() const {
    return (GetFlags() & kFlagStopRequested) != 0;
}

void WorkerThreadCore::CloseThreadHandle() {
    std::lock_guard guard(m_mutex);
    JoinEndedThread();
}

void WorkerThreadCore::JoinEndedThread() {
    // The loop takes no lock after it marked its end, so joining under the lock cannot block it.
    if (m_thread.joinable() && m_ended && m_thread.get_id() != std::this_thread::get_id()) {
        m_thread.join();
        m_nativeTid = 0;
    }
}

std::uint32_t WorkerThreadCore::GetFlags() const {
    std::lock_guard guard(m_mutex);
    return m_flags;
}

void WorkerThreadCore::Wake() {
    std::lock_guard guard(m_mutex);
    m_flags &= ~kFlagIdle;
    m_wake.Set();
}

void WorkerThreadCore::SetIdle() {
    std::lock_guard guard(m_mutex);
    m_flags |= kFlagIdle;
}

void WorkerThreadCore::SetPriority(int priority) {
    std::lock_guard guard(m_mutex);
    const bool changed = priority != m_priority;
    m_priority = priority;
    if (changed && m_thread.joinable() && !m_ended) {
        ApplyPriority();
    }
}

int WorkerThreadCore::GetPriority() const {
    std::lock_guard guard(m_mutex);
    return m_priority;
}

void WorkerThreadCore::ApplyPriority() {
    ApplyNice(m_nativeTid, m_priority);
}

void WorkerThreadCore::SetPeriod(std::uint32_t periodMs) {
    std::lock_guard guard(m_mutex);
    m_periodMs = periodMs;
}

ThreadJob* WorkerThreadCore::GetJobData() const {
    std::lock_guard guard(m_mutex);
    return m_jobData;
}

bool WorkerThreadCore::OwnsJobData() const {
    std::lock_guard guard(m_mutex);
    return m_jobData == nullptr || m_ownedJob != nullptr;
}

int WorkerThreadCore::GetResult() const {
    std::lock_guard guard(m_mutex);
    return m_result;
}

bool WorkerThreadCore::HasEnded() const {
    std::lock_guard guard(m_mutex);
    return m_ended;
}

bool WorkerThreadCore::HasThread() const {
    std::lock_guard guard(m_mutex);
    return m_thread.joinable();
}

std::thread::id WorkerThreadCore::GetThreadId() const {
    std::lock_guard guard(m_mutex);
    return m_thread.get_id();
}

void WorkerThreadCore::SetException(const CKvHartException& error) {
    std::lock_guard guard(m_mutex);
    m_exception = error;
}

std::optional<CKvHartException> WorkerThreadCore::GetException() const {
    std::lock_guard guard(m_mutex);
    return m_exception;
}

void WorkerThreadCore::SetEndHook(std::function<void()> hook) {
    std::lock_guard guard(m_mutex);
    m_endHook = std::move(hook);
}

void WorkerThreadCore::Run() {
    {
        std::lock_guard guard(m_mutex);
        m_nativeTid = static_cast<int>(::gettid());
        ApplyPriority();
    }
    int passResult = 0;
    bool firstPass = true;
    // The first pass runs even when a stop was requested before the thread began.
    while (firstPass || !IsStopRequested()) {
        firstPass = false;
        std::uint32_t waitMs = kv::platform::kInfinite;
        bool idle = false;
        {
            std::lock_guard guard(m_mutex);
            idle = (m_flags & kFlagIdle) != 0;
            if (!idle) {
                m_flags &= ~kFlagIdle;
                waitMs = m_periodMs;
            }
        }
        if (!idle) {
            passResult = RunPass();
            if (passResult != 0) {
                break;
            }
        }
        // A stop that is already requested ends the loop now: waiting first would leave a
        // thread restarted with the request still set (or one without period) waiting forever.
        if (waitMs != 0 && !IsStopRequested()) {
            (void)m_wake.Wait(waitMs);
        }
        std::lock_guard guard(m_mutex);
        m_result = 0;
    }
    std::lock_guard guard(m_mutex);
    m_result = passResult;
    m_ended = true;
    if (m_endHook) {
        m_endHook();
    }
    m_endedEvent.Set();
}

int WorkerThreadCore::RunPass() {
    std::function<int()> pass;
    {
        std::lock_guard guard(m_mutex);
        pass = m_pass;
    }
    if (!pass) {
        return 0;
    }
    // A background pass has nobody to report to: whatever it throws counts as a pass that
    // returned 0, and the loop goes on with its next pass.
    try {
        return pass();
    } catch (...) {
        return 0;
    }
}

}  // namespace kv::devframework
