#include "sheet/Jvp2xrSheet.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HelpOpenerStandIn.h"
#include "RecordingHartServer.h"
#include "Screenshots.h"
#include "io/ProcessHartIO.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "sheet/MainSheet.h"
#include "startup/Jvp2xrGlobals.h"
#include "trend/CTrendPage.h"
#include "ui/IndicatorLamp.h"

namespace kv::jvp2xr::jvp2xr_sheet_test {
namespace {

// Every page hook of the sheet, each call recorded by its name; the answers are the test's.
class RecordingPageHooks final : public MonitorHooks,
                                 public ConfigureHooks,
                                 public CalibrateHooks,
                                 public CheckHooks,
                                 public DiagnosticsHooks,
                                 public TrendHooks {
public:
    // One list serves all six interfaces, so a test compares the order of calls across pages and
    // not just within one page.
    std::vector<std::string> calls;
    // This and the flags below are the answers a test sets before it runs a routine. The queries
    // InBumplessTransfer, IsModified and IsTuningChanged return theirs without leaving an entry in
    // the list.
    bool bumpless = false;
    bool configureValid = true;
    bool modified = false;
    bool tuningChanged = false;
    bool configureWrites = true;
    bool tuningWrites = true;
    // What the Monitor's normal-mode change leaves in the bound "Mode".
    int modeAfterNormal = kNormalMode;

    bool InBumplessTransfer() const override { return bumpless; }
    void OnManualMode() override { calls.push_back("OnManualMode"); }
    // Plays the device's part in a mode change: the routine under test looks at the bound mode
    // afterwards. Left at kSetupMode, it counts as a refusal, and the pages are enabled again.
    void OnNormalMode() override {
        calls.push_back("OnNormalMode");
        *BoundBytes("Mode") = static_cast<std::uint8_t>(modeAfterNormal);
    }
    void OnSetupMode() override { calls.push_back("OnSetupMode"); }

    // A false answer ends the save at once: ValidateTuning is then not called and no question is
    // asked.
    bool ValidateEdits() override {
        calls.push_back("ValidateEdits");
        return configureValid;
    }
    bool IsModified() const override { return modified; }
    void StoreEdits() override { calls.push_back("StoreEdits"); }
    // The answer decides whether the save goes on. After false, neither WriteTuning nor the
    // disabling of the pages may appear in the list.
    bool WriteDeviceValues() override {
        calls.push_back("WriteDeviceValues");
        return configureWrites;
    }
    void ReadDeviceValues() override { calls.push_back("ReadDeviceValues"); }
    void LoadDeviceValues() override { calls.push_back("LoadDeviceValues"); }
    // The argument becomes part of the entry, so switching a page on or off in the wrong direction
    // fails the comparison as well.
    void EnableEditing(bool enable) override {
        calls.push_back(std::string("EnableEditing(") + (enable ? "1)" : "0)"));
    }
    void RefreshIdentity() override { calls.push_back("RefreshIdentity"); }

    bool ValidateTuning() override {
        calls.push_back("ValidateTuning");
        return true;
    }
    bool IsTuningChanged() const override { return tuningChanged; }
    void StoreTuningValues() override { calls.push_back("StoreTuningValues"); }
    bool WriteTuning() override {
        calls.push_back("WriteTuning");
        return tuningWrites;
    }
    void LoadTuningValues() override { calls.push_back("LoadTuningValues"); }
    void LoadInfoFields() override { calls.push_back("LoadInfoFields"); }

    void UnsetIPIfSet() override { calls.push_back("UnsetIPIfSet"); }
    // Calibrate's and Check's EnableControls share one override: the page is in the name.
    void EnableControls(bool enable) override {
        calls.push_back(std::string("EnableControls(") + (enable ? "1)" : "0)"));
    }

    void EnableTests(bool enable) override {
        calls.push_back(std::string("EnableTests(") + (enable ? "1)" : "0)"));
    }
    void ShowDeviceIdentity() override { calls.push_back("ShowDeviceIdentity"); }
    // The entry holds the name alone; the value passed is dropped, so a test cannot check it from
    // the list.
    void SetManualSetpoint(float /*percent*/) override { calls.push_back("SetManualSetpoint"); }

    void AddSamples() override { calls.push_back("AddSamples"); }
    void SetPressureUnits(int /*code*/) override { calls.push_back("SetPressureUnits"); }
    void UpdatePressureLabels() override { calls.push_back("UpdatePressureLabels"); }
    void ApplyPressureUnits() override { calls.push_back("ApplyPressureUnits"); }
    void RefreshUnits() override { calls.push_back("RefreshUnits"); }
};

// Page factory for tests that build the real sheet. It must outlive the sheet, because the sheet's
// hooks point into its member; the tests therefore declare the pages first and the sheet second,
// which destroys them in the opposite order.
class Jvp2xrSheetTestPages final : public Jvp2xrPages {
public:
    Jvp2xrPageSet Hooks() override {
        // The same object fills all six slots; each pointer converts to the interface its slot
        // asks for.
        return {&hooks, &hooks, &hooks, &hooks, &hooks, &hooks};
    }
    // Called when a sheet is created offline. Counting the calls lets a test require exactly one
    // load for each start.
    std::optional<bool> LoadStartDataFile() override {
        ++loads;
        return loadResult;
    }
    int ChooseMode(int mode) override {
        presetModes.push_back(mode);
        return chosen;
    }

    RecordingPageHooks hooks;
    // Three answers: true for a loaded file, false for a cancelled start, empty for no loader. The
    // default of true lets offline tests get a sheet without setting anything.
    std::optional<bool> loadResult = true;
    int loads = 0;
    int chosen = kNoModeChosen;
    std::vector<int> presetModes;
};

// Gives each test reset globals, normal mode, a notifier and a server that records commands
// instead of sending them to a device.
class Jvp2xrSheetTest : public ::testing::Test {
protected:
    // The reset has to come first, or it could undo the server, title and mode that are set after
    // it.
    void SetUp() override {
        ResetJvp2xr();
        kv::devframework::SetProcessHartIO(m_server.Get());
        Jvp2xr().sheetTitle = "Orlent JVP II XR - ";
        *BoundBytes("Mode") = kNormalMode;
    }
    // Runs before the members are destroyed, so the process lets go of the server while it still
    // exists.
    void TearDown() override {
        kv::devframework::SetProcessHartIO(nullptr);
        // No event loop runs between tests, so objects given to deleteLater would stay pending.
        // This call deletes them now, ahead of the reset of the globals.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetJvp2xr();
    }

    // Reads the fixture's own notifier. Tests that declare a local ScriptedNotifier receive the
    // boxes there and have to look at that one instead.
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    kv::platform::ScriptedNotifier m_notifier;
    KvComPtr<kv::launcher::test::RecordingHartServer> m_server =
        KvComPtr<kv::launcher::test::RecordingHartServer>::Adopt(
            new kv::launcher::test::RecordingHartServer());
};

// Captions by page index, which is the order of the tabs. An exact comparison thus catches
// missing, extra and swapped pages alike.
std::vector<std::string> TabOrder(const kv::appkit::MainSheet& sheet) {
    std::vector<std::string> order;
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
        order.push_back(sheet.GetPage(i)->Caption().toStdString());
    }
    return order;
}

// Checks only that the picture could be written, not what it shows. The folder is made first
// because saving an image does not create missing folders.
void SaveShot(QWidget& window, const QString& name) {
    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("jvp2xr"));
    QDir().mkpath(dir);
    EXPECT_TRUE(kv::ui::test::Render(window, 1.0).save(dir + QStringLiteral("/") + name));
}

struct PageOrderCase {
    const char* name;
    std::uint8_t diagLevel;
    std::vector<std::string> order;
};

// The sheet starts with the Monitor page alone; the others join on AddRemainingPages. At option
// level 2 there are seven tabs, at level 1 six, since Diagnostics drops out and Status moves up
// from index 5 to 4.
TEST_F(Jvp2xrSheetTest, TheMonitorStandsAloneThenThePagesFollowInOrder) {
    const PageOrderCase cases[] = {
        {"with diagnostics", 2,
         {"Monitor", "Trend", "Configure", "Calibrate", "Diagnostics", "Status", "Check"}},
        {"option level 1", 1, {"Monitor", "Trend", "Configure", "Calibrate", "Status", "Check"}},
    };
    for (const PageOrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the sheet exists, because the option level decides which pages are added.
        Jvp2xr().diagOptionLevel = c.diagLevel;
        Jvp2xrSheetTestPages pages;
        auto sheet = CreateJvp2xrSheet(pages);
        ASSERT_NE(sheet, nullptr);
        sheet->Create();
        EXPECT_EQ(sheet->windowTitle().toStdString(), "Orlent JVP II XR - ");
        EXPECT_EQ(TabOrder(*sheet), std::vector<std::string>{"Monitor"});
        EXPECT_TRUE(sheet->ModeButton()->isVisible());
        EXPECT_EQ(sheet->ModeButton()->text(), "Change Mode");
        EXPECT_EQ(sheet->GetButton(kv::ui::PropertySheet::Button::Cancel)->text(), "Exit");
        EXPECT_FALSE(sheet->GetButton(kv::ui::PropertySheet::Button::Ok)->isVisible());
        pages.Sheet()->AddRemainingPages();  // as the Monitor page does once it knows the device
        pages.Sheet()->AddRemainingPages();  // a second call adds nothing
        EXPECT_EQ(TabOrder(*sheet), c.order);
        // Trend stands at index 1 in both orders. Its tab, the factory's pointer and the sheet's
        // own trend page must be one and the same object.
        EXPECT_EQ(sheet->GetPage(1), pages.TrendTab()) << "the sheet's own trend page";
        EXPECT_EQ(pages.TrendTab(), static_cast<kv::ui::PropertyPage*>(sheet->MainTrendPage()));
    }
}

// Produces pictures for people to look at. The checks cover only that a sheet was created and that
// each file was saved.
TEST_F(Jvp2xrSheetTest, TheSheetOnlineAndOfflineLooksRight) {
    struct Shot {
        const char* file;
        int offline;
        const char* title;
    };
    const Shot shots[] = {{"jvp2xr-sheet-online.png", 0, "Orlent JVP II XR - "},
                          {"jvp2xr-sheet-offline.png", 1, "Orlent JVP II XR - Offline  "}};
    for (const Shot& shot : shots) {
        // The offline value also makes the creation ask for a start data file; the factory's
        // default answer of true keeps the sheet from being refused.
        Jvp2xr().frameworkGlobals.Offline = shot.offline;
        Jvp2xr().sheetTitle = shot.title;
        Jvp2xrSheetTestPages pages;
        auto sheet = CreateJvp2xrSheet(pages);
        ASSERT_NE(sheet, nullptr);
        sheet->Create();
        pages.Sheet()->AddRemainingPages();
        // Index 1 is the Trend page, which exists only after AddRemainingPages.
        sheet->SetActivePage(1);
        sheet->StatusText()->setText(shot.offline != 0 ? QStringLiteral("Offline")
                                                       : QStringLiteral("Normal"));
        sheet->Lamp()->SetLitColor(QColor(0, 255, 0));
        sheet->Lamp()->SetLit(shot.offline == 0);
        sheet->resize(820, 560);
        SaveShot(*sheet, QString::fromUtf8(shot.file));
    }
}

// One ordinary close: the bound mode and sub mode beforehand, the question expected, the answer
// given and whether the window goes away.
struct ExitCase {
    const char* name;
    int mode;
    int subMode;
    std::string question;  // empty: none
    int answer;
    bool closes;
};

// Sub mode counts only in setup. Bit 1 (0x02) selects the failsafe text and wins over bit 0
// (0x01), the low power text: 0x03 asks about failsafe. 0x80 and 0x0C have neither bit, so the
// plain setup question appears. In manual mode even 0x03 leaves the manual question unchanged.
TEST_F(Jvp2xrSheetTest, TheExitQuestionFollowsModeAndSubMode) {
    const std::string manual(kv::rc::ProgramText("sCMON1"));
    const std::string setup(kv::rc::ProgramText("sCMON1a"));
    const std::string failsafe =
        "The JVP is in FAILSAFE mode. The JVPA will not respond\r\nto the input signal.  Do you "
        "still want to exit?";
    const std::string lowPower =
        "The JVP is in Low Power mode. The JVPA will not respond\r\nto the input signal.  Do you "
        "still want to exit?";
    // An empty expected text stands for "no question" in the loop below. Were the program text
    // missing, the manual cases would silently turn into that kind, so the test stops here.
    ASSERT_FALSE(manual.empty());
    const ExitCase cases[] = {
        {"normal asks nothing", kNormalMode, 0, "", 0, true},
        {"manual, OK", kManualMode, 0, manual, IDOK, true},
        {"manual, Cancel", kManualMode, 0x03, manual, IDCANCEL, false},
        {"setup plain", kSetupMode, 0x00, setup, IDOK, true},
        {"setup, marginal power only", kSetupMode, 0x80, setup, IDCANCEL, false},
        {"setup failsafe", kSetupMode, 0x02, failsafe, IDOK, true},
        {"setup failsafe and low power", kSetupMode, 0x03, failsafe, IDCANCEL, false},
        {"setup low power", kSetupMode, 0x01, lowPower, IDOK, true},
        {"setup other low bits", kSetupMode, 0x0C, setup, IDCANCEL, false},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.name);
        *BoundBytes("Mode") = static_cast<std::uint8_t>(c.mode);
        *BoundBytes("SubMode") = static_cast<std::uint8_t>(c.subMode);
        // A fresh notifier for each case starts the box count at zero, so exactly one box can be
        // required below.
        kv::platform::ScriptedNotifier notifier;
        Jvp2xrSheetTestPages pages;
        auto sheet = CreateJvp2xrSheet(pages);
        sheet->Create();
        if (!c.question.empty()) {
            // Queued before the close request, because the question is asked and answered inside
            // that call.
            notifier.QueueAnswer(c.answer);
        }
        // Request 0 is the ordinary close, the one that asks. The Abort and failed-connect
        // requests take other paths.
        sheet->HandleCloseRequest(0);
        if (c.question.empty()) {
            EXPECT_TRUE(notifier.Boxes().empty());
        } else {
            ASSERT_EQ(notifier.Boxes().size(), 1U);
            EXPECT_EQ(notifier.Boxes()[0].text, c.question);
            EXPECT_EQ(notifier.Boxes()[0].caption, kProgramTitle);
        }
        // A closed sheet is recognised by being hidden; the object itself lives on until the end
        // of the loop body.
        EXPECT_EQ(sheet->isVisible(), !c.closes);
    }
}

// Three separate sheets in turn: an Abort answered Yes goes offline and stays open, an Abort
// answered No closes after a notice, and a failed connect closes without a box.
TEST_F(Jvp2xrSheetTest, TheServersAbortWorksOfflineOrClosesAndAFailedConnectCloses) {
    // Seven bytes are the six characters of the tag plus the terminating zero.
    std::memcpy(BoundBytes("Tag"), "FV-2XR", 7);
    {
        Jvp2xrSheetTestPages pages;
        auto sheet = CreateJvp2xrSheet(pages);
        sheet->Create();
        m_notifier.QueueAnswer(IDYES);
        sheet->HandleCloseRequest(kv::appkit::MainSheet::kAbortRequest);
        ASSERT_EQ(m_notifier.Boxes().size(), 1U);
        EXPECT_NE(m_notifier.Boxes()[0].text.find("Orlent JVP2XR in offline mode?"),
                  std::string::npos);
        // Going offline must tell the server exactly once and send nothing else.
        EXPECT_EQ(m_server->CallTexts(), (std::vector<std::string>{"SetOfflineMode(1)"}));
        EXPECT_TRUE(IsOffline());
        // The two blanks before the tag are intended: the title already ends in one, and the text
        // appended to it begins with another.
        EXPECT_EQ(sheet->windowTitle().toStdString(), "Orlent JVP II XR -  FV-2XR (Offline)");
        EXPECT_TRUE(sheet->isVisible());
        // Sent to the same sheet, now offline. The count of boxes stays at one and the window
        // stays open.
        sheet->HandleCloseRequest(kv::appkit::MainSheet::kAbortRequest);
        EXPECT_EQ(m_notifier.Boxes().size(), 1U) << "offline an Abort is ignored";
        EXPECT_TRUE(sheet->isVisible());
    }
    // The first part left the program offline, and the globals outlive that sheet. Without this
    // line the next sheet would start offline and ignore its Abort.
    Jvp2xr().frameworkGlobals.Offline = 0;
    {
        kv::platform::ScriptedNotifier notifier;
        Jvp2xrSheetTestPages pages;
        auto sheet = CreateJvp2xrSheet(pages);
        sheet->Create();
        // Only the question needs a queued answer. The second box, which announces the closing, is
        // shown without one.
        notifier.QueueAnswer(IDNO);
        sheet->HandleCloseRequest(kv::appkit::MainSheet::kAbortRequest);
        ASSERT_EQ(notifier.Boxes().size(), 2U);
        EXPECT_EQ(notifier.Boxes()[1].text, "Orlent will be closed");
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_FALSE(IsOffline());
    }
    {
        kv::platform::ScriptedNotifier notifier;
        Jvp2xrSheetTestPages pages;
        auto sheet = CreateJvp2xrSheet(pages);
        sheet->Create();
        *BoundBytes("Mode") = kManualMode;
        // Manual mode would bring up a question on an ordinary close, so the empty box list shows
        // that this request goes past it.
        sheet->HandleCloseRequest(kv::appkit::MainSheet::kConnectFailed);
        EXPECT_TRUE(notifier.Boxes().empty()) << "no question";
        EXPECT_FALSE(sheet->isVisible());
    }
}

TEST_F(Jvp2xrSheetTest, HelpOpensTheTopicOfTheActivePage) {
    Jvp2xr().diagOptionLevel = 2;
    std::vector<int> topics;
    Jvp2xrSheetTestPages pages;
    // The handler given here replaces the program's own help, so a click only notes the topic
    // number. The list is captured by reference and therefore declared before the sheet.
    auto sheet = CreateJvp2xrSheet(pages, [&](int topic) { topics.push_back(topic); });
    sheet->Create();
    pages.Sheet()->AddRemainingPages();
    const int expected[] = {kMonitorHelp,     kTrendHelp,  kConfigureHelp, kCalibrateHelp,
                            kDiagnosticsHelp, kStatusHelp, kCheckHelp};
    // Guards the loop: the expected topics are listed by tab index and fit only when all seven
    // pages are present.
    ASSERT_EQ(sheet->GetPageCount(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < sheet->GetPageCount(); ++i) {
        ASSERT_TRUE(sheet->SetActivePage(i));
        sheet->GetButton(kv::ui::PropertySheet::Button::Help)->click();
    }
    EXPECT_EQ(topics, std::vector<int>(std::begin(expected), std::end(expected)));
    // Repeats the check with plain numbers. The comparison above would still pass if a topic
    // constant were changed; this one would not.
    EXPECT_EQ(std::vector<int>({81, 141, 35, 15, 53, 124, 28}), topics);
}

TEST_F(Jvp2xrSheetTest, F1OnEveryPageAsksTheOpenerForThatPageOfTheProgramsOwnBook) {
    // Set up before the sheet so that it is in place for every help request the sheet makes.
    kv::appkit::test::HelpOpenerStandIn help(kJvp2xrHelpBook);
    Jvp2xr().diagOptionLevel = 2;
    Jvp2xrSheetTestPages pages;
    auto sheet = CreateJvp2xrSheet(pages);  // the program's own help, as it runs
    sheet->Create();
    pages.Sheet()->AddRemainingPages();
    // The topics stand in tab order, with Diagnostics included because the option level above is
    // 2.
    kv::appkit::test::ExpectF1OnEveryTabOpensItsPage(
        *sheet, help,
        {kMonitorHelp, kTrendHelp, kConfigureHelp, kCalibrateHelp, kDiagnosticsHelp, kStatusHelp,
         kCheckHelp});
}

TEST_F(Jvp2xrSheetTest, FirmwareInfoIsGreyedOffline) {
    for (const int offline : {0, 1}) {
        SCOPED_TRACE(offline);
        Jvp2xr().frameworkGlobals.Offline = offline;
        Jvp2xrSheetTestPages pages;
        auto sheet = CreateJvp2xrSheet(pages);
        sheet->Create();
        auto* help = sheet->MenuBar()->findChild<QMenu*>(QStringLiteral("helpMenu"));
        ASSERT_NE(help, nullptr);
        // The item's state is brought up to date when the menu is about to open. Emitting the
        // signal triggers that without putting a popup on the screen.
        emit help->aboutToShow();
        EXPECT_EQ(sheet->FirmwareInfoAction()->isEnabled(), offline == 0);
    }
}

TEST_F(Jvp2xrSheetTest, AboutShowsTheProgramsAboutBox) {
    Jvp2xrSheetTestPages pages;
    auto sheet = CreateJvp2xrSheet(pages);
    sheet->Create();
    auto* help = sheet->MenuBar()->findChild<QMenu*>(QStringLiteral("helpMenu"));
    ASSERT_NE(help, nullptr);
    QAction* about = nullptr;
    // The item is looked up by its visible text, so renaming it makes the assertion below fail
    // rather than the trigger run on a null pointer.
    for (QAction* action : help->actions()) {
        if (action->text() == QStringLiteral("About")) {
            about = action;
        }
    }
    ASSERT_NE(about, nullptr);
    about->trigger();
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_NE(m_notifier.Boxes()[0].text.find("Version"), std::string::npos)
        << m_notifier.Boxes()[0].text;
}

// The loader's answer together with what it must lead to: a sheet or none, and the bound mode.
struct OfflineStartCase {
    const char* name;
    std::optional<bool> loaded;
    bool sheet;
    int mode;  // the bound "Mode" afterwards
};

// A loaded file gives a sheet and puts the program in manual mode. A cancelled one gives a null
// sheet, sets noSheet and leaves the mode alone. With no loader the sheet appears and the mode
// also stays as it was.
TEST_F(Jvp2xrSheetTest, AnOfflineStartLoadsItsDataFileOrShowsNoSheet) {
    const OfflineStartCase cases[] = {
        {"loaded", true, true, kManualMode},
        {"cancelled", false, false, kNormalMode},
        {"no loader yet", std::nullopt, true, kNormalMode},
    };
    for (const OfflineStartCase& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test, so each case resets again; otherwise noSheet or the
        // manual mode of the case before would carry over.
        ResetJvp2xr();
        *BoundBytes("Mode") = kNormalMode;
        Jvp2xr().frameworkGlobals.Offline = 1;
        Jvp2xrSheetTestPages pages;
        pages.loadResult = c.loaded;
        auto sheet = CreateJvp2xrSheet(pages);
        EXPECT_EQ(sheet != nullptr, c.sheet);
        EXPECT_EQ(Jvp2xr().noSheet, !c.sheet);
        EXPECT_EQ(pages.loads, 1);
        EXPECT_EQ(*BoundBytes("Mode"), c.mode);
    }
}

// What a completed save leaves at the end of the list. EnableControls(0) appears twice because
// Calibrate and Check share one recorder; the entries do not tell which page came first.
const std::vector<std::string> kDisabledPages{"EnableEditing(0)", "EnableControls(0)",
                                              "EnableControls(0)", "EnableTests(0)"};

// Joins partial lists into one expected sequence, keeping order and duplicates, so that shared
// runs such as the validation need to be written only once.
std::vector<std::string> Calls(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// The inputs of one save and its outcome. Result 1 lets the caller go on, 0 stops it, as after
// invalid edits, Cancel or a failed write.
struct SaveCase {
    const char* name;
    bool skip;
    bool valid;
    bool modified;
    int answer;  // 0: no question expected
    bool writes;
    int result;
    std::vector<std::string> calls;
};

// Validation comes first, then the question if something changed. No loads the values again; Yes
// validates a second time, stores and then writes. With a failing write the list ends at
// WriteDeviceValues: no WriteTuning, no UnsetIPIfSet, and the pages stay enabled.
TEST_F(Jvp2xrSheetTest, SaveChangesAsksWritesAndDisablesThePages) {
    const std::vector<std::string> validate{"ValidateEdits", "ValidateTuning"};
    const std::vector<std::string> store{"StoreEdits", "StoreTuningValues"};
    const SaveCase cases[] = {
        {"nothing changed", false, true, false, 0, true, 1,
         Calls({validate, {"UnsetIPIfSet"}, kDisabledPages})},
        {"skip flag takes the question as No", true, true, true, 0, true, 1,
         Calls({validate, {"UnsetIPIfSet"}, kDisabledPages})},
        {"invalid edits", false, false, true, 0, true, 0, {"ValidateEdits"}},
        {"Cancel", false, true, true, IDCANCEL, true, 0, validate},
        {"No reloads", false, true, true, IDNO, true, 1,
         Calls({validate, {"LoadDeviceValues", "LoadTuningValues", "UnsetIPIfSet"},
                kDisabledPages})},
        {"Yes writes", false, true, true, IDYES, true, 1,
         Calls({validate, validate, store, {"WriteDeviceValues", "WriteTuning", "UnsetIPIfSet"},
                kDisabledPages})},
        {"Yes with a failing write", false, true, true, IDYES, false, 0,
         Calls({validate, validate, store, {"WriteDeviceValues"}})},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        kv::platform::ScriptedNotifier notifier;
        RecordingPageHooks hooks;
        hooks.configureValid = c.valid;
        hooks.modified = c.modified;
        hooks.configureWrites = c.writes;
        // The empty second argument is the callback that supplies a chosen mode, which a save does
        // not need.
        Jvp2xrSheetRoutines routines({&hooks, &hooks, &hooks, &hooks, &hooks, &hooks}, {});
        if (c.skip) {
            // Takes the place of the question even though edits are modified. Unlike an answered
            // No, the expected calls contain no reload of the values.
            routines.SkipNextSaveQuestion();
        }
        if (c.answer != 0) {
            notifier.QueueAnswer(c.answer);
        }
        EXPECT_EQ(routines.SaveChanges(), c.result);
        EXPECT_EQ(hooks.calls, c.calls);
        // Checked after every case, whatever the result, so a set flag cannot silence a later
        // save.
        EXPECT_FALSE(routines.SkipsNextSaveQuestion()) << "the flag serves once";
        ASSERT_EQ(notifier.Boxes().size(), c.answer != 0 ? 1U : 0U);
        if (c.answer != 0) {
            EXPECT_EQ(notifier.Boxes()[0].text, std::string(kv::rc::ProgramText("sCL5_42")));
        }
    }
}

// Writes in the same order as an ordinary save answered Yes, but the list ends after WriteTuning:
// no UnsetIPIfSet and no page disabled.
TEST_F(Jvp2xrSheetTest, SaveChangesForADataFileKeepsThePagesEditable) {
    RecordingPageHooks hooks;
    // The edits themselves stay unmodified, which shows that changed tuning alone is enough to
    // raise the question.
    hooks.tuningChanged = true;
    // The first and last slots are null, so this path has to manage without those two pages.
    Jvp2xrSheetRoutines routines({nullptr, &hooks, &hooks, &hooks, &hooks, nullptr}, {});
    m_notifier.QueueAnswer(IDYES);
    EXPECT_EQ(routines.SaveChangesForDataFile(), 1);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kDataFileSaveQuestion});
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"ValidateEdits", "ValidateTuning",
                                                     "ValidateEdits", "ValidateTuning",
                                                     "StoreEdits", "StoreTuningValues",
                                                     "WriteDeviceValues", "WriteTuning"}));
}

// A mode change from the bound mode to the chosen one, with the page calls and the server commands
// it must cause.
struct ChangeModeCase {
    const char* name;
    int mode;
    int chosen;
    bool modified;  // a save question comes (answered Cancel)
    int modeAfterNormal;
    std::vector<std::string> calls;
    std::vector<std::string> server;
};

// Choosing nothing or the current mode calls no page. Leaving setup for normal runs a full save
// first, and a cancelled save prevents OnNormalMode. If the bound mode is still setup afterwards,
// the device is read with HartCmd(15), the pages are enabled again and their values reloaded.
TEST_F(Jvp2xrSheetTest, TheModeButtonChangesModeThroughTheMonitor) {
    const std::vector<std::string> validate{"ValidateEdits", "ValidateTuning"};
    const ChangeModeCase cases[] = {
        {"nothing chosen", kNormalMode, kNoModeChosen, false, kNormalMode, {}, {}},
        {"to manual", kNormalMode, kManualMode, false, kNormalMode, {"OnManualMode"}, {}},
        {"manual again", kManualMode, kManualMode, false, kNormalMode, {}, {}},
        {"to setup", kManualMode, kSetupMode, false, kNormalMode, {"OnSetupMode"}, {}},
        {"normal again", kNormalMode, kNormalMode, false, kNormalMode, {}, {}},
        {"manual to normal", kManualMode, kNormalMode, false, kNormalMode, {"OnNormalMode"}, {}},
        {"setup to normal, save cancelled", kSetupMode, kNormalMode, true, kNormalMode, validate,
         {}},
        {"setup to normal", kSetupMode, kNormalMode, false, kNormalMode,
         Calls({validate, {"UnsetIPIfSet"}, kDisabledPages, {"OnNormalMode"}}),
         {}},
        {"setup to normal refused by the device", kSetupMode, kNormalMode, false, kSetupMode,
         Calls({validate, {"UnsetIPIfSet"}, kDisabledPages, {"OnNormalMode"},
                {"EnableEditing(1)", "EnableControls(1)", "EnableTests(1)", "EnableControls(1)",
                 "LoadTuningValues", "LoadDeviceValues"}}),
         {"HartCmd(15)"}},
    };
    for (const ChangeModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        kv::platform::ScriptedNotifier notifier;
        // The server is shared by all cases, so its list is emptied to leave only the commands of
        // the current one.
        m_server->ClearCalls();
        *BoundBytes("Mode") = static_cast<std::uint8_t>(c.mode);
        RecordingPageHooks hooks;
        hooks.modified = c.modified;
        hooks.modeAfterNormal = c.modeAfterNormal;
        std::vector<int> presets;
        Jvp2xrSheetRoutines routines({&hooks, &hooks, &hooks, &hooks, &hooks, &hooks},
                                     [&](int mode) {
                                         presets.push_back(mode);
                                         return c.chosen;
                                     });
        if (c.modified) {
            notifier.QueueAnswer(IDCANCEL);
        }
        routines.OnChangeMode();
        // The chooser must be asked exactly once and be offered the mode the device is in now.
        EXPECT_EQ(presets, std::vector<int>{c.mode});
        EXPECT_EQ(hooks.calls, c.calls);
        EXPECT_EQ(m_server->CallTexts(), c.server);
    }
}

TEST_F(Jvp2xrSheetTest, NoModeChangeDuringABumplessTransfer) {
    RecordingPageHooks hooks;
    hooks.bumpless = true;
    int dialogs = 0;
    // The chooser would answer manual, so if it were asked after all, both the counter and a
    // recorded OnManualMode would show it.
    Jvp2xrSheetRoutines routines({&hooks, nullptr, nullptr, nullptr, nullptr, nullptr},
                                 [&](int) {
                                     ++dialogs;
                                     return kManualMode;
                                 });
    routines.OnChangeMode();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kBumplessTransferText});
    EXPECT_TRUE(hooks.calls.empty());
}

TEST_F(Jvp2xrSheetTest, UpdatePagesForModeReadsCommand207WhenSupported) {
    // 0x18 sets bits 3 and 4 of the first option byte. With it, HartCmd(207) follows HartCmd(15);
    // the mode button test sets no option bytes and sees HartCmd(15) alone.
    BoundBytes("OptionConfig")[0] = 0x18;
    *BoundBytes("WriteProtect") = 1;
    RecordingPageHooks hooks;
    Jvp2xrSheetRoutines routines({nullptr, &hooks, &hooks, &hooks, &hooks, nullptr}, {});
    routines.UpdatePagesForMode(*m_server);
    EXPECT_EQ(m_server->CallTexts(), (std::vector<std::string>{"HartCmd(15)", "HartCmd(207)"}));
    // With normal mode and write protection set, the first three enable calls carry 0, while the
    // fourth stays at 1. In the refused change to normal, with setup mode still bound, all four
    // carry 1. The values are loaded in both situations.
    EXPECT_EQ(hooks.calls,
              (std::vector<std::string>{"EnableEditing(0)", "EnableControls(0)", "EnableTests(0)",
                                        "EnableControls(1)", "LoadTuningValues",
                                        "LoadDeviceValues"}));
}

TEST_F(Jvp2xrSheetTest, UpdateConfiguredDataReadsRefreshesAndReloads) {
    Jvp2xrSheetTestPages pages;
    auto sheet = CreateJvp2xrSheet(pages);
    sheet->Create();
    m_notifier.QueueAnswer(IDYES);
    pages.Sheet()->UpdateConfiguredData();
    // Reading comes first because the calls after it put the values on the pages. Entries that
    // appear twice are separate calls that reach the one recorder.
    EXPECT_EQ(pages.hooks.calls,
              (std::vector<std::string>{"ReadDeviceValues", "RefreshUnits", "ShowDeviceIdentity",
                                        "ShowDeviceIdentity", "RefreshIdentity", "LoadInfoFields",
                                        "LoadInfoFields", "LoadTuningValues",
                                        "LoadDeviceValues"}));
    // Emptied so that the second half shows only what follows a No, which must be nothing at all.
    pages.hooks.calls.clear();
    m_notifier.QueueAnswer(IDNO);
    pages.Sheet()->UpdateConfiguredData();
    EXPECT_TRUE(pages.hooks.calls.empty());
}

}  // namespace
}  // namespace kv::jvp2xr::jvp2xr_sheet_test
