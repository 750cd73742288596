// Orlent JVP2's Monitor page offscreen in the program's sheet, offline over the recording
// server: the start's identity and values, each display state on the sheet's mode text and lamp,
// the Setup Wizard button and the scale's drag, the Tools menu through the sheet, and the Change
// Mode dialog with its three radios; screenshots of each.

#include "monitor/Jvp2MonitorPage.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Jvp2SheetFixture.h"
#include "ScratchEnvironment.h"
#include "dialogs/CChangeModeDlg.h"
#include "helpers/Jvp2Bound.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "kv/rc/ProgramTexts.h"
#include "settings/ProductSettings.h"
#include "sheet/Jvp2ProgramSheet.h"
#include "startup/Jvp2Globals.h"
#include "status/LampGridPage.h"
#include "ui/HorizontalScale.h"
#include "ui/IndicatorLamp.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::jvp2::monitor_page_test {
namespace {

// Runs the Monitor page inside the whole program sheet, so that a change made in the model or the
// bound device variables is checked where the user would see it. SetUp fills the variables before
// the sheet starts, because the start reads them, and only then fetches the page. The tests push
// display states through the page's model and read the widgets by object name, while menus and
// other pages are reached through the page set. File dialogs and message boxes are answered from
// queues that must be filled before the action that opens them.
class Jvp2MonitorPageTest : public test::Jvp2SheetTest {
protected:
    void SetUp() override {
        // The byte variables name their type because a plain integer literal would deduce int; the
        // float ones deduce correctly from their F suffix.
        SetBound<std::uint8_t>("OptionConfig", 0x01);
        SetBound<std::uint8_t>("PresUnits", 6);
        SetBound("LowSignal", 4.0F);
        SetBound("HighSignal", 20.0F);
        SetBound<std::uint8_t>("ConfigFlags1", 0x02);
        SetBound<std::uint8_t>("ConfigFlags2", 0x8C);
        SetBound("TightShutoff", 1.0F);
        SetBound("HighPositionLimit", 95.0F);
        SetBound("LowPositionLimit", 5.0F);
        // A fatal failure inside StartSheet returns only from StartSheet; the macro makes SetUp
        // stop too, before it uses a sheet that did not start.
        ASSERT_NO_FATAL_FAILURE(StartSheet(900, 760));
        m_page = m_pages->Monitor();
        ASSERT_NE(m_page, nullptr);
    }

    template <class W>
    W* Find(const char* name) const {
        // Searches below the page only; the mode text and the lamp belong to the sheet and are
        // fetched from it.
        return FindIn<W>(m_page, name);
    }

    // Set anew by SetUp for each test; the fixture only borrows the page and never deletes it.
    Jvp2MonitorPage* m_page = nullptr;
};

TEST_F(Jvp2MonitorPageTest, TheStartShowsTheIdentityOffline) {
    EXPECT_EQ(m_page->DisplayState(), kManualMode) << "offline starts in manual mode";
    // The tag keeps its padding to eight characters here, and the window title below ends with the
    // same two blanks.
    EXPECT_EQ(Find<QLineEdit>("tag")->text(), QStringLiteral("FV-101  "));
    EXPECT_EQ(Find<QLineEdit>("descriptor")->text(), QStringLiteral("FEED WATER VALVE"));
    EXPECT_EQ(m_sheet->windowTitle(), QStringLiteral("Orlent JVP2 - Offline FV-101  "));
    EXPECT_EQ(Find<QLabel>("pressureUnitText")->text(), QStringLiteral("(psi)"));
    EXPECT_TRUE(m_notifier.Boxes().empty());
    // The tabs after the Monitor came once the start had read the device.
    EXPECT_GT(m_sheet->GetPageCount(), 1);
}

TEST_F(Jvp2MonitorPageTest, EachDisplayStateShowsOnTheSheet) {
    // What one display state must show: the lamp's colour, whether the wizard button is enabled
    // and whether the scale's pointers can be dragged.
    struct StateCase {
        int state;
        const char* file;
        QColor lamp;
        bool wizard;
        bool drag;
    };
    // The order matters for the last row: No Communication follows the transfer, where dragging is
    // off, so false is expected. Placed right after the manual row it would have to expect true.
    const StateCase cases[] = {
        {kOperatingMode, "jvp2mon-operating.png", QColor(0x00, 0xFF, 0x00), true, false},
        {kManualMode, "jvp2mon-manual.png", QColor(0xFF, 0xFF, 0x00), true, true},
        {kSetupMode, "jvp2mon-setup.png", QColor(0xFF, 0xFF, 0x00), true, false},
        {kFailureMode, "jvp2mon-failure.png", QColor(0xFF, 0x00, 0x00), false, false},
        {kTransferState, "jvp2mon-transfer.png", QColor(0xFF, 0x00, 0x00), false, false},
        // No Communication leaves the drag as the state before had it.
        {kNoCommState, "jvp2mon-nocomm.png", QColor(0xFF, 0x00, 0x00), false, false},
    };
    Jvp2MonitorView& view = *m_page;
    // The readouts agree with each other: 50 percent of a 4 to 20 mA loop is 4 + 0.5 x 16 = 12.00
    // mA.
    Jvp2Readouts values;
    values.position = "42.0";
    values.setpoint = "42.0";
    values.signalPercent = "50.0";
    values.signalMa = "12.00";
    values.pressure = "12.6";
    values.positionValue = 42.0F;
    values.setpointValue = 42.0F;
    values.signalSetpointValue = 50.0F;
    view.ShowReadouts(values);
    view.ShowStatus("Additional Status Available\r\n", true);
    QLabel* modeText = m_sheet->StatusText();
    ASSERT_NE(modeText, nullptr);
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.state);
        // The state is set in the model, not on the page, so the checks below cover the way from
        // model to widgets.
        m_page->Model().ShowMode(c.state);
        EXPECT_EQ(m_page->DisplayState(), c.state);
        EXPECT_EQ(modeText->text().toStdString(), DescribeDisplayState(c.state, 9).text);
        ASSERT_NE(m_sheet->Lamp(), nullptr);
        EXPECT_EQ(m_sheet->Lamp()->UnlitColor(), c.lamp);
        EXPECT_EQ(Find<QPushButton>("setupWizardButton")->isEnabled(), c.wizard);
        EXPECT_EQ(Find<kv::ui::HorizontalScale>("positionScale")->PointersDraggable(), c.drag);
        Shot(*m_sheet, c.file);
    }
    // Checked after the loop: walking through all six states must not clear or change the readout
    // shown before it.
    EXPECT_EQ(Find<QLineEdit>("position")->text(), QStringLiteral("42.0"));
}

TEST_F(Jvp2MonitorPageTest, TheToolsMenuComesThroughTheSheet) {
    // The state comes before BuildToolsMenu, since the entries are enabled for the state at the
    // time the menu is built.
    m_page->Model().ShowMode(kTransferState);
    QMenu menu;
    m_pages->BuildToolsMenu(m_page, menu);
    std::vector<std::string> enabled;
    for (QAction* action : menu.actions()) {
        if (!action->isSeparator() && action->isEnabled()) {
            enabled.push_back(action->text().toStdString());
        }
    }
    // In a transfer: Cancel Transfer, the report entries, Detach Trend and Help; Backup NVM is
    // off anyway offline.
    EXPECT_EQ(enabled, (std::vector<std::string>{"Cancel Transfer", "Report Setup...", "Report...",
                                                 "Detach Trend", "Help"}));
    // Counts separators and disabled entries too, so an entry that is missing rather than greyed
    // out fails here.
    EXPECT_EQ(menu.actions().size(), 17);
}

TEST_F(Jvp2MonitorPageTest, TheChangeModeDialogHasTheThreeModes) {
    // State, mode and level go into Jvp2ModeChoices; the rest is what the dialog must offer and,
    // once the given radio is taken, return.
    struct DialogCase {
        const char* name;
        int state;
        int mode;
        int level;
        std::array<bool, 3> enabled;
        int check;  // the radio the user takes
        int chosen;
    };
    // Level 9 in manual opens all three radios, level 1 loses Setup, and a failure at level 0
    // leaves only Manual. The radio taken is an enabled one in each case.
    const DialogCase cases[] = {
        {"Manual", kManualMode, kManualMode, 9, {true, true, true}, 2, kSetupMode},
        {"Level1", kOperatingMode, kOperatingMode, 1, {true, true, false}, 1, kManualMode},
        {"Failure", kFailureMode, kFailureMode, 0, {false, true, false}, 1, kManualMode},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        kv::appkit::CChangeModeDlg dialog(Jvp2ModeChoices(c.state, c.mode, c.level), {}, nullptr,
                                          Jvp2ModeRadios());
        EXPECT_EQ(dialog.Radio(0)->text(), QStringLiteral("Operating "));
        EXPECT_EQ(dialog.Radio(1)->text(), QStringLiteral("Manual"));
        EXPECT_EQ(dialog.Radio(2)->text(), QStringLiteral("Setup"));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(dialog.Radio(i)->isEnabled(), c.enabled[static_cast<std::size_t>(i)]) << i;
        }
        dialog.show();
        Shot(dialog, (std::string("jvp2mon-changemode-") + c.name + ".png").c_str());
        dialog.Radio(c.check)->setChecked(true);
        // The dialog is built and accepted directly, without the modal runner, so ChosenMode is
        // read from an object that is still alive.
        dialog.accept();
        EXPECT_EQ(dialog.ChosenMode(), c.chosen);
    }
}

// Save JVP Data and Restore JVP Data from the Tools menu reach the device data file through the
// program's file dialogs: the file written is the one read back, and each question comes once.
TEST_F(Jvp2MonitorPageTest, SaveThenRestoreFromTheMenuWritesAndReadsTheFile) {
    // Declared ahead of the settings and file paths, which are worked out while it is in place;
    // the data file goes under its root.
    kv::hartio::test::ScratchEnvironment scratch;
    RegisterJvp2Application();
    kv::devframework::SetSettingsPath(kv::devframework::DefaultSettingsPath());
    std::filesystem::create_directories(kv::devframework::DefaultSettingsPath().parent_path());
    const std::filesystem::path file = scratch.Root() / "fv-101.dp1";
    // Builds a new menu on each call, so the entries match the current mode, and finds the entry
    // by its program text. The ASSERT leaves only this lambda, not the test.
    const auto runMenu = [this](const char* symbol) {
        QMenu menu;
        m_pages->BuildToolsMenu(m_page, menu);
        const QString text = QString::fromUtf8(kv::rc::ProgramText(symbol).data());
        for (QAction* action : menu.actions()) {
            if (action->text() == text) {
                ASSERT_TRUE(action->isEnabled()) << symbol;
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << symbol << " is not in the Tools menu";
    };
    const auto pickFile = [&file](QDialog& dialog) {
        // The cast to a reference throws if the dialog is not a QFileDialog, so a wrong dialog
        // cannot pass unnoticed.
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        files.setDirectory(QString::fromStdString(file.parent_path().string()));
        files.selectFile(QString::fromStdString(file.filename().string()));
    };
    kv::ui::ScriptedModalRunner runner;

    // The picker and both answers are queued first, because triggering the entry runs the dialogs
    // before runMenu returns.
    runner.QueueResult(QDialog::Accepted, pickFile);
    m_notifier.QueueAnswer(IDOK);  // sAP1
    m_notifier.QueueAnswer(IDOK);  // sAP1a
    runMenu("sCL5_27");
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(kv::platform::GetPrivateProfileString("TYPE", "Device", "", file), kDataFileDevice);

    // Overwrites all 16 bytes, without a terminator, so that the saved descriptor can come back
    // only from the file.
    std::memcpy(BoundBytes("Descriptor"), "CHANGED         ", 16);
    // A restore is offered in setup mode only.
    SetBound<std::uint8_t>("Mode", kSetupMode);
    m_page->Model().ShowMode(kSetupMode);
    // The notifier still holds the boxes of the save, so the restore's own boxes are those from
    // this index on.
    const std::size_t before = m_notifier.Boxes().size();
    runner.QueueResult(QDialog::Accepted, pickFile);
    m_notifier.QueueAnswer(IDYES);  // the restore question
    m_notifier.QueueAnswer(IDOK);   // sAP4
    runMenu("sCL5_27b");
    EXPECT_EQ(Jvp2().parameters.Text("Descriptor"), "FEED WATER VALVE");
    std::vector<std::string> restoreBoxes;
    const std::vector<kv::platform::ScriptedNotifier::Box> boxes = m_notifier.Boxes();
    for (std::size_t i = before; i < boxes.size(); ++i) {
        restoreBoxes.push_back(boxes[i].text);
    }
    EXPECT_EQ(restoreBoxes, (std::vector<std::string>{kRestoreQuestion,
                                                      std::string(kv::rc::ProgramText("sAP4"))}))
        << "the Configure and Calibrate pages write the restored values without a box";
    EXPECT_EQ(runner.Unexpected(), 0);
    EXPECT_EQ(m_notifier.Unexpected(), 0);
}

// The Status page comes with the pages after the start: its lamps show the bound fault bytes
// and the loop signal; "Configuration Changed" is there for firmware 1.2.4.
TEST_F(Jvp2MonitorPageTest, TheStatusPageLightsTheBoundFaults) {
    // The pointer cast gives null both for a missing page and for one of another type, and the
    // next line stops the test on either.
    auto* status = dynamic_cast<kv::appkit::LampGridPage*>(m_pages->Page(Jvp2Page::Status));
    ASSERT_NE(status, nullptr);
    SetBound<std::uint8_t>("FaultCode1", 0x10);     // Position Error
    SetBound<std::uint8_t>("FaultCode2", 0x40);     // Reset
    SetBound<std::uint8_t>("FaultCode4", 0x20);     // Configuration Changed
    SetBound<std::uint8_t>("FaultHistory2", 0x80);  // Checksum Error
    SetBound("Sig", 3.5F);                          // Low Power
    // The variables are set before the page is activated, and the pending events are processed
    // before the lamps are read.
    m_pages->ActivatePage(Jvp2Page::Status);
    QCoreApplication::processEvents();
    std::vector<std::size_t> lit;
    // Goes through all 29 lamps instead of only the expected ones, so a lamp lit by mistake also
    // fails the comparison.
    for (std::size_t i = 0; i < 29; ++i) {
        if (status->Lamp(i)->IsLit()) {
            lit.push_back(i);
        }
    }
    EXPECT_EQ(lit, (std::vector<std::size_t>{0, 1, 2, 9, 15}));
    // Visibility is checked apart from IsLit, because a hidden lamp could still report itself as
    // lit.
    EXPECT_TRUE(status->Lamp(9)->isVisible());
    EXPECT_EQ(status->ClearButton(0)->text(), QStringLiteral("Clear Faults"));
    Shot(*m_sheet, "jvp2-status.png");
}

}  // namespace
}  // namespace kv::jvp2::monitor_page_test
