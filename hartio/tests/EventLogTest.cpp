/*
 * Checks the lines EventLog builds and where they go: to the debug output as given, and with a
 * time stamp to KvHartComm.Log once the log is switched on. FormatLine is tested with fixed times.
 * The file tests can't know the time of writing, so they check the shape of the stamp and the text
 * after it. The folder is shared by the whole process, so the fixture sets a fresh one for each
 * test and captures the debug output.
 */
#include "server/EventLog.h"

#include <gtest/gtest.h>

#include "CaseNames.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "ServerFixture.h"
#include "kv/platform/Clock.h"
#include "kv/platform/DebugOutput.h"

namespace kv::hartio::test {
namespace {

using kv::hartio::test::PrintTo;

namespace fs = std::filesystem;

struct FormatCase {
    const char* name;
    kv::platform::LocalTime time;
    const char* text;
    const char* line;
};

kv::platform::LocalTime At(int year, int month, int day, int hour, int minute, int second, int ms) {
    kv::platform::LocalTime t;
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    t.milliseconds = ms;
    return t;
}

// Milliseconds are not padded: 7 gives ".7", not ".007". A line feed is added even to text that
// ends its own line, giving "\r\n\n", and empty text still gets its stamp and four blanks.
const std::vector<FormatCase> kFormats = {
    {"PaddedFieldsUnpaddedMilliseconds", At(2026, 3, 7, 9, 4, 5, 7), "Write: FF 02",
     "03/07/2026 09:04:05.7:    Write: FF 02\n"},
    {"ThreeDigitMilliseconds", At(2025, 12, 31, 23, 59, 59, 999), "x",
     "12/31/2025 23:59:59.999:    x\n"},
    {"TextWithOwnLineEnd", At(2026, 1, 2, 0, 0, 0, 0), "WriteAndWait Blocked\r\n",
     "01/02/2026 00:00:00.0:    WriteAndWait Blocked\r\n\n"},
    {"EmptyText", At(2026, 1, 2, 0, 0, 0, 10), "", "01/02/2026 00:00:00.10:    \n"},
};

class FormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, StampsTheLine) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(EventLog::FormatLine(c.time, c.text), c.line);
}

INSTANTIATE_TEST_SUITE_P(Lines, FormatTest, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

// "MM/DD/YYYY hh:mm:ss.ms:    " with every field in range.
bool IsStamped(const std::string& line) {
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0, ms = 0, used = 0;
    // The %n is not counted in the result, so a full match returns 7. It stores how far the match
    // got; used stays 0 if the match fails earlier.
    const int fields = std::sscanf(line.c_str(), "%2d/%2d/%4d %2d:%2d:%2d.%3d:    %n", &month, &day,
                                   &year, &hour, &minute, &second, &ms, &used);
    // Blanks in a scanf format match any number of blanks, so comparing used with the end of ":
    // " is what demands exactly four. Likewise %2d accepts a single digit, so the fixed places of
    // the first slash and of the blank after the date prove the padding.
    return fields == 7 && used == static_cast<int>(line.find(":    ")) + 5 && month >= 1 &&
           month <= 12 && day >= 1 && day <= 31 && hour < 24 && minute < 60 && second < 61 &&
           ms < 1000 && line.compare(2, 1, "/") == 0 && line.compare(10, 1, " ") == 0;
}

class EventLogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id too: two runs of the suite may share the machine.
        m_folder = fs::path(::testing::TempDir()) /
                   (std::string("hartio_log_") + info->name() + "_" + std::to_string(::getpid()));
        // Removes what an earlier run with the same process id may have left; a folder that does
        // not exist is no error.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        EventLog::SetFolder(m_folder.string());
        m_previousSink = kv::platform::SetDebugSink(
            [this](std::string_view text) { m_debug.emplace_back(text); });
    }
    void TearDown() override {
        // The sink set in SetUp captures this fixture, so it must be replaced before the fixture
        // is destroyed.
        kv::platform::SetDebugSink(m_previousSink);
        fs::remove_all(m_folder);
    }
    // Opened in binary so that line ends arrive unchanged. A missing file gives an empty string.
    std::string FileText() const {
        std::ifstream in(m_folder / "KvHartComm.Log", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path m_folder;
    kv::platform::DebugSink m_previousSink;
    std::vector<std::string> m_debug;
};

TEST_F(EventLogFileTest, SwitchedOffWritesNoFileButStillTheDebugOutput) {
    EventLog log;
    log.LogEvent("Write: FF\r\n");
    EXPECT_FALSE(fs::exists(m_folder / "KvHartComm.Log"));
    EXPECT_EQ(m_debug, std::vector<std::string>{"Write: FF\r\n"});
}

TEST_F(EventLogFileTest, SwitchedOnAppendsOneStampedLinePerEvent) {
    EventLog log;
    log.SetEnabled(true);
    log.LogEvent("first");
    log.LogEvent("second\r\n");
    const std::string text = FileText();
    std::istringstream lines(text);
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_TRUE(IsStamped(first)) << first;
    EXPECT_TRUE(first.ends_with(":    first")) << first;
    // getline drops only the line feed, so the carriage return of the text remains.
    EXPECT_TRUE(second.ends_with(":    second\r")) << second;
    EXPECT_EQ(m_debug, (std::vector<std::string>{"first", "second\r\n"}));
}

TEST_F(EventLogFileTest, FolderIsOneSettingForTheProcess) {
    EventLog a;
    EventLog b;
    a.SetEnabled(true);
    b.SetEnabled(true);
    a.LogEvent("from a");
    b.LogEvent("from b");
    const std::string text = FileText();
    EXPECT_NE(text.find("from a"), std::string::npos);
    EXPECT_NE(text.find("from b"), std::string::npos);
}

TEST_F(EventLogFileTest, TrailingSeparatorDoublesAndStillWorks) {
    EventLog::SetFolder(m_folder.string() + "/");
    // The folder and the file name are joined with a separator without looking for one already
    // there. The path still opens the same file, as repeated slashes count as one.
    EXPECT_EQ(EventLog::FilePath().string(), m_folder.string() + "//KvHartComm.Log");
    EventLog log;
    log.SetEnabled(true);
    log.LogEvent("doubled");
    EXPECT_NE(FileText().find("doubled"), std::string::npos);
}

TEST_F(EventLogFileTest, UnwritableFolderLosesTheLineQuietly) {
    // This subfolder is never created, so the file cannot be opened; the debug output must get the
    // line all the same.
    EventLog::SetFolder((m_folder / "missing").string());
    EventLog log;
    log.SetEnabled(true);
    log.LogEvent("lost");
    EXPECT_EQ(m_debug, std::vector<std::string>{"lost"});
}

TEST_F(EventLogFileTest, ServerSwitchAndFolderReachTheLog) {
    auto server = MakeServer();
    // Differs from the folder set in SetUp, so finding the file here proves that the server's
    // setting reached the log.
    fs::path other = m_folder / "sub";
    fs::create_directories(other);
    EXPECT_EQ(server->SetEventLogFolder(other.string()), S_OK);
    EXPECT_EQ(server->SetEventLog(1), S_OK);
    server->LogEvent("server line");
    EXPECT_TRUE(fs::exists(other / "KvHartComm.Log"));
    EXPECT_EQ(server->SetEventLog(0), S_OK);
    EXPECT_FALSE(server->IsEventLogOn());
}

}  // namespace
}  // namespace kv::hartio::test
