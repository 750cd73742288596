// Restore 38900 Data through the running sheet's pages: recording pages answer the restore's
// writes, so the order, the failure message and the page shown afterwards are seen as the
// program runs them (offline device object with the transmitter's map).

#include "sheet/LevelDataFileLink.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/CHartDevice.h"
#include "io/CHartIoLink.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/platform/Notifier.h"
#include "maintenance/DeviceValues.h"
#include "settings/ProductSettings.h"
#include "sheet/LevelPageHooks.h"
#include "sheet/LevelPages.h"
#include "sheet/LevelSheet.h"
#include "sheet/ShellState.h"
#include "startup/LevelStartup.h"
#include "ui/PropertyPage.h"

namespace kv::level38900::level_data_file_link_test {
namespace {

using RestoreLog = std::vector<std::string>;

// Answers every restore call of the pages and writes "<caption>.<call>" to the log; the call
// named in `failAt` throws as a failed write does.
class RestoreRecordingPage final : public kv::ui::PropertyPage,
                                   public BasicSetupModeHooks,
                                   public BasicSetupRestoreHooks,
                                   public AdvancedSetupModeHooks,
                                   public AdvancedSetupRestoreHooks,
                                   public ControllerSetupModeHooks,
                                   public ControllerSetupRestoreHooks,
                                   public UserFaultRestoreHooks {
public:
    // The caption is passed with its length, so it need not end in a zero byte. It also becomes
    // the prefix of the log entries, which is how pages of the same class are told apart.
    RestoreRecordingPage(LevelPage page, RestoreLog& log, std::string& failAt)
        : PropertyPage(QString::fromUtf8(LevelPageCaption(page).data(),
                                         static_cast<qsizetype>(LevelPageCaption(page).size()))),
          m_log(log),
          m_failAt(failAt) {}

    void ReadAllFromDevice() override { Record("ReadAllFromDevice"); }
    void DiscardChanges() override { Record("DiscardChanges"); }
    // This call and the others with an empty or constant answer are not logged, so a restore that
    // made one of them would leave the expected sequences unchanged.
    void EnableEditing(bool) override {}
    bool CollectChanges() override { return false; }
    bool CheckSgConstraints() override { return true; }
    void StoreTagTexts() override {}
    bool WriteChanges() override { return false; }
    void WriteRestoredValues() override { Record("WriteRestoredValues"); }
    void ShowDeviceValues() override { Record("ShowDeviceValues"); }
    bool ValidateInputs() override { return true; }
    void StoreEditedValues() override {}
    void WriteRestoredConfig() override { Record("WriteRestoredConfig"); }
    void ApplyRestoredControllerStatus() override { Record("ApplyRestoredControllerStatus"); }
    // The units go into the entry, so the log also proves which value was handed over, such as
    // "WriteRestoredValues(57)".
    void WriteRestoredValues(std::uint8_t units) override {
        Record("WriteRestoredValues(" + std::to_string(units) + ")");
    }
    void RewriteUserFaults() override { Record("RewriteUserFaults"); }

private:
    // The entry is logged before the throw, so a failing call still appears in the sequence. The
    // exception's text is what the failure box shows on its second line.
    void Record(const std::string& call) {
        const std::string entry = Caption().toStdString() + "." + call;
        m_log.push_back(entry);
        if (entry == m_failAt) {
            CKvHartException error(10009);
            error.Format("%s", "Timeout");
            throw error;
        }
    }

    // Both are references to the fixture's members. The pages are built in SetUp, and a test that
    // sets m_failAt afterwards still reaches them.
    RestoreLog& m_log;
    std::string& m_failAt;
};

class LevelDataFileLinkTest : public ::testing::Test {
protected:
    // Order matters: the shell is reset and put offline first, then the device gets its map, and
    // only then are the pages and the sheet built on top. The settings path points into the
    // temporary folder, so a run does not touch the settings of the machine. If the map fails to
    // load, the fatal failure keeps the test body from running.
    void SetUp() override {
        kv::appkit::ResetShell();
        kv::appkit::Shell().offlineMode = 1;
        kv::devframework::SetSettingsPath(
            m_folder.filePath(QStringLiteral("KVSettings.ini")).toStdString());
        CHartDevice* device = CHartDevice::GetInstance(true);
        device->SetDefinitionFolder(KV_DEVICES_FOLDER);
        device->SetIoLink(new CHartIoLink());
        device->SetOffline(true);
        ASSERT_EQ(device->LoadCmdMapFor(kLevelMfgId, kLevelDeviceType, 0, true), 0);
        m_pages = std::make_unique<LevelPages>();
        for (LevelPage page : {LevelPage::BasicSetup, LevelPage::AdvancedSetup,
                               LevelPage::ControllerSetup, LevelPage::Status}) {
            m_pages->Install(page, new RestoreRecordingPage(page, m_log, m_failAt));
        }
        m_sheet = std::make_unique<LevelSheet>("Orlent 38900 - ", *m_pages, m_parts,
                                               kv::appkit::SheetOptions{});
        m_sheet->resize(700, 500);
        m_sheet->show();
        m_sheet->Create();
        m_path = m_folder.filePath(QStringLiteral("restore.dp1")).toStdString();
        // Binary mode keeps the line ends as written, where text mode on Windows would turn \r\n
        // into \r\r\n. The stream is a temporary, so the file is closed at the end of this
        // statement. The two mode bytes complement each other: 255 - 3 = 252.
        std::ofstream(m_path, std::ios::binary)
            << "Device Mode = 3\r\nDevice InvMode = 252\r\nLocalSP Units = 57\r\n";
    }
    // Taken down in reverse: the sheet was given the pages by reference, so it goes first, and the
    // device object goes after both.
    void TearDown() override {
        m_sheet.reset();
        m_pages.reset();
        CHartDevice::DestroyInstance();
        kv::devframework::SetSettingsPath({});
    }

    // The host's callbacks write into the same log as the pages, so one list shows how the calls
    // of both sides interleave.
    void Restore(LevelDataFilePage page) {
        LevelDataFileLink link({[](bool) {}, [this] { m_log.push_back("host.ShowValues"); },
                                [this] { m_log.push_back("host.ReadAllConfiguration"); }});
        LevelDataFile dataFile(
            link,
            [this](const kv::appkit::FileChoice&) -> std::optional<std::string> { return m_path; },
            page);
        // Queued before the call because the question is asked inside OnRestoreData, which could
        // not be answered from here any more.
        m_notifier.QueueAnswer(IDOK);
        dataFile.OnRestoreData();
    }

    // The sheet needs these hooks to be built. They do nothing, and the null page tells it that no
    // trend is detached.
    class NoSheetParts final : public LevelSheetHooks {
    public:
        void ChangeMode() override {}
        void Report() override {}
        void ReportSetup() override {}
        void DetachTrend() override {}
        TrendPageHooks* DetachedTrendPage() override { return nullptr; }
        void DestroyDetachedTrend() override {}
    };

    kv::platform::ScriptedNotifier m_notifier;
    QTemporaryDir m_folder;
    std::string m_path;
    // The log and m_failAt are declared before m_pages because the pages refer to them. Members
    // are destroyed in reverse order, so both outlive the pages even without TearDown.
    RestoreLog m_log;
    std::string m_failAt;
    NoSheetParts m_parts;
    std::unique_ptr<LevelPages> m_pages;
    std::unique_ptr<LevelSheet> m_sheet;
};

// Controller Setup is installed too, but the Monitor's restore leaves it alone, so it must not
// appear in the log. Advanced Setup is written before the user faults here.
TEST_F(LevelDataFileLinkTest, TheMonitorsRestoreWritesThroughThePagesThenShowsAdvancedSetup) {
    Restore(LevelDataFilePage::Monitor);
    EXPECT_EQ(m_log, (RestoreLog{"Basic Setup.DiscardChanges", "Basic Setup.WriteRestoredValues",
                                 "Advanced Setup.WriteRestoredConfig", "Status.RewriteUserFaults",
                                 "host.ShowValues", "Advanced Setup.ApplyRestoredControllerStatus"}));
    EXPECT_EQ(m_sheet->GetActivePage(), m_pages->Page(LevelPage::AdvancedSetup));
    // The file held 3 and 252, but the device object ends with 0 and its complement 255, so the
    // mode from the file does not stay in force after a restore.
    EXPECT_EQ(kv::pallas::DeviceByte("Device Mode"), 0);
    EXPECT_EQ(kv::pallas::DeviceByte("Device InvMode"), 255);
}

// Here the user faults come right after Basic Setup, and Advanced Setup is the last page written.
// The 57 handed to Controller Setup is the LocalSP Units value from the restore file.
TEST_F(LevelDataFileLinkTest, TheControllerMonitorsRestoreWritesTheControllerBeforeAdvanced) {
    Restore(LevelDataFilePage::ControllerMonitor);
    EXPECT_EQ(m_log, (RestoreLog{"Basic Setup.DiscardChanges", "Basic Setup.WriteRestoredValues",
                                 "Status.RewriteUserFaults",
                                 "Controller Setup.WriteRestoredValues(57)",
                                 "Advanced Setup.WriteRestoredConfig", "host.ShowValues",
                                 "Advanced Setup.ApplyRestoredControllerStatus"}));
}

// The throw in the second step skips the remaining writes, so Advanced Setup's configuration and
// the user faults are absent from the log. The values are still shown, the controller status is
// still applied and the mode bytes still end at 0 and 255.
TEST_F(LevelDataFileLinkTest, AFailedBasicSetupWriteIsReportedAndThePageSetStillFollows) {
    m_failAt = "Basic Setup.WriteRestoredValues";
    Restore(LevelDataFilePage::Monitor);
    EXPECT_EQ(m_log, (RestoreLog{"Basic Setup.DiscardChanges", "Basic Setup.WriteRestoredValues",
                                 "host.ShowValues", "Advanced Setup.ApplyRestoredControllerStatus"}));
    // The first box is the question answered by the queued OK, the second is the failure.
    ASSERT_EQ(m_notifier.Boxes().size(), 2U);
    EXPECT_EQ(m_notifier.Boxes()[1].text, "Failure during download:\nTimeout");
    EXPECT_EQ(kv::pallas::DeviceByte("Device Mode"), 0);
    EXPECT_EQ(kv::pallas::DeviceByte("Device InvMode"), 255);
}

}  // namespace
}  // namespace kv::level38900::level_data_file_link_test
