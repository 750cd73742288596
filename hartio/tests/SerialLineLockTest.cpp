#include "line/SerialLineLock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "ClockHelpers.h"
#include "ScratchEnvironment.h"
#include "SimLine.h"
#include "kv/hartio/SerialPortProblem.h"
#include "line/SerialPort.h"
#include "server/BlockStatus.h"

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
std::string LockFileName(const std::string& path) {
    return "LCK.." + path.substr(std::string("/dev/").size()).replace(3, 1, "_");
}

std::string LockFileName(const Terminal& terminal) {
    return LockFileName(terminal.Path());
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

// A program that holds the line by a flock of its own and writes no lock file: a forked child
// that opens the line, locks it and waits on a pipe until it is ended.
class FlockHolder {
public:
    explicit FlockHolder(const std::string& line) {
        int ready[2] = {-1, -1};
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(m_wait, O_CLOEXEC) != 0) {
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only what is safe after a fork of a threaded process.
            ::close(m_wait[1]);
            const int fd = ::open(line.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            const char done = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
            (void)!::write(ready[1], &done, 1);
            char scrap = 0;
            (void)!::read(m_wait[0], &scrap, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        char done = 0;
        m_locked = m_pid > 0 && ::read(ready[0], &done, 1) == 1 && done == 'y';
        ::close(ready[0]);
    }
    ~FlockHolder() {
        if (m_wait[1] >= 0) {
            ::close(m_wait[1]);  // its read ends: it exits
        }
        if (m_pid > 0) {
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
        if (m_wait[0] >= 0) {
            ::close(m_wait[0]);
        }
    }
    FlockHolder(const FlockHolder&) = delete;
    FlockHolder& operator=(const FlockHolder&) = delete;

    pid_t Pid() const { return m_pid; }
    bool Locked() const { return m_locked; }

private:
    pid_t m_pid = -1;
    int m_wait[2] = {-1, -1};
    bool m_locked = false;
};

// A line that another program holds by its flock alone (no lock file) is refused with that
// program named, found in the kernel's lock table.
TEST(SerialLineLockTest, ALineHeldOnlyByAnotherProgramsFlockNamesTheHolder) {
    Terminal terminal;
    ASSERT_FALSE(terminal.Path().empty());
    kv::hartio::test::ScratchEnvironment scratch;
    const std::filesystem::path folder = scratch.Root() / "lock";
    std::filesystem::create_directories(folder);
    const LineLockPlaces places{folder.string()};
    FlockHolder holder(terminal.Path());
    ASSERT_TRUE(holder.Locked());
    EXPECT_EQ(SerialLineHolder(terminal.Path(), places), HolderTextOf(holder.Pid()));
    const int fd = ::open(terminal.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    SerialLineLock lock(places);
    EXPECT_FALSE(lock.Acquire(fd, terminal.Path()));
    EXPECT_EQ(lock.Error(), HolderTextOf(holder.Pid()));
    ::close(fd);
}

// The lock table's lines: waiters ("->"), other files and numberless holders name nobody; the
// line's own holder is named whatever kind of lock it holds.
TEST(SerialLineLockTest, TheLockTableNamesOnlyALiveHolderOfTheLineItself) {
    Terminal terminal;
    ASSERT_FALSE(terminal.Path().empty());
    struct stat device {};
    ASSERT_EQ(::stat(terminal.Path().c_str(), &device), 0);
    kv::hartio::test::ScratchEnvironment scratch;
    const std::filesystem::path folder = scratch.Root() / "lock";
    std::filesystem::create_directories(folder);
    char file[64];
    std::snprintf(file, sizeof file, "%02x:%02x:%llu", major(device.st_dev), minor(device.st_dev),
                  static_cast<unsigned long long>(device.st_ino));
    char other[64];
    std::snprintf(other, sizeof other, "%02x:%02x:%llu", major(device.st_dev),
                  minor(device.st_dev), static_cast<unsigned long long>(device.st_ino + 1));
    const std::string self = std::to_string(::getpid());
    const struct {
        const char* name;
        std::string table;
        bool named;
    } cases[] = {
        {"Holder", "1: FLOCK  ADVISORY  WRITE " + self + " " + file + " 0 EOF\n", true},
        {"PosixHolder", "7: POSIX  ADVISORY  WRITE " + self + " " + file + " 0 EOF\n", true},
        {"Waiter", "1: -> FLOCK  ADVISORY  WRITE " + self + " " + file + " 0 EOF\n", false},
        {"OtherFile", "2: FLOCK  ADVISORY  WRITE " + self + " " + other + " 0 EOF\n", false},
        {"NoProcess", "3: OFDLCK ADVISORY  READ -1 " + std::string(file) + " 0 EOF\n", false},
        {"AfterOthers",
         "1: FLOCK  ADVISORY  WRITE " + self + " " + other + " 0 EOF\n2: -> FLOCK  ADVISORY  WRITE " +
             self + " " + file + " 0 EOF\n3: FLOCK  ADVISORY  WRITE " + self + " " + file +
             " 0 EOF\n",
         true},
        {"Unreadable", "garbage\n4:\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LineLockPlaces places{folder.string()};
        places.locks = (scratch.Root() / "locks").string();
        std::ofstream(places.locks) << c.table;
        EXPECT_EQ(SerialLineHolder(terminal.Path(), places),
                  c.named ? OwnHolderText() : std::string("in use by another program"));
    }
}

// Another program, as the process a lock file names: `cat` reading from the line (a serial
// program that honours lock files but takes no flock), or from a pipe of this test's (a process
// that has nothing to do with the line), or one that has already ended. It blocks on its read
// until ended; nothing waits on time.
class OtherProgram {
public:
    enum class Kind { Ended, UsingTheLine, NotUsingTheLine };

    OtherProgram(Kind kind, const std::string& line) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        int input[2] = {-1, -1};
        if (kind == Kind::UsingTheLine) {
            posix_spawn_file_actions_addopen(&actions, 0, line.c_str(), O_RDONLY | O_NOCTTY, 0);
        } else if (::pipe2(input, O_CLOEXEC) == 0) {
            m_input = input[1];
            posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        }
        char name[] = "cat";
        char* argv[] = {name, nullptr};
        if (::posix_spawnp(&m_pid, name, &actions, nullptr, argv, environ) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        if (input[0] >= 0) {
            ::close(input[0]);
        }
        if (kind == Kind::Ended) {
            End();
        } else if (m_pid > 0) {
            WaitUntilItRuns(kind, line);
        }
    }
    ~OtherProgram() { End(); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // Its process number; that of an ended program names no process any more.
    pid_t Pid() const { return m_pid > 0 ? m_pid : m_ended; }

private:
    // Until the child has become `cat` (its name) with its input open.
    void WaitUntilItRuns(Kind kind, const std::string& line) {
        const std::string folder = "/proc/" + std::to_string(m_pid);
        const auto ready = [&] {
            std::ifstream comm(folder + "/comm");
            std::string name;
            std::getline(comm, name);
            if (name != "cat") {
                return false;
            }
            struct stat input {};
            struct stat device {};
            return kind != Kind::UsingTheLine ||
                   (::stat((folder + "/fd/0").c_str(), &input) == 0 &&
                    ::stat(line.c_str(), &device) == 0 && input.st_rdev == device.st_rdev);
        };
        EXPECT_TRUE(kv::hartio::test::Eventually(ready)) << "cat did not start";
    }

    void End() {
        if (m_input >= 0) {
            ::close(m_input);
            m_input = -1;
        }
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            m_ended = m_pid;
            m_pid = -1;
        }
    }

    pid_t m_pid = -1;
    pid_t m_ended = -1;
    int m_input = -1;  // the write end of its input pipe
};

// A lock file holds the line only while the process it names lives, and has the line open or
// wrote the file within the grace (a serial program locks first and opens the line after). A
// process whose open files cannot be seen (another user's) counts as the holder. Past the grace
// a live process without the line has a number handed on after the writer ended.
// When the lock file was last written, by the wall clock.
enum class Written {
    Now,
    DayAfterEpoch,  // long before any process here started
    YearAgo,
    MinuteAgo,
    JustWithinTheGrace,
    JustPastTheGrace,
    MomentAhead,  // the wall clock was set back a little since
    YearAhead,
};

struct LockFileCase {
    const char* name;
    OtherProgram::Kind writer;
    bool filesVisible;
    Written written;
    bool holds;
};

using Kind = OtherProgram::Kind;

// Sets the time `file` was last written.
void SetWritten(const std::filesystem::path& file, Written written) {
    using std::chrono::seconds;
    // Far enough from the grace's edge that the test's own run time cannot move a file across.
    constexpr seconds kEdge{5};
    constexpr seconds kYear{365L * 24 * 3600};
    std::chrono::system_clock::time_point when = std::chrono::system_clock::now();
    switch (written) {
        case Written::Now:
            return;
        case Written::DayAfterEpoch:
            when = std::chrono::system_clock::time_point(std::chrono::hours{24});
            break;
        case Written::YearAgo:
            when -= kYear;
            break;
        case Written::MinuteAgo:
            when -= std::chrono::minutes{1};
            break;
        case Written::JustWithinTheGrace:
            when -= kFreshLockGrace - kEdge;
            break;
        case Written::JustPastTheGrace:
            when -= kFreshLockGrace + kEdge;
            break;
        case Written::MomentAhead:
            when += kFreshLockGrace - kEdge;
            break;
        case Written::YearAhead:
            when += kYear;
            break;
    }
    std::error_code error;
    std::filesystem::last_write_time(file, std::chrono::file_clock::from_sys(when), error);
    ASSERT_FALSE(error) << error.message();
}

class LockFileTest : public ::testing::TestWithParam<LockFileCase> {};

TEST_P(LockFileTest, OnlyALiveProcessWithTheLineOpenHoldsIt) {
    const LockFileCase& c = GetParam();
    Terminal terminal;
    ASSERT_FALSE(terminal.Path().empty());
    kv::hartio::test::ScratchEnvironment scratch;
    const std::filesystem::path folder = scratch.Root() / "lock";
    std::filesystem::create_directories(folder);
    LineLockPlaces places{folder.string()};
    OtherProgram writer(c.writer, terminal.Path());
    ASSERT_GT(writer.Pid(), 0);
    const std::string expected =
        c.holds ? HolderTextOf(writer.Pid()) : std::string("in use by another program");
    if (!c.filesVisible) {
        // Its name can be read, its open files cannot.
        places.processes = (scratch.Root() / "proc").string();
        const auto own = scratch.Root() / "proc" / std::to_string(writer.Pid());
        std::filesystem::create_directories(own);
        std::ifstream comm("/proc/" + std::to_string(writer.Pid()) + "/comm");
        std::ofstream(own / "comm") << comm.rdbuf();
    }
    const std::filesystem::path lockFile = folder / LockFileName(terminal);
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(writer.Pid()));
    std::ofstream(lockFile) << text;
    SetWritten(lockFile, c.written);

    EXPECT_EQ(SerialLineHolder(terminal.Path(), places), expected);
    const int fd = ::open(terminal.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        SerialLineLock lock(places);
        EXPECT_EQ(lock.Acquire(fd, terminal.Path()), !c.holds);
        if (c.holds) {
            EXPECT_EQ(lock.Error(), expected);
            EXPECT_EQ(LockFilePid(lockFile), writer.Pid()) << "the holder's file stays";
        } else {
            EXPECT_EQ(lock.Error(), "");
            EXPECT_EQ(LockFilePid(lockFile), ::getpid()) << "the line is ours now";
        }
    }
    ::close(fd);
    EXPECT_EQ(std::filesystem::exists(lockFile), c.holds) << "only our own file goes with us";
}

const LockFileCase kLockFileCases[] = {
    {"ProcessEnded", Kind::Ended, true, Written::Now, false},
    {"ProcessEndedFilesUnseen", Kind::Ended, false, Written::Now, false},
    {"LiveProcessWithTheLineOpen", Kind::UsingTheLine, true, Written::Now, true},
    // A serial program between writing its lock and opening the line.
    {"LiveProcessWithoutTheLineWrittenJustNow", Kind::NotUsingTheLine, true, Written::Now, true},
    {"LiveProcessWithoutTheLineWithinTheGrace", Kind::NotUsingTheLine, true,
     Written::JustWithinTheGrace, true},
    {"LiveProcessWithoutTheLineWrittenAMomentAhead", Kind::NotUsingTheLine, true,
     Written::MomentAhead, true},
    // A number handed on after the writer ended.
    {"LiveProcessWithoutTheLinePastTheGrace", Kind::NotUsingTheLine, true,
     Written::JustPastTheGrace, false},
    {"LiveProcessWithoutTheLineWrittenAMinuteAgo", Kind::NotUsingTheLine, true, Written::MinuteAgo,
     false},
    {"RecycledNumberWrittenAYearAgo", Kind::NotUsingTheLine, true, Written::YearAgo, false},
    {"RecycledNumberWrittenLongBeforeItStarted", Kind::NotUsingTheLine, true,
     Written::DayAfterEpoch, false},
    // Far ahead says nothing of a fresh lock (the clock was set back a long way): only the
    // holder's open line keeps it, else it would block for as long as the step was.
    {"LiveProcessWithoutTheLineWrittenAYearAhead", Kind::NotUsingTheLine, true, Written::YearAhead,
     false},
    {"LiveProcessWhoseFilesCannotBeSeen", Kind::NotUsingTheLine, false, Written::Now, true},
    {"HolderWrittenLongBeforeItStarted", Kind::UsingTheLine, true, Written::DayAfterEpoch, true},
    {"HolderWrittenAYearAgo", Kind::UsingTheLine, true, Written::YearAgo, true},
    {"HolderWrittenAYearAhead", Kind::UsingTheLine, true, Written::YearAhead, true},
    {"UnseenFilesWrittenLongAgo", Kind::NotUsingTheLine, false, Written::DayAfterEpoch, true},
};

INSTANTIATE_TEST_SUITE_P(Files, LockFileTest, ::testing::ValuesIn(kLockFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A test process whose pseudo-terminal number the kernel hands to another test process after
// it closed it (the kernel hands a number on only once every descriptor of both ends is closed,
// and our ports remove their lock file before they close): only a lock file it could not remove
// is left (killed, or ended otherwise without its destructors). Its process has ended, or its
// number went to a process that does not use the line since; either way it holds nothing in
// the system's lock folder, and the port opens. Another program with the line open keeps it.
struct SystemFolderCase {
    const char* name;
    Kind kind;
    Written written;
    bool opens;
};

constexpr SystemFolderCase kSystemFolderCases[] = {
    {"LeftByAnEndedProcess", Kind::Ended, Written::Now, true},
    {"LeftLongAgoNumberHandedOn", Kind::NotUsingTheLine, Written::JustPastTheGrace, true},
    {"HeldByAProgramWithTheLineOpen", Kind::UsingTheLine, Written::Now, false},
};

TEST(SerialLineLockTest, LockFilesLeftByEndedTestProcessesNeverBlockAnOpen) {
    for (const SystemFolderCase& c : kSystemFolderCases) {
        SCOPED_TRACE(c.name);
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
        OtherProgram other(c.kind, terminal.Path());
        ASSERT_GT(other.Pid(), 0);
        std::ofstream(lockFile) << std::setw(10) << other.Pid() << "\n";
        SetWritten(lockFile, c.written);

        SerialPort port(SystemLineControl());
        if (!c.opens) {
            EXPECT_EQ(port.Open(terminal.Path(), {}), SerialPort::OpenResult::NotOpened);
            EXPECT_EQ(port.Error(), terminal.Path() + " is " + HolderTextOf(other.Pid()));
            EXPECT_EQ(LockFilePid(lockFile), other.Pid());
            continue;
        }
        ASSERT_EQ(port.Open(terminal.Path(), {}), SerialPort::OpenResult::Opened) << port.Error();
        EXPECT_EQ(LockFilePid(lockFile), ::getpid());
        port.Close();
        EXPECT_FALSE(std::filesystem::exists(lockFile));
    }
}

// A line whose device went away (a modem unplugged, the far end closed) while the port stays
// open gives up its lock as soon as a read or a write finds it gone: the kernel may hand the
// device's name to another device, and a program opening that one must not be told it is in
// use. From then on the port fails every read and write. A quiet line keeps its lock, and
// opening the port again takes it again.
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
    const std::array<std::uint8_t, 1> request{0xFF};
    if (GetParam().foundByWrite) {
        EXPECT_FALSE(port.Write(request));
    } else {
        EXPECT_EQ(port.Read(buffer), -1) << "a gone line fails the read that finds it";
    }
    EXPECT_FALSE(std::filesystem::exists(lockFile)) << "the gone line's lock is given up";
    EXPECT_TRUE(port.IsOpen()) << "the port stays open until its owner closes it";
    EXPECT_EQ(SerialLineHolder(path), "in use by another program");
    // Without its lock the port carries nothing more: its owner learns of the loss on every
    // read and write, not only the first, and reopens it.
    for (int again = 0; again < 2; ++again) {
        EXPECT_EQ(port.Read(buffer), -1) << again;
        EXPECT_FALSE(port.Write(request)) << again;
    }
    EXPECT_FALSE(std::filesystem::exists(lockFile)) << "nothing took the lock again";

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

// The server on the simulator's line: when the modem goes (the simulator closes its end) the
// next request is told the device did not answer and the line's lock is given up; when the
// modem comes back (under a new name here) the server opens and locks the line again, and the
// device answers.
class VanishedServerLineTest : public kv::hartio::test::SimLineTest {};

TEST_F(VanishedServerLineTest, AVanishedLineFailsItsRequestsAndIsLockedAgainWhenItComesBack) {
    const std::string folder = SystemLockFolder();
    if (folder.empty()) {
        GTEST_SKIP() << "this system has no lock folder";
    }
    m_line.AddDevice(Device());
    StartLine();
    const std::string firstPath = m_serial->Path();
    const std::filesystem::path firstLock = std::filesystem::path(folder) / LockFileName(firstPath);
    EXPECT_EQ(LockFilePid(firstLock), ::getpid());
    EXPECT_EQ(kv::hartio::test::SendRequest(*m_server, 0).error, 0);

    m_serial->Stop();
    const kv::hartio::test::RequestOutcome lost = kv::hartio::test::SendRequest(*m_server, 0);
    EXPECT_EQ(lost.error, kStatusNoReply);
    EXPECT_EQ(lost.numberBytes, 0);
    EXPECT_FALSE(std::filesystem::exists(firstLock)) << "the vanished line's lock is given up";

    m_serial->Start();
    ASSERT_NE(m_serial->Path(), firstPath);
    ASSERT_TRUE(m_env.MapPort(kv::hartio::test::kSimPort, m_serial->Path()));
    const kv::hartio::test::RequestOutcome back = kv::hartio::test::SendRequest(*m_server, 0);
    EXPECT_EQ(back.error, 0);
    EXPECT_GT(back.numberBytes, 0);
    EXPECT_TRUE(m_server->IsPortOpen());
    EXPECT_EQ(LockFilePid(std::filesystem::path(folder) / LockFileName(m_serial->Path())),
              ::getpid());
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
