/*
 * Runs the real Monitor page inside the program's sheet against a recording HART server, once with
 * the controller off and once with it on. The fixture fills the bound variables first, then builds
 * the pages and the sheet, and lets queued calls run so that the Monitor's start is over before a
 * test looks at anything. From there the tests drive the page directly: Tick calls the model's
 * timer handler and moves a fake clock, and the results are read back from the line edits, the
 * scale, the menu and the server's list of calls. The bound variables and the HART connection are
 * process-wide, so SetUp and TearDown have to leave them reset for the next run.
 */
#include "monitor/Jvp1MonitorPage.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <memory>
#include <string>

#include "RecordingHartServer.h"
#include "Screenshots.h"
#include "binding/Jvp1Conversions.h"
#include "check/Jvp1CheckPage.h"
#include "dialogs/Jvp1ModeChoices.h"
#include "io/ProcessHartIO.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/TestClocks.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/Jvp1MonitorMenu.h"
#include "sheet/Jvp1ProgramPages.h"
#include "sheet/Jvp1Sheet.h"
#include "sheet/MainSheet.h"
#include "startup/Jvp1Globals.h"
#include "ui/HorizontalScale.h"
#include "ui/IndicatorLamp.h"

namespace kv::jvp::jvp1_monitor_page_test {
namespace {

// The program's pages with a device data file that loads.
class LoadedPages final : public Jvp1Pages {
public:
    // Answers true without reading a file, so the values LoadDeviceValues stored beforehand stand
    // as the loaded data.
    std::optional<bool> LoadDeviceDataFile() override { return true; }
};

// Copies the characters with no terminator and no length check, so the text must fit the bound
// variable. Bytes after a shorter text keep their old value, which is why the fixture resets the
// variables first.
void SetText(const char* name, const std::string& text) {
    std::uint8_t* bytes = BoundBytes(name);
    std::copy(text.begin(), text.end(), bytes);
}

// The values a device data file of a positioner at work leaves in the bound variables.
void LoadDeviceValues(bool controller) {
    SetBoundValue<std::uint8_t>("MfgID", 101);
    SetBoundValue<std::uint8_t>("DeviceType", 200);
    SetText("Tag", "FV-1042 ");
    SetText("Descriptor", "FEED WATER VALVE");
    SetText("Message", "LOOP 7 REBUILT 2026");
    const std::uint8_t date[3] = {14, 12, 126};
    std::copy(std::begin(date), std::end(date), BoundBytes("Date"));
    SetBoundValue<std::uint32_t>("AssyNumber", 420117);
    // The signal range gives the percentage the test expects: 11.6 mA between 4 and 20 mA is (11.6
    // - 4) / 16 = 47.5 %.
    SetBoundValue("LowSignal", 4.0F);
    SetBoundValue("HighSignal", 20.0F);
    SetBoundValue("HighPressure", 30.0F);
    SetBoundValue("Pos", 47.3F);
    SetBoundValue("Sig", 11.6F);
    SetBoundValue("Pres", 31.25F);
    SetBoundValue<std::uint8_t>("PresUnits", 6);
    // Bit 0x20 switches the controller on, while CtrlEnable below says that the device has the
    // option. Both follow the same parameter here, so the case of an option present but switched
    // off does not arise in this file.
    SetBoundValue<std::uint8_t>("ConfigFlags1", controller ? 0x20 : 0x00);
    SetBoundValue<std::uint8_t>("ConfigFlags2", 0x8C);
    SetBoundValue<std::uint8_t>("CtrlEnable", controller ? 1 : 0);
    SetBoundValue("TightShutoff", 2.0F);
    SetBoundValue("HighPositionLimit", 98.0F);
    SetBoundValue("LowPositionLimit", 3.0F);
    SetBoundValue("SP", 55.0F);
    SetBoundValue<std::int16_t>("CtrlOut", 7700);
}

class Jvp1MonitorPageTest : public ::testing::TestWithParam<bool> {
protected:
    // The order matters: the reset would wipe the values if it came after LoadDeviceValues, and
    // the server has to be in place before the sheet starts the Monitor, whose first reads go
    // through it.
    void SetUp() override {
        ResetJvp1();
        m_server->AnswerCommands(true);
        kv::devframework::SetProcessHartIO(m_server.Get());
        Jvp1Globals& g = Jvp1();
        g.frameworkGlobals.Offline = 1;
        g.launch.userLevel = 9;
        g.sheetCaption = "Orlent JVP - ";
        LoadDeviceValues(GetParam());
        m_pages = std::make_unique<LoadedPages>();
        InstallJvp1MonitorPage(*m_pages);
        InstallJvp1Pages(*m_pages);
        m_sheet = CreateJvp1Sheet(*m_pages, [](int) {});
        ASSERT_NE(m_sheet, nullptr);
        m_sheet->resize(860, 700);
        m_sheet->Create();
        m_sheet->show();
        // The Monitor's start is a queued call.
        for (int i = 0; i < 5; ++i) {
            // Several rounds, because a queued call handled in one round may post another that
            // only a later round delivers.
            QCoreApplication::processEvents();
        }
        m_page = dynamic_cast<Jvp1MonitorPage*>(m_pages->Page(Jvp1Page::Monitor));
        // A failed assertion here stops the test body from running, so the tests use m_page
        // without checking it. TearDown still runs, and copes with a sheet or pages that were not
        // made.
        ASSERT_NE(m_page, nullptr);
    }
    void TearDown() override {
        // The sheet goes before the pages it was created with, and both go while the server is
        // still connected, so a call made during closing still has somewhere to go.
        m_sheet.reset();
        m_pages.reset();
        kv::devframework::SetProcessHartIO(nullptr);
        // Objects given to deleteLater are only destroyed when their event is delivered.
        // Delivering it here keeps them from living on into the next SetUp, and destroys them
        // before the globals are reset.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetJvp1();
    }

    // Ticks of the poll, 250 ms apart on the fake clock.
    void Tick(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            // The handler runs first and the clock moves after it, so the first tick sees the time
            // as it stood. Tick(10) polls at 0, 250 and so on up to 2250 ms and leaves the clock
            // at 2500 ms.
            m_page->Model().OnTimer(1);
            m_clock.Advance(std::chrono::milliseconds{250});
        }
    }
    QString Field(const char* name) {
        auto* edit = m_page->findChild<QLineEdit*>(QString::fromUtf8(name));
        // A missing field reads as "(none)" and not as empty text, since the controller case
        // expects empty signal fields and would otherwise pass with the fields gone.
        return edit != nullptr ? edit->text() : QStringLiteral("(none)");
    }
    void Shot(const char* name) {
        const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("jvp"));
        // Saving a picture does not create its folder, so the folder is made first. mkpath also
        // succeeds when it already exists.
        QDir().mkpath(dir);
        EXPECT_TRUE(kv::ui::test::Render(*m_sheet, 1.0)
                        .save(dir + QStringLiteral("/") + QString::fromUtf8(name) +
                              QStringLiteral(".png")));
    }

    kv::platform::FakeTimeSource m_clock;
    // Declared after m_clock, so it is destroyed first and the fake clock is never in force after
    // its own end. Within this fixture only Tick advances the time.
    kv::platform::ScopedTimeSource m_clockInForce{m_clock};
    kv::platform::ScriptedNotifier m_notifier;
    KvComPtr<kv::launcher::test::RecordingHartServer> m_server =
        KvComPtr<kv::launcher::test::RecordingHartServer>::Adopt(
            new kv::launcher::test::RecordingHartServer());
    std::unique_ptr<LoadedPages> m_pages;
    std::unique_ptr<kv::appkit::MainSheet> m_sheet;
    Jvp1MonitorPage* m_page = nullptr;
};

TEST_P(Jvp1MonitorPageTest, ShowsTheIdentityValuesAndMode) {
    const bool controller = GetParam();
    EXPECT_EQ(m_page->DisplayedMode(), kModeManual);
    // Compares the seven characters of the tag itself, so the padding blank stored behind it does
    // not matter.
    EXPECT_EQ(Field("tag").left(7), QStringLiteral("FV-1042"));
    EXPECT_EQ(Field("assemblyNumber"), QStringLiteral("420117"));
    // The identity above is there from the start, but the live values are checked only after 2.5 s
    // of polling.
    Tick(10);
    EXPECT_EQ(Field("position"), QStringLiteral("47.3"));
    EXPECT_EQ(Field("pressure"), QStringLiteral("  31.25"));
    // With the controller on, the signal fields stay blank although a signal of 11.6 mA is stored.
    EXPECT_EQ(Field("signalMa"), controller ? QString() : QStringLiteral("11.60"));
    EXPECT_EQ(Field("signalPercent"), controller ? QString() : QStringLiteral("47.5"));
    EXPECT_EQ(m_sheet->StatusText()->text(), QStringLiteral("Manual"));
    EXPECT_TRUE(m_page->Scale()->PointersDraggable());
    EXPECT_TRUE(m_sheet->windowTitle().startsWith(QStringLiteral("Orlent JVP - FV-1042")));
    // The sheet added the pages after the Monitor's reads.
    EXPECT_EQ(m_sheet->GetPageCount(), controller ? 10 : 7);
    Shot(controller ? "monitor-controller-on" : "monitor-controller-off");
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

TEST_P(Jvp1MonitorPageTest, TheToolsMenuIsTheMonitorsGrayedByTheMode) {
    QMenu menu;
    m_pages->BuildToolsMenu(m_page, menu);
    int enabled = 0;
    // actions() lists the menu's direct entries, so a submenu would count as one whatever it
    // holds. Separators are skipped because they can be enabled too.
    for (QAction* action : menu.actions()) {
        if (!action->isSeparator() && action->isEnabled()) {
            ++enabled;
        }
    }
    // Manual with full access: everything but Cancel Transfer.
    EXPECT_EQ(enabled, 9);
    // The action is found by its object name and not by its caption or place, so a reordered menu
    // does not break the test.
    auto* cancel = menu.findChild<QAction*>(QStringLiteral("command32822"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_FALSE(cancel->isEnabled());
}

// The Check page's Set Manual Mode runs on the Monitor once the asking handler has returned, and
// not at all when the sheet closed before: the posted call goes with the Monitor page.
TEST_P(Jvp1MonitorPageTest, TheCheckPagesManualModeRunsOnTheMonitorOnlyWhileItIsOpen) {
    for (const bool closeFirst : {false, true}) {
        SCOPED_TRACE(closeFirst ? "closed first" : "open");
        if (closeFirst) {
            // The second pass needs a fresh, open sheet, so the fixture is taken down and set up
            // again by hand. The framework's own TearDown then runs after the closed pass with
            // both pointers already empty, where reset does nothing.
            TearDown();
            SetUp();
        }
        // Starting from Calibrate makes the later change to Manual visible, as the page already
        // shows Manual after its start.
        m_page->OnSetCalibrateMode();
        ASSERT_EQ(m_page->DisplayedMode(), kModeCalibrate);
        // Cleared after the change to Calibrate, so that a command sent for that change cannot be
        // mistaken for the one looked for below.
        m_server->ClearCalls();
        auto* check = qobject_cast<Jvp1CheckPage*>(m_pages->Page(Jvp1Page::Check));
        ASSERT_NE(check, nullptr);
        check->Model().OnManualMode();
        // Nothing runs inside the asking page's handler.
        EXPECT_EQ(m_page->DisplayedMode(), kModeCalibrate);
        if (closeFirst) {
            // Closes the window between the request and its delivery. Qt drops events posted to an
            // object when that object is destroyed, so processEvents finds no call left to run.
            // The server outlives the sheet and would still record a command that was sent.
            m_sheet.reset();
            m_pages.reset();
            m_page = nullptr;
        }
        QCoreApplication::processEvents();
        const std::vector<std::string> calls = m_server->CallTexts();
        const bool sent = std::find(calls.begin(), calls.end(), "HartCmd(135)") != calls.end();
        EXPECT_EQ(sent, !closeFirst);
        if (!closeFirst) {
            EXPECT_EQ(m_page->DisplayedMode(), kModeManual);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Controller, Jvp1MonitorPageTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

}  // namespace
}  // namespace kv::jvp::jvp1_monitor_page_test
