#pragma once
// The Monitor page's commands of Orlent JVP II XR: the mode changes (with and without messages),
// Cancel Transfer, the strokes, Reset, the manual setpoint of the slider, the HART revision
// switch, and the parts of Save / Restore JVP Data and Backup NVM that belong to the page (the
// questions, the hardware revision during a backup, the reset after it) around the device data
// functions that DeviceDataActions provides. Synchronous on the UI thread over the Monitor model;
// server failures are thrown as KvComError.

#include <cstdint>
#include <optional>
#include <string>

#include "dialogs/MemoryView.h"
#include "positioner/PositionerMonitor.h"

namespace kv::jvp2xr {

class Jvp2xrMonitorModel;
class Jvp2xrMonitorView;

// Texts fixed in the program.
inline constexpr char kHartRevBurstText[] =
    "Burst command number 9 and 33 are not allowed in HART5 device.\n\nPlease correct it before "
    "switching HART6 to HART5.\n";
inline constexpr char kHartRevAddressText[] =
    "Polling address must be less than 16 in HART5 device.\n\nPlease correct it before switching "
    "HART6 to HART5.\n";
inline constexpr char kHartRevWarning[] =
    "Changing HART Revision from %d to %d will cause device type change.\nThis change may break "
    "your control loop.\n\n\nIf your device works under DCS system, you will have to update DD "
    "and do appropriate configurations accordingly!\n";
inline constexpr char kHartRevQuestion[] = "Do you really want to continue?";
inline constexpr char kHartRevClosing[] =
    "The application will be closed. Please reopen the application to continue.";
inline constexpr char kRestoreQuestion1[] =
    "This operation will restore configuration data to device. \r\n\r\nDo you want to continue? "
    "\r\n";
inline constexpr char kBackupResetQuestion[] =
    "The backup process requires the device to be reset\r\nafter NVM data is backed up.\r\n\r\nDo "
    "you want to continue?\r\n";

// The device data file and memory backup functions the page's commands call; the program's data
// file part provides them. UI thread.
class DeviceDataActions {
public:
    virtual ~DeviceDataActions() = default;
    // 1 when a file was written.
    virtual int SaveDeviceDataFile() = 0;
    // 1 when a file was chosen and loaded.
    virtual int LoadDeviceDataFile() = 0;
    virtual void RestoreDeviceData() = 0;
    // The report data read again after a restore; reads that break off throw KvComError.
    virtual void ReadReportData() = 0;
};

// The memory backup the Backup NVM command runs; the program's backup part provides it. UI
// thread.
class NvmBackupActions {
public:
    virtual ~NvmBackupActions() = default;
    // The memory holds the layout marker: the backup needs a reset afterwards.
    virtual bool CheckNvmLayoutMarker() = 0;
    // The memory backup progress dialog; IDOK when it ended with OK.
    virtual int RunNvmBackup() = 0;
};

// The Setup Wizard and the run of its choices; the program's setup part provides them. UI
// thread.
class SetupWizardActions {
public:
    virtual ~SetupWizardActions() = default;
    // The wizard modally with the name of the pressure unit; true when Apply ended it.
    virtual bool AskSetupWizard(const std::string& unitName) = 0;
    // The Setup Progress run of the choices the last Apply confirmed.
    virtual void RunSetupWizard() = 0;
};

// 249 up to 20 times until "Mode" reads `mode` (offline it is set); the marginal-power flag
// after each. The device takes a new mode a moment after 135, so a change is waited for.
bool WaitForDeviceMode(int mode, bool errorBox);

class Jvp2xrMonitorCommands final : public kv::appkit::MonitorMenuCommands {
public:
    Jvp2xrMonitorCommands(Jvp2xrMonitorModel& model, Jvp2xrMonitorView& view);

    void SetDataActions(DeviceDataActions* actions) { m_data = actions; }
    void SetNvmActions(NvmBackupActions* actions) { m_nvm = actions; }
    void SetWizardActions(SetupWizardActions* actions) { m_wizard = actions; }

    void OnNormalMode();
    // Normal mode without messages; 1 when the device is (or got) there.
    int SetNormalMode();
    // 1 on success, 0 otherwise (the main sheet uses the result).
    int OnManualMode();
    void OnSetupMode();
    int SetSetupMode();
    void OnCancelTransfer() override;
    void OnFullOpen() override;
    void OnFullClosed() override;
    void OnSetToFailPosition();
    void OnReset() override;
    void SetManualSetpoint(double percent);
    void OnChangeHARTRev();
    void OnSaveJVPData() override;
    // The questions, the file, the writes, the report's data read again and the pages reloaded;
    // the pages are reloaded also after writes that failed, whose failure is then thrown.
    void OnRestoreJVPData() override;
    void OnBackupNvm();
    // The Setup Wizard, then the run of its choices, then the pages refreshed and the mode read
    // again; one at a time.
    void OnSetupWizard();
    // The Debug dialog's read: the address (when typed) into "Address", 129, and the four memory
    // bytes of the reply, which follow its two leading bytes.
    static kv::dialogs::MemoryBytes ReadDeviceMemory(std::optional<std::uint32_t> address);
    // A command whose part the program does not have: a note, nothing sent.
    void ShowNotAvailable(const std::string& what);

private:
    enum class ModeWait { Shown, Silent };
    // 135 with "WriteMode"; "Mode" back to `previous` and false when not answered.
    bool WriteMode(int mode, int previous, bool errorBox = true);
    void NormalSteps(bool& reached, bool withTransfer);
    void Stroke(int type, float setpoint, bool pause, bool offlineMoves);
    void ReadSetpoints();

    Jvp2xrMonitorModel& m_model;
    Jvp2xrMonitorView& m_view;
    DeviceDataActions* m_data = nullptr;
    NvmBackupActions* m_nvm = nullptr;
    SetupWizardActions* m_wizard = nullptr;
};

}  // namespace kv::jvp2xr
