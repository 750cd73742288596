/*
 * Builds the program's sheet from a page set through CreateJvpSheet and works its buttons, menus
 * and close requests without a real device. The fixture loads a shared offline device object and
 * installs a recording server, so the tests can set device bytes and then read which calls went
 * out. Message boxes are answered by a scripted notifier, whose answers must be queued before the
 * action that asks. Where mode or edit routines matter, a page set with fakes stands behind the
 * sheet and records its calls. A sheet starts with the Monitor page alone; tests that need the
 * other tabs add them first.
 */
#include "sheet/JvpSheet.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HelpOpenerStandIn.h"
#include "JvpTestSupport.h"
#include "RecordingHartServer.h"
#include "Screenshots.h"
#include "device/CHartDevice.h"
#include "io/CHartIoLink.h"
#include "io/ProcessHartIO.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "mode/ModeChange.h"
#include "sheet/MainSheet.h"
#include "sheet/ShellState.h"
#include "startup/JvpStartup.h"
#include "trend/CQ2TrendDetached.h"
#include "trend/TrendGlobals.h"
#include "ui/IndicatorLamp.h"

namespace kv::jvp4000::jvp_sheet_test {
namespace {

using kv::appkit::Shell;

using test::SetJvpByte;

// The program's page set with the fakes behind it; the Change Mode dialog is scripted.
class JvpSheetTestPages final : public JvpPages {
public:
    // A page set that returns routines here gets a visible mode button; the plain JvpPages, which
    // has none, does not.
    kv::pallas::ModeRoutines* MonitorModes() override { return &monitor; }
    JvpEditPages* EditPages() override { return &edit; }
    // The answer has three states: true for a loaded file, false for one that did not load, and no
    // value when there is no loader.
    std::optional<bool> LoadStartDataFile() override {
        ++loads;
        return loadResult;
    }
    kv::pallas::ModeChangeHooks ModeHooks() override {
        kv::pallas::ModeChangeHooks hooks;
        // Stands in for the dialog: counts the call and returns the prepared choice. Both hooks
        // read the members when called, so a test can change them after the sheet exists, but the
        // page set must outlive the hooks.
        hooks.chooseMode = [this](const kv::appkit::ModeChoices&) {
            ++dialogs;
            return chosen;
        };
        hooks.deviceMode = [this] { return monitor.deviceMode; };
        hooks.userLevel = 9;
        return hooks;
    }

    test::FakeMonitorModes monitor;
    test::FakeJvpEditPages edit;
    std::optional<bool> loadResult = true;
    int loads = 0;
    int dialogs = 0;
    int chosen = -1;
};

// An offline device object with the positioner's command map, and the recording server.
class JvpSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first, so that the titles set below are not lost again and no shell state of an
        // earlier test remains.
        kv::appkit::ResetShell();
        ASSERT_NO_FATAL_FAILURE(test::LoadOfflineJvpDevice());
        kv::devframework::SetProcessHartIO(m_server.Get());
        Shell().titleBase = "Orlent JVp4000 - ";
        Shell().sheetTitle = "Orlent JVp4000 - ";
    }
    void TearDown() override {
        // The server is taken out of the process-wide slot while the fixture still holds it.
        kv::devframework::SetProcessHartIO(nullptr);
        // Qt carries out deleteLater only from an event loop or by an explicit call like this one,
        // so windows left over go while the device object still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CHartDevice::DestroyInstance();
    }

    kv::platform::ScriptedNotifier m_notifier;
    KvComPtr<kv::launcher::test::RecordingHartServer> m_server =
        KvComPtr<kv::launcher::test::RecordingHartServer>::Adopt(
            new kv::launcher::test::RecordingHartServer());
};

TEST_F(JvpSheetTest, TheMonitorStandsAloneThenTheOtherPagesFollowInOrder) {
    JvpSheetTestPages pages;
    auto sheet = CreateJvpSheet(pages);
    sheet->Create();
    EXPECT_EQ(sheet->windowTitle().toStdString(), "Orlent JVp4000 - ");
    ASSERT_EQ(sheet->GetPageCount(), 1);
    EXPECT_EQ(sheet->GetPage(0)->Caption(), "Monitor");
    EXPECT_EQ(pages.Sheet(), sheet.get());
    EXPECT_EQ(sheet->GetButton(kv::ui::PropertySheet::Button::Cancel)->text(), "Exit");

    pages.Sheet()->AddRemainingPages();  // as the Monitor page does once the device is known
    const std::vector<std::string> order = {"Monitor",   "Trend",  "Configure",
                                            "Calibrate", "Status", "Check"};
    // An ASSERT, since the loop uses the page number as index into the list.
    ASSERT_EQ(sheet->GetPageCount(), static_cast<int>(order.size()));
    for (int i = 0; i < sheet->GetPageCount(); ++i) {
        EXPECT_EQ(sheet->GetPage(i)->Caption().toStdString(), order[i]) << i;
    }
    sheet->resize(820, 560);
    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("jvp4000"));
    QDir().mkpath(dir);
    struct Lamp {
        const char* name;
        QColor color;  // invalid: not lit
    };
    // The unlit entry comes first, before any colour has been set; its invalid colour skips
    // SetLitColor and turns the lamp off.
    const Lamp lamps[] = {{"unlit", QColor()},
                          {"green", QColor(0, 255, 0)},
                          {"yellow", QColor(255, 255, 0)},
                          {"red", QColor(255, 0, 0)}};
    sheet->StatusText()->setText(QStringLiteral("Normal"));
    for (const Lamp& lamp : lamps) {
        if (lamp.color.isValid()) {
            sheet->Lamp()->SetLitColor(lamp.color);
        }
        sheet->Lamp()->SetLit(lamp.color.isValid());
        EXPECT_TRUE(kv::ui::test::Render(*sheet, 1.0)
                        .save(dir + QStringLiteral("/sheet_") + QString::fromUtf8(lamp.name) +
                              QStringLiteral(".png")));
    }
}

struct JvpHelpCase {
    int page;  // tab index once every page is in
    int topic;
};

TEST_F(JvpSheetTest, HelpShowsTheTopicOfTheActivePageAndOfTheDetachedTrend) {
    std::vector<int> shown;
    JvpPages pages;
    auto sheet = CreateJvpSheet(pages, [&shown](int topic) { shown.push_back(topic); });
    sheet->Create();
    pages.Sheet()->AddRemainingPages();
    const JvpHelpCase cases[] = {{0, kMonitorHelp},   {1, kTrendHelp},  {2, kConfigureHelp},
                                 {3, kCalibrateHelp}, {4, kStatusHelp}, {5, kCheckHelp}};
    for (const JvpHelpCase& c : cases) {
        SCOPED_TRACE(c.page);
        ASSERT_TRUE(sheet->SetActivePage(c.page));
        sheet->ShowSheetHelp();
    }
    // One topic per page; without this check a missing call would let the loop read past the end.
    ASSERT_EQ(shown.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(shown[i], cases[i].topic) << i;
    }
    // Detached twice: one window.
    sheet->DetachTrend();
    kv::appkit::CQ2TrendDetached* detached = kv::appkit::DetachedTrend();
    ASSERT_NE(detached, nullptr);
    sheet->DetachTrend();
    EXPECT_EQ(kv::appkit::DetachedTrend(), detached);
    // The Trend page has left the sheet, six less one; the second detach must not take another
    // page or open another window.
    EXPECT_EQ(sheet->GetPageCount(), 5);
    EXPECT_EQ(detached->windowTitle().toStdString(), "JVp4000 Trend");
}

TEST_F(JvpSheetTest, F1OnEveryPageAsksTheOpenerForThatPageOfTheProgramsOwnBook) {
    kv::appkit::test::HelpOpenerStandIn help(kJvpHelpBook);
    JvpPages pages;
    auto sheet = CreateJvpSheet(pages);  // the program's own help, as it runs
    sheet->Create();
    pages.Sheet()->AddRemainingPages();
    kv::appkit::test::ExpectF1OnEveryTabOpensItsPage(
        *sheet, help,
        {kMonitorHelp, kTrendHelp, kConfigureHelp, kCalibrateHelp, kStatusHelp, kCheckHelp});
}

// One row of the exit table: the device's two mode bytes, the question expected, the answer given
// to it and whether the window then closes. The question is only pointed to, so the string behind
// it has to live as long as the table.
struct JvpExitCase {
    const char* name;
    std::uint8_t mode;
    std::uint8_t submode;
    const char* question;  // null: none
    int answer;
    bool closes;
};

TEST_F(JvpSheetTest, ExitAsksByTheDevicesModeAndCancelStays) {
    const std::string manual(kv::rc::ProgramText("sCMON1"));
    const std::string setup(kv::rc::ProgramText("sCMON1a"));
    ASSERT_FALSE(manual.empty());
    ASSERT_FALSE(setup.empty());
    const std::string failsafe =
        "The JVP is in FAILSAFE mode. The JVPA will not respond\r\nto the input signal.  Do you "
        "still want to exit?";
    const std::string lowPower =
        "The JVP is in Low Power mode. The JVPA will not respond\r\nto the input signal.  Do you "
        "still want to exit?";
    const std::string failure =
        "The JVP is in Failure mode. The JVPA will not respond\r\nto the input signal.  Do you "
        "still want to exit?";
    // In mode 0 the low bits of the submode choose the text: 0x03 gives failsafe, 0x01 alone low
    // power, 0x04 failure, while 0x00 and 0x10 both give the plain setup question. Mode 7 with
    // 0x03 asks nothing, so the submode does not count there.
    const JvpExitCase cases[] = {
        {"normal", 3, 0, nullptr, 0, true},
        {"manual OK", 1, 0, manual.c_str(), IDOK, true},
        {"manual Cancel", 1, 0, manual.c_str(), IDCANCEL, false},
        {"setup failsafe", 0, 0x03, failsafe.c_str(), IDOK, true},
        {"setup low power", 0, 0x01, lowPower.c_str(), IDOK, true},
        {"setup other bit", 0, 0x04, failure.c_str(), IDOK, true},
        {"setup plain", 0, 0x00, setup.c_str(), IDOK, true},
        {"setup high bits only", 0, 0x10, setup.c_str(), IDCANCEL, false},
        {"other mode", 7, 0x03, nullptr, 0, true},
    };
    for (const JvpExitCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetJvpByte("Device Mode", c.mode);
        SetJvpByte("Device Submode", c.submode);
        // A new notifier for each case starts with no boxes, so the count of one belongs to this
        // case.
        kv::platform::ScriptedNotifier notifier;
        JvpPages pages;
        auto sheet = CreateJvpSheet(pages);
        sheet->Create();
        if (c.question != nullptr) {
            notifier.QueueAnswer(c.answer);
        }
        sheet->HandleCloseRequest(0);
        if (c.question == nullptr) {
            EXPECT_TRUE(notifier.Boxes().empty());
        } else {
            ASSERT_EQ(notifier.Boxes().size(), 1U);
            EXPECT_EQ(notifier.Boxes()[0].text, c.question);
            EXPECT_EQ(notifier.Boxes()[0].caption, "Orlent JVp4000");
        }
        EXPECT_EQ(sheet->isVisible(), !c.closes);
    }
}

TEST_F(JvpSheetTest, TheServersAbortWorksOfflineOrClosesAndAFailedConnectCloses) {
    // The tag is set first because the title checked below is built from it.
    ASSERT_TRUE(CHartDevice::GetInstance(false)
                    ->GetCurrentVariableMap()
                    ->FindVariableByName("Tag", true)
                    ->UpdateAt(0, "FV-204"));
    {
        JvpPages pages;
        auto sheet = CreateJvpSheet(pages);
        sheet->Create();
        m_notifier.QueueAnswer(IDYES);
        sheet->HandleCloseRequest(kv::appkit::MainSheet::kAbortRequest);
        EXPECT_EQ(m_server->CallTexts(), (std::vector<std::string>{"SetOfflineMode(1)"}));
        EXPECT_EQ(Shell().offlineMode, 1);
        // The title base already ends in a space and the tag is added with one of its own, hence
        // the two spaces.
        EXPECT_EQ(sheet->windowTitle().toStdString(), "Orlent JVp4000 -  FV-204 (Offline)");
        EXPECT_TRUE(sheet->isVisible());
        sheet->HandleCloseRequest(kv::appkit::MainSheet::kAbortRequest);
        EXPECT_EQ(m_notifier.Boxes().size(), 1U) << "offline an Abort is ignored";
    }
    // Left at 1, the next sheet would start offline, where an Abort is ignored.
    Shell().offlineMode = 0;
    {
        kv::platform::ScriptedNotifier notifier;
        JvpPages pages;
        auto sheet = CreateJvpSheet(pages);
        sheet->Create();
        notifier.QueueAnswer(IDNO);
        sheet->HandleCloseRequest(kv::appkit::MainSheet::kAbortRequest);
        // Two boxes: the question answered with No, then the notice that the program closes.
        ASSERT_EQ(notifier.Boxes().size(), 2U);
        EXPECT_EQ(notifier.Boxes()[1].text, "Orlent will be closed");
        EXPECT_FALSE(sheet->isVisible());
    }
    {
        kv::platform::ScriptedNotifier notifier;
        JvpPages pages;
        auto sheet = CreateJvpSheet(pages);
        sheet->Create();
        // Mode 1 makes an ordinary exit ask, so the empty box list shows that a failed connect
        // skips the question.
        SetJvpByte("Device Mode", 1);
        sheet->HandleCloseRequest(kv::appkit::MainSheet::kConnectFailed);
        EXPECT_TRUE(notifier.Boxes().empty()) << "no question";
        EXPECT_FALSE(sheet->isVisible());
    }
}

TEST_F(JvpSheetTest, TheModeButtonNeedsTheMonitorsRoutines) {
    JvpPages plain;
    auto without = CreateJvpSheet(plain);
    without->Create();
    EXPECT_FALSE(without->ModeButton()->isVisible()) << "no Monitor routines, no button";
    EXPECT_EQ(plain.Routines(), nullptr);
}

TEST_F(JvpSheetTest, TheModeButtonDuringATransferExplainsAndOpensNoDialog) {
    JvpSheetTestPages pages;
    auto sheet = CreateJvpSheet(pages);
    sheet->Create();
    ASSERT_TRUE(sheet->ModeButton()->isVisible());
    EXPECT_EQ(sheet->ModeButton()->text().toStdString(), kv::rc::ProgramText("sBASE1"));
    ASSERT_NE(pages.Routines(), nullptr);

    // While this state is set the click ends in the refusal box; the queued OK answers it and
    // neither the dialog nor a mode routine is reached.
    pages.monitor.modeState = kv::appkit::kModeStateBumpless;
    m_notifier.QueueAnswer(IDOK);
    sheet->ModeButton()->click();
    EXPECT_EQ(pages.dialogs, 0);
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].text, kv::pallas::kBumplessRefusal);
    EXPECT_TRUE(pages.monitor.calls.empty());

    // The same sheet works again once the state is cleared, so a refusal leaves nothing behind
    // that blocks the next click.
    pages.monitor.modeState = 0;
    pages.monitor.deviceMode = kv::appkit::kModeNormal;
    pages.monitor.after = kv::appkit::kModeManual;
    pages.chosen = kv::appkit::kModeManual;
    sheet->ModeButton()->click();
    EXPECT_EQ(pages.dialogs, 1);
    EXPECT_EQ(pages.monitor.calls, (std::vector<std::string>{"GoManual"}));
    EXPECT_EQ(m_notifier.Unexpected(), 0);
}

TEST_F(JvpSheetTest, NormalFromSetupWithUnchangedPagesWritesNothing) {
    JvpSheetTestPages pages;
    auto sheet = CreateJvpSheet(pages);
    sheet->Create();
    pages.monitor.deviceMode = kv::appkit::kModeSetup;
    pages.chosen = kv::appkit::kModeNormal;
    sheet->ModeButton()->click();
    EXPECT_TRUE(m_notifier.Boxes().empty()) << "no save question";
    EXPECT_EQ(pages.monitor.calls, (std::vector<std::string>{"OnGoNormal"}));
    // Reading and refreshing calls are allowed here; only names with Write or Send would mean that
    // data went out.
    for (const std::string& call : pages.edit.calls) {
        EXPECT_EQ(call.find("Write"), std::string::npos) << call;
        EXPECT_EQ(call.find("Send"), std::string::npos) << call;
    }
    EXPECT_TRUE(m_server->CallTexts().empty()) << "nothing reached the server";
}

TEST_F(JvpSheetTest, UpdateConfiguredDataIsInTheToolsMenuOfEveryPage) {
    JvpSheetTestPages pages;
    auto sheet = CreateJvpSheet(pages);
    sheet->Create();
    pages.Sheet()->AddRemainingPages();
    // A page's own menu places the entry where its items put it.
    const auto updateEntry = [&sheet]() -> QAction* {
        // The entry is looked up anew each time, as the menu is rebuilt per page and a kept
        // pointer could be stale.
        for (QAction* action : sheet->ToolsMenu()->actions()) {
            if (action->text() == "Update Configured Data") {
                return action;
            }
        }
        return nullptr;
    };
    for (const int page : {0, 2, 3, 4, 5}) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(sheet->SetActivePage(page));
        sheet->RebuildToolsMenu();
        EXPECT_NE(updateEntry(), nullptr);
    }
    pages.monitor.deviceMode = kv::appkit::kModeSetup;
    // The entry asks one question; Yes starts the calls below, and their order is part of the
    // check: read first, then refresh, enable and focus.
    m_notifier.QueueAnswer(IDYES);
    QAction* update = updateEntry();
    ASSERT_NE(update, nullptr);
    update->trigger();
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(pages.edit.calls,
              (std::vector<std::string>{"ReadAllConfigure", "RefreshMaintenanceInfo",
                                        "RefreshConfigureTab", "EnableMaintenance(1)",
                                        "FocusConfigure"}));
}

// One offline start with the result of its data file, and what must follow: whether a sheet is
// made and which mode the device variable holds afterwards.
struct JvpOfflineStartCase {
    const char* name;
    std::optional<bool> loaded;
    bool runs;
    int modeAfter;
};

TEST_F(JvpSheetTest, AnOfflineStartRunsTheSheetOnlyWhenItsDataFileLoaded) {
    const JvpOfflineStartCase cases[] = {
        {"loaded", true, true, kv::appkit::kModeManual},
        {"not loaded", false, false, 3},
        {"no loader", std::nullopt, true, 3},
    };
    for (const JvpOfflineStartCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, because the loaded case leaves the mode at manual and the next
        // ones expect 3 untouched.
        SetJvpByte("Device Mode", 3);
        Shell().offlineMode = 1;
        Shell().startAbandoned = false;
        JvpSheetTestPages pages;
        pages.loadResult = c.loaded;
        auto sheet = CreateJvpSheet(pages);
        EXPECT_EQ(pages.loads, 1);
        // A null sheet goes with startAbandoned set: a file that did not load stops the start,
        // while having no loader at all does not.
        EXPECT_EQ(sheet != nullptr, c.runs);
        EXPECT_EQ(Shell().startAbandoned, !c.runs);
        EXPECT_EQ(kv::pallas::DeviceModeVariable(), c.modeAfter);
    }
    // Back online, so that CreateJvpSheet takes the path that asks for no file.
    Shell().offlineMode = 0;
    JvpSheetTestPages online;
    EXPECT_NE(CreateJvpSheet(online), nullptr);
    EXPECT_EQ(online.loads, 0) << "online there is no start file";
}

}  // namespace
}  // namespace kv::jvp4000::jvp_sheet_test
