/*
 * Loads a small plug-in built beside the test program and checks how names become paths, how
 * symbols are looked up, what error text failures leave, and when the library is unloaded. The
 * cases depend on that plug-in lying in the program folder.
 */
#include "kv/platform/DynamicLibrary.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "kv/platform/Paths.h"

namespace {

using kv::platform::DynamicLibrary;
using kv::platform::ProgramFolder;

// Built beside the test program as libplatform_test_plugin.so.
constexpr const char* kPlugin = "platform_test_plugin";
using TwiceAndOne = int (*)(int);

TEST(DynamicLibraryTest, BareNameLoadsLibNameSoFromTheProgramFolder) {
    DynamicLibrary library;
    ASSERT_TRUE(library.Load(kPlugin)) << library.ErrorText();
    EXPECT_EQ(library.Path(), ProgramFolder() / "libplatform_test_plugin.so");
    EXPECT_TRUE(library.Path().is_absolute());

    auto function = library.Symbol<TwiceAndOne>("KvTestPluginTwiceAndOne");
    ASSERT_NE(function, nullptr) << library.ErrorText();
    // 20 * 2 + 1 = 41 shows that the symbol was called with the right signature and not merely
    // found.
    EXPECT_EQ(function(20), 41);
    // For a data symbol the result is the symbol's own address, so the characters themselves are
    // exported and not a pointer to them.
    const auto* name = library.Symbol<const char*>("KvTestPluginName");
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "platform test plug-in");
}

TEST(DynamicLibraryTest, LoadsByAbsolutePath) {
    DynamicLibrary library;
    const auto path = ProgramFolder() / "libplatform_test_plugin.so";
    ASSERT_TRUE(library.Load(path.string())) << library.ErrorText();
    EXPECT_EQ(library.Path(), path);
}

TEST(DynamicLibraryTest, MissingSymbolGivesNullAndTheLoadersText) {
    DynamicLibrary library;
    ASSERT_TRUE(library.Load(kPlugin));
    EXPECT_EQ(library.RawSymbol("NoSuchSymbol"), nullptr);
    EXPECT_NE(library.ErrorText().find("NoSuchSymbol"), std::string::npos) << library.ErrorText();
    // A later successful lookup works; the old error does not stick to it.
    EXPECT_NE(library.RawSymbol("KvTestPluginTwiceAndOne"), nullptr);
}

TEST(DynamicLibraryTest, FailuresCarryTheReason) {
    struct Case {
        const char* name;
        const char* load;
        const char* inError;
    };
    // A bare name is expanded before loading, so its error shows the full file name. A relative
    // path and an empty name are refused by rule, while the last entry is an absolute path to a
    // readable file that the loader rejects.
    const Case cases[] = {
        {"missing library", "NoSuchPlugin", "libNoSuchPlugin.so"},
        {"relative path", "plugins/libx.so", "not an absolute library path"},
        {"empty name", "", "not an absolute library path"},
        {"not a library", "/proc/self/status", "/proc/self/status"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DynamicLibrary library;
        EXPECT_FALSE(library.Load(c.load));
        EXPECT_FALSE(library.IsLoaded());
        EXPECT_NE(library.ErrorText().find(c.inError), std::string::npos) << library.ErrorText();
        // After a failed load a lookup must give null, even for a name that the real plug-in
        // exports.
        EXPECT_EQ(library.RawSymbol("KvTestPluginTwiceAndOne"), nullptr);
    }
}

TEST(DynamicLibraryTest, OwnershipMovesAndTheLastOwnerUnloads) {
    const auto path = ProgramFolder() / "libplatform_test_plugin.so";
    {
        DynamicLibrary first;
        ASSERT_TRUE(first.Load(kPlugin));
        // The move hands over the handle; were both objects to keep it, the library would be
        // closed twice.
        DynamicLibrary second = std::move(first);
        EXPECT_FALSE(first.IsLoaded());  // NOLINT(bugprone-use-after-move): moved-from state
        EXPECT_TRUE(second.IsLoaded());
        EXPECT_NE(second.RawSymbol("KvTestPluginTwiceAndOne"), nullptr);
    }
    // RTLD_NOLOAD finds a library only while someone still has it loaded.
    void* stillLoaded = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    // Holds only if no other object in the process still has the plug-in loaded, so library
    // objects in the other cases must stay local.
    EXPECT_EQ(stillLoaded, nullptr);
    // A successful RTLD_NOLOAD adds a reference, which has to be given back.
    if (stillLoaded != nullptr) {
        ::dlclose(stillLoaded);
    }
}

}  // namespace
