// The Database dialog opened from the Advanced Setup page's button against the simulated
// transmitter: its controls show the model's form, lists and enables; Apply writes and keeps the
// dialog open; Cancel asks when something changed; a device out of setup mode closes it; F1
// opens topic 40; the precision notice; pictures with a standard and a custom height.

#include "database/CL1DatabaseDlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

#include "LevelPageSheetFixture.h"
#include "advsetup/CL1Config1.h"
#include "database/DatabaseTables.h"
#include "exchange/LevelValueExchange.h"
#include "kv/hartsim/SimDevice.h"
#include "sheet/LevelPages.h"
#include "sheet/LevelSheet.h"
#include "sheet/LevelSheetLink.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::level38900::database_dialog_test {
namespace {

using kv::hartsim::FaultKind;
using test::LevelRequest;

// Drives the Database dialog through the Advanced Setup page's own button, with the whole sheet
// talking to a simulated transmitter. StartSheet has to run first: it reads the device's values,
// builds the page and clears the request log, so that later checks see only the dialog's own
// traffic. OpenDatabase queues a callback and then clicks the button, which means the body of a
// test runs while the modal call is still in progress. The tests then compare the dialog's
// controls, the message boxes recorded by the notifier, the requests on the wire and the values
// held by the simulated device.
class DatabaseDialogTest : public test::LevelPageSheetTest {
protected:
    // The sheet with the Advanced Setup page, the device in `mode` with its data base read, the
    // page editing as in setup mode.
    void StartSheet(std::uint8_t mode = 0) {
        // A fatal assertion leaves only the function it stands in, so the macro is needed here and
        // around StartSheet in the tests to stop the caller as well.
        ASSERT_NO_FATAL_FAILURE(StartLevelInMode({}, mode));
        LevelState().firmwareVersion = ReadLevelFirmwareNumber();
        // Each pair is a command number and the last argument of SendHartCmd. These reads come
        // before the page exists, so the dialog can later fill its controls without sending
        // anything.
        for (const LevelRequest& request :
             {LevelRequest{129, 249}, LevelRequest{157, 1}, LevelRequest{157, 2}}) {
            CmdCtrlBlock block(true, 1, 0);
            CHartDevice::GetInstance(false)->SendHartCmd(request.first, &block, request.second);
        }
        m_page = CreateSheet(
            [](LevelPages& pages, LevelSheet& sheet) {
                return InstallLevelAdvancedSetupPage(pages, sheet, [] { return 0; });
            },
            0, 980, 720);
        // The device's values are read before the page is activated and told to show them. Editing
        // is switched on whatever `mode` is, which lets the test with mode 3 type a value and get
        // as far as Apply.
        m_link->AdvancedReadAllFromDevice();
        m_sheet->SetActivePage(m_page);
        m_link->AdvancedShowDeviceValues();
        m_link->AdvancedEnableEditing(true);
        // Drops the start-up traffic; the exact request lists in the tests depend on it.
        ClearWire();
    }
    // Opens the dialog with the page's button and runs `act` on it while it is open; whether
    // the dialog ended (always as Cancel).
    bool OpenDatabase(const std::function<void(CL1DatabaseDlg&)>& act) {
        bool ended = false;
        // The entry must be queued before the click below, because the runner hands the dialog to
        // this callback during the click. A failed ASSERT in here leaves only the callback, and
        // `ended` then stays false.
        m_runner.QueueResult(QDialog::Rejected, [&](QDialog& dialog) {
            auto* database = qobject_cast<CL1DatabaseDlg*>(&dialog);
            ASSERT_NE(database, nullptr);
            // Created before `act` runs, so that a close at any point of the test body is
            // recorded.
            QSignalSpy finished(database, &QDialog::finished);
            act(*database);
            ended = !finished.isEmpty();
            if (ended) {
                EXPECT_EQ(finished.first().first().toInt(), QDialog::Rejected);
            }
        });
        // Returns only after the queued callback has run, so `ended` is final on the next line.
        m_page->findChild<QPushButton*>(QStringLiteral("button1018"))->click();
        return ended;
    }
    // The cast gives null when the control is of another class than the test expects, and the
    // failure then names the id.
    template <class Widget>
    static Widget* Find(CL1DatabaseDlg& dialog, int id) {
        auto* widget = qobject_cast<Widget*>(dialog.Control(id));
        EXPECT_NE(widget, nullptr) << id;
        return widget;
    }
    // Selecting everything first makes the keys replace the old text instead of adding to it. Key
    // events also raise textEdited, which a plain setText does not.
    static void Type(QLineEdit* edit, const char* text) {
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
    }

    // Keeps a record of the dialogs in the order they opened: the Database dialog is entry 0, and
    // a notice raised from within it is entry 1.
    kv::ui::ScriptedModalRunner m_runner;
    // Null until StartSheet has run, so OpenDatabase cannot be used before it.
    CL1Config1* m_page = nullptr;
};

TEST_F(DatabaseDialogTest, TheButtonOpensTheDialogWithTheDevicesStandardHeight) {
    ASSERT_NO_FATAL_FAILURE(StartSheet());
    const bool ended = OpenDatabase([this](CL1DatabaseDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Database"));
        EXPECT_EQ(Find<QLineEdit>(dialog, kDbVolumeEdit)->text(), QStringLiteral("1.6"));
        EXPECT_EQ(Find<QComboBox>(dialog, 1382)->currentText(), QStringLiteral("liter"));
        EXPECT_EQ(Find<QComboBox>(dialog, kDbHeightList)->currentText(), QStringLiteral("356"));
        EXPECT_EQ(Find<QComboBox>(dialog, 1388)->currentText(), QStringLiteral("mm"));
        EXPECT_FALSE(Find<QComboBox>(dialog, 1388)->isEnabled());
        EXPECT_TRUE(Find<QLineEdit>(dialog, kDbVolumeEdit)->isEnabled());
        // With a standard height the diameter has no place in the form; the custom height test
        // sees this same edit appear.
        EXPECT_TRUE(Find<QLineEdit>(dialog, kDbDiameterEdit)->isHidden());
        EXPECT_TRUE(Find<QLabel>(dialog, 1650)->isHidden());
        EXPECT_EQ(Find<QComboBox>(dialog, 1397)->currentText(), QStringLiteral("1"));
        EXPECT_EQ(Find<QComboBox>(dialog, 1401)->currentText(), QStringLiteral("8\""));
        EXPECT_TRUE(Find<QCheckBox>(dialog, 6640)->isHidden());
        // Nothing has been changed yet, so there is nothing to apply, and the reject below closes
        // without a question.
        EXPECT_FALSE(Find<QPushButton>(dialog, CL1DatabaseDlg::kApplyId)->isEnabled());
        dialog.resize(dialog.sizeHint());
        Shot(dialog, "level-database-standard.png");
        dialog.reject();
    });
    EXPECT_TRUE(ended);
    EXPECT_EQ(m_runner.Records().at(0).objectName, QStringLiteral("dialog70"));
    EXPECT_TRUE(BoxTexts().empty()) << ::testing::PrintToString(BoxTexts());
    // Opening and closing send no request: what is shown comes from the values StartSheet read.
    EXPECT_TRUE(Requests().empty());
}

TEST_F(DatabaseDialogTest, ACustomHeightShowsTheDiameterAndApplyWritesIt) {
    ASSERT_NO_FATAL_FAILURE(StartSheet());
    const bool ended = OpenDatabase([this](CL1DatabaseDlg& dialog) {
        auto* height = Find<QComboBox>(dialog, kDbHeightList);
        const int custom = height->findText(QStringLiteral("Custom(mm)"));
        ASSERT_GE(custom, 0);
        height->setCurrentIndex(custom);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the test emits it itself.
        emit height->activated(custom);
        EXPECT_FALSE(Find<QLineEdit>(dialog, kDbDiameterEdit)->isHidden());
        // lineEdit() is null for a combo box that is not editable, so the custom entry has to be
        // chosen before a height can be typed.
        height->lineEdit()->selectAll();
        QTest::keyClicks(height->lineEdit(), QStringLiteral("1524"));
        Type(Find<QLineEdit>(dialog, kDbDiameterEdit), "80");
        auto* apply = Find<QPushButton>(dialog, CL1DatabaseDlg::kApplyId);
        ASSERT_TRUE(apply->isEnabled());
        apply->click();
        EXPECT_TRUE(BoxTexts().empty()) << ::testing::PrintToString(BoxTexts());
        EXPECT_FALSE(apply->isEnabled());
        // The typed 1524 comes back with two decimals, so the list shows the formatted value after
        // Apply and not the raw keystrokes.
        EXPECT_EQ(height->currentText(), QStringLiteral("1524.00"));
        EXPECT_FALSE(Find<QLineEdit>(dialog, kDbDiameterEdit)->isHidden());
        dialog.resize(dialog.sizeHint());
        Shot(dialog, "level-database-custom.png");
    });
    // Apply keeps the dialog open.
    EXPECT_FALSE(ended);
    EXPECT_FLOAT_EQ(m_level->FloatValue("Disp Height"), 1524.0F);
    EXPECT_FLOAT_EQ(m_level->FloatValue("Disp Diameter"), 80.0F);
    // The 15 goes out first and the three writes follow. In the wrong-mode test the same 15 is
    // sent and nothing after it.
    EXPECT_EQ(Requests(), (std::vector<LevelRequest>{{15, -1}, {158, 0}, {158, 1}, {158, 2}}));
}

TEST_F(DatabaseDialogTest, CancelAsksWhenSomethingChangedAndEscGoesTheSameWay) {
    ASSERT_NO_FATAL_FAILURE(StartSheet());
    bool keptOpen = false;
    const bool ended = OpenDatabase([this, &keptOpen](CL1DatabaseDlg& dialog) {
        // A second spy is needed because the one in OpenDatabase tells only whether the dialog
        // ended, not at which of the two attempts.
        QSignalSpy finished(&dialog, &QDialog::finished);
        Type(Find<QLineEdit>(dialog, kDbWeightEdit), "3");
        // Answers are queued ahead of the action, since the question is put and answered within
        // the click.
        m_notifier.QueueAnswer(IDNO);
        Find<QPushButton>(dialog, CL1DatabaseDlg::kCancelId)->click();
        keptOpen = finished.isEmpty();
        m_notifier.QueueAnswer(IDYES);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_TRUE(keptOpen);
    EXPECT_TRUE(ended);
    // One question for the Cancel button and one for Esc, with the same text.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>(2, std::string(kDbCancelQuestion))));
    EXPECT_TRUE(Requests().empty());
    // The typed 3 never reached the device, which still holds 2.3.
    EXPECT_FLOAT_EQ(m_level->FloatValue("Disp Weight"), 2.3F);
}

TEST_F(DatabaseDialogTest, ADeviceOutOfSetupModeClosesTheDialogAtApply) {
    ASSERT_NO_FATAL_FAILURE(StartSheet(3));
    const bool ended = OpenDatabase([this](CL1DatabaseDlg& dialog) {
        Type(Find<QLineEdit>(dialog, kDbVolumeEdit), "2");
        Find<QPushButton>(dialog, CL1DatabaseDlg::kApplyId)->click();
    });
    EXPECT_TRUE(ended);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string(kDbWrongModeText)});
    // Only the 15 went out, so the volume typed above was not written.
    EXPECT_EQ(Requests(), (std::vector<LevelRequest>{{15, -1}}));
}

TEST_F(DatabaseDialogTest, WithDisplacerOffUnchecksAndDisablesItsOptions) {
    ASSERT_NO_FATAL_FAILURE(StartSheet());
    OpenDatabase([this](CL1DatabaseDlg& dialog) {
        auto* nonStandard = Find<QCheckBox>(dialog, 1642);
        ASSERT_TRUE(nonStandard->isEnabled());
        // Checked on purpose, so that the loop below proves the option is cleared and not merely
        // disabled.
        nonStandard->click();
        ASSERT_TRUE(nonStandard->isChecked());
        Find<QCheckBox>(dialog, 1631)->click();
        for (const int id : {1642, 1632, 1633}) {
            EXPECT_FALSE(Find<QCheckBox>(dialog, id)->isChecked()) << id;
            EXPECT_FALSE(Find<QCheckBox>(dialog, id)->isEnabled()) << id;
        }
        EXPECT_TRUE(Find<QPushButton>(dialog, CL1DatabaseDlg::kApplyId)->isEnabled());
        // Switching the boxes counts as a change, and reject would then ask. No answer is queued
        // here, so the mark is removed first.
        dialog.ClearChanged();
        dialog.reject();
    });
    EXPECT_TRUE(BoxTexts().empty()) << ::testing::PrintToString(BoxTexts());
}

TEST_F(DatabaseDialogTest, OutsideSetupModeNothingIsEditable) {
    ASSERT_NO_FATAL_FAILURE(StartSheet());
    // The device stays in mode 0; only the page's editing state is withdrawn, and it must be
    // withdrawn before the dialog opens.
    m_link->AdvancedEnableEditing(false);
    OpenDatabase([this](CL1DatabaseDlg& dialog) {
        for (const int id : {kDbVolumeEdit, kDbWeightEdit, kDbHeightList, 1382, 1392, 1631, 1642,
                             6636, 1634}) {
            EXPECT_FALSE(dialog.Control(id)->isEnabled()) << id;
        }
        dialog.reject();
    });
}

TEST_F(DatabaseDialogTest, F1OpensTopic40) {
    ASSERT_NO_FATAL_FAILURE(StartSheet());
    std::vector<int> topics;
    OpenDatabase([&topics](CL1DatabaseDlg& dialog) {
        dialog.SetHelp([&topics](int topic) { topics.push_back(topic); });
        QTest::keyClick(&dialog, Qt::Key_F1);
        dialog.reject();
    });
    EXPECT_EQ(topics, std::vector<int>{kDbHelpContext});
}

TEST_F(DatabaseDialogTest, AVolumeBeyondTheVariablesPrecisionBringsTheNotice) {
    ASSERT_NO_FATAL_FAILURE(StartSheet());
    // The notice can be switched off by the user, so the switches are reset to make it appear
    // whatever ran earlier in the process.
    ResetPrecisionNoticeSwitches();
    OpenDatabase([this](CL1DatabaseDlg& dialog) {
        // Queued from inside the callback, when the Database dialog has already taken its own
        // entry.
        m_runner.QueueResult(QDialog::Accepted);  // the notice
        Type(Find<QLineEdit>(dialog, kDbVolumeEdit), "1.234");
        Find<QPushButton>(dialog, CL1DatabaseDlg::kApplyId)->click();
    });
    ASSERT_EQ(m_runner.Records().size(), 2U);
    EXPECT_EQ(m_runner.Records()[1].objectName, QStringLiteral("dontShowAgainDialog"));
    // The notice does not round the entry: all three decimals arrive at the device.
    EXPECT_NEAR(m_level->FloatValue("Disp Vol"), 1.234F, 1e-6);
}

TEST_F(DatabaseDialogTest, AFailedWriteIsShownAndTheEntriesStay) {
    ASSERT_NO_FATAL_FAILURE(StartSheet());
    OpenDatabase([this](CL1DatabaseDlg& dialog) {
        Type(Find<QLineEdit>(dialog, kDbVolumeEdit), "2.2");
        // Each request goes unanswered from here until the rate is set back to 0, so the write
        // ends in a single timeout message.
        m_line.SetFaultRate(FaultKind::NoReply, 1.0);
        Find<QPushButton>(dialog, CL1DatabaseDlg::kApplyId)->click();
        m_line.SetFaultRate(FaultKind::NoReply, 0.0);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Timeout"});
        EXPECT_EQ(Find<QLineEdit>(dialog, kDbVolumeEdit)->text(), QStringLiteral("2.2"));
        // Apply stays enabled because the entry still differs from the device, which lets the user
        // try again.
        EXPECT_TRUE(Find<QPushButton>(dialog, CL1DatabaseDlg::kApplyId)->isEnabled());
    });
    EXPECT_FLOAT_EQ(m_level->FloatValue("Disp Vol"), 1.6F);
}

}  // namespace
}  // namespace kv::level38900::database_dialog_test
