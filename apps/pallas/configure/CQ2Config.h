#pragma once
// The "Configure" page: a tab row over the adapter's eight settings panels and the button row
// "Read", "Apply Auto Burst" (burst tab only), "Apply" and "Apply All", over ConfigureModel.
// Panels report a change with ReportChange, a queued call whose only meaning is "modified or
// not"; it marks whichever tab is visible when it arrives. UI thread only.

#include <functional>

#include "configure/ConfigureModel.h"
#include "configure/LegacyFields.h"
#include "ui/PropertyPage.h"

class QMenu;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QWidget;

namespace kv::pallas {

class CAutoBurstPanel;
class CEventNotificationPanel;
class ConfigurePanel;

class CQ2Config final : public kv::ui::PropertyPage {
    Q_OBJECT

public:
    // `frame` gives the long operation's frame once the sheet is there (on first activation).
    explicit CQ2Config(std::function<ConfigureFrame()> frame);
    ~CQ2Config() override;

    ConfigureModel& Model() { return m_model; }
    // The positioner fields this program's page hides; the sheet's setup-mode guards use them.
    LegacyFields& Legacy() { return m_legacy; }
    // The panel widget of `tab` (a plain placeholder for the tabs not built yet).
    QWidget* PanelWidget(int tab) const;
    // Puts `panel` (a QWidget that implements ConfigurePanel) on `tab`; the page owns it.
    void SetPanel(int tab, QWidget* widget, ConfigurePanel* panel);

    // A panel's change report (queued): `modified` marks or clears the visible tab.
    void ReportChange(bool modified);
    void ReadConfigurationData();
    void RefreshAllPanels();
    void RefreshCurrentTab();
    void WriteBurstSettings();
    void BuildToolsMenu(QMenu& tools);
    // The help topic of the current tab.
    int HelpTopic() const;

    // The button row, for the window tests.
    QPushButton* ReadButton() const { return m_read; }
    QPushButton* AutoBurstButton() const { return m_autoBurst; }
    QPushButton* ApplyButton() const { return m_apply; }
    QPushButton* ApplyAllButton() const { return m_applyAll; }
    QTabBar* Tabs() const { return m_tabs; }
    CAutoBurstPanel* BurstPanel() const { return m_burst; }
    CEventNotificationPanel* EventPanel() const { return m_events; }

protected:
    void OnInitDialog() override;
    void OnSetActive() override;
    bool OnKillActive() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Render();
    void ApplyPendingChange(bool modified);

    std::function<ConfigureFrame()> m_frameSource;
    ConfigureModel m_model;
    LegacyFields m_legacy{false};
    QTabBar* m_tabs;
    QStackedWidget* m_stack;
    QWidget* m_readSlot;  // holds "Read"'s own place while it sits next to "Apply"
    QPushButton* m_read;
    QPushButton* m_autoBurst;
    QPushButton* m_apply;
    QPushButton* m_applyAll;
    CAutoBurstPanel* m_burst = nullptr;
    CEventNotificationPanel* m_events = nullptr;
    bool m_active = false;
    bool m_rendering = false;
};

// The restore's burst write: the burst panel of the program's Configure page writes the burst
// settings table; nothing while there is no such page.
void WriteConfigurePageBurstSettings();
// The program's Configure page shows the device variables again (RefreshAllPanels), as after a
// restore; nothing without the page.
void RefreshConfigurePagePanels();

}  // namespace kv::pallas
