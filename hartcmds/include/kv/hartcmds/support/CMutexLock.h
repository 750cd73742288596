#pragma once
// Scope lock on a re-entrant mutex (a CKvMutex or a named mutex of the platform) with a timed
// Wait. Lives on one thread for one operation; whatever it still holds is released when it ends.

#include <cstdint>

namespace kv::platform {
class RecursiveMutex;
}

class CMutexLock {
public:
    // Results of a wait, with the numbers the callers compare against.
    static constexpr std::uint32_t kWaitObject0 = 0;
    static constexpr std::uint32_t kWaitTimeout = 0x102;
    // Time-out that waits without limit.
    static constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;

    // With lockNow, waits without time-out before returning.
    explicit CMutexLock(kv::platform::RecursiveMutex& mutex, bool lockNow = true);
    ~CMutexLock();
    CMutexLock(const CMutexLock&) = delete;
    CMutexLock& operator=(const CMutexLock&) = delete;

    // Waits with the stored time-out (kInfinite unless set).
    std::uint32_t Lock();
    // Waits at most timeoutMs; kWaitObject0 when the mutex is held, else kWaitTimeout.
    std::uint32_t Wait(std::uint32_t timeoutMs);
    // Gives back one acquisition made through this lock; nothing when it holds none.
    void Unlock();

    std::uint32_t GetLastResult() const { return m_result; }
    void SetTimeout(std::uint32_t timeoutMs) { m_timeout = timeoutMs; }

private:
    std::uint32_t m_result = kWaitTimeout;
    std::uint32_t m_timeout = kInfinite;
    kv::platform::RecursiveMutex& m_mutex;
    // How many acquisitions this lock holds; only these are released, so a failed wait never
    // releases a lock of another scope.
    std::uint32_t m_held = 0;
};
