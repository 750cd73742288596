#pragma once
// The "Burst Settings" tab: the adapter's automatic burst settings on top and one message panel
// per burst message below, in a vertically scrolling area (half a panel per line, a panel per
// page, the "Auto Burst" row moving with the messages), over BurstModel. All device traffic of
// the tab runs here. UI thread only.

#include <functional>
#include <vector>

#include <QWidget>

#include "configure/BurstModel.h"
#include "configure/ConfigurePanel.h"

class QComboBox;
class QScrollBar;
class QWheelEvent;

namespace kv::pallas {

class CBurstMessagePanel;

class CAutoBurstPanel final : public QWidget, public ConfigurePanel {
    Q_OBJECT

public:
    explicit CAutoBurstPanel(std::function<void(bool)> reportChange, QWidget* parent = nullptr);

    BurstModel& Model() { return m_model; }
    void InitPanel() override;
    void UpdateFromDevice(bool read) override;
    // "Apply Burst Msg" and the burst part of "Apply All".
    bool ApplyToDevice() override;
    bool ApplyAutoBurst() override;
    void WriteBurstSettings() override;

    // The scroll step by a scroll-bar code; a wheel turn as its line steps.
    void ScrollMessages(BurstScroll code, int thumb);
    int ScrollPosition() const { return m_position; }
    int PanelHeight() const { return m_panelHeight; }
    const std::vector<CBurstMessagePanel*>& MessagePanels() const { return m_panels; }
    QScrollBar* ScrollBar() const { return m_scrollBar; }

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateMessagePanels();
    void ShowMessages();
    void OnSettingsChanged();
    void Place();

    BurstModel m_model;
    std::function<void(bool)> m_reportChange;
    QWidget* m_viewport;
    QWidget* m_content;
    QComboBox* m_rate;
    QComboBox* m_type;
    QScrollBar* m_scrollBar;
    std::vector<CBurstMessagePanel*> m_panels;
    int m_panelHeight = 0;
    int m_position = 0;
    bool m_showing = false;
};

}  // namespace kv::pallas
