#pragma once
// Locks: a re-entrant mutex with timed acquire, the process-wide registry of named re-entrant
// mutexes (the log writers and the server share "mutex" + pid through it), and the system-wide
// named lock that serialises programs (a flock on a file in the runtime folder).

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "kv/platform/Clock.h"

namespace kv::platform {

// Re-entrant mutex whose timed acquire runs on the platform time source. Meets Lockable, so
// std::unique_lock and std::lock_guard work with it.
class RecursiveMutex {
public:
    RecursiveMutex() = default;
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    void lock();
    bool try_lock();
    void unlock();
    [[nodiscard]] bool TryLockFor(std::uint32_t timeoutMs);
    bool IsHeldByThisThread();

private:
    std::mutex m_mutex;  // guards m_owner, m_depth
    std::condition_variable m_cv;
    std::thread::id m_owner;
    std::uint32_t m_depth = 0;
};

// The process-wide mutex of this name, created on first use and kept for the process's life.
RecursiveMutex& NamedMutex(const std::string& name);
// "mutex" followed by the decimal process id: the mutex of every log writer of the process.
std::string ProcessMutexName();

// A lock shared by every process of this user, named like a Windows named mutex. Within the
// process the owning thread may take it again (counted); across processes it is a flock on
// "<name>.lock" in the runtime folder, opened close-on-exec so that children never inherit it.
// The kernel drops the lock of a holder that dies, so a waiter then obtains it.
class SystemLock {
public:
    explicit SystemLock(std::string name);
    ~SystemLock();
    SystemLock(const SystemLock&) = delete;
    SystemLock& operator=(const SystemLock&) = delete;

    const std::string& Name() const { return m_name; }
    // False when the lock file cannot be opened (the reason is in ErrorText()).
    [[nodiscard]] bool IsValid() const;
    const std::string& ErrorText() const { return m_error; }

    // True when this thread holds the lock within the timeout (kInfinite waits without limit).
    [[nodiscard]] bool Acquire(std::uint32_t timeoutMs);
    void Release();

private:
    struct Shared;
    std::string m_name;
    std::string m_error;
    std::shared_ptr<Shared> m_shared;
};

}  // namespace kv::platform
