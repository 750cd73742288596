#pragma once
// The Monitor page of Orlent JVP2 (dialog 102): identity texts, the poll's read-outs, the
// device status with its lamp, the position scale with its setpoint drag, the model label, the
// positioner picture, the HART command console's box and the Setup Wizard button, over
// Jvp2MonitorModel, which does all the device work. The first initialisation queues the model's
// start, so the sheet has finished its own initialisation before the first mode display; timer 1
// runs the poll. UI thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "monitor/Jvp2MonitorModel.h"
#include "positioner/PositionerMonitorPage.h"
#include "sheet/Jvp2PageHooks.h"

class QLabel;

namespace kv::appkit {
class ConsoleBox;
}  // namespace kv::appkit

namespace kv::jvp2 {

class Jvp2Pages;

class Jvp2MonitorPage final : public kv::appkit::PositionerMonitorPage,
                              public Jvp2MonitorView,
                              public MonitorHooks {
    Q_OBJECT

public:
    Jvp2MonitorPage(Jvp2Pages& pages, Jvp2MonitorServices& services);
    ~Jvp2MonitorPage() override;

    Jvp2MonitorModel& Model() { return *m_model; }
    kv::appkit::ConsoleBox* Console() const { return m_console; }
    // Runs a command of the Tools menu or the context menu (Jvp2MonitorDisplay's ids).
    void OnCommand(int id);
    // The Tools menu's entries, for the sheet's menu bar and the context menu.
    void BuildToolsMenu(QMenu& menu);

    // MonitorHooks
    int DisplayState() const override { return m_model->DisplayState(); }
    bool OnManualMode() override;
    bool OnOperatingMode() override;
    bool OnSetupMode() override;
    void ShowIdentity() override;
    void SetManualSetpoint(float percent) override { m_model->SetManualSetpoint(percent); }

protected:
    // PositionerMonitorPage
    void AddValueRows(QFormLayout& form) override;

private:
    void RunCommand(int id);
    // Jvp2MonitorView
    void ShowModelText(const std::string& text) override;
    void ShowDevicePicture() override;
    void ShowIdentity(const Jvp2Identity& identity) override;
    void ShowPressureControls(bool shown) override;
    void SetUnitText(const std::string& text) override;
    void ShowReadouts(const Jvp2Readouts& readouts) override;
    void ShowModeLook(const Jvp2ModeLook& look) override;
    void AddRemainingPages() override;
    std::uintptr_t WindowToken() override;
    void PostSetupMode() override;
    void SetTimer(std::chrono::milliseconds period) override;
    void KillTimer() override;
    void AddTrendSample() override;
    void ApplyTrendPressureUnits() override;
    void ChangeTrendRightAxisUnit() override;
    Jvp2PageSet Pages() override;
    void EnterSetupMode() override;
    int LeaveSetupMode() override;
    int SaveChanges() override;
    void RefreshPages() override;
    void RunBackupNvm() override;

    Jvp2Pages& m_pages;
    std::unique_ptr<Jvp2MonitorModel> m_model;
    QLabel* m_pressureLabel;
    QLabel* m_unitText;
    kv::appkit::ConsoleBox* m_console;
};

}  // namespace kv::jvp2
