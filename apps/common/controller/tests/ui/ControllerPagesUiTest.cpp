/*
 * Drives the controller page and the parameters page inside one property sheet, with a recording
 * device in place of hardware. The fixture seeds the device's parameter store and display values,
 * builds both pages on that device and a shared set of hooks, and creates the sheet last. Each
 * test activates a page, acts through its widgets, model or menu, and looks for the effect in
 * widget state, in what the device recorded, in the hook counters or in the message boxes the
 * environment collected. Many expected values are the fixture's seeds as the pages format them, so
 * a changed seed can break several tests.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "ControllerTestDevice.h"
#include "Screenshots.h"
#include "controller/ControllerPage.h"
#include "controller/ControllerPageWidgets.h"
#include "controller/CtrlParamPage.h"
#include "ui/IndicatorLamp.h"
#include "ui/OutputBar.h"
#include "ui/PropertySheet.h"
#include "ui/VerticalScale.h"

namespace kv::appkit::controller_pages_ui_test {

using controller_test::ControllerTestEnvironment;
using controller_test::RecordingControllerDevice;
using Strings = std::vector<std::string>;

class ControllerPagesUiTest : public ::testing::Test {
protected:
    ControllerPagesUiTest() {
        BoundParameterStore& s = device.Parameters();
        // The lengths count the terminating zero: "LT-101" is 6 characters, so 7 bytes are copied.
        std::memcpy(s.Address("Tag"), "LT-101", 7);
        std::memcpy(s.Address("Descriptor"), "SUMP TANK", 10);
        std::memcpy(s.Address("Message"), "LEVEL CONTROL LOOP 4", 21);
        // Day, month and year less 1900, the byte order that HartDateValue and PutHartDateValue
        // use.
        const std::uint8_t date[3] = {14, 12, 126};
        std::memcpy(s.Address("Date"), date, 3);
        // The starting mode for every test; the two tests that press apply switch it to 5 first.
        SetBoundByte(s, "Mode", 3);
        SetBoundFloat(s, "SP", 62.5F);
        SetBoundFloat(s, "Level", 58.2F);
        SetBoundFloat(s, "Sig", 13.1F);
        SetBoundFloat(s, "FixedSignal", 12.0F);
        SetBoundFloat(s, "LSP", 0.0F);
        SetBoundFloat(s, "USP", 100.0F);
        SetBoundFloat(s, "LSPLimit", 10.0F);
        SetBoundFloat(s, "USPLimit", 90.0F);
        SetBoundFloat(s, "LAlarm", 15.0F);
        // Set below the seeded Level of 58.2 so that the high alarm lamp is lit in the first test.
        SetBoundFloat(s, "UAlarm", 55.0F);
        SetBoundFloat(s, "Lowerlevel", 100.0F);
        SetBoundFloat(s, "UpperLevel", 0.0F);
        SetBoundFloat(s, "RatioGain", 1.0F);
        SetBoundInt16(s, "PCount", 10);
        SetBoundInt16(s, "Td", 120);
        SetBoundInt16(s, "Kd", 8);
        SetBoundInt16(s, "Beta", 2);
        SetBoundByte(s, "LevUnits", 44);
        SetBoundByte(s, "SPUnits", 57);
        // The parameters page shows the first entry as the gain and the second as the integral
        // time; the last one receives the dead zone on apply.
        device.display = {25.0F, 12.5F, 40.0F, 50.0F, 0.5F};
        sheet.setObjectName(QStringLiteral("controllerTestSheet"));
        params = new CtrlParamPage(device, hooks);
        controller = new ControllerPage(device, hooks);
        sheet.AddPage(controller);
        sheet.AddPage(params);
        // Editing starts unlocked for every test; the lock test turns it off again through the
        // same call.
        params->Model().EnableEditing(true);
        controller->Model().EnableController(true);
        sheet.resize(760, 620);
        sheet.Create();
    }
    // The directory is made first because saving an image does not create missing folders. A
    // failed save fails the calling test.
    void SaveShot(const char* name) {
        const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("controller"));
        QDir().mkpath(dir);
        EXPECT_TRUE(kv::ui::test::Render(sheet, 1.0).save(dir + "/" + name));
    }
    // Both the object name and the type T must match the widget, since findChild returns null
    // otherwise and the tests use the result directly.
    template <class T>
    T* Child(QWidget* page, const char* name) {
        return page->findChild<T*>(QString::fromLatin1(name));
    }
    // Flattens the menu into text and enabled pairs. A separator becomes an empty text, so it
    // still takes up an index and positions here equal those in actions().
    std::vector<std::pair<QString, bool>> MenuOf(QMenu& menu) {
        std::vector<std::pair<QString, bool>> items;
        for (QAction* action : menu.actions()) {
            items.emplace_back(action->isSeparator() ? QString() : action->text(),
                               action->isEnabled());
        }
        return items;
    }

    ControllerTestEnvironment env;
    RecordingControllerDevice device;
    // Sheet commands and help requests share this list, told apart by the "help " prefix, so one
    // comparison also checks the order in which they arrived.
    Strings sheetCommands;
    int manualPosts = 0;
    // The callbacks capture this and write to the two members above, so they are usable only while
    // the fixture lives.
    ControllerPageHooks hooks{
        [this](int c) { sheetCommands.push_back(std::to_string(c)); },
        [this](int t) { sheetCommands.push_back("help " + std::to_string(t)); },
        [] { return false; }, [] { return true; }, [this] { ++manualPosts; }};
    // Declared after the device and the hooks, so it is destroyed before them and the pages never
    // outlive what they were built on.
    kv::ui::PropertySheet sheet{QStringLiteral("Orlent GLMX - LT-101")};
    CtrlParamPage* params = nullptr;
    ControllerPage* controller = nullptr;
};

TEST_F(ControllerPagesUiTest, ControllerPageShowsTheLoopAndRefreshesOnItsTimer) {
    sheet.SetActivePage(controller);
    // The refresh timer runs only while this page is the active one; the end of the test checks
    // that switching pages stops it.
    EXPECT_TRUE(controller->IsTimerActive(kControllerTimer));
    // Called directly so that the refresh happens at once, without waiting for the timer to fire.
    controller->Model().OnTimer();
    EXPECT_EQ(Child<QLineEdit>(controller, "identity0")->text(), "LT-101");
    EXPECT_EQ(Child<QLineEdit>(controller, "setpoint")->text(), "62.50");
    EXPECT_EQ(Child<QLineEdit>(controller, "level")->text(), "58.20");
    // The seeded Sig of 13.1 on a 4 to 20 span gives 9.1 / 16 = 56.875 percent, shown with one
    // decimal.
    EXPECT_EQ(Child<QLineEdit>(controller, "outputPercent")->text(), "56.9");
    EXPECT_TRUE(Child<kv::ui::IndicatorLamp>(controller, "highAlarm")->IsLit());
    EXPECT_EQ(controller->Scale()->Range().Low(), 0.0);
    EXPECT_TRUE(controller->Scale()->PointersDraggable());
    EXPECT_FALSE(controller->Output()->PointersDraggable());
    SaveShot("appkit-controller.png");

    sheet.SetActivePage(params);
    EXPECT_FALSE(controller->IsTimerActive(kControllerTimer));
}

TEST_F(ControllerPagesUiTest, OutputBarSetsTheFixedCurrentWithinItsLimits) {
    sheet.SetActivePage(controller);
    // A release at 3.7 is refused with one message box and nothing reaches the device, while 12.25
    // below is sent and stored.
    emit controller->Output()->PointerReleased(0, 3.7);
    EXPECT_TRUE(device.events.empty());
    ASSERT_EQ(env.BoxTexts(), Strings{ControllerTestEnvironment::Text("sLEV206b")});
    emit controller->Output()->PointerReleased(0, 12.25);
    EXPECT_EQ(device.Commands(), Strings{"40"});
    // 12.25 has an exact binary form, so comparing the float for equality is reliable.
    EXPECT_EQ(BoundFloat(device.Parameters(), "FixedSignal"), 12.25F);
}

TEST_F(ControllerPagesUiTest, ControllerMenuGreysByModeAndRunsItsCommands) {
    sheet.SetActivePage(controller);
    QMenu tools;
    controller->BuildToolsMenu(tools);
    const auto items = MenuOf(tools);
    // An assertion that stops the test, because the fixed indexes used below need all eight
    // entries.
    ASSERT_EQ(items.size(), 8U);
    EXPECT_EQ(items[0], std::make_pair(ControllerQText("sCTL_1"), false));
    EXPECT_EQ(items[1], std::make_pair(ControllerQText("sCL5_11"), true));
    EXPECT_TRUE(items[2].first.isEmpty());
    // Choosing manual goes through the posting hook once and also changes the mode text on the
    // page.
    tools.actions()[1]->trigger();
    EXPECT_EQ(manualPosts, 1);
    EXPECT_EQ(Child<QLineEdit>(controller, "modeText")->text(), ControllerQText("sCTL_4"));
    // Help is triggered before the sheet command, which gives the order expected in the list.
    tools.actions()[7]->trigger();
    tools.actions()[3]->trigger();
    EXPECT_EQ(sheetCommands, (Strings{"help 34", "32950"}));
}

TEST_F(ControllerPagesUiTest, ParametersPageShowsAndAppliesItsValues) {
    sheet.SetActivePage(params);
    EXPECT_EQ(Child<QLineEdit>(params, "pGain")->text(), "25.00");
    EXPECT_EQ(Child<QLineEdit>(params, "integralTime")->text(), "12.5");
    EXPECT_EQ(Child<QLineEdit>(params, "derivativeTime")->text(), "120");
    EXPECT_EQ(Child<QLineEdit>(params, "identity0")->text(), "LT-101");
    EXPECT_TRUE(Child<QLineEdit>(params, "beta")->isEnabled());
    SaveShot("appkit-params.png");

    SetBoundByte(device.Parameters(), "Mode", 5);
    Child<QLineEdit>(params, "deadZone")->setText("2.5");
    // The answer has to be queued before the click, because the message box opens while click() is
    // still running.
    env.notifier.QueueAnswer(IDOK);
    Child<QPushButton>(params, "apply")->click();
    // One apply sends three commands in this order, and the edited dead zone ends up in the
    // device's display values.
    EXPECT_EQ(device.Commands(), (Strings{"185", "187", "189"}));
    EXPECT_EQ(device.display[4], 2.5F);
}

TEST_F(ControllerPagesUiTest, ParametersPageRefusesAnEditThatIsNotANumber) {
    sheet.SetActivePage(params);
    SetBoundByte(device.Parameters(), "Mode", 5);
    // Text that is not a number must stop the whole apply: no device event at all, only the
    // message.
    Child<QLineEdit>(params, "spLowLimit")->setText("low");
    env.notifier.QueueAnswer(IDOK);
    Child<QPushButton>(params, "apply")->click();
    EXPECT_TRUE(device.events.empty());
    EXPECT_EQ(env.BoxTexts().back(), "Please enter a number.");
}

TEST_F(ControllerPagesUiTest, ParametersPageLocksItsControlsWhenNotEditable) {
    sheet.SetActivePage(params);
    params->Model().EnableEditing(false);
    EXPECT_FALSE(Child<QLineEdit>(params, "pGain")->isEnabled());
    EXPECT_FALSE(Child<QCheckBox>(params, "ratioControl")->isEnabled());
    // Locking covers the edit fields and check boxes, but the apply button stays enabled.
    EXPECT_TRUE(Child<QPushButton>(params, "apply")->isEnabled());
}

}  // namespace kv::appkit::controller_pages_ui_test
