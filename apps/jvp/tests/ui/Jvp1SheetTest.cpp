#include "sheet/Jvp1Sheet.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HelpOpenerStandIn.h"
#include "Screenshots.h"
#include "dialogs/CChangeModeDlg.h"
#include "dialogs/CDevicePictureDlg.h"
#include "dialogs/Jvp1ModeChoices.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "sheet/MainSheet.h"
#include "startup/Jvp1Globals.h"
#include "trend/CTrendPage.h"
#include "ui/IndicatorLamp.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::jvp::jvp1_sheet_test {
namespace {

// The sheet's pages with a data-file loader of the test's choice.
class Jvp1SheetTestPages final : public Jvp1Pages {
public:
    // Gives the scripted result at once, so an offline start runs without a file dialog. True lets
    // CreateJvp1Sheet go on, false makes it give no sheet and mark the start as aborted.
    std::optional<bool> LoadDeviceDataFile() override {
        ++loads;
        return loadResult;
    }
    // True by default, so a test that only sets Offline gets its sheet without further setup.
    std::optional<bool> loadResult = true;
    int loads = 0;
};

// The program state is global, so it is reset on both sides of a test. No sheet is made here,
// because each test first sets the globals its sheet has to see.
class Jvp1SheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes first so that the caption and mode set after it stand.
        ResetJvp1();
        Jvp1().sheetCaption = "Orlent JVP - ";
        *BoundBytes("Mode") = kModeOperating;
    }
    void TearDown() override {
        // Qt carries out deleteLater() from an event loop, and none is running here, so the
        // pending deletions are sent by hand. That happens before the reset, while the state those
        // objects were using is still in place.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetJvp1();
    }

    kv::platform::ScriptedNotifier m_notifier;
};

// Returns a copy of the captions in tab order, so a test can compare the tabs before and after
// pages are added.
std::vector<std::string> Jvp1TabOrder(const kv::appkit::MainSheet& sheet) {
    std::vector<std::string> order;
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
        order.push_back(sheet.GetPage(i)->Caption().toStdString());
    }
    return order;
}

void SaveJvp1Shot(QWidget& window, const char* name) {
    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("jvp"));
    // Saving an image does not create missing folders, so the path is made first. The picture is
    // not compared with anything: the check fails only when it cannot be written.
    QDir().mkpath(dir);
    EXPECT_TRUE(kv::ui::test::Render(window, 1.0).save(dir + QStringLiteral("/") +
                                                       QString::fromUtf8(name)));
}

// The two flags act on different tabs: ctrlEnable brings Controller Config, controllerOn brings
// Controller and Controller Settings. The rows switch on one more flag each time, giving 7, 8 and
// 10 tabs.
struct Jvp1OrderCase {
    const char* name;
    std::uint8_t controllerOn;
    std::uint8_t ctrlEnable;
    std::vector<std::string> order;
};

TEST_F(Jvp1SheetTest, MonitorAndTrendComeFirstThenTheMonitorAddsThePages) {
    const Jvp1OrderCase cases[] = {
        {"no controller", 0, 0,
         {"Monitor", "Trend", "Configure", "Calibrate", "Diagnostics", "Status", "Check"}},
        {"controller option, switched off", 0, 1,
         {"Monitor", "Trend", "Configure", "Controller Config", "Calibrate", "Diagnostics",
          "Status", "Check"}},
        {"controller on", 1, 1,
         {"Monitor", "Trend", "Controller", "Controller Settings", "Configure",
          "Controller Config", "Calibrate", "Diagnostics", "Status", "Check"}},
    };
    for (const Jvp1OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test, not for each row, so both flags are written every
        // time and nothing is left over from the row before.
        Jvp1().derived.g_ControllerOn = c.controllerOn;
        SetBoundValue<std::uint8_t>("CtrlEnable", c.ctrlEnable);
        // Declared before the sheet, so it is destroyed after it; the sheet is built over these
        // pages.
        Jvp1SheetTestPages pages;
        auto sheet = CreateJvp1Sheet(pages);
        ASSERT_NE(sheet, nullptr);
        sheet->Create();
        EXPECT_EQ(sheet->windowTitle().toStdString(), "Orlent JVP - ");
        // Create alone gives just these two tabs; the others come with AddPages below.
        EXPECT_EQ(Jvp1TabOrder(*sheet), (std::vector<std::string>{"Monitor", "Trend"}));
        EXPECT_EQ(sheet->ModeButton()->text(), "Change Mode");
        EXPECT_EQ(sheet->GetButton(kv::ui::PropertySheet::Button::Cancel)->text(), "Exit");
        EXPECT_FALSE(sheet->GetButton(kv::ui::PropertySheet::Button::Ok)->isVisible());
        EXPECT_EQ(sheet->FirmwareInfoAction(), nullptr) << "Help holds Help and About only";
        pages.Routines()->AddPages();
        EXPECT_EQ(Jvp1TabOrder(*sheet), c.order);
        // Runs in the rows without a controller too: the explicit call adds the controller pages
        // whatever the flags say. In the last row the pages move from behind Trend to the end.
        pages.Routines()->RemoveControllerPages();
        pages.Routines()->AddControllerPages();
        EXPECT_EQ(Jvp1TabOrder(*sheet).back(), "Controller Settings")
            << "controller pages switched on later follow the others";
        EXPECT_EQ(pages.Page(Jvp1Page::Trend), sheet->MainTrendPage())
            << "the Trend tab is the sheet's trend page";
        EXPECT_EQ(
            pages.Page(Jvp1Page::Trend)->findChild<QLabel*>(QStringLiteral("notAvailableText")),
            nullptr);
    }
}

// Both controller flags are on, so all ten tabs exist, and the expected numbers follow the tab
// order: 227 is Monitor, 288 Trend, 176 Controller, and so on to 168 for Check. They are written
// as plain numbers, so a changed context shows up here.
TEST_F(Jvp1SheetTest, HelpOpensTheContextOfTheActivePage) {
    Jvp1().derived.g_ControllerOn = 1;
    SetBoundValue<std::uint8_t>("CtrlEnable", 1);
    std::vector<int> contexts;
    Jvp1SheetTestPages pages;
    auto sheet = CreateJvp1Sheet(pages, [&](int context) { contexts.push_back(context); });
    sheet->Create();
    pages.Routines()->AddPages();
    for (int i = 0; i < sheet->GetPageCount(); ++i) {
        ASSERT_TRUE(sheet->SetActivePage(i));
        sheet->ShowSheetHelp();
    }
    EXPECT_EQ(contexts, (std::vector<int>{227, 288, 176, 180, 172, 174, 158, 198, 277, 168}));
}

TEST_F(Jvp1SheetTest, F1OnEveryPageAsksTheOpenerForThatPageOfTheProgramsOwnBook) {
    // In place before the sheet exists, since the sheet below gets no help callback and so goes
    // through the program's own opener.
    kv::appkit::test::HelpOpenerStandIn help(kJvp1HelpBook);
    Jvp1().derived.g_ControllerOn = 1;
    SetBoundValue<std::uint8_t>("CtrlEnable", 1);
    Jvp1SheetTestPages pages;
    auto sheet = CreateJvp1Sheet(pages);  // the program's own help, as it runs
    sheet->Create();
    pages.Routines()->AddPages();
    kv::appkit::test::ExpectF1OnEveryTabOpensItsPage(
        *sheet, help,
        {kMonitorHelp, kTrendHelp, kControllerHelp, kControllerSettingsHelp, kConfigureHelp,
         kControllerConfigHelp, kCalibrateHelp, kDiagnosticsHelp, kStatusHelp, kCheckHelp});
}

struct Jvp1ExitCase {
    const char* name;
    int mode;
    const char* symbol;  // empty: no question
    // Zero means that no answer is queued. The rows with a question use IDOK or IDCANCEL, which
    // are both non-zero.
    int answer;
    bool closes;
};

// Operating, failure and no answer close at once. Manual asks with sCMON1, while Configure,
// Calibrate and Diagnostic ask with sCMON1a; OK then closes the sheet and Cancel keeps it open.
TEST_F(Jvp1SheetTest, ExitAsksByTheDeviceMode) {
    const Jvp1ExitCase cases[] = {
        {"operating", kModeOperating, "", 0, true},
        {"manual, OK", kModeManual, "sCMON1", IDOK, true},
        {"manual, Cancel", kModeManual, "sCMON1", IDCANCEL, false},
        {"configure", kModeConfigure, "sCMON1a", IDOK, true},
        {"calibrate, Cancel", kModeCalibrate, "sCMON1a", IDCANCEL, false},
        {"diagnostic", kModeDiagnostic, "sCMON1a", IDOK, true},
        {"failure", kModeFailure, "", 0, true},
        {"no answer", kDisplayedNoAnswer, "", 0, true},
    };
    for (const Jvp1ExitCase& c : cases) {
        SCOPED_TRACE(c.name);
        *BoundBytes("Mode") = static_cast<std::uint8_t>(c.mode);
        // A new notifier for each row starts with an empty list, so a size of 1 counts this row's
        // question alone.
        kv::platform::ScriptedNotifier notifier;
        Jvp1SheetTestPages pages;
        auto sheet = CreateJvp1Sheet(pages);
        sheet->Create();
        if (c.answer != 0) {
            // Queued before the close request, because the question is asked and answered inside
            // that call.
            notifier.QueueAnswer(c.answer);
        }
        sheet->HandleCloseRequest(0);
        if (std::string(c.symbol).empty()) {
            EXPECT_TRUE(notifier.Boxes().empty());
        } else {
            ASSERT_EQ(notifier.Boxes().size(), 1U);
            EXPECT_EQ(notifier.Boxes()[0].text, kv::rc::ProgramText(c.symbol));
            // Without this, a text missing from the program's table could compare equal as two
            // empty strings.
            EXPECT_FALSE(notifier.Boxes()[0].text.empty());
        }
        EXPECT_EQ(sheet->isVisible(), !c.closes);
    }
}

TEST_F(Jvp1SheetTest, TheMenusOfferHelpAboutAndTheSheetsCommands) {
    std::vector<int> contexts;
    Jvp1SheetTestPages pages;
    auto sheet = CreateJvp1Sheet(pages, [&](int context) { contexts.push_back(context); });
    sheet->Create();
    // The menu is filled on request, so it is rebuilt before its actions are read.
    sheet->RebuildToolsMenu();
    std::vector<std::string> tools;
    for (const QAction* action : sheet->ToolsMenu()->actions()) {
        tools.push_back(action->text().toStdString());
    }
    EXPECT_EQ(tools,
              (std::vector<std::string>{"Help", "Report", "Report Setup", "Detach Trend"}));
    // Actions are triggered by position, so the list checked above also fixes what index 0 and 1
    // mean. Monitor is the active tab after Create, hence its help context.
    sheet->ToolsMenu()->actions()[0]->trigger();
    EXPECT_EQ(contexts, std::vector<int>{kMonitorHelp});
    // The device report asks first; Cancel ends it.
    m_notifier.QueueAnswer(IDCANCEL);
    sheet->ToolsMenu()->actions()[1]->trigger();
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].text, std::string(kv::rc::ProgramText("sAP1a")));
    const auto* help = sheet->MenuBar()->findChild<QMenu*>(QStringLiteral("helpMenu"));
    ASSERT_NE(help, nullptr);
    std::vector<std::string> items;
    for (const QAction* action : help->actions()) {
        if (!action->isSeparator()) {
            items.push_back(action->text().toStdString());
        }
    }
    EXPECT_EQ(items, (std::vector<std::string>{"Help", "About"}));
}

// The sheet's Report Setup (32900) opens the dialog over the sheet.
TEST_F(Jvp1SheetTest, ReportSetupOpensOverTheSheet) {
    // Must exist before the command runs: it ends the modal dialog with the queued result, where a
    // real one would wait for a user.
    kv::ui::ScriptedModalRunner runner;
    runner.QueueResult(QDialog::Rejected);
    Jvp1SheetTestPages pages;
    auto sheet = CreateJvp1Sheet(pages);
    sheet->Create();
    pages.RunSheetCommand(kSheetCommandReportSetup);
    ASSERT_EQ(runner.Records().size(), 1U);
    EXPECT_EQ(runner.Records()[0].objectName.toStdString(), "reportSetupDialog");
    EXPECT_EQ(runner.Records()[0].parentWindow, sheet->objectName());
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

// These pages have no Monitor installed, so a click on the mode button ends in a message and not
// in the dialog.
TEST_F(Jvp1SheetTest, WithoutItsMonitorTheModeButtonSaysSo) {
    kv::ui::ScriptedModalRunner runner;
    Jvp1SheetTestPages pages;
    auto sheet = CreateJvp1Sheet(pages);
    sheet->Create();
    sheet->ModeButton()->click();
    EXPECT_TRUE(runner.Records().empty()) << "no Change Mode dialog";
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].text, std::string("Changing the mode is ") + kNotAvailableYet);
}

TEST_F(Jvp1SheetTest, AnOfflineStartNeedsADeviceDataFile) {
    Jvp1().frameworkGlobals.Offline = 1;
    {
        // The plain pages class has no loader of its own, so this start ends with a message and no
        // sheet.
        Jvp1Pages withoutLoader;
        EXPECT_EQ(CreateJvp1Sheet(withoutLoader), nullptr);
        EXPECT_TRUE(Jvp1().startAborted);
        ASSERT_EQ(m_notifier.Boxes().size(), 1U);
        EXPECT_NE(m_notifier.Boxes()[0].text.find(kNotAvailableYet), std::string::npos);
    }
    // The flag stays set until someone clears it, so it is cleared between the starts; otherwise
    // the next check would pass on the old value.
    Jvp1().startAborted = false;
    Jvp1SheetTestPages cancelled;
    cancelled.loadResult = false;
    EXPECT_EQ(CreateJvp1Sheet(cancelled), nullptr);
    EXPECT_TRUE(Jvp1().startAborted);
    // An aborted start leaves the mode as SetUp wrote it. Only the successful load below changes
    // it to Manual.
    EXPECT_EQ(*BoundBytes("Mode"), kModeOperating);

    Jvp1().startAborted = false;
    Jvp1SheetTestPages loaded;
    EXPECT_NE(CreateJvp1Sheet(loaded), nullptr);
    EXPECT_EQ(loaded.loads, 1);
    EXPECT_FALSE(Jvp1().startAborted);
    EXPECT_EQ(*BoundBytes("Mode"), kModeManual);
}

TEST_F(Jvp1SheetTest, TheSheetOnlineAndOfflineLooksRight) {
    struct Shot {
        const char* file;
        int offline;
        const char* caption;
        const char* status;
    };
    const Shot shots[] = {{"jvp-sheet-online.png", 0, "Orlent JVP - ", "Operating"},
                          {"jvp-sheet-offline.png", 1, "Orlent JVP - Offline  ", "Manual"}};
    Jvp1().derived.g_ControllerOn = 1;
    SetBoundValue<std::uint8_t>("CtrlEnable", 1);
    for (const Shot& shot : shots) {
        Jvp1().frameworkGlobals.Offline = shot.offline;
        Jvp1().sheetCaption = shot.caption;
        Jvp1SheetTestPages pages;
        auto sheet = CreateJvp1Sheet(pages);
        ASSERT_NE(sheet, nullptr);
        sheet->Create();
        pages.Routines()->AddPages();
        // With the controller on, index 2 is the Controller tab, after Monitor and Trend.
        sheet->SetActivePage(2);
        // The status text and the lamp are set by hand, so the pictures do not depend on a device
        // being polled. The lamp is lit only in the online picture.
        sheet->StatusText()->setText(QString::fromUtf8(shot.status));
        sheet->Lamp()->SetLitColor(QColor(0, 255, 0));
        sheet->Lamp()->SetLit(shot.offline == 0);
        sheet->resize(900, 560);
        SaveJvp1Shot(*sheet, shot.file);
    }
}

struct Jvp1DialogCase {
    const char* name;
    int displayed;
    int mode;
    int level;
    // One flag for each radio, by index: 0 is Operating, 1 Manual and 3 Calibrate.
    std::vector<bool> enabled;
    int checked;                          // radio checked at first, -1 none
    std::function<void(QDialog&)> user;  // what the user does
    int result;
};

// What is offered depends on three inputs. Level 0 in mode 3 enables only radio 0, yet a displayed
// mode of 56 at the same level enables only radio 1. Level 1 in mode 7 enables radios 0 and 1 but
// checks neither, so OK gives kNoModeChosen.
TEST_F(Jvp1SheetTest, ChangeModeOffersWhatModeAndLevelAllow) {
    const auto ok = [](QDialog& d) { d.accept(); };
    const Jvp1DialogCase cases[] = {
        {"level 1 in Diagnostic: nothing selected, OK gives -1", 7, 7, 1,
         {true, true, false, false, false}, -1, ok, kNoModeChosen},
        {"level 0: only Operating", 3, 3, 0, {true, false, false, false, false}, 0, ok,
         kModeOperating},
        {"procedure running: Manual whatever the level", 56, 4, 0,
         {false, true, false, false, false}, -1,
         [](QDialog& d) {
             static_cast<kv::appkit::CChangeModeDlg&>(d).Radio(1)->setChecked(true);
             d.accept();
         },
         kModeManual},
        {"Cancel gives -1 whatever was selected", 4, 4, 9, {true, true, true, true, true}, 1,
         [](QDialog& d) {
             static_cast<kv::appkit::CChangeModeDlg&>(d).Radio(3)->setChecked(true);
             d.reject();
         },
         kNoModeChosen},
        {"Calibrate chosen", 4, 4, 9, {true, true, true, true, true}, 1,
         [](QDialog& d) {
             static_cast<kv::appkit::CChangeModeDlg&>(d).Radio(3)->setChecked(true);
             d.accept();
         },
         kModeCalibrate},
    };
    for (const Jvp1DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        kv::ui::ScriptedModalRunner runner;
        // Stays empty if the dialog never opens, and then the comparison with the row's five flags
        // fails.
        std::vector<bool> enabled;
        int checked = -1;
        runner.QueueResult(QDialog::Accepted, [&](QDialog& shown) {
            auto& dialog = static_cast<kv::appkit::CChangeModeDlg&>(shown);
            EXPECT_EQ(dialog.windowTitle(), "Change Mode");
            for (int i = 0; i < kRadioCount; ++i) {
                enabled.push_back(dialog.Radio(i)->isEnabled());
                if (dialog.Radio(i)->isChecked()) {
                    checked = i;
                }
            }
            // Runs after the radios have been read, so the recorded state is the one the dialog
            // opened with and not the user's choice.
            c.user(shown);
        });
        EXPECT_EQ(ChooseJvpMode(c.displayed, c.mode, c.level, nullptr), c.result);
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(checked, c.checked);
    }
}

TEST_F(Jvp1SheetTest, TheChangeModeDialogAndTheDevicePictureLookRight) {
    const JvpModeChoice choice = InitialJvpModeChoice(kModeManual, kModeManual, 2);
    kv::appkit::CChangeModeDlg dialog(JvpModeRadios(choice), choice.selection, {});
    EXPECT_EQ(dialog.Radio(0)->text(), "Operating ");
    EXPECT_EQ(dialog.Radio(4)->objectName(), "radio1161");
    dialog.resize(240, 230);
    SaveJvp1Shot(dialog, "jvp-change-mode.png");

    CDevicePictureDlg picture;
    // Shown first so that the layout has placed the widgets before their positions are compared.
    picture.show();
    const QImage own(QStringLiteral(":/bitmaps/134.png"));
    // Both images are checked for content first, since two null images would also agree in size.
    ASSERT_FALSE(own.isNull()) << "bitmap 134 is a resource of the program";
    ASSERT_FALSE(picture.Picture().Bitmap().isNull());
    EXPECT_EQ(picture.Picture().size(), own.size()) << "never scaled";
    EXPECT_EQ(picture.windowTitle(), "Orlent JVP");
    // Both corners are mapped into the dialog's coordinates, so the comparison holds even if the
    // two widgets have different parents.
    EXPECT_EQ(picture.Picture().mapTo(&picture, QPoint(0, 0)),
              picture.Placeholder()->mapTo(&picture, QPoint(0, 0)));
    SaveJvp1Shot(picture, "jvp-device-picture.png");
}

}  // namespace
}  // namespace kv::jvp::jvp1_sheet_test
