/*
 * Tests the main sheet against a recording fake of its pages and a notifier whose answers are
 * queued in advance. The MainSheetTest fixture builds the sheet over FakePages with options whose
 * callbacks write to fixture members. A test then drives the sheet through its methods or button
 * clicks and reads the tabs, boxes, help topics or recorded calls. Answers have to be queued
 * before the call that asks, in the order of the boxes.
 */
#include "sheet/MainSheet.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Screenshots.h"
#include "TrendTestSupport.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "sheet/SheetPages.h"
#include "trend/CQ2TrendDetached.h"
#include "trend/CTrendPage.h"
#include "trend/TrendGlobals.h"
#include "ui/IndicatorLamp.h"
#include "ui/PropertyPage.h"

namespace kv::appkit {
namespace {

// Pages that record what the sheet asks of them: an Overview and six more, each with a help
// topic except the last ("Check"-like: unlisted).
class FakePages final : public SheetPages {
public:
    // The pages start without a parent. `created` watches all eight through QPointer, so the
    // destructor can tell which ones were deleted, and `unlisted` stays out of `others`, so
    // RemainingPages does not hand it over.
    FakePages() {
        overview = new kv::ui::PropertyPage(QStringLiteral("Overview"));
        for (const char* name :
             {"Configure", "Maintenance", "Status", "Communication", "Alerts", "Battery"}) {
            others.push_back(new kv::ui::PropertyPage(QString::fromUtf8(name)));
        }
        unlisted = new kv::ui::PropertyPage(QStringLiteral("Check"));
        created = {overview, unlisted};
        created.insert(created.end(), others.begin(), others.end());
    }

    // The sheet owns the pages it took; the others are freed here.
    ~FakePages() override {
        for (const auto& page : created) {
            // The sheet is gone by now: a page it deleted reads as null here, and a page that has
            // a parent is left to that parent.
            if (page != nullptr && page->parent() == nullptr) {
                delete page.data();
            }
        }
    }

    void AttachSheet(SheetHost& sheet) override { host = &sheet; }
    kv::ui::PropertyPage* OverviewPage() override { return overview; }
    std::vector<kv::ui::PropertyPage*> RemainingPages() override { return others; }
    void BuildToolsMenu(kv::ui::PropertyPage* active, QMenu& tools) override {
        toolsFor.push_back(active);
        tools.addAction(active->windowTitle());
    }
    int HelpTopic(kv::ui::PropertyPage* active) override {
        if (active == overview) {
            return 22;
        }
        // Matches by position: `others[1]`, Maintenance, takes `kTopics[1]`, which is 20, so the
        // two lists must keep the same order and length.
        for (std::size_t i = 0; i < others.size(); ++i) {
            if (active == others[i]) {
                return kTopics[i];
            }
        }
        return 0;
    }
    void StopRefresh() override { calls.push_back("StopRefresh"); }
    void ReadConfiguredData() override {
        calls.push_back("ReadConfiguredData");
        // Kept now because the sheet puts its text back and switches the lamp off after the read.
        // The fixture must have set `status`, and AttachSheet `host`, before this runs.
        statusDuringRead = status->text().toStdString();
        litColorDuringRead = host->Lamp()->LitColor();
        unlitColorDuringRead = host->Lamp()->UnlitColor();
        // Thrown after the call, the text and the colours are recorded, so a failing read leaves
        // the same traces as a good one.
        if (throwOnRead) {
            throw std::runtime_error("read failed");
        }
    }
    void StartRefresh() override { calls.push_back("StartRefresh"); }
    void RefreshPages() override { calls.push_back("RefreshPages"); }
    void AfterConfiguredData() override { calls.push_back("AfterConfiguredData"); }

    static constexpr int kTopics[] = {7, 20, 24, 6, 2, 4};
    kv::ui::PropertyPage* overview;
    std::vector<kv::ui::PropertyPage*> others;
    kv::ui::PropertyPage* unlisted;
    std::vector<QPointer<kv::ui::PropertyPage>> created;
    std::vector<kv::ui::PropertyPage*> toolsFor;
    std::vector<std::string> calls;
    QLabel* status = nullptr;
    SheetHost* host = nullptr;
    std::string statusDuringRead;
    QColor litColorDuringRead;
    QColor unlitColorDuringRead;
    bool throwOnRead = false;
};

class MainSheetTest : public ::testing::Test {
protected:
    MainSheetTest() {
        SheetOptions options;
        options.productTitle = "Orlent PALLAS";
        options.detachedTrendTitle = "PALLAS Trend";
        options.trendSetup = test::PallasLikeSetup(m_sources);
        options.abortQuestion = "Go offline?";
        // Reads the member at each call, so a test can change `offline` after the sheet is built.
        options.isOffline = [this] { return offline; };
        options.goOffline = [this] {
            offline = true;
            ++wentOffline;
        };
        options.offlineTitle = [] { return std::string("Orlent PALLAS -  PV-101 (Offline)"); };
        options.showHelp = [this](int topic) { topics.push_back(topic); };
        sheet = std::make_unique<MainSheet>(QStringLiteral("Orlent PALLAS - "), pages, options);
        // The label comes from the sheet, so it can be set only now; ReadConfiguredData needs it.
        pages.status = sheet->StatusText();
        sheet->Create();
    }
    ~MainSheetTest() override {
        // Destroyed first, while the pages, the sources and the notifier still exist. Deletions
        // that were deferred are then carried out here and do not carry over into the next test.
        sheet.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::vector<QString> TabTitles() const {
        std::vector<QString> titles;
        for (int i = 0; i < sheet->Tabs()->count(); ++i) {
            titles.push_back(sheet->Tabs()->tabText(i));
        }
        return titles;
    }

    kv::platform::ScriptedNotifier notifier;
    std::shared_ptr<test::FakeSources> m_sources = std::make_shared<test::FakeSources>();
    FakePages pages;
    bool offline = false;
    int wentOffline = 0;
    std::vector<int> topics;
    std::unique_ptr<MainSheet> sheet;
};

TEST_F(MainSheetTest, TheOverviewIsAloneUntilTheRemainingPagesComeInOrder) {
    EXPECT_EQ(TabTitles(), (std::vector<QString>{"Overview"}));
    sheet->AddRemainingPages();
    sheet->AddRemainingPages();  // once only
    const std::vector<QString> all{"Overview", "Trend",         "Configure", "Maintenance",
                                   "Status",   "Communication", "Alerts",    "Battery"};
    ASSERT_EQ(TabTitles().size(), 8U);
    EXPECT_EQ(TabTitles()[0], all[0]);
    // Starts at 2 because the trend tab's title is not compared; the check after the loop finds
    // the trend page at index 1 by its pointer instead.
    for (std::size_t i = 2; i < all.size(); ++i) {
        EXPECT_EQ(TabTitles()[i], all[i]);
    }
    EXPECT_EQ(sheet->GetPage(1), sheet->MainTrendPage());
}

TEST_F(MainSheetTest, ThePagesAddTheRestThroughTheSheetTheyWereHanded) {
    // Ends the test on a mismatch, since the lines below call through `host`.
    ASSERT_EQ(pages.host, sheet.get());
    EXPECT_EQ(pages.host->StatusText(), sheet->StatusText());
    EXPECT_EQ(pages.host->Lamp(), sheet->Lamp());
    pages.host->AddRemainingPages();
    // The Overview, the trend and the six pages of `others` make 8.
    EXPECT_EQ(sheet->GetPageCount(), 8);
}

TEST_F(MainSheetTest, OpensAtThePagesSizeWhileTheOverviewIsAlone) {
    EXPECT_GE(sheet->Tabs()->width(), 640);
    EXPECT_GE(sheet->Tabs()->height(), 400);
}

// A page whose layout needs more than the design size: the sheet grows to it when the page joins
// (as far as the screen allows), and where the screen is too small the page scrolls in its tab
// instead of being squeezed below its own minimum.
TEST_F(MainSheetTest, GrowsToItsLargestPageAndScrollsWhatTheScreenCannotHold) {
    const QSize screen = sheet->screen()->availableGeometry().size();
    struct Case {
        QSize content;
        bool scrolls;
    };
    // The first content, 700 x 380, is expected to fit without scrolling. The second is larger
    // than whatever screen the test runs on: with 1920 x 1040 available it asks for 2120 x 1190.
    for (const Case c : {Case{QSize(700, 380), false}, Case{screen + QSize(200, 150), true}}) {
        SCOPED_TRACE(c.content.width());
        auto* big = new kv::ui::PropertyPage(QStringLiteral("Big"));
        auto* column = new QHBoxLayout(big);
        auto* content = new QWidget(big);
        content->setMinimumSize(c.content);
        column->addWidget(content);
        // Listed with the fake's pages, so that a `big` left without a parent is still freed.
        pages.created.emplace_back(big);
        sheet->AddPage(big);
        sheet->SetActivePage(big);
        // Lets posted layout and resize events run before the sizes are read.
        QCoreApplication::processEvents();
        EXPECT_LE(sheet->width(), screen.width());
        EXPECT_LE(sheet->height(), screen.height());
        EXPECT_GE(big->width(), big->minimumSizeHint().width());
        EXPECT_GE(big->height(), big->minimumSizeHint().height());
        EXPECT_GE(content->width(), c.content.width());
        EXPECT_GE(content->height(), c.content.height());
        EXPECT_EQ(sheet->GetPage(sheet->GetPageIndex(big)), big);
        const QWidget* tab = sheet->Tabs()->currentWidget();
        // Scrolling shows as a page larger than its tab's widget in at least one direction.
        EXPECT_EQ(c.scrolls, big->width() > tab->width() || big->height() > tab->height());
        // Taken off and put back, the page keeps its contents and its place in a tab.
        sheet->RemovePage(big);
        // A removed page stays a hidden child of the sheet, so it still has an owner while it is
        // in no tab and the same pointer can be added again.
        EXPECT_EQ(big->parentWidget(), sheet.get());
        EXPECT_FALSE(big->isVisible());
        sheet->AddPage(big);
        EXPECT_EQ(sheet->GetPage(sheet->GetPageCount() - 1), big);
        EXPECT_TRUE(sheet->SetActivePage(big));
        EXPECT_TRUE(big->isVisible());
        // Taken off so that the next, larger page is measured without this one among the tabs.
        sheet->RemovePage(big);
    }
}

TEST_F(MainSheetTest, TheStatusRowReplacesOkAndApply) {
    EXPECT_FALSE(sheet->GetButton(kv::ui::PropertySheet::Button::Ok)->isVisible());
    EXPECT_FALSE(sheet->GetButton(kv::ui::PropertySheet::Button::Ok)->isEnabled());
    EXPECT_FALSE(sheet->GetButton(kv::ui::PropertySheet::Button::Apply)->isVisible());
    EXPECT_TRUE(sheet->GetButton(kv::ui::PropertySheet::Button::Help)->isVisible());
    EXPECT_TRUE(sheet->Lamp()->isVisible());
    EXPECT_TRUE(sheet->StatusText()->isVisible());
}

TEST_F(MainSheetTest, ASheetWithoutModeChangeShowsNoModeButton) {
    // The fixture leaves `changeMode` unset, which is what keeps the button hidden.
    EXPECT_FALSE(sheet->ModeButton()->isVisible());
}

// Builds its own sheet because `changeMode` is given in the options at construction. The variables
// the callback refers to are declared before the sheet and so outlive it.
TEST(MainSheetModeButton, RunsTheProgramsModeChangeAndReportsItsFailure) {
    kv::platform::ScriptedNotifier notifier;
    FakePages pages;
    int changes = 0;
    bool fail = false;
    SheetOptions options;
    options.isOffline = [] { return false; };
    options.changeMode = [&] {
        // Counted before the throw, so the second click shows as 2 even though it failed.
        ++changes;
        if (fail) {
            throw std::runtime_error("mode change failed");
        }
    };
    MainSheet sheet(QStringLiteral("Orlent JVp4000 - "), pages, options);
    sheet.Create();
    ASSERT_TRUE(sheet.ModeButton()->isVisible());
    EXPECT_EQ(sheet.ButtonRow()->indexOf(sheet.ModeButton()), 0) << "the row's first control";
    EXPECT_EQ(sheet.ModeButton()->text().toStdString(), kv::rc::ProgramText("sBASE1"));
    sheet.ModeButton()->click();
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(notifier.Boxes().empty());

    fail = true;
    sheet.ModeButton()->click();
    EXPECT_EQ(changes, 2);
    ASSERT_EQ(notifier.Boxes().size(), 1U) << "the failure is shown, the sheet stays";
    EXPECT_NE(notifier.Boxes()[0].text.find("mode change failed"), std::string::npos);
    EXPECT_TRUE(sheet.isVisible());
}

// The trend starts at index 1 of 8 tabs. Detaching leaves 7, and the reattached page goes to index
// 7, the end, not back to 1.
TEST_F(MainSheetTest, DetachTakesTheTrendOffAndReattachPutsItLast) {
    sheet->AddRemainingPages();
    sheet->SetActivePage(2);
    sheet->DetachTrend();
    ASSERT_NE(DetachedTrend(), nullptr);
    EXPECT_EQ(DetachedTrend()->windowTitle(), "PALLAS Trend");
    EXPECT_EQ(sheet->GetPageCount(), 7);
    EXPECT_EQ(sheet->GetPageIndex(sheet->MainTrendPage()), -1);
    // With the trend at index 1, tab 2 is Configure, which is `others[0]`.
    EXPECT_EQ(pages.toolsFor.back(), pages.others[0]) << "the active page rebuilt Tools";
    sheet->DetachTrend();  // a second detach does nothing
    EXPECT_EQ(sheet->GetPageCount(), 7);

    DetachedTrend()->OnReattach();
    // Runs deferred deletions, which would otherwise wait for an event loop, so that the next line
    // can expect the window to be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(DetachedTrend(), nullptr);
    EXPECT_EQ(sheet->GetPageCount(), 8);
    EXPECT_EQ(sheet->GetPage(7), sheet->MainTrendPage());
}

struct HelpCase {
    const char* name;
    int page;  // tab index after AddRemainingPages; -1 the unlisted page
    int topic;
};

// FakePages supplies the topics of its own pages. The trend's 27 comes from the sheet, and for the
// unlisted page, the ninth tab at index 8, the fake's 0 becomes 19.
TEST_F(MainSheetTest, HelpOpensTheTopicOfTheActivePage) {
    sheet->AddRemainingPages();
    sheet->AddPage(pages.unlisted);
    const HelpCase cases[] = {
        {"Overview", 0, 22},    {"Trend", 1, 27},  {"Configure", 2, 7},
        {"Maintenance", 3, 20}, {"Status", 4, 24}, {"Communication", 5, 6},
        {"Alerts", 6, 2},       {"Battery", 7, 4}, {"unlisted", 8, 19},
    };
    for (const HelpCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sheet->SetActivePage(c.page));
        // Cleared in each round, so one click must add exactly one topic.
        topics.clear();
        sheet->GetButton(kv::ui::PropertySheet::Button::Help)->click();
        EXPECT_EQ(topics, (std::vector<int>{c.topic}));
    }
}

// The active window decides, not just the active tab: Configure, topic 7, is the tab selected
// before the detach, yet Help gives 27 while the detached window is active.
TEST_F(MainSheetTest, HelpFromTheDetachedTrendWindowOpensTheTrendTopic) {
    sheet->AddRemainingPages();
    sheet->SetActivePage(2);
    sheet->DetachTrend();
    ASSERT_NE(DetachedTrend(), nullptr);
    DetachedTrend()->show();
    QApplication::setActiveWindow(DetachedTrend());
    topics.clear();
    sheet->GetButton(kv::ui::PropertySheet::Button::Help)->click();
    EXPECT_EQ(topics, (std::vector<int>{27}));

    QApplication::setActiveWindow(sheet.get());
    topics.clear();
    sheet->GetButton(kv::ui::PropertySheet::Button::Help)->click();
    EXPECT_EQ(topics, (std::vector<int>{7})) << "the sheet's active page again";
}

// No answer is queued: offline, the request has to end before a box comes up.
TEST_F(MainSheetTest, AbortRequestOfflineIsIgnored) {
    offline = true;
    sheet->HandleCloseRequest(MainSheet::kAbortRequest);
    EXPECT_TRUE(notifier.Boxes().empty());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(wentOffline, 0);
}

// Yes keeps the sheet open: `goOffline` runs once, and the title then comes from `offlineTitle`.
TEST_F(MainSheetTest, AbortRequestYesWorksOffline) {
    notifier.QueueAnswer(IDYES);
    sheet->HandleCloseRequest(MainSheet::kAbortRequest);
    ASSERT_EQ(notifier.Boxes().size(), 1U);
    EXPECT_EQ(notifier.Boxes()[0].text, "Go offline?");
    EXPECT_EQ(wentOffline, 1);
    EXPECT_EQ(sheet->windowTitle(), "Orlent PALLAS -  PV-101 (Offline)");
    EXPECT_TRUE(sheet->isVisible());
}

TEST_F(MainSheetTest, AbortRequestNoEndsTheProgram) {
    sheet->AddRemainingPages();
    sheet->DetachTrend();
    // Two boxes follow each other: No answers the offline question, OK the notice that the program
    // closes.
    notifier.QueueAnswer(IDNO);
    notifier.QueueAnswer(IDOK);
    sheet->HandleCloseRequest(MainSheet::kAbortRequest);
    ASSERT_EQ(notifier.Boxes().size(), 2U);
    EXPECT_EQ(notifier.Boxes()[1].text, "Orlent will be closed");
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(DetachedTrend(), nullptr);
    EXPECT_EQ(wentOffline, 0);
}

TEST_F(MainSheetTest, AFailedConnectClosesWithoutAQuestion) {
    sheet->HandleCloseRequest(MainSheet::kConnectFailed);
    EXPECT_TRUE(notifier.Boxes().empty());
    EXPECT_FALSE(sheet->isVisible());
}

// The trend is detached first because the exit routine has to close that window together with the
// sheet.
TEST_F(MainSheetTest, AnyOtherCloseRequestRunsTheExitRoutine) {
    sheet->AddRemainingPages();
    sheet->DetachTrend();
    ASSERT_NE(DetachedTrend(), nullptr);
    sheet->HandleCloseRequest(7);
    EXPECT_TRUE(notifier.Boxes().empty());
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(DetachedTrend(), nullptr);
    EXPECT_EQ(wentOffline, 0);
}

TEST_F(MainSheetTest, FirmwareInfoIsGreyedOffline) {
    // The Help menu is reached through the action, whose first associated object is expected to be
    // the menu that holds it.
    QMenu* help = sheet->FirmwareInfoAction()->associatedObjects().isEmpty()
                      ? nullptr
                      : qobject_cast<QMenu*>(sheet->FirmwareInfoAction()->associatedObjects()[0]);
    ASSERT_NE(help, nullptr);
    for (const bool off : {true, false}) {
        offline = off;
        // Emitting the signal updates the action without opening the menu. Offline comes first, so
        // the second round also shows that the action is enabled again.
        emit help->aboutToShow();
        EXPECT_EQ(sheet->FirmwareInfoAction()->isEnabled(), !off);
    }
}

TEST_F(MainSheetTest, UpdateConfiguredDataRunsInsideTheLongOperationFrame) {
    sheet->StatusText()->setText(QStringLiteral("Polling"));
    // No must leave the pages untouched, so the calls compared after the Yes below belong to that
    // run alone.
    notifier.QueueAnswer(IDNO);
    sheet->UpdateConfiguredData();
    EXPECT_TRUE(pages.calls.empty());

    notifier.QueueAnswer(IDYES);
    sheet->UpdateConfiguredData();
    EXPECT_EQ(pages.calls,
              (std::vector<std::string>{"StopRefresh", "ReadConfiguredData", "RefreshPages",
                                        "AfterConfiguredData", "StartRefresh"}));
    // Compares what the fake recorded inside the read, because by now the sheet has put "Polling"
    // back.
    EXPECT_EQ(pages.statusDuringRead, "Synchronizing with device");
    EXPECT_EQ(pages.litColorDuringRead, QColor(255, 255, 0)) << "the lamp lights yellow";
    EXPECT_EQ(pages.unlitColorDuringRead, QColor(1, 0, 0));
    EXPECT_EQ(sheet->StatusText()->text(), "Polling");
    EXPECT_FALSE(sheet->Lamp()->IsLit());

    pages.calls.clear();
    pages.throwOnRead = true;
    notifier.QueueAnswer(IDYES);
    // The exception reaches the caller, yet StartRefresh is still the last call and the old text
    // returns. The steps that end the frame therefore have to run on both ways out.
    EXPECT_THROW(sheet->UpdateConfiguredData(), std::runtime_error);
    EXPECT_EQ(pages.calls.back(), "StartRefresh") << "a failed read still restarts the refresh";
    EXPECT_EQ(sheet->StatusText()->text(), "Polling");
}

TEST_F(MainSheetTest, Screenshot) {
    sheet->AddRemainingPages();
    sheet->StatusText()->setText(QStringLiteral("Connected"));
    // A fixed size keeps the pictures comparable between runs.
    sheet->resize(760, 520);
    // The folder is made first, since saving an image does not create it.
    QDir().mkpath(kv::ui::test::ArtifactsDir(QStringLiteral("appkit")));
    EXPECT_TRUE(kv::ui::test::Render(*sheet, 1.0)
                    .save(kv::ui::test::ArtifactsDir(QStringLiteral("appkit")) +
                          QStringLiteral("/main_sheet.png")));
}

}  // namespace
}  // namespace kv::appkit
