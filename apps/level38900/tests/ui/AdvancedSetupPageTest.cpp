// The Advanced Setup page in the program's sheet against the simulated transmitter: the sheet
// finds it for setup mode, the restore and the Basic Setup notices; the controls follow the
// model's entries and enables; Apply and the buttons reach the device; a picture at firmware
// 10104 with the controller option.

#include "advsetup/CL1Config1.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "LevelPageSheetFixture.h"
#include "advsetup/CL1UserFaultDlg.h"
#include "controls/CRangeEdit.h"
#include "maintenance/DeviceValues.h"
#include "sheet/LevelPageHooks.h"
#include "sheet/LevelPages.h"
#include "sheet/LevelSheet.h"
#include "sheet/LevelSheetLink.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::level38900::advanced_setup_page_test {
namespace {

// Runs the Advanced Setup page inside a sheet that is linked to a simulated transmitter. Each test
// begins with StartSheet, which brings the device up in a mode, creates the page, loads the
// device's values and clears the recorded traffic. The test then drives the page through m_link,
// the sheet or the widgets, and checks the widgets, the message boxes or the simulated device.
// StartSheet does not turn editing on, so a test that types calls AdvancedShowDeviceValues and
// then AdvancedEnableEditing first.
class AdvancedSetupPageTest : public test::LevelPageSheetTest {
protected:
    // The sheet with the page, the device in `mode`, the page shown.
    void StartSheet(kv::hartsim::Level38900Options options = {}, std::uint8_t mode = 0) {
        // A fatal assertion in a helper returns from that helper alone, so callers wrap StartSheet
        // in ASSERT_NO_FATAL_FAILURE as well; otherwise a test would run on with m_page still
        // null.
        ASSERT_NO_FATAL_FAILURE(StartLevelInMode(options, mode));
        // Stored before CreateSheet, so the page is built with the simulated device's number
        // already in the state, such as 10104 in the picture test.
        LevelState().firmwareVersion = ReadLevelFirmwareNumber();
        m_page = CreateSheet(
            [](LevelPages& pages, LevelSheet& sheet) {
                return InstallLevelAdvancedSetupPage(pages, sheet, [] { return 0; });
            },
            options.controller ? 1 : 0, 980, 720);
        m_link->AdvancedReadAllFromDevice();
        m_sheet->SetActivePage(m_page);
        ClearWire();
    }
    template <class Widget>
    Widget* Control(const char* name) const {
        // Matches on type and object name together and gives null when no child has both, so a
        // renamed control makes callers that use the result directly dereference null.
        return m_page->findChild<Widget*>(QString::fromLatin1(name));
    }

    // Null until StartSheet has run; the fixture never deletes it itself.
    CL1Config1* m_page = nullptr;
};

TEST_F(AdvancedSetupPageTest, TheSheetFindsThePageForSetupModeTheRestoreAndTheNotices) {
    ASSERT_NO_FATAL_FAILURE(StartSheet());
    // The three hook interfaces are looked up separately under the same page key, and each lookup
    // must lead to the same page object.
    EXPECT_EQ(m_pages->Find<AdvancedSetupModeHooks>(LevelPage::AdvancedSetup), m_page);
    EXPECT_EQ(m_pages->Find<AdvancedSetupRestoreHooks>(LevelPage::AdvancedSetup), m_page);
    EXPECT_EQ(m_pages->Find<AdvancedSetupHooks>(LevelPage::AdvancedSetup), m_page);
    // Basic Setup's notice: the SG meter value the device holds now.
    SetLevelFloat("SG_CalSGMeter", 1.25F);
    m_sheet->PostBasicSetupNotice(BasicSetupNotice::ShowSgMeterValue);
    // Runs what the notice has queued before the edit is read; without it the check could see the
    // text from before the notice.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_page->Edit(AdvEntry::Sg)->text(), QStringLiteral("1.250"));
}

TEST_F(AdvancedSetupPageTest, SetupModeEnablesTheEditsAndApplyWritesWhatWasTyped) {
    ASSERT_NO_FATAL_FAILURE(StartSheet());
    m_link->AdvancedShowDeviceValues();
    m_link->AdvancedEnableEditing(true);
    QLineEdit* hysteresis = m_page->Edit(AdvEntry::Hysteresis);
    ASSERT_TRUE(hysteresis->isEnabled());
    EXPECT_FALSE(m_page->ApplyButton()->isEnabled());
    // Selecting the old text makes the typed 4 replace it; otherwise the digit would be added to
    // what is already there.
    hysteresis->selectAll();
    QTest::keyClicks(hysteresis, QStringLiteral("4"));
    EXPECT_TRUE(m_page->ApplyButton()->isEnabled());
    m_page->ApplyButton()->click();
    EXPECT_TRUE(BoxTexts().empty()) << ::testing::PrintToString(BoxTexts());
    // Read from the simulated transmitter, not from the page, so it proves that the click sent the
    // value.
    EXPECT_FLOAT_EQ(m_level->FloatValue("Alarm Hysteresis"), 4.0F);
    EXPECT_FALSE(m_page->ApplyButton()->isEnabled());
    // The typed "4" has become "4.00": the page filled the entry again in its own format after the
    // write.
    EXPECT_EQ(hysteresis->text(), QStringLiteral("4.00"));
}

TEST_F(AdvancedSetupPageTest, FailsafeAtActivationLeavesOnlyDatabaseAndFiltersEnabled) {
    kv::hartsim::Level38900Options options;
    options.controller = true;
    // Mode 2 is set before the page becomes active, and editing is never switched here, so the
    // enables checked below result from the start alone.
    ASSERT_NO_FATAL_FAILURE(StartSheet(options, 2));
    // Walks the children at every depth instead of a list of names, so a control added later is
    // checked too. Labels, group boxes and other plain widgets are passed over.
    for (QWidget* widget : m_page->findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(widget) == nullptr && qobject_cast<QCheckBox*>(widget) == nullptr &&
            qobject_cast<QComboBox*>(widget) == nullptr && qobject_cast<QRadioButton*>(widget) == nullptr &&
            qobject_cast<QPushButton*>(widget) == nullptr) {
            continue;
        }
        const auto* edit = qobject_cast<QLineEdit*>(widget);
        if (edit != nullptr && edit->isReadOnly()) {
            continue;  // the tag block only shows
        }
        // These two must be enabled, and any other control that gets this far must be disabled. A
        // control inside a disabled group counts as disabled, because isEnabled takes the parents
        // into account.
        const bool always = widget->objectName() == QStringLiteral("button1643") ||
                            widget->objectName() == QStringLiteral("button1018");
        EXPECT_EQ(widget->isEnabled(), always) << widget->objectName().toStdString();
    }
}

TEST_F(AdvancedSetupPageTest, FiltersAndTuningRunsItsDialog) {
    ASSERT_NO_FATAL_FAILURE(StartSheet());
    QString shown;
    // The click below does not return while the modal dialog is open, so the closing step is
    // queued first and runs in the dialog's own event loop. If no dialog opens, the name stays
    // empty and the comparison fails.
    QTimer::singleShot(0, [&shown] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shown = dialog->objectName();
            dialog->reject();
        }
    });
    Control<QPushButton>("button1643")->click();
    EXPECT_EQ(shown, QStringLiteral("filterTuningDialog"));
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(AdvancedSetupPageTest, ControllerActivationRunsTheUserFaultDialog) {
    kv::hartsim::Level38900Options options;
    options.controller = true;
    ASSERT_NO_FATAL_FAILURE(StartSheet(options));
    m_link->AdvancedShowDeviceValues();
    m_link->AdvancedEnableEditing(true);
    auto* activation = Control<QCheckBox>("check1279");
    ASSERT_NE(activation, nullptr);
    ASSERT_TRUE(activation->isVisible());
    ASSERT_TRUE(activation->isEnabled());
    activation->click();  // off: no dialog
    // Created after the first click, so the single record expected below belongs to the second
    // click.
    kv::ui::ScriptedModalRunner runner;
    runner.QueueResult(QDialog::Accepted, [](QDialog& dialog) {
        // The cast to a reference throws if a different dialog comes up, so a wrong dialog cannot
        // pass unnoticed.
        auto& faults = dynamic_cast<CL1UserFaultDlg&>(dialog);
        faults.TimeoutEdit()->setText(QStringLiteral("25"));
        faults.OnOkButton();
    });
    activation->click();  // on: the dialog
    ASSERT_EQ(runner.Records().size(), 1U);
    EXPECT_EQ(runner.Records()[0].title, QStringLiteral("Input Value"));
    // The 25 typed in the dialog has reached the page's own entry, and the enabled Apply shows it
    // as a change still to be written.
    EXPECT_EQ(m_page->Edit(AdvEntry::FaultTimeout)->text(), QStringLiteral("25"));
    EXPECT_TRUE(m_page->ApplyButton()->isEnabled());
}

TEST_F(AdvancedSetupPageTest, ToolsMenuHoldsTheSheetsEntries) {
    ASSERT_NO_FATAL_FAILURE(StartSheet());
    m_sheet->RebuildToolsMenu();
    QStringList names;
    for (QAction* action : m_sheet->ToolsMenu()->actions()) {
        // Separators have no name to compare, so a dash stands in for them and one list checks
        // both order and grouping.
        names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("reportSetupAction"), QStringLiteral("reportAction"),
                                  QStringLiteral("-"), QStringLiteral("detachTrendAction"),
                                  QStringLiteral("helpAction")}));
}

TEST_F(AdvancedSetupPageTest, PictureAt10104WithTheControllerOption) {
    kv::hartsim::Level38900Options options;
    options.controller = true;
    options.firmware = 10104;
    ASSERT_NO_FATAL_FAILURE(StartSheet(options));
    m_link->AdvancedShowDeviceValues();
    m_link->AdvancedEnableEditing(true);
    // isVisible is true only if the widget and its parents are shown, so a group on a page that is
    // not on screen would fail here.
    EXPECT_TRUE(Control<QGroupBox>("group7453")->isVisible());
    EXPECT_TRUE(Control<QGroupBox>("group7446")->isVisible());
    EXPECT_TRUE(Control<QGroupBox>("group7420")->isVisible());
    EXPECT_FALSE(Control<QRadioButton>("radio1626")->isVisible());
    // The labels show the variables' display names; a variable without one of its own keeps the
    // template's text.
    EXPECT_EQ(Control<QLabel>("label1658")->text(), QStringLiteral("Lower Range Value"));
    EXPECT_EQ(Control<QLabel>("label1660")->text(), QStringLiteral("Level Units"));
    EXPECT_EQ(Control<QLabel>("label1182")->text(), QStringLiteral("Assembly Number"));
    Shot(*m_page, "level-advanced-setup-10104-controller.png");
}

}  // namespace
}  // namespace kv::level38900::advanced_setup_page_test
