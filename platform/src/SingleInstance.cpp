#include "kv/platform/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kv/platform/Paths.h"

namespace kv::platform {

namespace {

constexpr std::string_view kLockSuffix = ".instance.lock";
constexpr mode_t kLockFileMode = 0600;

bool IsSafeFileNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

std::string SafeFileName(std::string_view name) {
    std::string safe;
    safe.reserve(name.size() + 1);
    // "." and ".." would name folders; an empty name would leave only the suffix. The prefix
    // goes in first rather than being inserted afterwards: GCC 12 at -O3 reports an insert at
    // the front as an overlapping copy of impossible size.
    if (name.find_first_not_of('.') == std::string_view::npos) {
        safe.push_back('_');
    }
    for (const char c : name) {
        safe.push_back(IsSafeFileNameChar(c) ? c : '_');
    }
    return safe;
}

}  // namespace

std::filesystem::path SingleInstance::LockPathFor(std::string_view programName) {
    return RuntimeFolder() / (SafeFileName(programName) + std::string(kLockSuffix));
}

SingleInstance::SingleInstance(std::string_view programName) : m_path(LockPathFor(programName)) {
    // O_NOFOLLOW: a link planted under the lock name cannot make us create or lock another file.
    const int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kLockFileMode);
    if (fd < 0) {
        m_error = "cannot open \"" + m_path.string() + "\": " + std::strerror(errno);
        return;
    }
    int result = 0;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        m_fd = fd;
        return;
    }
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) {
        m_anotherRuns = true;
    } else {
        m_error = "cannot lock \"" + m_path.string() + "\": " + std::strerror(error);
    }
}

SingleInstance::~SingleInstance() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

}  // namespace kv::platform
