/*
 * Checks the log writer CKvLogging by the text it leaves in files and on the standard streams, and
 * the HartDll functions that set up the library's own writer. The fixture gives each test a fresh
 * folder, a raised trace level and a frozen clock, so a stamp built after a call to Log equals the
 * one written during it. A test then logs, reads the file back and compares the whole text, stamp
 * included. The tests without the fixture look at a new writer's defaults and at the shared
 * instances, whose settings outlive a single test.
 */
#include "kv/hartcmds/support/CKvLogging.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>

#include "kv/hartcmds/support/HartDllLogSettings.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Locks.h"
#include "kv/platform/Paths.h"
#include "kv/platform/TestClocks.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty text, so a line that was never written shows up as a
// failed comparison, not as an exception. Binary mode keeps the line ends as they are on disk.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The time stamp of a line written now, built here from the clock so that the writer's own
// formatting is what is checked.
std::string StampNow() {
    // The month comes before the day, and every field but the milliseconds is padded with zeros: 7
    // ms past 8:05:02 ends in "08:05:02.7>".
    const auto t = kv::platform::GetLocalTime();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, " <%02d/%02d/%04d, %02d:%02d:%02d.%d>\n", t.month, t.day,
                  t.year, t.hour, t.minute, t.second, t.milliseconds);
    return stamp;
}

// A writer into a fresh folder of its own, on a frozen clock.
class CKvLoggingTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name together keep test processes that run side by side out of each
        // other's folders.
        m_folder = fs::path(::testing::TempDir()) /
                   ("kvlog_" + std::to_string(::getpid()) + "_" + info->name());
        // Clears what a run that ended before TearDown may have left under the same name.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_log.SetFolder(m_folder.string());
        m_log.SetFileName("test.log");
        // A new writer starts at trace level 0 and drops every line, so without this call no test
        // would find a file.
        m_log.SetTraceLevel(kLogInfo3);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string Written() const { return ReadFile(m_folder / "test.log"); }

    kv::platform::FakeTimeSource m_clock;
    // Must be declared after m_clock, because members are built in this order and destroyed in
    // reverse: the clock has to exist before it is installed and outlive its use.
    kv::platform::ScopedTimeSource m_useClock{m_clock};
    fs::path m_folder;
    CKvLogging m_log;
};

TEST_F(CKvLoggingTest, LineCarriesPrefixTextAndTimeStamp) {
    struct Case {
        const char* name;
        int level;
        const char* prefix;
    };
    const Case cases[] = {
        {"Error", kLogError, "ERROR: "}, {"Warn", kLogWarn, "WARN: "},
        {"Info", kLogInfo, "INFO: "},    {"Info2", kLogInfo2, "INFO2: "},
        {"Info3", kLogInfo3, "INFO3: "}, {"OtherLevelHasNoPrefix", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lines are appended, so without this the text of the case before would still stand in
        // front.
        fs::remove(m_folder / "test.log");
        // The "%d" inside the last argument must come out unchanged: text already formatted may
        // not be used as a format again.
        m_log.Log(c.level, "Rqst data for cmd %d, %d:\n%s", 31, 512, "00 01 %d");
        EXPECT_EQ(Written(),
                  std::string(c.prefix) + "Rqst data for cmd 31, 512:\n00 01 %d" + StampNow());
    }
}

TEST_F(CKvLoggingTest, MillisecondsAreWrittenWithoutPadding) {
    const auto t = kv::platform::GetLocalTime();
    // Moves on to 7 ms past the next full second: from 250 ms the step is 757, and 250 + 757 =
    // 1007. The step is positive for every starting value from 0 to 999.
    m_clock.Advance(std::chrono::milliseconds(1000 - t.milliseconds + 7));
    ASSERT_EQ(kv::platform::GetLocalTime().milliseconds, 7);
    m_log.Log(kLogInfo, "x");
    // A padded stamp would end in ".007>", which does not contain ".7>".
    EXPECT_NE(Written().find(".7>\n"), std::string::npos) << Written();
}

TEST_F(CKvLoggingTest, TraceLevelDecidesWhichLinesAreWritten) {
    struct Case {
        const char* name;
        int traceLevel;
        int lineLevel;
        bool written;
    };
    // Trace level 0 silences even a line of level 0, although 0 is not above 0. At the fixture's
    // higher level a line of level 0 is written, as the prefix test shows.
    const Case cases[] = {
        {"Level0WritesNoError", 0, kLogError, false},
        {"Level0WritesNoLevel0Line", 0, 0, false},
        {"Level3WritesInfo", kLogInfo, kLogInfo, true},
        {"Level3WritesError", kLogInfo, kLogError, true},
        {"Level3DropsInfo2", kLogInfo, kLogInfo2, false},
        {"Level5WritesInfo3", kLogInfo3, kLogInfo3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(m_folder / "test.log");
        m_log.SetTraceLevel(c.traceLevel);
        EXPECT_EQ(m_log.Logs(c.lineLevel), c.written) << "a caller asks before it formats";
        m_log.Log(c.lineLevel, "line");
        // Tests for the file itself, since a dropped line must not leave an empty file behind.
        EXPECT_EQ(fs::exists(m_folder / "test.log"), c.written);
    }
}

TEST_F(CKvLoggingTest, OverlongTextGivesTheBannerThenTheCutText) {
    struct Case {
        const char* name;
        std::size_t length;
        bool banner;
        std::size_t kept;
    };
    // The cut is deeper than the limit: 8095 characters pass whole, but one more leaves only 4095
    // of them, not 8095.
    const Case cases[] = {
        {"LongestWholeText", 8095, false, 8095},
        {"OneOver", 8096, true, 4095},
        {"FarOver", 50000, true, 4095},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(m_folder / "test.log");
        const std::string text(c.length, 'x');
        m_log.Log(kLogInfo2, "%s", text.c_str());
        const std::string line = "INFO2: " + std::string(c.kept, 'x') + StampNow();
        const std::string banner =
            std::string("ERROR: ") + CKvLogging::kOverflowBanner + StampNow();
        // The banner is a full line of its own with the ERROR prefix and a stamp, and it comes
        // before the cut text, which keeps its own INFO2 prefix.
        EXPECT_EQ(Written(), c.banner ? banner + line : line);
    }
}

TEST_F(CKvLoggingTest, EchoGoesToStandardErrorWithoutTimeStamp) {
    // Despite the method's name, the echo goes to standard error. The level picks lines just as
    // the trace level does: a warning passes, an information line does not.
    m_log.SetStdoutLevel(kLogWarn);
    ::testing::internal::CaptureStderr();
    m_log.Log(kLogWarn, "echoed %d", 1);
    m_log.Log(kLogInfo, "not echoed");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "WARN: echoed 1\n");
    // The echo is an addition, not a replacement: both lines reach the file, with stamps.
    EXPECT_EQ(Written(), "WARN: echoed 1" + StampNow() + "INFO: not echoed" + StampNow());
}

TEST_F(CKvLoggingTest, StandardOutputType) {
    m_log.SetOutputType(kLogToStdout);
    ::testing::internal::CaptureStdout();
    m_log.Log(kLogInfo, "to stdout");
    // Unlike the echo, this output type writes the stamp too.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "INFO: to stdout" + StampNow());
    EXPECT_FALSE(fs::exists(m_folder / "test.log"));
}

TEST_F(CKvLoggingTest, SwitchingFromStandardOutputToFileLeavesStandardOutputOpen) {
    m_log.SetOutputType(kLogToStdout);
    m_log.SetOutputType(kLogToFilePerLine);
    m_log.Log(kLogInfo, "to file");
    EXPECT_EQ(Written(), "INFO: to file" + StampNow());
    // Writing an empty string and reading the error flag probe the stream without adding to the
    // test's output.
    EXPECT_NE(std::fputs("", stdout), EOF);
    EXPECT_EQ(std::ferror(stdout), 0);
}

TEST_F(CKvLoggingTest, FileKeptOpenIsFlushedAfterEveryLine) {
    m_log.SetOutputType(kLogToOpenFile);
    m_log.Log(kLogInfo, "first");
    // The writer still holds the file open here, so the line can only be read back if it was
    // flushed.
    EXPECT_EQ(Written(), "INFO: first" + StampNow());
    // Renaming an open file keeps the writer on it: the file was not reopened.
    fs::rename(m_folder / "test.log", m_folder / "moved.log");
    m_log.Log(kLogInfo, "second");
    EXPECT_EQ(ReadFile(m_folder / "moved.log"),
              "INFO: first" + StampNow() + "INFO: second" + StampNow());
    EXPECT_FALSE(fs::exists(m_folder / "test.log"));
}

TEST_F(CKvLoggingTest, FileOpenedPerLineCanBeMovedBetweenLines) {
    m_log.Log(kLogInfo, "first");
    fs::rename(m_folder / "test.log", m_folder / "moved.log");
    m_log.Log(kLogInfo, "second");
    // The moved file stops at the first line, and the second line creates test.log anew, because
    // the writer holds no file between lines.
    EXPECT_EQ(ReadFile(m_folder / "moved.log"), "INFO: first" + StampNow());
    EXPECT_EQ(Written(), "INFO: second" + StampNow());
}

TEST_F(CKvLoggingTest, NextLineGoesToTheNewFolder) {
    const fs::path other = m_folder / "other";
    fs::create_directories(other);
    m_log.SetFolder(other.string());
    m_log.Log(kLogInfo, "moved");
    EXPECT_EQ(ReadFile(other / "test.log"), "INFO: moved" + StampNow());
    EXPECT_FALSE(fs::exists(m_folder / "test.log"));
}

TEST_F(CKvLoggingTest, OtherOutputTypesWriteNothing) {
    // 0 is stored and handed back like any other type, but it selects no destination, so even an
    // error goes nowhere.
    m_log.SetOutputType(0);
    m_log.Log(kLogError, "nowhere");
    EXPECT_FALSE(fs::exists(m_folder / "test.log"));
    EXPECT_EQ(m_log.GetLogOutputType(), 0);
}

TEST_F(CKvLoggingTest, UnwritableFolderLosesTheLineQuietly) {
    // This folder is never created, and the writer does not create it either.
    m_log.SetFolder((m_folder / "missing").string());
    m_log.Log(kLogError, "lost");
    // Log itself reports nothing to its caller; the failure is visible only in the nonzero result
    // of OpenFile.
    EXPECT_NE(m_log.OpenFile(), 0);
    m_log.SetFolder(m_folder.string());
    // A failed write leaves the writer usable, and the lost line is not held back for later: only
    // "kept" appears.
    m_log.Log(kLogError, "kept");
    EXPECT_EQ(Written(), "ERROR: kept" + StampNow());
}

TEST_F(CKvLoggingTest, FullPathJoinsFolderAndNameWithOneSeparator) {
    struct Case {
        const char* name;
        std::string folder;
        std::string path;
    };
    // A separator is always put in, so a folder that ends in one gets two, which POSIX paths treat
    // as one. Only the path text is built here; these folders are not touched.
    const Case cases[] = {
        {"PlainFolder", "/var/log/orlent", "/var/log/orlent/test.log"},
        {"FolderWithSeparatorKeepsBoth", "/var/log/orlent/", "/var/log/orlent//test.log"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.SetFolder(c.folder);
        EXPECT_EQ(m_log.GetFullPath(), c.path);
    }
}

TEST_F(CKvLoggingTest, LinesWaitForTheProcessLogMutex) {
    // This must be the mutex that the writer itself takes, and it has to be locked before the
    // writer's thread starts.
    auto& shared = kv::platform::NamedMutex(kv::platform::ProcessMutexName());
    shared.lock();
    auto writer = std::async(std::launch::async, [this] { m_log.Log(kLogInfo, "after"); });
    // A writer that ignored the mutex would be done by now.
    EXPECT_EQ(writer.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    EXPECT_FALSE(fs::exists(m_folder / "test.log"));
    shared.unlock();
    // Waits until the line is complete; before the unlock above this call would never return.
    writer.get();
    EXPECT_EQ(Written(), "INFO: after" + StampNow());
}

TEST(CKvLoggingDefaultsTest, LogNameIsTheProgramNameWithLogAppended) {
    struct Case {
        const char* program;
        const char* logName;
    };
    // Only the directories are dropped. Whatever follows a dot stays, so "monitor.exe" gives
    // "monitor.exe.log" and not "monitor.log".
    const Case cases[] = {
        {"data.tool", "data.tool.log"},
        {"/opt/orlent/monitor", "monitor.log"},
        {"/opt/orlent/Orlent.Pallas", "Orlent.Pallas.log"},
        {"monitor.exe", "monitor.exe.log"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(CKvLogging::LogFileNameFor(c.program), c.logName);
    }
}

TEST(CKvLoggingDefaultsTest, NewWriterUsesProgramNameCurrentFolderAndWritesNothing) {
    const CKvLogging log;
    // Holds only while the test program is itself called hartcmds_tests; the next check ties the
    // name to the running program.
    EXPECT_EQ(log.GetFileName(), "hartcmds_tests.log");
    EXPECT_EQ(log.GetFileName(), kv::platform::ProgramPath().filename().string() + ".log");
    EXPECT_EQ(log.GetFolder(), fs::current_path().string());
    EXPECT_EQ(log.GetFullPath(), fs::current_path().string() + "/hartcmds_tests.log");
    EXPECT_EQ(log.GetTraceLevel(), 0);
    EXPECT_EQ(log.GetStdoutLevel(), 0);
    EXPECT_EQ(log.GetLogOutputType(), kLogToFilePerLine);
}

TEST(CKvLoggingDefaultsTest, InstanceIsKeptForTheModule) {
    CKvLogging* first = CKvLogging::Instance(true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CKvLogging::Instance(false), first);
    EXPECT_EQ(CKvLogging::Instance(true), first);
}

// The library's settings act on the library's own writer, never on the program's.
TEST(HartDllLogSettingsTest, SettingsReachTheLibraryWriterOnly) {
    CKvLogging* program = CKvLogging::Instance(true);
    program->SetTraceLevel(kLogWarn);
    // Remembered rather than written out, because this writer is shared by the whole process.
    const std::string programFolder = program->GetFolder();

    // Each value differs from the one the program's writer holds, so a setting that reached the
    // wrong writer would show in the checks below.
    HartDllSetTraceLevel(kLogInfo2);
    HartDllSetLogOutputType(kLogToStdout);
    HartDllSetFileName("library.log");
    HartDllSetFolder("/tmp/library");
    HartDllSetStdoutLevel(kLogError);

    EXPECT_EQ(HartDllGetTraceLevel(), kLogInfo2);
    EXPECT_EQ(HartDllGetLogOutputType(), kLogToStdout);
    EXPECT_STREQ(HartDllGetFileName(), "library.log");
    EXPECT_STREQ(HartDllGetFolder(), "/tmp/library");

    EXPECT_EQ(program->GetTraceLevel(), kLogWarn);
    EXPECT_EQ(program->GetLogOutputType(), kLogToFilePerLine);
    EXPECT_EQ(program->GetFileName(), "hartcmds_tests.log");
    EXPECT_EQ(program->GetFolder(), programFolder);

    // The library's writer lives on after this test, so its output is taken off standard output
    // and its lines are switched off. The file name and folder stay as set above.
    HartDllSetLogOutputType(kLogToFilePerLine);
    HartDllSetTraceLevel(kLogNone);
}

}  // namespace
