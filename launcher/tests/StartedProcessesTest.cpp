#include "core/StartedProcesses.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kv::launcher {
namespace {

// A child that ends at once, and one that waits until the test ends it.
pid_t EndedChild() {
    const pid_t id = ::fork();
    if (id == 0) {
        ::_exit(0);
    }
    // Wait until it has ended without reaping it, so the list sees a finished child.
    siginfo_t info{};
    ::waitid(P_PID, static_cast<id_t>(id), &info, WEXITED | WNOWAIT);
    return id;
}

pid_t WaitingChild() {
    const pid_t id = ::fork();
    if (id == 0) {
        ::pause();
        ::_exit(0);
    }
    return id;
}

TEST(StartedProcessesTest, AnEndedFirstEntryIsClearedAndTheRunningSecondRefuses) {
    StartedProcesses processes;
    EXPECT_FALSE(processes.AnyRunning());
    const pid_t ended = EndedChild();
    const pid_t running = WaitingChild();
    ASSERT_GT(ended, 0);
    ASSERT_GT(running, 0);
    processes.Remember(ended);
    processes.Remember(running);
    EXPECT_TRUE(processes.AnyRunning());
    EXPECT_EQ(processes.Ids(), (std::vector<pid_t>{0, running}));

    ::kill(running, SIGKILL);
    siginfo_t info{};
    ::waitid(P_PID, static_cast<id_t>(running), &info, WEXITED | WNOWAIT);
    EXPECT_FALSE(processes.AnyRunning());
    EXPECT_EQ(processes.Ids(), (std::vector<pid_t>{0, 0}));
}

TEST(StartedProcessesTest, AnEndedEntryBehindARunningOneIsReapedToo) {
    StartedProcesses processes;
    const pid_t running = WaitingChild();
    const pid_t ended = EndedChild();
    ASSERT_GT(running, 0);
    ASSERT_GT(ended, 0);
    processes.Remember(running);
    processes.Remember(ended);
    EXPECT_TRUE(processes.AnyRunning());
    EXPECT_EQ(processes.Ids(), (std::vector<pid_t>{running, 0}));
    // Reaped: no zombie of it is left to wait for.
    int status = 0;
    EXPECT_EQ(::waitpid(ended, &status, WNOHANG), -1);

    ::kill(running, SIGKILL);
    siginfo_t info{};
    ::waitid(P_PID, static_cast<id_t>(running), &info, WEXITED | WNOWAIT);
    processes.ReapEnded();
    EXPECT_EQ(processes.Ids(), (std::vector<pid_t>{0, 0}));
    EXPECT_EQ(::waitpid(running, &status, WNOHANG), -1);
}

}  // namespace
}  // namespace kv::launcher
