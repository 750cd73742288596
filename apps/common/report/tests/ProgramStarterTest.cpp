/*
 * Checks how SpawnProgram sorts real start attempts into started, not found and not executable,
 * for full paths and for names looked up in PATH.
 */
#include "report/ProgramStarter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ReportTestSupport.h"

namespace kv::appkit {
namespace programstartertest {

class ProgramStarterTest : public reporttest::ReportTestBase {};

TEST_F(ProgramStarterTest, TellsAMissingProgramFromOneThatCannotRun) {
    const auto plain = m_scratch.Root() / "notes.txt";
    reporttest::WriteAll(plain, "not a program");
    // The scratch folder is searched first, so notes.txt is found by its bare name and fails for
    // lack of execute permission, not because it is missing. The system folders are needed for the
    // bare name true.
    kv::hartio::test::ScopedEnv path("PATH", m_scratch.Root().string() + ":/bin:/usr/bin");
    struct StartCase {
        const char* name;
        std::string program;
        StartOutcome want;
    };
    // A folder exists but cannot be run, so it counts as NotExecutable, while an empty name counts
    // as NotFound.
    const StartCase cases[] = {
        {"runs", "/bin/true", StartOutcome::Started},
        {"runsFromPath", "true", StartOutcome::Started},
        {"missingFile", (m_scratch.Root() / "no-writer").string(), StartOutcome::NotFound},
        {"missingFolder", (m_scratch.Root() / "none" / "writer").string(), StartOutcome::NotFound},
        {"missingFromPath", "kv-no-such-writer", StartOutcome::NotFound},
        {"empty", "", StartOutcome::NotFound},
        {"notExecutable", plain.string(), StartOutcome::NotExecutable},
        {"notExecutableFromPath", "notes.txt", StartOutcome::NotExecutable},
        {"folder", m_scratch.Root().string(), StartOutcome::NotExecutable},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SpawnProgram({c.program, "/tmp/report with blanks; and \"quotes\".rtf"}), c.want);
    }
}

}  // namespace programstartertest
}  // namespace kv::appkit
