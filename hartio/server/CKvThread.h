#pragma once
// The server's worker thread: runs a callback, then waits on its wake event for its period, and
// repeats until a stop is requested or the callback returns nonzero (an exception from the
// callback counts as -1). The first pass always runs. Start, Stop and Wake may be called from any
// thread; the destructor stops the thread and waits for it without limit.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "kv/platform/Clock.h"
#include "kv/platform/Event.h"

class CKvThread {
public:
    using Callback = std::function<int(CKvThread&)>;

    // Priorities are kept for callers that ask; the threads run at the system's normal priority.
    static constexpr int kPriorityNormal = 0;
    static constexpr int kPriorityHighest = 2;

    // `periodMs` is the wait between passes; kv::platform::kInfinite waits for a wake, 0 none.
    CKvThread(Callback callback, std::uint32_t periodMs);
    virtual ~CKvThread();
    CKvThread(const CKvThread&) = delete;
    CKvThread& operator=(const CKvThread&) = delete;

    // Asks the thread to stop and wakes it. With `wait` set and from another thread, waits up to
    // waitMs for it to end; once it ended, the stop request is cleared so that Start may run it
    // again. True when the thread is not running afterwards.
    virtual bool Stop(std::uint32_t waitMs, bool wait);
    // Starts the thread, or wakes a running one (unless noWake). True when it runs.
    virtual bool Start(bool noWake = false);
    // Replaces the job data the callback works on.
    virtual void SetJobData(std::shared_ptr<void> data);
    virtual bool IsStopRequested() const;
    // Releases an ended thread (joins it); a running thread stays.
    virtual void CloseThreadHandle();

    int SetPriority(int priority);
    void Wake() { m_wake.Set(); }
    std::uint32_t GetPeriod() const;
    std::shared_ptr<void> JobData() const;
    bool HasEnded() const;
    // The callback's last result (1 before it first ran).
    int Result() const;

private:
    void Run();
    int CallCallback();

    mutable std::mutex m_mutex;  // guards every member below except the events and m_thread's run
    Callback m_callback;
    std::uint32_t m_periodMs;
    int m_priority = kPriorityNormal;
    bool m_stopRequested = false;
    bool m_ended = true;
    int m_result = 1;
    std::shared_ptr<void> m_jobData;
    kv::platform::Event m_wake{kv::platform::Event::Kind::AutoReset};
    kv::platform::Event m_endedEvent{kv::platform::Event::Kind::ManualReset, true};
    std::thread m_thread;
};
