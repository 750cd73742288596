// The Status and Check pages in Orlent JVP's sheet, offscreen over the recording server: the
// lamps from the bound fault bytes, Clear Faults by the mode, the pages' Tools menus, the Check
// page's entry by access level, and pictures of both for people to look at.

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RecordingHartServer.h"
#include "Screenshots.h"
#include "check/Jvp1CheckPage.h"
#include "io/ProcessHartIO.h"
#include "kv/platform/Notifier.h"
#include "sheet/Jvp1ProgramPages.h"
#include "sheet/Jvp1Sheet.h"
#include "sheet/MainSheet.h"
#include "startup/Jvp1Globals.h"
#include "status/LampGridPage.h"
#include "ui/IndicatorLamp.h"

namespace kv::jvp::status_check_pages_test {
namespace {

// There is no SetUp: each test calls Open with the mode and access level it needs, and one test
// does so twice.
class Jvp1StatusCheckPagesTest : public ::testing::Test {
protected:
    void Open(std::uint8_t mode, int level) {
        ResetJvp1();
        m_server->AnswerCommands(true);
        // This pointer is process-wide, so TearDown sets it back to null before the next test. The
        // server is a fixture member and outlives its use by the sheet.
        kv::devframework::SetProcessHartIO(m_server.Get());
        Jvp1().launch.userLevel = level;
        Jvp1().sheetCaption = "Orlent JVP - ";
        *BoundBytes("Mode") = mode;
        *BoundBytes("FaultCode1") = 0x01;
        *BoundBytes("FaultCode2") = 0x80;
        SetBoundValue<std::uint8_t>("PresUnits", 6);
        // The texts have a fixed width, padded with spaces and without a terminator: 8 bytes for
        // the tag, 16 for the descriptor. The padding is kept, and the Check page shows the tag
        // with its two trailing spaces.
        std::memcpy(BoundBytes("Tag"), "FV-101  ", 8);
        std::memcpy(BoundBytes("Descriptor"), "FEED WATER VALVE", 16);
        SetBoundValue<std::uint32_t>("AssyNumber", 4711);
        const std::uint8_t date[3] = {14, 12, 126};
        std::memcpy(BoundBytes("Date"), date, sizeof date);
        SetBoundValue<float>("Pos", 42.3F);
        SetBoundValue<float>("Sig", 10.77F);
        SetBoundValue<float>("Pres", 31.25F);
        SetBoundValue<float>("Temp", 24.5F);
        m_pages = std::make_unique<Jvp1Pages>();
        // The real pages are installed before the sheet is created over them.
        InstallJvp1Pages(*m_pages);
        m_sheet = CreateJvp1Sheet(*m_pages, [this](int context) { m_helps.push_back(context); });
        ASSERT_NE(m_sheet, nullptr);
        m_sheet->resize(1000, 600);
        m_sheet->Create();
        m_sheet->show();
        m_pages->Routines()->AddPages();
        // Lets Qt handle the pending show and layout events before a test reads or draws the
        // sheet.
        QCoreApplication::processEvents();
    }
    // The sheet goes before the pages it was built over, and the server is detached only when both
    // are gone. Calling this twice does no harm to the pointers, as resetting an empty unique_ptr
    // does nothing; the Check test relies on that.
    void TearDown() override {
        m_sheet.reset();
        m_pages.reset();
        kv::devframework::SetProcessHartIO(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetJvp1();
    }
    void Shot(const char* name) {
        const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("jvp"));
        QDir().mkpath(dir);
        EXPECT_TRUE(kv::ui::test::Render(*m_sheet, 1.0)
                        .save(dir + QStringLiteral("/") + QString::fromUtf8(name)));
    }
    // Builds the active page's menu afresh and turns it into text: a separator becomes "-" and a
    // disabled item gets " (grey)". One comparison thus covers the items, their order and their
    // state.
    std::vector<std::string> ToolsItems() {
        QMenu menu;
        m_pages->BuildToolsMenu(m_sheet->GetActivePage(), menu);
        std::vector<std::string> items;
        for (QAction* action : menu.actions()) {
            items.push_back(action->isSeparator() ? std::string("-")
                                                  : action->text().toStdString() +
                                                        (action->isEnabled() ? "" : " (grey)"));
        }
        return items;
    }

    kv::platform::ScriptedNotifier m_notifier;
    KvComPtr<kv::launcher::test::RecordingHartServer> m_server =
        KvComPtr<kv::launcher::test::RecordingHartServer>::Adopt(
            new kv::launcher::test::RecordingHartServer());
    std::unique_ptr<Jvp1Pages> m_pages;
    // Declared after the pages, so it is also destroyed before them if the members go without a
    // TearDown.
    std::unique_ptr<kv::appkit::MainSheet> m_sheet;
    std::vector<int> m_helps;
};

TEST_F(Jvp1StatusCheckPagesTest, StatusShowsTheFaultsAndOffersClearFaultsInNormalMode) {
    Open(3, 9);
    auto* status = qobject_cast<kv::appkit::LampGridPage*>(m_pages->Page(Jvp1Page::Status));
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(m_sheet->SetActivePage(status));
    // Open sets one bit in each of the two fault bytes, so exactly two of the 23 lamps may be lit.
    for (std::size_t i = 0; i < 23; ++i) {
        SCOPED_TRACE(i);
        // Position Error (1) and Find Stops Failed (3).
        EXPECT_EQ(status->Lamp(i)->IsLit(), i == 1 || i == 3);
    }
    EXPECT_TRUE(status->ClearButton(0)->isEnabled());
    EXPECT_EQ(ToolsItems(),
              (std::vector<std::string>{"Report Setup", "Report", "-", "Detach Trend", "Help"}));
    Shot("jvp-status.png");
    // Drops the calls made while the sheet was opening, so that only those caused by the click are
    // counted.
    m_server->ClearCalls();
    status->ClearButton(0)->click();
    std::vector<std::string> commands;
    for (const std::string& call : m_server->CallTexts()) {
        // rfind with position 0 looks at the start of the text only, so this keeps the command
        // calls and skips other server calls. Their order is checked too: 138 goes out before 136.
        if (call.rfind("HartCmd(", 0) == 0) {
            commands.push_back(call);
        }
    }
    EXPECT_EQ(commands, (std::vector<std::string>{"HartCmd(138)", "HartCmd(136)"}));
}

// The level is 9 as in the test above, so the mode alone accounts for the disabled button.
TEST_F(Jvp1StatusCheckPagesTest, StatusEnteredInCalibrateModeLeavesClearFaultsOff) {
    Open(6, 9);
    auto* status = qobject_cast<kv::appkit::LampGridPage*>(m_pages->Page(Jvp1Page::Status));
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(m_sheet->SetActivePage(status));
    EXPECT_FALSE(status->ClearButton(0)->isEnabled());
}

TEST_F(Jvp1StatusCheckPagesTest, CheckShowsTheReadoutsAndTheEntryFollowsTheAccessLevel) {
    // One level on each side of the limit: entry is open from level 4, so 3 is refused and 9
    // allowed.
    for (const int level : {3, 9}) {
        SCOPED_TRACE(level);
        Open(6, level);
        auto* check = qobject_cast<Jvp1CheckPage*>(m_pages->Page(Jvp1Page::Check));
        ASSERT_NE(check, nullptr);
        // Switched on by hand for both levels, so that at level 3 it is the access level that
        // keeps the field disabled.
        m_pages->Hooks().check->EnableControls(true);
        ASSERT_TRUE(m_sheet->SetActivePage(check));
        auto* setIP = check->findChild<QLineEdit*>(QStringLiteral("setIP"));
        ASSERT_NE(setIP, nullptr);
        EXPECT_EQ(setIP->isEnabled(), level >= 4);
        // These are the values written in Open, each shown with its own number of decimals: 42.3
        // for the position and 31.25 for the pressure.
        EXPECT_EQ(check->findChild<QLineEdit*>(QStringLiteral("readout1090"))->text(), "42.3");
        EXPECT_EQ(check->findChild<QLineEdit*>(QStringLiteral("readout1018"))->text(), "31.25");
        EXPECT_EQ(check->findChild<QLineEdit*>(QStringLiteral("tag"))->text(), "FV-101  ");
        const std::string grey = level >= 4 ? "" : " (grey)";
        EXPECT_EQ(ToolsItems(), (std::vector<std::string>{"Set I/P" + grey, "UnSet I/P" + grey, "-",
                                                          "Report Setup", "Report", "-",
                                                          "Detach Trend", "Help"}));
        // Only the pass with the entry enabled is drawn.
        if (level >= 4) {
            Shot("jvp-check.png");
        }
        // Takes the first sheet down before Open builds the next one. After the last pass the
        // framework calls it once more, on pointers that are already empty.
        TearDown();
    }
}

}  // namespace
}  // namespace kv::jvp::status_check_pages_test
