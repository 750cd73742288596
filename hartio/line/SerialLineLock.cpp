#include "line/SerialLineLock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace kv::hartio {

namespace {

// The lock folders serial programs use, in order; the first that exists is taken.
constexpr std::array<const char*, 2> kLockFolders{"/run/lock", "/var/lock"};
constexpr int kStaleLockTries = 2;
// A lock file written this much before the start of the process it names is not that
// process's: the number was handed to a new process after the writer ended. The room covers
// the coarse start time the kernel keeps and small steps of the wall clock.
constexpr std::chrono::seconds kReusedPidRoom{10};

std::optional<std::string> LockFolder() {
    for (const char* folder : kLockFolders) {
        if (::access(folder, W_OK | X_OK) == 0) {
            return std::string(folder);
        }
    }
    return std::nullopt;
}

// "LCK..ttyUSB0" for /dev/ttyUSB0, "LCK..pts_3" for /dev/pts/3: the path below /dev with its
// '/' made '_', as other serial programs name it.
std::string LockFileName(const std::string& path) {
    std::string name = path.rfind("/dev/", 0) == 0 ? path.substr(5) : path;
    std::replace(name.begin(), name.end(), '/', '_');
    return "LCK.." + name;
}

// The process id a lock file names, in either of its usual forms (ten-column text or binary).
std::optional<pid_t> LockFilePid(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    long pid = 0;
    if (!(in >> pid) || pid <= 0) {
        return std::nullopt;
    }
    return static_cast<pid_t>(pid);
}

bool ProcessLives(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

std::chrono::nanoseconds SinceEpochOf(clockid_t clock) {
    timespec now{};
    ::clock_gettime(clock, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// How long ago `pid` started, when the kernel tells.
std::optional<std::chrono::nanoseconds> ProcessAge(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(in, text)) {
        return std::nullopt;
    }
    // The name in parentheses (field 2) may hold anything; numbers follow it, from the state
    // (field 3) to the start time in clock ticks after boot (field 22).
    const std::size_t nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(text.substr(nameEnd + 1));
    std::string skipped;
    for (int field = 3; field < 22; ++field) {
        if (!(fields >> skipped)) {
            return std::nullopt;
        }
    }
    unsigned long long ticks = 0;
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    if (!(fields >> ticks) || perSecond <= 0) {
        return std::nullopt;
    }
    const auto started = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(static_cast<double>(ticks) / static_cast<double>(perSecond)));
    return SinceEpochOf(CLOCK_BOOTTIME) - started;
}

// How long ago `file` was last written.
std::optional<std::chrono::nanoseconds> FileAge(const std::string& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        return std::nullopt;
    }
    const auto written = std::chrono::seconds(status.st_mtim.tv_sec) +
                         std::chrono::nanoseconds(status.st_mtim.tv_nsec);
    return SinceEpochOf(CLOCK_REALTIME) - written;
}

// The live process that wrote the lock `file`: none when the process it names has ended, or
// started only after the file was written (its number was reused). A holder whose start is
// unknown counts as the writer.
std::optional<pid_t> LiveHolder(const std::string& file) {
    const std::optional<pid_t> pid = LockFilePid(file);
    if (!pid || !ProcessLives(*pid)) {
        return std::nullopt;
    }
    const std::optional<std::chrono::nanoseconds> processAge = ProcessAge(*pid);
    const std::optional<std::chrono::nanoseconds> fileAge = FileAge(file);
    if (processAge && fileAge && *processAge + kReusedPidRoom < *fileAge) {
        return std::nullopt;
    }
    return pid;
}

std::string ProcessName(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

std::string HolderText(std::optional<pid_t> pid) {
    if (!pid) {
        return "in use by another program";
    }
    const std::string name = ProcessName(*pid);
    return "in use by process " + std::to_string(*pid) + (name.empty() ? "" : " (" + name + ")");
}

}  // namespace

std::string SerialLineHolder(const std::string& path, const std::optional<std::string>& folder) {
    const std::optional<std::string> where = folder ? folder : LockFolder();
    return HolderText(where ? LiveHolder(*where + "/" + LockFileName(path)) : std::nullopt);
}

bool SerialLineLock::Acquire(int fd, const std::string& path) {
    Release();
    m_error.clear();
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_error = errno == EWOULDBLOCK ? SerialLineHolder(path) : "cannot be locked";
        return false;
    }
    return TakeLockFile(path);
}

bool SerialLineLock::TakeLockFile(const std::string& path) {
    const std::optional<std::string> folder = LockFolder();
    if (!folder) {
        return true;  // no lock folder on this system: the flock alone guards the line
    }
    const std::string file = *folder + "/" + LockFileName(path);
    for (int attempt = 0; attempt < kStaleLockTries; ++attempt) {
        const int lock = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (lock >= 0) {
            char text[16];
            const int length =
                std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
            const bool written = ::write(lock, text, static_cast<std::size_t>(length)) == length;
            ::close(lock);
            if (!written) {
                ::unlink(file.c_str());
                return true;  // the flock still guards the line
            }
            m_lockFile = file;
            return true;
        }
        if (errno != EEXIST) {
            return true;  // the folder refuses us: the flock still guards the line
        }
        const std::optional<pid_t> holder = LiveHolder(file);
        if (holder && *holder != ::getpid()) {
            m_error = HolderText(holder);
            return false;
        }
        // Left behind by a program that ended, even one whose number a newer process has now
        // (or by this one): it guards nothing.
        ::unlink(file.c_str());
    }
    return true;
}

void SerialLineLock::Release() {
    if (!m_lockFile.empty()) {
        ::unlink(m_lockFile.c_str());
        m_lockFile.clear();
    }
}

}  // namespace kv::hartio
