#pragma once
// The main window of a device application: a property sheet that shows the Overview alone
// until the Overview has synchronised, then every page; a status row (communication lamp,
// status text, Exit, Help) instead of the OK/Cancel row, led by the device-mode button when the
// application has a mode change; a menu bar whose Tools menu the active page rebuilds; the trend
// page that can be detached into its own window; the server's abort request (close request 100)
// and the Overview's failed connect (101). The application passes its pages (SheetPages) and its
// differences (SheetOptions). UI thread only.

#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "sheet/SheetHost.h"
#include "trend/TrendHost.h"
#include "trend/TrendSetup.h"
#include "ui/PropertySheet.h"

class QLabel;
class QMenu;
class QMenuBar;
class QAction;
class QPushButton;

namespace kv::ui {
class IndicatorLamp;
}

namespace kv::appkit {

class SheetPages;

// The question of close request 100 online, naming `program` ("Orlent JVP2"): Yes goes offline.
std::string AbortToOfflineQuestion(std::string_view program);

struct SheetOptions {
    std::string productTitle;        // caption of the sheet's message boxes
    std::string detachedTrendTitle;  // "PALLAS Trend"
    TrendSetup trendSetup;
    int trendHelpTopic = 27;  // the trend page and the detached window
    int otherHelpTopic = 19;  // a page without a topic of its own
    // Help in the Help menu: this topic; 0 the active page's topic, as the Help button.
    int helpMenuTopic = 0;
    // The status row as name label, status text, then the lamp, instead of the lamp carrying
    // the name before the status text.
    bool lampAfterStatusText = false;
    // Close request 100 online: the question, and the box before the program ends on No.
    std::string abortQuestion;
    std::string closingText = "Orlent will be closed";
    // False: No keeps the program running online, without the closing box.
    bool closeOnAbortDeclined = true;
    // The process-wide offline flag and the switch to offline work (server and flag).
    std::function<bool()> isOffline;
    std::function<void()> goOffline;
    // The title after going offline: "<sheet title> <tag> (Offline)".
    std::function<std::string()> offlineTitle;
    std::function<void(int topic)> showHelp;
    std::function<void()> firmwareInfo;
    // False: the Help menu holds Help and About only.
    bool firmwareInfoItem = true;
    std::function<void()> about;
    // The mode button (sBASE1) at the row's left: the program's Change Mode command. A sheet
    // without it shows no mode button.
    std::function<void()> changeMode;
    // Asked before the sheet closes on Exit; false keeps it open. Empty: no question.
    std::function<bool()> confirmExit;
    // False: the application brings its own trend tab among its remaining pages, and Detach
    // Trend runs `detachTrend` instead of moving the shared trend page out.
    bool sharedTrendPage = true;
    std::function<void()> detachTrend;
};

class MainSheet : public kv::ui::PropertySheet, public TrendHost, public SheetHost {
    Q_OBJECT

public:
    static constexpr int kAbortRequest = 100;   // the server's Abort in its failure box
    static constexpr int kConnectFailed = 101;  // the Overview could not connect
    static constexpr auto kUpdateText = "Synchronizing with device";

    MainSheet(const QString& title, SheetPages& pages, SheetOptions options,
              QWidget* parent = nullptr);
    ~MainSheet() override;

    // SheetHost
    void AddRemainingPages() override;
    void RefreshPages() override;
    QLabel* StatusText() const override { return m_status; }
    kv::ui::IndicatorLamp* Lamp() const override { return m_lamp; }

    void UpdateConfiguredData() override;
    // The sheet's Change Mode command: the application's mode change (nothing without one).
    void ChangeMode();
    // The active page rebuilds the Tools menu.
    void RebuildToolsMenu();

    QMenuBar* MenuBar() const { return m_menuBar; }
    QAction* FirmwareInfoAction() const { return m_firmwareInfo; }
    QPushButton* ModeButton() const { return m_modeButton; }
    // The status row's progress text of the start-up reads (RunStartupReads), shown at once.
    void ShowStartupProgress(bool on);
    QLabel* StartupProgress() const { return m_progress; }
    // The captions that name the device, once it is known (SheetOptions).
    void SetProductNames(std::string productTitle, std::string detachedTrendTitle);

    // TrendHost
    QMenu* ToolsMenu() override { return m_tools; }
    CTrendPage* MainTrendPage() override { return m_trend; }
    QWidget* MainWindow() override { return this; }
    void RemoveTrendPage() override;
    void AttachTrendPage() override;
    void DetachTrend() override;
    void ShowSheetHelp() override { OnHelp(); }
    void ShowHelp(int context) override;
    bool StartAbandoned() const override { return false; }
    std::string ProductTitle() const override { return m_options.productTitle; }

protected:
    void OnInitDialog() override;
    void OnOK() override { ExitSheet(); }
    void OnCancel() override { ExitSheet(); }
    void OnHelp() override;
    void OnCloseRequest(int code) override;

private:
    void BuildStatusRow();
    void BuildMenuBar();
    void ExitSheet();
    void DestroyDetachedTrend();
    void OnAbortRequest();

    SheetPages& m_pages;
    SheetOptions m_options;
    CTrendPage* m_trend;
    bool m_remainingAdded = false;
    QMenuBar* m_menuBar = nullptr;
    QMenu* m_tools = nullptr;
    QAction* m_firmwareInfo = nullptr;
    QPushButton* m_modeButton = nullptr;
    kv::ui::IndicatorLamp* m_lamp = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_progress = nullptr;
};

}  // namespace kv::appkit
