#include "sheet/LevelSheet.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTabWidget>
#include <vector>

#include "Screenshots.h"
#include "ui/PropertyPage.h"

namespace kv::level38900::level_sheet_test {
namespace {

std::vector<QString> LevelTabCaptions(const LevelSheet& sheet) {
    std::vector<QString> captions;
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
        captions.push_back(sheet.GetPage(i)->Caption());
    }
    return captions;
}

struct LevelSetCase {
    const char* name;
    int flag;
    std::vector<QString> captions;
};

TEST(LevelSheetTest, TheControllerFlagChoosesThePageSetInItsTabOrder) {
    const LevelSetCase cases[] = {
        {"standard", 0,
         {"Monitor", "Trend", "Basic Setup", "Advanced Setup", "Transmitter Diagnostics",
          "Status", "Check"}},
        {"controller", 1,
         {"Controller Monitor", "Trend", "Controller Setup", "Basic Setup", "Advanced Setup",
          "Transmitter Diagnostics", "Status", "Check"}},
    };
    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("level38900"));
    QDir().mkpath(dir);
    for (const LevelSetCase& c : cases) {
        SCOPED_TRACE(c.name);
        LevelSheet sheet(QStringLiteral("Orlent 38900 - Offline  "));
        sheet.SetControllerFlag(c.flag);
        sheet.RebuildPages();
        sheet.Create();
        sheet.resize(640, 420);
        EXPECT_EQ(LevelTabCaptions(sheet), c.captions);
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_TRUE(kv::ui::test::Render(sheet, 1.0)
                        .save(dir + QStringLiteral("/sheet_") + QString::fromUtf8(c.name) +
                              QStringLiteral(".png")));
    }
}

TEST(LevelSheetTest, ARebuildKeepsTheActivePageOrFallsBackToTheFirst) {
    LevelSheet sheet(QStringLiteral("Orlent 38900 - "));
    sheet.Create();
    // The Status page is in both sets: it stays active.
    ASSERT_TRUE(sheet.SetActivePage(sheet.Page(LevelPage::Status)));
    sheet.SetControllerFlag(1);
    sheet.RebuildPages();
    EXPECT_EQ(sheet.GetActivePage(), sheet.Page(LevelPage::Status));
    // The reset flag ends the next rebuild on the first page, once.
    sheet.SetResetToFirstPage(true);
    sheet.RebuildPages();
    EXPECT_EQ(sheet.GetActivePage(), sheet.Page(LevelPage::ControllerMonitor));
    ASSERT_TRUE(sheet.SetActivePage(sheet.Page(LevelPage::Check)));
    sheet.RebuildPages();
    EXPECT_EQ(sheet.GetActivePage(), sheet.Page(LevelPage::Check));
    // The Monitor leaves the set when the flag turns on: the first page takes over.
    sheet.SetControllerFlag(0);
    sheet.RebuildPages();
    ASSERT_TRUE(sheet.SetActivePage(sheet.Page(LevelPage::Monitor)));
    sheet.SetControllerFlag(1);
    sheet.RebuildPages();
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(sheet.GetActivePage(), sheet.Page(LevelPage::ControllerMonitor));
}

}  // namespace
}  // namespace kv::level38900::level_sheet_test
