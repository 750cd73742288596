// Orlent JVP II XR's memory backup through the Monitor's Backup NVM, the real server and the
// simulated positioner (fast clock): the whole memory in the file, the title's percentages, a
// cancelled file dialog, the guarded device's question, guard and reset, a declined checksum
// question, and the revision byte put back.

#include "backup/Jvp2xrNvmBackup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <iterator>
#include <string>
#include <vector>

#include "Jvp2xrMonitorFixture.h"
#include "monitor/Jvp2xrMonitorCommands.h"
#include "nvm/NvmBackup.h"
#include "nvm/NvmProgressModel.h"

namespace kv::jvp2xr::nvm_backup_test {
namespace {

using NvmBytes = std::vector<std::uint8_t>;

constexpr int kMemoryRead = 129;
constexpr int kMemoryWrite = 130;
constexpr int kDeviceReset = 42;

// Binary mode keeps line-end bytes in the image untouched. A file that cannot be opened gives an
// empty vector, so a missing image shows up as a wrong size in the tests.
NvmBytes ReadNvmFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return NvmBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A test calls StartLine first and then RunBackup, which leaves its observations in the members
// below. The assertions read them after the run, when the monitor and the backup are already
// destroyed.
class Jvp2xrNvmBackupTest : public test::Jvp2xrMonitorLine {
protected:
    Jvp2xrNvmBackupTest() {
        ResetJvp2xr();
        // The process id in the name keeps test processes running at the same time out of one
        // another's folder, and so from deleting files still in use there.
        m_folder = std::filesystem::path(::testing::TempDir()) /
                   ("jvp2xr-nvm-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
    }
    // Removing the folder matters beyond tidiness: tests check that an image does not exist, and a
    // file left by an earlier test would break that.
    ~Jvp2xrNvmBackupTest() override { std::filesystem::remove_all(m_folder); }

    std::string PathOf(const char* name) const { return (m_folder / name).string(); }

    // The dialog as it runs: the file dialog answers `path` (empty: cancel), then the backup.
    NvmBackupLinks Links(const std::string& path) {
        // Just the file dialog and the progress dialog are replaced. The current path comes from
        // the program's own links, so the name offered to the chooser is the one the program works
        // out.
        NvmBackupLinks links;
        // The path is captured by value because the returned links outlive this call's reference
        // parameter.
        links.chooser = [this, path](const kv::appkit::FileChoice& choice) -> std::optional<std::string> {
            m_choices.push_back(choice);
            return path.empty() ? std::nullopt : std::optional<std::string>(path);
        };
        links.currentPath = NvmBackupDialogLinks(nullptr).currentPath;
        links.runDialog = [this](kv::appkit::NvmProgressModel& model) {
            if (!model.ChooseFile()) {
                return IDCANCEL;
            }
            // The callback samples the caption and the bound revision together while the backup
            // runs. The changed revision can be seen just from here, as it is back to its old
            // value once OnBackupNvm returns.
            model.RunBackup([this, &model] {
                m_captions.push_back(model.Caption());
                m_revisionsDuring.push_back(Jvp2xr().boundValues.HWRev);
            });
            return IDOK;
        };
        return links;
    }

    // Starts the Monitor and runs Backup NVM with `path` chosen; the wire is cleared first.
    void RunBackup(const std::string& path) {
        RunProgram([&] {
            Jvp2xrMonitorModel monitor(m_view);
            ASSERT_TRUE(monitor.OnInitDialog());
            Jvp2xrMonitorCommands commands(monitor, m_view);
            Jvp2xrNvmBackup backup(Links(path));
            // The backup is passed by address, so it must live until OnBackupNvm has returned.
            commands.SetNvmActions(&backup);
            m_revisionBefore = Jvp2xr().boundValues.HWRev;
            // Clearing after OnInitDialog drops the Monitor's start-up traffic, so the counts in
            // the tests cover the backup alone.
            ClearWire();
            commands.OnBackupNvm();
            m_revisionAfter = Jvp2xr().boundValues.HWRev;
        });
    }

    std::size_t Count(int command) {
        const std::vector<int> commands = Commands();
        return static_cast<std::size_t>(std::ranges::count(commands, command));
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    std::filesystem::path m_folder;
    std::vector<kv::appkit::FileChoice> m_choices;
    // Gets one entry per progress callback, in step with m_revisionsDuring; both stay empty when
    // the file dialog is cancelled.
    std::vector<std::string> m_captions;
    std::vector<std::uint8_t> m_revisionsDuring;
    std::uint8_t m_revisionBefore = 0;
    std::uint8_t m_revisionAfter = 0;
};

TEST_F(Jvp2xrNvmBackupTest, TheFileHoldsTheWholeMemoryReadThroughTheDevicesOwnTable) {
    StartLine();
    const std::string path = PathOf("whole.nvm");
    RunBackup(path);

    const NvmBytes file = ReadNvmFile(path);
    // This has to stop the test on failure: the comparison below starts 44 bytes into the file,
    // which would be out of range for an empty one.
    ASSERT_EQ(file.size(), kv::appkit::kNvmFileBytes);
    const std::vector<std::uint8_t>& memory = m_model->Memory();
    // The first 44 bytes are the file's header; the memory image follows from there to the end.
    EXPECT_TRUE(std::equal(file.begin() + 44, file.end(), memory.begin()));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The NVM has been saved to " + path});
    // 372 reads of 22 bytes cover 8184 bytes, so the last 8 need a 373rd. The check is a lower
    // bound because other reads use the same command.
    EXPECT_GE(Count(kMemoryRead), 373U) << "8192 bytes, 22 a read";
    EXPECT_EQ(Count(kMemoryWrite), 0U) << "no guard";
    EXPECT_EQ(Count(kDeviceReset), 0U) << "no reset";
    // 22 memory bytes a read: the title counts up to 100 %.
    ASSERT_GT(m_captions.size(), 100U);
    EXPECT_EQ(m_captions.back(), "Backing up NVM ... 100% completed");
    // Compares the numbers after "... ", since as text "100%" would sort before "99%". Equal
    // neighbours pass, as there are more reads than percentages.
    EXPECT_TRUE(std::ranges::is_sorted(m_captions, [](const std::string& a, const std::string& b) {
        return std::stoi(a.substr(a.find("... ") + 4)) < std::stoi(b.substr(b.find("... ") + 4));
    }));
    // The header's revision byte is the bound one times 8 while the backup runs, put back after.
    ASSERT_FALSE(m_revisionsDuring.empty());
    // The product is an int and the cast keeps its low byte, so a bound revision of 40 would give
    // 320 and then 64.
    EXPECT_EQ(m_revisionsDuring.front(), static_cast<std::uint8_t>(m_revisionBefore * 8));
    EXPECT_EQ(m_revisionAfter, m_revisionBefore);
}

TEST_F(Jvp2xrNvmBackupTest, CancelInTheFileDialogSendsNothing) {
    StartLine();
    // The empty path makes the chooser answer with no file, so the dialog link returns IDCANCEL
    // before RunBackup is reached.
    RunBackup("");
    EXPECT_EQ(Count(kMemoryRead), 1U) << "only the marker's identity read";
    EXPECT_TRUE(m_notifier.Boxes().empty());
    EXPECT_EQ(m_revisionAfter, m_revisionBefore);
}

// The dataFile value is put into the program's dataFilePath; folder and fileName are what the
// chooser must then be offered.
struct BackupNameCase {
    const char* name;
    const char* dataFile;
    const char* folder;
    const char* fileName;
};

// The file dialog starts in the folder of the data file saved or loaded last, with its name and
// the image's extension (never the data file itself); without one it starts empty.
TEST_F(Jvp2xrNvmBackupTest, TheFileDialogOffersTheCurrentDataFileAsAnImage) {
    const BackupNameCase cases[] = {
        {"no data file", "", "", ""},
        {"a data file", "/srv/plant/unit 7.dp2", "/srv/plant", "unit 7.nvm"},
        {"no extension", "/srv/plant/unit", "/srv/plant", "unit.nvm"},
    };
    StartLine();
    RunProgram([&] {
        Jvp2xrMonitorModel monitor(m_view);
        ASSERT_TRUE(monitor.OnInitDialog());
        Jvp2xrMonitorCommands commands(monitor, m_view);
        // Cancelling each dialog leaves just the recorded choice, so one Monitor can serve all the
        // cases without a backup running.
        Jvp2xrNvmBackup backup(Links(""));
        commands.SetNvmActions(&backup);
        for (const BackupNameCase& c : cases) {
            SCOPED_TRACE(c.name);
            Jvp2xr().dataFilePath = c.dataFile;
            m_choices.clear();
            commands.OnBackupNvm();
            ASSERT_EQ(m_choices.size(), 1U);
            EXPECT_EQ(m_choices[0].folder, c.folder);
            EXPECT_EQ(m_choices[0].fileName, c.fileName);
        }
    });
}

// The guards field is the expected number of memory writes and resets that of device resets. Yes
// expects one of both and a saved file, No expects neither and no file.
struct GuardedBackupCase {
    const char* name;
    int answer;
    std::size_t guards;
    std::size_t resets;
    bool saved;
};

class Jvp2xrGuardedBackupTest : public Jvp2xrNvmBackupTest,
                                public ::testing::WithParamInterface<GuardedBackupCase> {};

TEST_P(Jvp2xrGuardedBackupTest, AGuardedDeviceIsAskedGuardedAndResetAfter) {
    const GuardedBackupCase& c = GetParam();
    kv::hartsim::Jvp2XrOptions options;
    options.guardedMemory = true;
    StartLine(options);
    // The answer has to be queued before the run, because the question comes up inside
    // OnBackupNvm.
    m_notifier.QueueAnswer(c.answer);
    const std::string path = PathOf("guarded.nvm");
    RunBackup(path);

    ASSERT_FALSE(m_notifier.Boxes().empty());
    EXPECT_EQ(m_notifier.Boxes()[0].text, kBackupResetQuestion);
    EXPECT_EQ(Count(kMemoryWrite), c.guards);
    EXPECT_EQ(Count(kDeviceReset), c.resets);
    EXPECT_EQ(std::filesystem::exists(path), c.saved);
    if (c.resets > 0) {
        EXPECT_EQ(Commands().back(), kDeviceReset) << "the reset comes last";
    }
    EXPECT_EQ(m_revisionAfter, m_revisionBefore);
}

INSTANTIATE_TEST_SUITE_P(Answers, Jvp2xrGuardedBackupTest,
                         ::testing::Values(GuardedBackupCase{"Yes", IDYES, 1, 1, true},
                                           GuardedBackupCase{"No", IDNO, 0, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Jvp2xrNvmBackupTest, ADeclinedChecksumQuestionEndsWithFailed) {
    kv::hartsim::Jvp2XrOptions options;
    options.memoryChecksumError = true;
    StartLine(options);
    m_notifier.QueueAnswer(IDNO);
    const std::string path = PathOf("checksum.nvm");
    RunBackup(path);

    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_FALSE(boxes.empty());
    // The failure text is looked for in the last box, since the checksum question is recorded
    // ahead of it.
    EXPECT_EQ(boxes.back(), kv::appkit::kNvmFailedText);
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace kv::jvp2xr::nvm_backup_test
