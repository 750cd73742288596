#pragma once
// The Monitor page of Orlent JVP (dialog 102): identity texts, live values, device status with
// its lamp, the position scale with its markers and draggable setpoint, the product label and
// picture, the Setup Wizard button and the HART command console's place, over Jvp1MonitorModel
// (start-up, polling, display) and Jvp1MonitorCommands (mode and device commands). The first
// initialisation queues the model's start, so that the sheet has finished its own before the
// first mode display; timer 1 runs the poll. UI thread only.

#include <memory>

#include "monitor/Jvp1MonitorCommands.h"
#include "monitor/Jvp1MonitorModel.h"
#include "positioner/PositionerMonitorPage.h"
#include "sheet/Jvp1PageHooks.h"

class QLabel;

namespace kv::appkit {
class ConsoleBox;
}

namespace kv::jvp {

class Jvp1Pages;

class Jvp1MonitorPage final : public kv::appkit::PositionerMonitorPage,
                              public Jvp1MonitorView,
                              public MonitorHooks {
    Q_OBJECT

public:
    explicit Jvp1MonitorPage(Jvp1Pages& pages);
    ~Jvp1MonitorPage() override;

    Jvp1MonitorModel& Model() { return *m_model; }
    Jvp1MonitorCommands& Commands() { return *m_commands; }
    // Runs a WM_COMMAND id of the menus, the posted mode commands or the page's buttons.
    void OnCommand(int id);
    // The Tools menu and the context menu: the same items, grayed by the displayed mode.
    void BuildMonitorMenu(QMenu& menu);
    kv::appkit::ConsoleBox* Console() const { return m_console; }

    // MonitorHooks
    int OnSetManualMode() override;
    void OnSetNormalMode() override;
    void OnSetConfigureMode() override;
    void OnSetCalibrateMode() override;
    void OnSetDiagnosticMode() override;
    int DisplayedMode() const override { return m_model->DisplayedMode(); }
    void ShowIdentity() override;

protected:
    void OnInitDialog() override;
    // PositionerMonitorPage
    void AddValueRows(QFormLayout& form) override;

private:
    void RefreshAfterConsoleWrite();
    void RunCommand(int id);
    // Jvp1MonitorView
    void ShowDevicePicture() override;
    void ShowIdentity(const Jvp1Identity& identity) override;
    void ShowMarkers(const Jvp1Marker (&markers)[3]) override;
    void ShowReadouts(const Jvp1Readouts& readouts) override;
    void SetUnitLabel(const std::string& label) override;
    void SetCaption(const std::string& caption) override;
    void ShowModeLook(const std::string& text, std::uint32_t colour) override;
    void SetScaleDrag(bool on) override;
    void CloseSheet() override;
    void PostCommand(int id) override;
    void SetTimer(int id, std::chrono::milliseconds period) override;
    void KillTimer(int id) override;
    Jvp1PageSet Pages() override;
    Jvp1SheetRoutines* Routines() override;
    void ActivateMonitor() override;

    Jvp1Pages& m_pages;
    std::unique_ptr<Jvp1MonitorModel> m_model;
    std::unique_ptr<Jvp1MonitorCommands> m_commands;
    QLabel* m_unitLabel;
    kv::appkit::ConsoleBox* m_console;
};

}  // namespace kv::jvp
