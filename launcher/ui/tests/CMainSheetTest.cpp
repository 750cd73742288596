/*
 * Drives the main sheet from its creation to its end: the login, the pages it adds, the Tools menu
 * and the server calls at start. Create starts the server, sends the timings, opens the line and
 * adds the first page, which is the login page or, with passwords off, the device list. Settings,
 * the user file and queued server results are therefore prepared before that call. Work that the
 * sheet posts to itself, such as a Re-Scan, takes effect after a pass over the event queue.
 */
#include "ui/CMainSheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "LauncherUiSupport.h"
#include "core/UserFile.h"
#include "io/ProcessHartIO.h"
#include "kv/platform/ProfileFile.h"
#include "ui/CDevList.h"
#include "ui/CLogin.h"
#include "ui/QtNotifier.h"

namespace kv::launcher {
namespace {

using test::LauncherUiEnvironment;
using test::SaveShot;
using test::ScratchFolders;
// Activation takes a few event loops; only a hang reaches this on a busy machine.
constexpr int kMainSheetActivationWaitMs = 20000;

void WriteUsers(const std::vector<UserRecord>& users) {
    const UserFileText made = MakeUserFileText(users);
    // An assertion in a helper leaves just the helper. The test goes on without a user file and
    // fails at its login checks.
    ASSERT_TRUE(made.error.empty());
    ScratchFolders::Write(UserFilePath(), made.text);
}

void PressEnter(QWidget& target) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The key goes straight to the given widget, whichever one has the focus, and has been handled
    // when the call returns.
    QApplication::sendEvent(&target, &press);
}

void Login(CMainSheet& sheet, const QString& name, const QString& password) {
    sheet.LoginPage()->UserNameEdit()->setText(name);
    sheet.LoginPage()->PasswordEdit()->setText(password);
    sheet.LoginPage()->findChild<QPushButton*>(QStringLiteral("loginButton"))->click();
}

TEST(CMainSheetTest, StartsOnTheLoginPageWithItsMenuAndExitButton) {
    LauncherUiEnvironment env;
    ASSERT_TRUE(env.textsLoaded) << env.loadError;
    CMainSheet sheet(env.settings, env.Factory());
    sheet.Create();
    EXPECT_EQ(sheet.PageState(), CMainSheet::kLoginPageAdded);
    ASSERT_EQ(sheet.GetPageCount(), 1);
    EXPECT_EQ(sheet.GetActivePage(), sheet.LoginPage());
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Orlent "));
    // The property sheet's Ok button serves as Exit, and Cancel is hidden, so this is the one
    // button of the pair a user sees.
    EXPECT_EQ(sheet.GetButton(kv::ui::PropertySheet::Button::Ok)->text(), QStringLiteral("Exit"));
    EXPECT_FALSE(sheet.GetButton(kv::ui::PropertySheet::Button::Cancel)->isVisible());
    EXPECT_FALSE(sheet.ToolsMenu()->isEnabled());
    QStringList tools;
    for (QAction* action : sheet.ToolsMenu()->actions()) {
        // Separators have no text of their own, so a dash stands for them and the grouping is
        // compared together with the items.
        tools << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    EXPECT_EQ(tools, (QStringList{"Set Options", "-", "Mux Setup", "Mux Reset", "-",
                                  "Burst Mode Control"}));
    EXPECT_TRUE(sheet.Initialised());
    SaveShot(sheet, QStringLiteral("main-sheet-login"));
}

TEST(CMainSheetTest, ServerCallsAtStartInOrder) {
    LauncherUiEnvironment env;
    env.settings.comPort = 2;
    CMainSheet sheet(env.settings, env.Factory());
    sheet.Create();
    // The window's token depends on the sheet object, so the expected text can be put together
    // only once the sheet exists.
    const std::string window = std::to_string(kv::ui::QtNotifier::WindowToken(&sheet));
    // The comparison is for the complete list. The timings have to be set before the port is
    // opened, and SetMaster comes last, after the port was opened.
    EXPECT_EQ(env.server->CallTexts(),
              (std::vector<std::string>{
                  "Initialize()", "SetDeviceType(0, 0, 0, 0)", "SetFDMRsp21Delay(4000)",
                  "SetSlaveTimeOut(10000)", "SetMessageWindow(" + window + ", " + window + ")",
                  "SetRetryCount(5)", "OpenComPort(2, 1200)", "SetMaster(0)"}));
    EXPECT_EQ(env.server->Bindings().size(), 69u);
    EXPECT_EQ(kv::devframework::ProcessHartIO().Get(), env.server.Get());
    // With no value stored, the time-out sent to the server is also written to the settings file,
    // so both show 10000.
    EXPECT_EQ(kv::platform::GetPrivateProfileString("HART", "STO", "", env.settings.settingsPath),
              "10000");
}

TEST(CMainSheetTest, StoredTimingsReachTheServerAndStayWritten) {
    LauncherUiEnvironment env;
    ScratchFolders::Write(env.settings.settingsPath, "[HART]\nDELAY21=250\nSTO=7000\n");
    CMainSheet sheet(env.settings, env.Factory());
    sheet.Create();
    const auto calls = env.server->CallTexts();
    // The calls are picked by position: Initialize and SetDeviceType come first, so the two
    // timings are at 2 and 3. The check on the size protects those accesses.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[2], "SetFDMRsp21Delay(250)");
    EXPECT_EQ(calls[3], "SetSlaveTimeOut(7000)");
    EXPECT_EQ(
        kv::platform::GetPrivateProfileString("HART", "DELAY21", "", env.settings.settingsPath),
        "250");
}

TEST(CMainSheetTest, FailedTimingsEndTheProgramWithTheirReason) {
    LauncherUiEnvironment env;
    // The failure is queued by the name of the call, so the calls before it succeed and the start
    // breaks off at the time-out.
    env.server->QueueResult("SetSlaveTimeOut", E_INVALIDARG);
    CMainSheet sheet(env.settings, env.Factory());
    sheet.Create();
    EXPECT_TRUE(sheet.EndRequested());
    ASSERT_EQ(env.notifier.Boxes().size(), 1u);
    EXPECT_NE(env.notifier.Boxes()[0].text.find("could not be started"), std::string::npos);
}

TEST(CMainSheetTest, WithoutPasswordsTheDeviceListComesFirstAtLevel9) {
    LauncherUiEnvironment env;
    ScratchFolders::Write(env.settings.settingsPath, "[ORLENT]\nEnablePW=0\n");
    CMainSheet sheet(env.settings, env.Factory());
    sheet.Create();
    EXPECT_EQ(sheet.PageState(), CMainSheet::kDevListAtStart);
    ASSERT_EQ(sheet.GetPageCount(), 1);
    EXPECT_EQ(sheet.GetActivePage(), sheet.DevListPage());
    // Without a login nobody supplies a level, so the sheet itself sets 9 and the Tools menu is
    // usable right away.
    EXPECT_EQ(env.settings.userLevel, 9);
    EXPECT_TRUE(sheet.ToolsMenu()->isEnabled());
    SaveShot(sheet, QStringLiteral("main-sheet-device-list"));
}

TEST(CMainSheetTest, ReScanBeforeTheLineIsOpenRunsOnceAfterIt) {
    LauncherUiEnvironment env;
    ScratchFolders::Write(env.settings.settingsPath, "[ORLENT]\nEnablePW=0\n");
    CMainSheet sheet(env.settings, env.Factory());
    // There is no line yet, so the request is just remembered. Two requests are kept as one flag,
    // which is why a single scan follows.
    sheet.OnReScan();
    sheet.OnReScan();
    EXPECT_TRUE(sheet.RescanPending());
    sheet.Create();
    EXPECT_FALSE(sheet.RescanPending());
    EXPECT_EQ(sheet.DevListPage()->ReScanCount(), 0);  // posted, not run inside the set-up
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.DevListPage()->ReScanCount(), 1);
    // Once the line is open a request is no longer held back, but it still goes through the queue.
    sheet.OnReScan();
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.DevListPage()->ReScanCount(), 2);
}

TEST(CMainSheetTest, EnterNeverClosesTheSheet) {
    LauncherUiEnvironment env;
    CMainSheet sheet(env.settings, env.Factory());
    sheet.Create();
    // Sent to the sheet itself, where a QDialog would by default press its default button, which
    // could be Exit.
    PressEnter(sheet);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheet.isVisible());
    // On the login page Enter logs in: without a user file that says so.
    EXPECT_EQ(sheet.LoginPage()->StatusText().toStdString(), env.Text(text::kUserFileMissing));
}

// Typed as a user types, with no click first: the keys reach the user name, then the password,
// and a refused try starts again at the user name.
TEST(CMainSheetTest, TypedKeysGoToTheUserNameAndThePassword) {
    LauncherUiEnvironment env;
    WriteUsers({{"admin", "secret", 7}});
    CMainSheet sheet(env.settings, env.Factory());
    sheet.Create();
    sheet.activateWindow();
    // Keyboard focus exists in an active window only; before that focusWidget() may return null
    // and the keys would have no target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet, kMainSheetActivationWaitMs));
    const auto type = [](const char* name, const char* password) {
        // The focus is asked for again before each step, because Tab moves it on and the return
        // key is meant for the field that has it by then.
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(name));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(password));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    ASSERT_EQ(QApplication::focusWidget(), sheet.LoginPage()->UserNameEdit());
    type("admin", "wrong");
    EXPECT_FALSE(sheet.LoginPage()->LoggedIn());
    EXPECT_EQ(QApplication::focusWidget(), sheet.LoginPage()->UserNameEdit());
    // Emptied so that the second try does not depend on what the refused one left in the field.
    sheet.LoginPage()->PasswordEdit()->clear();
    type("admin", "secret");
    EXPECT_TRUE(sheet.LoginPage()->LoggedIn());
    EXPECT_EQ(env.settings.userLevel, 7);
}

TEST(CMainSheetTest, LoginOutcomes) {
    struct Case {
        const char* name;
        bool writeFile;
        bool damage;
        const char* user;
        const char* password;
        const char* status;  // nothing: logged in
        int level;
    };
    const Case cases[] = {
        {"accepted", true, false, "admin", "secret", nullptr, 7},
        {"wrong_password", true, false, "admin", "Secret", text::kLoginRefused, 9},
        {"wrong_case_of_name", true, false, "ADMIN", "secret", text::kLoginRefused, 9},
        {"damaged_file", true, true, "admin", "secret", text::kUserFileDamaged, 9},
        {"missing_file", false, false, "admin", "secret", text::kUserFileMissing, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new environment for each case keeps the user file of one from being there in the next,
        // which the missing-file case relies on.
        LauncherUiEnvironment env;
        if (c.writeFile) {
            WriteUsers({{"admin", "secret", 7}});
        }
        if (c.damage) {
            std::string text = ScratchFolders::Read(UserFilePath());
            // One more character after the first dot makes the stored text differ from what was
            // written. Without a dot, npos + 1 wraps to 0 and the character goes to the front, so
            // the text is changed in either case.
            text.insert(text.find('.') + 1, "1");
            ScratchFolders::Write(UserFilePath(), text);
        }
        CMainSheet sheet(env.settings, env.Factory());
        sheet.Create();
        Login(sheet, c.user, c.password);
        EXPECT_EQ(env.settings.userLevel, c.level);
        if (c.status == nullptr) {
            EXPECT_TRUE(sheet.LoginPage()->LoggedIn());
            EXPECT_EQ(sheet.GetActivePage(), sheet.DevListPage());
            // The page state is a set of bits: the login page stays in the sheet and the device
            // list is added to it, which gives two pages.
            EXPECT_EQ(sheet.PageState(),
                      CMainSheet::kLoginPageAdded | CMainSheet::kDevListAfterLogin);
            EXPECT_EQ(sheet.GetPageCount(), 2);
            EXPECT_TRUE(sheet.LoginPage()->StatusText().isEmpty());
        } else {
            // A refusal leaves the sheet as it was, with one page, and gives its reason in the
            // page's status line and not in a box.
            EXPECT_FALSE(sheet.LoginPage()->LoggedIn());
            EXPECT_EQ(sheet.GetActivePage(), sheet.LoginPage());
            EXPECT_EQ(sheet.LoginPage()->StatusText().toStdString(), env.Text(c.status));
            EXPECT_EQ(sheet.GetPageCount(), 1);
        }
        if (std::string(c.name) == "wrong_password") {
            SaveShot(sheet, QStringLiteral("main-sheet-login-refused"));
        }
    }
}

TEST(CMainSheetTest, SecondLoginAddsNoSecondPageAndEnterOnTheListLogsInAgain) {
    LauncherUiEnvironment env;
    WriteUsers({{"admin", "secret", 7}, {"op", "pw", 0}});
    CMainSheet sheet(env.settings, env.Factory());
    sheet.Create();
    Login(sheet, "admin", "secret");
    ASSERT_EQ(sheet.GetActivePage(), sheet.DevListPage());
    EXPECT_TRUE(sheet.ToolsMenu()->isEnabled());
    SaveShot(sheet, QStringLiteral("main-sheet-after-login"));
    // The menu depends on the page in front and not just on the login: going back to the login
    // page turns it off although the user is still logged in.
    sheet.SetActivePage(sheet.LoginPage());
    EXPECT_FALSE(sheet.ToolsMenu()->isEnabled());
    sheet.SetActivePage(sheet.DevListPage());
    // The login fields can be filled while their page is not the active one, and the login reads
    // them from there.
    sheet.LoginPage()->UserNameEdit()->setText(QStringLiteral("op"));
    sheet.LoginPage()->PasswordEdit()->setText(QStringLiteral("pw"));
    PressEnter(sheet);  // Enter on the device list page still runs the login
    // The level went from 7 to 0, so the second login really took place and replaced the first
    // user's level.
    EXPECT_EQ(env.settings.userLevel, 0);
    EXPECT_EQ(sheet.GetPageCount(), 2);
    EXPECT_TRUE(sheet.isVisible());
}

TEST(CMainSheetTest, ToolsItemsFollowLevelAndLine) {
    struct Case {
        const char* name;
        int level;
        LineMode mode;
        bool burst;
        bool muxSetup;
    };
    const Case cases[] = {
        {"modem", 9, LineMode::Modem, true, false},
        {"multiplexer", 9, LineMode::Multiplexer, true, true},
        {"level_0", 0, LineMode::Multiplexer, false, false},
        {"offline", 9, LineMode::Offline, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LauncherUiEnvironment env;
        ScratchFolders::Write(env.settings.settingsPath, "[ORLENT]\nEnablePW=0\n");
        CMainSheet sheet(env.settings, env.Factory());
        sheet.Create();
        // Level and line are changed after Create, because with passwords off creating the sheet
        // sets the level to 9 itself.
        env.settings.userLevel = static_cast<std::uint8_t>(c.level);
        env.settings.lineMode = c.mode;
        // The items are brought up to date when the menu is about to open. Emitting the signal
        // does this without putting a popup on the screen.
        emit sheet.ToolsMenu()->aboutToShow();
        const auto action = [&](const char* name) {
            return sheet.ToolsMenu()->findChild<QAction*>(QString::fromLatin1(name));
        };
        // Burst mode needs a sufficient level and a line that is not offline; the two Mux items
        // need a multiplexer line as well. Level 0 turns them off even there.
        EXPECT_EQ(action("burstModeAction")->isEnabled(), c.burst);
        EXPECT_EQ(action("muxSetupAction")->isEnabled(), c.muxSetup);
        EXPECT_EQ(action("muxResetAction")->isEnabled(), c.muxSetup);
    }
}

TEST(CMainSheetTest, CancelInThePortFailureBoxEndsTheProgram) {
    LauncherUiEnvironment env;
    // S_FALSE counts as success for the usual COM checks, yet here it means that the port did not
    // open. The start has to tell it from S_OK to get to the failure box.
    env.server->QueueResult("OpenComPort", S_FALSE);
    env.notifier.QueueAnswer(IDCANCEL);
    CMainSheet sheet(env.settings, env.Factory());
    // The handler takes the place of the sheet's modal loop and handles the waiting events once,
    // so that DoModal returns.
    env.dialogs.QueueResult(1, [](QDialog&) { QCoreApplication::processEvents(); });
    sheet.DoModal();
    EXPECT_TRUE(sheet.EndRequested());
    EXPECT_FALSE(sheet.Initialised());
    ASSERT_EQ(env.notifier.Boxes().size(), 1u);
    const std::string text = env.notifier.Boxes()[0].text;
    // The text must begin with the port and end with the fixed question; the reason between them
    // is left open.
    EXPECT_EQ(text.rfind("COM", 0), 0u) << text;
    EXPECT_TRUE(text.ends_with(kPortFailureText)) << text;
    // After a successful open SetMaster would follow. CloseComPort as the last call shows that the
    // start went no further.
    EXPECT_EQ(env.server->CallTexts().back(), "CloseComPort()");  // nothing after the choice
}

TEST(CMainSheetTest, ServerThatCannotStartIsReportedAndEndsCleanly) {
    LauncherUiEnvironment env;
    // The factory hands back an empty pointer, so there is no server on which a later step could
    // be called.
    CMainSheet sheet(env.settings, [] { return KvComPtr<IKVHartIO>(); });
    sheet.Create();
    EXPECT_TRUE(sheet.EndRequested());
    ASSERT_EQ(env.notifier.Boxes().size(), 1u);
    EXPECT_NE(env.notifier.Boxes()[0].text.find("HART I/O server could not be started"),
              std::string::npos);
    // The sheet is closed by way of the event queue, so its visibility is checked after the queue
    // was handled.
    QCoreApplication::processEvents();
    EXPECT_FALSE(sheet.isVisible());
}

TEST(CMainSheetTest, FailedLineCallEndsTheProgramWithItsReason) {
    LauncherUiEnvironment env;
    // SetRetryCount belongs to the line set-up that follows the timings, so its failure is
    // reported with a different text from theirs.
    env.server->QueueResult("SetRetryCount", E_FAIL);
    CMainSheet sheet(env.settings, env.Factory());
    sheet.Create();
    EXPECT_TRUE(sheet.EndRequested());
    EXPECT_FALSE(sheet.Initialised());
    ASSERT_EQ(env.notifier.Boxes().size(), 1u);
    EXPECT_NE(env.notifier.Boxes()[0].text.find("HART line could not be set up"),
              std::string::npos);
}

TEST(CMainSheetTest, ExitEndsTheSheet) {
    LauncherUiEnvironment env;
    CMainSheet sheet(env.settings, env.Factory());
    sheet.Create();
    // click() runs the connected handler before it returns, so the sheet is closed already without
    // a pass over the event queue.
    sheet.GetButton(kv::ui::PropertySheet::Button::Ok)->click();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), 0);
}

}  // namespace
}  // namespace kv::launcher
