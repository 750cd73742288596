// Orlent GLMX's device data file through the program's own file dialogs, offscreen: a name typed
// without an extension is saved as ".dp1"; the offline start opens on a chosen file's values in
// Manual mode with the Monitor's identity check applied to the file, and a cancelled dialog
// ends the program without a window; the Monitor's Save and Restore GLMX Data are connected.

#include <gtest/gtest.h>

#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "FileDialogScript.h"
#include "GlmxDataFileFixture.h"
#include "GlmxLineFixture.h"
#include "GlmxShots.h"
#include "StartupTestSupport.h"
#include "datafile/GlmxDataFile.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/GlmxMonitorPage.h"
#include "sheet/GlmxSheet.h"
#include "startup/GlmxGlobals.h"
#include "startup/GlmxProgram.h"
#include "startup/GlmxProgramPages.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::glmx::glmx_data_file_ui_test {
namespace {

// The Monitor's start runs on real timers.
constexpr int kWaitMs = 20000;

std::string Text(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

using kv::appkit::test::ChooseInDialog;

// A GLMX data file of the fixed values, with `deviceType` as the file's.
void WriteFixedFile(const std::filesystem::path& path, std::uint8_t deviceType) {
    test::SetFixedValues();
    SetBound<std::uint8_t>("DeviceType", deviceType);
    kv::appkit::WriteDumpHeaderTo(GlmxDataFileHeader(), path.string(), std::time(nullptr));
    WriteGlmxDataKeys(path);
    ResetGlmx();
}

// The program offline: its own pages and file dialog; the sheet is shown for `shown`.
class OfflineProgram final : public GlmxProgram {
public:
    std::function<void(GlmxSheet&)> shown;
    int modals = 0;

protected:
    void RunModal(GlmxSheet& sheet) override {
        ++modals;
        if (shown) {
            shown(sheet);
        }
    }
};

class GlmxDataFileUiTest : public kv::appkit::test::StartupTestBase<> {
protected:
    void SetUp() override { ResetGlmx(); }
    void TearDown() override { ResetGlmx(); }

    std::filesystem::path Folder() const { return m_scratch.Root() / "tanks"; }

    kv::ui::ScriptedModalRunner m_runner;
};

TEST_F(GlmxDataFileUiTest, ANameWithoutExtensionIsSavedAsDp1) {
    OfflineProgram program;
    std::filesystem::create_directories(Folder());
    // The program registers its settings; its offline start is cancelled.
    m_runner.QueueResult(QDialog::Rejected);
    ASSERT_EQ(program.Run(std::vector<std::string>{"orlent-glmx"}), 0);

    test::SetFixedValues();
    QString suffix;
    QStringList filters;
    ChooseInDialog(m_runner, Folder() / "tank12", &suffix, &filters);
    GlmxDataFileHooks hooks;
    hooks.chooser = kv::appkit::QtFileChooser(nullptr);

    EXPECT_TRUE(SaveDeviceDataFile(hooks));

    EXPECT_EQ(suffix.toStdString(), "dp1");
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_TRUE(filters.front().contains(QStringLiteral("*.dp1"))) << filters.front().toStdString();
    EXPECT_TRUE(std::filesystem::exists(Folder() / "tank12.dp1"));
    EXPECT_FALSE(std::filesystem::exists(Folder() / "tank12.dmp"));
    EXPECT_FALSE(std::filesystem::exists(Folder() / "tank12"));
    EXPECT_EQ(kv::platform::GetPrivateProfileString("TYPE", "Device", "", Folder() / "tank12.dp1"),
              kDataFileDevice);
    EXPECT_EQ(m_runner.Unexpected(), 0);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(GlmxDataFileUiTest, ACancelledOfflineStartShowsNoWindow) {
    OfflineProgram program;
    m_runner.QueueResult(QDialog::Rejected);
    EXPECT_EQ(program.Run(std::vector<std::string>{"orlent-glmx"}), 0);
    EXPECT_EQ(program.modals, 0);
    EXPECT_TRUE(Glmx().startAborted);
    ASSERT_EQ(m_runner.Records().size(), 1U);
    EXPECT_EQ(m_runner.Records()[0].objectName, "reportOpenDialog");
    EXPECT_TRUE(BoxTexts().empty());
}

struct OfflineCase {
    const char* name;
    std::uint8_t deviceType;
    bool accepted;  // the Monitor's identity check
};

class GlmxOfflineStartTest : public GlmxDataFileUiTest,
                             public ::testing::WithParamInterface<OfflineCase> {};

TEST_P(GlmxOfflineStartTest, TheSheetOpensOnTheFilesValuesInManual) {
    const OfflineCase& c = GetParam();
    std::filesystem::create_directories(Folder());
    const std::filesystem::path file = Folder() / "tank1.dp1";
    WriteFixedFile(file, c.deviceType);
    ChooseInDialog(m_runner, file);
    OfflineProgram program;
    int modeWhenShown = -1;
    program.shown = [&](GlmxSheet& sheet) {
        modeWhenShown = *BoundBytes("Mode");
        sheet.resize(820, 560);
        sheet.show();
        sheet.Create();
        auto* monitor = dynamic_cast<GlmxMonitorPage*>(sheet.GetPage(0));
        ASSERT_NE(monitor, nullptr);
        if (!c.accepted) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !BoxTexts().empty(); }, kWaitMs));
            return;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.ModeText()->text() == "Manual"; }, kWaitMs));
        EXPECT_EQ(monitor->findChild<QLineEdit*>(QStringLiteral("tag"))->text(), "TANK 1");
        EXPECT_EQ(monitor->findChild<QLineEdit*>(QStringLiteral("descriptor"))->text(),
                  "TANK 1 LEVEL");
        EXPECT_GE(sheet.findChild<QTabWidget*>()->count(), 8);
        // The offline poll shows the file's readings.
        auto* level = monitor->findChild<QLineEdit*>(QStringLiteral("level"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !level->text().isEmpty(); }, kWaitMs));
        EXPECT_EQ(level->text(), "7.25");
        test::GlmxSaveShot(sheet, QStringLiteral("glmx-offline-start.png"));
        monitor->Model().StopPolling();
    };

    EXPECT_EQ(program.Run(std::vector<std::string>{"orlent-glmx"}), 0);

    EXPECT_FALSE(Glmx().startAborted);
    EXPECT_EQ(program.modals, 1);
    EXPECT_EQ(modeWhenShown, kManualMode);
    EXPECT_EQ(BoxTexts(),
              c.accepted ? std::vector<std::string>{} : std::vector<std::string>{Text("sHC401")});
    EXPECT_EQ(m_runner.Unexpected(), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, GlmxOfflineStartTest,
                         ::testing::Values(OfflineCase{"AGlmxFile", kGlmxDeviceType, true},
                                           OfflineCase{"AnotherDevicesFile", 99, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The Monitor's Save GLMX Data on the simulated transmitter: its question, the dialog, the file
// with the transmitter's values; Restore GLMX Data asks before it opens a dialog.
class GlmxMonitorDataFileTest : public test::GlmxLineTest {
protected:
    void SetUp() override { ResetGlmx(); }
    void TearDown() override { ResetGlmx(); }

    kv::ui::ScriptedModalRunner m_runner;
};

TEST_F(GlmxMonitorDataFileTest, SaveAndRestoreGlmxDataAreConnected) {
    ASSERT_NO_FATAL_FAILURE(StartLine());
    const std::filesystem::path file = m_scratch.Root() / "saved.dp1";
    RunProgram([&](IKVHartIO&) {
        GlmxProgramPages pages;
        GlmxSheet sheet(QStringLiteral("Orlent GLMX - "), pages);
        sheet.Create();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return sheet.ModeText()->text() == "Operating"; }, kWaitMs));
        m_notifier.QueueAnswer(IDOK);
        ChooseInDialog(m_runner, file);
        pages.Monitor()->RunCommand(kCmdSaveGlmxData);
        // The simulated transmitter's tag, "GLMX" and its padding.
        EXPECT_EQ(Glmx().parameters.Text("Tag"), "GLMX    ");
        EXPECT_EQ(kv::platform::GetPrivateProfileString("DATA", "Tag", "", file), "GLMX");
        EXPECT_EQ(kv::platform::GetPrivateProfileString("TYPE", "Device", "", file), "LEV1.0");

        m_notifier.QueueAnswer(IDCANCEL);
        pages.Monitor()->RunCommand(kCmdRestoreGlmxData);
        pages.Monitor()->Model().StopPolling();
    });
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Text("sCL102"), Text("sCL103")}));
    // One dialog: the save's; the cancelled restore opened none.
    EXPECT_EQ(m_runner.Records().size(), 1U);
    EXPECT_EQ(m_runner.Unexpected(), 0);
}

// Restore GLMX Data in Manual mode through the program's own pages: a saved file whose tag was
// changed goes back into the transmitter between Configuration and Calibration mode, which ends
// in Manual again.
TEST_F(GlmxMonitorDataFileTest, RestoreGlmxDataWritesThroughTheProgramsPages) {
    kv::hartsim::GlmxOptions options;
    options.mode = kManualMode;
    ASSERT_NO_FATAL_FAILURE(StartLine(options));
    const std::filesystem::path file = m_scratch.Root() / "restore.dp1";
    RunProgram([&](IKVHartIO& server) {
        GlmxProgramPages pages;
        GlmxSheet sheet(QStringLiteral("Orlent GLMX - "), pages);
        sheet.Create();
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.ModeText()->text() == "Manual"; }, kWaitMs));
        m_notifier.QueueAnswer(IDOK);
        ChooseInDialog(m_runner, file);
        pages.Monitor()->RunCommand(kCmdSaveGlmxData);
        ASSERT_TRUE(kv::platform::WritePrivateProfileString("DATA", "Tag", "RESTORED", file));
        ClearWire();

        m_notifier.QueueAnswer(IDOK);
        ChooseInDialog(m_runner, file);
        pages.Monitor()->RunCommand(kCmdRestoreGlmxData);
        pages.Monitor()->Model().StopPolling();

        const std::vector<int> commands = Commands();
        for (const int command : {160, 165, 18, 163, 167, 156}) {
            EXPECT_NE(std::find(commands.begin(), commands.end(), command), commands.end())
                << command;
        }
        EXPECT_EQ(Glmx().parameters.Text("Tag").substr(0, 8), "RESTORED");
        m_line.EditDevice(0, [](kv::hartsim::SimDevice& device) {
            EXPECT_EQ(device.State().tag.substr(0, 8), "RESTORED");
        });
        // Back in Manual once the last mode command has taken effect.
        kv::platform::Sleep(std::chrono::milliseconds{1000});
        CmdCtrlBlock block(1, 0);
        ASSERT_EQ(server.HartCmd(160, &block), S_OK);
        EXPECT_EQ(Bound<std::uint8_t>("Mode"), kManualMode);
    });
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Text("sCL102"), Text("sCL103")}));
    EXPECT_EQ(m_runner.Unexpected(), 0);
}

}  // namespace
}  // namespace kv::glmx::glmx_data_file_ui_test
