// Orlent 38900's Status page in the running sheet through the real server on the simulated line
// (faults raised in the simulator): the active view and the Failsafe tab (screenshots), the poll
// of command 136 only while the page is active; and the offline start's device data file.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <memory>

#include "LevelLineFixture.h"
#include "Screenshots.h"
#include "monitor/LevelMonitorPage.h"
#include "settings/ProductSettings.h"
#include "sheet/LevelPages.h"
#include "sheet/LevelSheet.h"
#include "sheet/LevelSheetLink.h"
#include "startup/LevelProgram.h"
#include "status/CL1Faults.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::level38900::level_status_page_test {
namespace {

constexpr int kStatusWaitMs = 60000;

class LevelStatusPageTest : public test::LevelLineTest {
protected:
    void OpenSheet(kv::hartsim::Level38900Options options, bool offline = false) {
        ASSERT_NO_FATAL_FAILURE(StartLevel(options, offline));
        kv::devframework::SetSettingsPath(m_folder.Path() / "data" / "KVSettings.ini");
        m_pages = std::make_unique<LevelPages>();
        m_link = std::make_unique<LevelSheetLink>(*m_pages);
        m_monitor = new LevelMonitorPage(*m_link);
        m_pages->Install(LevelPage::Monitor, m_monitor);
        m_status = new CL1Faults({});
        m_pages->Install(LevelPage::Status, m_status);
        kv::appkit::SheetOptions sheetOptions;
        sheetOptions.isOffline = [offline] { return offline; };
        m_sheet = std::make_unique<LevelSheet>("Orlent 38900 - ", *m_pages, *m_link,
                                               std::move(sheetOptions));
        m_link->Attach(*m_sheet, m_monitor->Model());
    }
    void ShowSheet() {
        m_sheet->resize(820, 620);
        m_sheet->show();
        m_sheet->Create();
    }
    void TearDown() override {
        m_sheet.reset();
        m_link.reset();
        m_pages.reset();
        kv::devframework::SetSettingsPath({});
        test::LevelLineTest::TearDown();
    }
    void Shot(const char* name) {
        const QString folder = kv::ui::test::ArtifactsDir(QStringLiteral("level38900"));
        QDir().mkpath(folder);
        kv::ui::test::Render(*m_sheet, 1.0).save(folder + QStringLiteral("/") + name);
    }
    int CountOf(int command) {
        const std::vector<int> commands = Commands();
        return static_cast<int>(std::count(commands.begin(), commands.end(), command));
    }
    QLabel* Label(const QString& name) { return m_status->findChild<QLabel*>(name); }
    // The row label showing `text`; null when no row shows it.
    QLabel* RowLabel(const QString& text) {
        for (int r = 0; r < kFaultRows; ++r) {
            QLabel* label = Label(QStringLiteral("faultLabel%1").arg(r));
            if (label != nullptr && label->text() == text) {
                return label;
            }
        }
        return nullptr;
    }

    std::unique_ptr<LevelPages> m_pages;
    std::unique_ptr<LevelSheetLink> m_link;
    LevelMonitorPage* m_monitor = nullptr;
    CL1Faults* m_status = nullptr;
    std::unique_ptr<LevelSheet> m_sheet;
};

TEST_F(LevelStatusPageTest, ShowsTheActiveFaultsAndPollsOnlyWhileActive) {
    kv::hartsim::Level38900Options options;
    options.faults = {3, 19, 44, 63};
    ASSERT_NO_FATAL_FAILURE(OpenSheet(options));
    ShowSheet();
    ClearWire();
    m_sheet->SetActivePage(m_status);
    ASSERT_TRUE(QTest::qWaitFor([this] { return CountOf(136) >= 1; }, kStatusWaitMs));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return Label(QStringLiteral("faultLabel0"))->text() == "Level Sensor Disconnected (3)"; },
        kStatusWaitMs));
    EXPECT_EQ(m_status->SelectedTab(), 0);
    QLabel* fault44 = RowLabel(QStringLiteral("Current Sensor Fault (44)"));
    ASSERT_NE(fault44, nullptr);
    EXPECT_TRUE(fault44->isVisible());
    QLabel* fault63 = RowLabel(QStringLiteral("Position out of Range (63)"));
    ASSERT_NE(fault63, nullptr) << "its row is taken";
    EXPECT_FALSE(fault63->isVisible()) << "fault 63 without SIL";
    EXPECT_EQ(Label(QStringLiteral("faultHeader1"))->text(), "HIS");
    EXPECT_FALSE(Label(QStringLiteral("faultHeader2"))->isVisible());
    Shot("level-status-active.png");

    m_status->findChild<QTabBar*>(QStringLiteral("faultTabs"))->setCurrentIndex(4);
    EXPECT_EQ(m_status->SelectedTab(), 4);
    EXPECT_EQ(Label(QStringLiteral("faultLabel0"))->text(), "Level Sensor Disconnected");
    EXPECT_EQ(Label(QStringLiteral("faultLabel11"))->text(), "Current Sensor Fault");
    Shot("level-status-failsafe.png");

    // Another page: the worker stops; the Monitor's own poll goes on without 136.
    m_sheet->SetActivePage(m_monitor);
    const int pollsBefore = CountOf(136);
    ClearWire();
    ASSERT_TRUE(QTest::qWaitFor([this] { return CountOf(249) >= 2; }, kStatusWaitMs));
    EXPECT_LE(CountOf(136), 1) << "at most a pass already running when the page was left";
    EXPECT_GE(pollsBefore, 1);

    // Back on the page, the poll comes back and keeps going (two passes, 136 each).
    ClearWire();
    m_sheet->SetActivePage(m_status);
    EXPECT_TRUE(QTest::qWaitFor([this] { return CountOf(136) >= 2; }, 2 * kStatusWaitMs))
        << "the poll runs again after the page was left";
}

TEST_F(LevelStatusPageTest, ToolsMenuGreysResetInSetupMode) {
    ASSERT_NO_FATAL_FAILURE(OpenSheet({}));
    ShowSheet();
    m_sheet->SetActivePage(m_status);
    const auto entries = [this] {
        m_sheet->RebuildToolsMenu();
        QStringList texts;
        for (const QAction* action : m_sheet->ToolsMenu()->actions()) {
            texts << action->text() + (action->isEnabled() ? QString() : QStringLiteral("-"));
        }
        return texts;
    };
    ASSERT_TRUE(QTest::qWaitFor([] { return kv::pallas::DeviceByte("Device Mode") == 3; },
                                kStatusWaitMs));
    EXPECT_EQ(entries(), (QStringList{"Reset", "", "Report Setup", "Report", "", "Detach Trend",
                                      "Help"}));
    // The Monitor's poll reads the device's setup mode.
    m_line.EditDevice(0, [this](kv::hartsim::SimDevice&) { m_level->SetModeLocally(0); });
    ASSERT_TRUE(QTest::qWaitFor([] { return kv::pallas::DeviceByte("Device Mode") == 0; },
                                kStatusWaitMs));
    EXPECT_EQ(entries().front(), QStringLiteral("Reset-"));
}

TEST_F(LevelStatusPageTest, OfflineStartEndsWhenTheFileDialogIsCancelled) {
    kv::ui::ScriptedModalRunner runner;
    runner.QueueResult(QDialog::Rejected);
    ASSERT_NO_FATAL_FAILURE(OpenSheet({}, true));
    EXPECT_TRUE(m_sheet->OfflineLoadFailed());
    EXPECT_FALSE(m_sheet->isVisible());
    EXPECT_EQ(runner.Records().size(), 1U);
}

TEST_F(LevelStatusPageTest, OfflineStartWithAControllerFileStartsInTheControllerPageSet) {
    const std::string path = (m_folder.Path() / "controller.dp1").string();
    std::ofstream(path, std::ios::binary) << "SWRev = 4\r\ncontroller status = 1\r\n";
    kv::ui::ScriptedModalRunner runner;
    runner.QueueResult(QDialog::Accepted, [path](QDialog& dialog) {
        static_cast<QFileDialog&>(dialog).selectFile(QString::fromStdString(path));
    });
    ASSERT_NO_FATAL_FAILURE(OpenSheet({}, true));
    ASSERT_FALSE(m_sheet->OfflineLoadFailed());
    LevelProgram startup;
    EXPECT_EQ(startup.ControllerFlag(), 1);
    m_sheet->SetControllerFlag(startup.ControllerFlag());
    ShowSheet();
    bool controllerMonitor = false;
    for (int i = 0; i < m_sheet->GetPageCount(); ++i) {
        LevelPage which = LevelPage::Monitor;
        controllerMonitor |= m_pages->Which(m_sheet->GetPage(i), which) &&
                             which == LevelPage::ControllerMonitor;
    }
    EXPECT_TRUE(controllerMonitor);
}

}  // namespace
}  // namespace kv::level38900::level_status_page_test
