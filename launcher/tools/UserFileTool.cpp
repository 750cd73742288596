// orlent-users: writes the login user file of the launcher.
//
//   orlent-users [--file PATH] NAME:LEVEL ...
//
// Each argument is one user; the file holds them in the order given (the first record that
// matches a login wins). The passwords are asked for on the terminal without echo, or read one
// line per user, in order, from standard input when it is not a terminal; they are never taken
// from the arguments, which every user of the machine can see. Without --file the file goes to
// the launcher's place, "<common application data>/Brokmar/Orlent/jvpxx.001". The file is
// replaced as a whole and is readable and writable by its owner only.

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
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
    "usage: orlent-users [--file PATH] NAME:LEVEL ...\n"
    "  Writes the launcher's login user file (default: the jvpxx.001 of the common\n"
    "  application data folder), mode 0600. NAME has 1 to 10 characters, LEVEL is 0 to 255.\n"
    "  The password of each user is asked for on the terminal, or read one line per user\n"
    "  from standard input (e.g. printf 'secret\\n' | orlent-users admin:9).\n";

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

// NAME:LEVEL. A second ':' is refused: it is the old NAME:PASSWORD:LEVEL form, and a password
// must not stand in the arguments.
std::optional<kv::launcher::UserRecord> ParseUser(std::string_view arg, std::string& error) {
    const std::size_t colon = arg.find(':');
    if (colon == std::string_view::npos) {
        error = "\"" + std::string(arg) + "\" is not NAME:LEVEL";
        return std::nullopt;
    }
    if (arg.find(':', colon + 1) != std::string_view::npos) {
        error = "\"" + std::string(arg.substr(0, colon)) +
                ":...\" is not NAME:LEVEL (passwords are read from the terminal or standard "
                "input, never from the arguments)";
        return std::nullopt;
    }
    const std::optional<int> level = ParseLevel(arg.substr(colon + 1));
    if (!level) {
        error = "the level of \"" + std::string(arg.substr(0, colon)) + "\" must be 0 to 255";
        return std::nullopt;
    }
    return kv::launcher::UserRecord{
        std::string(arg.substr(0, colon)), {}, static_cast<std::uint8_t>(*level)};
}

// Turns terminal echo off while it lives.
class NoEcho {
public:
    NoEcho() : m_active(::tcgetattr(STDIN_FILENO, &m_saved) == 0) {
        if (m_active) {
            termios quiet = m_saved;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        }
    }
    ~NoEcho() {
        if (m_active) {
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
        }
    }
    NoEcho(const NoEcho&) = delete;
    NoEcho& operator=(const NoEcho&) = delete;

private:
    termios m_saved{};
    bool m_active;
};

// The next password: asked for on a terminal, else the next line of standard input.
std::optional<std::string> ReadPassword(const std::string& name) {
    const bool terminal = ::isatty(STDIN_FILENO) != 0;
    std::string line;
    if (terminal) {
        Print(stderr, "Password for " + name + ": ");
        NoEcho quiet;
        std::getline(std::cin, line);
        Print(stderr, "\n");
    } else {
        std::getline(std::cin, line);
    }
    if (!std::cin && line.empty()) {
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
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
    for (kv::launcher::UserRecord& user : users) {
        const std::optional<std::string> password = ReadPassword(user.name);
        if (!password) {
            Print(stderr, "orlent-users: no password given for \"" + user.name + "\"\n");
            return kExitUsage;
        }
        user.password = *password;
    }
    const kv::launcher::UserFileText made = kv::launcher::MakeUserFileText(users);
    if (!made.error.empty()) {
        Print(stderr, "orlent-users: " + made.error + "\n");
        return kExitUsage;
    }
    if (!kv::launcher::WriteUserFile(file, made.text, S_IRUSR | S_IWUSR, error)) {
        Print(stderr, "orlent-users: " + error + "\n");
        return kExitFailure;
    }
    Print(stdout, "orlent-users: wrote " + std::to_string(users.size()) + " user(s) to " +
                      file.string() + "\n");
    return 0;
}
