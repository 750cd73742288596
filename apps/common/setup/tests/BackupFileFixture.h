#pragma once
// For the tests of a program's automatic backup ("Create Report & Backup"): a scratch folder with
// a temporary folder of its own (TMPDIR), the boxes shown, the fixed time of saving, the file read
// back, and the checks every program's backup must pass: a folder standing at the file's name
// fails the file but not the report, and a link, a hard link or another user's file planted at
// the name is refused and left as it was, as is the file it leads to (another user's file only
// where the test runs as the superuser; elsewhere that test is skipped).

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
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
    enum class Plant { Link, HardLink };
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

    // The name in the shared temporary folder can be foreseen: a link or a hard link planted at
    // `file` before `backup` is refused and left as it was, and the file it leads to is not
    // written; the report is still made.
    void ExpectPlantedLinksRefused(const std::function<BackupOutcome()>& backup,
                                   const std::filesystem::path& file) const {
        for (const Plant plant : {Plant::Link, Plant::HardLink}) {
            SCOPED_TRACE(plant == Plant::Link ? "a link" : "a hard link");
            { std::ofstream(Victim(), std::ios::trunc) << "keep"; }
            if (plant == Plant::Link) {
                std::filesystem::create_symlink(Victim(), file);
            } else {
                std::filesystem::create_hard_link(Victim(), file);
            }
            ExpectRefused(backup);
            EXPECT_EQ(ReadAll(Victim()), "keep");
            EXPECT_EQ(std::filesystem::is_symlink(file), plant == Plant::Link);
            RemovePlanted(file);
        }
    }

    // Another user's file planted at `file` is refused and left as it was. Only the superuser
    // can give a file away: for anybody else the test is skipped with the reason.
    void ExpectAnotherUsersFileRefused(const std::function<BackupOutcome()>& backup,
                                       const std::filesystem::path& file) const {
        { std::ofstream(file) << "theirs"; }
        if (::chown(file.c_str(), kOtherUser, kOtherUser) != 0) {
            const int error = errno;
            RemovePlanted(file);
            GTEST_SKIP() << "cannot give a file to user " << kOtherUser << " as user "
                         << ::geteuid() << ": " << std::strerror(error);
        }
        ExpectRefused(backup);
        EXPECT_EQ(ReadAll(file), "theirs");
        RemovePlanted(file);
    }

    kv::hartio::test::ScratchEnvironment m_scratch;
    std::filesystem::path m_temp = m_scratch.Root() / "tmp";
    kv::hartio::test::ScopedEnv m_tmpdir{"TMPDIR", m_temp.string()};
    kv::platform::ScriptedNotifier m_notifier;

private:
    std::filesystem::path Victim() const { return m_scratch.Root() / "victim.txt"; }

    static void ExpectRefused(const std::function<BackupOutcome()>& backup) {
        const BackupOutcome outcome = backup();
        EXPECT_FALSE(outcome.written);
        EXPECT_TRUE(outcome.reported) << "the report is still made";
    }

    // What a case planted goes, so the next case and the test after it find the name free.
    void RemovePlanted(const std::filesystem::path& file) const {
        std::filesystem::remove(file);
        std::filesystem::remove(Victim());
    }
};

}  // namespace kv::appkit::test
