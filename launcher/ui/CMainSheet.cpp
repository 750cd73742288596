/*
 * Builds the launcher's main window and brings the HART line up while the window initialises. The
 * constructor picks the first page from a setting; OnInitDialog then adds the menus, adjusts the
 * buttons and runs StartLine, and m_initialised becomes true just when that succeeds. A Re-Scan
 * asked for earlier is kept in m_rescanPending and posted once the line is open. If the start
 * fails or the user chooses to exit, RequestEnd ends the sheet through the event queue.
 */
#include "ui/CMainSheet.h"

#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>

#include "connections/MuxParameters.h"
#include "core/LauncherParameters.h"
#include "core/LauncherSettings.h"
#include "core/SettingsKeys.h"
#include "io/CInitKvHartComm.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/DebugOutput.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/Paths.h"
#include "kv/platform/ProfileFile.h"
#include "settings/CKvHelp.h"
#include "ui/CDevList.h"
#include "ui/CLogin.h"
#include "ui/COptions.h"
#include "ui/ExceptionBoundary.h"
#include "ui/ModalRunner.h"
#include "ui/QtNotifier.h"

using kv::launcher::LauncherSettings;
using kv::ui::Guarded;

namespace {

// One row of the Tools menu. In a row with command 0 the two pointers are not read, so they may be
// null.
struct ToolsMenuItem {
    int command;  // 0: separator
    const char* text;
    const char* objectName;
};

// Each number travels in the action's data and on to CDevList::OnCommand, so a number changed here
// has to be changed there as well.
constexpr ToolsMenuItem kToolsItems[] = {
    {32772, "Set Options", "setOptionsAction"},
    {0, nullptr, nullptr},
    {32776, "Mux Setup", "muxSetupAction"},
    {32777, "Mux Reset", "muxResetAction"},
    {0, nullptr, nullptr},
    {32773, "Burst Mode Control", "burstModeAction"},
};

constexpr const char* kServerStartFailure = "The HART I/O server could not be started:\n";
constexpr const char* kLineFailure = "The HART line could not be set up:\n";

}  // namespace

// Both pages are created with the sheet as parent, which owns them, but just one is added here.
// When the sheet starts on the device list, m_login exists without being a page, so
// LoginPagePresent() is false from the start.
CMainSheet::CMainSheet(LauncherSettings& settings, kv::launcher::HartServerFactory createServer,
                       QWidget* parent)
    : PropertySheet(QStringLiteral("Orlent"), parent),
      m_settings(settings),
      m_createServer(std::move(createServer)),
      m_parameters(std::make_unique<kv::launcher::LauncherParameters>()),
      m_login(new CLogin(settings, this)),
      m_devList(new CDevList(settings, this)) {
    setObjectName(QStringLiteral("mainSheet"));
    // A missing key counts as 1, so the login page appears unless the setting turns it off.
    const int enablePassword = kv::platform::GetPrivateProfileInt(
        kv::launcher::key::kOrlent, kv::launcher::key::kEnablePassword, 1, settings.settingsPath);
    if (enablePassword == 0) {
        AddPage(m_devList);
        m_pageState = kDevListAtStart;
    } else {
        AddPage(m_login);
        m_pageState = kLoginPageAdded;
    }
}

CMainSheet::~CMainSheet() = default;

// Asks the sheet itself instead of m_pageState, as the kLoginPageAdded bit stays set once it has
// been set.
bool CMainSheet::LoginPagePresent() const {
    return GetPageIndex(m_login) >= 0;
}

void CMainSheet::BuildMenu() {
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("mainMenu"));
    m_toolsMenu = m_menuBar->addMenu(tr("&Tools"));
    m_toolsMenu->setObjectName(QStringLiteral("toolsMenu"));
    for (const ToolsMenuItem& item : kToolsItems) {
        if (item.command == 0) {
            m_toolsMenu->addSeparator();
            continue;
        }
        QAction* action = m_toolsMenu->addAction(tr(item.text));
        action->setObjectName(QString::fromLatin1(item.objectName));
        action->setData(item.command);
        // The command is copied into the handler, which runs long after this loop has ended.
        connect(action, &QAction::triggered, this,
                Guarded(item.text, [this, command = item.command] {
                    m_devList->OnCommand(command);
                }));
    }
    // Item states are worked out each time the menu is about to open, so the device list page need
    // not report its changes to the menu.
    connect(m_toolsMenu, &QMenu::aboutToShow, this,
            Guarded("Tools menu", [this] { OnInitMenu(); }));
    QMenu* help = m_menuBar->addMenu(tr("&Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    QAction* helpTopics = help->addAction(tr("Help"));
    helpTopics->setObjectName(QStringLiteral("helpTopicsAction"));
    connect(helpTopics, &QAction::triggered, this, Guarded("Help", [this] { OnHelpTopics(); }));
    QAction* about = help->addAction(tr("About"));
    about->setObjectName(QStringLiteral("aboutAction"));
    connect(about, &QAction::triggered, this, Guarded("About", [this] { OnAbout(); }));
    // The Tools commands act on the device list page, so the menu starts disabled while the login
    // page is in the sheet.
    m_toolsMenu->setEnabled(!LoginPagePresent());
    layout()->setMenuBar(m_menuBar);
}

void CMainSheet::OnInitDialog() {
    PropertySheet::OnInitDialog();
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    BuildMenu();
    // Makes room for the menu bar: a sheet 400 pixels high becomes 425.
    resize(width(), height() + kExtraMenuHeight);
    QPushButton* cancel = GetButton(Button::Cancel);
    cancel->setEnabled(false);
    cancel->hide();
    GetButton(Button::Apply)->hide();
    GetButton(Button::Ok)->setText(tr("Exit"));
    setWindowTitle(QString::fromStdString(m_settings.productTitle));

    // After a failed start m_initialised stays false, so a later Re-Scan is noted but not posted
    // to the page.
    if (!StartLine()) {
        RequestEnd();
        return;
    }
    m_initialised = true;
    kv::platform::DebugOutput("Orlent: sheet open; " + kv::launcher::LineDescription(m_settings));
    // Early requests share one flag, so three calls to OnReScan before the line is open lead to a
    // single scan.
    if (m_rescanPending) {
        m_rescanPending = false;
        PostReScan();
    }
}

// The call is queued, so the scan begins from the event loop and not inside the caller. With
// m_devList as the context object, Qt drops the call if the page is destroyed first.
void CMainSheet::PostReScan() {
    QMetaObject::invokeMethod(m_devList,
                              Guarded("Re-Scan", [page = m_devList] { page->OnReScan(); }),
                              Qt::QueuedConnection);
}

// Works in two stages, each with its own message: first the server is created, made known to the
// process and given its timings, then the line is opened. False means either a failure already
// shown to the user or a choice to exit.
bool CMainSheet::StartLine() {
    using namespace kv::launcher;
    KvComPtr<IKVHartIO> server;
    try {
        server =
            StartHartServer(m_createServer, *m_parameters, kv::devframework::SharedMuxParameters());
        kv::devframework::SetProcessHartIO(server.Get());
        CInitKvHartComm timings(server.Get(), m_settings.settingsPath.string());
        timings.ApplyHartTimings(true);
    } catch (const KvComError& e) {
        ReportStartFailure(kServerStartFailure + e.Description());
        return false;
    } catch (const std::exception& e) {
        ReportStartFailure(kServerStartFailure + std::string(e.what()));
        return false;
    }
    // OpenHartLine decides whether this dialog is run; true tells it that the user pressed OK. The
    // lambda holds its own copy of the server pointer.
    const RunOptionsDialog runOptions = [this, s = server] {
        COptions options(m_settings, *s, this);
        return kv::ui::RunModal(options) == QDialog::Accepted;
    };
    try {
        return OpenHartLine(*server, m_settings, kv::ui::QtNotifier::WindowToken(this),
                            runOptions) != LineOutcome::Exit;
    } catch (const KvComError& e) {
        ReportStartFailure(kLineFailure + e.Description());
        return false;
    }
}

void CMainSheet::ReportStartFailure(const std::string& text) const {
    kv::platform::GetNotifier().MessageBox(text, m_settings.productTitle, MB_OK | MB_ICONERROR);
}

// The flag is set at once while the sheet ends later, so EndRequested() already tells the outcome
// before the queued call runs.
void CMainSheet::RequestEnd() {
    m_endRequested = true;
    // The sheet is not running yet while it initialises: end it as soon as it does.
    QMetaObject::invokeMethod(
        this, [this] { EndDialog(0); }, Qt::QueuedConnection);
}

void CMainSheet::OnReScan() {
    if (m_initialised) {
        PostReScan();
    } else {
        m_rescanPending = true;
    }
}

// The first call moves m_pageState from 1 to 5 after a login start; a second call finds bit 4 set
// and just activates the page, so it is not added twice.
void CMainSheet::ShowDeviceListPage() {
    if ((m_pageState & kDevListAfterLogin) == 0) {
        AddPage(m_devList);
    }
    m_pageState |= kDevListAfterLogin;
    SetActivePage(m_devList);
}

void CMainSheet::OnOK() {
    // "Exit" ends the program whatever page is showing; the login page has nothing to keep.
    EndDialog(0);
}

void CMainSheet::OnCancel() {
    EndDialog(0);
}

void CMainSheet::OnCloseRequest(int /*code*/) {
    EndDialog(0);
}

void CMainSheet::OnEnterKey() {
    if (LoginPagePresent()) {
        m_login->OnLogin();
    }
}

void CMainSheet::OnHelp() {
    if (GetActivePage() == m_login) {
        CKvHelp::Instance()->ShowHelp(kLoginHelpTopic);
    } else if (GetActivePage() == m_devList) {
        CKvHelp::Instance()->ShowHelp(kDevListHelpTopic);
    }
}

void CMainSheet::OnHelpTopics() {
    CKvHelp::Instance()->ShowHelp(kHelpTopicsTopic);
}

void CMainSheet::OnAbout() {
    kv::platform::GetNotifier().MessageBox(
        m_settings.aboutText + "\n" + kv::platform::ProgramPath().string(),
        "About " + m_settings.productTitle, MB_OK | MB_ICONINFORMATION,
        kv::ui::QtNotifier::WindowToken(this));
}

// While another page is active the items keep the states they had last.
void CMainSheet::OnInitMenu() {
    if (GetActivePage() == m_devList) {
        m_devList->UpdateMenuState(*m_toolsMenu);
    }
}
