#include "kv/platform/Locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "kv/platform/Paths.h"

namespace kv::platform {

namespace {

// How often a waiter for a system lock held by another process looks again.
constexpr auto kSystemLockPoll = std::chrono::milliseconds{5};

}  // namespace

void RecursiveMutex::lock() {
    const bool locked = TryLockFor(kInfinite);
    (void)locked;  // an unlimited wait always ends with the lock
}

bool RecursiveMutex::try_lock() { return TryLockFor(0); }

bool RecursiveMutex::TryLockFor(std::uint32_t timeoutMs) {
    const auto self = std::this_thread::get_id();
    std::unique_lock guard(m_mutex);
    if (m_depth > 0 && m_owner == self) {
        ++m_depth;
        return true;
    }
    const auto free = [this] { return m_depth == 0; };
    if (!free()) {
        if (timeoutMs == 0 ||
            Clock().WaitUntil(guard, m_cv, DeadlineAfter(timeoutMs), free) == WaitEnd::TimedOut) {
            return false;
        }
    }
    m_owner = self;
    m_depth = 1;
    return true;
}

void RecursiveMutex::unlock() {
    {
        std::lock_guard guard(m_mutex);
        if (m_depth == 0 || m_owner != std::this_thread::get_id()) {
            return;  // not ours: Windows refuses such a release as well
        }
        if (--m_depth > 0) {
            return;
        }
        m_owner = {};
    }
    m_cv.notify_one();
}

bool RecursiveMutex::IsHeldByThisThread() {
    std::lock_guard guard(m_mutex);
    return m_depth > 0 && m_owner == std::this_thread::get_id();
}

RecursiveMutex& NamedMutex(const std::string& name) {
    // Never destroyed: log writers of static objects still lock these while the process exits.
    static auto* registryMutex = new std::mutex;  // guards registry
    static auto* registry = new std::map<std::string, std::unique_ptr<RecursiveMutex>>;
    std::lock_guard guard(*registryMutex);
    auto& slot = (*registry)[name];
    if (!slot) {
        slot = std::make_unique<RecursiveMutex>();
    }
    return *slot;
}

std::string ProcessMutexName() { return "mutex" + std::to_string(::getpid()); }

// One per lock name in this process: every SystemLock of the name shares the file lock, as every
// handle of a Windows named mutex refers to one object.
struct SystemLock::Shared {
    RecursiveMutex threads;  // which thread of this process holds the lock
    std::mutex fileMutex;    // guards changes of fd, depth, error
    std::atomic<int> fd{-1};
    std::uint32_t depth = 0;
    std::filesystem::path path;
    std::string error;

    ~Shared() { Close(); }

    void Close() {
        if (const int open = fd.exchange(-1); open >= 0) {
            ::close(open);  // also drops our flock on it
        }
    }
    // Opens the file at the path, closing the one opened before. False (and the reason in
    // error) when it cannot be opened.
    bool Open() {
        Close();
        const int opened = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        error = opened < 0 ? "cannot open " + path.string() + ": " + std::strerror(errno) : "";
        fd = opened;
        return opened >= 0;
    }
    // True while the open file is the one at the path. One removed since it was opened (and
    // perhaps made again) is locked by nobody else: another process opens the one at the path.
    bool StillAtPath() const {
        struct stat opened {};
        struct stat named {};
        return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 &&
               opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
    }
};

SystemLock::SystemLock(std::string name) : m_name(std::move(name)) {
    static std::mutex sharedMutex;  // guards shared
    static std::map<std::string, std::weak_ptr<Shared>> shared;
    std::lock_guard guard(sharedMutex);
    m_shared = shared[m_name].lock();
    if (!m_shared) {
        m_shared = std::make_shared<Shared>();
        shared[m_name] = m_shared;
    }
    if (m_shared->fd < 0) {
        // New, or kept by another handle since its file could not be opened: try (again), in
        // the runtime folder of now. No thread waits for the lock of a file not open, so this
        // takes the file mutex at once.
        std::lock_guard fileGuard(m_shared->fileMutex);
        if (m_shared->fd < 0) {
            m_shared->path = RuntimeFolder() / (m_name + ".lock");
            if (!m_shared->Open()) {
                m_error = m_shared->error;
            }
        }
    }
}

SystemLock::~SystemLock() = default;

bool SystemLock::IsValid() const { return m_shared->fd >= 0; }

bool SystemLock::Acquire(std::uint32_t timeoutMs) {
    if (!IsValid()) {
        return false;
    }
    const TimePoint deadline = DeadlineAfter(timeoutMs);
    if (!m_shared->threads.TryLockFor(timeoutMs)) {
        return false;
    }
    std::lock_guard guard(m_shared->fileMutex);
    if (m_shared->depth > 0) {
        ++m_shared->depth;
        return true;
    }
    for (;;) {
        if (::flock(m_shared->fd, LOCK_EX | LOCK_NB) == 0) {
            if (m_shared->StillAtPath()) {
                m_shared->depth = 1;
                return true;
            }
            // The file was removed (and perhaps made again) since we opened it: the lock is
            // the one at the path, which the next try takes.
            if (m_shared->Open()) {
                continue;
            }
            m_error = m_shared->error;
            m_shared->threads.unlock();
            return false;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || Clock().Now() >= deadline) {
            m_shared->threads.unlock();
            return false;
        }
        Sleep(kSystemLockPoll);
    }
}

void SystemLock::Release() {
    if (!IsValid() || !m_shared->threads.IsHeldByThisThread()) {
        return;  // only the holding thread releases, as with a Windows mutex
    }
    {
        std::lock_guard guard(m_shared->fileMutex);
        if (m_shared->depth == 0) {
            return;
        }
        if (--m_shared->depth == 0) {
            ::flock(m_shared->fd, LOCK_UN);
        }
    }
    m_shared->threads.unlock();
}

}  // namespace kv::platform
