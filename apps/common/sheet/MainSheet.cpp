/*
 * Puts the sheet's menu bar and status row around the program's pages and passes user actions to
 * those pages or to the callbacks in the options. The constructor adds the Overview alone; a later
 * call brings in the shared trend page and the program's other pages. The current trend page and
 * the detached window are registered outside the sheet, so construction, closing and destruction
 * have to keep those registrations in step with `m_trend`. Whatever closes the sheet from here
 * destroys the detached window first and then ends the dialog with 0.
 */
#include "sheet/MainSheet.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "sheet/SheetPages.h"
#include "sheet/StartupReads.h"
#include "trend/CQ2TrendDetached.h"
#include "trend/CTrendPage.h"
#include "trend/TrendGlobals.h"
#include "ui/ColorRef.h"
#include "ui/ExceptionBoundary.h"
#include "ui/IndicatorLamp.h"
#include "ui/PageScroll.h"
#include "ui/WaitCursor.h"

namespace kv::appkit {

namespace {

// A COLORREF holds red in its lowest byte and green in the next, so 0xFFFF is red 255 with green
// 255, and 1 is red 1, almost black.
constexpr std::uint32_t kUpdateUnlitColor = 1;
constexpr std::uint32_t kUpdateLitColor = 0xFFFF;  // yellow
constexpr int kStatusTextWidth = 240;
// The page area opens at least at the pages' design size, so that the sheet opens at a usable
// size even while its only page (the Overview before its synchronisation) has little to show. It
// is no minimum: a page never gets less than its own layout needs (it scrolls instead).
constexpr int kPageAreaWidth = 640;
constexpr int kPageAreaHeight = 400;
constexpr char kUpdateQuestion[] =
    "This operation will load configuration data from device to \r\n"
    "synchronize Orlent and device.\r\n"
    "\r\nDo you want to continue? \r\n";

// The length is passed along, so the text needs no terminating null; its bytes are read as UTF-8.
QString SheetText(const char* symbol) {
    return QString::fromUtf8(kv::rc::ProgramText(symbol).data(),
                             static_cast<int>(kv::rc::ProgramText(symbol).size()));
}

}  // namespace

std::string AbortToOfflineQuestion(std::string_view program) {
    const std::string name(program);
    return "ABORT HART command will make " + name + " running in offline mode.\r\n" +
           "To communicate the device online again, you have to exit " + name + "\r\n" +
           "and relaunch it.\r\n\r\n" + "Do you want to put " + name + " in offline mode?";
}

// `m_options` must stay declared before `m_trend`: members are initialised in declaration order,
// and the trend page is made from the options already moved into the sheet. The page receives the
// sheet while its menus and status row do not exist yet, so it must not ask for them while it is
// being constructed.
MainSheet::MainSheet(const QString& title, SheetPages& pages, SheetOptions options, QWidget* parent)
    : PropertySheet(title, parent),
      m_pages(pages),
      m_options(std::move(options)),
      m_trend(m_options.trendSetup.makePage
                  ? m_options.trendSetup.makePage(*this, m_options.trendSetup)
                  : new CTrendPage(*this, m_options.trendSetup)) {
    setObjectName(QStringLiteral("mainSheet"));
    kv::ui::SetPagesScroll(*this);
    SetCurrentTrendPage(m_trend);
    BuildMenuBar();
    BuildStatusRow();
    // Comes after the menu bar and status row are built, so pages that ask the attached sheet for
    // its status text, lamp or Tools menu get real widgets instead of null.
    m_pages.AttachSheet(*this);
    AddPage(m_pages.OverviewPage());
}

// A trend page inside the sheet has a Qt parent that deletes it; one without a parent has to be
// deleted here. The registration is cleared last because destroying the detached window makes
// `m_trend` current again; another page registered there is left alone.
MainSheet::~MainSheet() {
    DestroyDetachedTrend();
    if (m_trend->parent() == nullptr) {
        delete m_trend;  // never added, or taken off while detached
    }
    if (CurrentTrendPage() == m_trend) {
        SetCurrentTrendPage(nullptr);
    }
}

void MainSheet::BuildMenuBar() {
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("menuBar"));
    m_tools = m_menuBar->addMenu(QStringLiteral("Tools"));
    m_tools->setObjectName(QStringLiteral("toolsMenu"));
    connect(m_tools, &QMenu::aboutToShow, this,
            kv::ui::Guarded("Tools menu", [this] { RebuildToolsMenu(); }));
    QMenu* help = m_menuBar->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    help->addAction(QStringLiteral("Help"), this, kv::ui::Guarded("Help", [this] {
                        if (m_options.helpMenuTopic != 0) {
                            ShowHelp(m_options.helpMenuTopic);
                        } else {
                            OnHelp();
                        }
                    }));
    help->addSeparator();
    if (m_options.firmwareInfoItem) {
        m_firmwareInfo = help->addAction(QStringLiteral("Firmware Info"), this,
                                         kv::ui::Guarded("Firmware Info", [this] {
                                             // Asked again at the click, because the greying is
                                             // only refreshed when the Help menu opens and the
                                             // action can also be triggered through
                                             // FirmwareInfoAction().
                                             if (!m_options.isOffline() &&
                                                 m_options.firmwareInfo) {
                                                 m_options.firmwareInfo();
                                             }
                                         }));
        help->addSeparator();
    }
    help->addAction(QStringLiteral("About"), this, kv::ui::Guarded("About", [this] {
                        if (m_options.about) {
                            m_options.about();
                        }
                    }));
    // Firmware information needs the device: greyed while offline.
    if (m_firmwareInfo != nullptr) {
        connect(help, &QMenu::aboutToShow, this,
                [this] { m_firmwareInfo->setEnabled(!m_options.isOffline()); });
    }
    layout()->setMenuBar(m_menuBar);
}

void MainSheet::BuildStatusRow() {
    m_modeButton = new QPushButton(SheetText("sBASE1"), this);
    m_modeButton->setObjectName(QStringLiteral("modeButton"));
    // An auto-default button in a dialog can be pressed by Enter, which would start a mode change
    // by accident.
    m_modeButton->setAutoDefault(false);
    m_modeButton->setVisible(static_cast<bool>(m_options.changeMode));
    connect(m_modeButton, &QPushButton::clicked, this,
            kv::ui::Guarded("Change Mode", [this] { ChangeMode(); }));
    // Inserted even when hidden, so the positions 1 to 3 used below hold with and without a mode
    // change.
    ButtonRow()->insertWidget(0, m_modeButton);
    m_lamp = new kv::ui::IndicatorLamp(this);
    m_lamp->setObjectName(QStringLiteral("communicationLamp"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("statusText"));
    m_status->setMinimumWidth(kStatusTextWidth);
    if (m_options.lampAfterStatusText) {
        auto* name = new QLabel(SheetText("sBASE2"), this);
        name->setObjectName(QStringLiteral("lampName"));
        ButtonRow()->insertWidget(1, name);
        ButtonRow()->insertWidget(2, m_status);
        ButtonRow()->insertWidget(3, m_lamp);
    } else {
        m_lamp->SetCaption(SheetText("sBASE2"));
        ButtonRow()->insertWidget(1, m_lamp);
        ButtonRow()->insertWidget(2, m_status);
    }
    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("startupProgress"));
    m_progress->hide();
    // Placed relative to the status text because the row has two layouts. In both the text is at 2
    // and the progress goes to 3; with the lamp after the text, the lamp moves on to 4.
    ButtonRow()->insertWidget(ButtonRow()->indexOf(m_status) + 1, m_progress);
    GetButton(Button::Cancel)->setText(SheetText("sBASE3"));
    GetButton(Button::Help)->setText(SheetText("sBASE4"));
}

void MainSheet::OnInitDialog() {
    PropertySheet::OnInitDialog();
    QPushButton* ok = GetButton(Button::Ok);
    ok->setEnabled(false);
    ok->hide();
    GetButton(Button::Apply)->hide();
    GetButton(Button::Help)->show();
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    // At least the page area's design size, more where the pages ask for it.
    const QSize pages = Tabs()->sizeHint();
    // Only the shortfall is added to the sheet's own hint. If the tabs ask for 500 x 450, the
    // sheet grows by 140 in width and by 0 in height.
    kv::ui::FitSheetToPages(*this,
                            sizeHint() + QSize(std::max(0, kPageAreaWidth - pages.width()),
                                               std::max(0, kPageAreaHeight - pages.height())));
}

// Message boxes and the detached window read these when they open, so a change affects later ones
// only.
void MainSheet::SetProductNames(std::string productTitle, std::string detachedTrendTitle) {
    m_options.productTitle = std::move(productTitle);
    m_options.detachedTrendTitle = std::move(detachedTrendTitle);
}

void MainSheet::ShowStartupProgress(bool on) {
    m_progress->setText(on ? QString::fromUtf8(kStartupReadsText) : QString());
    m_progress->setVisible(on);
    // The reads that follow keep the UI thread: the row is painted now, not after them.
    if (on && isVisible()) {
        repaint();
    }
}

void MainSheet::AddRemainingPages() {
    if (m_remainingAdded) {
        return;
    }
    // Set before any page is added, so a repeated call, even one made while pages are being added,
    // adds nothing twice.
    m_remainingAdded = true;
    if (m_options.sharedTrendPage) {
        AddPage(m_trend);
    }
    for (kv::ui::PropertyPage* page : m_pages.RemainingPages()) {
        AddPage(page);
    }
}

void MainSheet::RebuildToolsMenu() {
    // Clearing deletes the actions the menu owns, so a page must not keep pointers to them from
    // one rebuild to the next.
    m_tools->clear();
    kv::ui::PropertyPage* active = GetActivePage();
    if (active == m_trend) {
        m_trend->BuildToolsMenu();
    } else {
        m_pages.BuildToolsMenu(active, *m_tools);
    }
}

void MainSheet::OnHelp() {
    const QWidget* window = QApplication::activeWindow();
    CQ2TrendDetached* detached = DetachedTrend();
    kv::ui::PropertyPage* active = GetActivePage();
    int topic = m_options.trendHelpTopic;
    // The trend topic stands when the detached window is the active one, whichever tab the sheet
    // shows, or when the trend page is the active tab. Otherwise the page names its topic, and 0
    // falls back to the general one.
    if ((detached == nullptr || window != detached) && active != m_trend) {
        topic = m_pages.HelpTopic(active);
        if (topic == 0) {
            topic = m_options.otherHelpTopic;
        }
    }
    ShowHelp(topic);
}

void MainSheet::ShowHelp(int context) {
    if (m_options.showHelp) {
        m_options.showHelp(context);
    }
}

void MainSheet::RemoveTrendPage() {
    RemovePage(m_trend);
}

void MainSheet::AttachTrendPage() {
    AddPage(m_trend);
}

void MainSheet::DetachTrend() {
    if (!m_options.sharedTrendPage) {
        if (m_options.detachTrend) {
            m_options.detachTrend();
        }
        return;
    }
    if (DetachTrendPage(*this, QString::fromStdString(m_options.detachedTrendTitle)) != nullptr) {
        RebuildToolsMenu();
    }
}

void MainSheet::RefreshPages() {
    // While a detached window exists, its page gets the new tag label instead of `m_trend`.
    CQ2TrendDetached* detached = DetachedTrend();
    (detached != nullptr ? detached->Page() : *m_trend).UpdateTagLabel();
    m_pages.RefreshPages();
}

void MainSheet::UpdateConfiguredData() {
    if (kv::platform::GetNotifier().MessageBox(kUpdateQuestion, m_options.productTitle,
                                               MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    const kv::ui::WaitCursor wait;
    m_pages.StopRefresh();
    // Kept before the update text replaces it, and after the refresh has stopped.
    const QString kept = m_status->text();
    m_status->setText(QString::fromUtf8(kUpdateText));
    m_lamp->SetUnlitColor(kv::ui::ColorFromColorRef(kUpdateUnlitColor));
    m_lamp->SetLitColor(kv::ui::ColorFromColorRef(kUpdateLitColor));
    // The status row and the refresh come back however the read ends.
    struct Restore {
        MainSheet& sheet;
        QString text;
        // Runs on a normal return and also when a page call below throws. Being declared after
        // `wait`, it is destroyed first, so the refresh is started again while the wait cursor is
        // still up.
        ~Restore() {
            sheet.m_status->setText(text);
            sheet.m_lamp->SetLit(false);
            sheet.m_pages.StartRefresh();
        }
    } restore{*this, kept};
    // The pages are refreshed only after the read, so that they show the new data; if the read
    // throws, both later steps are skipped.
    m_pages.ReadConfiguredData();
    RefreshPages();
    m_pages.AfterConfiguredData();
}

void MainSheet::ChangeMode() {
    if (m_options.changeMode) {
        m_options.changeMode();
    }
}

void MainSheet::OnCloseRequest(int code) {
    if (code == kAbortRequest) {
        OnAbortRequest();
        return;
    }
    // A failed connect closes at once: `confirmExit` is not asked and the trend points are not
    // cleared.
    if (code == kConnectFailed) {
        const kv::ui::WaitCursor wait;
        DestroyDetachedTrend();
        EndDialog(0);
        return;
    }
    // Any other code is treated as Exit, so `confirmExit` can still keep the sheet open.
    ExitSheet();
}

void MainSheet::OnAbortRequest() {
    // `isOffline`, `goOffline` and `offlineTitle` are called without a test, unlike the optional
    // callbacks; an empty one would throw std::bad_function_call.
    if (m_options.isOffline()) {
        return;
    }
    if (kv::platform::GetNotifier().MessageBox(m_options.abortQuestion, m_options.productTitle,
                                               MB_YESNO | MB_ICONQUESTION) == IDYES) {
        // The switch comes first, so the title is composed when the program is already offline.
        m_options.goOffline();
        setWindowTitle(QString::fromStdString(m_options.offlineTitle()));
        return;
    }
    if (!m_options.closeOnAbortDeclined) {
        return;
    }
    const kv::ui::WaitCursor wait;
    kv::platform::GetNotifier().MessageBox(m_options.closingText, m_options.productTitle, MB_OK);
    DestroyDetachedTrend();
    EndDialog(0);
}

void MainSheet::ExitSheet() {
    if (m_options.confirmExit && !m_options.confirmExit()) {
        return;
    }
    const kv::ui::WaitCursor wait;
    // Must precede the destruction of the detached window, which makes `m_trend` current: until
    // then the current page may be another one, whose points would be missed.
    if (CTrendPage* page = CurrentTrendPage()) {
        page->ClearAllPoints();
    }
    DestroyDetachedTrend();
    EndDialog(0);
}

void MainSheet::DestroyDetachedTrend() {
    if (CQ2TrendDetached* window = DetachedTrend()) {
        // Both registrations are changed before the delete, so code that runs during the window's
        // destruction no longer finds it. A second call, as from the destructor after an exit,
        // finds no window and does nothing.
        SetDetachedTrend(nullptr);
        SetCurrentTrendPage(m_trend);
        delete window;
    }
}

}  // namespace kv::appkit
