/*
 * Runs a callback pass after pass on one std::thread, while other threads start, stop, wake and
 * query it. m_mutex guards the flags, and two events carry the signals: m_wake cuts the wait
 * between passes short, and m_endedEvent tells Stop that Run is over. Run stores m_result and
 * m_ended before it sets m_endedEvent, so a Stop that gets past its wait finds both in place. The
 * callback runs without the lock held, so it can call the query methods of the object it is given.
 */
#include "server/CKvThread.h"

#include <exception>
#include <string>
#include <utility>

#include "kv/platform/DebugOutput.h"

CKvThread::CKvThread(Callback callback, std::uint32_t periodMs)
    : m_callback(std::move(callback)), m_periodMs(periodMs) {}

CKvThread::~CKvThread() {
    Stop(kv::platform::kInfinite, true);
}

bool CKvThread::Stop(std::uint32_t waitMs, bool wait) {
    bool ownThread = false;
    {
        std::lock_guard guard(m_mutex);
        if (!m_thread.joinable()) {
            return true;
        }
        m_stopRequested = true;
        // A callback that stops its own object must not wait here: m_endedEvent is set only after
        // that callback has returned. It gets false, and the loop ends after the current pass.
        ownThread = m_thread.get_id() == std::this_thread::get_id();
    }
    m_wake.Set();
    if (!wait || ownThread || !m_endedEvent.Wait(waitMs)) {
        return false;
    }
    // The thread takes no lock after it signalled its end, so joining under the lock is safe.
    std::lock_guard guard(m_mutex);
    // Checked again because the lock was released during the wait: another caller may have joined
    // the thread meanwhile, and a second join would throw.
    if (m_thread.joinable()) {
        m_thread.join();
    }
    m_stopRequested = false;
    return true;
}

bool CKvThread::Start(bool noWake) {
    std::unique_lock guard(m_mutex);
    if (m_thread.joinable() && !m_ended) {
        guard.unlock();
        if (!noWake) {
            m_wake.Set();
        }
        return true;
    }
    if (m_thread.joinable()) {
        // An ended thread stays joinable until it is joined, and assigning a new std::thread over
        // a joinable one terminates the process.
        m_thread.join();
    }
    m_ended = false;
    m_endedEvent.Reset();
    // A wake left by the last Stop (its thread ended without waiting) is not a request of the
    // new thread's: it starts with a pass of its own.
    m_wake.Reset();
    m_thread = std::thread([this] { Run(); });
    return true;
}

void CKvThread::SetJobData(std::shared_ptr<void> data) {
    std::lock_guard guard(m_mutex);
    m_jobData = std::move(data);
}

bool CKvThread::IsStopRequested() const {
    std::lock_guard guard(m_mutex);
    return m_stopRequested;
}

void CKvThread::CloseThreadHandle() {
    std::lock_guard guard(m_mutex);
    if (m_thread.joinable() && m_ended && m_thread.get_id() != std::this_thread::get_id()) {
        m_thread.join();
    }
}

int CKvThread::SetPriority(int priority) {
    std::lock_guard guard(m_mutex);
    return std::exchange(m_priority, priority);
}

std::uint32_t CKvThread::GetPeriod() const {
    std::lock_guard guard(m_mutex);
    return m_periodMs;
}

std::shared_ptr<void> CKvThread::JobData() const {
    std::lock_guard guard(m_mutex);
    return m_jobData;
}

bool CKvThread::HasEnded() const {
    std::lock_guard guard(m_mutex);
    return m_ended;
}

int CKvThread::Result() const {
    std::lock_guard guard(m_mutex);
    return m_result;
}

void CKvThread::Run() {
    int result = 0;
    do {
        const std::uint32_t period = GetPeriod();
        result = CallCallback();
        if (result != 0) {
            break;
        }
        if (period != 0) {
            (void)m_wake.Wait(period);
        }
    } while (!IsStopRequested());
    {
        std::lock_guard guard(m_mutex);
        m_result = result;
        m_ended = true;
    }
    m_endedEvent.Set();
}

int CKvThread::CallCallback() {
    // An empty callback counts as a successful pass, so the loop then ends only on a stop request.
    if (!m_callback) {
        return 0;
    }
    try {
        return m_callback(*this);
    } catch (const std::exception& e) {
        kv::platform::DebugOutput(std::string("CKvThread: callback failed: ") + e.what());
    } catch (...) {
        kv::platform::DebugOutput("CKvThread: callback failed");
    }
    return -1;
}
