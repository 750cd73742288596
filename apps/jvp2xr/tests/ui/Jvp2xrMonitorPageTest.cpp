/*
 * Drives the Monitor page inside the program's own sheet, offline, with a recording server in
 * place of the HART line. The fixture resets the shared program state, binds the values a device
 * file would leave, registers the page, and only then creates the sheet. Tests feed readings to
 * the page's view or a display mode to its model, then read the result back from the named fields
 * and the sheet's status text. The last two tests need no sheet: they open the burst, change mode
 * and tag dialogs directly, setting a dialog's members before it is shown. Pictures are saved
 * along the way.
 */
#include "monitor/Jvp2xrMonitorPage.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStringList>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <memory>
#include <string>

#include "RecordingHartServer.h"
#include "Screenshots.h"
#include "dialogs/CBurstSettingsDlg.h"
#include "dialogs/CChangeModeDlg.h"
#include "dialogs/CInputTagDataDlg.h"
#include "helpers/Jvp2xrBound.h"
#include "io/ProcessHartIO.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/MonitorDisplay.h"
#include "sheet/Jvp2xrSheet.h"
#include "sheet/MainSheet.h"
#include "startup/Jvp2xrGlobals.h"
#include "ui/HorizontalScale.h"
#include "ui/IndicatorLamp.h"

namespace kv::jvp2xr::monitor_page_test {
namespace {

// The program's sheet over its Monitor page, offline, with the recording server answering.
class Jvp2xrMonitorPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program's globals live as long as the process, so values left by an earlier test are
        // cleared before new ones are written.
        ResetJvp2xr();
        ResetMonitorState();
        m_server->AnswerCommands(true);
        // Process-wide, so the page and the dialogs reach this server without being given it.
        // TearDown has to clear it.
        kv::devframework::SetProcessHartIO(m_server.Get());
        Jvp2xrGlobals& g = Jvp2xr();
        g.frameworkGlobals.Offline = 1;
        // The menu tests depend on this level: which items are greyed is counted for level 9.
        g.launch.userLevel = 9;
        g.sheetTitle = "Orlent JVP2XR - Offline ";
        // What a device data file leaves.
        SetBound<std::uint8_t>("MfgID", 101);
        SetBound<std::uint8_t>("DeviceType", 202);
        SetBound<std::uint8_t>("TXRev", 3);
        g.boundValues.HWRev = 3;
        BoundBytes("OptionConfig")[0] = 0x57;
        SetBound<std::uint8_t>("PresUnits", 6);
        // A range of 4 to 20 makes 12 mA exactly half: (12 - 4) / (20 - 4) = 50 %.
        SetBound("LowSignal", 4.0F);
        SetBound("HighSignal", 20.0F);
        SetBound<std::uint8_t>("ConfigFlags1", 0x02);
        // Padded to eight characters with no terminating zero. The page shows the blanks too, so
        // the tag check expects them.
        std::memcpy(BoundBytes("Tag"), "JVP2XR  ", 8);
        std::memcpy(BoundBytes("Descriptor"), "SIM POSITIONER  ", 16);
        m_page = new Jvp2xrMonitorPage(m_pages);
        // Comes before CreateJvp2xrSheet, which takes the pages from m_pages. The true passed on
        // builds the menu bar's form of the menu; the pop-up is built with false.
        m_pages.UseMonitorPage(m_page, m_page,
                               [this](QMenu& menu) { m_page->BuildMonitorMenu(menu, true); });
        m_sheet = CreateJvp2xrSheet(m_pages, [](int) {});
        ASSERT_NE(m_sheet, nullptr);
        m_sheet->resize(900, 720);
        m_sheet->Create();
        m_sheet->show();
        // The Monitor's start is a queued call.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
    }
    void TearDown() override {
        // The sheet goes first, while the server is still connected, in case closing it talks to
        // the device. The connection is cleared next, and deferred deletes run last.
        m_sheet.reset();
        kv::devframework::SetProcessHartIO(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void Shot(QWidget& widget, const char* name) {
        const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("jvp2xr"));
        QDir().mkpath(dir);
        EXPECT_TRUE(kv::ui::test::Render(widget, 1.0).save(
            dir + QStringLiteral("/") + QString::fromUtf8(name) + QStringLiteral(".png")));
    }
    QString Field(const char* name) {
        auto* edit = m_page->findChild<QLineEdit*>(QString::fromUtf8(name));
        // A missing field gives "(none)", so a test that expects an empty field can't pass because
        // the field was not found.
        return edit != nullptr ? edit->text() : QStringLiteral("(none)");
    }
    // Takes a made-up reading the way to the screen: clamp, format, show. The expected position
    // comes from the page's own model for the same signal, so the setpoint fits the bound range.
    // No device is polled.
    void ShowValues(float position, float signal) {
        PollReading reading;
        reading.pos = position;
        reading.sig = signal;
        reading.pres = 14.2F;
        reading.qv = 15.8F;
        reading.tv = 30.0F;
        reading.presUnits = 6;
        reading.option0 = 0x57;
        const float expected = m_page->Model().ExpectedPosition(signal);
        Jvp2xrMonitorView& view = *m_page;
        view.ShowReadouts(FormatReadouts(ClampReading(reading), expected), expected);
    }

    kv::platform::ScriptedNotifier m_notifier;
    KvComPtr<kv::launcher::test::RecordingHartServer> m_server =
        KvComPtr<kv::launcher::test::RecordingHartServer>::Adopt(
            new kv::launcher::test::RecordingHartServer());
    Jvp2xrPages m_pages;
    // Raw pointer, never deleted by the fixture; it must not be used once m_sheet is reset.
    Jvp2xrMonitorPage* m_page = nullptr;
    std::unique_ptr<kv::appkit::MainSheet> m_sheet;
};

TEST_F(Jvp2xrMonitorPageTest, AnOfflineStartShowsManualAndAddsThePages) {
    EXPECT_EQ(m_sheet->StatusText()->text(), QStringLiteral("Manual"));
    // More than the Monitor page alone: the queued start has added the others. This would fail
    // without the event passes in SetUp.
    EXPECT_GT(m_sheet->GetPageCount(), 1);
    EXPECT_TRUE(m_notifier.Boxes().empty());
    EXPECT_EQ(Field("tag"), QStringLiteral("JVP2XR  "));
}

TEST_F(Jvp2xrMonitorPageTest, ShowsTheValuesAndEachMode) {
    ShowValues(42.25F, 12.0F);
    // 42.25 is exact in binary, so it lies halfway between two results and is rounded to the even
    // digit, 42.2 and not 42.3.
    EXPECT_EQ(Field("position"), QStringLiteral("42.2"));
    EXPECT_EQ(Field("signalMa"), QStringLiteral("12.00"));
    EXPECT_EQ(Field("signalPercent"), QStringLiteral("50.0"));
    EXPECT_EQ(Field("supplyPressure"), QStringLiteral("30.0"));
    struct Shown {
        int code;
        std::uint8_t subMode;
        const char* text;
        const char* shot;
    };
    // Kept in a string that outlives the table, because the last row holds a plain pointer into
    // it.
    const std::string noComm(kv::rc::ProgramText("sQ2MON6"));
    const Shown shown[] = {{kDisplayNormal, 0, "Normal", "jvp2xr-monitor-normal"},
                           {kDisplaySetup, 0, "Setup", "jvp2xr-monitor-setup"},
                           {kDisplayFailsafe, 0x02, "FailSafe", "jvp2xr-monitor-failsafe"},
                           {kDisplayNoComm, 0, noComm.c_str(), "jvp2xr-monitor-comm-lost"}};
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.text);
        // Bound before the mode is shown. The failsafe row is the one with a submode; the others
        // put it back to 0, so no row inherits it.
        SetBound<std::uint8_t>("SubMode", s.subMode);
        m_page->Model().ShowDeviceMode(s.code);
        EXPECT_EQ(m_sheet->StatusText()->text(), QString::fromUtf8(s.text));
        Shot(*m_sheet, s.shot);
    }
}

// The lost line's look: every value field, the status text and its lamp are emptied and the
// scale shows no position, so nothing read before stands on the page as if it were live.
TEST_F(Jvp2xrMonitorPageTest, ALostLineEmptiesTheValues) {
    // Fills the page first. The fatal checks that follow prove there was something to clear,
    // otherwise empty fields would show nothing.
    ShowValues(42.25F, 12.0F);
    Jvp2xrMonitorView& view = *m_page;
    view.ShowStatus("Field device malfunction", true);
    ASSERT_EQ(Field("position"), QStringLiteral("42.2"));
    ASSERT_TRUE(m_page->Scale()->Value().has_value());
    // Two separate steps: this empties the page's readouts, and ShowDeviceMode then changes the
    // sheet's status text.
    view.ClearReadouts();
    m_page->Model().ShowDeviceMode(kDisplayNoComm);
    for (const char* name : {"position", "setpoint", "signalPercent", "signalMa", "pressure",
                             "pressure2", "supplyPressure"}) {
        EXPECT_EQ(Field(name), QString()) << name;
    }
    auto* status = m_page->findChild<QPlainTextEdit*>(QStringLiteral("statusText"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->toPlainText().isEmpty());
    auto* lamp = m_page->findChild<kv::ui::IndicatorLamp*>(QStringLiteral("statusLamp"));
    ASSERT_NE(lamp, nullptr);
    EXPECT_FALSE(lamp->IsLit());
    // No value at all, which differs from a position of 0.
    EXPECT_FALSE(m_page->Scale()->Value().has_value());
    EXPECT_EQ(m_sheet->StatusText()->text(), QString::fromStdString(std::string(
                                                  kv::rc::ProgramText("sQ2MON6"))));
    Shot(*m_sheet, "jvp2xr-monitor-comm-lost-values");
}

TEST_F(Jvp2xrMonitorPageTest, TheConsoleShowsTheReply) {
    // Mode 3 is what the console names "Normal Mode".
    SetBound<std::uint8_t>("Mode", 3);
    QComboBox* lines = m_page->ConsoleLines();
    // The line is found by its text, not by its place, so the list may be reordered. A changed
    // text gives -1 and selects nothing.
    lines->setCurrentIndex(lines->findText(QStringLiteral("249 Read Operating Mode")));
    m_page->OnSendCmd();
    EXPECT_EQ(m_page->ConsoleOutput()->toPlainText(), QStringLiteral("Normal Mode\n"));
    Shot(*m_sheet, "jvp2xr-console-reply");
}

TEST_F(Jvp2xrMonitorPageTest, TheMenuIsGreyedByTheDisplay) {
    m_page->Model().ShowDeviceMode(kDisplayNormal);
    QMenu menu;
    m_page->BuildMonitorMenu(menu, false);
    int greyed = 0;
    for (QAction* action : menu.actions()) {
        // The condition covers the whole expression before the question mark, so each greyed
        // command adds 1 and separators add nothing.
        greyed += !action->isSeparator() && !action->isEnabled() ? 1 : 0;
    }
    // The strokes, Cancel Transfer and Restore in Normal at level 9, and offline Backup NVM and
    // Change HART Rev.
    EXPECT_EQ(greyed, 7);
    menu.adjustSize();
    Shot(menu, "jvp2xr-monitor-menu");
}

// In Setup at level 9 both data-file commands are offered, on the page's pop-up and the sheet's
// menu alike.
TEST_F(Jvp2xrMonitorPageTest, SetupOffersSaveAndRestoreJvpData) {
    m_page->Model().ShowDeviceMode(kDisplaySetup);
    for (const bool popup : {true, false}) {
        SCOPED_TRACE(popup ? "pop-up" : "menu bar");
        QMenu menu;
        m_page->BuildMonitorMenu(menu, !popup);
        // Holds just the enabled items, so a command that is absent and one that is greyed both
        // fail the check below.
        QStringList enabled;
        for (QAction* action : menu.actions()) {
            if (action->isEnabled()) {
                enabled << action->text();
            }
        }
        for (const char* item : {"sCL5_27", "sCL5_27b"}) {
            const std::string_view text = kv::rc::ProgramText(item);
            // The length is passed on because a string_view need not end with a zero.
            EXPECT_TRUE(enabled.contains(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))))
                << item;
        }
        if (popup) {
            menu.adjustSize();
            const QString dir = kv::ui::test::ShotsDir();
            QDir().mkpath(dir);
            EXPECT_TRUE(kv::ui::test::Render(menu, 1.0).save(dir + QStringLiteral("/r74-monitor-menu-setup.png")));
        }
    }
}

TEST(Jvp2xrMonitorDialogs, BurstSettingsAndChangeModeRender) {
    CBurstSettingsDlg burst(nullptr, [](int) {});
    // The members are set before show, and the controls take their state from them.
    burst.m_editable = 1;
    burst.m_burstMode = 1;
    burst.m_burstCommand = 3;
    burst.m_burstSlot = {0, 2, 4, 5};
    burst.show();
    auto* command = burst.findChild<QComboBox*>(kv::dialogs::ControlName(1307));
    ASSERT_NE(command, nullptr);
    // Command number 3 selects the line for Cmd9: the member is a code for the choice and not the
    // HART command itself.
    EXPECT_EQ(command->currentText(), QStringLiteral("Cmd9: Device vars w/ status"));
    EXPECT_TRUE(command->isEnabled());
    burst.adjustSize();
    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("jvp2xr"));
    QDir().mkpath(dir);
    EXPECT_TRUE(kv::ui::test::Render(burst, 1.0).save(dir + QStringLiteral("/k71-burst-settings.png")));

    // Change Mode in the Failsafe display offers Manual only.
    kv::appkit::CChangeModeDlg mode(ChangeModeChoices(kDisplayFailsafe, 0, 9), {}, nullptr);
    mode.show();
    const QList<QRadioButton*> radios = mode.findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 3);
    int enabled = 0;
    for (QRadioButton* radio : radios) {
        // One radio of the three may be enabled, and none is checked, so the user has to choose.
        enabled += radio->isEnabled() ? 1 : 0;
        EXPECT_FALSE(radio->isChecked());
    }
    EXPECT_EQ(enabled, 1);
    mode.adjustSize();
    EXPECT_TRUE(kv::ui::test::Render(mode, 1.0).save(dir + QStringLiteral("/k71-change-mode.png")));

    // Nothing is set here, so the defaults apply: the dialog is not editable and its slot list has
    // no selection, index -1.
    CBurstSettingsDlg readOnly(nullptr, [](int) {});
    readOnly.show();
    auto* slot = readOnly.findChild<QComboBox*>(kv::dialogs::ControlName(1308));
    ASSERT_NE(slot, nullptr);
    EXPECT_FALSE(slot->isEnabled());
    EXPECT_EQ(slot->currentIndex(), -1);
}

TEST(Jvp2xrTagDataDialog, OpensWithTheCallersDateAndRefusesABadOne) {
    kv::platform::ScriptedNotifier notifier;
    // The program's texts are the window tests' own (loaded once by their main).
    CInputTagDataDlg dialog;
    dialog.m_Tag = "JVP2XR";
    dialog.m_Descriptor = "SIM";
    // Day, month and years since 1900, so 14 December 2026. m_UseCallerDate makes the dialog show
    // this date.
    dialog.m_Day = 14;
    dialog.m_Month = 12;
    dialog.m_Year = 126;
    dialog.m_UseCallerDate = true;
    dialog.show();
    auto* date = dialog.findChild<QLineEdit*>(kv::dialogs::ControlName(CInputTagDataDlg::kIdDate));
    ASSERT_NE(date, nullptr);
    // Kept as shown, so the test can put back a valid date later without knowing its format.
    const QString shown = date->text();
    EXPECT_FALSE(shown.isEmpty());
    date->setText(QStringLiteral("31 FOO 2026"));
    // FOO is no month, so accept reports it in a message box and leaves the dialog open.
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible()) << "a bad date keeps the dialog open";
    // Fatal, because the next line reads the first box.
    ASSERT_EQ(notifier.Boxes().size(), 1U);
    EXPECT_EQ(notifier.Boxes()[0].text, std::string(kv::rc::ProgramText("sUTIL5")));
    date->setText(shown);
    // The shown text must be read back to the same three numbers, so showing and parsing agree.
    dialog.accept();
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(dialog.m_Day, 14);
    EXPECT_EQ(dialog.m_Month, 12);
    EXPECT_EQ(dialog.m_Year, 126);
}

}  // namespace
}  // namespace kv::jvp2xr::monitor_page_test
