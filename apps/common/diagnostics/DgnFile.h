#pragma once
// An open diagnostic data file: the descriptor, opened read-write under an exclusive lock that
// no other open of the file can share, closed (and unlocked) when the object is closed or
// destroyed. Movable, not copied; one thread at a time.

#include <cstddef>
#include <string>
#include <string_view>

namespace kv::appkit {

class DgnFile {
public:
    DgnFile() = default;
    ~DgnFile();
    DgnFile(DgnFile&& other) noexcept;
    DgnFile& operator=(DgnFile&& other) noexcept;
    DgnFile(const DgnFile&) = delete;
    DgnFile& operator=(const DgnFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    void Close();

    // Takes over an open, locked descriptor.
    void Adopt(int fd);
    int Descriptor() const { return m_fd; }

    // Appends all of `bytes` at the end of the file; false (errno set) when that fails, the
    // file then cut back to its length before.
    [[nodiscard]] bool Append(std::string_view bytes);
    // Writes all of `bytes` at the current position.
    [[nodiscard]] bool Write(std::string_view bytes);
    // Reads from the current position to the end, at most `limit` bytes; false when reading
    // fails or the rest is longer than `limit` (nothing is kept then).
    [[nodiscard]] bool ReadRest(std::string& out, std::size_t limit);
    // Moves to `offset` from the start.
    [[nodiscard]] bool Seek(long offset);

private:
    int m_fd = -1;
};

}  // namespace kv::appkit
