#pragma once
// The Check page: raw and scaled readings every 4 seconds (timer 7, 1 second after a busy
// server), Set I/P and UnSet I/P with their lamp, Full Open and Full Closed from the Tools and
// context menus, and two hidden counters bound through the value exchange. Orlent Pallas's
// sheet builds it and calls its routines but never shows it as a tab; a program that shows it
// may derive from it (OnInitDialog is virtual through the page base). UI thread only.

#include <array>

#include "dialogs/HartValueExchange.h"
#include "maintenance/CheckModel.h"
#include "ui/PropertyPage.h"

class QLabel;
class QLineEdit;
class QMenu;

namespace kv::ui {
class IndicatorLamp;
}

namespace kv::pallas {

class CheckPage : public kv::ui::PropertyPage {
    Q_OBJECT

public:
    static constexpr int kIdSetIP = 1100;
    static constexpr int kIdLamp = 1102;
    static constexpr int kIdPressureUnits = 1167;

    explicit CheckPage(QWidget* parent = nullptr);

    void EnableControls(bool on);
    bool ControlsEnabled() const { return m_controlsEnabled; }
    void UnsetIPIfSet();
    void ReadInfoFields();
    void BuildToolsMenu(QMenu& tools);
    void OnCommand(int id);
    CheckModel& Model() { return m_model; }

protected:
    void OnInitDialog() override;
    void OnSetActive() override;
    bool OnKillActive() override;
    void OnDestroy() override;
    void OnTimer(int id) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ShowReadings(const CheckReadings& readings);
    void ShowPressureUnits();
    void ExchangeCounters(kv::appkit::ExchangeDirection direction);
    void OnSetIP();
    void OnUnSetIP();
    void ShowIPSet();

    CheckModel m_model;
    kv::appkit::HartExchangeContext m_exchange;
    bool m_controlsEnabled = false;
    std::array<QLineEdit*, 5> m_info{};
    std::array<QLineEdit*, 14> m_readings{};
    std::array<QLineEdit*, 2> m_counters{};
    QLineEdit* m_setIP;
    kv::ui::IndicatorLamp* m_lamp;
    QLabel* m_pressureUnits;
};

}  // namespace kv::pallas
