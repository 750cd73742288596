/*
 * Checks how ReportOutputFile creates, fills and closes a report, and how ReportFileNames builds
 * names and recognises the temporary folder. The location decides the rules: in the shared
 * temporary folder links and files of other users are refused, while a path chosen elsewhere is
 * followed through its link. Create comes first, then Write and Close, and after a failed Create
 * the file is not open and Write returns false.
 */
#include "report/ReportOutputFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ReportTestSupport.h"
#include "report/ReportFileNames.h"

namespace kv::appkit {
namespace reportoutputfiletest {

using reporttest::ReadAll;
using reporttest::WriteAll;

class ReportOutputFileTest : public reporttest::ReportTestBase {
protected:
    std::filesystem::path m_elsewhere = m_scratch.Root() / "elsewhere";
    void SetUp() override { std::filesystem::create_directories(m_elsewhere); }
};

TEST_F(ReportOutputFileTest, WritesANewFileAndEmptiesAnOldOneOfThisUser) {
    for (const auto& path : {m_temp / "temp.rtf", m_elsewhere / "report.rtf"}) {
        SCOPED_TRACE(path.string());
        // The old text is longer than the new one on purpose. Without emptying the file, writing
        // three characters would leave "newolder and longer report".
        WriteAll(path, "an older and longer report");
        ReportOutputFile file;
        ASSERT_TRUE(file.Create(path)) << file.ErrorText();
        ASSERT_TRUE(file.Write("new"));
        ASSERT_TRUE(file.Close());
        EXPECT_EQ(ReadAll(path), "new");
    }
}

TEST_F(ReportOutputFileTest, ALinkAtTheTemporaryNameIsRefusedAndWhatItNamesKept) {
    struct LinkCase {
        const char* name;
        void (*link)(const std::filesystem::path& target, const std::filesystem::path& at);
    };
    // A hard link is a regular file in its own right, so a check for symbolic links misses it; its
    // link count gives it away.
    const LinkCase cases[] = {
        {"symbolic",
         [](const auto& target, const auto& at) { std::filesystem::create_symlink(target, at); }},
        {"hard",
         [](const auto& target, const auto& at) { std::filesystem::create_hard_link(target, at); }},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto target = m_elsewhere / "victim.txt";
        const auto at = m_temp / "temp.rtf";
        // Creating a link fails if the name is taken, so the link of the case before has to go.
        // Removing it leaves the target in place.
        std::filesystem::remove(at);
        WriteAll(target, "keep me");
        c.link(target, at);
        ReportOutputFile file;
        EXPECT_FALSE(file.Create(at));
        EXPECT_FALSE(file.IsOpen());
        EXPECT_NE(file.ErrorText().find("temp.rtf"), std::string::npos) << file.ErrorText();
        EXPECT_EQ(ReadAll(target), "keep me");
    }
}

TEST_F(ReportOutputFileTest, AnotherUsersFileInTheTemporaryFolderIsRefused) {
    // Only root may give a file away, so for other users the test is skipped rather than failed.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a file to another user needs root";
    }
    const auto path = m_temp / "temp.rtf";
    WriteAll(path, "theirs");
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    ReportOutputFile file;
    EXPECT_FALSE(file.Create(path));
    EXPECT_EQ(ReadAll(path), "theirs");
}

TEST_F(ReportOutputFileTest, AChosenPathFollowsItsLinkAndAMissingFolderFails) {
    const auto target = m_elsewhere / "target.rtf";
    // The target does not exist yet; creating the report through the link is what makes it.
    std::filesystem::create_symlink(target, m_elsewhere / "link.rtf");
    ReportOutputFile file;
    ASSERT_TRUE(file.Create(m_elsewhere / "link.rtf")) << file.ErrorText();
    ASSERT_TRUE(file.Write("through the link"));
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadAll(target), "through the link");

    ReportOutputFile missing;
    EXPECT_FALSE(missing.Create(m_elsewhere / "no such folder" / "r.rtf"));
    EXPECT_FALSE(missing.Write("x"));
}

TEST_F(ReportOutputFileTest, OnlyFilesDirectlyInTheTemporaryFolderCountAsShared) {
    EXPECT_TRUE(IsInTemporaryFolder(m_temp / "temp.rtf"));
    // The path is resolved before the comparison, so sub/.. leads back to the temporary folder,
    // although this test never creates sub.
    EXPECT_TRUE(IsInTemporaryFolder(m_temp / "sub" / ".." / "temp.rtf"));
    EXPECT_FALSE(IsInTemporaryFolder(m_temp / "sub" / "temp.rtf"));
    EXPECT_FALSE(IsInTemporaryFolder(m_elsewhere / "temp.rtf"));
}

TEST(ReportFileNamesTest, TagsBecomeSafeAndTimesArePadded) {
    struct NameCase {
        const char* tag;
        const char* want;
    };
    const std::tm time = reporttest::ExampleTime();
    // Each dot, slash, backslash and colon becomes one underscore, so ../x gives ___x and cannot
    // leave the folder. Trailing blanks are dropped, hyphens and underscores stay, and an empty
    // tag leaves the time alone.
    const NameCase cases[] = {
        {"PV1", "PV120240305090703"},         {"PV1     ", "PV120240305090703"},
        {"../x", "___x20240305090703"},       {"A/B\\C:D", "A_B_C_D20240305090703"},
        {"FT-10_a", "FT-10_a20240305090703"}, {"", "20240305090703"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(TimeStampedName(c.tag, time), c.want);
    }
}

}  // namespace reportoutputfiletest
}  // namespace kv::appkit
