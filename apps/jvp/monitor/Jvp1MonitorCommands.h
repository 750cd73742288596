#pragma once
// The commands of Orlent JVP's Monitor page that act on the positioner as a whole: the five mode
// changes (each confirmed by up to 20 reads of the mode), Full Open and Full Closed, Reset,
// Cancel Transfer, the manual setpoint dragged on the scale, Save and Restore JVP Data and the
// Setup Wizard. Each handler builds one waiting control block for all its commands. The data
// files and the Setup Wizard are services that their own parts of the program fill; until then
// the commands say that they are not available yet and send nothing. UI thread only.

#include <functional>

#include "positioner/PositionerMonitor.h"

namespace kv::jvp {

class Jvp1MonitorModel;
class Jvp1MonitorView;

// What the Monitor's commands call of other parts of the program; an empty function is a part
// the program does not have yet.
struct Jvp1MonitorServices {
    // The device data file: save (after the question), load (true when a file was read) and
    // the write of the loaded data to the device.
    std::function<void()> saveDeviceDataFile;
    std::function<bool()> loadDeviceDataFile;
    std::function<void()> writeDeviceDataToDevice;
    // The Setup Wizard dialog (true on OK) and the task runner over its choices.
    std::function<bool()> setupWizard;
    std::function<void()> setupProgress;
};

inline constexpr float kLowestSetpoint = -20.0F;
inline constexpr float kHighestSetpoint = 180.0F;
// Reads of the mode after a mode command before the command counts as refused.
inline constexpr int kModeReads = 20;
// Mode reads after the Setup Wizard until the server takes one.
inline constexpr int kWizardModePolls = 3;

class Jvp1MonitorCommands final : public kv::appkit::MonitorMenuCommands {
public:
    Jvp1MonitorCommands(Jvp1MonitorModel& model, Jvp1MonitorView& view,
                        Jvp1MonitorServices services = {});

    void OnSetNormalMode();
    // 1 when the device ended in Manual mode, else 0.
    int OnSetManualMode();
    void OnSetConfigureMode();
    void OnSetCalibrateMode();
    void OnSetDiagnosticMode();
    void OnFullOpen() override;
    void OnFullClosed() override;
    void OnReset() override;
    void OnCancelTransfer() override;
    void OnScaleSetpoint(float percent);
    void OnSaveJVPData() override;
    void OnRestoreJVPData() override;
    void OnSetupWizard();
    bool WizardRunning() const { return m_wizardRunning; }

    void SetServices(Jvp1MonitorServices services);

private:
    bool LeaveShownMode();
    void SetSetupMode(int target, int command, const char* failText);
    void HoldValve();
    void ShowModeFromDevice();
    void ValveTo(int command, float percent);

    Jvp1MonitorModel& m_model;
    Jvp1MonitorView& m_view;
    Jvp1MonitorServices m_services;
    bool m_wizardRunning = false;
};

// A box saying that `what` is not available yet.
void ShowNotAvailableYet(const char* what);

}  // namespace kv::jvp
