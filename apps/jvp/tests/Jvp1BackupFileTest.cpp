// Orlent JVP's automatic backup of "Create Report & Backup" in a scratch temporary folder: the
// file's name (safe tag, zero-padded time, ".dp2"), its header and every [DATA] key of the device
// data file as a save writes it, the report's reads before the file and the report after it, the
// device data file's load reading it back, a tag with "/" and ".." kept inside the temporary
// folder, a link or another user's file planted at the file's name refused, and a file that
// cannot be written or a report not made failing the outcome.

#include "setup/Jvp1BackupFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "BackupFileFixture.h"
#include "Jvp1DataFileFixture.h"
#include "QueuedChooser.h"
#include "datafile/Jvp1DataFile.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "kv/rc/ProgramTexts.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp1Globals.h"
#include "startup/Jvp1Startup.h"

namespace kv::jvp::backup_file_test {
namespace {

namespace df = kv::devframework;

const std::filesystem::path kSampleFile = std::filesystem::path(KV_JVP_TEST_DATA) / "Jvp1.dp1";

// The lines of a data file's [DATA] section.
std::vector<std::string> DataLines(const std::filesystem::path& path) {
    std::istringstream text(test::ReadTextFile(path));
    std::vector<std::string> lines;
    bool data = false;
    for (std::string line; std::getline(text, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.rfind('[', 0) == 0) {
            data = line == "[DATA]";
            continue;
        }
        if (data) {
            lines.push_back(line);
        }
    }
    return lines;
}

class Jvp1BackupFileTest : public kv::appkit::test::BackupFileFixture {
protected:
    void SetUp() override {
        ResetJvp1();
        std::string error;
        ASSERT_TRUE(kv::rc::LoadProgramTexts("jvp", error)) << error;
        df::RegisterApplication({kProductSection, kProgramTitle, &Jvp1().frameworkGlobals, nullptr,
                                 CKvLogging::Instance()});
        df::SetProductFolders(kProductFolder, kDataFolder);
        df::SetSettingsPath(df::DefaultSettingsPath());
        std::filesystem::create_directories(df::DefaultSettingsPath().parent_path());
        Jvp1().frameworkGlobals.Offline = 1;
        test::SetFixedValues();
    }
    void TearDown() override {
        ResetJvp1();
        df::RegisterApplication({});
        kv::rc::SetProgramTexts(nullptr);
    }

    kv::appkit::BackupOutcome Backup(const std::function<void()>& reads = {}, int report = 1) {
        kv::appkit::ProcedureBackupHooks hooks = Jvp1BackupHooks(reads, [this, report] {
            ++m_reports;
            return report;
        });
        hooks.now = SavingTime;
        return kv::appkit::WriteProcedureBackup(hooks);
    }
    std::filesystem::path Expected() const { return Named("FV-101"); }

    int m_reports = 0;
};

TEST_F(Jvp1BackupFileTest, HoldsTheHeaderAndEveryKeyOfTheDeviceDataFile) {
    bool readFirst = false;
    const kv::appkit::BackupOutcome outcome = Backup([&] {
        // The report's reads come before the file exists.
        readFirst = !std::filesystem::exists(Expected());
    });
    EXPECT_TRUE(readFirst);
    EXPECT_TRUE(outcome.written);
    EXPECT_TRUE(outcome.reported);
    EXPECT_EQ(m_reports, 1);
    EXPECT_EQ(std::filesystem::path(outcome.path), Expected());
    EXPECT_EQ(Key(outcome.path, "TYPE", "Device"), "JVP1.0");
    EXPECT_EQ(Key(outcome.path, "TYPE", "TXRev"), "2");
    EXPECT_EQ(Key(outcome.path, "TYPE", "HWRev"), "4");
    EXPECT_EQ(Key(outcome.path, "TYPE", "SWRev"), "7");
    EXPECT_EQ(Key(outcome.path, "TYPE", "Time"), "030520091407");
    // The device data file of the same values, key for key in its order.
    const std::vector<std::string> lines = DataLines(outcome.path);
    EXPECT_FALSE(lines.empty());
    EXPECT_EQ(lines, DataLines(kSampleFile));
}

TEST_F(Jvp1BackupFileTest, TheDataFilesLoadReadsTheBackupBack) {
    const kv::appkit::BackupOutcome outcome = Backup();
    ASSERT_TRUE(outcome.written);
    const auto saved = test::BoundSnapshot();
    Jvp1().parameters.Clear();
    test::QueuedChooser chooser;
    chooser.Queue(outcome.path);
    Jvp1DataFileHooks hooks;
    hooks.chooser = chooser.Chooser();
    ASSERT_TRUE(LoadDeviceDataFile(hooks));
    auto loaded = test::BoundSnapshot();
    // The pressure time is no key of the file.
    const auto withoutPressureTime = [](auto all) {
        std::erase_if(all, [](const auto& entry) { return entry.first == "PressureTime"; });
        return all;
    };
    EXPECT_EQ(withoutPressureTime(loaded), withoutPressureTime(saved));
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

TEST_F(Jvp1BackupFileTest, ATagWithSlashesAndDotsStaysInTheTemporaryFolder) {
    for (const char* tag : {"../../x", "..", "/ETC/P"}) {
        SCOPED_TRACE(tag);
        test::SetText("Tag", tag);
        const kv::appkit::BackupOutcome outcome = Backup();
        EXPECT_TRUE(outcome.written);
        const std::filesystem::path path(outcome.path);
        EXPECT_EQ(path.parent_path(), m_temp);
        EXPECT_EQ(path.filename().string().find('/'), std::string::npos);
        EXPECT_TRUE(std::filesystem::is_regular_file(path));
    }
    std::vector<std::filesystem::path> outside;
    for (const auto& entry : std::filesystem::directory_iterator(m_scratch.Root())) {
        if (entry.path() != m_temp && entry.path().extension() == ".dp2") {
            outside.push_back(entry.path());
        }
    }
    EXPECT_TRUE(outside.empty());
}

TEST_F(Jvp1BackupFileTest, APlantedLinkOrHardLinkIsRefused) {
    ExpectPlantedLinksRefused([this] { return Backup(); }, Expected());
}

TEST_F(Jvp1BackupFileTest, AnotherUsersFileAtTheNameIsRefused) {
    ExpectAnotherUsersFileRefused([this] { return Backup(); }, Expected());
}

TEST_F(Jvp1BackupFileTest, AFileNotWrittenOrAReportNotMadeFailsTheOutcome) {
    const kv::appkit::BackupOutcome unreported = Backup({}, 0);
    EXPECT_TRUE(unreported.written);
    EXPECT_FALSE(unreported.reported);
    std::filesystem::remove(unreported.path);
    ExpectAFolderAtTheNameFails([this] { return Backup(); }, Expected());
}

// The report would show the values from before the reads as the file would: neither is made,
// so the row fails.
TEST_F(Jvp1BackupFileTest, ReadsThatBrokeOffMakeNeitherTheFileNorTheReport) {
    const kv::appkit::BackupOutcome outcome =
        Backup([] { throw KvComError(E_FAIL, "the line is gone"); });
    EXPECT_FALSE(outcome.written);
    EXPECT_FALSE(outcome.reported);
    EXPECT_EQ(m_reports, 0) << "no report from the values held before";
    EXPECT_TRUE(std::filesystem::is_empty(m_temp));
}

}  // namespace
}  // namespace kv::jvp::backup_file_test
