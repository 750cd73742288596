/*
 * Starts real child processes and checks their working folder, arguments, exit codes, waiting,
 * termination and reaping, then the splitting of command lines. Where a child must still be
 * running, it waits for a lock file the test holds, so releasing that lock decides when it ends
 * and no sleeps are needed. Helpers built on waitid look at a child without reaping it, which lets
 * a test tell an ended child from one that Process has already collected.
 */
#include "kv/platform/Process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <future>
#include <string>
#include <vector>

#include "helpers/ScratchFolder.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Paths.h"
#include "kv/platform/TestClocks.h"

namespace {

namespace fs = std::filesystem;
using kv::platform::CommandLineToArgv;
using kv::platform::Process;
using kv::platform::test::ChildProgram;
using kv::platform::test::HeldLock;
using kv::platform::test::ReadBytes;

// Blocks until the child has ended, without reaping it.
void WaitForEndWithoutReaping(pid_t pid) {
    siginfo_t info{};
    int result = 0;
    do {
        // WNOWAIT leaves the ended child as a zombie, so the code under test still has something
        // to reap. A signal can interrupt the call, hence the retry on EINTR.
        result = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
    } while (result != 0 && errno == EINTR);
    ASSERT_EQ(result, 0);
}

bool HasEnded(pid_t pid) {
    // Must start zeroed: with WNOHANG and a child still running, waitid succeeds and leaves si_pid
    // at 0, which matches no child.
    siginfo_t info{};
    EXPECT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | WNOHANG), 0);
    return info.si_pid == pid;
}

class ProcessTest : public ::testing::Test {
protected:
    kv::platform::test::ScratchFolder m_scratch{"kv-process"};
    // Initialised from m_scratch, so it has to stay declared after it.
    const fs::path m_folder = m_scratch.Path();
};

TEST_F(ProcessTest, ChildRunsInItsWorkingFolderWhileTheParentsStays) {
    const fs::path parentFolder = fs::current_path();
    Process child;
    ASSERT_TRUE(child.Start({ChildProgram(), "cwd", "cwd.txt"}, m_folder)) << child.ErrorText();
    EXPECT_EQ(fs::current_path(), parentFolder);
    ASSERT_TRUE(child.Wait(kv::platform::kInfinite));
    EXPECT_EQ(child.ExitCode(), 0u);
    // The child was given a relative file name, so finding the file here already shows which
    // folder it ran in.
    EXPECT_EQ(ReadBytes(m_folder / "cwd.txt"), m_folder.string());
    EXPECT_EQ(fs::current_path(), parentFolder);
}

TEST_F(ProcessTest, StillActiveTurnsFalseExactlyWhenTheChildHasEndedAndBeenReaped) {
    // Keeps the child running: it waits for this lock and then exits with the code passed as its
    // last argument, 7.
    HeldLock lock(m_folder / "gate");
    Process child;
    ASSERT_TRUE(child.Start({ChildProgram(), "waitlock", (m_folder / "gate").string(), "7"}));
    EXPECT_TRUE(child.IsStillActive());
    EXPECT_EQ(child.ExitCode(), STILL_ACTIVE);
    EXPECT_FALSE(HasEnded(child.Pid()));
    EXPECT_TRUE(child.IsStillActive()) << "a running child is never reported ended";

    lock.Release();
    // Without this wait the next check could run before the child has ended and see it as still
    // active.
    WaitForEndWithoutReaping(child.Pid());
    EXPECT_FALSE(child.IsStillActive());
    int status = 0;
    // Once a child is reaped the kernel no longer knows it as ours, so waitpid fails with ECHILD.
    // Had it been left a zombie, this call would return its pid.
    EXPECT_EQ(::waitpid(child.Pid(), &status, WNOHANG), -1) << "IsStillActive must have reaped";
    EXPECT_EQ(errno, ECHILD);
    EXPECT_EQ(child.ExitCode(), 7u);
    EXPECT_FALSE(child.IsStillActive());
}

TEST_F(ProcessTest, WaitTimesOutOnThePlatformClock) {
    kv::platform::FakeTimeSource clock;
    kv::platform::ScopedTimeSource useClock(clock);
    HeldLock lock(m_folder / "gate");
    Process child;
    ASSERT_TRUE(child.Start({ChildProgram(), "waitlock", (m_folder / "gate").string(), "0"}));

    auto waited = std::async(std::launch::async, [&child] { return child.Wait(1000); });
    // The clock may move only after Wait has begun; otherwise its 1000 ms would be counted from
    // the later time and the advances below would not use them up.
    ASSERT_TRUE(clock.WaitForWaiters(1));
    clock.Advance(std::chrono::milliseconds{500});
    EXPECT_EQ(waited.wait_for(std::chrono::seconds{0}), std::future_status::timeout);
    // 500 + 600 = 1100 ms, past the limit of 1000, so Wait gives up and returns false while the
    // child keeps running.
    clock.Advance(std::chrono::milliseconds{600});
    EXPECT_FALSE(waited.get());
    EXPECT_TRUE(child.IsStillActive());

    // The code given here is what ExitCode reports afterwards, not one derived from a signal.
    ASSERT_TRUE(child.Terminate(42));
    ASSERT_TRUE(child.Wait(kv::platform::kInfinite));
    EXPECT_EQ(child.ExitCode(), 42u);
    EXPECT_FALSE(child.Terminate(1)) << "nothing left to end";
}

TEST_F(ProcessTest, ExitCodeTellsHowTheChildEnded) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::uint32_t want;
    };
    // A child ended by a signal reports 128 plus the signal number, as shells do: SIGTERM is 15,
    // giving 143.
    const std::vector<Case> cases = {
        {"success", {"exit", "0"}, 0},
        {"failure code", {"exit", "3"}, 3},
        {"highest code", {"exit", "255"}, 255},
        {"signal", {"raise", std::to_string(SIGTERM)}, 128 + SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv{ChildProgram()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        Process child;
        ASSERT_TRUE(child.Start(argv)) << child.ErrorText();
        ASSERT_TRUE(child.Wait(kv::platform::kInfinite));
        EXPECT_EQ(child.ExitCode(), c.want);
    }
}

TEST_F(ProcessTest, ArgumentsArriveUnchanged) {
    // Blanks, an empty string, a quote and a backslash are what would be lost or split if the
    // arguments passed through a shell or a joined command line.
    const std::vector<std::string> args{"a b", "", "q\"uote", "back\\slash", "-p 1,2,1200,1"};
    std::vector<std::string> argv{ChildProgram(), "args", (m_folder / "args.txt").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    Process child;
    ASSERT_TRUE(child.Start(argv));
    ASSERT_TRUE(child.Wait(kv::platform::kInfinite));
    ASSERT_EQ(child.ExitCode(), 0u);
    std::string expected;
    for (const std::string& arg : args) {
        // One line per argument, so the empty one shows up as an empty line instead of vanishing.
        expected += arg + "\n";
    }
    EXPECT_EQ(ReadBytes(m_folder / "args.txt"), expected);
}

TEST_F(ProcessTest, ProgramWithoutFolderIsFoundInPath) {
    Process child;
    // A name without a slash is looked up in PATH.
    ASSERT_TRUE(child.Start({"true"})) << child.ErrorText();
    ASSERT_TRUE(child.Wait(kv::platform::kInfinite));
    EXPECT_EQ(child.ExitCode(), 0u);
}

TEST_F(ProcessTest, StartFailuresCarryTheReason) {
    struct Case {
        const char* name;
        std::vector<std::string> argv;
        fs::path folder;
        const char* inError;
    };
    // The text must name what failed: with a missing working folder that is the folder, although
    // the program itself exists.
    const std::vector<Case> cases = {
        {"no arguments", {}, {}, "no program"},
        {"empty program", {""}, {}, "no program"},
        {"missing program", {"/nonexistent/program"}, {}, "/nonexistent/program"},
        {"missing working folder",
         {ChildProgram(), "exit", "0"},
         "/nonexistent-folder",
         "/nonexistent-folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Process child;
        EXPECT_FALSE(child.Start(c.argv, c.folder));
        EXPECT_NE(child.ErrorText().find(c.inError), std::string::npos) << child.ErrorText();
        EXPECT_FALSE(child.IsStillActive());
    }
}

TEST_F(ProcessTest, MovedObjectOwnsTheChild) {
    HeldLock lock(m_folder / "gate");
    Process first;
    ASSERT_TRUE(first.Start({ChildProgram(), "waitlock", (m_folder / "gate").string(), "5"}));
    const pid_t pid = first.Pid();
    Process second = std::move(first);
    EXPECT_EQ(second.Pid(), pid);
    // The moved-from object has no child left, so it reports none active even though the process
    // is still running.
    EXPECT_FALSE(first.IsStillActive());  // NOLINT(bugprone-use-after-move): moved-from state
    EXPECT_TRUE(second.IsStillActive());
    // The refused start must leave the current child alone; the exit code 5 read below still comes
    // from the first one.
    EXPECT_FALSE(second.Start({ChildProgram(), "exit", "0"})) << "one unreaped child at a time";
    lock.Release();
    ASSERT_TRUE(second.Wait(kv::platform::kInfinite));
    EXPECT_EQ(second.ExitCode(), 5u);
}

TEST_F(ProcessTest, DetachedChildIsReapedByALaterStart) {
    std::string error;
    ASSERT_TRUE(kv::platform::StartDetached({ChildProgram(), "exit", "3"}, &error)) << error;
    siginfo_t info{};
    // StartDetached gives back no pid, so it is taken from whichever child has ended. This relies
    // on earlier tests having left no unreaped child behind.
    ASSERT_EQ(::waitid(P_ALL, 0, &info, WEXITED | WNOWAIT), 0);  // ended, not yet reaped
    const pid_t first = info.si_pid;
    // Starting another detached child is what collects the first; the failing waitid below shows
    // that it is gone.
    ASSERT_TRUE(kv::platform::StartDetached({"true"}, &error)) << error;
    errno = 0;
    EXPECT_EQ(::waitid(P_PID, static_cast<id_t>(first), &info, WEXITED | WNOHANG | WNOWAIT), -1);
    EXPECT_EQ(errno, ECHILD) << "the ended child was left a zombie";

    EXPECT_FALSE(kv::platform::StartDetached({"/nonexistent/program"}, &error));
    EXPECT_NE(error.find("/nonexistent/program"), std::string::npos) << error;
}

struct SplitCase {
    const char* name;
    const char* line;
    std::vector<std::string> want;
};

TEST(CommandLineToArgvTest, SplitsByTheWindowsRules) {
    const std::vector<SplitCase> cases = {
        {"blanks and tabs separate", "  a\tb  c ", {"a", "b", "c"}},
        {"empty line", "   ", {}},
        {"quotes group blanks",
         R"(prog "C:\Program Files\x.exe" -o)",
         {"prog", R"(C:\Program Files\x.exe)", "-o"}},
        {"quotes inside a word", R"(a"b c"d)", {"ab cd"}},
        {"empty quoted argument", R"(a "" b)", {"a", "", "b"}},
        {"escaped quote", R"(a\"b)", {"a\"b"}},
        {"two backslashes then quote", R"("a\\" b)", {"a\\", "b"}},
        {"three backslashes then quote", R"(a\\\"b)", {"a\\\"b"}},
        {"backslashes without quote stay", R"(a\\b\)", {"a\\\\b\\"}},
        {"doubled quote inside quotes", R"("a""b" c)", {"a\"b", "c"}},
        {"unclosed quote runs to the end", R"("a b)", {"a b"}},
        {"launcher switches",
         R"(Pallas.exe -p 1,2,1200,1 -l 3 -s "HART Server")",
         {"Pallas.exe", "-p", "1,2,1200,1", "-l", "3", "-s", "HART Server"}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CommandLineToArgv(c.line), c.want);
    }
}

}  // namespace
