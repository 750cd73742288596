/*
 * Owns one file descriptor and moves bytes through it with plain POSIX calls. The value -1 marks
 * the closed state, and a move leaves -1 behind, so a descriptor is closed by one object and not
 * by two. Append looks up the end, writes through Write and cuts the file back on failure. Write
 * and ReadRest work from wherever the last call left the file position, so Seek comes first when
 * another place is meant.
 */
#include "diagnostics/DgnFile.h"

#include <cerrno>
#include <utility>

#include <unistd.h>

namespace kv::appkit {

DgnFile::~DgnFile() {
    Close();
}

DgnFile::DgnFile(DgnFile&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

DgnFile& DgnFile::operator=(DgnFile&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

void DgnFile::Close() {
    if (m_fd >= 0) {
        ::close(m_fd);  // releases the flock with the last descriptor of the open
        m_fd = -1;
    }
}

void DgnFile::Adopt(int fd) {
    Close();
    m_fd = fd;
}

bool DgnFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        // write may take part of the bytes; the loop drops that part and goes on with the rest.
        const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool DgnFile::Append(std::string_view bytes) {
    const off_t end = ::lseek(m_fd, 0, SEEK_END);
    if (end < 0) {
        return false;
    }
    if (Write(bytes)) {
        return true;
    }
    // A part written would leave half a line behind: the file goes back to what it held.
    const int cause = errno;
    [[maybe_unused]] const int undone = ::ftruncate(m_fd, end);
    // ftruncate can set errno too, so the cause of the failed write is put back.
    errno = cause;
    return false;
}

bool DgnFile::ReadRest(std::string& out, std::size_t limit) {
    out.clear();
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            out.clear();
            return false;
        }
        if (got == 0) {
            return true;
        }
        // Tested before the append, so a rest of exactly `limit` bytes still passes.
        if (out.size() + static_cast<std::size_t>(got) > limit) {
            out.clear();
            errno = EFBIG;
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(got));
    }
}

bool DgnFile::Seek(long offset) {
    return ::lseek(m_fd, offset, SEEK_SET) == offset;
}

}  // namespace kv::appkit
