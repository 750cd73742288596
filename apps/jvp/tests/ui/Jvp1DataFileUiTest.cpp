// Orlent JVP's device data file through the program's own file dialogs, offscreen: a name typed
// without an extension is saved as ".dp1"; the offline start opens the sheet on a chosen file's
// values in Manual mode, and a cancelled dialog ends the program without a window; the
// Monitor's Save JVP Data and Restore JVP Data reach the file and the positioner.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FileDialogScript.h"
#include "Jvp1DataFileFixture.h"
#include "RecordingHartServer.h"
#include "Screenshots.h"
#include "StartupTestSupport.h"
#include "datafile/Jvp1DataFile.h"
#include "dialogs/Jvp1ModeChoices.h"
#include "io/ProcessHartIO.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "kv/platform/TestClocks.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/Jvp1MonitorMenu.h"
#include "monitor/Jvp1MonitorPage.h"
#include "sheet/Jvp1ProgramPages.h"
#include "sheet/Jvp1Sheet.h"
#include "sheet/MainSheet.h"
#include "startup/Jvp1Globals.h"
#include "startup/Jvp1Program.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::jvp::jvp1_data_file_ui_test {
namespace {

std::string Text(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

using kv::appkit::test::ChooseInDialog;

// A JVP data file of the fixed values.
void WriteFixedFile(const std::filesystem::path& path) {
    test::SetFixedValues();
    kv::appkit::WriteDumpHeaderTo(Jvp1DataFileHeader(), path.string(), std::time(nullptr));
    WriteJvp1DataKeys(path);
    ResetJvp1();
}

class Jvp1DataFileUiTest : public kv::appkit::test::StartupTestBase<> {
protected:
    void SetUp() override { ResetJvp1(); }
    void TearDown() override { ResetJvp1(); }

    std::filesystem::path Folder() const { return m_scratch.Root() / "valves"; }
    // The program once offline with its start cancelled: its settings are registered.
    void RegisterProgram() {
        Jvp1Program program;
        m_runner.QueueResult(QDialog::Rejected);
        ASSERT_EQ(program.Run(std::vector<std::string>{"orlent-jvp"}), 0);
        ResetJvp1();
    }

    kv::ui::ScriptedModalRunner m_runner;
};

TEST_F(Jvp1DataFileUiTest, ANameWithoutExtensionIsSavedAsDp1) {
    ASSERT_NO_FATAL_FAILURE(RegisterProgram());
    std::filesystem::create_directories(Folder());
    test::SetFixedValues();
    QString suffix;
    QStringList filters;
    ChooseInDialog(m_runner, Folder() / "valve12", &suffix, &filters);
    Jvp1DataFileHooks hooks;
    hooks.chooser = kv::appkit::QtFileChooser(nullptr);

    EXPECT_TRUE(SaveDeviceDataFile(hooks));

    EXPECT_EQ(suffix.toStdString(), "dp1");
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_TRUE(filters.front().contains(QStringLiteral("*.dp1"))) << filters.front().toStdString();
    EXPECT_TRUE(std::filesystem::exists(Folder() / "valve12.dp1"));
    EXPECT_FALSE(std::filesystem::exists(Folder() / "valve12.dmp"));
    EXPECT_FALSE(std::filesystem::exists(Folder() / "valve12"));
    EXPECT_EQ(kv::platform::GetPrivateProfileString("TYPE", "Device", "", Folder() / "valve12.dp1"),
              kDataFileDevice);
    EXPECT_EQ(m_runner.Unexpected(), 0);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(Jvp1DataFileUiTest, ACancelledOfflineStartShowsNoWindow) {
    Jvp1Program program;
    m_runner.QueueResult(QDialog::Rejected);
    EXPECT_EQ(program.Run(std::vector<std::string>{"orlent-jvp"}), 0);
    EXPECT_TRUE(Jvp1().startAborted);
    // Only the file dialog was shown: no sheet.
    ASSERT_EQ(m_runner.Records().size(), 1U);
    EXPECT_EQ(m_runner.Records()[0].objectName, "reportOpenDialog");
    EXPECT_TRUE(BoxTexts().empty());
}

// The offline start with a JVP file (after one of another kind, refused with sAP9): the sheet
// opens on the file's values in Manual mode.
TEST_F(Jvp1DataFileUiTest, AnOfflineStartOpensOnTheFilesValuesInManual) {
    std::filesystem::create_directories(Folder());
    const std::filesystem::path file = Folder() / "fv101.dp1";
    WriteFixedFile(file);
    const std::filesystem::path other = Folder() / "other.dp1";
    test::WriteTextFile(other, "[TYPE]\nDevice=LEV1.0\n[DATA]\nTag=\"TANK\"\n");
    ChooseInDialog(m_runner, other);
    ChooseInDialog(m_runner, file);
    int modeWhenShown = -1;
    std::string tagShown;
    m_runner.QueueResult(QDialog::Rejected, [&](QDialog& dialog) {
        modeWhenShown = *BoundBytes("Mode");
        auto& sheet = dynamic_cast<kv::appkit::MainSheet&>(dialog);
        sheet.resize(860, 700);
        sheet.show();
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
        QWidget* monitor = sheet.GetPage(0);
        ASSERT_NE(monitor, nullptr);
        auto* tag = monitor->findChild<QLineEdit*>(QStringLiteral("tag"));
        ASSERT_NE(tag, nullptr);
        tagShown = tag->text().toStdString();
        const QString shots = kv::ui::test::ShotsDir();
        EXPECT_TRUE(kv::ui::test::Render(sheet, 1.0)
                        .save(shots + QStringLiteral("/jvp-offline-start-file.png")));
    });

    Jvp1Program program;
    EXPECT_EQ(program.Run(std::vector<std::string>{"orlent-jvp"}), 0);

    EXPECT_FALSE(Jvp1().startAborted);
    EXPECT_EQ(modeWhenShown, kModeManual);
    EXPECT_EQ(tagShown, "FV-101");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Text("sAP9")});
    EXPECT_EQ(m_runner.Unexpected(), 0);
}

// The Monitor's menu commands over the program's own data-file services: Save JVP Data asks
// sAP1 and writes the chosen file; Restore JVP Data asks sHC303 and sAP3, loads the chosen file
// and writes it to the positioner (a recording server that answers every command).
class Jvp1MonitorDataFileTest : public Jvp1DataFileUiTest {
protected:
    void SetUp() override {
        Jvp1DataFileUiTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(RegisterProgram());
        // The restore's pauses pass at once; the recording server answers without a line (the
        // program's own server, which waits for its thread, has gone with its run above).
        m_clock.SetFactor(1e5);
        std::filesystem::create_directories(Folder());
        m_server->AnswerCommands(true);
        kv::devframework::SetProcessHartIO(m_server.Get());
        Jvp1Globals& g = Jvp1();
        g.frameworkGlobals.Offline = 1;
        g.launch.userLevel = 9;
        test::SetFixedValues();
        m_pages = std::make_unique<Loaded>();
        InstallJvp1MonitorPage(*m_pages);
        InstallJvp1Pages(*m_pages);
        m_sheet = CreateJvp1Sheet(*m_pages, [](int) {});
        ASSERT_NE(m_sheet, nullptr);
        m_page = dynamic_cast<Jvp1MonitorPage*>(m_pages->Page(Jvp1Page::Monitor));
        ASSERT_NE(m_page, nullptr);
    }
    void TearDown() override {
        m_sheet.reset();
        m_pages.reset();
        kv::devframework::SetProcessHartIO(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Jvp1DataFileUiTest::TearDown();
    }
    std::vector<std::string> HartCommands() const {
        std::vector<std::string> commands;
        for (const std::string& call : m_server->CallTexts()) {
            if (call.rfind("HartCmd(", 0) == 0) {
                commands.push_back(call);
            }
        }
        return commands;
    }

    // The offline start's file is already loaded.
    class Loaded final : public Jvp1Pages {
    public:
        std::optional<bool> LoadDeviceDataFile() override { return true; }
    };

    kv::platform::FastTimeSource m_clock{1.0};
    kv::platform::ScopedTimeSource m_clockInForce{m_clock};
    KvComPtr<kv::launcher::test::RecordingHartServer> m_server =
        KvComPtr<kv::launcher::test::RecordingHartServer>::Adopt(
            new kv::launcher::test::RecordingHartServer());
    std::unique_ptr<Loaded> m_pages;
    std::unique_ptr<kv::appkit::MainSheet> m_sheet;
    Jvp1MonitorPage* m_page = nullptr;
};

TEST_F(Jvp1MonitorDataFileTest, SaveJvpDataWritesTheChosenFile) {
    m_notifier.QueueAnswer(IDOK);
    ChooseInDialog(m_runner, Folder() / "saved");
    m_page->OnCommand(kIdSaveJvpData);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Text("sAP1")});
    EXPECT_EQ(kv::platform::GetPrivateProfileString("DATA", "Tag", "", Folder() / "saved.dp1"),
              "FV-101");
    EXPECT_EQ(m_runner.Unexpected(), 0);
}

// Online the device is read first, in the report's order, then the file is written.
TEST_F(Jvp1MonitorDataFileTest, SaveJvpDataOnlineReadsTheDeviceFirst) {
    Jvp1().frameworkGlobals.Offline = 0;
    m_server->ClearCalls();
    m_notifier.QueueAnswer(IDOK);
    ChooseInDialog(m_runner, Folder() / "online");
    m_page->OnCommand(kIdSaveJvpData);
    std::vector<std::string> reads;
    for (const int command : {0,   2,   3,   12,  13,  16,  136, 249, 137, 139, 210, 211, 212,
                              213, 216, 217, 191, 192, 193, 194, 221, 214, 218, 219, 220, 141}) {
        reads.push_back("HartCmd(" + std::to_string(command) + ")");
    }
    EXPECT_EQ(HartCommands(), reads);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Text("sAP1")});
    EXPECT_TRUE(std::filesystem::is_regular_file(Folder() / "online.dp1"));
    EXPECT_EQ(m_runner.Unexpected(), 0);
}

// A server call that fails in the middle of the reads: they end there, the failure is shown
// after the question, no file dialog comes and no file is written.
TEST_F(Jvp1MonitorDataFileTest, SaveJvpDataWhoseReadsFailShowsTheFailureAndWritesNoFile) {
    Jvp1().frameworkGlobals.Offline = 0;
    m_server->ClearCalls();
    for (int i = 0; i < 5; ++i) {
        m_server->QueueResult("HartCmd", S_OK);  // 0, 2, 3, 12, 13
    }
    m_server->QueueResult("HartCmd", E_FAIL);  // 16
    m_notifier.QueueAnswer(IDOK);
    const std::size_t dialogsBefore = m_runner.Records().size();

    m_page->OnCommand(kIdSaveJvpData);

    EXPECT_EQ(HartCommands(),
              (std::vector<std::string>{"HartCmd(0)", "HartCmd(2)", "HartCmd(3)", "HartCmd(12)",
                                        "HartCmd(13)", "HartCmd(16)"}));
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 2U);
    EXPECT_EQ(boxes[0], Text("sAP1"));
    EXPECT_NE(boxes[1].find("HartCmd"), std::string::npos) << boxes[1];
    EXPECT_EQ(m_runner.Records().size(), dialogsBefore) << "no file dialog";
    EXPECT_TRUE(std::filesystem::is_empty(Folder()));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor is back";
}

TEST_F(Jvp1MonitorDataFileTest, RestoreJvpDataLoadsAndWritesTheFile) {
    // A whole file of the fixed values with its own tag and tight shutoff.
    const std::filesystem::path file = Folder() / "restore.dp1";
    test::WriteTextFile(file, "[TYPE]\nDevice=JVP1.0\n[DATA]\n");
    WriteJvp1DeviceData(file.string());
    ASSERT_TRUE(kv::platform::WritePrivateProfileString("DATA", "Tag", "\"RESTORED\"", file));
    ASSERT_TRUE(kv::platform::WritePrivateProfileString("DATA", "TSValue", "2.5", file));
    m_notifier.QueueAnswer(IDOK);
    m_notifier.QueueAnswer(IDOK);
    ChooseInDialog(m_runner, file);
    m_server->ClearCalls();

    m_page->OnCommand(kIdRestoreJvpData);

    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Text("sHC303"), Text("sAP3")}));
    EXPECT_EQ(Jvp1().parameters.Text("Tag"), "RESTORED");
    EXPECT_EQ(BoundValue<float>("TightShutoff"), 2.5F);
    const std::vector<std::string> commands = HartCommands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front(), "HartCmd(249)");
    EXPECT_NE(std::find(commands.begin(), commands.end(), "HartCmd(165)"), commands.end());
    EXPECT_NE(std::find(commands.begin(), commands.end(), "HartCmd(174)"), commands.end());
    EXPECT_EQ(m_runner.Unexpected(), 0);
}

TEST_F(Jvp1MonitorDataFileTest, RestoreJvpDataCancelledAtTheQuestionSendsNothing) {
    m_notifier.QueueAnswer(IDCANCEL);
    m_server->ClearCalls();
    m_page->OnCommand(kIdRestoreJvpData);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Text("sHC303")});
    EXPECT_TRUE(HartCommands().empty());
    EXPECT_EQ(m_runner.Records().size(), 1U);  // the registration's dialog only
}

}  // namespace
}  // namespace kv::jvp::jvp1_data_file_ui_test
