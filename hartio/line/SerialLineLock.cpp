#include "line/SerialLineLock.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace kv::hartio {

namespace {

// The lock folders serial programs use, in order; the first that exists is taken.
constexpr std::array<const char*, 2> kLockFolders{"/run/lock", "/var/lock"};
constexpr int kStaleLockTries = 2;

std::optional<std::string> SystemLockFolder() {
    for (const char* folder : kLockFolders) {
        if (::access(folder, W_OK | X_OK) == 0) {
            return std::string(folder);
        }
    }
    return std::nullopt;
}

std::optional<std::string> LockFolderOf(const LineLockPlaces& places) {
    return places.lockFolder ? places.lockFolder : SystemLockFolder();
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

std::string ProcessFolder(const LineLockPlaces& places, pid_t pid) {
    return places.processes + "/" + std::to_string(pid);
}

// Whether `file` is the device (or file) `device`: a device under any of its names.
bool SameFile(const struct stat& file, const struct stat& device) {
    if (S_ISCHR(device.st_mode) || S_ISBLK(device.st_mode)) {
        return (file.st_mode & S_IFMT) == (device.st_mode & S_IFMT) &&
               file.st_rdev == device.st_rdev;
    }
    return file.st_dev == device.st_dev && file.st_ino == device.st_ino;
}

enum class DeviceUse { Open, NotOpen, Unknown };

// Whether process `pid` has `path` open, from the links of its open files. Unknown when they
// cannot be read (another user's process) or the device cannot be looked at.
DeviceUse ProcessDeviceUse(pid_t pid, const std::string& path, const LineLockPlaces& places) {
    struct stat device {};
    if (::stat(path.c_str(), &device) != 0) {
        return DeviceUse::Unknown;
    }
    DIR* files = ::opendir((ProcessFolder(places, pid) + "/fd").c_str());
    if (files == nullptr) {
        return DeviceUse::Unknown;
    }
    DeviceUse use = DeviceUse::NotOpen;
    while (const dirent* entry = ::readdir(files)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        struct stat file {};
        if (::fstatat(::dirfd(files), entry->d_name, &file, 0) == 0) {
            if (SameFile(file, device)) {
                use = DeviceUse::Open;
                break;
            }
        } else if (errno == EACCES || errno == EPERM) {
            use = DeviceUse::Unknown;
        }
        // Any other failure: closed since it was listed, or a link to nothing that exists.
    }
    ::closedir(files);
    return use;
}

// Whether `file` was written less than kFreshLockGrace before or after now. The kernel stamps
// the file by its wall clock, so the age is taken by that clock too, not by the platform clock
// that tests run fast.
bool WrittenFreshly(const std::string& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        return false;
    }
    const auto written = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(status.st_mtim.tv_sec) +
            std::chrono::nanoseconds(status.st_mtim.tv_nsec)));
    return std::chrono::abs(std::chrono::system_clock::now() - written) < kFreshLockGrace;
}

// The live process that holds `path`'s line by the lock `file`. None when the process it names
// has ended, or lives without the device open and wrote the file longer than the grace ago (or
// ahead): its number was handed to a new process after the writer ended. A process whose open
// files cannot be seen counts as the holder.
std::optional<pid_t> LiveHolder(const std::string& file, const std::string& path,
                                const LineLockPlaces& places) {
    const std::optional<pid_t> pid = LockFilePid(file);
    if (!pid || !ProcessLives(*pid)) {
        return std::nullopt;
    }
    switch (ProcessDeviceUse(*pid, path, places)) {
        case DeviceUse::Open:
            return pid;
        case DeviceUse::NotOpen:
            // A fresh file is a serial program's that has locked and not yet opened the line.
            return WrittenFreshly(file) ? pid : std::nullopt;
        case DeviceUse::Unknown:
            break;
    }
    // Its files could not be read: perhaps because it ended meanwhile.
    return ProcessLives(*pid) ? pid : std::nullopt;
}

std::string ProcessName(pid_t pid, const LineLockPlaces& places) {
    std::ifstream in(ProcessFolder(places, pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

std::string HolderText(std::optional<pid_t> pid, const LineLockPlaces& places) {
    if (!pid) {
        return "in use by another program";
    }
    const std::string name = ProcessName(*pid, places);
    return "in use by process " + std::to_string(*pid) + (name.empty() ? "" : " (" + name + ")");
}

// The live process holding a lock on `path` itself, from the kernel's lock table: lines
// "1: FLOCK  ADVISORY  WRITE 4711 00:05:87 0 EOF" (a waiter's line has "->" after the number).
// The file is named by its file system's device (hexadecimal major:minor) and inode.
std::optional<pid_t> LockTableHolder(const std::string& path, const LineLockPlaces& places) {
    struct stat device {};
    if (::stat(path.c_str(), &device) != 0) {
        return std::nullopt;
    }
    std::ifstream table(places.locks);
    std::string line;
    while (std::getline(table, line)) {
        char kind[16] = {};
        char mode[16] = {};
        char access[16] = {};
        long pid = 0;
        unsigned major = 0;
        unsigned minor = 0;
        unsigned long long inode = 0;
        const char* fields = std::strchr(line.c_str(), ':');
        if (fields == nullptr || line.find("->") != std::string::npos) {
            continue;
        }
        if (std::sscanf(fields + 1, " %15s %15s %15s %ld %x:%x:%llu", kind, mode, access, &pid,
                        &major, &minor, &inode) != 7 ||
            pid <= 0) {
            continue;
        }
        if (makedev(major, minor) == device.st_dev && inode == device.st_ino &&
            ProcessLives(static_cast<pid_t>(pid))) {
            return static_cast<pid_t>(pid);
        }
    }
    return std::nullopt;
}

}  // namespace

std::string SerialLineHolder(const std::string& path, const LineLockPlaces& places) {
    const std::optional<std::string> folder = LockFolderOf(places);
    std::optional<pid_t> holder =
        folder ? LiveHolder(*folder + "/" + LockFileName(path), path, places) : std::nullopt;
    if (!holder) {
        holder = LockTableHolder(path, places);
    }
    return HolderText(holder, places);
}

bool SerialLineLock::Acquire(int fd, const std::string& path) {
    Release();
    m_error.clear();
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_error = errno == EWOULDBLOCK ? SerialLineHolder(path, m_places) : "cannot be locked";
        return false;
    }
    return TakeLockFile(path);
}

bool SerialLineLock::TakeLockFile(const std::string& path) {
    const std::optional<std::string> folder = LockFolderOf(m_places);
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
        const std::optional<pid_t> holder = LiveHolder(file, path, m_places);
        if (holder && *holder != ::getpid()) {
            m_error = HolderText(holder, m_places);
            return false;
        }
        // Left behind by a program that ended, or long ago by one whose number a process that
        // does not use the line has now (or by this one): it guards nothing.
        ::unlink(file.c_str());
    }
    return true;
}

void SerialLineLock::Release() {
    if (!m_lockFile.empty()) {
        // Only while it is still ours: one that someone else found stale and replaced is theirs.
        if (LockFilePid(m_lockFile) == ::getpid()) {
            ::unlink(m_lockFile.c_str());
        }
        m_lockFile.clear();
    }
}

}  // namespace kv::hartio
