#pragma once
// The application-wide HART lock and the message pump of long operations on the UI thread.
//
// An application that runs HART sequences from its user-interface code installs one re-entrant
// lock at start-up (`InstallHartLock`); its UI code holds it around each sequence of HART
// commands and releases it before any message box of its own. A sequence may call a routine that
// takes the lock again, hence the recursive mutex. Shared classes never reach for the global:
// they take the lock through an option (a `HartMutex*`, nullptr for an application that installs
// none) and hold it with `HartLockGuard`.

#include <mutex>

namespace kv::appkit {

using HartMutex = std::recursive_mutex;

// The installed lock, nullptr until the application installs it. Set once on the UI thread
// before any page runs, read-only afterwards.
extern HartMutex* g_hartLock;

// Installs the application's one lock and returns it; a second call returns the same lock.
HartMutex* InstallHartLock();

// Holds `lock` from construction to destruction; a null lock holds nothing, so the same code
// serves the applications without one. `Unlock` releases early (before the caller's own message
// box) and `Lock` takes it again; both do nothing when there is nothing to do.
class HartLockGuard {
public:
    explicit HartLockGuard(HartMutex* lock);
    ~HartLockGuard();
    HartLockGuard(const HartLockGuard&) = delete;
    HartLockGuard& operator=(const HartLockGuard&) = delete;

    void Unlock();
    void Lock();
    bool Holds() const { return m_held; }

private:
    HartMutex* m_lock;
    bool m_held = false;
};

// Handles the user interface's pending events, user input excluded, so the windows keep painting
// while a long operation runs on the UI thread; returns 0. Goes through the notifier's pump, so
// it does nothing off the UI thread or without a user interface.
int PumpMessages();

}  // namespace kv::appkit
