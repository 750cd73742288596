/*
 * Checks how the program, data and runtime folders are found, mostly by changing environment
 * variables and asking again. The variables belong to the whole process, so each change is held in
 * an EnvVar that puts the old state back when its scope ends.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "kv/platform/Paths.h"

namespace kv::platform {
namespace {

// Sets an environment variable for one test and restores it afterwards.
class EnvVar {
public:
    // A null value removes the variable, while "" sets it to empty. The name is kept as a pointer
    // and must outlive the object; the old value is copied, because changing the variable can
    // invalidate what getenv returned.
    EnvVar(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
            m_had = true;
        }
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~EnvVar() {
        if (m_had) {
            ::setenv(m_name, m_old.c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }

private:
    const char* m_name;
    std::string m_old;
    // Tells a variable that was set to empty from one that was not set, which has to be removed
    // again.
    bool m_had = false;
};

TEST(PathsTest, ProgramFolderHoldsTheTestBinary) {
    EXPECT_TRUE(std::filesystem::exists(ProgramFolder() / ProgramPath().filename()));
    EXPECT_EQ(ProgramPath().filename(), "platform_tests");
}

TEST(PathsTest, CommonAppDataFollowsTheEnvironmentInOrder) {
    struct Case {
        const char* name;
        const char* orlent;
        const char* xdg;
        const char* home;
        std::filesystem::path want;
    };
    const Case cases[] = {
        {"product setting wins", "/srv/orlent", "/x/data", "/home/u", "/srv/orlent"},
        {"xdg data home next", nullptr, "/x/data", "/home/u", "/x/data"},
        {"home last", nullptr, nullptr, "/home/u", "/home/u/.local/share"},
        {"empty values ignored", "", "", "/home/u", "/home/u/.local/share"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These live for one pass of the loop, so every case starts from the original environment.
        EnvVar orlent("ORLENT_COMMON_APPDATA", c.orlent);
        EnvVar xdg("XDG_DATA_HOME", c.xdg);
        EnvVar home("HOME", c.home);
        EXPECT_EQ(CommonAppDataFolder(), c.want);
        EXPECT_EQ(WindowsFolder(), c.want / "Windows");
    }
}

TEST(PathsTest, RuntimeFolderWithoutXdgIsPrivate) {
    EnvVar runtime("XDG_RUNTIME_DIR", nullptr);
    const auto folder = RuntimeFolder();
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_uid, ::getuid());
    // Group and other must have no rights at all: mode 0700 leaves 0 here, 0750 would leave 0050.
    EXPECT_EQ(info.st_mode & 0077, 0u);
}

TEST(PathsTest, RuntimeFolderUsesXdgWhenWritable) {
    EnvVar runtime("XDG_RUNTIME_DIR", TempFolder().c_str());
    EXPECT_EQ(RuntimeFolder(), TempFolder());
}

}  // namespace
}  // namespace kv::platform
