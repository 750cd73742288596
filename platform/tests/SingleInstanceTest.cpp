/*
 * Checks that one program name can be held by one instance at a time, within a process and across
 * processes. The fixture points XDG_RUNTIME_DIR at a scratch folder, where the lock files then
 * lie, and restores it afterwards. Some tests hold a SingleInstance themselves; others run the
 * helper program, which reports by exit code what it found. A helper that has to stay alive is
 * kept waiting on a gate file that the test locks before starting it.
 */
#include "kv/platform/SingleInstance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "helpers/ScratchFolder.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Paths.h"
#include "kv/platform/Process.h"

namespace {

namespace fs = std::filesystem;
using kv::platform::Process;
using kv::platform::SingleInstance;
using kv::platform::test::ChildProgram;
using kv::platform::test::HeldLock;

// Exit codes of the helper program's "instance" mode.
constexpr std::uint32_t kChildWasFirst = 0;
// Must equal the code that the helper program returns when AnotherInstanceRuns() is true.
constexpr std::uint32_t kChildRefused = 3;
constexpr int kReadyLimitMs = 10'000;

// Each test gets a runtime folder of its own (children inherit it through the environment),
// so lock files of other runs cannot interfere.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A null m_previous means the variable was unset, which TearDown must tell apart from set
        // but empty.
        if (const char* previous = std::getenv("XDG_RUNTIME_DIR")) {
            m_previous = std::make_unique<std::string>(previous);
        }
        ASSERT_EQ(::setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1), 0);
    }
    void TearDown() override {
        if (m_previous) {
            ::setenv("XDG_RUNTIME_DIR", m_previous->c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
    }

    static std::uint32_t RunChild(const std::vector<std::string>& args) {
        std::vector<std::string> argv{ChildProgram()};
        argv.insert(argv.end(), args.begin(), args.end());
        Process child;
        EXPECT_TRUE(child.Start(argv)) << child.ErrorText();
        // Waits without limit, so this suits helper modes that end by themselves.
        EXPECT_TRUE(child.Wait(kv::platform::kInfinite));
        return child.ExitCode();
    }

    // Starts the helper program as the first instance of `name` and returns once it runs its own
    // code and holds that lock; it then waits for `gate` to open. (Process::Start returns when
    // the exec has begun, which is before the kernel closes the child's close-on-exec copies.)
    void StartHolder(Process& holder, const std::string& name, const fs::path& gate) {
        // The pipe must exist before the child starts, because the child opens it by name without
        // creating it. A failed ASSERT in here leaves this helper alone; the calling test goes on.
        const fs::path fifo = m_folder / "ready";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        ASSERT_TRUE(holder.Start({ChildProgram(), "instance", name, fifo.string(), gate.string()}));
        // The limit only keeps a broken child from hanging the test.
        const int readyFd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(readyFd, 0);
        pollfd wait{readyFd, POLLIN, 0};
        // poll also returns 1 when the writer hangs up without sending, so the read below has to
        // deliver a byte as well.
        EXPECT_EQ(::poll(&wait, 1, kReadyLimitMs), 1) << "the child never reported its lock";
        char ready = 0;
        EXPECT_EQ(::read(readyFd, &ready, 1), 1);
        ::close(readyFd);
        fs::remove(fifo);
    }

    kv::platform::test::ScratchFolder m_scratch{"kv-instance"};
    const fs::path m_folder = m_scratch.Path();
    std::unique_ptr<std::string> m_previous;
};

TEST_F(SingleInstanceTest, SecondInstanceInThisProcessIsRefused) {
    auto first = std::make_unique<SingleInstance>("Orlent");
    EXPECT_TRUE(first->IsFirstInstance()) << first->ErrorText();
    EXPECT_FALSE(first->AnotherInstanceRuns());

    const SingleInstance second("Orlent");
    EXPECT_FALSE(second.IsFirstInstance());
    EXPECT_TRUE(second.AnotherInstanceRuns());
    const SingleInstance otherProgram("Pallas");
    EXPECT_TRUE(otherProgram.IsFirstInstance());

    // Ends the first instance early, which is why it is held by pointer.
    first.reset();
    const SingleInstance third("Orlent");
    EXPECT_TRUE(third.IsFirstInstance()) << "the lock goes with its object";
}

TEST_F(SingleInstanceTest, SecondInstanceInAnotherProcessIsRefusedWhileTheFirstRuns) {
    {
        const SingleInstance first("JVP2");
        ASSERT_TRUE(first.IsFirstInstance());
        EXPECT_EQ(RunChild({"instance", "JVP2"}), kChildRefused);
    }
    EXPECT_EQ(RunChild({"instance", "JVP2"}), kChildWasFirst);
}

TEST_F(SingleInstanceTest, InstanceThatDiesFreesTheLock) {
    HeldLock gate(m_folder / "gate");
    Process holder;
    StartHolder(holder, "GLMX", m_folder / "gate");

    EXPECT_TRUE(SingleInstance("GLMX").AnotherInstanceRuns());
    ASSERT_TRUE(holder.Terminate(1));
    // The lock is freed when the dead process's descriptors are closed, so the next check must
    // wait for its end.
    ASSERT_TRUE(holder.Wait(kv::platform::kInfinite));
    EXPECT_TRUE(SingleInstance("GLMX").IsFirstInstance());
}

TEST_F(SingleInstanceTest, ChildrenDoNotInheritTheLock) {
    HeldLock gate(m_folder / "gate");
    auto instance = std::make_unique<SingleInstance>("Launcher");
    ASSERT_TRUE(instance->IsFirstInstance());
    Process child;
    StartHolder(child, "Device application", m_folder / "gate");
    // The child was started while this lock was held and is still blocked on the gate. Had it
    // inherited the descriptor, the lock would outlive this reset and the next check would fail.
    instance.reset();
    EXPECT_TRUE(SingleInstance("Launcher").IsFirstInstance())
        << "the running child must not hold the lock of its parent";

    gate.Release();
    ASSERT_TRUE(child.Wait(kv::platform::kInfinite));
    EXPECT_EQ(child.ExitCode(), kChildWasFirst);
}

// Blanks and slashes become '_', so "../evil/x" cannot lead out of the folder. An empty name and
// ".." get a '_' in front: ".." gives "_.." plus ".instance.lock".
TEST_F(SingleInstanceTest, LockFileStaysInTheRuntimeFolder) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"Orlent JVP", "Orlent_JVP.instance.lock"},
        {"../evil/x", ".._evil_x.instance.lock"},
        {"..", "_...instance.lock"},
        {"", "_.instance.lock"},
        {"JVp4000", "JVp4000.instance.lock"},
    };
    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(SingleInstance::LockPathFor(name), kv::platform::RuntimeFolder() / file);
    }
    const SingleInstance instance("38900");
    EXPECT_EQ(instance.LockPath(), m_folder / "38900.instance.lock");
    EXPECT_TRUE(fs::exists(instance.LockPath()));
}

TEST_F(SingleInstanceTest, UnusableLockFileIsAnErrorNotAnotherInstance) {
    fs::create_symlink(m_folder / "elsewhere", m_folder / "Trap.instance.lock");
    const SingleInstance instance("Trap");
    EXPECT_FALSE(instance.IsFirstInstance());
    // Both answers are false here, so callers must ask AnotherInstanceRuns() before they take "not
    // first" to mean that the program already runs.
    EXPECT_FALSE(instance.AnotherInstanceRuns());
    EXPECT_NE(instance.ErrorText().find("Trap.instance.lock"), std::string::npos)
        << instance.ErrorText();
    EXPECT_FALSE(fs::exists(m_folder / "elsewhere")) << "a planted link must not create its target";
}

}  // namespace
