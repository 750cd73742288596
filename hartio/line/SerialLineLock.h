#pragma once
// Holds a serial line for one program for as long as its port is open: flock on the open
// device (which also binds root, unlike the terminal's exclusive mode, and which the kernel
// frees when the holder dies) and the usual lock file "LCK..<name>" in /run/lock holding the
// holder's process id, which other serial programs honour. A line another program holds is
// refused with a text that names the holder: by its lock file, or by the kernel's lock table
// when it holds the device by a lock of its own alone. A lock file holds the line only while the process
// it names lives, and has the device open or wrote the file within kFreshLockGrace: one whose
// process has ended holds nothing, nor does an older one whose number now belongs to a process
// that does not use the device (the number was handed on after the writer ended). A process
// whose open files we may not see (another user's) counts as the holder. Used under the
// server's port mutex.

#include <chrono>
#include <optional>
#include <string>
#include <utility>

namespace kv::hartio {

// How long a live process without the device open still holds the line by its lock file. Serial
// programs write the file first and open the device after it, so for a moment the writer holds
// the line without having it open. A file older than this (or further ahead, the wall clock set
// back) names a number handed on after its writer ended.
inline constexpr std::chrono::seconds kFreshLockGrace{30};

// Where the lock files and the processes' open files are looked up: the system's by default,
// a scratch folder in tests.
struct LineLockPlaces {
    std::optional<std::string> lockFolder;  // none: the system's lock folder
    std::string processes = "/proc";        // <pid>/fd lists a process's open files
    std::string locks = "/proc/locks";      // the kernel's table of file locks and holders
};

class SerialLineLock {
public:
    explicit SerialLineLock(LineLockPlaces places = {}) : m_places(std::move(places)) {}
    ~SerialLineLock() { Release(); }
    SerialLineLock(const SerialLineLock&) = delete;
    SerialLineLock& operator=(const SerialLineLock&) = delete;

    // Locks the line of `path`, open as `fd`. False with Error() ("in use by process 4711
    // (minicom)") when another open file or program holds it.
    bool Acquire(int fd, const std::string& path);
    // Removes the lock file this object made; the flock ends when the descriptor closes.
    void Release();
    const std::string& Error() const { return m_error; }

private:
    bool TakeLockFile(const std::string& path);

    LineLockPlaces m_places;
    std::string m_lockFile;  // made by this object; empty when none
    std::string m_error;
};

// "in use by process 4711 (minicom)" for the program whose lock file names `path`'s line, else
// for the process that holds a lock on the device itself (a flock without a lock file, found in
// the kernel's lock table), or "in use by another program" when no process holding the line is
// found.
std::string SerialLineHolder(const std::string& path, const LineLockPlaces& places = {});

}  // namespace kv::hartio
