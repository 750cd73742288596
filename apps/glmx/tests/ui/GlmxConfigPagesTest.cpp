// The Configuration and Configuration Data Base pages of Orlent GLMX in the program's sheet,
// offscreen: what their controls show of the bound variables, what the check boxes hide, the
// read-only and editing states with Apply, the Tools menu; and their pictures.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GlmxShots.h"
#include "configure/GlmxConfigPage.h"
#include "configure/GlmxDataBasePage.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "sheet/GlmxSheet.h"
#include "startup/GlmxGlobals.h"

namespace kv::glmx::glmx_config_pages_test {
namespace {

// The sheet's pages with the two configuration pages built; the others stay placeholders.
class ConfigPages final : public GlmxPages {
public:
    // Both pages receive this object while it is still being constructed, in the order in which
    // the members are declared below. Place then puts each one into its slot.
    ConfigPages() : m_config(new GlmxConfigPage(*this)), m_dataBase(new GlmxDataBasePage(*this)) {
        Place(GlmxPage::Configuration, m_config);
        Place(GlmxPage::ConfigurationDataBase, m_dataBase);
    }
    // Only the two pages built here are filled in; the other members of the set keep their default
    // values.
    GlmxPageSet Hooks() override {
        GlmxPageSet set;
        set.configuration = m_config.data();
        set.configurationDataBase = m_dataBase.data();
        return set;
    }
    GlmxConfigPage* Config() const { return m_config; }
    GlmxDataBasePage* DataBase() const { return m_dataBase; }

private:
    // QPointer turns null when its page is destroyed elsewhere, so no dangling pointer is left
    // here. This class itself deletes neither page.
    QPointer<GlmxConfigPage> m_config;
    QPointer<GlmxDataBasePage> m_dataBase;
};

// Fills the bound variables directly, so the pages have values to show without a line or a
// transmitter. The type is spelled out at each SetBound because a plain literal such as 5 would
// otherwise be taken as int.
void BindTransmitter() {
    SetBound<std::uint8_t>("Mode", kOperatingMode);
    SetBound<std::uint8_t>("HWRev", 5);
    SetBound<float>("UpperLevel", 14.0F);
    SetBound<std::uint8_t>("LevUnits", 47);
    SetBound<float>("AlarmSignal", 3.6F);
    SetBound<float>("LowerAlarm", 1.0F);
    SetBound<float>("UpperAlarm", 13.0F);
    // Times are held in tenths: the page test expects 50 to appear as "5". PCount below is
    // likewise expected as a rate, 4 giving "0.40".
    SetBound<std::int16_t>("LevTime1", 50);
    SetBound<std::int16_t>("LevTime2", 80);
    SetBound<std::uint8_t>("ConfigFlag1", 0x10);
    SetBound<std::uint8_t>("ConfigFlag2", 0x05);
    SetBound<std::uint8_t>("ConfigFlag3", 0x07);
    SetBound<float>("USP", 14.0F);
    SetBound<float>("SPInitial", 7.0F);
    SetBound<std::uint8_t>("SPUnits", 47);
    SetBound<std::int16_t>("PCount", 4);
    SetBound<std::uint32_t>("AssyNumber", 123456);
    // Day, month and year minus 1900, one byte each: 14, 12, 126 is shown as "14 DEC 2026".
    std::uint8_t* date = BoundBytes("Date");
    date[0] = 14;
    date[1] = 12;
    date[2] = 126;
    // Exactly as many characters as given are copied, without a terminating zero. Tag and
    // descriptor are padded with blanks to 8 and 16, which lets the tests tell a page that trims
    // the tag from one that shows it as held.
    std::memcpy(BoundBytes("Tag"), "LT-101  ", 8);
    std::memcpy(BoundBytes("Descriptor"), "TANK 1 LEVEL    ", 16);
    std::memcpy(BoundBytes("Message"), "GLMX SIMULATED", 14);
    SetBound<std::uint8_t>("DispVolUnits", 113);
    SetBound<float>("DispVol", 100.0F);
    SetBound<std::uint8_t>("DispWtUnits", 63);
    SetBound<float>("DispWt", 3.5F);
    SetBound<std::uint8_t>("DispHtUnits", 47);
    SetBound<float>("DispHt", 14.0F);
    // Has more decimals than the page shows, so that the data base test can see the rounding reach
    // the bound variable.
    SetBound<float>("DispDiam", 2.346F);
    SetBound<std::uint8_t>("ConfigData1", 2);
    SetBound<std::uint8_t>("ConfigData2", 1);
    SetBound<std::uint8_t>("ConfigData3", 3);
    SetBound<std::uint8_t>("ConfigData5", 0x01);
    SetBound<std::uint8_t>("ConfigData7", 0x0A);
    Glmx().controllerPresent = true;
    Glmx().controllerEnabled = true;
}

// The members are constructed before the constructor's body runs, so the pages already exist when
// the globals are reset and the values bound. What the tests check must therefore reach the
// controls later, from Open on.
class GlmxConfigPagesTest : public ::testing::Test {
protected:
    GlmxConfigPagesTest() {
        ResetGlmx();
        BindTransmitter();
    }
    // The sheet goes first, while the globals still hold their values. No event loop runs here to
    // carry out deleteLater, so the deferred deletions are delivered by hand before ResetGlmx;
    // otherwise widgets could outlive the state they were built on.
    ~GlmxConfigPagesTest() override {
        m_sheet.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetGlmx();
    }
    // Kept out of the constructor so that a test can change the globals before the sheet is built.
    // The sheet is created before its pages are added, and its callback ignores the number it
    // gets.
    void Open() {
        m_sheet = std::make_unique<GlmxSheet>(QStringLiteral("Orlent GLMX - LT-101"), m_pages,
                                              [](int) {});
        m_sheet->Create();
        m_sheet->AddPages();
        m_sheet->resize(900, 620);
    }
    // Searches all descendants by type and object name together, so a control of another class
    // under the same name is not found. A missing one is reported by name; ASSERT_NE cannot be
    // used in a function that returns a value.
    template <class T>
    T* Find(QWidget* page, const char* name) {
        T* widget = page->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Declared first and so destroyed last: the notifier is there for as long as the pages and the
    // sheet exist.
    kv::platform::ScriptedNotifier m_notifier;
    ConfigPages m_pages;
    std::unique_ptr<GlmxSheet> m_sheet;
};

TEST_F(GlmxConfigPagesTest, TheConfigurationPageShowsTheTransmitterReadOnlyThenForEditing) {
    Open();
    GlmxConfigPage* page = m_pages.Config();
    m_sheet->SetActivePage(page);
    // The bound tag is "LT-101" with two blanks; this page shows it without them.
    EXPECT_EQ(Find<QLineEdit>(page, "tag")->text(), "LT-101");
    EXPECT_EQ(Find<QLineEdit>(page, "descriptor")->text(), "TANK 1 LEVEL");
    EXPECT_EQ(Find<QLineEdit>(page, "date")->text(), "14 DEC 2026");
    EXPECT_EQ(Find<QLineEdit>(page, "time1")->text(), "5");
    EXPECT_EQ(Find<QLineEdit>(page, "controllerRate")->text(), "0.40");
    EXPECT_EQ(Find<QComboBox>(page, "setpointUnits")->currentText(), "in");
    EXPECT_EQ(Find<QComboBox>(page, "setpointUnits")->count(), 51);
    EXPECT_EQ(Find<QComboBox>(page, "setpointUnits")->itemText(0), "degC");
    EXPECT_EQ(Find<QComboBox>(page, "setpointUnits")->itemText(50), "%");
    EXPECT_FALSE(Find<QLineEdit>(page, "tag")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(page, "applyButton")->isEnabled());
    // isHidden asks about the control itself, whereas isVisible would also be false whenever a
    // parent is not on screen.
    EXPECT_TRUE(Find<QPushButton>(page, "factoryEnableButton")->isHidden());
    EXPECT_EQ(Find<QLabel>(page, "lowAlarmUnits")->text(), "(in)");
    test::GlmxSaveShot(*m_sheet, QStringLiteral("glmx-configuration-readonly.png"));

    // Configure mode entered (the device's values are already bound).
    page->EnableControls(true);
    QLineEdit* failsafe = Find<QLineEdit>(page, "failsafe");
    EXPECT_TRUE(failsafe->isEnabled());
    EXPECT_TRUE(Find<QLineEdit>(page, "pollingAddress")->isEnabled());
    failsafe->setText(QStringLiteral("4.5"));
    // setText does not emit textEdited, which Qt keeps for the user's typing, so the test emits it
    // to stand for an edit.
    emit failsafe->textEdited(failsafe->text());
    EXPECT_TRUE(Find<QPushButton>(page, "applyButton")->isEnabled());
    EXPECT_TRUE(page->IsModified());
    // The controller's items go with its check box; the password with the lock.
    Find<QCheckBox>(page, "controllerEnable")->click();
    EXPECT_TRUE(Find<QLineEdit>(page, "controllerRate")->isHidden());
    // The second click switches the controller on again, which brings its items back for the
    // picture and shows that hiding them is reversible.
    Find<QCheckBox>(page, "controllerEnable")->click();
    EXPECT_FALSE(Find<QLineEdit>(page, "controllerRate")->isHidden());
    EXPECT_FALSE(Find<QLineEdit>(page, "password")->isHidden());
    test::GlmxSaveShot(*m_sheet, QStringLiteral("glmx-configuration-editing.png"));
    Find<QCheckBox>(page, "lockButtons")->click();
    EXPECT_TRUE(Find<QLineEdit>(page, "password")->isHidden());
}

// The fixture has already bound a transmitter with the controller, so both flags must be cleared
// before Open builds the sheet.
TEST_F(GlmxConfigPagesTest, WithoutTheControllerOptionItsGroupIsHidden) {
    Glmx().controllerPresent = false;
    Glmx().controllerEnabled = false;
    Open();
    m_sheet->SetActivePage(m_pages.Config());
    EXPECT_TRUE(Find<QGroupBox>(m_pages.Config(), "controllerGroup")->isHidden());
}

TEST_F(GlmxConfigPagesTest, TheToolsMenuHoldsTheSheetCommandsAndHelp) {
    Open();
    QMenu menu;
    // The page fills a local menu that is never opened, so its entries can be read without any
    // user action. Separators are written as "-" to keep their place in the compared order.
    m_pages.Config()->BuildToolsMenu(menu);
    std::vector<std::string> texts;
    for (const QAction* action : menu.actions()) {
        texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{std::string(kv::rc::ProgramText("sCL5_34")),
                                               std::string(kv::rc::ProgramText("sCL5_35")), "-",
                                               std::string(kv::rc::ProgramText("sCL5_28")),
                                               std::string(kv::rc::ProgramText("sCL5_23"))}));
}

TEST_F(GlmxConfigPagesTest, TheDataBasePageShowsItsListsReadOnlyThenForEditing) {
    Open();
    GlmxDataBasePage* page = m_pages.DataBase();
    m_sheet->SetActivePage(page);
    EXPECT_EQ(Find<QLineEdit>(page, "displacerDiameter")->text(), "2.35");
    // Showing the page also changes the variable: 2.346 appears as "2.35", and afterwards exactly
    // 2.35F is bound, even though the page is read-only.
    EXPECT_EQ(Bound<float>("DispDiam"), 2.35F);
    EXPECT_EQ(Find<QComboBox>(page, "volumeUnits")->currentText(), "CuIn");
    EXPECT_EQ(Find<QComboBox>(page, "chamberType")->currentText(), "47711");
    EXPECT_EQ(Find<QComboBox>(page, "torqueTubeForce")->currentText(), "Non Standard");
    // The shared tag data box shows the tag as the transmitter holds it.
    EXPECT_EQ(Find<QLineEdit>(page, "tag")->text(), "LT-101  ");
    EXPECT_FALSE(Find<QComboBox>(page, "chamberType")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(page, "applyButton")->isEnabled());
    test::GlmxSaveShot(*m_sheet, QStringLiteral("glmx-database-readonly.png"));

    m_sheet->SetActivePage(page);
    page->EnableControls(true);
    EXPECT_TRUE(Find<QComboBox>(page, "chamberType")->isEnabled());
    // The force the list lacks is a change before anything is edited.
    EXPECT_TRUE(page->IsModified());
    // The page already counts as modified here, but Apply is checked only after a real click on
    // one of its controls.
    Find<QCheckBox>(page, "drain")->click();
    EXPECT_TRUE(Find<QPushButton>(page, "applyButton")->isEnabled());
    test::GlmxSaveShot(*m_sheet, QStringLiteral("glmx-database-editing.png"));
}

}  // namespace
}  // namespace kv::glmx::glmx_config_pages_test
