#pragma once
// The launcher's main window: the login page or the device list page, a menu bar (Tools, Help)
// and the "Exit" button. While it initialises it starts the HART I/O server and opens the line.
// Enter never presses "Exit": on the login page it logs in, and while the login page is there it
// logs in from the device list page too. UI thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "core/HartLine.h"
#include "ui/PropertySheet.h"

class CDevList;
class CLogin;
class QAction;
class QMenu;
class QMenuBar;

namespace kv::launcher {
struct LauncherParameters;
struct LauncherSettings;
}  // namespace kv::launcher

class CMainSheet : public kv::ui::PropertySheet {
    Q_OBJECT

public:
    // Page-state bits.
    static constexpr unsigned kLoginPageAdded = 1;
    static constexpr unsigned kDevListAtStart = 2;
    static constexpr unsigned kDevListAfterLogin = 4;
    // Commands and help topics of the sheet.
    static constexpr int kReScanCommand = 1021;
    static constexpr int kLoginHelpTopic = 9;
    static constexpr int kDevListHelpTopic = 5;
    static constexpr int kHelpTopicsTopic = 21;
    static constexpr int kExtraMenuHeight = 25;

    // `settings` must outlive the sheet; `createServer` makes the HART I/O server object.
    CMainSheet(kv::launcher::LauncherSettings& settings,
               kv::launcher::HartServerFactory createServer, QWidget* parent = nullptr);
    ~CMainSheet() override;

    // Called by the login page after a successful login.
    void ShowDeviceListPage();
    // Command 1021: a Re-Scan of the device list page, held back until the line is open.
    void OnReScan();

    CLogin* LoginPage() const { return m_login; }
    CDevList* DevListPage() const { return m_devList; }
    unsigned PageState() const { return m_pageState; }
    bool Initialised() const { return m_initialised; }
    bool RescanPending() const { return m_rescanPending; }
    // True once the sheet asked to end (the user chose to exit, or the server could not start).
    bool EndRequested() const { return m_endRequested; }
    QMenuBar* MenuBar() const { return m_menuBar; }
    QMenu* ToolsMenu() const { return m_toolsMenu; }
    kv::launcher::LauncherSettings& Settings() const { return m_settings; }
    // The launcher's variables bound to the server; null before the line is set up.
    kv::launcher::LauncherParameters* Parameters() const { return m_parameters.get(); }

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnHelp() override;
    void OnEnterKey() override;
    void OnEscapeKey() override {}
    void OnCloseRequest(int code) override;

private:
    void BuildMenu();
    bool StartLine();
    void ReportStartFailure(const std::string& text) const;
    void PostReScan();
    void RequestEnd();
    void OnHelpTopics();
    void OnAbout();
    void OnInitMenu();
    bool LoginPagePresent() const;

    kv::launcher::LauncherSettings& m_settings;
    kv::launcher::HartServerFactory m_createServer;
    std::unique_ptr<kv::launcher::LauncherParameters> m_parameters;
    CLogin* m_login;
    CDevList* m_devList;
    QMenuBar* m_menuBar = nullptr;
    QMenu* m_toolsMenu = nullptr;
    unsigned m_pageState = 0;
    bool m_initialised = false;
    bool m_rescanPending = false;
    bool m_endRequested = false;
};
