/*
 * Wraps one POSIX file descriptor from Create through Write to Close. The failures these report go
 * through Fail, which keeps the message and error number and closes the descriptor, so a failed
 * object is no longer open. A descriptor of -1 means that nothing is open.
 */
#include "report/ReportOutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "kv/platform/Paths.h"

namespace kv::appkit {

namespace {

constexpr mode_t kNewFileMode = 0644;
constexpr mode_t kPrivateFileMode = 0600;

// Makes the path absolute and folds "." and ".." in its text, so "/tmp/x/../a.rtf" compares as
// "/tmp/a.rtf".
std::filesystem::path Normal(const std::filesystem::path& path) {
    std::error_code ignored;  // a folder that cannot be resolved simply does not match
    const auto absolute = std::filesystem::absolute(path, ignored);
    return absolute.lexically_normal();
}

}  // namespace

bool IsInTemporaryFolder(const std::filesystem::path& path) {
    // The appended empty part leaves a trailing slash, so parent_path gives the folder itself; for
    // a plain "/tmp" it would give "/".
    const auto folder = Normal(kv::platform::TempFolder() / "");
    return Normal(path).parent_path() == folder.parent_path();
}

ReportOutputFile::~ReportOutputFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

// The source is left with -1, so its destructor does not close the descriptor taken over here.
ReportOutputFile::ReportOutputFile(ReportOutputFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_path(std::move(other.m_path)),
      m_error(std::move(other.m_error)),
      m_errorCode(other.m_errorCode) {}

ReportOutputFile& ReportOutputFile::operator=(ReportOutputFile&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
        m_error = std::move(other.m_error);
        m_errorCode = other.m_errorCode;
    }
    return *this;
}

// The error number comes in as a value because the close below may change errno. The result is
// false in every case, so callers can return it directly.
bool ReportOutputFile::Fail(const std::string& what, int error) {
    m_error = what + " " + m_path.string() + ": " + std::strerror(error);
    m_errorCode = error;
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    return false;
}

bool ReportOutputFile::Create(const std::filesystem::path& path) {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_path = path;
    m_error.clear();
    m_errorCode = 0;
    if (!IsInTemporaryFolder(path)) {
        m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kNewFileMode);
        return m_fd >= 0 || Fail("cannot create", errno);
    }
    // Not truncated before the checks: a refused file stays as it was.
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kPrivateFileMode);
    if (m_fd < 0) {
        return Fail("cannot create", errno);
    }
    // The open descriptor is examined, not the name, so the file checked is the very file written
    // even if the name changes meanwhile.
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) {
        return Fail("cannot examine", errno);
    }
    // No system call failed here, so EPERM is supplied as the error number.
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || info.st_nlink != 1) {
        return Fail("refusing to write to a file that is not this user's own", EPERM);
    }
    return ::ftruncate(m_fd, 0) == 0 || Fail("cannot empty", errno);
}

bool ReportOutputFile::Write(std::string_view bytes) {
    // One write may take fewer bytes than offered; the loop goes on with the rest. An interrupted
    // call wrote nothing and is simply repeated.
    while (!bytes.empty()) {
        const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Fail("cannot write", errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool ReportOutputFile::Close() {
    // With nothing open the answer depends on the stored error, so closing after a failed Write
    // still gives false.
    if (m_fd < 0) {
        return m_error.empty();
    }
    // The member is -1 before the result is looked at, so Fail does not close the same number
    // again.
    const int result = ::close(std::exchange(m_fd, -1));
    return result == 0 || Fail("cannot finish", errno);
}

}  // namespace kv::appkit
