#pragma once
// What the trend page and the detached trend window need of the application's main sheet. The
// main sheet implements it; tests use a fake. UI thread only.

#include <string>

class QMenu;
class QWidget;

namespace kv::appkit {

class CTrendPage;

class TrendHost {
public:
    virtual ~TrendHost() = default;

    // The Tools menu the active page fills; null when the sheet has none.
    virtual QMenu* ToolsMenu() = 0;
    // The sheet's own trend page (also while it is detached and off the sheet).
    virtual CTrendPage* MainTrendPage() = 0;
    // The main window, which the detached window follows when minimised and restored.
    virtual QWidget* MainWindow() = 0;
    // Takes the main trend page off the sheet and re-activates the active page (detaching).
    virtual void RemoveTrendPage() = 0;
    // Marks the main trend page not initialized and adds it back as the last page.
    virtual void AttachTrendPage() = 0;
    // The sheet's Detach Trend command.
    virtual void DetachTrend() = 0;
    // The sheet's Help command (the active page's help).
    virtual void ShowSheetHelp() = 0;
    // The application's help at a context id.
    virtual void ShowHelp(int context) = 0;
    // True when the application is closing because the start was abandoned (the connected
    // device failed its identity check): the page then sets nothing up.
    virtual bool StartAbandoned() const = 0;
    // The application's title: message box captions and the file dialogs' filter texts.
    virtual std::string ProductTitle() const = 0;
};

}  // namespace kv::appkit
