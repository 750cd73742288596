#pragma once
// The detached trend window: a modeless sheet of its own holding a second trend page, so that
// the trend can be watched while other pages of the main sheet are in use. While it exists its
// page is the current trend page. The re-attach button and the close box move the trend state
// back to the main sheet's page and delete the window. It follows the main window when
// minimised and restored. It deletes itself on re-attach; until then the caller's pointer and
// DetachedTrend() refer to it. UI thread only.

#include <QPointer>

#include "trend/TrendSetup.h"
#include "ui/PropertySheet.h"

class QPushButton;

namespace kv::appkit {

class CTrendPage;
class TrendHost;

class CQ2TrendDetached : public kv::ui::PropertySheet {
    Q_OBJECT

public:
    static constexpr int kReattachButtonId = 1;
    static constexpr int kExtraHeight = 30;
    // The button's place, from the grown window's right and bottom edges.
    static constexpr int kButtonFromRight = 250;
    static constexpr int kButtonWidth = 60;
    static constexpr int kButtonFromBottom = 28;
    static constexpr int kButtonHeight = 20;

    // Builds the embedded page and makes it the current trend page and this the detached window.
    CQ2TrendDetached(const QString& title, TrendHost& host, const TrendSetup& setup,
                     QWidget* owner = nullptr, int firstPage = 0);
    ~CQ2TrendDetached() override;

    CTrendPage& Page() { return *m_page; }
    QPushButton* ReattachButton() const { return m_reattach; }

    // Moves the trend back to the main sheet and deletes this window later; nothing happens
    // while a trend file load question is on screen.
    void OnReattach();
    // The same without adding the main page back to the sheet (a sheet that rebuilds its pages
    // adds it itself); false while a trend file load question is on screen.
    bool ReturnTrend();

protected:
    void OnInitDialog() override;
    void OnCancel() override;
    void OnHelp() override;
    void OnEnterKey() override {}
    void OnEscapeKey() override {}
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TrendHost& m_host;
    CTrendPage* m_page;
    QPushButton* m_reattach = nullptr;
    QPointer<QWidget> m_owner;
    bool m_reattached = false;
};

// The main sheet's Detach Trend: creates the detached window titled `title` (unless one exists),
// lets its page take over the main page's trend, takes the main page off the sheet and brings
// the window to the front. Returns the window, or null when one existed already.
CQ2TrendDetached* DetachTrendPage(TrendHost& host, const QString& title);
// Re-attaches the detached window's trend, if there is one (before a sheet rebuilds its pages).
void ReattachTrendPage();

}  // namespace kv::appkit
