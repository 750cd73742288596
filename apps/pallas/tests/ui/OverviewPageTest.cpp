/*
 * Checks what the Overview page displays, the menus built for it and its command console, and
 * saves pictures of them. The page is built with stub callbacks, so it stands without a sheet;
 * status cells and live values are pushed in through its view interface, while the console sends a
 * command to the offline device. Program texts are loaded once per process, by whichever test
 * needs them first. The pictures go to the artifacts folder and only their saving is checked, not
 * their content.
 */
#include "overview/OverviewPage.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <string>
#include <vector>

#include "PallasUiSupport.h"
#include "Screenshots.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "overview/OverviewMenu.h"
#include "settings/ApplicationRegistry.h"
#include "startup/PallasState.h"

namespace kv::pallas {
namespace overview_page_test {

// The name serves both as the test's suffix and as part of the picture's file name, so it must be
// unique and made of letters, digits or underscores.
struct CellsCase {
    const char* name;
    StatusCell device;
    StatusCell wireless;
};

class OverviewPageTest : public ::testing::TestWithParam<CellsCase> {
protected:
    // The console test uses this fixture through TEST_F and has no parameter, so GetParam() must
    // not be called here.
    void SetUp() override {
        ResetShell();
        ResetPallasState();
        test::LoadOfflinePallasDevice();
    }
    void TearDown() override { CHartDevice::DestroyInstance(); }
};

// The status cells and live values as a poll leaves them; the screenshots are looked at.
TEST_P(OverviewPageTest, ShowsTheStatusCellsAndLiveValues) {
    const CellsCase& c = GetParam();
    OverviewPage page([] { return nullptr; }, [] {});
    // Going through the view interface puts the values on the page directly, with no poll and no
    // timer involved.
    OverviewView& view = page;
    view.ShowStatusCells(c.device, c.wireless);
    LiveValues live;
    live.signal = "12.00";
    live.pv = "48.75";
    live.sv = "0.00";
    live.tv = "23.10";
    live.pvLabel = "PV (%)";
    live.temperatureLabel = "Electronics Temperature (degC)";
    view.ShowLiveValues(live);

    const auto* device = page.findChild<QLabel*>(QStringLiteral("deviceStatusCell"));
    const auto* wireless = page.findChild<QLabel*>(QStringLiteral("wirelessStatusCell"));
    ASSERT_NE(device, nullptr);
    ASSERT_NE(wireless, nullptr);
    EXPECT_EQ(device->text().toStdString(), c.device.text);
    EXPECT_EQ(wireless->text().toStdString(), c.wireless.text);
    bool pvShown = false;
    // The search covers all edit fields, so it does not depend on their names. 48.75 differs from
    // the other three values, so a match can only come from the PV.
    for (const QLineEdit* edit : page.findChildren<QLineEdit*>()) {
        pvShown = pvShown || edit->text() == QStringLiteral("48.75");
    }
    EXPECT_TRUE(pvShown);

    page.resize(520, 420);
    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("pallas"));
    // Saving an image does not create missing folders, so the folder has to exist first.
    QDir().mkpath(dir);
    EXPECT_TRUE(kv::ui::test::Render(page, 1.0).save(
        dir + QStringLiteral("/overview_") + QString::fromUtf8(c.name) + QStringLiteral(".png")));
}

// The two wireless cells share the first argument, 4, and differ in one bit of the second: 0x400
// reads as operational, and 0x440, which adds 0x40, as a failed join.
const CellsCase kCellsCases[] = {
    {"GoodOperational", DeviceStatusCell(0), JoinStateCell(4, 0x400)},
    {"AlertsJoinFailed", DeviceStatusCell(1), JoinStateCell(4, 0x440)},
};

INSTANTIATE_TEST_SUITE_P(Cells, OverviewPageTest, ::testing::ValuesIn(kCellsCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace overview_page_test
}  // namespace kv::pallas

namespace kv::pallas {
namespace overview_page_test {

// Separators become "-" so that a comparison covers the grouping of the entries as well as their
// texts and order.
std::vector<std::string> MenuTexts(const QMenu& menu) {
    std::vector<std::string> texts;
    for (const QAction* action : menu.actions()) {
        texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    }
    return texts;
}

TEST(OverviewMenuTest, TheContextMenuAndTheToolsMenuCarryThePagesCommands) {
    std::string error;
    // The texts belong to the whole process and another test may have loaded them already. Without
    // them the menu captions could not be checked, so a failed load ends the test.
    if (kv::rc::ProgramTexts() == nullptr) {
        ASSERT_TRUE(kv::rc::LoadProgramTexts("pallas", error)) << error;
    }
    std::vector<int> run;
    QMenu context;
    BuildOverviewToolsMenu(context, false, [&run](int id) { run.push_back(id); });
    EXPECT_EQ(MenuTexts(context),
              (std::vector<std::string>{"Reset...", "-", "Report Setup...", "Report...", "-",
                                        "Save PALLAS Data...", "Restore PALLAS Data...", "-",
                                        "Detach Trend", "Help"}));
    // The stale entry shows that a menu is rebuilt rather than extended: if it stayed, it would be
    // at index 0 and the count would be 13.
    QMenu tools;
    tools.addAction(QStringLiteral("left over"));
    BuildOverviewToolsMenu(tools, true, [&run](int id) { run.push_back(id); });
    const std::vector<std::string> toolTexts = MenuTexts(tools);
    // The context menu has ten entries. The tools menu adds "Update Configured Data" and a
    // separator after it, at 8 and 9, which makes 12.
    ASSERT_EQ(toolTexts.size(), 12U);
    EXPECT_EQ(toolTexts[0], "Reset...") << "the menu is emptied first";
    EXPECT_EQ(toolTexts[8], "Update Configured Data");
    EXPECT_EQ(toolTexts[9], "-");
    for (QAction* action : tools.actions()) {
        if (action->text() == QStringLiteral("Report...")) {
            action->trigger();
        }
        if (action->text() == QStringLiteral("Detach Trend")) {
            EXPECT_TRUE(action->isEnabled()) << "no detached trend window";
        }
    }
    // Both menus report into the same list, so a single id also shows that building them ran no
    // command.
    EXPECT_EQ(run, std::vector<int>{kCmdReport});

    // The menu is never popped up, so it gets its size here before it is rendered.
    context.resize(context.sizeHint());
    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("pallas"));
    QDir().mkpath(dir);
    EXPECT_TRUE(
        kv::ui::test::Render(context, 1.0).save(dir + QStringLiteral("/overview_menu.png")));
}

}  // namespace overview_page_test
}  // namespace kv::pallas

namespace kv::pallas {
namespace overview_page_test {

// "Send Cmd" on the offline device: the answer's text in the response box.
TEST_F(OverviewPageTest, TheConsoleShowsTheAnswerOfTheSelectedLine) {
    std::string error;
    if (kv::rc::ProgramTexts() == nullptr) {
        ASSERT_TRUE(kv::rc::LoadProgramTexts("pallas", error)) << error;
    }
    kv::platform::ScriptedNotifier notifier;
    Shell().offlineMode = 1;
    Shell().launch.userLevel = 9;
    ShellState& g = Shell();
    // The command rules after an answer write the program's registered values.
    kv::devframework::RegisterApplication(
        {"PALLAS", "Orlent PALLAS", &g.frameworkGlobals, &g.boundValues, CKvLogging::Instance()});
    OverviewPage page([] { return nullptr; }, [] {});
    auto* lines = page.findChild<QComboBox*>(QStringLiteral("consoleLines"));
    auto* response = page.findChild<QPlainTextEdit*>(QStringLiteral("consoleResponse"));
    ASSERT_NE(lines, nullptr);
    ASSERT_NE(response, nullptr);
    // In a combo box that is not editable, setCurrentText() selects an entry only if the text
    // matches exactly, so this must equal the line as the console lists it.
    lines->setCurrentText(QStringLiteral("074 Read IO System Capabilities"));
    // The answer is checked straight after the call, with no event processing between, so the
    // command has to be finished when OnSendCmd() returns.
    page.OnSendCmd();
    EXPECT_TRUE(response->toPlainText().startsWith(QStringLiteral("max_num_of_io_card=")))
        << response->toPlainText().toStdString();
    // The text after << is evaluated only when the check fails, so Boxes()[0] is read only if
    // there is a box.
    EXPECT_TRUE(notifier.Boxes().empty()) << notifier.Boxes()[0].text;

    page.resize(520, 560);
    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("pallas"));
    QDir().mkpath(dir);
    EXPECT_TRUE(
        kv::ui::test::Render(page, 1.0).save(dir + QStringLiteral("/overview_console.png")));
}

}  // namespace overview_page_test
}  // namespace kv::pallas
