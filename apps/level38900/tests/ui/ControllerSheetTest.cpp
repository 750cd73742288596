// The controller pages in Orlent 38900's main sheet with the controller page set, against the
// simulated transmitter: the page set, the refreshes the Monitor's mode change, Advanced Setup
// and the trend page's controller dialogs call, and the controller monitor's restore and Update
// Configured Data.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <utility>
#include <vector>

#include "ControllerLineFixture.h"
#include "LevelPageSheetFixture.h"
#include "controller/ControllerMonitorPage.h"
#include "controller/ControllerSetupPage.h"
#include "sheet/LevelPages.h"
#include "sheet/LevelSheet.h"
#include "sheet/LevelSheetLink.h"

namespace kv::level38900::controller_sheet_test {
namespace {

// The page with its own help command (the sheet's Help button goes by the sheet's topics).
class HelpControllerMonitorPage final : public ControllerMonitorPage {
public:
    using ControllerMonitorPage::ControllerMonitorPage;
    using ControllerMonitorPage::OnHelp;
};

class ControllerSheetTest : public test::ControllerLineTest {
protected:
    void Open() {
        ASSERT_NO_FATAL_FAILURE(StartController(0));
        m_pages = std::make_unique<LevelPages>();
        m_link = std::make_unique<LevelSheetLink>(*m_pages);
        m_monitor =
            new HelpControllerMonitorPage(*m_link, {[] { return 1; }, [this] { ++m_reads; }});
        m_setup = new ControllerSetupPage();
        m_pages->Install(LevelPage::ControllerMonitor, m_monitor);
        m_pages->Install(LevelPage::ControllerSetup, m_setup);
        kv::appkit::SheetOptions options;
        options.showHelp = [this](int topic) { m_helpTopics.push_back(topic); };
        m_sheet =
            std::make_unique<LevelSheet>("Orlent 38900 - ", *m_pages, *m_link, std::move(options));
        m_link->Attach(*m_sheet, m_modes);
        m_sheet->SetControllerFlag(1);
        m_sheet->Create();
        m_sheet->SetActivePage(m_setup);
        m_sheet->SetActivePage(m_monitor);
        ClearWire();
    }
    void TearDown() override {
        m_sheet.reset();
        m_link.reset();
        m_pages.reset();
        test::ControllerLineTest::TearDown();
    }
    QString SetupText(SetupEdit edit) const { return m_setup->Edit(edit).text(); }
    // The commands in order without the Controller Monitor's poll (3, 249, 2, 0): the poll runs
    // on its worker thread every few seconds of the clock and, on a slow machine, comes between
    // the requests of whatever the test does.
    std::vector<int> CommandsBesidesThePoll() {
        std::vector<int> commands = Commands();
        std::erase_if(commands, [](int command) {
            return command == 3 || command == 249 || command == 2 || command == 0;
        });
        return commands;
    }

    test::FixedModeFunctions m_modes;
    std::unique_ptr<LevelPages> m_pages;
    std::unique_ptr<LevelSheetLink> m_link;
    std::unique_ptr<LevelSheet> m_sheet;
    HelpControllerMonitorPage* m_monitor = nullptr;
    ControllerSetupPage* m_setup = nullptr;
    int m_reads = 0;
    std::vector<int> m_helpTopics;
};

TEST_F(ControllerSheetTest, TheControllerSetLeadsWithTheMonitorAndHasTheSetupThird) {
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(m_sheet->GetPage(0), m_monitor);
    EXPECT_EQ(m_sheet->GetPage(2), m_setup);
    EXPECT_TRUE(m_setup->HasWindow());
}

TEST_F(ControllerSheetTest, TheMonitorsSetUpGivesTheSheetTheProgramsIcon) {
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_TRUE(test::HasLevelProgramIcon(*m_sheet));
}

TEST_F(ControllerSheetTest, ThePagesHelpCommandOpensContext1AndTheSheetsHelpTopic127) {
    ASSERT_NO_FATAL_FAILURE(Open());
    m_monitor->OnHelp();
    EXPECT_EQ(m_helpTopics, std::vector<int>{1});
    m_helpTopics.clear();
    m_sheet->GetButton(kv::ui::PropertySheet::Button::Help)->click();
    EXPECT_EQ(m_helpTopics, std::vector<int>{127});
}

TEST_F(ControllerSheetTest, TheRefreshesOfTheOtherPagesReachTheControllerPages) {
    ASSERT_NO_FATAL_FAILURE(Open());
    // The Monitor's change to normal mode shows the setpoint again.
    SetLevelFloat("Local Setpoint", 61.25F);
    m_link->RefreshControllerSetpoint();
    EXPECT_EQ(m_monitor->Edit(ControllerEdit::Setpoint).text(), QStringLiteral("61.25"));
    // Advanced Setup's apply: the alarm values and lamps.
    SetLevelFloat("Upper Alarm", 12.5F);
    auto* alarms = m_pages->Find<ControllerAlarmRefreshHooks>(LevelPage::ControllerSetup);
    ASSERT_NE(alarms, nullptr);
    alarms->ShowAlarmValues();
    EXPECT_EQ(SetupText(SetupEdit::HighAlarm), QStringLiteral("12.50"));
    // The trend page's PID dialog: the monitor's group shows the device, Controller Setup takes
    // its texts.
    kv::pallas::SetDeviceNumber("Kd", 33);
    auto* monitorPages = m_pages->Find<LevelControllerPages>(LevelPage::ControllerMonitor);
    auto* setupPages = m_pages->Find<LevelControllerPages>(LevelPage::ControllerSetup);
    ASSERT_NE(monitorPages, nullptr);
    ASSERT_NE(setupPages, nullptr);
    monitorPages->CancelPid();
    setupPages->ShowPidTexts();
    EXPECT_EQ(m_monitor->Edit(ControllerEdit::Kd).text(), QStringLiteral("33"));
    EXPECT_EQ(SetupText(SetupEdit::Kd), QStringLiteral("33"));
    // Leaving setup mode refreshes Controller Setup through the sheet's link.
    SetLevelFloat("Lower SP", 2.5F);
    m_link->ControllerShowDeviceValues();
    EXPECT_EQ(SetupText(SetupEdit::LowerSp), QStringLiteral("2.50"));
    EXPECT_EQ(CommandsBesidesThePoll(), std::vector<int>{});
}

TEST_F(ControllerSheetTest, TheControllerMonitorsRestoreWritesTheControllerSettings) {
    ASSERT_NO_FATAL_FAILURE(Open());
    m_monitor->DataFile().RestoreDeviceData();
    const std::vector<int> commands = CommandsBesidesThePoll();
    const std::vector<int> controller = {183, 181, 185, 187, 189};
    EXPECT_NE(std::search(commands.begin(), commands.end(), controller.begin(), controller.end()),
              commands.end())
        << ::testing::PrintToString(commands) << ::testing::PrintToString(BoxTexts());
    EXPECT_FALSE(m_monitor->DataFile().Busy());
}

TEST_F(ControllerSheetTest, UpdateConfiguredDataReadsAndShowsTheControllerPages) {
    ASSERT_NO_FATAL_FAILURE(Open());
    SetLevelFloat("Upper SP", 80.0F);
    SetLevelFloat("Local Setpoint", 42.0F);
    m_notifier.QueueAnswer(IDYES);
    m_monitor->DataFile().UpdateConfiguredData();
    EXPECT_EQ(m_reads, 1);
    EXPECT_EQ(SetupText(SetupEdit::UpperSp), QStringLiteral("80.00"));
    EXPECT_EQ(m_monitor->Edit(ControllerEdit::Setpoint).text(), QStringLiteral("42.00"));
}

}  // namespace
}  // namespace kv::level38900::controller_sheet_test
