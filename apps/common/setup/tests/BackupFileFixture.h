#pragma once
// For the tests of a program's automatic backup ("Create Report & Backup"): a scratch folder with
// a temporary folder of its own (TMPDIR), the boxes shown, the fixed time of saving, the file read
// back, and the checks every program's backup must pass: a folder standing at the file's name
// fails the file but not the report, and a link or another user's file planted at the name is
// refused and left as it was, as is the file it leads to.

#include <gtest/gtest.h>

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "ScratchEnvironment.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "setup/ProcedureBackup.h"

namespace kv::appkit::test {

class BackupFileFixture : public ::testing::Test {
private:
    enum class Plant { Link, HardLink, OtherUsersFile };
    struct PlantCase {
        Plant plant;
        const char* name;
    };
    static constexpr PlantCase kPlants[] = {{Plant::Link, "a link"},
                                            {Plant::HardLink, "a hard link"},
                                            {Plant::OtherUsersFile, "another user's file"}};
    // The owner of a file planted by somebody else.
    static constexpr uid_t kOtherUser = 1;

protected:
    // The file name's part after the tag: the time of saving, zero-padded.
    static constexpr char kSavedAt[] = "20090305140703";

    BackupFileFixture() { std::filesystem::create_directories(m_temp); }

    // 5 March 2009, 14:07:03 local time.
    static std::time_t SavingTime() {
        std::tm local{};
        local.tm_year = 2009 - 1900;
        local.tm_mon = 2;
        local.tm_mday = 5;
        local.tm_hour = 14;
        local.tm_min = 7;
        local.tm_sec = 3;
        local.tm_isdst = -1;
        return std::mktime(&local);
    }
    // The backup of the device whose tag made `safeTag`, saved at SavingTime.
    std::filesystem::path Named(const std::string& safeTag) const {
        return m_temp / (safeTag + kSavedAt + kBackupExtension);
    }
    static std::string ReadAll(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // A key of the backup at `path`; "<none>" when it has none.
    static std::string Key(const std::string& path, const char* section, const char* key) {
        return kv::platform::GetPrivateProfileString(section, key, "<none>", path);
    }

    // A folder where `backup` writes `file`: nothing written, the report still made.
    static void ExpectAFolderAtTheNameFails(const std::function<BackupOutcome()>& backup,
                                            const std::filesystem::path& file) {
        std::filesystem::create_directories(file);
        const BackupOutcome outcome = backup();
        EXPECT_FALSE(outcome.written);
        EXPECT_TRUE(outcome.reported) << "the report is still made";
        EXPECT_TRUE(std::filesystem::is_directory(file));
    }

    // The name in the shared temporary folder can be foreseen: a link, a hard link or another
    // user's file planted at `file` before `backup` is refused and left as it was, and the file
    // it leads to is not written; the report is still made.
    void ExpectPlantedFilesRefused(const std::function<BackupOutcome()>& backup,
                                   const std::filesystem::path& file) const {
        const std::filesystem::path victim = m_scratch.Root() / "victim.txt";
        for (const PlantCase& c : kPlants) {
            SCOPED_TRACE(c.name);
            std::filesystem::remove(file);
            { std::ofstream(victim, std::ios::trunc) << "keep"; }
            if (!PlantAt(c.plant, file, victim)) {
                continue;  // only the superuser can give a file away
            }
            const BackupOutcome outcome = backup();
            EXPECT_FALSE(outcome.written);
            EXPECT_TRUE(outcome.reported) << "the report is still made";
            EXPECT_EQ(ReadAll(victim), "keep");
            if (c.plant == Plant::Link) {
                EXPECT_TRUE(std::filesystem::is_symlink(file));
            } else if (c.plant == Plant::OtherUsersFile) {
                EXPECT_EQ(ReadAll(file), "theirs");
            }
        }
    }

    kv::hartio::test::ScratchEnvironment m_scratch;
    std::filesystem::path m_temp = m_scratch.Root() / "tmp";
    kv::hartio::test::ScopedEnv m_tmpdir{"TMPDIR", m_temp.string()};
    kv::platform::ScriptedNotifier m_notifier;

private:
    // False when the file could not be planted.
    static bool PlantAt(Plant plant, const std::filesystem::path& file,
                        const std::filesystem::path& victim) {
        switch (plant) {
            case Plant::Link:
                std::filesystem::create_symlink(victim, file);
                return true;
            case Plant::HardLink:
                std::filesystem::create_hard_link(victim, file);
                return true;
            case Plant::OtherUsersFile:
                std::ofstream(file) << "theirs";
                return ::chown(file.c_str(), kOtherUser, kOtherUser) == 0;
        }
        return false;
    }
};

}  // namespace kv::appkit::test
