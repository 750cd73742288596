/*
 * Checks the way from a file dialog to a finished dump file: which kind a device type gives, what
 * the dialog is asked, and how a file is saved and replaced. The fixture's Chooser stands in for
 * the dialog; it takes its answers from m_answers and logs each request in m_asked. Saves get a
 * function that writes the program's data and a teller that receives the failure texts, so a test
 * sees both what was written and what the user would be told. The later tests look at the folder
 * itself, to prove that a save is whole or leaves the old file with nothing beside it.
 */
#include "datafile/DumpFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "datafile/KeyedDataFile.h"
#include "diagnostics/tests/DiagTestSupport.h"
#include "kv/hartcmds/support/CKvDbException.h"
#include "kv/platform/ProfileFile.h"
#include "settings/ProductSettings.h"

namespace kv::appkit {
namespace dump_file_test {

using diag_test::DiagScratch;

TEST(DumpFileKindTest, DeviceTypesGiveTheirKinds) {
    // Only the three listed types have a kind. A type after them, 205, gives 0 just as 0 and -1
    // do.
    const std::pair<int, int> cases[] = {{200, 1}, {201, 2}, {202, 3}, {205, 0}, {0, 0}, {-1, 0}};
    for (const auto& [deviceType, kind] : cases) {
        EXPECT_EQ(DataFileKind(deviceType), kind) << deviceType;
    }
}

TEST(DumpFileKindTest, TheNewestRuleTakesEveryLaterTypeForTheNewestKind) {
    // Parts from the other rule at 205 and at 0, which both give 3 here.
    const std::pair<int, int> cases[] = {{200, 1}, {201, 2}, {202, 3}, {205, 3}, {0, 3}};
    for (const auto& [deviceType, kind] : cases) {
        EXPECT_EQ(NewestDataFileKind(deviceType), kind) << deviceType;
    }
}

TEST(DumpFileTimeTest, MonthDayYearHourMinute) {
    // Zeroes the fields that are not set below. The year counts from 1900 and the month from 0, so
    // the date is 5 January 2009.
    std::tm when{};
    when.tm_year = 2009 - 1900;
    when.tm_mon = 0;
    when.tm_mday = 5;
    when.tm_hour = 7;
    when.tm_min = 3;
    // Lets mktime find out whether summer time applies; a fixed value could shift the hour.
    when.tm_isdst = -1;
    // Month 01, day 05, year 2009, hour 07, minute 03. mktime takes local time, so the text must
    // be made in local time as well.
    EXPECT_EQ(DumpTimeText(std::mktime(&when)), "010520090703");
}

class DumpFileTest : public ::testing::Test {
protected:
    // A chooser that records what it was asked and answers from the queue (nothing: cancel).
    FileChooser Chooser() {
        // Holds a pointer to the fixture, so the chooser must not outlive the test.
        return [this](const FileChoice& choice) -> std::optional<std::string> {
            // Logged before the queue is looked at, so a cancelled dialog is counted as well.
            m_asked.push_back(choice);
            if (m_answers.empty()) {
                return std::nullopt;
            }
            std::string answer = m_answers.front();
            // Each answer serves one dialog. A test that queues fewer answers than there are
            // dialogs thereby cancels the rest.
            m_answers.erase(m_answers.begin());
            return answer;
        };
    }
    std::string PathOf(const char* name) const { return (m_scratch.Folder() / name).string(); }
    // A save's data part that writes nothing beyond the header.
    static std::function<void(const std::string&)> NoData() {
        return [](const std::string&) {};
    }
    // A teller for saves that must not fail.
    static DumpFileTeller Untold() {
        return [](const std::string& text) { ADD_FAILURE() << "told: " << text; };
    }

    DiagScratch m_scratch;
    std::vector<FileChoice> m_asked;
    std::vector<std::string> m_answers;
};

TEST_F(DumpFileTest, OpenStartsInTheDataFolderAndAChoiceSetsFolderKindAndTheRememberedPath) {
    const std::string path = PathOf("device.dp2");
    // The type 201 under [DATA] is what decides the kind checked below.
    DiagScratch::WriteFile(path, "[TYPE]\r\nDevice=TMR1.0\r\n[DATA]\r\nDeviceType = 201\r\n");
    m_answers = {path};

    EXPECT_EQ(ChooseDumpFile(true, Chooser()), path);

    ASSERT_EQ(m_asked.size(), 1U);
    EXPECT_EQ(m_asked[0].mode, FileChoice::Mode::Open);
    EXPECT_EQ(m_asked[0].filter, kDumpOpenFilter);
    EXPECT_EQ(m_asked[0].defaultExtension, "dmp");
    EXPECT_EQ(m_asked[0].folder,
              kv::devframework::GetProductFolder(kv::devframework::kDiagnosticDataKey))
        << "nothing remembered yet: the product's data folder";
    EXPECT_EQ(Diagnostics().dgnFileKind, DgnFileKind::Jvp20);
    EXPECT_EQ(Diagnostics().context.lastDataFolder, m_scratch.Folder().string());
    EXPECT_EQ(kv::devframework::GetProductFolder(kv::devframework::kDeviceDataKey),
              m_scratch.Folder().string());

    // Cancelled: nothing changes.
    Diagnostics().dgnFileKind = DgnFileKind::Jvp21;
    // The queue is empty by now, so this dialog is cancelled. The kind was set to another value
    // just before, which would show if the cancel touched it.
    EXPECT_EQ(ChooseDumpFile(false, Chooser()), "");
    ASSERT_EQ(m_asked.size(), 2U);
    EXPECT_EQ(m_asked[1].mode, FileChoice::Mode::Save);
    EXPECT_EQ(m_asked[1].filter, kDumpSaveFilter);
    EXPECT_TRUE(m_asked[1].promptOverwrite);
    // The folder of the file chosen first, no longer the product's starting folder.
    EXPECT_EQ(m_asked[1].folder, m_scratch.Folder().string());
    EXPECT_EQ(Diagnostics().dgnFileKind, DgnFileKind::Jvp21);
}

TEST_F(DumpFileTest, TheHeaderGoesIntoItsSectionOfTheChosenFile) {
    const std::string path = PathOf("saved.dp2");
    m_answers = {path};

    // The header's values stand in the order device, transmitter revision key TXRev, then HWRev
    // and SWRev; the empty braces take the default options.
    EXPECT_EQ(SaveDumpFile({"TMR1.0", 3, 41, 7}, Chooser(), {}, NoData(), Untold()), path);

    for (const auto& [key, value] : std::vector<std::pair<const char*, const char*>>{
             {"Device", "TMR1.0"}, {"TXRev", "3"}, {"HWRev", "41"}, {"SWRev", "7"}}) {
        EXPECT_EQ(kv::platform::GetPrivateProfileString("TYPE", key, "", path), value) << key;
    }
    // The time depends on the clock, so only its length is checked: two digits each for month,
    // day, hour and minute and four for the year make 12.
    EXPECT_EQ(kv::platform::GetPrivateProfileString("TYPE", "Time", "", path).size(), 12U);
    EXPECT_EQ(SaveDumpFile({"TMR1.0", 3, 41, 7}, Chooser(), {}, NoData(), Untold()), "")
        << "cancelled";
}

// A program's options: its own folder key, filters, default extension and kind rule, also for
// the file dialog of the header's save.
TEST_F(DumpFileTest, AProgramsOptionsReachTheDialogAndTheKind) {
    DumpFileOptions options;
    options.folderKey = "DUMP2";
    options.openFilter = "JVP2 Dump Files | *.dp1|All Files |*.*||";
    // Both filters are the same, so one loop can check the open and the save dialog.
    options.saveFilter = options.openFilter;
    options.defaultExtension = "dp1";
    // With this rule 205 gives the newest kind; the default rule would give 0 for it.
    options.fileKind = &NewestDataFileKind;
    const std::string path = PathOf("other.dp1");
    DiagScratch::WriteFile(path, "[DATA]\r\nDeviceType=205\r\n");
    // One answer for the open dialog and one for the save after it.
    m_answers = {path, PathOf("saved.dp1")};

    EXPECT_EQ(ChooseDumpFile(true, Chooser(), options), path);
    EXPECT_EQ(SaveDumpFile({"JVP2.0", 2, 1, 4}, Chooser(), options, NoData(), Untold()),
              PathOf("saved.dp1"));

    ASSERT_EQ(m_asked.size(), 2U);
    for (const FileChoice& asked : m_asked) {
        EXPECT_EQ(asked.defaultExtension, "dp1");
        EXPECT_EQ(asked.filter, options.openFilter);
    }
    EXPECT_EQ(m_asked[1].mode, FileChoice::Mode::Save);
    EXPECT_EQ(m_asked[1].folder, m_scratch.Folder().string()) << "the key remembered the first";
    EXPECT_EQ(Diagnostics().dgnFileKind, DgnFileKind::Jvp2A0) << "205 is the newest kind here";
    EXPECT_EQ(kv::devframework::GetProductFolder("DUMP2"), m_scratch.Folder().string());
}

// The load's choice: a file that cannot be read is named, one of another kind told with the
// program's text, and the dialog opens again until the program's own file or a cancel.
TEST_F(DumpFileTest, TheLoadsChoiceTakesOnlyTheProgramsOwnReadableFile) {
    const std::string own = PathOf("own.dp1");
    DiagScratch::WriteFile(own, "[TYPE]\r\nDevice=LEV1.0\r\n");
    const std::string other = PathOf("other.dp1");
    DiagScratch::WriteFile(other, "[TYPE]\r\nDevice=JVP2.0\r\n");
    const std::string missing = PathOf("missing.dp1");
    const std::string folder = m_scratch.Folder().string();
    // Judges by the Device text, so the two files differ in just what this looks at.
    const auto own1 = [](const std::string& device) { return device == "LEV1.0"; };
    for (const bool chooseOwn : {true, false}) {
        SCOPED_TRACE(chooseOwn ? "then its own file" : "then cancelled");
        std::vector<std::string> told;
        m_asked.clear();
        // Three answers that must each be turned down: a path with no file, a folder, which exists
        // but cannot be read as a file, and another program's file.
        m_answers = {missing, folder, other};
        // Without this fourth answer the queue runs dry and the last dialog counts as cancelled,
        // so four dialogs open in both passes.
        if (chooseOwn) {
            m_answers.push_back(own);
        }
        EXPECT_EQ(ChooseDumpFileToLoad(Chooser(), {}, own1, "not ours",
                                       [&told](const std::string& text) { told.push_back(text); }),
                  chooseOwn ? own : "");
        // One text for each rejected choice, in the order chosen. The first two name the path, and
        // the third is the caller's own text unchanged.
        EXPECT_EQ(told, (std::vector<std::string>{
                            "Could not read the device data file " + missing + ".",
                            "Could not read the device data file " + folder + ".", "not ours"}));
        EXPECT_EQ(m_asked.size(), 4U);
    }
}

// The save: the header and the program's data into the chosen file; a file that cannot be
// written is told naming it and gives no path; a cancel tells nothing.
TEST_F(DumpFileTest, TheSaveWritesHeaderAndDataOrTellsWhyNot) {
    std::vector<std::string> told;
    const DumpFileTeller tell = [&told](const std::string& text) { told.push_back(text); };
    std::vector<std::string> written;
    const auto writeData = [&written](const std::string& path) {
        // Noted before writing, so the list shows that the function was called and with which
        // path.
        written.push_back(path);
        if (!kv::platform::WritePrivateProfileString("DATA", "Tag", "TANK", path)) {
            throw DataFileWriteError(path);
        }
    };
    const std::string path = PathOf("saved.dp1");
    const std::string unwritable = PathOf("no such folder/saved.dp1");
    // Two answers for three saves: one that works, one that cannot be written, and a cancel.
    m_answers = {path, unwritable};

    EXPECT_EQ(SaveDumpFile({"LEV1.0", 1, 5, 3}, Chooser(), {}, writeData, tell), path);
    EXPECT_EQ(kv::platform::GetPrivateProfileString("TYPE", "Device", "", path), "LEV1.0");
    EXPECT_EQ(kv::platform::GetPrivateProfileString("DATA", "Tag", "", path), "TANK");
    EXPECT_TRUE(told.empty());
    // The data went into a file beside the chosen one, which took its place.
    ASSERT_EQ(written.size(), 1U);
    // The writer must not be handed the chosen path itself, or a failure half way would already
    // have changed that file.
    EXPECT_NE(written[0], path);
    EXPECT_EQ(std::filesystem::path(written[0]).parent_path(),
              std::filesystem::path(path).parent_path());
    EXPECT_FALSE(std::filesystem::exists(written[0]));

    // The folder is missing, so the header already fails; the data function must then not be
    // called at all.
    EXPECT_EQ(SaveDumpFile({"LEV1.0", 1, 5, 3}, Chooser(), {}, writeData, tell), "");
    ASSERT_EQ(told.size(), 1U);
    EXPECT_NE(told[0].find(unwritable), std::string::npos) << told[0];
    EXPECT_EQ(written.size(), 1U) << "no data after a header not written";

    EXPECT_EQ(SaveDumpFile({"LEV1.0", 1, 5, 3}, Chooser(), {}, writeData, tell), "");
    EXPECT_EQ(told.size(), 1U) << "cancelled";
}

// The names of the files in `folder`, sorted.
std::vector<std::string> FileNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    // The iterator gives entries in no fixed order, so they are sorted for comparing. Folders are
    // listed too, but not what is inside them.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string FileBytes(const std::string& path) {
    // Binary mode keeps CR LF as it stands, which a byte for byte comparison needs. A file that
    // cannot be opened gives an empty text.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A save over an existing file is written whole or not at all: one that fails half way (the
// header and some keys written) leaves the old file byte for byte and no file beside it; one that
// succeeds updates the old file's keys where they stand and keeps its other lines.
TEST_F(DumpFileTest, ASaveThatFailsHalfWayLeavesTheOldFile) {
    // A folder of its own, so a temporary file left behind would be the only extra name in it.
    const std::filesystem::path folder = m_scratch.Folder() / "saves";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "tank.dp1").string();
    // Holds a comment line, a foreign section and a key the later save does not write, to show
    // what a successful save leaves in place.
    const std::string old =
        "; "
        "kept\r\n[TYPE]\r\nDevice=LEV1.0\r\n[DATA]\r\nTag=\"OLD\"\r\nLevel=1.5\r\n[MINE]\r\nA="
        "1\r\n";
    {
        // The inner block closes the stream, so the text is on disk before the first save reads
        // it.
        std::ofstream out(path, std::ios::binary);
        out << old;
    }
    // Mode 0640 differs from the 0644 a new file commonly gets, so a replacement that lost the old
    // file's permissions would show.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    std::vector<std::string> told;
    const DumpFileTeller tell = [&told](const std::string& text) { told.push_back(text); };
    struct Case {
        const char* name;
        int keysBeforeFailure;  // the data keys written before the write fails
    };
    for (const Case& c :
         {Case{"before any key", 0}, Case{"after one key", 1}, Case{"after both keys", 2}}) {
        SCOPED_TRACE(c.name);
        told.clear();
        // Counts the keys as it goes. With 0 it throws before Tag; with 1 it writes Tag and throws
        // before Level; with 2 the loop ends and the throw behind it is reached. So each case
        // fails, but at a different point.
        const auto writeData = [&](const std::string& written) {
            int keys = 0;
            for (const auto& [key, value] : {std::pair{"Tag", "\"NEW\""}, {"Level", "2.5"}}) {
                if (keys++ == c.keysBeforeFailure) {
                    throw DataFileWriteError(written);
                }
                ASSERT_TRUE(kv::platform::WritePrivateProfileString("DATA", key, value, written));
            }
            throw DataFileWriteError(written);
        };
        m_answers = {path};
        EXPECT_EQ(SaveDumpFile({"LEV1.0", 1, 5, 3}, Chooser(), {}, writeData, tell), "");
        ASSERT_EQ(told.size(), 1U);
        // The writer built its error with the path it was given, yet the text told must name the
        // file the user chose.
        EXPECT_EQ(told[0], DataFileWriteError(path).what());
        EXPECT_EQ(FileBytes(path), old);
        EXPECT_EQ(FileNames(folder), std::vector<std::string>{"tank.dp1"});
    }

    told.clear();
    m_answers = {path};
    const auto writeData = [](const std::string& written) {
        ASSERT_TRUE(kv::platform::WritePrivateProfileString("DATA", "Tag", "\"NEW\"", written));
    };
    EXPECT_EQ(SaveDumpFile({"LEV1.0", 1, 5, 3}, Chooser(), {}, writeData, tell), path);
    EXPECT_TRUE(told.empty());
    const std::string saved = FileBytes(path);
    // rfind with position 0 tests only the start of the text. Device stays in its place and TXRev,
    // which the old file lacked, follows it within the section.
    EXPECT_EQ(saved.rfind("; kept\r\n[TYPE]\r\nDevice=LEV1.0\r\nTXRev=1\r\n", 0), 0U) << saved;
    // Level keeps 1.5 because this writer sets Tag alone, and the foreign section still follows.
    EXPECT_NE(saved.find("[DATA]\r\nTag=\"NEW\"\r\nLevel=1.5\r\n[MINE]\r\nA=1\r\n"),
              std::string::npos)
        << saved;
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
    EXPECT_EQ(FileNames(folder), std::vector<std::string>{"tank.dp1"});
}

// A save through a symbolic link writes the link's target whole and keeps the link; no temporary
// file is left beside either.
TEST_F(DumpFileTest, ASaveThroughALinkReplacesTheLinksTarget) {
    const std::filesystem::path folder = m_scratch.Folder() / "linked";
    std::filesystem::create_directories(folder / "real");
    // The target is in another folder than the link, so a leftover beside either one would show up
    // in its own listing.
    const std::filesystem::path target = folder / "real" / "tank.dp1";
    DiagScratch::WriteFile(target.string(), "[TYPE]\r\nDevice=LEV1.0\r\n[DATA]\r\nTag=\"OLD\"\r\n");
    const std::filesystem::path link = folder / "tank.dp1";
    std::filesystem::create_symlink(target, link);
    m_answers = {link.string()};
    const auto writeData = [](const std::string& written) {
        ASSERT_TRUE(kv::platform::WritePrivateProfileString("DATA", "Tag", "\"NEW\"", written));
    };

    // The path given back is the link the user chose, not the target it leads to.
    EXPECT_EQ(SaveDumpFile({"LEV1.0", 1, 5, 3}, Chooser(), {}, writeData, Untold()), link.string());

    // Putting the new file in the link's place would have turned the link into a plain file and
    // left the target old.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(kv::platform::GetPrivateProfileString("DATA", "Tag", "", target), "NEW");
    EXPECT_EQ(FileNames(folder), (std::vector<std::string>{"real", "tank.dp1"}));
    EXPECT_EQ(FileNames(folder / "real"), std::vector<std::string>{"tank.dp1"});
}

// A writer's own exception passes on with its code, naming the file the user chose instead of
// the temporary file it was writing; the chosen file keeps its old bytes.
TEST_F(DumpFileTest, AWritersFailureNamesTheChosenFile) {
    const std::filesystem::path folder = m_scratch.Folder() / "named";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "named.dp2").string();
    DiagScratch::WriteFile(path, "[TYPE]\r\nDevice=TMR1.0\r\n");
    // Names the path twice, so replacing just the first occurrence in the message would be
    // noticed.
    const auto failing = [](const std::string& written) {
        throw CKvDbException(10023, "Could not write %s (twice: %s)", written.c_str(),
                             written.c_str());
    };
    try {
        // Called directly, without a dialog or a teller, so the exception itself can be examined.
        WriteWholeDumpFile({"TMR1.0", 1, 2, 3}, path, failing);
        ADD_FAILURE() << "no exception";
    } catch (const CKvDbException& error) {
        EXPECT_EQ(error.GetErrorCode(), 10023);
        EXPECT_EQ(error.GetErrorMessage(), "Could not write " + path + " (twice: " + path + ")");
    }
    // Not even the new header may have reached the chosen file.
    EXPECT_EQ(FileBytes(path), "[TYPE]\r\nDevice=TMR1.0\r\n");
    EXPECT_EQ(FileNames(folder), std::vector<std::string>{"named.dp2"});
}

}  // namespace dump_file_test
}  // namespace kv::appkit
