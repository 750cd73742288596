#include "line/SerialLineLock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ScratchEnvironment.h"
#include "SimLine.h"
#include "kv/hartio/SerialPortProblem.h"
#include "line/SerialPort.h"

namespace kv::hartio {
namespace {

// A fresh pseudo-terminal whose slave side stands in for a serial port.
using Terminal = kv::hartio::test::RawLine;

std::string HolderTextOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return "in use by process " + std::to_string(pid) + " (" + name + ")";
}

std::string OwnHolderText() {
    return HolderTextOf(::getpid());
}

// The system's lock folder, as serial programs look for it; empty when it has none.
std::string SystemLockFolder() {
    for (const char* candidate : {"/run/lock", "/var/lock"}) {
        if (::access(candidate, W_OK | X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

// "LCK..pts_3" for /dev/pts/3.
std::string LockFileName(const Terminal& terminal) {
    return "LCK.." + terminal.Path().substr(std::string("/dev/").size()).replace(3, 1, "_");
}

// The lock file of `terminal`'s line in the system's lock folder; empty when there is none.
std::filesystem::path SystemLockFile(const Terminal& terminal) {
    const std::string folder = SystemLockFolder();
    return folder.empty() ? std::filesystem::path()
                          : std::filesystem::path(folder) / LockFileName(terminal);
}

// The process number a lock file names; 0 when it names none or is missing.
long LockFilePid(const std::filesystem::path& file) {
    std::ifstream in(file);
    long pid = 0;
    return in >> pid ? pid : 0;
}

TEST(SerialLineLockTest, ASecondOpenOfAHeldLineIsRefusedAndNamesTheHolder) {
    Terminal terminal;
    ASSERT_FALSE(terminal.Path().empty());
    SerialPort first(SystemLineControl());
    SerialPort second(SystemLineControl());
    ASSERT_EQ(first.Open(terminal.Path(), {}), SerialPort::OpenResult::Opened) << first.Error();
    EXPECT_TRUE(first.Error().empty());
    // Refused even for root, whom the terminal's exclusive mode does not bind.
    EXPECT_EQ(second.Open(terminal.Path(), {}), SerialPort::OpenResult::NotOpened);
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(second.Error(), terminal.Path() + " is " + OwnHolderText());
    first.Close();
    EXPECT_EQ(second.Open(terminal.Path(), {}), SerialPort::OpenResult::Opened) << second.Error();
}

TEST(SerialLineLockTest, TheLockFileNamesTheHolderAndGoesWithTheLine) {
    Terminal terminal;
    ASSERT_FALSE(terminal.Path().empty());
    const std::filesystem::path lockFile = SystemLockFile(terminal);
    if (lockFile.empty()) {
        GTEST_SKIP() << "this system has no lock folder";
    }
    {
        SerialPort port(SystemLineControl());
        ASSERT_EQ(port.Open(terminal.Path(), {}), SerialPort::OpenResult::Opened) << port.Error();
        EXPECT_EQ(LockFilePid(lockFile), ::getpid()) << lockFile;
        EXPECT_EQ(SerialLineHolder(terminal.Path()), OwnHolderText());
    }
    EXPECT_FALSE(std::filesystem::exists(lockFile)) << "closing the line removes its lock file";
}

TEST(SerialLineLockTest, AStaleLockFileDoesNotHoldTheLine) {
    Terminal terminal;
    ASSERT_FALSE(terminal.Path().empty());
    kv::hartio::test::ScratchEnvironment scratch;
    const std::string name = LockFileName(terminal);
    // A process id no process has (above the kernel's limit).
    std::ofstream(scratch.Root() / name) << "  99999999\n";
    EXPECT_EQ(SerialLineHolder(terminal.Path(), scratch.Root().string()),
              "in use by another program");
    std::ofstream(scratch.Root() / name, std::ios::trunc) << ::getpid() << "\n";
    EXPECT_EQ(SerialLineHolder(terminal.Path(), scratch.Root().string()), OwnHolderText());
}

// A lock file left by a program that ended names a process number the kernel may have handed
// to a new process since (a busy machine goes round its numbers within minutes): a file
// written before the process it names started is not that process's and holds nothing.
TEST(SerialLineLockTest, ALockFileOlderThanTheProcessItNamesDoesNotHoldTheLine) {
    Terminal terminal;
    ASSERT_FALSE(terminal.Path().empty());
    const std::filesystem::path lockFile = SystemLockFile(terminal);
    if (lockFile.empty()) {
        GTEST_SKIP() << "this system has no lock folder";
    }
    // The name is this test's while its terminal lives; whatever happens, the file goes.
    struct Removed {
        std::filesystem::path file;
        ~Removed() { std::filesystem::remove(file); }
    } removed{lockFile};
    // A live process other than this one, started before this test wrote the file.
    const pid_t other = ::getppid();
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(other));
    std::ofstream(lockFile) << text;

    SerialPort port(SystemLineControl());
    EXPECT_EQ(SerialLineHolder(terminal.Path()), HolderTextOf(other));
    EXPECT_EQ(port.Open(terminal.Path(), {}), SerialPort::OpenResult::NotOpened);
    EXPECT_EQ(port.Error(), terminal.Path() + " is " + HolderTextOf(other));
    EXPECT_EQ(LockFilePid(lockFile), other) << "a live holder's file stays";

    // The same file as written a day after the epoch, long before that process started.
    const std::array<timespec, 2> times{timespec{0, UTIME_OMIT}, timespec{86400, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, lockFile.c_str(), times.data(), 0), 0);
    EXPECT_EQ(SerialLineHolder(terminal.Path()), "in use by another program");
    ASSERT_EQ(port.Open(terminal.Path(), {}), SerialPort::OpenResult::Opened) << port.Error();
    EXPECT_EQ(LockFilePid(lockFile), ::getpid());
    port.Close();
    EXPECT_FALSE(std::filesystem::exists(lockFile));
}

// A line whose device went away (a modem unplugged, the far end closed) while the port stays
// open gives up its lock as soon as a read or a write finds it gone: the kernel may hand the
// device's name to another device, and a program opening that one must not be told it is in
// use. A quiet line keeps its lock, and opening the port again takes it again.
struct VanishCase {
    const char* name;
    bool foundByWrite;
};

class SerialLineVanishTest : public ::testing::TestWithParam<VanishCase> {};

TEST_P(SerialLineVanishTest, AVanishedLineGivesUpItsLockAndReopeningTakesItAgain) {
    auto terminal = std::make_unique<Terminal>();
    ASSERT_FALSE(terminal->Path().empty());
    const std::string path = terminal->Path();
    const std::filesystem::path lockFile = SystemLockFile(*terminal);
    if (lockFile.empty()) {
        GTEST_SKIP() << "this system has no lock folder";
    }
    SerialPort port(SystemLineControl());
    ASSERT_EQ(port.Open(path, {}), SerialPort::OpenResult::Opened) << port.Error();

    std::array<std::uint8_t, 16> buffer{};
    EXPECT_EQ(port.Read(buffer), 0);
    EXPECT_EQ(LockFilePid(lockFile), ::getpid()) << "a quiet line keeps its lock";

    terminal->Hangup();
    if (GetParam().foundByWrite) {
        const std::array<std::uint8_t, 1> request{0xFF};
        EXPECT_FALSE(port.Write(request));
    } else {
        EXPECT_LE(port.Read(buffer), 0) << "a gone line gives no bytes";
    }
    EXPECT_FALSE(std::filesystem::exists(lockFile)) << "the gone line's lock is given up";
    EXPECT_TRUE(port.IsOpen()) << "the port stays open until its owner closes it";
    EXPECT_EQ(SerialLineHolder(path), "in use by another program");

    // The device comes back (the same name if the kernel gives it again).
    port.Close();
    terminal.reset();
    Terminal back;
    ASSERT_FALSE(back.Path().empty());
    ASSERT_EQ(port.Open(back.Path(), {}), SerialPort::OpenResult::Opened) << port.Error();
    EXPECT_EQ(LockFilePid(SystemLockFile(back)), ::getpid());
}

constexpr VanishCase kVanishCases[] = {{"FoundByARead", false}, {"FoundByAWrite", true}};

INSTANTIATE_TEST_SUITE_P(Lines, SerialLineVanishTest, ::testing::ValuesIn(kVanishCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SerialLineLockTest, ThePortProblemNamesThePortItsDeviceAndTheReason) {
    kv::hartio::test::ScratchEnvironment scratch;
    Terminal terminal;
    ASSERT_FALSE(terminal.Path().empty());
    const std::string missing = (scratch.Root() / "no-modem").string();
    ASSERT_TRUE(scratch.MapPort(3, missing));
    EXPECT_EQ(SerialPortProblem(3), "COM3 (" + missing + "): No such file or directory");
    ASSERT_TRUE(scratch.MapPort(4, terminal.Path()));
    SerialPort holder(SystemLineControl());
    ASSERT_EQ(holder.Open(terminal.Path(), {}), SerialPort::OpenResult::Opened);
    EXPECT_EQ(SerialPortProblem(4), "COM4 (" + terminal.Path() + ") is " + OwnHolderText());
}

}  // namespace
}  // namespace kv::hartio
