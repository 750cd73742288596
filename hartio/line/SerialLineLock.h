#pragma once
// Holds a serial line for one program for as long as its port is open: flock on the open
// device (which also binds root, unlike the terminal's exclusive mode, and which the kernel
// frees when the holder dies) and the usual lock file "LCK..<name>" in /run/lock holding the
// holder's process id, which other serial programs honour. A line another program holds is
// refused with a text that names the holder. A lock file whose process has ended, or whose
// process number a process started later has now, holds nothing. Used under the server's port
// mutex.

#include <optional>
#include <string>

namespace kv::hartio {

class SerialLineLock {
public:
    SerialLineLock() = default;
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

    std::string m_lockFile;  // made by this object; empty when none
    std::string m_error;
};

// "in use by process 4711 (minicom)" for the program whose lock file names `path`'s line, or
// "in use by another program" when no live process is named. The folder of the lock files may
// be given (tests); by default the system's.
std::string SerialLineHolder(const std::string& path,
                             const std::optional<std::string>& folder = {});

}  // namespace kv::hartio
