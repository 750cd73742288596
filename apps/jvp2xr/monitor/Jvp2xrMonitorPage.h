#pragma once
// The Monitor page of Orlent JVP II XR: identity texts, live values, device status, the
// position scale with its slider, the product label and picture, over Jvp2xrMonitorModel, which
// does all the device work. The first initialisation queues the model's start, so the sheet has
// finished its own initialisation before the first mode display; timer 1 runs the poll. UI
// thread only.

#include <memory>

#include "monitor/Jvp2xrMonitorCommands.h"
#include "monitor/Jvp2xrMonitorMenu.h"
#include "monitor/Jvp2xrMonitorModel.h"
#include "positioner/PositionerMonitorPage.h"
#include "sheet/Jvp2xrPageHooks.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kv::jvp2xr {

class Jvp2xrPages;

class Jvp2xrMonitorPage final : public kv::appkit::PositionerMonitorPage,
                                public Jvp2xrMonitorView,
                                public MonitorHooks {
    Q_OBJECT

public:
    explicit Jvp2xrMonitorPage(Jvp2xrPages& pages);
    ~Jvp2xrMonitorPage() override;

    Jvp2xrMonitorModel& Model() { return *m_model; }
    Jvp2xrMonitorCommands& Commands() { return *m_commands; }
    // "Send Cmd": the console's selected line.
    void OnSendCmd();
    QComboBox* ConsoleLines() const { return m_consoleLines; }
    QPlainTextEdit* ConsoleOutput() const { return m_consoleOutput; }
    // Runs a command of the pop-up or the menu bar (Jvp2xrMonitorMenu's ids).
    void OnCommand(int id);
    // The Monitor pop-up, for the page's right click (`menuBar` false) or the menu bar.
    void BuildMonitorMenu(QMenu& menu, bool menuBar);
    // MonitorHooks
    bool InBumplessTransfer() const override;
    void OnManualMode() override;
    void OnNormalMode() override;
    void OnSetupMode() override;
    void ShowDeviceIdentity() override;
    void SetManualSetpoint(float percent) override;
    int DisplayCode() const override { return m_model->DisplayMode(); }

protected:
    void OnInitDialog() override;
    // PositionerMonitorPage
    void AddIdentityRows(QFormLayout& form) override;
    void AddValueRows(QFormLayout& form) override;

private:
    QWidget* ConsoleBox();
    void RunCommand(int id);
    // Jvp2xrMonitorView
    void ShowProductName(const std::string& name) override;
    void ApplyFirmwareLayout(bool longTag, bool extraPressures) override;
    void ShowDevicePicture(int bitmapId) override;
    void ShowIdentity(const MonitorIdentity& identity) override;
    void ShowReadouts(const MonitorReadouts& readouts, float setpointPercent) override;
    void SetUnitLabel(const std::string& label) override;
    void ShowMode(const MonitorModeLook& look) override;
    void AddRemainingPages() override;
    std::uintptr_t WindowToken() override;
    void SetTimer(int id, std::chrono::milliseconds period) override;
    void KillTimer(int id) override;
    void AddTrendSample() override;
    Jvp2xrPageSet Pages() override;
    void UpdatePagesForMode() override;
    int SaveChanges() override;
    int SaveChangesForDataFile() override;
    void RefreshPages() override;

    Jvp2xrPages& m_pages;
    std::unique_ptr<Jvp2xrMonitorModel> m_model;
    std::unique_ptr<Jvp2xrMonitorCommands> m_commands;
    QLineEdit* m_longTag;
    QLabel* m_longTagLabel;
    QLineEdit* m_pressure2;
    QLabel* m_pressure2Label;
    QLineEdit* m_supply;
    QLabel* m_supplyLabel;
    QLabel* m_unitLabel;
    QPushButton* m_debug;
    QComboBox* m_consoleLines;
    QPushButton* m_sendCmd;
    QPlainTextEdit* m_consoleOutput;
};

}  // namespace kv::jvp2xr
