// The link between Orlent 38900's Monitor and its main sheet over recording pages: the mode
// text and lamp of the status row, the setup pages' calls when the device leaves setup mode or
// is in failsafe, the trend's samples, the page-set flag and rebuild, the active page, and the
// answers of pages that have no setup-mode part.

#include "sheet/LevelSheetLink.h"

#include <gtest/gtest.h>

#include "LevelLineFixture.h"

#include <QLabel>
#include <memory>
#include <string>
#include <vector>

#include "sheet/LevelPageHooks.h"
#include "sheet/LevelPages.h"
#include "sheet/LevelSheet.h"
#include "sheet/ShellState.h"
#include "ui/IndicatorLamp.h"
#include "ui/PropertyPage.h"

namespace kv::level38900::level_sheet_link_test {
namespace {

using LinkLog = std::vector<std::string>;

// A page with every setup-mode part, writing "<caption>.<call>" to the log.
class LinkRecordingPage final : public kv::ui::PropertyPage,
                                public TrendPageHooks,
                                public BasicSetupModeHooks,
                                public AdvancedSetupModeHooks,
                                public ControllerSetupModeHooks,
                                public SetupEditingHooks {
public:
    // The caption gets an explicit length, so its data need not end in a null. It also serves as
    // the page's prefix in the log.
    LinkRecordingPage(LevelPage page, LinkLog& log)
        : PropertyPage(QString::fromUtf8(LevelPageCaption(page).data(),
                                         static_cast<qsizetype>(LevelPageCaption(page).size()))),
          m_log(log) {}

    void RescaleLevelAxis() override { Record("RescaleLevelAxis"); }
    void AddSamples() override { Record("AddSamples"); }
    void RefreshModeButtons() override { Record("RefreshModeButtons"); }
    void ReadAllFromDevice() override { Record("ReadAllFromDevice"); }
    void DiscardChanges() override { Record("DiscardChanges"); }
    // The argument is part of the entry, so a test can tell locking a page from unlocking it.
    void EnableEditing(bool on) override { Record(on ? "EnableEditing(1)" : "EnableEditing(0)"); }
    bool CollectChanges() override {
        Record("CollectChanges");
        return changed;
    }
    // Answers from the flag without a log entry, as ValidateInputs and IsModified do; tests check
    // these through the link's return value.
    bool CheckSgConstraints() override { return valid; }
    void StoreTagTexts() override { Record("StoreTagTexts"); }
    void ShowDeviceValues() override { Record("ShowDeviceValues"); }
    bool ValidateInputs() override { return valid; }
    void StoreEditedValues() override { Record("StoreEditedValues"); }
    // Reports success each time, so a test can see that the link passes the page's answer on.
    bool WriteChanges() override {
        Record("WriteChanges");
        return true;
    }
    bool IsModified() override { return changed; }

    // Set by a test through Page() to choose the answers: changed for CollectChanges and
    // IsModified, valid for the two checks.
    bool changed = false;
    bool valid = true;

private:
    // The Trend page's AddSamples, for example, becomes "Trend.AddSamples".
    void Record(const char* call) { m_log.push_back(Caption().toStdString() + "." + call); }

    // One log shared by all the pages of a test, so it also shows the order of calls across pages.
    LinkLog& m_log;
};

using LinkModeFunctions = test::FixedModeFunctions;

// The kinds of page that MakeSheet(true) replaces with recording ones. Page() may be used only for
// kinds in this list.
constexpr LevelPage kLinkPages[] = {
    LevelPage::Monitor,         LevelPage::Trend,      LevelPage::ControllerMonitor,
    LevelPage::ControllerSetup, LevelPage::BasicSetup, LevelPage::AdvancedSetup,
    LevelPage::Diagnostics,     LevelPage::Status,     LevelPage::Check,
};

class LevelSheetLinkTest : public ::testing::Test {
protected:
    // Runs for each test, since gtest builds a new fixture every time, so no shell state carries
    // over from the test before.
    LevelSheetLinkTest() { kv::appkit::ResetShell(); }

    // recording: every page has the setup-mode parts; else the placeholders stay.
    void MakeSheet(bool recording) {
        // The order matters: the pages are installed before the link and the sheet are built on
        // them, and the link is attached before Create sets the sheet up.
        pages = std::make_unique<LevelPages>();
        if (recording) {
            for (const LevelPage page : kLinkPages) {
                pages->Install(page, new LinkRecordingPage(page, log));
            }
        }
        link = std::make_unique<LevelSheetLink>(*pages);
        sheet = std::make_unique<LevelSheet>("Orlent 38900 - ", *pages, *link,
                                             kv::appkit::SheetOptions{});
        link->Attach(*sheet, monitor);
        sheet->Create();
        // Drops whatever the pages logged while the sheet was set up, so a test sees only the
        // calls it causes itself.
        log.clear();
    }

    // The cast is unchecked, so this is valid only after MakeSheet(true); the placeholders are not
    // LinkRecordingPage objects.
    LinkRecordingPage& Page(LevelPage page) {
        return *static_cast<LinkRecordingPage*>(pages->Page(page));
    }

    // Members are destroyed in reverse order: the sheet goes first, then the link and the pages,
    // and the log they write to goes last.
    LinkLog log;
    LinkModeFunctions monitor;
    std::unique_ptr<LevelPages> pages;
    std::unique_ptr<LevelSheetLink> link;
    std::unique_ptr<LevelSheet> sheet;
};

TEST_F(LevelSheetLinkTest, TheModeDisplayGoesToTheStatusRowsTextAndLamp) {
    MakeSheet(true);
    EXPECT_TRUE(link->SheetReady());
    // COLORREF 0x00BBGGRR.
    link->ShowModeDisplay("Setup", 0x0000FFFFU, false);
    EXPECT_EQ(sheet->StatusText()->text(), QStringLiteral("Setup"));
    EXPECT_TRUE(sheet->Lamp()->IsLit());
    // The last argument means lamp off, so true leaves it dark even though a colour is given.
    link->ShowModeDisplay("No Communication", 0x000000FFU, true);
    EXPECT_EQ(sheet->StatusText()->text(), QStringLiteral("No Communication"));
    EXPECT_FALSE(sheet->Lamp()->IsLit());
}

TEST_F(LevelSheetLinkTest, TheSheetIsNotReadyBeforeItsWindowIsSetUp) {
    pages = std::make_unique<LevelPages>();
    link = std::make_unique<LevelSheetLink>(*pages);
    EXPECT_FALSE(link->SheetReady());
    sheet =
        std::make_unique<LevelSheet>("Orlent 38900 - ", *pages, *link, kv::appkit::SheetOptions{});
    link->Attach(*sheet, monitor);
    // Attaching the sheet is not enough; only Create makes it ready.
    EXPECT_FALSE(link->SheetReady());
    sheet->Create();
    EXPECT_TRUE(link->SheetReady());
}

TEST_F(LevelSheetLinkTest, TheDeviceLeavingSetupOrInFailsafeReachesTheSetupPagesInOrder) {
    MakeSheet(true);
    link->DeviceLeftSetup();
    // Comparing the whole log checks the order and also that no other page was called, such as the
    // trend or controller pages. Basic Setup drops its edits and Advanced Setup shows the device's
    // values again before editing is switched off.
    EXPECT_EQ(log,
              (LinkLog{"Basic Setup.DiscardChanges", "Advanced Setup.ShowDeviceValues",
                       "Basic Setup.EnableEditing(0)", "Advanced Setup.EnableEditing(0)",
                       "Transmitter Diagnostics.EnableEditing(0)", "Status.EnableEditing(0)"}));
    log.clear();
    link->DeviceInFailsafe();
    // Failsafe locks three pages only: the Status page is left alone and no edits are discarded.
    EXPECT_EQ(log, (LinkLog{"Basic Setup.EnableEditing(0)", "Advanced Setup.EnableEditing(0)",
                            "Transmitter Diagnostics.EnableEditing(0)"}));
    log.clear();
    link->RefreshControllerSetpoint();
    link->RefreshControllerSetup();
    EXPECT_EQ(
        log, (LinkLog{"Controller Monitor.ShowDeviceValues", "Controller Setup.ShowDeviceValues"}));
}

TEST_F(LevelSheetLinkTest, TheCyclesSamplesAndTheModeButtonsGoToTheTrendPage) {
    MakeSheet(true);
    link->AddTrendSamples();
    link->RefreshTrendModeButtons();
    EXPECT_EQ(log, (LinkLog{"Trend.AddSamples", "Trend.RefreshModeButtons"}));
}

TEST_F(LevelSheetLinkTest, TheSetupPagesAnswersPassThrough) {
    MakeSheet(true);
    // The two pages get opposite settings, so an answer taken from the wrong page would fail:
    // Basic is changed and valid, Advanced is unchanged and not valid.
    Page(LevelPage::BasicSetup).changed = true;
    Page(LevelPage::AdvancedSetup).valid = false;
    EXPECT_TRUE(link->BasicCollectChanges());
    EXPECT_FALSE(link->AdvancedCollectChanges());
    EXPECT_FALSE(link->AdvancedValidateInputs());
    EXPECT_TRUE(link->BasicCheckSgConstraints());
    EXPECT_TRUE(link->AdvancedWriteChanges());
    EXPECT_FALSE(link->ControllerIsModified());
}

TEST_F(LevelSheetLinkTest, PagesWithoutASetupPartHaveNoChangesAndNothingToRefuse) {
    MakeSheet(false);
    // Without a setup part each question gets the answer that lets the caller go on: nothing
    // changed, inputs valid, write succeeded.
    EXPECT_FALSE(link->BasicCollectChanges());
    EXPECT_FALSE(link->AdvancedCollectChanges());
    EXPECT_TRUE(link->BasicCheckSgConstraints());
    EXPECT_TRUE(link->AdvancedValidateInputs());
    EXPECT_TRUE(link->AdvancedWriteChanges());
    EXPECT_FALSE(link->ControllerIsModified());
    // Nothing to call is no fault.
    link->DeviceLeftSetup();
    link->AddTrendSamples();
    EXPECT_TRUE(log.empty());
}

TEST_F(LevelSheetLinkTest, TheControllerFlagRebuildsThePageSetAndThePageSetFlagIsTakenOnce) {
    MakeSheet(true);
    EXPECT_FALSE(link->TakePageSetChanged());
    link->RebuildPageSet(1);
    EXPECT_EQ(link->ControllerFlag(), 1);
    // With the flag at 1 the Controller Monitor takes the first place in the sheet.
    EXPECT_EQ(sheet->GetPage(0), pages->Page(LevelPage::ControllerMonitor));
    // Taking the flag also clears it, so the first call after a rebuild gives true and the second
    // gives false.
    EXPECT_TRUE(link->TakePageSetChanged());
    EXPECT_FALSE(link->TakePageSetChanged());
}

TEST_F(LevelSheetLinkTest, TheActivePageIsNamedAndChosenByItsKind) {
    MakeSheet(true);
    EXPECT_EQ(link->ActivePage(), LevelPage::Monitor);
    link->SetActivePage(LevelPage::Status);
    // Checked on the sheet as well as through the link, so both directions, from kind to page and
    // from page to kind, are covered.
    EXPECT_EQ(sheet->GetActivePage(), pages->Page(LevelPage::Status));
    EXPECT_EQ(link->ActivePage(), LevelPage::Status);
}

}  // namespace
}  // namespace kv::level38900::level_sheet_link_test
