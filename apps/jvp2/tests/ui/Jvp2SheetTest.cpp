// Orlent JVP2's main sheet offscreen over recording fake pages: the page order with and without
// bit 7 of "OptionConfig", the control row, the close questions by mode, the server's Abort
// (offline work on Yes, nothing on No, nothing at all once offline), the Monitor's failed connect,
// help by page and for the detached trend window, detach and re-attach, the mode button's setup
// sequence, the offline start, and the pictures online and offline.

#include "sheet/Jvp2Sheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "HelpOpenerStandIn.h"
#include "Jvp2SheetFakes.h"
#include "RecordingHartServer.h"
#include "Screenshots.h"
#include "helpers/Jvp2Bound.h"
#include "io/ProcessHartIO.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/TestClocks.h"
#include "kv/rc/ProgramTexts.h"
#include "sheet/Jvp2ProgramSheet.h"
#include "sheet/MainSheet.h"
#include "startup/Jvp2Globals.h"
#include "trend/CQ2TrendDetached.h"
#include "trend/CTrendPage.h"
#include "trend/TrendGlobals.h"
#include "ui/IndicatorLamp.h"

namespace kv::jvp2::jvp2_sheet_test {
namespace {

using sheet_fakes::FakePageSet;

// The sheet's pages for these tests: the hooks come from FakePageSet, and the two questions the
// sheet puts, which data file and which mode, are answered from loadResult and chosen while loads
// and presets record that they were put.
class Jvp2SheetTestPages final : public Jvp2Pages {
public:
    Jvp2PageSet Hooks() override { return fakes.Set(); }
    // The three answers lead to different starts: true puts the program in manual mode, false
    // means no sheet is made, and an empty optional makes the sheet and leaves the mode alone.
    std::optional<bool> LoadStartDataFile() override {
        ++loads;
        return loadResult;
    }
    int ChooseMode(int mode) override {
        // `mode` is what the sheet offers as the preset, so the list shows which mode it took to
        // be the current one.
        presets.push_back(mode);
        return chosen;
    }

    FakePageSet fakes;
    std::optional<bool> loadResult = true;
    int loads = 0;
    int chosen = kNoModeChosen;
    std::vector<int> presets;
};

// What the sheet reads and changes of the program, kept by the test.
struct Jvp2SheetTestProgram {
    std::uint8_t optionConfig = 0;
    bool offline = false;
    int offlineSwitches = 0;
    std::vector<int> helpTopics;
    std::string tag = "FV-101";

    // The callbacks read the fields at the time of the call, so a test may change tag or offline
    // after the sheet is made. They hold this object and `pages` by reference, and both must
    // outlive the sheet.
    Jvp2SheetContext Context(Jvp2SheetTestPages& pages) {
        Jvp2SheetContext c;
        c.title = "Orlent JVP2 - ";
        c.appTitle = "Orlent JVP2";
        c.mode = [&pages] { return pages.fakes.mode; };
        c.setMode = [&pages](int mode) { pages.fakes.mode = mode; };
        c.optionConfig = [this] { return optionConfig; };
        c.tag = [this] { return tag; };
        c.isOffline = [this] { return offline; };
        // Besides counting, it turns `offline` on, so isOffline answers true from then on; the
        // check that a second Abort asks nothing depends on that.
        c.goOffline = [this] {
            ++offlineSwitches;
            offline = true;
        };
        c.showHelp = [this](int topic) { helpTopics.push_back(topic); };
        c.about = [] {};
        return c;
    }
};

class Jvp2SheetTest : public ::testing::Test {
protected:
    // No event loop runs here, so objects waiting in deleteLater would otherwise linger. They are
    // deleted now, while the fixture's pages and program still exist.
    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Passes on a null sheet, which CreateJvp2Sheet returns when an offline start is cancelled.
    std::unique_ptr<kv::appkit::MainSheet> MakeSheet() {
        auto sheet = CreateJvp2Sheet(m_pages, m_program.Context(m_pages));
        if (sheet != nullptr) {
            sheet->Create();
        }
        return sheet;
    }

    kv::platform::ScriptedNotifier m_notifier;
    Jvp2SheetTestPages m_pages;
    Jvp2SheetTestProgram m_program;
};

// Takes the captions by tab index, so comparing the list checks the order and the number of pages
// as well as their names.
std::vector<std::string> Jvp2TabOrder(const kv::appkit::MainSheet& sheet) {
    std::vector<std::string> order;
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
        order.push_back(sheet.GetPage(i)->Caption().toStdString());
    }
    return order;
}

struct Jvp2PageOrderCase {
    const char* name;
    std::uint8_t optionConfig;
    std::vector<std::string> order;
};

TEST_F(Jvp2SheetTest, TheMonitorStandsAloneThenThePagesFollowInOrder) {
    // 0x7F sets all the bits but bit 7, and 0x80 sets bit 7 alone; together they show that this
    // bit by itself decides about Diagnostics.
    const Jvp2PageOrderCase cases[] = {
        {"diagnostics", 0x00,
         {"Monitor", "Trend", "Configure", "Calibrate", "Diagnostics", "Status", "Check"}},
        {"other bits keep diagnostics", 0x7F,
         {"Monitor", "Trend", "Configure", "Calibrate", "Diagnostics", "Status", "Check"}},
        {"bit 7: no diagnostics", 0x80,
         {"Monitor", "Trend", "Configure", "Calibrate", "Status", "Check"}},
    };
    for (const Jvp2PageOrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        Jvp2SheetTestPages pages;
        // Set before the sheet is made and its pages are added. The pages are new for each case
        // and declared before the sheet, so the sheet is destroyed first.
        m_program.optionConfig = c.optionConfig;
        auto sheet = CreateJvp2Sheet(pages, m_program.Context(pages));
        ASSERT_NE(sheet, nullptr);
        sheet->Create();
        EXPECT_EQ(sheet->windowTitle().toStdString(), "Orlent JVP2 - ");
        EXPECT_EQ(Jvp2TabOrder(*sheet), std::vector<std::string>{"Monitor"});
        sheet->AddRemainingPages();  // as the Monitor does once it has identified the device
        sheet->AddRemainingPages();  // a second call adds nothing
        EXPECT_EQ(Jvp2TabOrder(*sheet), c.order);
        const auto* text =
            pages.Page(Jvp2Page::Configure)->findChild<QLabel*>(QStringLiteral("notAvailableText"));
        ASSERT_NE(text, nullptr);
        EXPECT_NE(text->text().toStdString().find(kNotAvailableYet), std::string::npos);
    }
}

TEST_F(Jvp2SheetTest, TheControlRowHasModeButtonExitAndHelpOnly) {
    auto sheet = MakeSheet();
    // Qt calls a child visible only when its window is shown too, so this also tells that Create
    // has shown the sheet.
    EXPECT_TRUE(sheet->ModeButton()->isVisible());
    EXPECT_EQ(sheet->ModeButton()->text().toStdString(), kv::rc::ProgramText("sBASE1"));
    using Button = kv::ui::PropertySheet::Button;
    EXPECT_EQ(sheet->GetButton(Button::Cancel)->text().toStdString(), kv::rc::ProgramText("sBASE3"));
    EXPECT_EQ(sheet->GetButton(Button::Help)->text().toStdString(), kv::rc::ProgramText("sBASE4"));
    EXPECT_FALSE(sheet->GetButton(Button::Ok)->isVisible());
    // Checked apart from being hidden, because in Qt a hidden button that is still enabled can be
    // clicked from code.
    EXPECT_FALSE(sheet->GetButton(Button::Ok)->isEnabled());
    EXPECT_FALSE(sheet->GetButton(Button::Apply)->isVisible());
    EXPECT_EQ(sheet->FirmwareInfoAction(), nullptr) << "Help holds Help and About";
}

struct Jvp2CloseCase {
    const char* name;
    int mode;
    const char* symbol;  // null: no question
    // Queued only when a question is expected; in the rows without one the 0 is not used.
    int answer;
    bool closes;
};

TEST_F(Jvp2SheetTest, ClosingAsksInManualAndSetupModeAndCancelKeepsTheWindow) {
    const Jvp2CloseCase cases[] = {
        {"operating", kOperatingMode, nullptr, 0, true},
        {"manual OK", kManualMode, "sCMON1", IDOK, true},
        {"manual Cancel", kManualMode, "sCMON1", IDCANCEL, false},
        {"setup OK", kSetupMode, "sCMON1a", IDOK, true},
        {"setup Cancel", kSetupMode, "sCMON1a", IDCANCEL, false},
        {"failure", kFailureMode, nullptr, 0, true},
    };
    for (const Jvp2CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The notifier made last receives the boxes, so each case has its own answers and an empty
        // list of boxes to begin with.
        kv::platform::ScriptedNotifier notifier;
        Jvp2SheetTestPages pages;
        pages.fakes.mode = c.mode;
        auto sheet = CreateJvp2Sheet(pages, m_program.Context(pages));
        sheet->Create();
        if (c.symbol != nullptr) {
            notifier.QueueAnswer(c.answer);
        }
        // The sheet's Cancel button is the Exit of the control row, so this is the way a user
        // closes the program.
        sheet->GetButton(kv::ui::PropertySheet::Button::Cancel)->click();
        if (c.symbol == nullptr) {
            EXPECT_TRUE(notifier.Boxes().empty());
        } else {
            ASSERT_EQ(notifier.Boxes().size(), 1U);
            EXPECT_EQ(notifier.Boxes()[0].text, kv::rc::ProgramText(c.symbol));
            // MB_TYPEMASK keeps the bits that choose the buttons and drops those for icon and
            // default button: MB_OKCANCEL with a question icon is 0x21, and 0x21 & 0x0F gives 1,
            // MB_OKCANCEL.
            EXPECT_EQ(notifier.Boxes()[0].type & MB_TYPEMASK, static_cast<unsigned>(MB_OKCANCEL));
        }
        EXPECT_EQ(sheet->isVisible(), !c.closes);
    }
}

TEST_F(Jvp2SheetTest, TheServersAbortOffersOfflineWorkOnceAndNoChangesNothing) {
    // Manual mode would bring up the closing question on an ordinary exit. Finding a single box
    // after the Abort shows that the two questions do not follow each other.
    m_pages.fakes.mode = kManualMode;
    auto sheet = MakeSheet();
    m_notifier.QueueAnswer(IDYES);
    sheet->HandleCloseRequest(kv::appkit::MainSheet::kAbortRequest);
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].text,
              "ABORT HART command will make Orlent JVP2 running in offline mode.\r\n"
              "To communicate the device online again, you have to exit Orlent JVP2\r\n"
              "and relaunch it.\r\n\r\n"
              "Do you want to put Orlent JVP2 in offline mode?");
    EXPECT_EQ(m_notifier.Boxes()[0].type & MB_TYPEMASK, static_cast<unsigned>(MB_YESNO));
    EXPECT_EQ(m_program.offlineSwitches, 1);
    // Built from appTitle, the tag and the suffix, not from the online title: "Orlent JVP2" + " "
    // + "FV-101" + " (Offline)".
    EXPECT_EQ(sheet->windowTitle().toStdString(), "Orlent JVP2 FV-101 (Offline)");
    EXPECT_TRUE(sheet->isVisible());
    sheet->HandleCloseRequest(kv::appkit::MainSheet::kAbortRequest);
    EXPECT_EQ(m_notifier.Boxes().size(), 1U) << "offline, a second Abort asks nothing";
    EXPECT_EQ(m_program.offlineSwitches, 1);
    EXPECT_TRUE(sheet->isVisible());

    // The answer No needs a program that is still online, and m_program has just gone offline, so
    // this half has its own program, pages and notifier.
    kv::platform::ScriptedNotifier notifier;
    Jvp2SheetTestProgram online;
    Jvp2SheetTestPages pages;
    auto second = CreateJvp2Sheet(pages, online.Context(pages));
    second->Create();
    notifier.QueueAnswer(IDNO);
    second->HandleCloseRequest(kv::appkit::MainSheet::kAbortRequest);
    EXPECT_EQ(notifier.Boxes().size(), 1U) << "No: no closing box";
    EXPECT_EQ(online.offlineSwitches, 0);
    EXPECT_TRUE(second->isVisible()) << "No: the program goes on online";
    EXPECT_EQ(second->windowTitle().toStdString(), "Orlent JVP2 - ");
}

TEST_F(Jvp2SheetTest, TheMonitorsFailedConnectClosesWithoutAQuestion) {
    // In setup mode an ordinary exit asks first, so the empty list of boxes shows that the reason
    // for closing overrides the mode.
    m_pages.fakes.mode = kSetupMode;
    auto sheet = MakeSheet();
    sheet->HandleCloseRequest(kv::appkit::MainSheet::kConnectFailed);
    EXPECT_TRUE(m_notifier.Boxes().empty());
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(Jvp2SheetTest, F1OnEveryPageAsksTheOpenerForThatPageOfTheProgramsOwnBook) {
    kv::appkit::test::HelpOpenerStandIn help(kJvp2HelpBook);
    Jvp2SheetContext context = m_program.Context(m_pages);
    context.showHelp = ProgramSheetContext().showHelp;  // the program's own help, as it runs
    auto sheet = CreateJvp2Sheet(m_pages, context);
    ASSERT_NE(sheet, nullptr);
    sheet->Create();
    sheet->AddRemainingPages();
    // The topics are listed in tab order. Diagnostics is among them because optionConfig is 0
    // here.
    kv::appkit::test::ExpectF1OnEveryTabOpensItsPage(
        *sheet, help,
        {kMonitorHelp, kTrendHelp, kConfigureHelp, kCalibrateHelp, kDiagnosticsHelp, kStatusHelp,
         kCheckHelp});
}

TEST_F(Jvp2SheetTest, HelpFollowsTheActivePageAndTheDetachedTrendWindow) {
    auto sheet = MakeSheet();
    sheet->AddRemainingPages();
    // The help topics in tab order, from Monitor to Check.
    const int expected[] = {58, 105, 22, 10, 37, 94, 18};
    // Index i stands for both a tab and its expected topic, so the counts have to agree before the
    // loop relies on that.
    ASSERT_EQ(sheet->GetPageCount(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < sheet->GetPageCount(); ++i) {
        ASSERT_TRUE(sheet->SetActivePage(i));
        sheet->GetButton(kv::ui::PropertySheet::Button::Help)->click();
    }
    EXPECT_EQ(m_program.helpTopics, std::vector<int>(std::begin(expected), std::end(expected)));

    sheet->show();
    sheet->DetachTrend();
    kv::appkit::CQ2TrendDetached* detached = kv::appkit::DetachedTrend();
    ASSERT_NE(detached, nullptr);
    sheet->DetachTrend();
    EXPECT_EQ(kv::appkit::DetachedTrend(), detached) << "detaching twice makes one window";
    EXPECT_EQ(detached->windowTitle().toStdString(), kv::rc::ProgramText("sBASE5"));
    EXPECT_EQ(sheet->GetPageCount(), 6);
    // Puts the sheet on the Monitor, so that the Trend topic asked for below can come only from
    // the active detached window and not from the current tab.
    ASSERT_TRUE(sheet->SetActivePage(0));
    // Made active from code, as nobody clicks on the window here. The assertion after it stops the
    // test if activation did not take effect, since the help check would then mean nothing.
    QApplication::setActiveWindow(detached);
    ASSERT_EQ(QApplication::activeWindow(), detached);
    // Removes the seven topics gathered by the loop, leaving only the one that follows.
    m_program.helpTopics.clear();
    sheet->ShowSheetHelp();
    EXPECT_EQ(m_program.helpTopics, std::vector<int>{kTrendHelp});

    detached->OnReattach();
    // Carries out pending deleteLater calls, which would otherwise wait for an event loop, before
    // DetachedTrend is expected to be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(kv::appkit::DetachedTrend(), nullptr);
    ASSERT_EQ(sheet->GetPageCount(), 7);
    // Trend began as tab 1 but comes back at index 6, the last of seven; code that finds it by a
    // fixed index would be wrong after a re-attach.
    EXPECT_EQ(sheet->GetPage(6), static_cast<kv::ui::PropertyPage*>(sheet->MainTrendPage())) << "re-attached as the last page";
}

TEST_F(Jvp2SheetTest, SetupFromOperatingOnTheModeButtonEndsOnTheConfigurePage) {
    // The sequence waits between its two commands. At 1000 times real time a wait of one second
    // takes about a millisecond, so the test runs the real wait without the delay.
    kv::platform::FastTimeSource fast(1000.0);
    kv::platform::ScopedTimeSource clock(fast);
    auto sheet = MakeSheet();
    sheet->AddRemainingPages();
    // What ChooseMode will return to the click on the mode button.
    m_pages.chosen = kSetupMode;
    sheet->ModeButton()->click();
    EXPECT_EQ(m_pages.presets, std::vector<int>{kOperatingMode});
    // Setup is not entered straight from operating: the manual command goes out first and setup
    // second, and reversing them would fail here.
    EXPECT_EQ(m_pages.fakes.log,
              (std::vector<std::string>{"monitor.OnManualMode", "monitor.OnSetupMode"}));
    EXPECT_EQ(sheet->GetActivePage(), m_pages.Page(Jvp2Page::Configure));
    ASSERT_EQ(m_pages.fakes.monitor.commandTimes.size(), 2U);
    // The second command may come no sooner than kManualBeforeSetup after the first; the lower
    // bound leaves room for a longer pause.
    EXPECT_GE(m_pages.fakes.monitor.commandTimes[1] - m_pages.fakes.monitor.commandTimes[0],
              kManualBeforeSetup);
}

struct Jvp2OfflineStartCase {
    const char* name;
    std::optional<bool> loaded;
    bool sheet;
    int mode;
};

TEST_F(Jvp2SheetTest, AnOfflineStartLoadsItsDataFileOrShowsNoSheet) {
    const Jvp2OfflineStartCase cases[] = {
        {"loaded: manual mode", true, true, kManualMode},
        {"cancelled: no sheet", false, false, kOperatingMode},
        {"no loader yet", std::nullopt, true, kOperatingMode},
    };
    for (const Jvp2OfflineStartCase& c : cases) {
        SCOPED_TRACE(c.name);
        Jvp2SheetTestPages pages;
        pages.loadResult = c.loaded;
        // Has to be set before CreateJvp2Sheet, which itself asks for the data file and decides
        // whether there is a sheet.
        m_program.offline = true;
        const auto sheet = CreateJvp2Sheet(pages, m_program.Context(pages));
        EXPECT_EQ(sheet != nullptr, c.sheet);
        EXPECT_EQ(pages.loads, 1);
        // Only a loaded file moves the mode to manual; a cancelled load and an absent loader both
        // leave it at operating.
        EXPECT_EQ(pages.fakes.mode, c.mode);
    }
    m_program.offline = false;
    Jvp2SheetTestPages online;
    EXPECT_NE(CreateJvp2Sheet(online, m_program.Context(online)), nullptr);
    EXPECT_EQ(online.loads, 0) << "online starts load nothing";
}

TEST_F(Jvp2SheetTest, TheSheetOnlineAndOfflineLooksRight) {
    struct Shot {
        const char* file;
        bool offline;
        const char* title;
    };
    const Shot shots[] = {{"jvp2-sheet-online.png", false, "Orlent JVP2 - "},
                          {"jvp2-sheet-offline.png", true, "Orlent JVP2 - Offline  "}};
    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("jvp2"));
    // Saving an image does not create folders, so without this the save would fail where the
    // folder does not exist yet.
    QDir().mkpath(dir);
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.file);
        Jvp2SheetTestPages pages;
        m_program.offline = shot.offline;
        Jvp2SheetContext context = m_program.Context(pages);
        context.title = shot.title;
        auto sheet = CreateJvp2Sheet(pages, std::move(context));
        ASSERT_NE(sheet, nullptr);
        sheet->Create();
        sheet->AddRemainingPages();
        // Tab 2 is Configure, after Monitor and Trend.
        sheet->SetActivePage(2);
        // Status text and lamp are set by hand, so the two pictures differ in a known way:
        // "Operating" with the lamp lit, "Manual" with it dark.
        sheet->StatusText()->setText(shot.offline ? QStringLiteral("Manual") : QStringLiteral("Operating"));
        sheet->Lamp()->SetLitColor(QColor(0, 255, 0));
        sheet->Lamp()->SetLit(!shot.offline);
        sheet->resize(820, 560);
        EXPECT_TRUE(kv::ui::test::Render(*sheet, 1.0).save(dir + QStringLiteral("/") +
                                                           QString::fromUtf8(shot.file)));
    }
}

TEST_F(Jvp2SheetTest, TheProgramsSheetReadsTheBoundValuesAndGoesOfflineThroughTheServer) {
    ResetJvp2();
    auto server = KvComPtr<kv::launcher::test::RecordingHartServer>::Adopt(
        new kv::launcher::test::RecordingHartServer());
    // The program gets a plain pointer, while the local `server` keeps the object alive until the
    // pointer is taken back at the end.
    kv::devframework::SetProcessHartIO(server.Get());
    Jvp2().appTitleText = "Orlent JVP2 - ";
    // The cast settles the type that SetBound deduces, so the value is stored as one byte like the
    // bound Mode.
    SetBound("Mode", static_cast<std::uint8_t>(kManualMode));
    SetBound("OptionConfig", kNoDiagnosticsBit);
    // The tag fills eight bytes padded with spaces and no terminating zero is copied: "FV-7" and
    // four spaces. The title below shows it without the padding.
    std::memcpy(BoundBytes("Tag"), "FV-7    ", 8);
    {
        // The block ends the sheet and its pages before the server is withdrawn and the globals
        // are reset, both of which the sheet uses through ProgramSheetContext.
        Jvp2Pages pages;
        auto sheet = CreateJvp2Sheet(pages, ProgramSheetContext());
        ASSERT_NE(sheet, nullptr);
        sheet->Create();
        sheet->AddRemainingPages();
        EXPECT_EQ(Jvp2TabOrder(*sheet), (std::vector<std::string>{"Monitor", "Trend", "Configure",
                                                                   "Calibrate", "Status", "Check"}));
        // Answered with Cancel so that the sheet stays open for the Abort that follows.
        m_notifier.QueueAnswer(IDCANCEL);
        sheet->GetButton(kv::ui::PropertySheet::Button::Cancel)->click();
        ASSERT_EQ(m_notifier.Boxes().size(), 1U);
        EXPECT_EQ(m_notifier.Boxes()[0].text, kv::rc::ProgramText("sCMON1")) << "bound Mode 4";
        EXPECT_TRUE(sheet->isVisible());

        m_notifier.QueueAnswer(IDYES);
        sheet->HandleCloseRequest(kv::appkit::MainSheet::kAbortRequest);
        // The complete list is compared, so going offline must reach the server as exactly one
        // call and nothing else may have been sent before it.
        EXPECT_EQ(server->CallTexts(), (std::vector<std::string>{"SetOfflineMode(1)"}));
        EXPECT_TRUE(IsOffline());
        // Two spaces stand before the tag because the bound title already ends in one: "Orlent
        // JVP2 - " + " " + "FV-7" + " (Offline)".
        EXPECT_EQ(sheet->windowTitle().toStdString(), "Orlent JVP2 -  FV-7 (Offline)");
    }
    kv::devframework::SetProcessHartIO(nullptr);
    ResetJvp2();
}

}  // namespace
}  // namespace kv::jvp2::jvp2_sheet_test
