#pragma once
// The Maintenance page: the five device procedures (Master Reset, Self Test, Factory Reset,
// Disconnect device from network, Advertise to new device), each run in the procedure step
// dialog, Reset to Factory from the Tools and context menus, and the information fields the
// sheet refreshes. The decisions live in MaintenanceModel and ProcedureSteps; the page binds
// them to its controls. UI thread only.

#include <array>

#include "maintenance/ProcedureSteps.h"
#include "ui/PropertyPage.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace kv::pallas {

// Runs one procedure in the step dialog over `owner`'s window; `userData` reaches the
// procedures that take the page.
void RunMaintenanceProcedure(Procedure procedure, QWidget* owner, void* userData);

class MaintenancePage : public kv::ui::PropertyPage {
    Q_OBJECT

public:
    static constexpr int kIdMasterReset = 1355;
    static constexpr int kIdSelfTest = 1356;
    static constexpr int kIdFactoryReset = 1357;
    static constexpr int kIdDisconnect = 1358;
    static constexpr int kIdAdvertise = 1359;
    static constexpr int kIdSignal = 1078;
    static constexpr int kIdPressureUnits = 1167;

    explicit MaintenancePage(QWidget* parent = nullptr);

    // The sheet's switch: the controls follow `on` at user level 2 or more.
    void EnableControls(bool on);
    bool ControlsEnabled() const { return m_controlsEnabled; }
    void RefreshInfoFields();
    void ReadInfoFields();
    void BuildToolsMenu(QMenu& tools);
    void OnCommand(int id);
    void RunProcedure(Procedure procedure);

protected:
    void OnInitDialog() override;
    void OnSetActive() override;
    bool OnKillActive() override;
    void OnDestroy() override;
    void OnTimer(int id) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ShowSignal();

    bool m_controlsEnabled = false;
    std::array<QPushButton*, 5> m_procedures{};
    std::array<QLineEdit*, 5> m_info{};
    QLineEdit* m_signal;
    QLabel* m_pressureUnits;
};

}  // namespace kv::pallas
