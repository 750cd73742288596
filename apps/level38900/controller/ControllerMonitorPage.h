#pragma once
// The Controller Monitor page of Orlent 38900 (dialog 136), first page of the controller page
// set: the level gauge with the setpoint pointer and its edits, the output gauge with the output
// pointer and its edit, the alarm lamps, the AUTO and MANUAL buttons, the PID group, the tag,
// the device status, the HART console and the device data commands. Its worker polls 3, 249 and
// 2 every 3000 ms from its set-up until its window goes. The page shows what
// ControllerMonitorModel gives it and passes the sheet's part to the sheet's host. UI thread
// only, apart from the worker's pass.

#include <QString>
#include <array>
#include <functional>
#include <map>

#include "controller/ControllerMonitorModel.h"
#include "controls/WaitCursorCount.h"
#include "datafile/LevelDataFile.h"
#include "dialogs/LevelControllerWrites.h"
#include "monitor/LevelMonitorModel.h"
#include "sheet/LevelDataFileLink.h"
#include "sheet/LevelPageHooks.h"
#include "ui/PropertyPage.h"
#include "workers/ui/CHartCmdWorkerUi.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace kv::ui {
class IndicatorLamp;
class LabelControl;
class LinearGauge;
}  // namespace kv::ui

namespace kv::level38900 {

class CRangeEdit;
class LevelConsoleBox;

// What the page needs of the program besides the sheet's part of the monitor host.
struct ControllerMonitorLinks {
    // The sheet's password prompt for a mode change; 0 when cancelled.
    std::function<int()> askDevicePassword;
    // The transmitter's configuration read (Update Configured Data).
    std::function<void()> readAllConfiguration;
};

class ControllerMonitorPage : public kv::ui::PropertyPage,
                              public CHartCmdWorkerUi<ControllerMonitorPage>,
                              public ControllerMonitorHost,
                              public LevelPageMenu,
                              public LevelControllerPages,
                              public ControllerSetupModeHooks,
                              public ControllerAlarmRefreshHooks,
                              public ControllerConsoleHooks,
                              public ControllerPidTextHooks {
    Q_OBJECT

public:
    ControllerMonitorPage(LevelMonitorHost& sheet, ControllerMonitorLinks links,
                          QWidget* parent = nullptr);
    ~ControllerMonitorPage() override;

    ControllerMonitorModel& Model() { return m_model; }
    LevelDataFile& DataFile() { return m_dataFile; }

    void OnHartCmdDone(std::uintptr_t wParam, std::intptr_t lParam) override;
    void BuildPageMenu(QMenu& tools) override;

    // ControllerMonitorHost
    bool SheetReady() override { return m_sheet.SheetReady(); }
    void SetWaitCursor(bool on) override { m_waitCursors.Set(on); }
    void ShowModeDisplay(const std::string& text, std::uint32_t colour, bool lampOff) override {
        m_sheet.ShowModeDisplay(text, colour, lampOff);
    }
    void ShowView(const ControllerMonitorView& view) override;
    void SetEditText(ControllerEdit edit, const std::string& text) override;
    std::string EditText(ControllerEdit edit) const override;
    void FocusEdit(ControllerEdit edit) override;
    void SetTimer(int id, std::chrono::milliseconds delay) override;
    void KillTimer(int id) override;
    void AddTrendSamples() override { m_sheet.AddTrendSamples(); }
    void DeviceLeftSetup() override;
    void DeviceInFailsafe() override { m_sheet.DeviceInFailsafe(); }
    void EnterSetupMode() override { m_sheet.EnterSetupMode(false); }
    bool LeaveSetupMode() override { return m_sheet.LeaveSetupMode(); }
    int AskDevicePassword() override;
    void RefreshControllerSetup() override { m_sheet.RefreshControllerSetup(); }
    void RefreshTrendModeButtons() override;
    bool RestoreRunning() const override { return m_dataFile.Busy(); }

    // LevelControllerPages (the trend page's controller dialogs)
    void ShowControllerValues() override;
    void CancelPid() override { m_model.OnCancelPid(); }
    void ShowPidTexts() override {}
    void MarkOutputFirstShow() override { m_model.MarkOutputFirstShow(); }
    // ControllerSetupModeHooks: the setpoint again after a change to normal mode.
    void ShowDeviceValues() override { ShowControllerValues(); }
    // ControllerAlarmRefreshHooks
    void ShowAlarmIndicators() override;
    // ControllerConsoleHooks
    void OnCancelPid() override { m_model.OnCancelPid(); }
    // ControllerPidTextHooks
    std::array<std::string, 5> PidEditTexts() const override { return m_model.PidTexts(); }
    void TakePidEditTexts(const std::array<std::string, 5>& texts) override {
        m_model.TakePidTexts(texts);
    }

    // For the window tests.
    kv::ui::LinearGauge& LevelGauge() const { return *m_levelGauge; }
    kv::ui::LinearGauge& OutputGauge() const { return *m_outputGauge; }
    QLineEdit& Edit(ControllerEdit edit) const;
    QPushButton& AutoButton() const { return *m_autoButton; }
    QPushButton& ManualButton() const { return *m_manualButton; }
    QPushButton& ApplyPidButton() const { return *m_applyPid; }
    QPushButton& CancelPidButton() const { return *m_cancelPid; }
    kv::ui::IndicatorLamp& LowAlarmLamp() const { return *m_lowLamp; }
    kv::ui::IndicatorLamp& HighAlarmLamp() const { return *m_highLamp; }
    LevelConsoleBox& Console() const { return *m_console; }

protected:
    void OnInitDialog() override;
    void OnSetActive() override;
    bool OnKillActive() override;
    void OnDestroy() override;
    void OnTimer(int id) override;
    bool OnEnterKey() override;
    void OnHelp() override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildLayout();
    QWidget* BuildGauges();
    QWidget* BuildValues();
    QWidget* BuildPidGroup();
    QWidget* BuildAlarms();
    void PlaceEdits();
    void ConnectEntry(ControllerEdit edit, void (ControllerMonitorModel::*check)());
    void Guard(const char* where, const std::function<void()>& body);

    LevelMonitorHost& m_sheet;
    ControllerMonitorLinks m_links;
    ControllerMonitorModel m_model{*this};
    LevelDataFileLink m_dataFileLink;
    LevelDataFile m_dataFile;
    std::map<ControllerEdit, CRangeEdit*> m_edits;
    ControllerMonitorView m_shown;
    kv::ui::LinearGauge* m_levelGauge = nullptr;
    kv::ui::LinearGauge* m_outputGauge = nullptr;
    QWidget* m_gaugeArea = nullptr;
    QPushButton* m_autoButton = nullptr;
    QPushButton* m_manualButton = nullptr;
    QPushButton* m_applyPid = nullptr;
    QPushButton* m_cancelPid = nullptr;
    kv::ui::IndicatorLamp* m_lowLamp = nullptr;
    kv::ui::IndicatorLamp* m_highLamp = nullptr;
    std::array<QLabel*, 2> m_alarmTypes{};
    std::array<QLabel*, 3> m_pvUnitsParen{};
    QLabel* m_pvUnits = nullptr;
    QLabel* m_setpointUnits = nullptr;
    // Tag, Position, Signal, Signal Percent.
    std::array<QLineEdit*, 4> m_fields{};
    QPlainTextEdit* m_status = nullptr;
    kv::ui::IndicatorLamp* m_statusLamp = nullptr;
    kv::ui::LabelControl* m_badge = nullptr;
    LevelConsoleBox* m_console = nullptr;
    WaitCursorCount m_waitCursors;
    // The model sets an edit's text: its change is not the user's.
    bool m_settingText = false;
    // The text the model last showed in each edit: leaving an edit that still shows it is no
    // entry, and runs no check.
    std::map<ControllerEdit, QString> m_shownText;
};

}  // namespace kv::level38900
