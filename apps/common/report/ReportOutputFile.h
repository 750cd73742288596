#pragma once
// The file a report (or an export) is written to. A file at a fixed name in the shared temporary
// folder is created only as a regular file of this user: a symbolic link at that name, a file of
// another user or a file with a second hard link is refused, so nobody can make the program write
// through a name they planted. Other paths (a file the user chose) are created or truncated as
// they are. Move-only; one object is used by one thread.

#include <filesystem>
#include <string>
#include <string_view>

namespace kv::appkit {

class ReportOutputFile {
public:
    ReportOutputFile() = default;
    ~ReportOutputFile();
    ReportOutputFile(ReportOutputFile&& other) noexcept;
    ReportOutputFile& operator=(ReportOutputFile&& other) noexcept;
    ReportOutputFile(const ReportOutputFile&) = delete;
    ReportOutputFile& operator=(const ReportOutputFile&) = delete;

    // Creates (or empties) the file. The checks above apply when the file's folder is the
    // temporary folder. False with ErrorText when it cannot be created or is refused.
    [[nodiscard]] bool Create(const std::filesystem::path& path);
    [[nodiscard]] bool Write(std::string_view bytes);
    // False when the last bytes could not be written.
    [[nodiscard]] bool Close();
    bool IsOpen() const { return m_fd >= 0; }
    const std::string& ErrorText() const { return m_error; }
    // The system error number of the last failure (0 after success).
    int ErrorCode() const { return m_errorCode; }

private:
    bool Fail(const std::string& what, int error);

    int m_fd = -1;
    std::filesystem::path m_path;
    std::string m_error;
    int m_errorCode = 0;
};

// True when `path` names a file directly in the shared temporary folder.
bool IsInTemporaryFolder(const std::filesystem::path& path);

}  // namespace kv::appkit
