// The Maintenance page and the procedure step dialog offscreen, on an offline device object and
// a fast clock: which controls the user level allows, the dialog of each procedure step by step
// (pictures for people to look at), and the page's Tools menu.

#include "maintenance/MaintenancePage.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <string>
#include <vector>

#include "PallasUiSupport.h"
#include "Screenshots.h"
#include "dialogs/DialogBase.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/TestClocks.h"
#include "kv/rc/ProgramTexts.h"
#include "maintenance/CProcedureStepDlg.h"
#include "maintenance/MaintenanceModel.h"
#include "overview/OverviewMenu.h"
#include "overview/OverviewPage.h"
#include "startup/PallasState.h"
#include "ui/PropertySheet.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::pallas {
namespace maintenance_page_test {

// The factory reset waits 6.5 s on the device clock; here it takes a few milliseconds.
constexpr double kMaintenanceSpeedUp = 1000.0;

// Creates the folder on each call, which does no harm when it is already there, so any test can be
// run alone and still save its pictures.
QString ShotsDir() {
    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("pallas"));
    QDir().mkpath(dir);
    return dir;
}

// Finds a control at any depth below the parent by the object name made from its id. The result is
// null when the name is absent or belongs to another widget type, so the id and T have to match.
template <class T>
T* Control(QWidget& parent, int id) {
    return parent.findChild<T*>(kv::dialogs::ControlName(id));
}

class MaintenancePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // The program texts outlive a single test, so just the first test to run loads them;
        // without them the captions and messages compared below could not be looked up.
        if (kv::rc::ProgramTexts() == nullptr) {
            ASSERT_TRUE(kv::rc::LoadProgramTexts("pallas", error)) << error;
        }
        ResetShell();
        ResetPallasState();
        ASSERT_NO_FATAL_FAILURE(test::LoadOfflinePallasDevice());
        ASSERT_NO_FATAL_FAILURE(test::SetDeviceText("Tag", "PALLAS01"));
    }
    void TearDown() override { CHartDevice::DestroyInstance(); }

    // The page on a sheet of its own, initialised and shown.
    MaintenancePage* ShowPage(int userLevel) {
        // Set before the page is built, so that the page finds the level in place whenever it
        // reads it.
        Shell().launch.userLevel = userLevel;
        auto* page = new MaintenancePage;
        m_sheet.AddPage(page);
        m_sheet.Create();
        m_sheet.SetActivePage(page);
        return page;
    }

    kv::platform::FastTimeSource m_clock{kMaintenanceSpeedUp};
    // Declared after m_clock, which it refers to, and so released before it.
    kv::platform::ScopedTimeSource m_clockInForce{m_clock};
    kv::platform::ScriptedNotifier m_notifier;
    // Declared last and so destroyed first, while the fast clock and the scripted notifier are
    // still in force for whatever the page does on closing.
    kv::ui::PropertySheet m_sheet{QStringLiteral("Maintenance test")};
};

TEST_F(MaintenancePageTest, TheProcedureButtonsNeedUserLevel2) {
    // The two sides of the limit: at 1 the buttons are disabled, at 2 they are enabled.
    for (const int level : {1, 2}) {
        SCOPED_TRACE(level);
        // A sheet for each level, as the page is built anew under the level being tested.
        kv::ui::PropertySheet sheet(QStringLiteral("level"));
        Shell().launch.userLevel = level;
        auto* page = new MaintenancePage;
        sheet.AddPage(page);
        sheet.Create();
        for (const int id : {MaintenancePage::kIdMasterReset, MaintenancePage::kIdSelfTest,
                             MaintenancePage::kIdFactoryReset, MaintenancePage::kIdDisconnect,
                             MaintenancePage::kIdAdvertise}) {
            auto* button = Control<QPushButton>(*page, id);
            ASSERT_NE(button, nullptr) << id;
            EXPECT_EQ(button->isEnabled(), level >= 2) << id;
        }
    }
}

TEST_F(MaintenancePageTest, ShowsTheProceduresAndFillsTheHiddenFields) {
    MaintenancePage* page = ShowPage(9);
    auto* tag = Control<QLineEdit>(*page, 1009);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->text(), QStringLiteral("PALLAS01"));
    // Asks whether the field would show if the page did. Plain isVisible is also false when a
    // parent is hidden, so it would not prove that the field itself is.
    EXPECT_FALSE(tag->isVisibleTo(page)) << "the information fields are hidden";
    EXPECT_TRUE(page->IsTimerActive(kMaintenanceTimer));

    m_sheet.resize(560, 360);
    EXPECT_TRUE(kv::ui::test::Render(m_sheet, 1.0).save(ShotsDir() + "/maintenance_page.png"));
}

TEST_F(MaintenancePageTest, TheToolsMenuFollowsTheControlsFlag) {
    MaintenancePage* page = ShowPage(9);
    // Both values are tried on one page, so the second turn shows that the menu follows the
    // current flag and not the state at creation.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        page->EnableControls(on);
        QMenu tools;
        page->BuildToolsMenu(tools);
        // Fatal, because front() on an empty list is undefined.
        ASSERT_FALSE(tools.actions().empty());
        QAction* reset = tools.actions().front();
        EXPECT_EQ(reset->text().toStdString(), std::string(kv::rc::ProgramText("sCL5_22")));
        EXPECT_EQ(reset->isEnabled(), on);
    }
}

// The Overview's Reset runs Master Reset in the step dialog.
TEST_F(MaintenancePageTest, TheOverviewsResetRunsMasterReset) {
    OverviewPage overview([] { return nullptr; }, [] {});
    std::string caption;
    kv::ui::ScriptedModalRunner runner;
    // The caption is copied while the dialog is open, since the records checked below are read
    // after it has closed. Cancel ends the dialog at its first step.
    runner.QueueResult(IDCANCEL, [&](QDialog& dialog) { caption = dialog.windowTitle().toStdString(); });
    overview.OnCommand(kCmdReset);
    ASSERT_EQ(runner.Records().size(), 1U);
    EXPECT_EQ(runner.Records()[0].objectName, QStringLiteral("procedureStepDialog"));
    EXPECT_EQ(caption, "Perform Master Reset");
}

// One procedure and what its dialog should show. The three vectors run in parallel: entry i
// describes the dialog just before the i-th press of Continue, so they must have equal lengths.
struct DialogCase {
    const char* name;
    int button;
    std::string password;
    int combo;
    std::vector<std::string> clues;  // after each step ran
    std::vector<bool> editShown;
    std::vector<bool> comboShown;
};

class MaintenanceDialogTest : public MaintenancePageTest,
                              public ::testing::WithParamInterface<DialogCase> {};

// Each press of Continue runs the next step; the picture of every step is kept.
TEST_P(MaintenanceDialogTest, WalksTheStepsWithContinue) {
    const DialogCase& c = GetParam();
    MaintenancePage* page = ShowPage(9);
    std::vector<std::string> clues;
    std::vector<bool> editShown;
    std::vector<bool> comboShown;
    kv::ui::ScriptedModalRunner runner;
    // Runs while the dialog is open, inside the click on the page's button further down, so the
    // vectors it fills are complete when that click returns.
    runner.QueueResult(IDOK, [&](QDialog& dialog) {
        dialog.resize(420, 200);
        auto* clue = Control<QLabel>(dialog, CProcedureStepDlg::kIdClue);
        auto* edit = Control<QLineEdit>(dialog, CProcedureStepDlg::kIdEdit);
        auto* combo = Control<QComboBox>(dialog, CProcedureStepDlg::kIdCombo);
        auto* next = Control<QPushButton>(dialog, CProcedureStepDlg::kIdContinue);
        ASSERT_TRUE(clue && edit && combo && next);
        // Stops once the dialog has closed with a result. The one extra pass lets a dialog with
        // too many steps record a surplus clue and fail the comparison, instead of looping
        // forever: Master Reset has four clues and gets at most five passes.
        for (std::size_t step = 1; dialog.result() == 0 && step <= c.clues.size() + 1; ++step) {
            // Recorded before the press: the first step has already run when the dialog opens, so
            // its clue comes first.
            clues.push_back(clue->text().toStdString());
            editShown.push_back(!edit->isHidden());
            comboShown.push_back(!combo->isHidden());
            EXPECT_TRUE(kv::ui::test::Render(dialog, 1.0).save(
                ShotsDir() + "/procedure_" + QString::fromUtf8(c.name) + "_step" +
                QString::number(step) + ".png"));
            // Filled in only on a step that shows the edit; the combo below is treated the same
            // way. The entry has to be there before the press, which is when the step reads it.
            if (!edit->isHidden()) {
                edit->setText(QString::fromStdString(c.password));
            }
            if (!combo->isHidden()) {
                combo->setCurrentIndex(c.combo);
            }
            next->click();
        }
    });
    Control<QPushButton>(*page, c.button)->click();

    EXPECT_EQ(runner.Unexpected(), 0);
    EXPECT_EQ(clues, c.clues);
    EXPECT_EQ(editShown, c.editShown);
    EXPECT_EQ(comboShown, c.comboShown);
}

// Each flag belongs to the clue in the same place. In Disconnect the combo flags {false, true,
// false} mean that the second clue, about reconnecting, comes with the list, where index 1 is
// chosen; in FactoryReset the edit appears with the first clue alone.
const DialogCase kDialogCases[] = {
    {"MasterReset",
     MaintenancePage::kIdMasterReset,
     "",
     0,
     {"WARN-Loop should be removed from automatic control", "About to perform device reset",
      "Device reset OK", "NOTE-Loop may be returned to automatic control"},
     {false, false, false, false},
     {false, false, false, false}},
    {"FactoryReset",
     MaintenancePage::kIdFactoryReset,
     "PALLAS",
     0,
     {"Enter Factory Reset Password", "System Restored to Factory Defaults"},
     {true, false},
     {false, false}},
    {"Disconnect",
     MaintenancePage::kIdDisconnect,
     "",
     1,
     {"Do you want to disconnect the Device from the WirelessHART Network?\n\nIt will take a "
      "few minutes to re-connect.",
      "Do you want the adapter to reconnect the network automatically?",
      "Disconnected from the WirelessHART Network"},
     {false, false, false},
     {false, true, false}},
};

// The case name becomes part of the test's name, so it must be unique and hold nothing but
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Procedures, MaintenanceDialogTest, ::testing::ValuesIn(kDialogCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The positioner group stays hidden in Orlent Pallas; its PID edits still drive Apply from the
// comparison with the device variables, and only while the controls are enabled.
TEST_F(MaintenancePageTest, ThePidEditsDriveApplyInTheHiddenGroup) {
    MaintenancePage* page = ShowPage(9);
    auto* group = page->findChild<QWidget*>(QStringLiteral("positionerGroup"));
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->isVisibleTo(page));
    auto* p = Control<QLineEdit>(*page, MaintenancePage::kIdP);
    auto* padj = Control<QLineEdit>(*page, MaintenancePage::kIdPadj);
    auto* apply = Control<QPushButton>(*page, MaintenancePage::kIdApply);
    ASSERT_TRUE(p != nullptr && padj != nullptr && apply != nullptr);
    EXPECT_EQ(p->text(), QStringLiteral("0")) << "the page's values are shown from the start";
    EXPECT_FALSE(apply->isEnabled());

    struct EditStep {
        const char* name;
        bool controlsEnabled;
        QLineEdit* edit;
        const char* text;
        bool apply;
    };
    // The steps build on each other, as both edits keep their text. After the third, P is back at
    // 0 but Padj still holds "-", which is no number and counts as changed, so Apply stays on; the
    // fourth puts Padj back to 0 and turns it off. The last makes P differ again, yet Apply stays
    // off because the controls are disabled.
    const EditStep steps[] = {
        {"pChanged", true, p, "12", true},
        {"padjSignAlone", true, padj, "-", true},
        {"pBackWhilePadjHoldsNoNumber", true, p, "0", true},
        {"padjBack", true, padj, "0", false},
        {"padjChanged", true, padj, "-3", true},
        {"padjBackAgain", true, padj, "0", false},
        {"disabled", false, p, "12", false},
    };
    for (const EditStep& s : steps) {
        SCOPED_TRACE(s.name);
        page->EnableControls(s.controlsEnabled);
        s.edit->setText(QString::fromUtf8(s.text));
        // setText emits textChanged but not textEdited, which Qt keeps for typing, so the signal
        // is sent by hand to stand for the user's edit.
        emit s.edit->textEdited(s.edit->text());
        EXPECT_EQ(apply->isEnabled(), s.apply);
    }

    // Shown for the picture alone, after the checks that need the group hidden; the sheet is made
    // taller to give it room.
    group->show();
    m_sheet.resize(560, 620);
    EXPECT_TRUE(kv::ui::test::Render(m_sheet, 1.0)
                    .save(ShotsDir() + "/maintenance_page_positioner.png"));
}

}  // namespace maintenance_page_test
}  // namespace kv::pallas
