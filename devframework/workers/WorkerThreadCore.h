#pragma once
// What every CKvThread<T> shares, whatever its callback target: one thread that runs passes of a
// callback (once, periodically, or on every wake) until the callback returns nonzero or a stop
// is requested, with the wake event, the flags, the job data, the last result and the exception
// a single-command pass kept.
//
// Threading: the owner's thread configures, starts, wakes and stops; the object's own thread runs
// the loop. Every member below is read and written under m_mutex, except the pass itself, which
// runs without it so that a callback may call any operation of its own thread object. The thread
// is never detached: a waiting Stop, a restart or the destructor joins it.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/platform/Event.h"

namespace kv::devframework {

class ThreadJob;

class WorkerThreadCore {
public:
    // Bits of GetFlags.
    static constexpr std::uint32_t kFlagIdle = 1;  // the next pass only waits for a wake
    static constexpr std::uint32_t kFlagStopRequested = 2;

    // Thread priorities with the numbers callers pass (normal 0; below normal -1 and so on).
    static constexpr int kPriorityLowest = -2;
    static constexpr int kPriorityBelowNormal = -1;
    static constexpr int kPriorityNormal = 0;
    static constexpr int kPriorityAboveNormal = 1;
    static constexpr int kPriorityHighest = 2;

    WorkerThreadCore();
    virtual ~WorkerThreadCore();
    WorkerThreadCore(const WorkerThreadCore&) = delete;
    WorkerThreadCore& operator=(const WorkerThreadCore&) = delete;

    // Requests the stop and wakes the loop. With wait, and not on the object's own thread, waits
    // up to waitMs for the loop's end; once it ended the thread is joined and the flags cleared.
    // A wait that times out keeps the thread and the stop request for a later Stop.
    virtual void Stop(std::uint32_t waitMs, bool wait);
    // Wakes a waiting loop (unless leaveIdle) or starts a thread (joining an ended one first).
    // The id of the running thread; a default id when none could be started.
    virtual std::thread::id Start(bool leaveIdle);
    // Owned: deleted when replaced and with this object.
    virtual void SetJobData(std::unique_ptr<ThreadJob> job);
    // Borrowed: the caller keeps it alive while it is set; never deleted here.
    void SetJobData(ThreadJob* job);
    virtual bool IsStopRequested() const;
    // Joins an ended thread; a running one (or a call from the thread itself) keeps it.
    virtual void CloseThreadHandle();

    std::uint32_t GetFlags() const;
    void Wake();
    void SetPriority(int priority);
    int GetPriority() const;
    // kv::platform::kInfinite: one pass per wake; 0: passes back to back.
    void SetPeriod(std::uint32_t periodMs);
    // The idle bit: set before the first start, the new thread waits for a wake.
    void SetIdle();

    ThreadJob* GetJobData() const;
    bool OwnsJobData() const;
    // 1 before the first pass, 0 while the loop goes on, the last pass's result once it ended.
    int GetResult() const;
    bool HasEnded() const;
    // A thread was started and not yet joined.
    bool HasThread() const;
    std::thread::id GetThreadId() const;

    // The exception a single-command pass kept (it replaces the one kept before).
    void SetException(const CKvHartException& error);
    std::optional<CKvHartException> GetException() const;

    // Runs on the loop's thread, under the object's lock, right after the loop ended; it must
    // only hand the news on (post an event), never block. Cleared with an empty function.
    void SetEndHook(std::function<void()> hook);
    // True once the loop has ended within waitMs; changes nothing.
    [[nodiscard]] bool WaitForEnd(std::uint32_t waitMs);

protected:
    // Sets the callback the passes run; before the first start.
    void SetPass(std::function<int()> pass);

    // Stop, split so that a waiting variant can put its own wait in the middle. RequestStop is
    // true when the caller should wait for the end; FinishStop joins an ended thread and clears
    // the flags (nothing after a wait that timed out).
    bool RequestStop(bool wait);
    void FinishStop();

private:
    void Run();
    int RunPass();
    void ApplyPriority();    // m_mutex held
    void JoinEndedThread();  // m_mutex held

    mutable std::mutex m_mutex;  // guards every member below but the events
    std::function<int()> m_pass;
    int m_result = 1;
    std::uint32_t m_periodMs = kv::platform::kInfinite;
    std::uint32_t m_flags = 0;
    int m_priority = kPriorityNormal;
    bool m_ended = false;
    int m_nativeTid = 0;  // kernel id of the running thread, for its priority
    std::unique_ptr<ThreadJob> m_ownedJob;
    ThreadJob* m_jobData = nullptr;
    std::optional<CKvHartException> m_exception;
    std::function<void()> m_endHook;
    std::thread m_thread;
    kv::platform::Event m_wake{kv::platform::Event::Kind::AutoReset};
    kv::platform::Event m_endedEvent{kv::platform::Event::Kind::ManualReset};
};

}  // namespace kv::devframework
