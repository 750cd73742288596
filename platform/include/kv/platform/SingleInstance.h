#pragma once
// Tells a program whether another instance of it runs: the object takes an exclusive flock on
// "<programName>.instance.lock" in the runtime folder and holds it for its lifetime. The kernel
// drops the lock when its holder ends, however it ends, so a crashed instance never blocks the
// next one. The file is opened close-on-exec: children of the holder never inherit the lock.
//
// Two objects of one name refuse each other also within one process. Create the object once at
// start-up and keep it until the program ends.

#include <filesystem>
#include <string>
#include <string_view>

namespace kv::platform {

class SingleInstance {
public:
    // Characters of the name other than letters, digits, '.', '-' and '_' become '_' in the lock
    // file name, so that no name reaches outside the runtime folder.
    explicit SingleInstance(std::string_view programName);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this object holds the lock: no other instance runs.
    bool IsFirstInstance() const { return m_fd >= 0; }
    // True when another instance holds the lock. When the lock file cannot be used at all both
    // IsFirstInstance and this are false and ErrorText says why; the caller then decides
    // (programs start rather than refuse on a broken runtime folder).
    bool AnotherInstanceRuns() const { return m_anotherRuns; }
    const std::filesystem::path& LockPath() const { return m_path; }
    const std::string& ErrorText() const { return m_error; }

    static std::filesystem::path LockPathFor(std::string_view programName);

private:
    int m_fd = -1;
    bool m_anotherRuns = false;
    std::filesystem::path m_path;
    std::string m_error;
};

}  // namespace kv::platform
