#pragma once
// A file written whole or not at all: the writer fills a temporary file beside the target, which
// starts as a copy of the target's bytes (so key-by-key updates give the same file as they would
// in place), and Commit renames it over the target. A writer that fails half way leaves the
// target as it was; the temporary file goes when the replacement ends without Commit. A target
// that is a symbolic link stays one (its target gets the new content). UI thread, like the
// writers that use it.

#include <filesystem>
#include <string_view>

namespace kv::appkit {

class FileReplacement {
public:
    // Throws DataFileWriteError naming `target` when the temporary file cannot be made.
    explicit FileReplacement(const std::filesystem::path& target);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Where the writer writes.
    const std::filesystem::path& Temporary() const { return m_temporary; }
    // The written file takes the target's place; throws DataFileWriteError naming the target
    // when it cannot (the target is then unchanged).
    void Commit();

private:
    std::filesystem::path m_shown;  // the target as the caller named it
    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    bool m_committed = false;
};

// `bytes` as the whole new content of `target` (relative: to the working folder), written beside
// it and renamed over it (kv::platform::ReplaceFileContent): the old file stays whole unless the
// new one was written, flushed and renamed over it. Throws DataFileWriteError naming the target.
void WriteWholeFile(const std::filesystem::path& target, std::string_view bytes);

}  // namespace kv::appkit
