#include "datafile/FileReplacement.h"

#include <random>
#include <string>
#include <system_error>

#include "datafile/KeyedDataFile.h"
#include "kv/platform/ProfileFile.h"

namespace kv::appkit {

namespace {

namespace fs = std::filesystem;

constexpr int kNameTries = 100;
constexpr char kNameDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr int kNameSuffixLength = 6;

// The file the profile functions write for `path`: a symbolic link's target.
fs::path WrittenFile(const fs::path& path) {
    const fs::path file = kv::platform::ProfileFilePath(path);
    std::error_code error;
    if (fs::is_symlink(file, error)) {
        fs::path target = fs::canonical(file, error);
        if (!error) {
            return target;
        }
    }
    return file;
}

// A name beside `target` that no file has yet, hidden as the profile functions' own temporary
// files are; empty when none was found.
fs::path FreeNameBeside(const fs::path& target) {
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<std::size_t> digit(0, sizeof kNameDigits - 2);
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        std::string name = "." + target.filename().string() + ".";
        for (int i = 0; i < kNameSuffixLength; ++i) {
            name += kNameDigits[digit(random)];
        }
        const fs::path candidate = target.parent_path() / name;
        std::error_code error;
        if (!fs::exists(fs::symlink_status(candidate, error))) {
            return candidate;
        }
    }
    return {};
}

}  // namespace

FileReplacement::FileReplacement(const fs::path& target)
    : m_shown(target), m_target(WrittenFile(target)), m_temporary(FreeNameBeside(m_target)) {
    std::error_code error;
    if (m_temporary.empty() || !fs::is_directory(m_target.parent_path(), error)) {
        throw DataFileWriteError(m_shown);
    }
    const fs::file_status status = fs::status(m_target, error);
    if (!fs::exists(status)) {
        return;  // the writer's first key makes the file
    }
    bool copied = fs::is_regular_file(status) && fs::copy_file(m_target, m_temporary, error);
    if (copied) {
        fs::permissions(m_temporary, status.permissions(), error);
        copied = !error;
    }
    if (!copied) {
        fs::remove(m_temporary, error);
        throw DataFileWriteError(m_shown);
    }
}

FileReplacement::~FileReplacement() {
    if (!m_committed) {
        std::error_code ignored;  // nothing else to do: the target is untouched either way
        fs::remove(m_temporary, ignored);
    }
}

void WriteWholeFile(const fs::path& target, std::string_view bytes) {
    if (!kv::platform::ReplaceFileContent(target, bytes)) {
        throw DataFileWriteError(target);
    }
}

void FileReplacement::Commit() {
    std::error_code error;
    fs::rename(m_temporary, m_target, error);
    if (error) {
        throw DataFileWriteError(m_shown);
    }
    m_committed = true;
}

}  // namespace kv::appkit
