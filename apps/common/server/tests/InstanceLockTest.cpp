// The single-instance lock of the device programs: one for each display, and the message that
// names the program already open.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "kv/platform/SingleInstance.h"
#include "server/ProgramStartup.h"

namespace kv::appkit {
namespace {

// Sets (or, for nullptr, removes) an environment variable for the guard's lifetime.
class InstanceLockEnv {
public:
    InstanceLockEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = ::getenv(name)) {
            m_old = old;
        }
        value != nullptr ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~InstanceLockEnv() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }
    InstanceLockEnv(const InstanceLockEnv&) = delete;
    InstanceLockEnv& operator=(const InstanceLockEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

struct LockNameCase {
    const char* display;
    const char* wayland;
    const char* name;
};

TEST(InstanceLockTest, OneLockForEachDisplay) {
    const LockNameCase cases[] = {
        {nullptr, nullptr, "orlent-jvp2"},
        {":1", nullptr, "orlent-jvp2@:1"},
        {":1.0", nullptr, "orlent-jvp2@:1"},  // the screen of one display
        {"host:10.2", nullptr, "orlent-jvp2@host:10"},
        {nullptr, "wayland-0", "orlent-jvp2@wayland-0"},
        {":2", "wayland-0", "orlent-jvp2@:2"},
    };
    for (const LockNameCase& c : cases) {
        const InstanceLockEnv display("DISPLAY", c.display);
        const InstanceLockEnv wayland("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(InstanceLockName("orlent-jvp2"), c.name);
    }
}

TEST(InstanceLockTest, ASecondDisplayIsNotRefusedTheSameDisplayIs) {
    const InstanceLockEnv wayland("WAYLAND_DISPLAY", nullptr);
    // A name of this process's own: another run of the test elsewhere holds none of its locks.
    const std::string program = "orlent-locktest-" + std::to_string(::getpid());
    std::optional<InstanceLockEnv> display;
    display.emplace("DISPLAY", ":71");
    const kv::platform::SingleInstance first(InstanceLockName(program));
    ASSERT_TRUE(first.IsFirstInstance()) << first.ErrorText();
    {
        const kv::platform::SingleInstance again(InstanceLockName(program));
        EXPECT_TRUE(again.AnotherInstanceRuns());
    }
    display.reset();
    display.emplace("DISPLAY", ":72");
    const kv::platform::SingleInstance other(InstanceLockName(program));
    EXPECT_TRUE(other.IsFirstInstance()) << other.ErrorText();
}

TEST(InstanceLockTest, NamesTheProgramThatIsOpen) {
    EXPECT_EQ(AlreadyRunningText("Orlent JVP2"), "Orlent JVP2 is already open.");
}

}  // namespace
}  // namespace kv::appkit
