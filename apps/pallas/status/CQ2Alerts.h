#pragma once
// The Alerts page: the adapter's alert list (a grid whose first column carries a tick box), the
// two global alert lamps and the Re Select, Select All and Clear Alerts buttons, over
// AlertsModel. While it is the active page, timer 1 runs the read cycle (5000 ms after
// activation, then 6000 ms after each cycle) and timer 3 (80 ms) lets "Clear Alerts" follow the
// ticks. UI thread only.

#include <memory>
#include <vector>

#include "status/AlertsModel.h"
#include "ui/PropertyPage.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace kv::ui {
class IndicatorLamp;
}

namespace kv::pallas {

inline constexpr int kAlertsReadTimer = 1;
inline constexpr int kAlertsButtonTimer = 3;
inline constexpr int kAlertsFirstReadMs = 5000;
inline constexpr int kAlertsReadPeriodMs = 6000;
inline constexpr int kAlertsButtonPeriodMs = 80;

class CQ2Alerts final : public kv::ui::PropertyPage, public AlertsView {
    Q_OBJECT

public:
    CQ2Alerts();
    ~CQ2Alerts() override;

    AlertsModel& Model() { return *m_model; }

protected:
    void OnInitDialog() override;
    void OnSetActive() override;
    bool OnKillActive() override;
    void OnDestroy() override;
    void OnTimer(int id) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void SetupAlertList();
    void SizeColumns();
    void StartTimers();
    void OnDeselectAll();
    void OnSelectAll();
    void OnItemChanged(int row, int column);
    // AlertsView
    void ShowGlobalStatus(bool occurred, bool active) override;
    void ShowRows(const std::vector<AlertRow>& rows) override;
    void EnableSelection(bool enable) override;
    void SetReadTimer(bool running) override;

    std::unique_ptr<AlertsModel> m_model;
    kv::ui::IndicatorLamp* m_occurredLamp;
    kv::ui::IndicatorLamp* m_activeLamp;
    QLabel* m_occurredLabel;
    QLabel* m_activeLabel;
    QTableWidget* m_list;
    QPushButton* m_reselect;
    QPushButton* m_selectAll;
    QPushButton* m_clear;
    bool m_filling = false;  // the grid is being filled: its item changes are not the user's
};

}  // namespace kv::pallas
