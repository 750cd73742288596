#pragma once
// The Monitor page's device work without widgets: the start's reads, the live values of each
// poll cycle with the mode check and lost-communication count, the sheet's mode display, Reset,
// the three mode changes and the lock-options read. The page and the sheet implement
// LevelMonitorHost; tests use a recording host. UI thread only: the poll's commands run on the
// page's worker, everything here on the caller's thread.

#include <chrono>
#include <cstdint>
#include <string>

#include "hart/LineReturn.h"
#include "monitor/LevelModeTracker.h"

namespace kv::level38900 {

inline constexpr std::chrono::milliseconds kLevelPollPeriod{3000};
inline constexpr std::chrono::milliseconds kResetPause{1500};

// The mode functions the sheet calls; the Monitor implements them.
class LevelModeFunctions {
public:
    virtual ~LevelModeFunctions() = default;
    virtual int GoToSetupMode() = 0;
    virtual int GoToManualMode() = 0;
    virtual int GoToNormalMode() = 0;
    virtual std::uint8_t ReadHartLockOptions() = 0;
    // The mode the Monitor shows now.
    virtual int ShownMode() const = 0;
    // The mode check with the outcome of the last poll cycle (the Change Mode dialog opens).
    virtual void CheckDeviceModeNow() = 0;
};

// What the page, the sheet and the other pages do for the Monitor.
class LevelMonitorHost {
public:
    virtual ~LevelMonitorHost() = default;
    // The sheet window has finished its initialisation (mode checks and displays wait for it).
    virtual bool SheetReady() = 0;
    virtual void SetWaitCursor(bool on) = 0;
    // The sheet's mode text and mode lamp (COLORREF; lampOff puts the lamp out).
    virtual void ShowModeDisplay(const std::string& text, std::uint32_t colour, bool lampOff) = 0;
    // The page's device-status text and lamp.
    virtual void ShowStatus(const std::string& text, bool lampLit) = 0;
    // The units text of the level ("(m)", or the bare name while setup mode ends).
    virtual void ShowUnits(const std::string& text) = 0;
    // The page's values from the variables; pollRefresh: only those the poll updated.
    virtual void ShowValues(bool pollRefresh) = 0;
    // Communication is lost: no value stays on show as if it were live.
    virtual void ClearValues() = 0;
    // The current trend page takes the cycle's samples (nothing when there is none).
    virtual void AddTrendSamples() = 0;
    // The device left setup mode by itself: Basic Setup drops its edits, Advanced Setup shows
    // the device values, and editing goes off on Basic Setup, Advanced Setup, Transmitter
    // Diagnostics and Status.
    virtual void DeviceLeftSetup() = 0;
    // The device is in failsafe: editing goes off on Basic Setup, Advanced Setup and
    // Transmitter Diagnostics.
    virtual void DeviceInFailsafe() = 0;
    // The sheet's setup-mode entry and exit.
    virtual void EnterSetupMode(bool readFromDevice) = 0;
    virtual bool LeaveSetupMode() = 0;
    // The controller pages show the setpoint and the controller setup again.
    virtual void RefreshControllerSetpoint() = 0;
    virtual void RefreshControllerSetup() = 0;
    // The sheet's page-set-changed flag, read and cleared.
    virtual bool TakePageSetChanged() = 0;
};

// The identity the program's start found (none offline): the one a device that answers again
// after a lost line must have.
void TakeStartIdentity(kv::appkit::LineReturn& lineReturn);
// The first answer after a lost line: connects again, checks the identity and reads the
// configuration and the mode again, quietly; true when that went through (the line is back).
bool ReadReturnedLevelDevice(kv::appkit::LineReturn& lineReturn);

class LevelMonitorModel : public LevelModeFunctions {
public:
    explicit LevelMonitorModel(LevelMonitorHost& host);

    // The page's start: polling address, firmware number, the reads unless the page set was
    // rebuilt, last stable mode, units text and values.
    void Initialise();
    // A poll cycle ended with this block status and response word (WM_USER+5).
    void OnLiveValues(int status, int rspWord);
    // 1 when handled, 0 when the cycle is to be ignored.
    int CheckDeviceMode(int status, int rspWord);
    void ShowDeviceMode(int mode);
    void CheckDeviceModeNow() override;
    // The Reset command: confirm, 42, the pause, 249, the mode check.
    void OnReset();
    // 1 done (or nothing to do), 0 refused or failed.
    int GoToSetupMode() override;
    int GoToManualMode() override;
    int GoToNormalMode() override;
    void ReadAllConfiguration();
    void ReadDeviceState();
    std::uint8_t ReadHartLockOptions() override;

    int ShownMode() const override { return m_modes.ShownMode(); }
    int LastStableMode() const { return m_modes.LastStableMode(); }
    int LostCount() const { return m_modes.LostCount(); }
    const std::string& StatusText() const { return m_statusText; }
    const std::string& UnitsText() const { return m_unitsText; }

private:
    // The units text from "PV_Units": "(name)", or the bare name.
    std::string UnitsName() const;
    // Shown mode, then the sheet's setup-mode exit with the bare units text; false when it
    // declined.
    bool LeaveSetupForChange();
    // 135 with "Device Mode" and its inverse; the mode the reply left.
    std::uint8_t WriteMode(std::uint8_t mode);
    // The tracking write of the normal-mode change.
    void WriteTrackingSetpoint();
    void ShowModeChangeFailure(bool stateText, int status, int rspWord, int command);
    // The first answer after lost communication: connect again, check the device's identity and
    // read the configuration; false while that fails (the Monitor stays lost).
    bool TakeReturnedDevice();

    LevelMonitorHost& m_host;
    LevelModeTracker<LevelMonitorHost> m_modes;
    kv::appkit::LineReturn m_return;
    // The last poll cycle's outcome; -1 before the first (the check then compares the mode).
    int m_lastPollStatus = -1;
    int m_lastPollRspWord = 0;
    std::string m_statusText;
    std::string m_unitsText;
};

}  // namespace kv::level38900
