/*
 * Builds the Configure page and keeps its widgets in step with ConfigureModel, which holds the
 * current tab, the modified flags and the button states. A click, tab change or panel report calls
 * the model first and then Render, which copies the model's state back to the tab bar, stack and
 * buttons. Panels report through a queued call, so their changes arrive from the event loop and
 * not inside the panel's own signal. OnInitDialog has to hand out the frame before the panels
 * initialise. Two free functions reach the page through one shared pointer and do nothing while it
 * is null.
 */
#include "configure/CQ2Config.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <utility>

#include "configure/CAdapterInfoPanel.h"
#include "configure/CAutoBurstPanel.h"
#include "configure/CEventNotificationPanel.h"
#include "configure/CIOSystemPanel.h"
#include "configure/CLoopCurrentPanel.h"
#include "configure/CPowerPanel.h"
#include "configure/CTimePanel.h"
#include "configure/CWirelessPanel.h"
#include "configure/ConfigurePanel.h"
#include "configure/PallasIOConfigure.h"
#include "startup/PallasState.h"
#include "status/StatusPageMenu.h"
#include "ui/ExceptionBoundary.h"
#include "ui/PropertySheet.h"

namespace kv::pallas {

namespace {

// The program's one Configure page, for the restore's burst write.
QPointer<CQ2Config>& ConfigurePage() {
    // A QPointer turns null by itself when the page is destroyed, so the callers' null check also
    // covers a page that has already gone.
    static QPointer<CQ2Config> page;
    return page;
}

}  // namespace

void WriteConfigurePageBurstSettings() {
    if (CQ2Config* page = ConfigurePage(); page != nullptr) {
        page->WriteBurstSettings();
    }
}

void RefreshConfigurePagePanels() {
    if (CQ2Config* page = ConfigurePage(); page != nullptr) {
        page->RefreshAllPanels();
    }
}

CQ2Config::CQ2Config(std::function<ConfigureFrame()> frame)
    : kv::ui::PropertyPage(QStringLiteral("Configure")),
      m_frameSource(std::move(frame)),
      m_tabs(new QTabBar(this)),
      m_stack(new QStackedWidget(this)),
      m_readSlot(new QWidget(this)),
      m_read(new QPushButton(QStringLiteral("Read"), this)),
      m_autoBurst(new QPushButton(QStringLiteral("Apply Auto Burst"), this)),
      m_apply(new QPushButton(QStringLiteral("Apply"), this)),
      m_applyAll(new QPushButton(QStringLiteral("Apply All"), this)) {
    setObjectName(QStringLiteral("configurePage"));
    m_tabs->setObjectName(QStringLiteral("configureTabs"));
    m_read->setObjectName(QStringLiteral("configureRead"));
    m_autoBurst->setObjectName(QStringLiteral("configureApplyAutoBurst"));
    m_apply->setObjectName(QStringLiteral("configureApply"));
    m_applyAll->setObjectName(QStringLiteral("configureApplyAll"));
    // One placeholder goes into the stack for each caption, so a stack index equals its tab index
    // from the start. SetPanel relies on that when it replaces a widget by tab number.
    for (const char* caption : kConfigureTabCaptions) {
        m_tabs->addTab(QString::fromUtf8(caption));
        auto* placeholder = new QWidget(m_stack);
        m_stack->addWidget(placeholder);
    }
    m_tabs->setExpanding(false);
    for (QPushButton* button : {m_read, m_autoBurst, m_apply, m_applyAll}) {
        button->setMinimumWidth(110);
    }
    // The slot is as wide as "Read", at least 110: a hint 80 wide gives 110, one 130 wide stays
    // 130. It stands in for the hidden "Apply Auto Burst", so the row keeps its number of places.
    m_readSlot->setFixedSize(m_read->sizeHint().expandedTo(QSize(110, 0)));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_readSlot);
    row->addWidget(m_read);
    row->addWidget(m_autoBurst);
    row->addWidget(m_apply);
    row->addWidget(m_applyAll);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_stack, 1);
    layout->addLayout(row);

    // Set before the model is used: Initialise and SelectTab call onShowTab without checking that
    // it is filled, and an empty std::function throws when called.
    m_model.onShowTab = [this](int tab) { m_stack->setCurrentIndex(tab); };
    ConnectIOConfigure(m_legacy, this);
    connect(m_tabs, &QTabBar::currentChanged, this,
            kv::ui::Guarded("Configure tab", [this](int tab) {
                // Render also moves the tab bar, which emits currentChanged. Without this test a
                // model-driven tab change would run SelectTab a second time and check the panel's
                // entries again.
                if (!m_rendering) {
                    m_model.SelectTab(tab);
                    Render();
                }
            }));
    connect(m_apply, &QPushButton::clicked, this, kv::ui::Guarded("Apply", [this] {
                m_model.ApplyPanel();
                Render();
            }));
    connect(m_autoBurst, &QPushButton::clicked, this, kv::ui::Guarded("Apply Auto Burst", [this] {
                m_model.ApplyAutoBurst();
                Render();
            }));
    connect(m_applyAll, &QPushButton::clicked, this, kv::ui::Guarded("Apply All", [this] {
                m_model.ApplyAll();
                Render();
            }));
    connect(m_read, &QPushButton::clicked, this, kv::ui::Guarded("Read", [this] {
                // Disabled directly, because the model's own readEnabled flag reaches the button
                // only at the next Render, and by then Read has set it to true again.
                m_read->setEnabled(false);
                m_model.Read();
                Render();
            }));
    const auto report = [this](bool modified) { ReportChange(modified); };
    auto* power = new CPowerPanel(report, m_stack);
    // The same object is passed twice, as the widget for the stack and as the ConfigurePanel for
    // the model, since the two base classes are unrelated.
    SetPanel(kTabPower, power, power);
    auto* wireless = new CWirelessPanel(report, m_stack);
    SetPanel(kTabWireless, wireless, wireless);
    auto* wired = new CIOSystemPanel(report, m_stack);
    SetPanel(kTabWired, wired, wired);
    auto* loopCurrent = new CLoopCurrentPanel(report, m_stack);
    SetPanel(kTabLoopCurrent, loopCurrent, loopCurrent);
    m_burst = new CAutoBurstPanel(report, m_stack);
    SetPanel(kTabBurst, m_burst, m_burst);
    m_events = new CEventNotificationPanel(report, m_stack);
    SetPanel(kTabEvents, m_events, m_events);
    auto* adapterInfo = new CAdapterInfoPanel(report, m_stack);
    SetPanel(kTabAdapterInfo, adapterInfo, adapterInfo);
    adapterInfo->Model().onTagWritten = [this](const std::string& tag) {
        // The page can exist outside a sheet, and then there is no title to update.
        if (GetSheet() != nullptr) {
            GetSheet()->setWindowTitle(QString::fromStdString(Shell().sheetTitle + tag));
        }
    };
    auto* time = new CTimePanel(m_stack);
    SetPanel(kTabTime, time, time);
    // The page built last is the one that the free functions above reach.
    ConfigurePage() = this;
    Render();
}

CQ2Config::~CQ2Config() = default;

QWidget* CQ2Config::PanelWidget(int tab) const {
    return m_stack->widget(tab);
}

// Inserting first pushes the old widget one place up, and removing it moves the later ones back.
// For tab 3 the new widget takes 3, the old one goes to 4 and is removed, and the former 4 is at 4
// again. removeWidget does not delete, hence the explicit delete. The model gets a plain pointer;
// the stack owns the widget.
void CQ2Config::SetPanel(int tab, QWidget* widget, ConfigurePanel* panel) {
    QWidget* old = m_stack->widget(tab);
    m_stack->insertWidget(tab, widget);
    m_stack->removeWidget(old);
    delete old;
    m_model.SetPanel(tab, panel);
}

// Returns at once; the change is applied when the event loop gets to it. With the page as context
// object, Qt drops a call still waiting when the page is destroyed.
void CQ2Config::ReportChange(bool modified) {
    QMetaObject::invokeMethod(
        this, [this, modified] { ApplyPendingChange(modified); }, Qt::QueuedConnection);
}

void CQ2Config::ApplyPendingChange(bool modified) {
    // This runs straight from the event loop, outside the guarded button handlers, so it needs a
    // guard of its own.
    kv::ui::RunGuarded("Configure change", [&] {
        m_model.OnPanelModified(modified);
        Render();
    });
}

// Copies the model's state to the widgets and changes nothing in the model. The stack is set here
// directly because the tab bar's signal is ignored while m_rendering is set.
void CQ2Config::Render() {
    const ConfigureButtons& b = m_model.Buttons();
    m_rendering = true;
    m_tabs->setCurrentIndex(m_model.CurrentTab());
    m_stack->setCurrentIndex(m_model.CurrentTab());
    m_rendering = false;
    m_apply->setText(QString::fromStdString(b.applyText));
    m_autoBurst->setVisible(b.autoBurstShown);
    m_readSlot->setVisible(!b.readAtOwnPlace);
    m_apply->setEnabled(b.applyEnabled);
    m_applyAll->setEnabled(b.applyAllEnabled);
    m_autoBurst->setEnabled(b.autoBurstEnabled);
    m_read->setEnabled(b.readEnabled);
}

// The frame is fetched here and not in the constructor because it exists only once the sheet does.
// The burst and event models get it too, before any InitPanel runs. Initialise then selects the
// Power tab and clears the modified flags.
void CQ2Config::OnInitDialog() {
    m_legacy.SetInitialised(true);
    if (m_frameSource) {
        m_model.SetFrame(m_frameSource());
        m_burst->Model().SetFrame(m_model.Frame());
        m_events->Model().SetFrame(m_model.Frame());
    }
    for (int tab = 0; tab < kConfigureTabs; ++tab) {
        if (ConfigurePanel* panel = m_model.Panel(tab); panel != nullptr) {
            panel->InitPanel();
        }
    }
    m_model.Initialise();
    Render();
}

void CQ2Config::OnSetActive() {
    m_active = true;
    // Selecting the current tab again recomputes its button states. SelectTab starts by hiding the
    // current panel, so the Power, Wireless and Wired tabs also check their entries here.
    m_model.SelectTab(m_model.CurrentTab());
    Render();
}

// A bad panel entry does not keep the user on the page, since HideCurrentPanel drops the result of
// its check. Only the legacy fields can refuse, and only while setup is enabled.
bool CQ2Config::OnKillActive() {
    m_active = false;
    m_model.HideCurrentPanel();
    return !m_legacy.SetupEnabled() || m_legacy.ValidateEntries();
}

void CQ2Config::ReadConfigurationData() {
    // The qualification is needed: inside the class the plain name finds this method, which takes
    // no argument.
    kv::pallas::ReadConfigurationData(m_model.Frame());
    // The burst messages too: the Burst Settings tab shows them and a data file keeps them, so
    // neither may hold anything but what the adapter has.
    if (m_burst != nullptr) {
        m_burst->Model().ReadMessagesFromAdapter();
    }
}

void CQ2Config::RefreshAllPanels() {
    // The panels are refreshed in either case, but the modified flags and Apply buttons are reset
    // only if the page has a window.
    m_model.RefreshAllPanels(HasWindow());
    Render();
}

void CQ2Config::RefreshCurrentTab() {
    // The model does nothing if the page is not active or the events tab is showing.
    m_model.RefreshCurrentTab(m_active);
    Render();
}

void CQ2Config::WriteBurstSettings() {
    if (ConfigurePanel* burst = m_model.Panel(kTabBurst); burst != nullptr) {
        burst->WriteBurstSettings();
    }
}

void CQ2Config::BuildToolsMenu(QMenu& tools) {
    BuildStatusPageToolsMenu(tools, *this);
}

int CQ2Config::HelpTopic() const {
    return kConfigureTabHelp[m_model.CurrentTab()];
}

void CQ2Config::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    BuildStatusPageToolsMenu(menu, *this);
    // The right-click menu holds Detach Trend and Help only.
    const QList<QAction*> actions = menu.actions();
    // The list is a copy taken before the removal, so 0 and 1 still name the first two entries
    // while the menu shrinks. The size test covers a shorter menu.
    for (int i = 0; i < 2 && i < actions.size(); ++i) {
        menu.removeAction(actions[i]);
    }
    menu.exec(event->globalPos());
}

}  // namespace kv::pallas
