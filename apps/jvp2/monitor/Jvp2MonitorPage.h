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

#include "dialogs/CBitmapWnd.h"
#include "monitor/Jvp2MonitorModel.h"
#include "positioner/PositionerMonitorPage.h"
#include "sheet/Jvp2PageHooks.h"

class QFormLayout;
class QLabel;
class QMenu;

namespace kv::appkit {
class ConsoleBox;
}  // namespace kv::appkit

namespace kv::jvp2 {

class CDevicePictureDlg;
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
    void OnSetActive() override;
    void OnTimer(int id) override;
    void OnDestroy() override;
    // PositionerMonitorPage
    void AddValueRows(QFormLayout& form) override;
    void StartModel() override;
    void OnSetupWizardClicked() override;
    void OnScaleSetpoint(double value) override;
    void BuildPageMenu(QMenu& menu) override;

private:
    void RunCommand(int id);
    // Jvp2MonitorView
    void Pump() override;
    void SetWaitCursor(bool on) override;
    void ShowModelText(const std::string& text) override;
    void ShowDevicePicture() override;
    void CloseDevicePicture() override;
    void ShowIdentity(const Jvp2Identity& identity) override;
    void ShowPressureControls(bool shown) override;
    void SetUnitText(const std::string& text) override;
    void ShowReadouts(const Jvp2Readouts& readouts) override;
    void ClearReadouts() override;
    void ShowStatus(const std::string& text, bool moreStatus) override;
    void ShowModeLook(const Jvp2ModeLook& look) override;
    void EnableSetupWizard(bool enable) override;
    void AddRemainingPages() override;
    bool SheetReady() override;
    void EndSheet() override;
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
    CBitmapWnd m_picture;
    std::unique_ptr<CDevicePictureDlg> m_pictureWindow;
    kv::appkit::ConsoleBox* m_console;
};

}  // namespace kv::jvp2
