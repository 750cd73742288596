// Orlent 38900's main sheet over recording pages: the two page sets and their rebuild, the
// calls the sheet makes on its pages and on the trend and report parts (in order), the help
// topics, the Tools and Help menus, the status row, the queued notices and the offline start.

#include "sheet/LevelSheet.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "HelpOpenerStandIn.h"
#include "Screenshots.h"
#include "device/CHartDevice.h"
#include "io/CHartIoLink.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "sheet/LevelPageHooks.h"
#include "sheet/LevelPages.h"
#include "sheet/ShellState.h"
#include "startup/LevelStartup.h"
#include "ui/IndicatorLamp.h"
#include "ui/PropertyPage.h"
#include "workers/HartCmdPasses.h"

namespace kv::level38900::level_sheet_test {
namespace {

using CallLog = std::vector<std::string>;

// A page that answers every call the sheet can make and writes "<caption>.<call>" to the log.
class RecordingLevelPage final : public kv::ui::PropertyPage,
                                 public LevelPageMenu,
                                 public MonitorPageHooks,
                                 public TrendPageHooks,
                                 public BasicSetupHooks,
                                 public AdvancedSetupHooks,
                                 public StatusPageHooks {
public:
    RecordingLevelPage(LevelPage page, CallLog& log)
        : PropertyPage(QString::fromUtf8(LevelPageCaption(page).data(),
                                         static_cast<qsizetype>(LevelPageCaption(page).size()))),
          m_log(log) {}

    void BuildPageMenu(QMenu& tools) override {
        Record("BuildPageMenu");
        tools.addAction(Caption() + QStringLiteral(" command"));
    }
    bool LoadDeviceData() override {
        Record("LoadDeviceData");
        return loads;
    }
    void RescaleLevelAxis() override { Record("RescaleLevelAxis"); }
    void UpdateControlsGuarded() override { Record("UpdateControlsGuarded"); }
    void ShowSgMeterValue() override { Record("ShowSgMeterValue"); }
    void ShowZeroShiftSpan() override { Record("ShowZeroShiftSpan"); }
    int SelectedTab() const override { return tab; }

    bool loads = true;
    int tab = 0;

private:
    void Record(const char* call) { m_log.push_back(Caption().toStdString() + "." + call); }

    CallLog& m_log;
};

class RecordingSheetParts final : public LevelSheetHooks {
public:
    explicit RecordingSheetParts(CallLog& log) : m_log(log) {}

    void ChangeMode() override { m_log.push_back("parts.ChangeMode"); }
    void Report() override { m_log.push_back("parts.Report"); }
    void ReportSetup() override { m_log.push_back("parts.ReportSetup"); }
    void DetachTrend() override { m_log.push_back("parts.DetachTrend"); }
    TrendPageHooks* DetachedTrendPage() override { return detached; }
    void DestroyDetachedTrend() override {
        m_log.push_back("parts.DestroyDetachedTrend");
        detached = nullptr;
    }

    TrendPageHooks* detached = nullptr;

private:
    CallLog& m_log;
};

constexpr LevelPage kEveryLevelPage[] = {
    LevelPage::Monitor,     LevelPage::Trend,         LevelPage::ControllerMonitor,
    LevelPage::ControllerSetup, LevelPage::BasicSetup, LevelPage::AdvancedSetup,
    LevelPage::Diagnostics, LevelPage::Status,        LevelPage::Check,
};

class LevelSheetTest : public ::testing::Test {
protected:
    LevelSheetTest() : parts(log) { kv::appkit::ResetShell(); }

    // A sheet frees the pages it held: each sheet gets recording pages of its own.
    void InstallRecordingPages() {
        pagesHolder = std::make_unique<LevelPages>();
        for (const LevelPage page : kEveryLevelPage) {
            auto* recording = new RecordingLevelPage(page, log);
            recording->loads = monitorLoads;
            pagesHolder->Install(page, recording);
        }
    }

    RecordingLevelPage& Recording(LevelPage page) {
        return *static_cast<RecordingLevelPage*>(pagesHolder->Page(page));
    }

    kv::appkit::SheetOptions Options() {
        kv::appkit::SheetOptions options;
        options.isOffline = [this] { return offline; };
        options.showHelp = [this](int topic) { topics.push_back(topic); };
        options.firmwareInfo = [this] { log.push_back("FirmwareInfo"); };
        return options;
    }

    std::unique_ptr<LevelSheet> MakeSheet(int controllerFlag = 0) {
        InstallRecordingPages();
        auto sheet =
            std::make_unique<LevelSheet>("Orlent 38900 - ", *pagesHolder, parts, Options());
        sheet->SetControllerFlag(controllerFlag);
        return sheet;
    }

    static std::vector<QString> TabCaptions(const LevelSheet& sheet) {
        std::vector<QString> captions;
        for (int i = 0; i < sheet.GetPageCount(); ++i) {
            captions.push_back(sheet.GetPage(i)->Caption());
        }
        return captions;
    }

    // The texts of the Tools menu as it opens on the active page ("" a separator).
    static std::vector<QString> ToolsTexts(LevelSheet& sheet) {
        sheet.RebuildToolsMenu();
        std::vector<QString> texts;
        for (const QAction* action : sheet.ToolsMenu()->actions()) {
            texts.push_back(action->text());
        }
        return texts;
    }

    static QAction* ToolsAction(LevelSheet& sheet, const QString& text) {
        sheet.RebuildToolsMenu();
        for (QAction* action : sheet.ToolsMenu()->actions()) {
            if (action->text() == text) {
                return action;
            }
        }
        return nullptr;
    }

    CallLog log;
    std::vector<int> topics;
    bool offline = false;
    bool monitorLoads = true;
    RecordingSheetParts parts;
    std::unique_ptr<LevelPages> pagesHolder;
    LevelPages& pages() { return *pagesHolder; }
};

struct LevelSetCase {
    const char* name;
    int flag;
    std::vector<QString> captions;
};

TEST_F(LevelSheetTest, TheControllerFlagChoosesThePageSetAndTheSheetEndsOnItsFirstPage) {
    const LevelSetCase cases[] = {
        {"standard", 0,
         {"Monitor", "Trend", "Basic Setup", "Advanced Setup", "Transmitter Diagnostics",
          "Status", "Check"}},
        {"controller", 1,
         {"Controller Monitor", "Trend", "Controller Setup", "Basic Setup", "Advanced Setup",
          "Transmitter Diagnostics", "Status", "Check"}},
    };
    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("level38900"));
    QDir().mkpath(dir);
    for (const LevelSetCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<LevelSheet> sheet = MakeSheet(c.flag);
        sheet->Create();
        sheet->adjustSize();
        EXPECT_EQ(TabCaptions(*sheet), c.captions);
        const QTabBar* bar = sheet->Tabs()->tabBar();
        for (int i = 0; i < bar->count(); ++i) {
            EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << "tab " << i << " in view";
        }
        EXPECT_EQ(sheet->GetActiveIndex(), 0);
        EXPECT_TRUE(sheet->Initialised());
        EXPECT_TRUE(kv::ui::test::Render(*sheet, 1.0)
                        .save(dir + QStringLiteral("/sheet_") + QString::fromUtf8(c.name) +
                              QStringLiteral(".png")));
    }
}

TEST_F(LevelSheetTest, ARebuildKeepsTheActivePageOrFallsBackToTheFirst) {
    const std::unique_ptr<LevelSheet> sheet = MakeSheet();
    sheet->Create();
    // The Status page is in both sets: it stays active.
    ASSERT_TRUE(sheet->SetActivePage(pages().Page(LevelPage::Status)));
    sheet->SetControllerFlag(1);
    sheet->RebuildPageSet();
    EXPECT_EQ(sheet->GetActivePage(), pages().Page(LevelPage::Status));
    // The reset flag ends the next rebuild on the first page, once.
    sheet->SetResetToFirstPage(true);
    sheet->RebuildPageSet();
    EXPECT_EQ(sheet->GetActivePage(), pages().Page(LevelPage::ControllerMonitor));
    ASSERT_TRUE(sheet->SetActivePage(pages().Page(LevelPage::Check)));
    sheet->RebuildPageSet();
    EXPECT_EQ(sheet->GetActivePage(), pages().Page(LevelPage::Check));
    // The Monitor leaves the set when the flag turns on: the Controller Monitor takes over.
    sheet->SetControllerFlag(0);
    sheet->RebuildPageSet();
    ASSERT_TRUE(sheet->SetActivePage(pages().Page(LevelPage::Monitor)));
    sheet->SetControllerFlag(1);
    sheet->RebuildPageSet();
    EXPECT_EQ(sheet->GetActiveIndex(), 0);
    EXPECT_EQ(sheet->GetActivePage(), pages().Page(LevelPage::ControllerMonitor));
}

TEST_F(LevelSheetTest, ARebuildFirstClosesTheDetachedTrendAndPutsTheTrendBackSecond) {
    const std::unique_ptr<LevelSheet> sheet = MakeSheet();
    sheet->Create();
    RecordingLevelPage detachedTrend(LevelPage::Trend, log);
    sheet->RemoveTrendTab();
    parts.detached = &detachedTrend;
    ASSERT_EQ(sheet->GetPageIndex(pages().Page(LevelPage::Trend)), -1);
    log.clear();
    sheet->RebuildPageSet();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "parts.DestroyDetachedTrend");
    EXPECT_EQ(sheet->GetPageIndex(pages().Page(LevelPage::Trend)), 1);
}

TEST_F(LevelSheetTest, HelpFollowsTheActivePageAndTheStatusPagesTab) {
    struct HelpCase {
        const char* name;
        LevelPage page;
        int tab;
        int topic;
    };
    const HelpCase cases[] = {
        {"monitor", LevelPage::Monitor, 0, 52},
        {"trend", LevelPage::Trend, 0, 114},
        {"basic", LevelPage::BasicSetup, 0, 14},
        {"advanced", LevelPage::AdvancedSetup, 0, 3},
        {"controllerSetup", LevelPage::ControllerSetup, 0, 115},
        {"diagnostics", LevelPage::Diagnostics, 0, 98},
        {"check", LevelPage::Check, 0, 26},
        {"controllerMonitor", LevelPage::ControllerMonitor, 0, 127},
        {"statusTab0", LevelPage::Status, 0, 2},
        {"statusTab1", LevelPage::Status, 1, 60},
        {"statusTab2", LevelPage::Status, 2, 7},
        {"statusTab3", LevelPage::Status, 3, 105},
        {"statusTab4", LevelPage::Status, 4, 46},
        {"statusTab5", LevelPage::Status, 5, 104},
        {"statusTab6", LevelPage::Status, 6, 90},
        {"statusTabNone", LevelPage::Status, -1, 90},
    };
    const std::unique_ptr<LevelSheet> sheet = MakeSheet(1);
    sheet->Create();
    for (const HelpCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.page == LevelPage::Monitor) {
            sheet->SetControllerFlag(0);
            sheet->RebuildPageSet();
        }
        Recording(c.page).tab = c.tab;
        ASSERT_TRUE(sheet->SetActivePage(pages().Page(c.page)));
        topics.clear();
        sheet->GetButton(kv::ui::PropertySheet::Button::Help)->click();
        EXPECT_EQ(topics, std::vector<int>{c.topic});
        if (c.page == LevelPage::Monitor) {
            sheet->SetControllerFlag(1);
            sheet->RebuildPageSet();
        }
    }
    // The Help menu's Help is the program's topic, whatever page is active.
    topics.clear();
    sheet->MenuBar()->actions().at(1)->menu()->actions().at(0)->trigger();
    EXPECT_EQ(topics, std::vector<int>{kSheetHelp});
}

TEST_F(LevelSheetTest, F1OnEveryPageAsksTheOpenerForThatPageOfTheProgramsOwnBook) {
    struct F1Case {
        const char* name;
        LevelPage page;
        int tab;
        int topic;
    };
    const F1Case cases[] = {
        {"trend", LevelPage::Trend, 0, kTrendHelp},
        {"basic", LevelPage::BasicSetup, 0, kBasicSetupHelp},
        {"advanced", LevelPage::AdvancedSetup, 0, kAdvancedSetupHelp},
        {"controllerSetup", LevelPage::ControllerSetup, 0, kControllerSetupHelp},
        {"diagnostics", LevelPage::Diagnostics, 0, kDiagnosticsHelp},
        {"check", LevelPage::Check, 0, kCheckHelp},
        {"controllerMonitor", LevelPage::ControllerMonitor, 0, kControllerMonitorHelp},
        {"statusTab0", LevelPage::Status, 0, 2},
        {"statusTab3", LevelPage::Status, 3, 105},
        {"statusTabNone", LevelPage::Status, -1, kOtherStatusTabHelp},
    };
    kv::appkit::test::HelpOpenerStandIn help(kLevelHelpBook);
    InstallRecordingPages();
    kv::appkit::SheetOptions options = Options();
    options.showHelp = LevelSheetOptions().showHelp;  // the program's own help, as it runs
    LevelSheet sheet("Orlent 38900 - ", *pagesHolder, parts, std::move(options));
    sheet.SetControllerFlag(1);
    sheet.Create();
    for (const F1Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recording(c.page).tab = c.tab;
        ASSERT_TRUE(sheet.SetActivePage(pages().Page(c.page)));
        help.Clear();
        QTest::keyClick(pages().Page(c.page), Qt::Key_F1);
        ASSERT_EQ(help.Opened().size(), 1u);
        EXPECT_EQ(help.Opened()[0], help.PageOf(c.topic).string());
        EXPECT_TRUE(std::filesystem::is_regular_file(help.PageOf(c.topic)));
    }
}

TEST_F(LevelSheetTest, TheToolsMenuHoldsTheSheetsCommandsThenTheActivePagesOwn) {
    const std::unique_ptr<LevelSheet> sheet = MakeSheet();
    sheet->Create();
    ASSERT_TRUE(sheet->SetActivePage(pages().Page(LevelPage::Status)));
    log.clear();
    EXPECT_EQ(ToolsTexts(*sheet),
              (std::vector<QString>{"Report Setup", "Report", "", "Detach Trend", "Help",
                                    "Status command"}));
    EXPECT_EQ(log, CallLog{"Status.BuildPageMenu"});
    log.clear();
    ToolsAction(*sheet, QStringLiteral("Report Setup"))->trigger();
    ToolsAction(*sheet, QStringLiteral("Report"))->trigger();
    ToolsAction(*sheet, QStringLiteral("Detach Trend"))->trigger();
    topics.clear();
    ToolsAction(*sheet, QStringLiteral("Help"))->trigger();
    EXPECT_EQ(log, (CallLog{"Status.BuildPageMenu", "parts.ReportSetup", "Status.BuildPageMenu",
                            "parts.Report", "Status.BuildPageMenu", "parts.DetachTrend",
                            "Status.BuildPageMenu"}));
    EXPECT_EQ(topics, std::vector<int>{2});
    // Detach Trend is greyed while the trend has a window of its own.
    RecordingLevelPage detachedTrend(LevelPage::Trend, log);
    parts.detached = &detachedTrend;
    EXPECT_FALSE(ToolsAction(*sheet, QStringLiteral("Detach Trend"))->isEnabled());
    parts.detached = nullptr;
    EXPECT_TRUE(ToolsAction(*sheet, QStringLiteral("Detach Trend"))->isEnabled());
}

TEST_F(LevelSheetTest, FirmwareInfoIsGreyedAndDoesNothingOffline) {
    const std::unique_ptr<LevelSheet> sheet = MakeSheet();
    sheet->Create();
    QMenu* help = sheet->MenuBar()->actions().at(1)->menu();
    for (const bool isOffline : {true, false}) {
        SCOPED_TRACE(isOffline ? "offline" : "online");
        offline = isOffline;
        log.clear();
        emit help->aboutToShow();
        EXPECT_EQ(sheet->FirmwareInfoAction()->isEnabled(), !isOffline);
        sheet->FirmwareInfoAction()->trigger();
        EXPECT_EQ(log, isOffline ? CallLog{} : CallLog{"FirmwareInfo"});
    }
}

TEST_F(LevelSheetTest, TheStatusRowHasTheModeButtonModeTextLampExitAndHelp) {
    const std::unique_ptr<LevelSheet> sheet = MakeSheet();
    sheet->Create();
    sheet->resize(720, 460);
    std::vector<QString> row;
    for (int i = 0; i < sheet->ButtonRow()->count(); ++i) {
        QWidget* widget = sheet->ButtonRow()->itemAt(i)->widget();
        if (widget != nullptr && !widget->isHidden()) {
            row.push_back(widget->objectName());
        }
    }
    ASSERT_GE(row.size(), 6U);
    EXPECT_EQ((std::vector<QString>(row.begin(), row.begin() + 4)),
              (std::vector<QString>{"modeButton", "lampName", "statusText", "communicationLamp"}));
    EXPECT_EQ(sheet->ModeButton()->text(), QStringLiteral("Change Mode"));
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("lampName"))->text(),
              QStringLiteral("Communication"));
    EXPECT_EQ(sheet->GetButton(kv::ui::PropertySheet::Button::Cancel)->text(),
              QStringLiteral("Exit"));
    EXPECT_EQ(sheet->GetButton(kv::ui::PropertySheet::Button::Help)->text(),
              QStringLiteral("Help"));
    EXPECT_TRUE(sheet->GetButton(kv::ui::PropertySheet::Button::Ok)->isHidden());
    EXPECT_TRUE(sheet->GetButton(kv::ui::PropertySheet::Button::Apply)->isHidden());
    log.clear();
    sheet->ModeButton()->click();
    EXPECT_EQ(log, CallLog{"parts.ChangeMode"});
    sheet->StatusText()->setText(QStringLiteral("Normal"));
    sheet->Lamp()->SetLit(true);
    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("level38900"));
    QDir().mkpath(dir);
    EXPECT_TRUE(kv::ui::test::Render(*sheet, 1.0).save(dir + QStringLiteral("/status_row.png")));
}

TEST_F(LevelSheetTest, TheBasicSetupNoticesArriveQueuedAtTheirPages) {
    const std::unique_ptr<LevelSheet> sheet = MakeSheet();
    sheet->Create();
    log.clear();
    sheet->PostBasicSetupNotice(BasicSetupNotice::RescaleLevelAxis);
    sheet->PostBasicSetupNotice(BasicSetupNotice::ShowSgMeterValue);
    sheet->PostBasicSetupNotice(BasicSetupNotice::ShowZeroShiftSpan);
    EXPECT_TRUE(log.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(log, (CallLog{"Trend.RescaleLevelAxis", "Advanced Setup.ShowSgMeterValue",
                            "Advanced Setup.ShowZeroShiftSpan"}));
    // While detached, the detached window's trend page is the current one.
    CallLog detachedLog;
    RecordingLevelPage detachedTrend(LevelPage::Trend, detachedLog);
    parts.detached = &detachedTrend;
    log.clear();
    sheet->PostBasicSetupNotice(BasicSetupNotice::RescaleLevelAxis);
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(detachedLog, CallLog{"Trend.RescaleLevelAxis"});
    parts.detached = nullptr;
    sheet->RefreshBasicSetup();
    EXPECT_EQ(log, CallLog{"Basic Setup.UpdateControlsGuarded"});
}

TEST_F(LevelSheetTest, ATagChangeCaptionsTheSheetWithTheTitleAndTheTagAlone) {
    CHartDevice* device = CHartDevice::GetInstance(true);
    device->SetDefinitionFolder(KV_DEVICES_FOLDER);
    device->SetIoLink(new CHartIoLink());
    device->SetOffline(true);
    ASSERT_EQ(device->LoadCmdMapFor(kLevelMfgId, kLevelDeviceType, 0, true), 0);
    CKvHartVariable* tag = kv::devframework::FindDeviceVariable("Tag", false);
    ASSERT_NE(tag, nullptr);
    ASSERT_TRUE(tag->UpdateAt(0, "LT-7"));
    {
        const std::unique_ptr<LevelSheet> sheet = MakeSheet();
        sheet->Create();
        sheet->PostTagChanged();
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Orlent 38900 - "));
        QCoreApplication::processEvents();
        EXPECT_EQ(sheet->windowTitle(),
                  QStringLiteral("Orlent 38900 - ") + QString::fromStdString(tag->AsString(nullptr)));
        EXPECT_TRUE(sheet->windowTitle().startsWith(QStringLiteral("Orlent 38900 - LT-7")));
    }
    CHartDevice::DestroyInstance();
}

TEST_F(LevelSheetTest, TheOfflineStartAsksTheMonitorForItsDataFile) {
    struct OfflineCase {
        const char* name;
        bool offline;
        bool loads;
        CallLog calls;
        bool failed;
    };
    const OfflineCase cases[] = {
        {"online", false, true, {}, false},
        {"offlineLoaded", true, true, {"Monitor.LoadDeviceData"}, false},
        {"offlineNotLoaded", true, false, {"Monitor.LoadDeviceData"}, true},
    };
    for (const OfflineCase& c : cases) {
        SCOPED_TRACE(c.name);
        offline = c.offline;
        monitorLoads = c.loads;
        log.clear();
        const std::unique_ptr<LevelSheet> sheet = MakeSheet();
        EXPECT_EQ(log, c.calls);
        EXPECT_EQ(sheet->OfflineLoadFailed(), c.failed);
        EXPECT_EQ(g_pBaseSheet, sheet.get());
    }
    EXPECT_EQ(g_pBaseSheet, nullptr);
}

TEST(LevelSheetPlaceholderTest, PagesNotBuiltYetSayTheyAreNotAvailable) {
    LevelPages placeholders;
    for (const LevelPage page : kEveryLevelPage) {
        SCOPED_TRACE(LevelPageCaption(page).data());
        const QLabel* text =
            placeholders.Page(page)->findChild<QLabel*>(QStringLiteral("notAvailableText"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), QStringLiteral("This page is not available yet."));
    }
}

}  // namespace
}  // namespace kv::level38900::level_sheet_test
