/*
 * Moves the running trend between the main sheet's page and a window of its own. DetachTrendPage
 * builds the window, copies the main page's state into the embedded page and then takes the main
 * page off the sheet; ReturnTrend copies the state back and schedules the window's deletion. The
 * re-attach button, OnCancel and ReattachTrendPage meet in OnReattach, which calls ReturnTrend and
 * then puts the main page back. The two pages are separate objects, so the globals for the current
 * page and the detached window must change together with each copy.
 */
#include "trend/CQ2TrendDetached.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QWindowStateChangeEvent>

#include "kv/rc/ProgramTexts.h"
#include "trend/CTrendPage.h"
#include "trend/TrendGlobals.h"
#include "trend/TrendHost.h"
#include "ui/ExceptionBoundary.h"

namespace kv::appkit {

CQ2TrendDetached::CQ2TrendDetached(const QString& title, TrendHost& host, const TrendSetup& setup,
                                   QWidget* owner, int firstPage)
    : PropertySheet(title, nullptr, firstPage),
      m_host(host),
      m_page(setup.makePage ? setup.makePage(host, setup) : new CTrendPage(host, setup)),
      m_owner(owner) {
    setObjectName(QStringLiteral("detachedTrend"));
    setModal(false);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    SetCurrentTrendPage(m_page);
    SetDetachedTrend(this);
    AddPage(m_page);
}

// ReturnTrend clears the global before the deferred deletion, so by now it may be null or name a
// newer window. The check keeps this destructor from wiping that newer entry.
CQ2TrendDetached::~CQ2TrendDetached() {
    if (DetachedTrend() == this) {
        SetDetachedTrend(nullptr);
    }
}

void CQ2TrendDetached::OnInitDialog() {
    PropertySheet::OnInitDialog();
    for (Button button : {Button::Ok, Button::Cancel, Button::Apply, Button::Help}) {
        GetButton(button)->hide();
    }
    // The window grows by a band at the bottom that holds the re-attach button.
    if (auto* column = qobject_cast<QBoxLayout*>(layout())) {
        column->addSpacing(kExtraHeight);
    }
    // The size must be settled before the button is placed: the button is not in the layout, and
    // its position counts from the right and bottom edges. A window of 600 by 400 puts it at 350,
    // 372.
    adjustSize();
    setMinimumSize(size());
    const std::string_view text = kv::rc::ProgramText("sTREND1");
    m_reattach = new QPushButton(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), this);
    m_reattach->setObjectName(QStringLiteral("button1"));
    m_reattach->setGeometry(width() - kButtonFromRight, height() - kButtonFromBottom,
                            kButtonWidth, kButtonHeight);
    m_reattach->show();
    connect(m_reattach, &QPushButton::clicked, this,
            kv::ui::Guarded("re-attach trend", [this] { OnReattach(); }));
}

bool CQ2TrendDetached::ReturnTrend() {
    CTrendPage* current = CurrentTrendPage();
    // m_reattached lets the move happen once: the window lives on until deleteLater takes effect,
    // and a second call would copy over the main page again.
    if (m_reattached || (current != nullptr && current->Model().QuestionOpen())) {
        return false;
    }
    m_reattached = true;
    CTrendPage* main = m_host.MainTrendPage();
    if (main != nullptr) {
        main->Model().SetInitialized(false);
        main->Model().SetKeepRecording(true);
        main->CopyFrom(*m_page);
    }
    hide();
    SetDetachedTrend(nullptr);
    SetCurrentTrendPage(main);
    // The call can come from the window's own button, and deleting at once would destroy the
    // sender inside its clicked signal.
    deleteLater();
    return true;
}

void CQ2TrendDetached::OnReattach() {
    if (ReturnTrend() && m_host.MainTrendPage() != nullptr) {
        m_host.AttachTrendPage();
    }
}

// Every way of closing the window (close box, a close request) re-attaches the trend, so the
// window never goes away with the trend in it.
void CQ2TrendDetached::OnCancel() {
    OnReattach();
}

void CQ2TrendDetached::OnHelp() {
    m_host.ShowHelp(m_page->Model().Options().detachedHelpContext);
}

void CQ2TrendDetached::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        kv::ui::RunGuarded("trend help", [this] { OnHelp(); });
        return;
    }
    PropertySheet::keyPressEvent(event);
}

// Minimising the window minimises the main window with it; restoring it restores the main
// window (it is not hidden: the user would have no way back to it).
void CQ2TrendDetached::changeEvent(QEvent* event) {
    PropertySheet::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || m_owner == nullptr) {
        return;
    }
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    if (isMinimized()) {
        m_owner->showMinimized();
    } else if (change->oldState() & Qt::WindowMinimized) {
        // The old state is tested so that leaving the maximised state, for example, does not touch
        // the main window.
        m_owner->showNormal();
    }
}

CQ2TrendDetached* DetachTrendPage(TrendHost& host, const QString& title) {
    CTrendPage* main = host.MainTrendPage();
    if (DetachedTrend() != nullptr || main == nullptr) {
        return nullptr;
    }
    auto* window = new CQ2TrendDetached(title, host, main->Model().Setup(), host.MainWindow());
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->Create();
    window->Page().CopyFrom(*main);
    if (main->Model().Options().applyUnitsOnDetach) {
        window->Page().UpdateTagAndUnits();
    }
    host.RemoveTrendPage();
    window->raise();
    window->activateWindow();
    return window;
}

void ReattachTrendPage() {
    if (CQ2TrendDetached* window = DetachedTrend()) {
        window->OnReattach();
    }
}

}  // namespace kv::appkit
