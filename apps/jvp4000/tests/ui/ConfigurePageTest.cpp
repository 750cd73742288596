/*
 * Drives the Configure page in a real property sheet against the simulated device. The fixture
 * reads the device, opens the sheet on the page and clears the record of the wire; the tests then
 * type, click and look at the widgets, the device variables and the commands sent. Modal dialogs
 * and message boxes run inside the click that opens them, so their answers are queued beforehand.
 * The last tests reach the pages through the mode-page interfaces instead of the widgets.
 */
#include "configure/CQ2Config.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>
#include <vector>

#include "JvpLineFixture.h"
#include "Screenshots.h"
#include "configure/ConfigureValues.h"
#include "dialogs/CIOConfigDlg.h"
#include "kv/hartsim/FaultInjector.h"
#include "maintenance/MaintenancePage.h"
#include "sheet/JvpModePages.h"
#include "sheet/JvpSheet.h"
#include "ui/PropertySheet.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::jvp4000::configure_page_test {
namespace {

constexpr int kConfigurePageIndex = 1;

class ConfigurePageTest : public test::JvpLineTest {
protected:
    // The fields are read from the device before the sheet is shown, so the page opens with the
    // device's values. Editing is set only once the page is active, and the wire is cleared last
    // so that a test sees its own commands alone.
    void Open(bool editing) {
        ASSERT_NO_FATAL_FAILURE(StartJvp(false));
        m_sheet = std::make_unique<kv::ui::PropertySheet>(QStringLiteral("Orlent JVp4000"));
        // A plain page fills index 0, which puts the Configure page at kConfigurePageIndex.
        m_sheet->AddPage(new kv::ui::PropertyPage(QStringLiteral("Monitor")));
        m_page = new CQ2Config;
        ASSERT_EQ(m_page->Fields().ReadFromDevice(), 1);
        m_sheet->AddPage(m_page);
        m_sheet->resize(1000, 640);
        m_sheet->show();
        m_sheet->Create();
        ASSERT_TRUE(m_sheet->SetActivePage(kConfigurePageIndex));
        m_page->EnableControls(editing);
        ClearWire();
    }
    void TearDown() override {
        // The sheet goes first, while everything the base fixture set up is still there.
        m_sheet.reset();
        test::JvpLineTest::TearDown();
    }
    template <class T>
    T* Child(const char* name) {
        T* child = m_page->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    void Type(const char* name, const QString& text) {
        QLineEdit* edit = Child<QLineEdit>(name);
        edit->setText(text);
        // QLineEdit emits textEdited only for the user's typing and not for setText(), so the
        // signal is sent by hand; without it the page would not notice the change.
        emit edit->textEdited(text);
    }
    bool ApplyOn() { return Child<QPushButton>("applyButton")->isEnabled(); }
    void Shot(const char* name) {
        EXPECT_TRUE(kv::ui::test::Render(*m_sheet, 1.0)
                        .save(kv::ui::test::ShotsDir() + QStringLiteral("/p55b-%1.png").arg(name)));
    }

    std::unique_ptr<kv::ui::PropertySheet> m_sheet;
    CQ2Config* m_page = nullptr;
    kv::ui::ScriptedModalRunner m_runner;
};

TEST_F(ConfigurePageTest, ReadOnlyOutsideSetupAndEditableInIt) {
    ASSERT_NO_FATAL_FAILURE(Open(false));
    EXPECT_EQ(Child<QLineEdit>("errorBandEdit")->text(), QStringLiteral("5"));
    EXPECT_FALSE(Child<QLineEdit>("tagEdit")->isEnabled());
    EXPECT_FALSE(Child<QCheckBox>("bumplessBox")->isEnabled());
    EXPECT_FALSE(ApplyOn());
    Shot("configure-readonly");
    m_page->EnableControls(true);
    EXPECT_TRUE(Child<QLineEdit>("tagEdit")->isEnabled());
    EXPECT_TRUE(Child<QCheckBox>("bumplessBox")->isEnabled());
    EXPECT_FALSE(Child<QRadioButton>("control1054")->isEnabled()) << "air action: display only";
    // Allowing edits is not a change in itself, so Apply stays off.
    EXPECT_FALSE(ApplyOn());
    Shot("configure-editable");
}

// Typing a value enables Apply; the unit and language lists do not; Apply writes and turns off.
TEST_F(ConfigurePageTest, AChangeEnablesApplyWhichWritesIt) {
    ASSERT_NO_FATAL_FAILURE(Open(true));
    Child<QComboBox>("pressureUnitsCombo")->setCurrentIndex(1);
    // Like typing, a choice has to be announced by hand: setCurrentIndex() does not emit
    // activated().
    emit Child<QComboBox>("pressureUnitsCombo")->activated(1);
    Child<QComboBox>("languageCombo")->setCurrentIndex(1);
    emit Child<QComboBox>("languageCombo")->activated(1);
    EXPECT_FALSE(ApplyOn());
    // An unfinished number already counts as a change, and it is not checked until Apply.
    Type("errorBandEdit", QStringLiteral("7."));
    EXPECT_TRUE(ApplyOn());
    EXPECT_TRUE(m_notifier.Boxes().empty()) << "no message while typing";
    Type("errorBandEdit", QStringLiteral("7.5"));
    Child<QPushButton>("applyButton")->click();
    EXPECT_FALSE(ApplyOn());
    // Apply first moves the entry into the device variable and then writes it to the device.
    EXPECT_FLOAT_EQ(static_cast<float>(kv::pallas::ConfigNumber("Position Error Band")), 7.5F);
    ASSERT_FALSE(Commands().empty());
    // Only the first and the last command are fixed here; what goes out between them is left open.
    EXPECT_EQ(Commands().front(), 171);
    EXPECT_EQ(Commands().back(), 181);
}

TEST_F(ConfigurePageTest, BoxesShowTheirEditsAndResetHiddenValues) {
    ASSERT_NO_FATAL_FAILURE(Open(true));
    ASSERT_TRUE(Child<QCheckBox>("bumplessBox")->isChecked());
    EXPECT_TRUE(Child<QLineEdit>("transferTimeEdit")->isVisible());
    Child<QCheckBox>("bumplessBox")->click();
    EXPECT_FALSE(Child<QLineEdit>("transferTimeEdit")->isVisible());
    // Hiding the edit also puts its text back to 200, so an old entry does not return when the box
    // is ticked again.
    EXPECT_EQ(Child<QLineEdit>("transferTimeEdit")->text(), QStringLiteral("200"));
    EXPECT_TRUE(ApplyOn());
    EXPECT_FALSE(Child<QLineEdit>("upperLimitEdit")->isVisible());
    Child<QCheckBox>("upperLimitBox")->click();
    EXPECT_TRUE(Child<QLineEdit>("upperLimitEdit")->isVisible());
    // A box whose controls cannot be read goes back.
    Type("errorBandEdit", QStringLiteral("x"));
    // Clicking any of these boxes makes the page read its entries first; the "x" in the error band
    // cannot be read, which brings up one message.
    m_notifier.QueueAnswer(IDOK);
    Child<QCheckBox>("rateUpBox")->click();
    // The click had already ticked the box, so the page has to untick it again.
    EXPECT_FALSE(Child<QCheckBox>("rateUpBox")->isChecked());
    EXPECT_EQ(m_notifier.Boxes().size(), 1U);
}

// The real plug-in: the same points leave Apply off, a changed byte turns it on.
TEST_F(ConfigurePageTest, TheCustomCurveEnablesApplyOnlyWhenItChanged) {
    ASSERT_NO_FATAL_FAILURE(Open(true));
    // A custom curve of three points, as the device reported it, chosen already.
    const std::uint8_t x[] = {64, 128, 192, 255, 255, 255, 255, 255, 255, 255};
    const std::uint8_t y[] = {32, 96, 200, 255, 255, 255, 255, 255, 255, 255};
    auto& custom = kv::appkit::Shell().boundValues.Custom;
    // The shell keeps the curve as x and y in turn: point i lies at 2i and 2i + 1, so the second
    // point (128, 96) goes to places 2 and 3. Variables and shell must hold the same bytes, or the
    // first OK would already count as a change.
    for (int i = 0; i < 10; ++i) {
        kv::pallas::SetConfigByteAt("Charact Xpoint", i, x[i]);
        kv::pallas::SetConfigByteAt("Charact Ypoint", i, y[i]);
        custom[static_cast<std::size_t>(2 * i)] = x[i];
        custom[static_cast<std::size_t>(2 * i + 1)] = y[i];
    }
    // Value 4 selects the custom curve, which the page shows as control1049 once it has loaded the
    // variables.
    kv::pallas::SetConfigNumber("SP Characterization", 4);
    m_page->LoadDeviceValues();
    ASSERT_TRUE(Child<QRadioButton>("control1049")->isChecked());
    m_runner.QueueResult(QDialog::Accepted, [](QDialog& dialog) {
        dialog.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    });
    // The button is checked already, yet clicking it opens the editor again; that is how an
    // existing curve is edited.
    Child<QRadioButton>("control1049")->click();
    EXPECT_EQ(m_runner.Unexpected(), 0);
    EXPECT_FALSE(ApplyOn());
    // A copy taken before the second visit, since the editor's result ends up in the same shell
    // values.
    const auto before = kv::appkit::Shell().boundValues.Custom;
    m_runner.QueueResult(QDialog::Accepted, [](QDialog& dialog) {
        auto* input = dialog.findChild<QLineEdit*>(QStringLiteral("inputCell1"));
        auto* position = dialog.findChild<QLineEdit*>(QStringLiteral("positionCell1"));
        ASSERT_NE(input, nullptr);
        ASSERT_NE(position, nullptr);
        input->setText(QStringLiteral("30"));
        position->setText(QStringLiteral("20"));
        // setText() moves no focus, so the test sends the FocusOut that a user's Tab would cause,
        // and the cell takes the new text as a finished entry.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(position, &out);
        dialog.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    });
    // The editor's question whether to keep the changed curve.
    m_notifier.QueueAnswer(IDOK);
    m_notifier.QueueAnswer(IDOK);
    Child<QRadioButton>("control1049")->click();
    EXPECT_EQ(m_runner.Unexpected(), 0);
    EXPECT_NE(kv::appkit::Shell().boundValues.Custom, before);
    EXPECT_TRUE(ApplyOn());
}

// Configure I/O opens the shared dialog with the positioner's help topic 4.
TEST_F(ConfigurePageTest, ConfigureIOOpensTheDialogWithHelpFour) {
    ASSERT_NO_FATAL_FAILURE(Open(true));
    std::vector<int> topics;
    // Replaces the page's help call, so that F1 records its topic and opens nothing.
    m_page->showHelp = [&topics](int topic) { topics.push_back(topic); };
    m_runner.QueueResult(QDialog::Rejected, [](QDialog& dialog) {
        ASSERT_NE(dynamic_cast<kv::appkit::CIOConfigDlg*>(&dialog), nullptr);
        QTest::keyClick(&dialog, Qt::Key_F1);
    });
    m_page->OnConfigureIO();
    EXPECT_EQ(topics, std::vector<int>{4});
    EXPECT_FALSE(ApplyOn()) << "cancelled: nothing changes";
}

TEST_F(ConfigurePageTest, ToolsMenuGreysUpdateInSetupWithoutEditing) {
    ASSERT_NO_FATAL_FAILURE(Open(false));
    // Device mode 0 is Setup. Together with a page that is not editable, it is the state in which
    // the first entry is greyed.
    kv::pallas::SetConfigNumber("Device Mode", 0);
    QMenu tools;
    m_page->BuildToolsMenu(tools);
    ASSERT_EQ(tools.actions().size(), 4);
    EXPECT_FALSE(tools.actions()[0]->isEnabled());
    EXPECT_TRUE(tools.actions()[1]->isSeparator());
    m_page->EnableControls(true);
    // Fills the same menu a second time. Index 0 must then be the entry just built, not the greyed
    // one from the first time.
    m_page->BuildToolsMenu(tools);
    EXPECT_TRUE(tools.actions()[0]->isEnabled());
}

// The sheet's setup-mode guards reach the page through its mode pages: a changed entry is seen,
// stored and written; a write the device refused is not reported as written; a reload shows the
// variables; leaving without saving reads the curve again online.
TEST_F(ConfigurePageTest, TheModePagesReachThePage) {
    ASSERT_NO_FATAL_FAILURE(Open(true));
    // The mode pages get a function that returns the page, not the page itself.
    JvpModePages pages([this] { return m_page; });
    EXPECT_FALSE(pages.ConfigureModified());
    Type("errorBandEdit", QStringLiteral("8"));
    EXPECT_TRUE(pages.ConfigureModified());
    EXPECT_TRUE(pages.ValidateConfigure());
    // Puts the entry into the device variable only; nothing is written to the device until
    // WriteConfigure().
    pages.StoreConfigure();
    EXPECT_FLOAT_EQ(static_cast<float>(kv::pallas::ConfigNumber("Position Error Band")), 8.0F);
    // 171/210 answered, 171/177 busy on each of the server's three tries.
    using kv::hartsim::Fault;
    // The faults are used up one by one: the empty one lets block 210 through, and the three Busy
    // answers take all tries for block 177.
    m_line.ScriptFaults(0, {Fault{}, Fault{kv::hartsim::FaultKind::Busy},
                            Fault{kv::hartsim::FaultKind::Busy}, Fault{kv::hartsim::FaultKind::Busy}});
    EXPECT_FALSE(pages.WriteConfigure());
    EXPECT_TRUE(pages.ConfigureModified()) << "the entries still wait for the device";
    // The scripted faults are spent by now, so the same entries go through, and only then does the
    // page count as unmodified.
    EXPECT_TRUE(pages.WriteConfigure());
    EXPECT_FALSE(pages.ConfigureModified());

    // Changes the variable behind the page's back; the edit shows 9.5 only because the refresh
    // loads it again.
    kv::pallas::SetConfigNumber("Position Error Band", 9.5);
    pages.RefreshConfigureTab();
    EXPECT_EQ(Child<QLineEdit>("errorBandEdit")->text(), QStringLiteral("9.5"));
    pages.EnableConfigure(false);
    EXPECT_FALSE(Child<QLineEdit>("errorBandEdit")->isEnabled());
    ClearWire();
    pages.RestoreCurvePoints();
    // Restoring the curve costs a single command, in contrast to the full read below, which starts
    // with 13.
    EXPECT_EQ(Commands(), std::vector<int>{211});
    ClearWire();
    pages.ReadAllConfigure();
    ASSERT_FALSE(Commands().empty());
    EXPECT_EQ(Commands().front(), 13);
}

// The program's pages answer the sheet's mode pages: the Configure page through its fields, the
// Calibrate and Check pages through the routines the pages connect.
TEST_F(ConfigurePageTest, TheProgramsPagesAnswerTheModePages) {
    // No sheet is opened here: the pages come from JvpPages as the program builds them, and none
    // of them has a window.
    ASSERT_NO_FATAL_FAILURE(StartJvp(false));
    JvpPages pages;
    JvpEditPages& edit = *pages.EditPages();
    auto* calibrate = dynamic_cast<kv::pallas::MaintenancePage*>(pages.RemainingPages()[1]);
    // The cast also checks the order of the pages: the Calibrate page has to be the second of the
    // remaining ones.
    ASSERT_NE(calibrate, nullptr);
    edit.EnableConfigure(true);
    edit.EnableMaintenance(true);
    EXPECT_TRUE(pages.ConfigurePage()->Fields().SetupEnabled());
    EXPECT_TRUE(calibrate->ControlsEnabled());
    edit.EnableConfigure(false);
    edit.EnableMaintenance(false);
    // Both pages are switched on first and then off, so the result cannot just be their initial
    // state.
    EXPECT_FALSE(pages.ConfigurePage()->Fields().SetupEnabled());
    EXPECT_FALSE(calibrate->ControlsEnabled());
    EXPECT_FALSE(edit.ConfigureModified()) << "a page without a window holds no changes";
    EXPECT_TRUE(edit.ValidateConfigure());
}

}  // namespace
}  // namespace kv::jvp4000::configure_page_test
