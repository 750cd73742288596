// The build's writer of "Devices.ini": the entries the application folders register become one
// section per manufacturer, keyed by device-type name, with the program's path relative to the
// file's folder; the launcher's INI reader finds each.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kv/platform/ProfileFile.h"

namespace {

struct Entry {
    const char* section;
    const char* key;
    const char* program;
};

TEST(DevicesIniTest, EveryRegisteredProgramIsFoundUnderItsMakerAndDevice) {
    ASSERT_TRUE(std::filesystem::exists(KV_TEST_DEVICES_INI));
    const Entry entries[] = {
        {"Brokmar", "Pallas", KV_TEST_PROGRAM},
        {"Harrowgate", "Lancet", KV_TEST_PROGRAM},
        {"Brokmar", "JVp 4000", KV_TEST_OTHER_PROGRAM},
        {"Harrowgate", "Pallas", ""},
        {"Brokmar", "Lancet", ""},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(std::string(e.section) + "/" + e.key);
        const std::string value =
            kv::platform::GetPrivateProfileString(e.section, e.key, "", KV_TEST_DEVICES_INI);
        if (*e.program == '\0') {
            EXPECT_EQ(value, "");
            continue;
        }
        ASSERT_FALSE(value.empty());
        EXPECT_TRUE(std::filesystem::path(value).is_relative()) << value;
        const auto folder = std::filesystem::path(KV_TEST_DEVICES_INI).parent_path();
        EXPECT_TRUE(std::filesystem::exists(folder / value)) << value;
        EXPECT_TRUE(std::filesystem::equivalent(folder / value, e.program)) << value;
    }
}

}  // namespace
