#pragma once
// The Overview's device-mode routines: normal (with the bumpless transfer), manual and setup,
// the Live Tuning Wizard's Ensure routines, and the end of a bumpless transfer. They write
// "Device Mode", poll it with command 249 and record each mode they reach, so later routines
// decide on the device's state (the page starts with no mode, -1). The device and the page are
// reached through small interfaces, so the routines are tested on a recording device.
// UI thread only; each command holds the application's HART lock.

#include <chrono>
#include <functional>
#include <string>

#include "mode/ModeChange.h"

namespace kv::pallas {

inline constexpr int kModeSetup = 0;
inline constexpr int kModeManual = 1;
inline constexpr int kModeNormal = 3;
inline constexpr int kModeBumpless = 56;
inline constexpr int kModeNone = -1;

// The menu commands of the mode routines (OverviewModes::RunCommand).
inline constexpr int kModeCmdGoNormal = 32771;
inline constexpr int kModeCmdGoSetup = 32784;
inline constexpr int kModeCmdCancelTransfer = 32822;
inline constexpr int kModeCmdFullOpen = 32776;
inline constexpr int kModeCmdFullClosed = 32777;
inline constexpr int kModeCmdSetToFailPosition = 32831;

// The device as the mode routines use it.
class ModeDevice {
public:
    virtual ~ModeDevice() = default;
    // Sends the command (wait and show-errors set) and returns the block's status; an answer
    // with an error response code counts as 0 (not completed).
    virtual int Send(int command, int subCommand) = 0;
    virtual void SendCanned(const char* name) = 0;
    virtual double Get(const char* name) = 0;
    // Stores the value and marks the variable initialised.
    virtual void Set(const char* name, double value) = 0;
    virtual void PostProcess(int command) = 0;
    virtual void Pause(std::chrono::milliseconds pause) = 0;
};

// The device object of the program through ModeDevice.
class DeviceObjectModes final : public ModeDevice {
public:
    // Whether each command holds the application's HART lock (the Check page's do not).
    enum class Locking { EachCommand, None };
    explicit DeviceObjectModes(Locking locking = Locking::EachCommand) : m_locking(locking) {}

    int Send(int command, int subCommand) override;
    void SendCanned(const char* name) override;
    double Get(const char* name) override;
    void Set(const char* name, double value) override;
    void PostProcess(int command) override;
    void Pause(std::chrono::milliseconds pause) override;

private:
    Locking m_locking;
};

// What the routines ask of the page and the sheet.
struct ModeHooks {
    std::function<bool()> offline;
    // Timer 1 stopped, timer 3 (9000 ms) started: the bumpless transfer's refresh.
    std::function<void()> startBumplessRefresh;
    std::function<void()> startRefresh;
    std::function<void()> updateTrendUnits;
    // The sheet's routines; 0 when the user stopped the change.
    std::function<int()> leaveSetupMode;
    std::function<int()> disablePageControls;
    std::function<void()> readWriteProtect;
    // Orlent JVp4000's page shows each mode the routines reach and keeps the mode state itself;
    // without these the routines keep it here.
    std::function<void(int mode)> showMode;
    std::function<int()> modeState;
    // Setup chosen while the device is already in setup runs the change again (Orlent JVp4000).
    bool setupAgainInSetup = false;
    // The text symbol of the note after a bumpless transfer starts.
    const char* transferNote = "sQ2MON7";
};

class OverviewModes final : public ModeRoutines {
public:
    OverviewModes(ModeDevice& device, ModeHooks hooks);

    int ModeState() override { return m_hooks.modeState ? m_hooks.modeState() : m_state; }
    void GoManual() override { GoManualMode(); }
    void OnGoNormal() override;
    void OnGoSetup() override;
    // 1 when the device ends in the mode.
    int GoManualMode();
    int EnsureNormalMode();
    int EnsureSetupMode();
    void OnCancelTransfer();
    // The positioner's set point: fully open, fully closed, or its fail position.
    void OnFullOpen();
    void OnFullClosed();
    void OnSetToFailPosition();
    // Runs the routine of a mode command (kModeCmd...); false for every other command.
    bool RunCommand(int id);
    // The marginal-power flag: bit 7 of "Device Submode" after the last 249.
    bool MarginalPower() const { return m_marginalPower; }

private:
    // Writes "Device Mode" with 135; false (the old value back) when the write failed.
    bool WriteMode(int mode);
    // Up to 20 polls with 249 until "Device Mode" is `mode`; `offlineMode` re-sets it each time.
    bool PollMode(int mode, bool keepWhenOffline);
    // 249; true when it was answered without an error.
    bool ReadMode();
    void Record(int mode);
    bool Offline() const { return m_hooks.offline && m_hooks.offline(); }
    bool Confirm(const char* text);
    void Warn(const std::string& text);
    void RefreshAfterMode();

    ModeDevice& m_device;
    ModeHooks m_hooks;
    int m_state = kModeNone;
    bool m_marginalPower = false;
};

}  // namespace kv::pallas
