#include "kv/platform/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace kv::platform {

namespace {

std::filesystem::path FromEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

// A folder that only this user may enter: created 0700 when missing, refused when it belongs to
// someone else or others may write to it.
bool EnsurePrivateFolder(const std::filesystem::path& folder) {
    ::mkdir(folder.c_str(), 0700);
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid()) {
        return false;
    }
    return (info.st_mode & 0077) == 0 || ::chmod(folder.c_str(), 0700) == 0;
}

}  // namespace

std::filesystem::path ProgramPath() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

std::filesystem::path ProgramFolder() { return ProgramPath().parent_path(); }

std::filesystem::path CommonAppDataFolder() {
    if (auto folder = FromEnv("ORLENT_COMMON_APPDATA"); !folder.empty()) {
        return folder;
    }
    if (auto folder = FromEnv("XDG_DATA_HOME"); !folder.empty()) {
        return folder;
    }
    auto home = FromEnv("HOME");
    if (home.empty()) {
        home = TempFolder();
    }
    return home / ".local" / "share";
}

std::filesystem::path WindowsFolder() { return CommonAppDataFolder() / "Windows"; }

std::filesystem::path RuntimeFolder() {
    if (auto folder = FromEnv("XDG_RUNTIME_DIR"); !folder.empty() && ::access(folder.c_str(), W_OK) == 0) {
        return folder;
    }
    auto folder = TempFolder() / ("orlent-" + std::to_string(::getuid()));
    if (!EnsurePrivateFolder(folder)) {
        // Someone else owns the usual name: fall back to a per-process name rather than share
        // lock files with them.
        folder = TempFolder() / ("orlent-" + std::to_string(::getuid()) + "-" + std::to_string(::getpid()));
        EnsurePrivateFolder(folder);
    }
    return folder;
}

std::filesystem::path TempFolder() {
    std::error_code error;
    auto folder = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path("/tmp") : folder;
}

}  // namespace kv::platform
