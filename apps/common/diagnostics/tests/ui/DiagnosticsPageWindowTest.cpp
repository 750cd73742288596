/*
 * Works the diagnostics page through its controls, found by numeric id, with a scripted device,
 * test runner, dialogs and message boxes behind it. Activating the page brings in the device
 * values; clicking a test's radio button then swaps the entries shown, and the start button passes
 * them to the runner, whose canned measurement comes back as result text. Two tests check that a
 * refused choice leaves the former one standing, on the page and in the model. The context menu is
 * built without being shown and compared item by item.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "DiagPageTestSupport.h"
#include "DiagTestSupport.h"
#include "Screenshots.h"
#include "diagnostics/CDiagnosticsPage.h"
#include "dialogs/DialogBase.h"

namespace kv::appkit::diagnostics_page_window_test {

using diag_test::FakeDiagDevice;
using diag_test::FakePageDialogs;
using diag_test::FakeRunner;

// The page is declared last because it is built from the device, runner and dialogs; members are
// built in that order and destroyed in reverse. It therefore exists before the constructor body
// fills in the values, which reach it when a test activates it or clicks.
class DiagnosticsPageWindowTest : public ::testing::Test {
protected:
    DiagnosticsPageWindowTest() {
        Diagnostics().context.userLevel = 9;
        Diagnostics().context.firmwareVersion = 30105;
        device.bytes["OptionConfig"] = {3, 0};
        device.bytes["ConfigFlagsArray"] = {0, 0};
        device.numbers["Pressure Units"] = 6;
        device.numbers["Total Travel"] = 812;
        device.numbers["Number of Cycles"] = 97;
        device.numbers["Time Open"] = 36000;
        device.numbers["Time Closed"] = 18000;
        device.numbers["Time Near"] = 7200;
        device.texts["Tag"] = "VALVE-07";
        device.texts["Descriptor"] = "FEED PUMP BYPASS";
        device.texts["Message"] = "CHECKED MAY 2026";
        device.texts["Date"] = "03/05/2026";
        device.texts["AssyNumber"] = "4711";
        // One step from 40 % to 60 %, commanded at 1 s.
        runner.measured = {diag_test::Ramp(12, 0, 1),
                           {40, 40, 48, 55, 59, 61, 60.5F, 60, 60, 60, 60, 60},
                           {0, 1, 1, 11},
                           {40, 40, 60, 60}};
    }
    // Matches both name and type, so it gives null when the id belongs to another kind of control.
    template <class T>
    T* Control(int id) {
        return page.findChild<T*>(kv::dialogs::ControlName(id));
    }
    QString EntryText(int id) { return Control<QLineEdit>(id)->text(); }

    diag_test::DiagScratch scratch;
    kv::platform::ScriptedNotifier notifier;
    FakeDiagDevice device;
    FakeRunner runner;
    FakePageDialogs dialogs;
    CDiagnosticsPage page{device, runner, dialogs};
};

TEST_F(DiagnosticsPageWindowTest, ChoosingTestsShowsTheirEntriesAndAStepTestRuns) {
    // The page has to be shown, because isVisible() is false for any child of a hidden window.
    page.resize(900, 520);
    page.show();
    page.OnSetActive();
    EXPECT_EQ(EntryText(1009), "VALVE-07");
    EXPECT_EQ(EntryText(1107), "4711");
    Control<QRadioButton>(1041)->click();
    EXPECT_EQ(EntryText(1031), "40");
    EXPECT_EQ(EntryText(1032), "60");
    EXPECT_EQ(EntryText(1033), "10");
    EXPECT_EQ(EntryText(1034), "5");
    EXPECT_EQ(EntryText(1045), "10");
    EXPECT_TRUE(Control<QLineEdit>(1045)->isVisible());
    EXPECT_TRUE(Control<QRadioButton>(1040)->isChecked());
    EXPECT_EQ(Control<QLabel>(1035)->text(), "test: start");

    Control<QRadioButton>(1042)->click();
    // The same entry now serves the ramp test: 1031 held 40 for the step test and holds 4.8 here.
    EXPECT_EQ(EntryText(1031), "4.8");
    EXPECT_FALSE(Control<QLineEdit>(1034)->isVisible());
    EXPECT_FALSE(Control<QLineEdit>(1045)->isVisible());
    EXPECT_FALSE(Control<QRadioButton>(1039)->isVisible());

    // An entry that is no number keeps the ramp test chosen.
    Control<QLineEdit>(1031)->setText("abc");
    // Leaving a test first reads its entries. "abc" is refused with one box, and the click on the
    // radio button is undone.
    Control<QRadioButton>(1041)->click();
    EXPECT_TRUE(Control<QRadioButton>(1042)->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(1041)->isChecked());
    ASSERT_EQ(notifier.Boxes().size(), 1U);

    // With a number back in the entry, the same click is accepted.
    Control<QLineEdit>(1031)->setText("40");
    Control<QRadioButton>(1041)->click();
    // A step size of 20 covers 40 to 60 in a single step, in line with the canned measurement.
    Control<QLineEdit>(1034)->setText("20");
    // Queued before the click, because the click runs the whole handler, message box and test
    // included, before it returns.
    notifier.QueueAnswer(IDOK);
    Control<QPushButton>(1127)->click();
    ASSERT_EQ(runner.runs.size(), 1U);
    EXPECT_FLOAT_EQ(runner.runs[0].stepSize, 20);
    EXPECT_TRUE(Control<QPushButton>(1128)->isVisible());
    EXPECT_TRUE(Control<QPlainTextEdit>(1003)->toPlainText().startsWith("Step 40.0 to 60.0"))
        << Control<QPlainTextEdit>(1003)->toPlainText().toStdString();
    // The device's Total Travel of 812, shown unchanged.
    EXPECT_EQ(EntryText(1012), "812");
    EXPECT_EQ(EntryText(1078), "10");
    EXPECT_TRUE(kv::ui::test::Render(page, 1.0).save(kv::ui::test::ShotsDir() +
                                                     QStringLiteral("/i47b-page.png")));
}

TEST_F(DiagnosticsPageWindowTest, AShortDeviceValueEndsTheHandlerOnceAndChangesNothing) {
    page.show();
    page.OnSetActive();
    Control<QRadioButton>(1041)->click();
    // Emptied only after the step test was chosen, so that choice succeeds and there is a state to
    // preserve.
    device.bytes["OptionConfig"] = {};
    Control<QRadioButton>(1030)->click();
    // Exactly one box: the handler stops at the first failed read and does not report it again.
    EXPECT_EQ(notifier.Boxes().size(), 1U);
    EXPECT_TRUE(Control<QRadioButton>(1041)->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(1030)->isChecked());
    // The model is checked as well as the buttons, since the two could otherwise drift apart
    // unnoticed.
    EXPECT_EQ(page.Model().Choice(), DiagTestChoice::StepTest);
    EXPECT_EQ(page.Model().Label(DiagEntry::First), "test: start");
    EXPECT_TRUE(Control<QLineEdit>(1045)->isVisible());
}

TEST_F(DiagnosticsPageWindowTest, ContextMenuFollowsTheModel) {
    // Set before the page is activated, replacing the fixture's level 9.
    Diagnostics().context.userLevel = 3;
    page.OnSetActive();
    // The test owns the menu, which is destroyed before the page it was built from.
    std::unique_ptr<QMenu> menu = page.BuildContextMenu();
    std::vector<std::pair<int, bool>> items;
    int separators = 0;
    for (QAction* action : menu->actions()) {
        // Separators carry no command id, so they are counted apart from the items.
        if (action->isSeparator()) {
            ++separators;
        } else {
            items.emplace_back(action->data().toInt(), action->isEnabled());
        }
    }
    EXPECT_EQ(separators, 3);
    using M = DiagnosticsPageModel;
    // Comparing the whole list also catches an item that was moved, added or lost, not just a
    // wrong enabled state.
    EXPECT_EQ(items, (std::vector<std::pair<int, bool>>{{M::kViewGraph, false},
                                                        {M::kSaveData, false},
                                                        {M::kSaveAsLast, false},
                                                        {M::kSaveAsBaseline, false},
                                                        {M::kResetCounters, false},
                                                        {M::kParam3Setup, true},
                                                        {M::kDetachTrend, true},
                                                        {M::kHelp, true}}));
}

}  // namespace kv::appkit::diagnostics_page_window_test
