/*
 * Reads the start-up settings from an INI file in a scratch folder and checks both the values
 * returned and what the read leaves in the file. Each test prepares keys, calls
 * ReadStartupSettings and then looks at the same file again, because the read itself writes
 * missing switches.
 */
#include "startup/PallasSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "ScratchEnvironment.h"
#include "kv/platform/ProfileFile.h"

namespace kv::pallas {
namespace {

class PallasSettingsTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return m_scratch.Root() / "KVSettings.ini"; }
    std::string Key(const char* section, const char* key) const {
        // The default text tells a missing key from one that holds "0".
        return kv::platform::GetPrivateProfileString(section, key, "<none>", File());
    }
    // A null value removes the key. A failed assertion leaves only this helper, not the calling
    // test.
    void Write(const char* section, const char* key, const char* value) {
        ASSERT_TRUE(kv::platform::WritePrivateProfileString(section, key, value, File()));
    }

    kv::hartio::test::ScratchEnvironment m_scratch;
};

TEST_F(PallasSettingsTest, AFreshFileGetsBothSwitchesAsZeroAndNoLiveTuningKeys) {
    const StartupSettings settings = ReadStartupSettings(File());
    EXPECT_EQ(Key("Multiple Instance", "MultipleInstanceAllowed"), "0");
    EXPECT_EQ(Key("Event Log", "CreateEventLog"), "0");
    EXPECT_EQ(Key("JVP2XR", "Live Tuning"), "<none>");
    EXPECT_EQ(Key("JVP2XR", "Max Change"), "<none>");
    EXPECT_EQ(settings.multipleInstanceAllowed, 0);
    EXPECT_EQ(settings.eventLogOn, 0);
    EXPECT_FALSE(settings.liveTuningOn);
    EXPECT_EQ(settings.liveTuningMaxChange, 20);
}

TEST_F(PallasSettingsTest, SetSwitchesAreReadAndKept) {
    Write("Multiple Instance", "MultipleInstanceAllowed", "1");
    Write("Event Log", "CreateEventLog", "3");
    const StartupSettings settings = ReadStartupSettings(File());
    EXPECT_EQ(settings.multipleInstanceAllowed, 1);
    // The 3 comes back as it is, not reduced to a plain 1.
    EXPECT_EQ(settings.eventLogOn, 3);
    EXPECT_EQ(Key("Event Log", "CreateEventLog"), "3");
}

struct LiveTuningCase {
    const char* name;
    const char* liveTuning;  // null: key missing
    const char* maxChange;
    bool on;
    int max;
};

TEST_F(PallasSettingsTest, LiveTuningIsExactlyOnAndMaxChangeZeroOrNoNumberIsTwenty) {
    // "abc" converts to 0 and so gives 20, just as "0" does, while "12abc" keeps its leading 12.
    const LiveTuningCase cases[] = {
        {"upper-case on", "ON", "35", true, 35},
        {"lower-case on is off", "on", "0", false, 20},
        {"off", "OFF", "abc", false, 20},
        {"leading digits", "ON ", "12abc", true, 12},
        {"missing keys", nullptr, nullptr, false, 20},
    };
    // All rows use one file, so the last row's nulls must remove the keys left by the row before
    // it.
    for (const LiveTuningCase& c : cases) {
        SCOPED_TRACE(c.name);
        Write("JVP2XR", "Live Tuning", c.liveTuning);
        Write("JVP2XR", "Max Change", c.maxChange);
        const StartupSettings settings = ReadStartupSettings(File());
        EXPECT_EQ(settings.liveTuningOn, c.on);
        EXPECT_EQ(settings.liveTuningMaxChange, c.max);
    }
}

}  // namespace
}  // namespace kv::pallas
