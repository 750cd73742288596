#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <future>
#include <string>
#include <thread>

#include "kv/platform/Locks.h"
#include "kv/platform/Paths.h"
#include "kv/platform/TestClocks.h"

extern char** environ;

namespace kv::platform {
namespace {

// A child process with its standard input and output on pipes. Closing its input ends a
// "hold-lock" child normally; Kill ends it the hard way.
class Child {
public:
    explicit Child(std::vector<std::string> args) {
        int in[2];
        int out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        if (::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_in = in[1];
        m_out = out[0];
    }
    ~Child() {
        CloseInput();
        if (m_out >= 0) {
            ::close(m_out);
        }
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool Started() const { return m_pid > 0; }
    // The first line the child prints (blocks until it prints one or ends).
    std::string ReadLine() {
        std::string line;
        char c;
        while (::read(m_out, &c, 1) == 1 && c != '\n') {
            line += c;
        }
        return line;
    }
    void CloseInput() {
        if (m_in >= 0) {
            ::close(m_in);
            m_in = -1;
        }
    }
    void Kill() {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
};

std::string ChildProgram() { return (ProgramFolder() / "platform_test_child").string(); }

class SystemLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = std::filesystem::temp_directory_path() /
                   ("kv-locks-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
        ::setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string LockName() const {
        return std::string("JmzMutexObject-") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }

    std::filesystem::path m_folder;
};

TEST_F(SystemLockTest, AnotherProcessCannotTakeItUntilTheHolderIsKilled) {
    Child holder({ChildProgram(), "hold-lock", LockName()});
    ASSERT_TRUE(holder.Started());
    ASSERT_EQ(holder.ReadLine(), "locked");

    SystemLock lock(LockName());
    ASSERT_TRUE(lock.IsValid()) << lock.ErrorText();
    EXPECT_FALSE(lock.Acquire(0));
    EXPECT_FALSE(lock.Acquire(30));

    holder.Kill();
    // Taken as soon as the kernel drops the dead holder's lock; the limit only guards the test.
    EXPECT_TRUE(lock.Acquire(5000));
    lock.Release();
}

TEST_F(SystemLockTest, ChildSpawnedWhileHeldDoesNotKeepIt) {
    SystemLock lock(LockName());
    ASSERT_TRUE(lock.Acquire(0));
    // A child started while we hold the lock, still running after we release it.
    Child bystander({ChildProgram(), "hold-lock", LockName() + "-other"});
    ASSERT_TRUE(bystander.Started());
    ASSERT_EQ(bystander.ReadLine(), "locked");
    lock.Release();

    Child prober({ChildProgram(), "try-lock", LockName()});
    EXPECT_EQ(prober.ReadLine(), "locked");
}

TEST_F(SystemLockTest, HolderThreadMayTakeItAgainOtherThreadsMayNot) {
    SystemLock lock(LockName());
    SystemLock sameName(LockName());
    ASSERT_TRUE(lock.Acquire(0));
    ASSERT_TRUE(sameName.Acquire(0)) << "the holding thread re-enters through any handle";

    auto other = std::async(std::launch::async, [&] { return SystemLock(LockName()).Acquire(0); });
    EXPECT_FALSE(other.get());

    sameName.Release();
    auto stillHeld = std::async(std::launch::async, [&] { return lock.Acquire(0); });
    EXPECT_FALSE(stillHeld.get()) << "one release of two acquisitions keeps the lock";

    lock.Release();
    Child prober({ChildProgram(), "try-lock", LockName()});
    EXPECT_EQ(prober.ReadLine(), "locked");
}

TEST_F(SystemLockTest, ReleaseByAThreadThatDoesNotHoldItIsIgnored) {
    SystemLock lock(LockName());
    ASSERT_TRUE(lock.Acquire(0));
    std::thread([&] { lock.Release(); }).join();
    Child prober({ChildProgram(), "try-lock", LockName()});
    EXPECT_EQ(prober.ReadLine(), "busy");
    lock.Release();
}

// A handle kept between acquisitions (as the HART I/O server keeps its lock) has its file open.
// Once that file is removed, and perhaps made again by another process, the lock that counts is
// the file at the path: the kept handle takes that one, so other processes are still excluded.
TEST_F(SystemLockTest, AKeptHandleLocksTheFileAtThePathAfterItWasRemovedOrMadeAgain) {
    const auto file = m_folder / (LockName() + ".lock");
    SystemLock kept(LockName());
    ASSERT_TRUE(kept.Acquire(0)) << kept.ErrorText();
    kept.Release();

    // Removed, and nobody made it again: the handle makes it and locks it.
    ASSERT_TRUE(std::filesystem::remove(file));
    ASSERT_TRUE(kept.Acquire(0));
    EXPECT_TRUE(std::filesystem::exists(file));
    {
        Child prober({ChildProgram(), "try-lock", LockName()});
        EXPECT_EQ(prober.ReadLine(), "busy");
    }
    kept.Release();

    // Removed, and another process made it again and holds it.
    ASSERT_TRUE(std::filesystem::remove(file));
    Child holder({ChildProgram(), "hold-lock", LockName()});
    ASSERT_TRUE(holder.Started());
    ASSERT_EQ(holder.ReadLine(), "locked");
    EXPECT_FALSE(kept.Acquire(0));
    EXPECT_FALSE(kept.Acquire(30));
    holder.Kill();
    // Taken as soon as the kernel drops the dead holder's lock; the limit only guards the test.
    ASSERT_TRUE(kept.Acquire(5000));
    {
        Child prober({ChildProgram(), "try-lock", LockName()});
        EXPECT_EQ(prober.ReadLine(), "busy");
    }
    kept.Release();
    Child prober({ChildProgram(), "try-lock", LockName()});
    EXPECT_EQ(prober.ReadLine(), "locked");
}

TEST_F(SystemLockTest, UnopenableLockFileIsReportedNotAcquired) {
    ::setenv("XDG_RUNTIME_DIR", "/proc", 1);  // exists, but no lock file can be made there
    SystemLock lock(LockName() + "-nowhere");
    if (lock.IsValid()) {
        GTEST_SKIP() << "this machine lets us create files in /proc";
    }
    EXPECT_FALSE(lock.ErrorText().empty());
    EXPECT_FALSE(lock.Acquire(0));

    // While that handle lives, a new handle of the name tries the file again: once the file can
    // be made, both are usable.
    ::setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
    SystemLock again(LockName() + "-nowhere");
    ASSERT_TRUE(again.IsValid()) << again.ErrorText();
    EXPECT_TRUE(lock.IsValid());
    ASSERT_TRUE(lock.Acquire(0));
    Child prober({ChildProgram(), "try-lock", LockName() + "-nowhere"});
    EXPECT_EQ(prober.ReadLine(), "busy");
    lock.Release();
}

TEST(RecursiveMutexTest, OwnerReentersOthersTimeOutOnTheFakeClock) {
    FakeTimeSource clock;
    ScopedTimeSource scope(clock);
    RecursiveMutex mutex;
    mutex.lock();
    mutex.lock();
    auto other = std::async(std::launch::async, [&] { return mutex.TryLockFor(250); });
    ASSERT_TRUE(clock.WaitForWaiters(1));
    clock.Advance(std::chrono::milliseconds{250});
    EXPECT_FALSE(other.get());

    mutex.unlock();
    EXPECT_FALSE(std::async(std::launch::async, [&] { return mutex.try_lock(); }).get());
    mutex.unlock();
    auto after = std::async(std::launch::async, [&] {
        const bool got = mutex.try_lock();
        if (got) {
            mutex.unlock();
        }
        return got;
    });
    EXPECT_TRUE(after.get());
}

TEST(RecursiveMutexTest, WaiterGetsTheMutexWhenReleased) {
    RecursiveMutex mutex;
    mutex.lock();
    auto other = std::async(std::launch::async, [&] {
        const bool got = mutex.TryLockFor(kInfinite);
        mutex.unlock();
        return got;
    });
    mutex.unlock();
    EXPECT_TRUE(other.get());
}

TEST(NamedMutexTest, OneMutexPerNameInTheProcess) {
    EXPECT_EQ(&NamedMutex("a"), &NamedMutex("a"));
    EXPECT_NE(&NamedMutex("a"), &NamedMutex("b"));
    EXPECT_EQ(ProcessMutexName(), "mutex" + std::to_string(::getpid()));
}

}  // namespace
}  // namespace kv::platform
