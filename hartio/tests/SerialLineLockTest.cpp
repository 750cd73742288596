#include "line/SerialLineLock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ScratchEnvironment.h"
#include "SimLine.h"
#include "kv/hartio/SerialPortProblem.h"
#include "line/SerialPort.h"

namespace kv::hartio {
namespace {

// A fresh pseudo-terminal whose slave side stands in for a serial port.
using Terminal = kv::hartio::test::RawLine;

std::string OwnHolderText() {
    std::ifstream in("/proc/self/comm");
    std::string name;
    std::getline(in, name);
    return "in use by process " + std::to_string(::getpid()) + " (" + name + ")";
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
    const std::string name =
        "LCK.." + terminal.Path().substr(std::string("/dev/").size()).replace(3, 1, "_");
    std::string folder;
    for (const char* candidate : {"/run/lock", "/var/lock"}) {
        if (::access(candidate, W_OK | X_OK) == 0) {
            folder = candidate;
            break;
        }
    }
    if (folder.empty()) {
        GTEST_SKIP() << "this system has no lock folder";
    }
    const std::filesystem::path lockFile = std::filesystem::path(folder) / name;
    {
        SerialPort port(SystemLineControl());
        ASSERT_EQ(port.Open(terminal.Path(), {}), SerialPort::OpenResult::Opened) << port.Error();
        std::ifstream in(lockFile);
        long pid = 0;
        ASSERT_TRUE(in >> pid) << lockFile;
        EXPECT_EQ(pid, ::getpid());
        EXPECT_EQ(SerialLineHolder(terminal.Path()), OwnHolderText());
    }
    EXPECT_FALSE(std::filesystem::exists(lockFile)) << "closing the line removes its lock file";
}

TEST(SerialLineLockTest, AStaleLockFileDoesNotHoldTheLine) {
    Terminal terminal;
    ASSERT_FALSE(terminal.Path().empty());
    kv::hartio::test::ScratchEnvironment scratch;
    const std::string name =
        "LCK.." + terminal.Path().substr(std::string("/dev/").size()).replace(3, 1, "_");
    // A process id no process has (above the kernel's limit).
    std::ofstream(scratch.Root() / name) << "  99999999\n";
    EXPECT_EQ(SerialLineHolder(terminal.Path(), scratch.Root().string()),
              "in use by another program");
    std::ofstream(scratch.Root() / name, std::ios::trunc) << ::getpid() << "\n";
    EXPECT_EQ(SerialLineHolder(terminal.Path(), scratch.Root().string()), OwnHolderText());
}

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
