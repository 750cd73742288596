/*
 * Drives the sheet over fake pages that write their calls into one shared log, so a test can
 * compare the exact order in which the sheet reads, shows, stores and locks its pages. The bound
 * byte "Mode" plays the transmitter: the fake Monitor's commands change it and the sheet's
 * decisions follow it. OpenSheet clears the log after building the sheet, so what remains is the
 * work of the test itself. Answers to message boxes are queued before the call that asks. The
 * pages object must outlive its sheet. Further tests cover help, an offline program start,
 * pictures and unit names.
 */
#include "sheet/GlmxSheet.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GlmxShots.h"
#include "HelpOpenerStandIn.h"
#include "RecordingHartServer.h"
#include "ScratchEnvironment.h"
#include "helpers/UnitsCode.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "kv/rc/UnitNameTable.h"
#include "settings/ProductSettings.h"
#include "startup/GlmxGlobals.h"
#include "startup/GlmxProgram.h"
#include "ui/IndicatorLamp.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::glmx::glmx_sheet_test {
namespace {

using Log = std::vector<std::string>;

// The buttons part of a box type.
constexpr unsigned kGlmxBoxButtons = 0x0F;

// A page's operations, each call recorded as "<page>.<operation>" in the shared log.
template <class Base>
class GlmxRecordingPage : public Base {
public:
    // The log is kept by reference, so it has to live as long as the page.
    GlmxRecordingPage(std::string name, Log& log) : m_name(std::move(name)), m_log(log) {}

    // These three are the page's scripted answers. Only the tests set them: a Store or Write does
    // not clear `modified` here.
    bool modified = false;
    bool valid = true;
    bool writes = true;

    void EnableControls(bool enable) override { Record(enable ? "Enable" : "Disable"); }
    void ReadDeviceValues() override { Record("Read"); }
    void LoadDeviceValues() override { Record("Load"); }
    void ReadInfoFields() override { Record("Info"); }
    // Recorded before the answer is given, so a refused validation still shows in the log.
    bool ValidateEntries() override {
        Record("Validate");
        return valid;
    }
    // Not recorded, so the expected logs do not depend on how often the sheet asks.
    bool IsModified() const override { return modified; }
    void StoreVariables() override { Record("Store"); }
    bool WriteToDevice() override {
        Record("Write");
        return writes;
    }
    // The entry carries the page's name, which lets a test tell which page built the menu.
    void BuildToolsMenu(QMenu& tools) override {
        tools.addAction(QString::fromStdString(m_name + " tool"));
    }

protected:
    void Record(const std::string& operation) const { m_log.push_back(m_name + "." + operation); }

private:
    std::string m_name;
    Log& m_log;
};

class GlmxFakeMonitor final : public GlmxRecordingPage<GlmxMonitorHooks> {
public:
    using GlmxRecordingPage::GlmxRecordingPage;
    // What each mode command does; unset: the device takes the mode.
    std::function<bool()> manual;
    // The commands other than Manual say they were done while the device keeps its mode.
    bool othersKeepTheMode = false;

    // Only Manual has a scriptable action; the other commands pass an empty function, which Mode
    // skips.
    bool SetManualMode() override { return Mode("Manual", manual, kManualMode); }
    bool SetNormalMode() override { return Mode("Normal", {}, kOperatingMode); }
    bool SetConfigureMode() override { return Mode("Configure", {}, kConfigureMode); }
    bool SetCalibrateMode() override { return Mode("Calibrate", {}, kCalibrateMode); }
    bool SetDiagnosticMode() override { return Mode("Diagnostic", {}, kDiagnosticMode); }
    // The mode the transmitter reports when the mode is read; unset: the bound one stays.
    std::optional<std::uint8_t> reported;
    // Plays one reading of the mode: the bound byte takes over what the transmitter reports, which
    // may differ from what the program believed.
    void WatchMode() override {
        Record("Watch");
        if (reported) {
            *BoundBytes("Mode") = *reported;
        }
    }

private:
    // Records the command, then runs the action, and writes the mode byte last. The action
    // therefore still sees the old mode, and page calls it causes stand after the command in the
    // log. A refusing action leaves the byte alone.
    bool Mode(const char* name, const std::function<bool()>& action, int reached) {
        Record(name);
        if (action && !action()) {
            return false;
        }
        // Reports success without touching the byte, as a device would that answers the command
        // but stays in its mode.
        if (othersKeepTheMode && reached != kManualMode) {
            return true;
        }
        *BoundBytes("Mode") = static_cast<std::uint8_t>(reached);
        return true;
    }
};

// Adds the two calls that only the tools page has; both appear in the calibration logs at fixed
// places.
class GlmxFakeCalTools final : public GlmxRecordingPage<GlmxCalToolsHooks> {
public:
    using GlmxRecordingPage::GlmxRecordingPage;
    void ResetTools() override { Record("Reset"); }
    void EndFixedCurrentAndTrim() override { Record("EndFixed"); }
};

// Used for both controller pages; the name given to the constructor tells their entries apart.
class GlmxFakeController final : public GlmxRecordingPage<GlmxControllerHooks> {
public:
    using GlmxRecordingPage::GlmxRecordingPage;
    void OnShown() override { Record("Shown"); }
    void ClearInitialised() override { Record("Uninit"); }
    // The mode's number becomes part of the entry: a change to Calibration is logged as
    // "Controller.Mode6".
    void ModeChanged(int mode) override { Record("Mode" + std::to_string(mode)); }
    void RefreshValues() override { Record("Refresh"); }
};

// Built directly on the trend hooks, not on the recording page, so it has no Read, Load or Enable
// to log.
class GlmxFakeTrend final : public GlmxTrendHooks {
public:
    explicit GlmxFakeTrend(Log& log) : m_log(log) {}
    bool detached = false;
    bool windowActive = false;

    bool IsDetached() const override { return detached; }
    bool DetachedWindowActive() const override { return windowActive; }
    // The flag flips along with the log entry, so the sheet's next IsDetached question gets the
    // new state.
    void Detach() override {
        m_log.push_back("Trend.Detach");
        detached = true;
    }
    void DestroyDetached() override {
        m_log.push_back("Trend.Destroy");
        detached = false;
    }
    void ReadInfoFields() override { m_log.push_back("Trend.Info"); }
    void BuildToolsMenu(QMenu& tools) override { tools.addAction(QStringLiteral("Trend tool")); }

private:
    Log& m_log;
};

class GlmxFakeLoader final : public GlmxDataFileLoader {
public:
    bool loads = true;
    int calls = 0;
    bool LoadDeviceDataFile() override {
        ++calls;
        return loads;
    }
};

class GlmxSheetTestPages final : public GlmxPages {
public:
    // An empty set makes the sheet work with pages that have no operations behind them, so
    // withHooks has to be set before the sheet is created.
    GlmxPageSet Hooks() override {
        if (!withHooks) {
            return {};
        }
        // The pointers go in by position and must follow the order of GlmxPageSet's fields. They
        // point at members of this object, which is why it has to outlive the sheet.
        return {&monitor,       &trend,       &controller,  &controllerParameters,
                &configuration, &database,    &calibration, &calibrationParameters,
                &tools,         &diagnostics, &loader};
    }

    bool withHooks = true;
    // Declared before the pages that hold a reference to it, so it is destroyed after them.
    Log log;
    GlmxFakeMonitor monitor{"Monitor", log};
    GlmxFakeTrend trend{log};
    GlmxFakeController controller{"Controller", log};
    GlmxFakeController controllerParameters{"CtrlParam", log};
    GlmxRecordingPage<GlmxPageOps> configuration{"Config", log};
    GlmxRecordingPage<GlmxPageOps> database{"ConfigDB", log};
    GlmxRecordingPage<GlmxPageOps> calibration{"Cal", log};
    GlmxRecordingPage<GlmxPageOps> calibrationParameters{"CalParam", log};
    GlmxFakeCalTools tools{"CalTools", log};
    GlmxRecordingPage<GlmxPageOps> diagnostics{"Diag", log};
    GlmxFakeLoader loader;
};

std::vector<std::string> GlmxTabs(const GlmxSheet& sheet) {
    std::vector<std::string> order;
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
        order.push_back(sheet.GetPage(i)->Caption().toStdString());
    }
    return order;
}

std::vector<std::string> GlmxMenuTexts(const QList<QAction*>& actions) {
    std::vector<std::string> texts;
    for (const QAction* action : actions) {
        // Separators have no text of their own and would only add empty strings to the comparison.
        if (!action->isSeparator()) {
            texts.push_back(action->text().toStdString());
        }
    }
    return texts;
}

class GlmxSheetTest : public ::testing::Test {
protected:
    // The mode is set after the reset, so each test starts in Operating whatever the previous one
    // left behind.
    GlmxSheetTest() {
        ResetGlmx();
        *BoundBytes("Mode") = kOperatingMode;
    }
    ~GlmxSheetTest() override {
        // No event loop runs between tests, so objects handed to deleteLater would still be
        // waiting. They are destroyed here, before the globals they may use are reset.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetGlmx();
    }

    // A sheet over the fake pages, shown, with the six pages of a read device.
    std::unique_ptr<GlmxSheet> OpenSheet(GlmxSheetTestPages& pages) {
        // The third argument replaces the program's own help: the context number is recorded in
        // m_help and nothing is opened.
        auto sheet =
            std::make_unique<GlmxSheet>(QStringLiteral("Orlent GLMX - "), pages,
                                        [this](int context) { m_help.push_back(context); });
        sheet->Create();
        sheet->AddPages();
        // Calls made while the sheet was being built are dropped, so expected logs begin with the
        // test's first action.
        pages.log.clear();
        return sheet;
    }

    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    kv::platform::ScriptedNotifier m_notifier;
    std::vector<int> m_help;
};

// Monitor and Trend come from Create and the other six from AddPages, with the data-base page
// last.
const std::vector<std::string> kGlmxReadPages{"Monitor",
                                              "Trend",
                                              "Configuration",
                                              "Calibration",
                                              "Calibration Parameters",
                                              "Calibration Tools",
                                              "Transmitter Diagnostics",
                                              "Configuration Data Base"};

TEST_F(GlmxSheetTest, PagesJoinInOrderAndTheControllerPagesComeAndGo) {
    GlmxSheetTestPages pages;
    GlmxSheet sheet(QStringLiteral("Orlent GLMX - "), pages);
    sheet.Create();
    EXPECT_EQ(GlmxTabs(sheet), (std::vector<std::string>{"Monitor", "Trend"}));
    EXPECT_TRUE(sheet.Initialised());
    sheet.AddPages();
    // The second call must add nothing: the tab list below would otherwise hold the six pages
    // twice.
    sheet.AddPages();
    EXPECT_EQ(GlmxTabs(sheet), kGlmxReadPages);

    sheet.AddControllerPages();
    sheet.AddControllerPages();
    std::vector<std::string> withController = kGlmxReadPages;
    // The controller pages go behind the read pages, so removing them restores the earlier order.
    withController.insert(withController.end(), {"Controller", "Controller Parameters"});
    EXPECT_EQ(GlmxTabs(sheet), withController);
    // One set of entries although the pages were added twice. Only the parameters page is read and
    // loaded; both pages are told that they are shown.
    EXPECT_EQ(pages.log,
              (Log{"CtrlParam.Read", "CtrlParam.Load", "Controller.Shown", "CtrlParam.Shown"}));
    pages.log.clear();
    sheet.RefreshControllerPages();
    sheet.RemoveControllerPages();
    // A second removal finds nothing to remove, so each page logs a single Uninit below.
    sheet.RemoveControllerPages();
    EXPECT_EQ(GlmxTabs(sheet), kGlmxReadPages);
    EXPECT_EQ(pages.log, (Log{"Controller.Refresh", "CtrlParam.Refresh", "Controller.Uninit",
                              "CtrlParam.Uninit"}));
}

TEST_F(GlmxSheetTest, TheBottomRowAndMenusAreTheTransmittersOwn) {
    GlmxSheetTestPages pages;
    auto sheet = OpenSheet(pages);
    using Button = kv::ui::PropertySheet::Button;
    EXPECT_EQ(sheet->ModeButton()->text(), "Change Mode");
    EXPECT_TRUE(sheet->ModeButton()->isVisible());
    EXPECT_EQ(sheet->ModeLabel()->text(), "Mode:");
    EXPECT_EQ(sheet->GetButton(Button::Cancel)->text(), "Exit");
    EXPECT_EQ(sheet->GetButton(Button::Help)->text(), "Help");
    EXPECT_FALSE(sheet->GetButton(Button::Ok)->isVisible());
    // Hiding alone does not disable a button, so both states are checked.
    EXPECT_FALSE(sheet->GetButton(Button::Ok)->isEnabled());
    EXPECT_FALSE(sheet->GetButton(Button::Apply)->isVisible());
    // Change Mode, the label, the mode's text, its lamp.
    const auto* row = sheet->ButtonRow();
    // Positions are counted from the Change Mode button, so whatever stands before it in the row
    // does not matter.
    const int button = row->indexOf(sheet->ModeButton());
    EXPECT_EQ(row->indexOf(sheet->ModeLabel()), button + 1);
    EXPECT_EQ(row->indexOf(sheet->ModeText()), button + 2);
    EXPECT_EQ(row->indexOf(sheet->Lamp()), button + 3);

    EXPECT_EQ(GlmxMenuTexts(sheet->MenuBar()->actions()),
              (std::vector<std::string>{"Tools", "Help"}));
    QMenu* help = sheet->MenuBar()->findChild<QMenu*>(QStringLiteral("helpMenu"));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(GlmxMenuTexts(help->actions()), (std::vector<std::string>{"Help", "About"}));
    // The active page builds the Tools menu.
    sheet->SetActivePage(pages.Page(GlmxPage::Configuration));
    sheet->RebuildToolsMenu();
    // The page's entry is the only one: a page with operations builds the whole menu, without the
    // sheet's default commands.
    EXPECT_EQ(GlmxMenuTexts(sheet->ToolsMenu()->actions()),
              std::vector<std::string>{"Config tool"});
}

TEST_F(GlmxSheetTest, APageNotBuiltYetOffersTheSheetsCommandsWhichSaySo) {
    // The report finds no template in the scratch settings; Report Setup is cancelled.
    kv::hartio::test::ScratchEnvironment scratch;
    kv::devframework::SetSettingsPath({});
    kv::ui::ScriptedModalRunner modals;
    // One result for the one modal dialog this test opens, Report Setup.
    modals.QueueResult(QDialog::Rejected);
    GlmxSheetTestPages pages;
    // Has to be set before OpenSheet, where the pages get their hooks.
    pages.withHooks = false;
    auto sheet = OpenSheet(pages);
    sheet->RebuildToolsMenu();
    const QList<QAction*> tools = sheet->ToolsMenu()->actions();
    EXPECT_EQ(GlmxMenuTexts(tools),
              (std::vector<std::string>{"Report", "Report Setup", "Detach Trend"}));
    // Triggered in menu order: Report and Detach Trend each end in a message box, Report Setup in
    // a dialog. Hence two boxes and one modal record below.
    for (QAction* action : tools) {
        action->trigger();
    }
    EXPECT_EQ(Boxes(), (std::vector<std::string>{std::string(kv::rc::ProgramText("sRP1_1")),
                                                 "The detached trend is not available yet"}));
    ASSERT_EQ(modals.Records().size(), 1U);
    EXPECT_EQ(modals.Records()[0].objectName.toStdString(), "reportSetupDialog");
    const auto* text =
        pages.Page(GlmxPage::Diagnostics)->findChild<QLabel*>(QStringLiteral("notAvailableText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text().toStdString(), "Transmitter Diagnostics: not available yet");
}

struct GlmxLeaveCase {
    const char* name;
    bool modified;
    int answer;  // 0: no question
    bool valid;
    bool writes;
    bool controller;
    // 1 when the mode was left, 0 when the sheet stays in it.
    int result;
    Log log;
    // Whether the Monitor page is the active one afterwards; when the sheet stays, the
    // Configuration page must keep its place.
    bool monitorActive;
};

TEST_F(GlmxSheetTest, LeavingConfigurationAsksAndWritesOrDiscardsOrStays) {
    const std::string question(kv::rc::ProgramText("sCL5_42"));
    // An unknown text name that gave an empty string would make the comparison of the question
    // below meaningless.
    ASSERT_FALSE(question.empty());
    const GlmxLeaveCase cases[] = {
        {"unchanged", false, 0, true, true, false, 1, {"Config.Disable", "ConfigDB.Disable"}, true},
        {"Cancel stays", true, IDCANCEL, true, true, false, 0, {}, false},
        {"No shows the device values",
         true,
         IDNO,
         true,
         true,
         false,
         1,
         {"Config.Load", "ConfigDB.Load", "Config.Disable", "ConfigDB.Disable"},
         true},
        {"Yes writes",
         true,
         IDYES,
         true,
         true,
         false,
         1,
         {"Config.Validate", "ConfigDB.Validate", "Config.Store", "ConfigDB.Store", "Config.Write",
          "ConfigDB.Write", "Config.Disable", "ConfigDB.Disable"},
         true},
        {"Yes with a refused value stays",
         true,
         IDYES,
         false,
         true,
         false,
         0,
         {"Config.Validate"},
         false},
        {"Yes with a failed write stays",
         true,
         IDYES,
         true,
         false,
         false,
         0,
         {"Config.Validate", "ConfigDB.Validate", "Config.Store", "ConfigDB.Store", "Config.Write",
          "ConfigDB.Write"},
         false},
        {"controller on adds its pages",
         false,
         0,
         true,
         true,
         true,
         1,
         {"Config.Disable", "ConfigDB.Disable", "CtrlParam.Read", "CtrlParam.Load",
          "Controller.Shown", "CtrlParam.Shown"},
         true},
    };
    for (const GlmxLeaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A notifier for each case, so a queued answer or a recorded box cannot reach the next
        // one.
        kv::platform::ScriptedNotifier notifier;
        GlmxSheetTestPages pages;
        auto sheet = OpenSheet(pages);
        // Assigned in each case, because the global outlives the sheet. It is set once the sheet
        // stands, so the controller pages appear in the log as a result of the leaving.
        Glmx().controllerEnabled = c.controller;
        sheet->SetActivePage(pages.Page(GlmxPage::Configuration));
        // Only the Configuration page holds a change, yet both pages are validated, stored,
        // written or reloaded: the two are treated as one unit.
        pages.configuration.modified = c.modified;
        // A refusal on the first page ends the attempt at once: the log stops at
        // "Config.Validate", with nothing stored or written.
        pages.configuration.valid = c.valid;
        // A failed write on the first page does not hold back the second: "ConfigDB.Write" still
        // follows. The failure counts afterwards, so the pages are not disabled and the result is
        // 0.
        pages.configuration.writes = c.writes;
        if (c.answer != 0) {
            notifier.QueueAnswer(c.answer);
        }
        EXPECT_EQ(sheet->LeaveConfigurationMode(), c.result);
        EXPECT_EQ(pages.log, c.log);
        ASSERT_EQ(notifier.Boxes().size(), c.answer != 0 ? 1U : 0U);
        if (c.answer != 0) {
            EXPECT_EQ(notifier.Boxes()[0].text, question);
            // The mask drops the icon and default-button bits: a type of 0x23, the three buttons
            // with a question icon, compares as 3.
            EXPECT_EQ(notifier.Boxes()[0].type & kGlmxBoxButtons,
                      static_cast<unsigned>(MB_YESNOCANCEL));
        }
        EXPECT_EQ(sheet->GetActivePage() == pages.Page(GlmxPage::Monitor), c.monitorActive);
        EXPECT_EQ(sheet->ControllerPagesShown(), c.controller);
    }
}

// On Yes only Calibration and Calibration Parameters are validated, stored and written; the tools
// page has no part in that. On No the tools page is reloaded with them. Either way EndFixed comes
// before the pages are disabled, and Cancel touches nothing, not even EndFixed.
TEST_F(GlmxSheetTest, LeavingCalibrationWritesTheTwoValuePagesAndEndsTheTools) {
    struct CalCase {
        const char* name;
        int answer;
        int result;
        Log log;
    };
    const CalCase cases[] = {
        {"Yes",
         IDYES,
         1,
         {"Cal.Validate", "CalParam.Validate", "Cal.Store", "CalParam.Store", "Cal.Write",
          "CalParam.Write", "CalTools.EndFixed", "Cal.Disable", "CalParam.Disable",
          "CalTools.Disable"}},
        {"No",
         IDNO,
         1,
         {"Cal.Load", "CalParam.Load", "CalTools.Load", "CalTools.EndFixed", "Cal.Disable",
          "CalParam.Disable", "CalTools.Disable"}},
        {"Cancel", IDCANCEL, 0, {}},
    };
    for (const CalCase& c : cases) {
        SCOPED_TRACE(c.name);
        kv::platform::ScriptedNotifier notifier;
        GlmxSheetTestPages pages;
        auto sheet = OpenSheet(pages);
        // The change sits on the tools page alone, so the Yes case also shows that the value pages
        // are written without a change of their own.
        pages.tools.modified = true;  // any of the three asks
        notifier.QueueAnswer(c.answer);
        EXPECT_EQ(sheet->LeaveCalibrationMode(), c.result);
        EXPECT_EQ(pages.log, c.log);
        EXPECT_EQ(notifier.Boxes().size(), 1U);
    }
}

TEST_F(GlmxSheetTest, EnteringAModeMakesItsPagesEditableAndActive) {
    GlmxSheetTestPages pages;
    auto sheet = OpenSheet(pages);
    // Started from another page, entering brings the Configuration page to the front after both
    // pages have been enabled.
    sheet->EnterConfigurationMode();
    // Every page reads before any shows: a page may show what another's read brought.
    EXPECT_EQ(pages.log, (Log{"Config.Read", "ConfigDB.Read", "Config.Load", "ConfigDB.Load",
                              "Config.Enable", "ConfigDB.Enable"}));
    EXPECT_EQ(sheet->GetActivePage(), pages.Page(GlmxPage::Configuration));
    // The data-base page stays active when it is.
    sheet->SetActivePage(pages.Page(GlmxPage::ConfigurationDataBase));
    sheet->EnterConfigurationMode();
    EXPECT_EQ(sheet->GetActivePage(), pages.Page(GlmxPage::ConfigurationDataBase));
    // Dropping asks no question, unlike leaving, and goes back to the Monitor even from the
    // data-base page.
    sheet->DropConfigurationMode();
    EXPECT_EQ(sheet->GetActivePage(), pages.Page(GlmxPage::Monitor));

    // The configuration steps above have filled the log, so it is emptied before the calibration
    // calls are compared.
    pages.log.clear();
    sheet->SetActivePage(pages.Page(GlmxPage::CalibrationTools));
    sheet->EnterCalibrationMode();
    // The tools page is reset where the other two are read and loaded, and it stays in front
    // because it already was.
    EXPECT_EQ(pages.log,
              (Log{"Cal.Read", "CalParam.Read", "Cal.Load", "CalParam.Load", "CalTools.Reset",
                   "Cal.Enable", "CalParam.Enable", "CalTools.Enable"}));
    EXPECT_EQ(sheet->GetActivePage(), pages.Page(GlmxPage::CalibrationTools));
    pages.log.clear();
    // Without the argument the pages go back to the values already held: three Loads and no Read.
    sheet->DropCalibrationMode();
    EXPECT_EQ(pages.log, (Log{"Cal.Load", "CalParam.Load", "CalTools.Load", "CalTools.EndFixed",
                              "Cal.Disable", "CalParam.Disable", "CalTools.Disable"}));
    // A transmitter that left the mode by itself is read again first.
    sheet->EnterCalibrationMode();
    pages.log.clear();
    // With true the two value pages are read before they are loaded, and the tools page is not
    // loaded at all, only ended and disabled.
    sheet->DropCalibrationMode(true);
    EXPECT_EQ(pages.log,
              (Log{"Cal.Read", "CalParam.Read", "Cal.Load", "CalParam.Load", "CalTools.EndFixed",
                   "Cal.Disable", "CalParam.Disable", "CalTools.Disable"}));
    sheet->EnterConfigurationMode();
    pages.log.clear();
    // The same argument works the same way here: both Reads come before both Loads, then the pages
    // are disabled.
    sheet->DropConfigurationMode(true);
    EXPECT_EQ(pages.log, (Log{"Config.Read", "ConfigDB.Read", "Config.Load", "ConfigDB.Load",
                              "Config.Disable", "ConfigDB.Disable"}));

    pages.log.clear();
    sheet->EnterDiagnosticMode();
    EXPECT_EQ(sheet->GetActivePage(), pages.Page(GlmxPage::Diagnostics));
    // Diagnostics has nothing to save, so leaving succeeds without a question, and the log shows
    // only Enable and Disable.
    EXPECT_EQ(sheet->LeaveDiagnosticMode(), 1);
    EXPECT_EQ(pages.log, (Log{"Diag.Enable", "Diag.Disable"}));
    EXPECT_EQ(sheet->GetActivePage(), pages.Page(GlmxPage::Monitor));
}

struct GlmxChangeCase {
    const char* name;
    int from;
    int target;
    int answer;  // the save question of the configuration pages while leaving; 0: none
    Log log;
    // The bound mode byte after the change; for a change that was stopped it is still the starting
    // mode.
    int mode;  // afterwards
};

// Any target other than Manual is reached by way of Manual, unless the device is there already:
// operating to diagnostic logs Manual and then Diagnostic, manual to operating only Normal. The
// controller hears of the final mode once, after the last command. A mode that is already set
// sends nothing.
TEST_F(GlmxSheetTest, ChangeModeGoesThroughManualAndTellsTheController) {
    const GlmxChangeCase cases[] = {
        {"configure to calibrate",
         kConfigureMode,
         kCalibrateMode,
         IDNO,
         {"Monitor.Manual", "Config.Load", "ConfigDB.Load", "Config.Disable", "ConfigDB.Disable",
          "Monitor.Calibrate", "Controller.Mode6"},
         kCalibrateMode},
        {"configure to calibrate, Cancel",
         kConfigureMode,
         kCalibrateMode,
         IDCANCEL,
         {"Monitor.Manual"},
         kConfigureMode},
        {"operating to manual",
         kOperatingMode,
         kManualMode,
         0,
         {"Monitor.Manual", "Controller.Mode4"},
         kManualMode},
        {"manual to operating",
         kManualMode,
         kOperatingMode,
         0,
         {"Monitor.Normal", "Controller.Mode3"},
         kOperatingMode},
        {"operating to diagnostic",
         kOperatingMode,
         kDiagnosticMode,
         0,
         {"Monitor.Manual", "Monitor.Diagnostic", "Controller.Mode7"},
         kDiagnosticMode},
        {"already there", kConfigureMode, kConfigureMode, 0, {}, kConfigureMode},
    };
    for (const GlmxChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        kv::platform::ScriptedNotifier notifier;
        GlmxSheetTestPages pages;
        auto sheet = OpenSheet(pages);
        *BoundBytes("Mode") = static_cast<std::uint8_t>(c.from);
        // A change exists only where an answer is queued, so the other cases must get through
        // without a question.
        pages.configuration.modified = c.answer != 0;
        if (c.answer != 0) {
            notifier.QueueAnswer(c.answer);
        }
        // The Monitor's Set Manual Mode leaves Configuration mode first, as the device asks.
        pages.monitor.manual = [&] {
            // The byte still says Configuration while this runs, because the fake writes it
            // afterwards. On Cancel the leaving returns 0, Manual is refused, and ChangeMode stops
            // with "Monitor.Manual" as its only entry.
            return *BoundBytes("Mode") != kConfigureMode || sheet->LeaveConfigurationMode() == 1;
        };
        sheet->ChangeMode(c.target);
        EXPECT_EQ(pages.log, c.log);
        EXPECT_EQ(*BoundBytes("Mode"), c.mode);
    }
}

// A mode command that says it was done while the device kept Manual changes no page and tells
// the controller nothing.
TEST_F(GlmxSheetTest, ChangeModeBelievesOnlyTheModeTheDeviceReports) {
    // The four modes other than Manual, each tried from Manual, so no Set Manual Mode command
    // comes first.
    for (const int target : {kOperatingMode, kConfigureMode, kCalibrateMode, kDiagnosticMode}) {
        SCOPED_TRACE(target);
        kv::platform::ScriptedNotifier notifier;
        GlmxSheetTestPages pages;
        auto sheet = OpenSheet(pages);
        *BoundBytes("Mode") = static_cast<std::uint8_t>(kManualMode);
        // The command returns true but the byte stays at Manual, so trusting the return value
        // alone would be caught here.
        pages.monitor.othersKeepTheMode = true;
        sheet->ChangeMode(target);
        // The one entry is the mode command itself, for example "Monitor.Normal" when the target
        // is Operating.
        EXPECT_EQ(pages.log.size(), 1U);
        // rfind with position 0 matches only at the start, so this is a prefix test for entries of
        // the controller page.
        EXPECT_TRUE(std::none_of(pages.log.begin(), pages.log.end(), [](const std::string& entry) {
            return entry.rfind("Controller.", 0) == 0;
        }));
        EXPECT_EQ(*BoundBytes("Mode"), kManualMode);
    }
}

// The Change Mode button reads the mode once, offers the choices of the mode the transmitter
// reports with the user's level, and carries out a chosen mode; no choice changes nothing.
TEST_F(GlmxSheetTest, TheChangeModeButtonReadsTheModeAndCarriesOutTheChoice) {
    struct ButtonCase {
        const char* name;
        // -1 plays a chooser closed without a choice.
        int chosen;
        Log log;
        int mode;  // afterwards
    };
    const ButtonCase cases[] = {
        {"nothing chosen", -1, {"Monitor.Watch"}, kConfigureMode},
        {"Manual chosen",
         kManualMode,
         {"Monitor.Watch", "Monitor.Manual", "Controller.Mode4"},
         kManualMode},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        kv::platform::ScriptedNotifier notifier;
        GlmxSheetTestPages pages;
        auto sheet = OpenSheet(pages);
        *BoundBytes("Mode") = static_cast<std::uint8_t>(kManualMode);
        // The bound byte says Manual while the transmitter is in Configuration. The chooser can be
        // offered Configuration only if the mode was read before it opened.
        pages.monitor.reported = static_cast<std::uint8_t>(kConfigureMode);
        Glmx().launch.userLevel = 3;
        std::vector<std::pair<int, int>> offered;
        // Stands in for the chooser dialog: it notes the mode and the level it was offered, and
        // returns the scripted choice.
        pages.chooseMode = [&](int mode, int level) {
            offered.emplace_back(mode, level);
            return c.chosen;
        };
        sheet->OnChangeMode();
        // A single pair also shows that the chooser was asked only once.
        EXPECT_EQ(offered, (std::vector<std::pair<int, int>>{{kConfigureMode, 3}}));
        EXPECT_EQ(pages.log, c.log);
        EXPECT_EQ(*BoundBytes("Mode"), c.mode);
    }
}

struct GlmxCloseCase {
    const char* name;
    int mode;
    // The name of the program text, not the question itself; it is looked up before the
    // comparison.
    const char* question;  // null: none
    int answer;
    bool closes;
};

// Operating closes at once. Manual has a question of its own, and a lost device gets the same one
// as Configuration. OK closes the sheet and Cancel keeps it open.
TEST_F(GlmxSheetTest, ClosingAsksByTheDeviceMode) {
    const GlmxCloseCase cases[] = {
        {"operating asks nothing", kOperatingMode, nullptr, 0, true},
        {"manual, OK", kManualMode, "sCMON1c", IDOK, true},
        {"manual, Cancel", kManualMode, "sCMON1c", IDCANCEL, false},
        {"configuration", kConfigureMode, "sCMON1d", IDOK, true},
        {"device lost", 100, "sCMON1d", IDCANCEL, false},
    };
    for (const GlmxCloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        kv::platform::ScriptedNotifier notifier;
        GlmxSheetTestPages pages;
        auto sheet = OpenSheet(pages);
        // A detached trend is present, so closing has a window to destroy and a refused close
        // shows that it was left alone.
        pages.trend.detached = true;
        *BoundBytes("Mode") = static_cast<std::uint8_t>(c.mode);
        if (c.question != nullptr) {
            notifier.QueueAnswer(c.answer);
        }
        sheet->HandleCloseRequest(0);
        if (c.question == nullptr) {
            EXPECT_TRUE(notifier.Boxes().empty());
        } else {
            // Stops the case before the first box is indexed if none was shown.
            ASSERT_EQ(notifier.Boxes().size(), 1U);
            EXPECT_EQ(notifier.Boxes()[0].text, std::string(kv::rc::ProgramText(c.question)));
            EXPECT_EQ(notifier.Boxes()[0].type & kGlmxBoxButtons,
                      static_cast<unsigned>(MB_OKCANCEL));
        }
        EXPECT_EQ(sheet->isVisible(), !c.closes);
        // Must hold in both directions: a close logs exactly this one call, and a cancelled close
        // must not.
        EXPECT_EQ(pages.log == Log{"Trend.Destroy"}, c.closes) << "the detached window goes";
    }
}

TEST_F(GlmxSheetTest, HelpUsesThePagesContextAndFortyInTheDetachedWindow) {
    GlmxSheetTestPages pages;
    auto sheet = OpenSheet(pages);
    // Needed because the list below also activates the two controller pages, which AddPages does
    // not bring.
    sheet->AddControllerPages();
    const std::pair<GlmxPage, int> contexts[] = {
        {GlmxPage::Monitor, 76},
        {GlmxPage::Trend, 137},
        {GlmxPage::Configuration, 17},
        {GlmxPage::Calibration, 8},
        {GlmxPage::CalibrationParameters, 9},
        {GlmxPage::CalibrationTools, 7},
        {GlmxPage::Diagnostics, 43},
        {GlmxPage::ConfigurationDataBase, 16},
        {GlmxPage::Controller, 34},
        {GlmxPage::ControllerParameters, 31},
    };
    std::vector<int> expected;
    for (const auto& [page, context] : contexts) {
        ASSERT_TRUE(sheet->SetActivePage(pages.Page(page)));
        sheet->GetButton(kv::ui::PropertySheet::Button::Help)->click();
        expected.push_back(context);
    }
    // The last page of the loop is still active in the sheet, so the detached window has to win:
    // the help asked for is the trend window's, not 31.
    pages.trend.windowActive = true;
    sheet->GetButton(kv::ui::PropertySheet::Button::Help)->click();
    expected.push_back(kDetachedTrendHelp);
    EXPECT_EQ(m_help, expected);
    // Without a page the answer depends on the detached window alone: its own topic while it is
    // active, the general one otherwise.
    EXPECT_EQ(pages.HelpTopic(nullptr), kDetachedTrendHelp);
    pages.trend.windowActive = false;
    EXPECT_EQ(pages.HelpTopic(nullptr), kOtherPageHelp);
}

TEST_F(GlmxSheetTest, F1OnEveryPageAsksTheOpenerForThatPageOfTheProgramsOwnBook) {
    kv::appkit::test::HelpOpenerStandIn help(kGlmxHelpBook);
    GlmxSheetTestPages pages;
    GlmxSheet sheet(QStringLiteral("Orlent GLMX - "), pages);  // the program's own help
    sheet.Create();
    sheet.AddPages();
    sheet.AddControllerPages();
    const GlmxPage every[] = {GlmxPage::Monitor,
                              GlmxPage::Trend,
                              GlmxPage::Configuration,
                              GlmxPage::Calibration,
                              GlmxPage::CalibrationParameters,
                              GlmxPage::CalibrationTools,
                              GlmxPage::Diagnostics,
                              GlmxPage::ConfigurationDataBase,
                              GlmxPage::Controller,
                              GlmxPage::ControllerParameters};
    for (const GlmxPage page : every) {
        const int context = GlmxHelpContext(page);
        SCOPED_TRACE(context);
        ASSERT_TRUE(sheet.SetActivePage(pages.Page(page)));
        // Emptied for each page, so exactly one opened entry belongs to the key press that
        // follows.
        help.Clear();
        // The key goes to the page, not to the sheet, so this also checks that F1 pressed inside a
        // page leads to help.
        QTest::keyClick(pages.Page(page), Qt::Key_F1);
        ASSERT_EQ(help.Opened().size(), 1u);
        EXPECT_EQ(help.Opened()[0], help.PageOf(context).string());
        // A right path is not enough: the help book must really hold a page for this context.
        EXPECT_TRUE(std::filesystem::is_regular_file(help.PageOf(context)));
    }
}

TEST_F(GlmxSheetTest, DetachTwiceDetachesOnce) {
    GlmxSheetTestPages pages;
    auto sheet = OpenSheet(pages);
    sheet->OnDetachTrend();
    // The first call set the fake's detached flag, so this one has to find the trend detached and
    // do nothing, without a message.
    sheet->OnDetachTrend();
    EXPECT_EQ(pages.log, Log{"Trend.Detach"});
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(GlmxSheetTest, UpdateTagDataTellsEveryPage) {
    GlmxSheetTestPages pages;
    auto sheet = OpenSheet(pages);
    // The controller pages have not been added to the sheet here, yet they are told too, so they
    // hold the new tag when they join later.
    sheet->UpdateTagData();
    EXPECT_EQ(pages.log,
              (Log{"Trend.Info", "Monitor.Info", "Controller.Info", "CtrlParam.Info", "Config.Info",
                   "ConfigDB.Info", "Cal.Info", "CalParam.Info", "CalTools.Info", "Diag.Info"}));
}

// The program over fake pages and the recording server: what an offline start does.
class GlmxTestProgram final : public GlmxProgram {
public:
    // A plain look at pages that the program owns; the test only checks that they were made.
    GlmxSheetTestPages* pages = nullptr;
    bool loads = true;
    int modals = 0;
    // Stays -1 unless RunModal ran, so it cannot be mistaken for the mode of a sheet that was
    // shown.
    int modeWhenShown = -1;

protected:
    // Hands out the recording server in place of a real one; the member keeps its own hold on it.
    KvComPtr<IKVHartIO> CreateServer() override { return KvComPtr<IKVHartIO>(m_server.Get()); }
    std::unique_ptr<GlmxPages> MakePages() override {
        auto made = std::make_unique<GlmxSheetTestPages>();
        // Copied while the pages are being made, so a test has to set `loads` before it calls Run.
        made->loader.loads = loads;
        pages = made.get();
        return made;
    }
    // Returns at once instead of entering an event loop, and notes the mode at the moment the user
    // would first see the sheet.
    void RunModal(GlmxSheet& /*sheet*/) override {
        ++modals;
        modeWhenShown = *BoundBytes("Mode");
    }

private:
    KvComPtr<kv::launcher::test::RecordingHartServer> m_server =
        KvComPtr<kv::launcher::test::RecordingHartServer>::Adopt(
            new kv::launcher::test::RecordingHartServer());
};

TEST_F(GlmxSheetTest, AnOfflineStartRunsTheSheetOnlyWithADataFile) {
    kv::hartio::test::ScratchEnvironment scratch;
    // The declined start comes first, so the second round also shows that an aborted start does
    // not stick: startAborted has to be false again.
    for (const bool loads : {false, true}) {
        SCOPED_TRACE(loads ? "loaded" : "declined");
        GlmxTestProgram program;
        program.loads = loads;
        // The command line holds only the program's name, and Run returns 0 whether or not a data
        // file was loaded.
        EXPECT_EQ(program.Run(std::vector<std::string>{"orlent-glmx"}), 0);
        ASSERT_NE(program.pages, nullptr);
        EXPECT_EQ(Glmx().startAborted, !loads);
        EXPECT_EQ(program.modals, loads ? 1 : 0);
        if (loads) {
            EXPECT_EQ(program.modeWhenShown, kManualMode) << "Manual before the Monitor starts";
        }
        EXPECT_TRUE(Boxes().empty());
    }
}

using test::GlmxSaveShot;

TEST_F(GlmxSheetTest, TheSheetOnlineAndOfflineLooksRight) {
    struct Shot {
        const char* file;
        int offline;
        const char* caption;
        const char* mode;
    };
    const Shot shots[] = {{"glmx-sheet-online.png", 0, "Orlent GLMX - ", "Operating"},
                          {"glmx-sheet-offline.png", 1, "Orlent GLMX - Offline  ", "Manual"}};
    for (const Shot& shot : shots) {
        // Set before the sheet is built. The fixture's destructor resets the globals, so the
        // offline state of the last picture does not reach another test.
        Glmx().frameworkGlobals.Offline = shot.offline;
        GlmxSheetTestPages pages;
        // The pages show their "not available yet" text, which keeps the pictures independent of
        // any device values.
        pages.withHooks = false;
        GlmxSheet sheet(QString::fromUtf8(shot.caption), pages);
        sheet.Create();
        sheet.AddPages();
        // The mode text and the lamp are set by hand for the picture, yellow for offline and green
        // for online; no mode is read here.
        sheet.ModeText()->setText(QString::fromUtf8(shot.mode));
        sheet.Lamp()->SetLitColor(shot.offline != 0 ? QColor(255, 255, 0) : QColor(0, 255, 0));
        sheet.Lamp()->SetLit(true);
        sheet.resize(820, 560);
        GlmxSaveShot(sheet, QString::fromUtf8(shot.file));
    }
}

// The program's unit names: what the level, volume, weight and setpoint lists show finds its code
// and back, and every code of the table goes to its name and back.
TEST(GlmxUnitNamesTest, TheDropListNamesAndEveryCodeConvertBothWays) {
    namespace df = kv::devframework;
    const char* const listed[] = {"%",    "mm",   "cm",    "meter", "in", "ft", "CuMtr",
                                  "CuIn", "CuFt", "liter", "gram",  "kg", "lb", "degC"};
    for (const char* name : listed) {
        SCOPED_TRACE(name);
        const std::uint8_t code = df::UnitCodeFromName(name);
        // kEndOfCodes is what the lookup returns for a name it does not know.
        EXPECT_NE(code, kv::rc::UnitNameTable::kEndOfCodes);
        EXPECT_EQ(df::FormatUnitsCode(code), name);
    }
    EXPECT_EQ(df::UnitCodeFromName("meter"), 45);
    // The lookup is case-sensitive: "meter" gives 45, while "Meter" is unknown.
    EXPECT_EQ(df::UnitCodeFromName("Meter"), kv::rc::UnitNameTable::kEndOfCodes);
    EXPECT_EQ(df::UnitCodeFromName(""), kv::rc::UnitNameTable::kEndOfCodes);
    const kv::rc::UnitNameTable units = kv::rc::ProgramUnitNames();
    // With an empty table the loop below would pass without checking anything.
    ASSERT_FALSE(units.empty());
    for (const std::uint8_t code : units.codes) {
        // This also demands that names are unique: if two codes shared a name, at least one of
        // them would come back as the other.
        EXPECT_EQ(df::UnitCodeFromName(df::FormatUnitsCode(code)), code);
    }
}

}  // namespace
}  // namespace kv::glmx::glmx_sheet_test
