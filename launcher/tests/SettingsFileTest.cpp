/*
 * Checks how the launcher locates, migrates and reads its INI settings file, and how its start
 * acts on the result. Tests that touch files build their own ScratchFolders, so nothing written by
 * one is seen by another. They mostly seed the file as raw text, run one step such as
 * MigrateOldSettings or ReadLauncherSettings, and compare the filled struct or the keys left on
 * disk. The PrepareLauncher tests run the whole start and read the message boxes back from a
 * ScriptedNotifier.
 */
#include "core/SettingsFile.h"

#include <gtest/gtest.h>

#include "ScratchFolders.h"
#include "core/LauncherSettings.h"
#include "core/LauncherStartup.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "kv/platform/SingleInstance.h"
#include "settings/ApplicationRegistry.h"

namespace kv::launcher {
namespace {

using kv::platform::GetPrivateProfileString;
using test::ScratchFolders;

using test::Key;

TEST(SettingsFileTest, PathIsBelowTheCommonDataFolder) {
    ScratchFolders folders;
    EXPECT_EQ(LauncherSettingsPath(), folders.Settings());
}

TEST(SettingsFileTest, FreshStartWritesTheSevenMigrationKeysWithTheirDefaults) {
    ScratchFolders folders;
    // Neither a settings file nor an old file has been written, so the values below can come only
    // from the migration's own defaults.
    ASSERT_TRUE(MigrateOldSettings(folders.Settings()));
    const std::filesystem::path f = folders.Settings();
    // Key gives "<missing>" for a key that is not there, so these comparisons tell a key that was
    // written from one that is merely absent.
    EXPECT_EQ(Key("JVP", "Port", f), "COM1");
    EXPECT_EQ(Key("JVP", "File", f), "");
    EXPECT_EQ(Key("JVP", "FileUsed", f), "FALSE");
    EXPECT_EQ(Key("HART", "Multidrop", f), "OFF");
    EXPECT_EQ(Key("HART", "Master", f), "Secondary");
    EXPECT_EQ(Key("MTL", "Mux", f), "OFF");
    EXPECT_EQ(Key("MTL", "Baud", f), "9600");
    // Values read with defaults at start are not written.
    EXPECT_EQ(Key("UDP", "UdpPort", f), "<missing>");
    EXPECT_EQ(Key("UDP", "IP", f), "<missing>");
    EXPECT_EQ(Key("MUX", "MuxType", f), "<missing>");
    EXPECT_EQ(Key("HART", "HartSvr", f), "<missing>");
}

TEST(SettingsFileTest, MigrationTakesTheOldFilesValues) {
    ScratchFolders folders;
    ScratchFolders::Write(folders.OldSettings(),
                          "[JVP]\r\nPort=COM7\r\nFile=/tmp/list.dev\r\nFileUsed=TRUE\r\n"
                          "[HART]\r\nMaster=Primary\r\n[MTL]\r\nMux=ON\r\nBaud=38400\r\n");
    ASSERT_TRUE(MigrateOldSettings(folders.Settings()));
    const std::filesystem::path f = folders.Settings();
    EXPECT_EQ(Key("JVP", "Port", f), "COM7");
    EXPECT_EQ(Key("JVP", "File", f), "/tmp/list.dev");
    EXPECT_EQ(Key("JVP", "FileUsed", f), "TRUE");
    // The old file has no Multidrop key, so this one gets its default while the other six are
    // carried over: the fallback works key by key, not for the file as a whole.
    EXPECT_EQ(Key("HART", "Multidrop", f), "OFF");
    EXPECT_EQ(Key("HART", "Master", f), "Primary");
    EXPECT_EQ(Key("MTL", "Mux", f), "ON");
    EXPECT_EQ(Key("MTL", "Baud", f), "38400");
}

TEST(SettingsFileTest, AFileWithPortIsNotTouched) {
    ScratchFolders folders;
    const std::string text = "[JVP]\nPort=COM3\n";
    ScratchFolders::Write(folders.Settings(), text);
    // The old file offers a Mux value that the new file lacks. If Port did not stop the migration,
    // that key would turn up in the new file.
    ScratchFolders::Write(folders.OldSettings(), "[MTL]\nMux=ON\n");
    ASSERT_TRUE(MigrateOldSettings(folders.Settings()));
    // Comparing the raw text also catches a rewrite that keeps the values but changes line endings
    // or layout.
    EXPECT_EQ(ScratchFolders::Read(folders.Settings()), text);
}

TEST(SettingsFileTest, MultipleInstanceKeyIsWrittenWhenEmpty) {
    struct Case {
        const char* name;
        const char* file;
        bool allowed;
        const char* stored;
    };
    // Only the low byte of the number decides: 256 is 0x100, whose low byte is 0, so it refuses,
    // while 257 is 0x101 and allows. Both numbers stay in the file as they were; 0 is stored only
    // where the key is missing or empty.
    const Case cases[] = {
        {"missing", "", false, "0"},
        {"empty", "[Multiple Instance]\nMultipleInstanceAllowed=\n", false, "0"},
        {"zero", "[Multiple Instance]\nMultipleInstanceAllowed=0\n", false, "0"},
        {"one", "[Multiple Instance]\nMultipleInstanceAllowed=1\n", true, "1"},
        {"low byte zero", "[Multiple Instance]\nMultipleInstanceAllowed=256\n", false, "256"},
        {"low byte set", "[Multiple Instance]\nMultipleInstanceAllowed=257\n", true, "257"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolders folders;
        ScratchFolders::Write(folders.Settings(), c.file);
        EXPECT_EQ(MultipleInstanceAllowed(folders.Settings()), c.allowed);
        // This has to follow the call above, because asking for the setting is what fills in a
        // missing or empty key.
        EXPECT_EQ(Key("Multiple Instance", "MultipleInstanceAllowed", folders.Settings()),
                  c.stored);
    }
}

TEST(SettingsFileTest, ComPortFromText) {
    struct Case {
        const char* text;
        int port;
    };
    // A result of 0 means no usable port. The highest number accepted is 255, so COM256 gives 0,
    // as do a missing number, a letter and a negative number.
    const Case cases[] = {{"COM12", 12}, {"COM", 0},      {"COM1", 1},   {"COM3", 3}, {"", 0},
                          {"COMx", 0},   {"COM255", 255}, {"COM256", 0}, {"COM-2", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ComPortFromText(c.text), c.port);
    }
}

TEST(SettingsFileTest, DefaultsOfAnEmptyFile) {
    ScratchFolders folders;
    LauncherSettings s;
    // These two fields start with values other than the expected ones, which proves that reading
    // overwrites them: userLevel goes from 3 to 9 and multidrop from false to true.
    s.userLevel = 3;
    s.multidrop = false;
    ReadLauncherSettings(folders.Settings(), s);
    EXPECT_EQ(s.settingsPath, folders.Settings());
    EXPECT_EQ(s.comPort, 1);
    EXPECT_EQ(s.deviceListFile, "");
    EXPECT_FALSE(s.useDeviceListFile);
    EXPECT_TRUE(s.multidrop);
    EXPECT_FALSE(s.primaryMaster);
    EXPECT_EQ(s.udpPort, 5094);
    EXPECT_EQ(s.udpAddress, "127.0.0.1");
    EXPECT_FALSE(s.muxOn);
    EXPECT_EQ(s.muxBaud, 9600);
    EXPECT_EQ(s.muxType, 0);
    EXPECT_FALSE(s.hartServerMode);
    EXPECT_EQ(s.userLevel, 9);
    EXPECT_EQ(s.modemBaud, 1200);
}

TEST(SettingsFileTest, ReadsTheStoredValuesExactly) {
    ScratchFolders folders;
    // Each value here differs from the default checked in the test above, so a key skipped on
    // reading would make its check fail.
    ScratchFolders::Write(folders.Settings(),
                          "[JVP]\nPort=COM12\nFile=/data/plant.dev\nFileUsed=TRUE\n"
                          "[HART]\nMaster=Primary\nHartSvr=ON\n[UDP]\nUdpPort=20004\n"
                          "IP=10.1.2.3\n[MTL]\nMux=ON\nBaud=19200\n[Mux]\nMuxType=PF-2700G\n");
    LauncherSettings s;
    ReadLauncherSettings(folders.Settings(), s);
    EXPECT_EQ(s.comPort, 12);
    EXPECT_EQ(s.deviceListFile, "/data/plant.dev");
    EXPECT_TRUE(s.useDeviceListFile);
    EXPECT_TRUE(s.primaryMaster);
    EXPECT_TRUE(s.hartServerMode);
    EXPECT_EQ(s.udpPort, 20004);
    EXPECT_EQ(s.udpAddress, "10.1.2.3");
    EXPECT_TRUE(s.muxOn);
    EXPECT_EQ(s.muxBaud, 19200);
    // The type is stored as a name but kept as a number: this name gives 2, and an absent key
    // gives 0.
    EXPECT_EQ(s.muxType, 2);
}

TEST(SettingsFileTest, FlagsCompareExactly) {
    ScratchFolders folders;
    // "true" is not "TRUE", "secondary" is not "Secondary", "off" is not "OFF".
    ScratchFolders::Write(folders.Settings(),
                          "[JVP]\nFileUsed=true\n[HART]\nMaster=secondary\n[MTL]\nMux=off\n");
    LauncherSettings s;
    ReadLauncherSettings(folders.Settings(), s);
    // FileUsed is matched against its "on" word, but Master and Mux against Secondary and OFF. A
    // value in the wrong case therefore leaves the device list file off, yet selects the primary
    // master and turns the mux on.
    EXPECT_FALSE(s.useDeviceListFile);
    EXPECT_TRUE(s.primaryMaster);
    EXPECT_TRUE(s.muxOn);
}

TEST(SettingsFileTest, LongTextsAreCutAt127Characters) {
    ScratchFolders folders;
    const std::string path(200, 'p');
    ScratchFolders::Write(folders.Settings(), "[JVP]\nFile=" + path + "\n");
    LauncherSettings s;
    ReadLauncherSettings(folders.Settings(), s);
    // The cut is silent: the last 73 of the 200 characters are dropped and the shortened path is
    // kept as the value.
    EXPECT_EQ(s.deviceListFile, path.substr(0, 127));
}

TEST(SettingsFileTest, SecondInstanceIsRefusedWithAlreadyRunning) {
    ScratchFolders folders;
    // The notifier must exist before PrepareLauncher runs, since the boxes raised there are read
    // back from it.
    kv::platform::ScriptedNotifier notifier;
    LauncherSettings firstSettings;
    // Stays alive to the end of the test, so the first instance still holds its claim when the
    // second start is tried.
    std::unique_ptr<kv::platform::SingleInstance> first;
    ASSERT_TRUE(PrepareLauncher(firstSettings, first));
    EXPECT_TRUE(notifier.Boxes().empty());

    LauncherSettings secondSettings;
    std::unique_ptr<kv::platform::SingleInstance> second;
    EXPECT_FALSE(PrepareLauncher(secondSettings, second));
    // Stops the test on a wrong count, because the next line indexes the list.
    ASSERT_EQ(notifier.Boxes().size(), 1u);
    EXPECT_EQ(notifier.Boxes()[0].text, "Already running");
}

TEST(SettingsFileTest, SecondInstanceStartsWhenTheLowByteAllowsIt) {
    ScratchFolders folders;
    ScratchFolders::Write(folders.Settings(),
                          "[Multiple Instance]\nMultipleInstanceAllowed=1\n[JVP]\nPort=COM4\n");
    kv::platform::ScriptedNotifier notifier;
    LauncherSettings firstSettings;
    std::unique_ptr<kv::platform::SingleInstance> first;
    ASSERT_TRUE(PrepareLauncher(firstSettings, first));
    LauncherSettings secondSettings;
    std::unique_ptr<kv::platform::SingleInstance> second;
    EXPECT_TRUE(PrepareLauncher(secondSettings, second));
    EXPECT_TRUE(notifier.Boxes().empty());
    // The second start is a complete one: it reads the port from the shared file and sets the
    // title while the first instance is still held.
    EXPECT_EQ(secondSettings.comPort, 4);
    EXPECT_EQ(secondSettings.productTitle, "Orlent ");
}

TEST(SettingsFileTest, StartRegistersTheTitleForTheFrameworksBoxes) {
    ScratchFolders folders;
    kv::platform::ScriptedNotifier notifier;
    // The registration outlives a single test, so it is emptied first; otherwise a title left by
    // an earlier PrepareLauncher call could satisfy the checks.
    kv::devframework::RegisterApplication({});
    LauncherSettings settings;
    std::unique_ptr<kv::platform::SingleInstance> instance;
    ASSERT_TRUE(PrepareLauncher(settings, instance));
    EXPECT_EQ(kv::devframework::RegisteredApplication().productTitle, "Orlent ");
    EXPECT_EQ(kv::devframework::RegisteredApplication().productSection, "ORLENT");
}

TEST(SettingsFileTest, AnUnusableSettingsFileIsReportedAtStart) {
    ScratchFolders folders;
    // A folder in the file's place can be neither read nor replaced, not even by root.
    std::filesystem::create_directories(folders.Settings());
    kv::platform::ScriptedNotifier notifier;
    LauncherSettings settings;
    std::unique_ptr<kv::platform::SingleInstance> instance;
    // An unreadable file does not stop the start: PrepareLauncher still succeeds and reports the
    // problem in exactly one box.
    ASSERT_TRUE(PrepareLauncher(settings, instance));
    ASSERT_EQ(notifier.Boxes().size(), 1u);
    EXPECT_EQ(notifier.Boxes()[0].text, "The settings file " + folders.Settings().string() +
                                            " cannot be read: Is a directory.\nOrlent starts "
                                            "with the default settings.");
}

TEST(SettingsFileTest, SettingsFileProblems) {
    ScratchFolders folders;
    EXPECT_EQ(SettingsFileProblem(folders.Settings()), std::nullopt) << "a missing file is made";
    ScratchFolders::Write(folders.Settings(), "[JVP]\nPort=COM2\n");
    EXPECT_EQ(SettingsFileProblem(folders.Settings()), std::nullopt);
    // The settings file is a plain file by now, so a path that uses it as a folder can be neither
    // opened nor created.
    const std::filesystem::path underAFile = folders.Settings() / "KVSettings.ini";
    const std::optional<std::string> problem = SettingsFileProblem(underAFile);
    ASSERT_TRUE(problem);
    // Matches only the path and "cannot ", leaving open which operation failed and how the system
    // words the reason.
    EXPECT_NE(problem->find(underAFile.string() + " cannot "), std::string::npos) << *problem;
}

}  // namespace
}  // namespace kv::launcher
