#pragma once
// The Overview page: the device's identity, live values and two status cells, over the
// OverviewModel that synchronises with the device and polls it. Its first initialisation
// queues the synchronisation; timer ticks run the refresh cycle. UI thread only.

#include <functional>
#include <memory>

#include "overview/FirstPage.h"
#include "overview/OverviewModel.h"
#include "overview/OverviewModes.h"
#include "overview/PallasConsole.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QLineEdit;
class QPushButton;

namespace kv::appkit {
class SheetHost;
}

namespace kv::ui {
class IndicatorLamp;
}

namespace kv::pallas {

// A label that paints its background as a vertical gradient from white to its colour, with the
// text centred in black.
class StatusCellLabel;

// The console's prompts as the program's input dialogs over `parent`.
ConsolePrompts ConsoleDialogPrompts(QWidget* parent);

class OverviewPage final : public kv::pallas::FirstPage<kv::pallas::OverviewView> {
    Q_OBJECT

public:
    // Commands no menu of the program sends; the page answers them when they come.
    static constexpr int kCmdGoNormal = kModeCmdGoNormal;
    static constexpr int kCmdGoSetup = kModeCmdGoSetup;
    static constexpr int kCmdCancelTransfer = kModeCmdCancelTransfer;
    static constexpr int kCmdFullOpen = kModeCmdFullOpen;
    static constexpr int kCmdFullClosed = kModeCmdFullClosed;
    static constexpr int kCmdSetToFailPosition = kModeCmdSetToFailPosition;
    static constexpr int kCmdAbout = 32830;
    static constexpr int kCmdBackupNvm = 32840;
    static constexpr int kCmdDebug = 1221;  // the hidden "Debug" button
    static constexpr int kCmdSubDevices = 1164;  // "Sub devices ...": the sub-device scan
    // The page's own About item (its system menu's command 16).
    static constexpr int kSysCmdAbout = 16;

    // `sheet` gives the sheet the page calls into once it is attached (null until then);
    // `readConfiguration` is the Configure page's read of the device's configuration.
    OverviewPage(std::function<kv::appkit::SheetHost*()> sheet,
                 std::function<void()> readConfiguration);
    ~OverviewPage() override;

    OverviewModel& Model() { return *m_model; }
    // The mode routines the sheet's mode change and the set-up runner call.
    OverviewModes& Modes() { return *m_modes; }
    // What the "Setup Wizard" button runs (the sheet connects the wizard and its runner).
    void SetSetupWizardCommand(std::function<void()> run) { m_runSetupWizard = std::move(run); }
    void StopRefreshTimer();
    void StartRefreshTimer();
    void ShowDeviceInfo() override;
    void OnSendCmd() override;
    // A system command: the About dialog for kSysCmdAbout (low four bits masked off); false
    // for every other command, which the window handles as usual.
    bool OnSysCommand(int command);
    // The sheet's setup-mode guards that the mode routines call; without them nothing is
    // pending on leaving setup mode and there are no page controls to switch.
    void SetSheetModeRoutines(std::function<int()> leaveSetupMode,
                              std::function<int()> disablePageControls,
                              std::function<void()> readWriteProtect);

protected:
    void OnInitDialog() override;
    void OnTimer(int id) override;
    void OnDestroy() override;

private:
    void Synchronize();
    void SaveDeviceData();
    // The context menu and the page's commands (OverviewMenu's ids).
    void BuildContextMenu(QMenu& menu) override;
    void RunCommand(int id) override;
    ModeHooks ModeRoutineHooks();
    // OverviewView
    void SetLamp(bool lit) override;
    void SetLampColours(std::uint32_t unlit, std::uint32_t lit) override;
    void SetLampUnlitColour(std::uint32_t unlit) override;
    void SetStatusText(const std::string& text) override;
    void ShowStatusCells(const StatusCell& device, const StatusCell& wireless) override;
    void ShowLiveValues(const LiveValues& values) override;
    void ClearLiveValues() override;
    void SetRefreshTimer(bool running) override;

    std::unique_ptr<OverviewModel> m_model;
    DeviceObjectModes m_modeDevice;
    std::unique_ptr<OverviewModes> m_modes;
    QLineEdit* m_longTag;
    QLineEdit* m_signal;
    QLineEdit* m_pv;
    QLineEdit* m_sv;
    QLineEdit* m_tv;
    QLabel* m_pvLabel;
    QLabel* m_temperatureLabel;
    QPlainTextEdit* m_statusText;
    kv::ui::IndicatorLamp* m_moreStatus;
    StatusCellLabel* m_deviceCell;
    StatusCellLabel* m_wirelessCell;
    QLabel* m_deviceName;
    std::function<void()> m_runSetupWizard;
    QPushButton* m_debug;
    QPushButton* m_subDevices;
    // The sheet's routines the mode routines call (empty until the sheet sets them).
    std::function<int()> m_leaveSetupMode;
    std::function<int()> m_disablePageControls;
    std::function<void()> m_readWriteProtect;
};

}  // namespace kv::pallas
