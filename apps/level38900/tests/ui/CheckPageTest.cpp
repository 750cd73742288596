// Orlent 38900's Check page in the running sheet through the real server on the simulated line:
// the read-outs after a poll (screenshot), the poll of 221, 220 and 152 only while the page is
// active, and its Tools menu.

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <memory>

#include "LevelLineFixture.h"
#include "Screenshots.h"
#include "check/CL1Check.h"
#include "monitor/LevelMonitorPage.h"
#include "settings/ProductSettings.h"
#include "sheet/LevelPages.h"
#include "sheet/LevelSheet.h"
#include "sheet/LevelSheetLink.h"

namespace kv::level38900::check_page_test {
namespace {

constexpr int kCheckWaitMs = 60000;

class CheckPageTest : public test::LevelLineTest {
protected:
    void OpenSheet() {
        ASSERT_NO_FATAL_FAILURE(StartLevel({}, false));
        kv::devframework::SetSettingsPath(m_folder.Path() / "data" / "KVSettings.ini");
        m_pages = std::make_unique<LevelPages>();
        m_link = std::make_unique<LevelSheetLink>(*m_pages);
        m_monitor = new LevelMonitorPage(*m_link);
        m_pages->Install(LevelPage::Monitor, m_monitor);
        InstallLevelCheckPage(*m_pages);
        m_check = dynamic_cast<CL1Check*>(m_pages->Page(LevelPage::Check));
        ASSERT_NE(m_check, nullptr);
        m_sheet = std::make_unique<LevelSheet>("Orlent 38900 - ", *m_pages, *m_link,
                                               kv::appkit::SheetOptions{});
        m_link->Attach(*m_sheet, m_monitor->Model());
        m_sheet->resize(820, 620);
        m_sheet->show();
        m_sheet->Create();
    }
    void TearDown() override {
        // Ended as the program ends it: the pages go down (the check's pass is stopped) before
        // any widget is destroyed, so the pass is not waited for inside the widgets' teardown.
        if (m_sheet != nullptr) {
            m_sheet->done(QDialog::Rejected);
        }
        m_sheet.reset();
        m_link.reset();
        m_pages.reset();
        kv::devframework::SetSettingsPath({});
        test::LevelLineTest::TearDown();
    }
    int CountOf(int command) {
        const std::vector<int> commands = Commands();
        return static_cast<int>(std::count(commands.begin(), commands.end(), command));
    }
    QString Text(int control) const {
        const auto* edit = qobject_cast<QLineEdit*>(m_check->Control(control));
        return edit != nullptr ? edit->text() : QStringLiteral("<none>");
    }

    std::unique_ptr<LevelPages> m_pages;
    std::unique_ptr<LevelSheetLink> m_link;
    std::unique_ptr<LevelSheet> m_sheet;
    LevelMonitorPage* m_monitor = nullptr;
    CL1Check* m_check = nullptr;
};

TEST_F(CheckPageTest, ShowsTheReadoutsAndPollsOnlyWhileActive) {
    ASSERT_NO_FATAL_FAILURE(OpenSheet());
    ClearWire();
    m_sheet->SetActivePage(m_check);
    ASSERT_TRUE(QTest::qWaitFor([this] { return CountOf(152) >= 1; }, kCheckWaitMs));
    const std::vector<int> commands = Commands();
    const auto first = std::find(commands.begin(), commands.end(), 221);
    ASSERT_NE(first, commands.end());
    ASSERT_GE(std::distance(first, commands.end()), 3);
    EXPECT_EQ(*(first + 1), 220);
    EXPECT_EQ(*(first + 2), 152);
    // The simulated transmitter's terminal voltage is 24.00 V (2400) and its main temperature
    // about 31 DegC.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Text(1135) == "24 V"; }, kCheckWaitMs));
    EXPECT_TRUE(Text(1107).endsWith(" DegC")) << Text(1107).toStdString();
    EXPECT_NE(Text(1107), "0 DegC");
    EXPECT_FALSE(Text(1106).isEmpty());
    EXPECT_FALSE(Text(5052).isEmpty());
    EXPECT_FALSE(m_check->findChild<QGroupBox*>(QStringLiteral("checkRawData"))->isVisible());
    EXPECT_FALSE(Text(1083).isEmpty()) << "the hidden raw values are kept up to date";
    const QString folder = kv::ui::test::ArtifactsDir(QStringLiteral("level38900"));
    QDir().mkpath(folder);
    kv::ui::test::Render(*m_sheet, 1.0).save(folder + QStringLiteral("/q65-check.png"));

    // Another page: the worker stops; the Monitor's own poll goes on without the Check list.
    m_sheet->SetActivePage(m_monitor);
    ClearWire();
    ASSERT_TRUE(QTest::qWaitFor([this] { return CountOf(249) >= 2; }, kCheckWaitMs));
    EXPECT_LE(CountOf(221), 1) << "at most a pass already running when the page was left";

    // Back on the page: the poll starts again.
    m_sheet->SetActivePage(m_check);
    ClearWire();
    EXPECT_TRUE(QTest::qWaitFor([this] { return CountOf(221) >= 2; }, kCheckWaitMs));
}

TEST_F(CheckPageTest, ToolsMenuHasTheReportsTrendAndHelp) {
    ASSERT_NO_FATAL_FAILURE(OpenSheet());
    m_sheet->SetActivePage(m_check);
    m_sheet->RebuildToolsMenu();
    QStringList texts;
    for (const QAction* action : m_sheet->ToolsMenu()->actions()) {
        texts << action->text();
    }
    EXPECT_EQ(texts, (QStringList{"Report Setup", "Report", "", "Detach Trend", "Help"}));
}

}  // namespace
}  // namespace kv::level38900::check_page_test
