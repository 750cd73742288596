// orlent-users: writes the login user file of the launcher.
//
//   orlent-users [--file PATH] NAME:PASSWORD:LEVEL ...
//
// Each argument is one user; the file holds them in the order given (the first record that
// matches a login wins). Without --file the file goes to the launcher's place,
// "<common application data>/Brokmar/Orlent/jvpxx.001". The file is replaced as a whole.

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/UserFile.h"

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitFailure = 1;
constexpr int kMaxLevel = 255;

constexpr const char* kUsage =
    "usage: orlent-users [--file PATH] NAME:PASSWORD:LEVEL ...\n"
    "  Writes the launcher's login user file (default: the jvpxx.001 of the common\n"
    "  application data folder). NAME has 1 to 10 characters, LEVEL is 0 to 255.\n"
    "  The file's hash keeps no secret: protect it by file permissions, so that only\n"
    "  the administrator can write it.\n";

void Print(std::FILE* to, const std::string& text) {
    std::fputs(text.c_str(), to);
}

std::optional<int> ParseLevel(std::string_view text) {
    if (text.empty() || text.size() > 3) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value <= kMaxLevel ? std::optional<int>(value) : std::nullopt;
}

// NAME:PASSWORD:LEVEL; the password may itself hold ':' (the level is after the last one).
std::optional<kv::launcher::UserRecord> ParseUser(std::string_view arg, std::string& error) {
    const std::size_t first = arg.find(':');
    const std::size_t last = arg.rfind(':');
    if (first == std::string_view::npos || first == last) {
        error = "\"" + std::string(arg) + "\" is not NAME:PASSWORD:LEVEL";
        return std::nullopt;
    }
    const std::optional<int> level = ParseLevel(arg.substr(last + 1));
    if (!level) {
        error = "the level of \"" + std::string(arg.substr(0, first)) + "\" must be 0 to 255";
        return std::nullopt;
    }
    return kv::launcher::UserRecord{std::string(arg.substr(0, first)),
                                    std::string(arg.substr(first + 1, last - first - 1)),
                                    static_cast<std::uint8_t>(*level)};
}

bool WriteFile(const std::filesystem::path& path, const std::string& text, std::string& error) {
    std::error_code ec;
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), ec);
    }
    const std::filesystem::path temporary = path.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            error = "cannot write " + temporary.string();
            return false;
        }
    }
    // Readable by every user of the launcher, writable by its owner only.
    ::chmod(temporary.c_str(), S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        error = "cannot replace " + path.string() + ": " + ec.message();
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path file = kv::launcher::UserFilePath();
    std::vector<kv::launcher::UserRecord> users;
    std::string error;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            Print(stdout, kUsage);
            return 0;
        }
        if (arg == "--file") {
            if (i + 1 >= argc) {
                Print(stderr, std::string("orlent-users: --file needs a path\n") + kUsage);
                return kExitUsage;
            }
            file = argv[++i];
            continue;
        }
        const std::optional<kv::launcher::UserRecord> user = ParseUser(arg, error);
        if (!user) {
            Print(stderr, "orlent-users: " + error + "\n" + kUsage);
            return kExitUsage;
        }
        users.push_back(*user);
    }
    if (users.empty()) {
        Print(stderr, std::string("orlent-users: no users given\n") + kUsage);
        return kExitUsage;
    }
    const kv::launcher::UserFileText made = kv::launcher::MakeUserFileText(users);
    if (!made.error.empty()) {
        Print(stderr, "orlent-users: " + made.error + "\n");
        return kExitUsage;
    }
    if (!WriteFile(file, made.text, error)) {
        Print(stderr, "orlent-users: " + error + "\n");
        return kExitFailure;
    }
    Print(stdout, "orlent-users: wrote " + std::to_string(users.size()) + " user(s) to " +
                      file.string() + "\n");
    return 0;
}
