#pragma once
// What Orlent 38900's main sheet calls on its pages and on the program's trend and report
// parts. A page implements the interfaces of the calls it answers (the sheet finds them on the
// page object); a page without one is skipped for that call. The parts of the program that are
// not built yet are answered by LevelSheetHooks' defaults. Tests install recording fakes.
// UI thread only.

#include <array>
#include <cstdint>
#include <string>

class QMenu;

namespace kv::level38900 {

// Every page: its entries of the Tools menu, after the sheet's own.
class LevelPageMenu {
public:
    virtual ~LevelPageMenu() = default;
    virtual void BuildPageMenu(QMenu& tools) = 0;
};

// The Monitor page.
class MonitorPageHooks {
public:
    virtual ~MonitorPageHooks() = default;
    // The offline start's device data file: false ends the program before the sheet shows.
    virtual bool LoadDeviceData() = 0;
};

// Writing a loaded device data file back (Restore 38900 Data): Basic Setup's, Advanced Setup's,
// Controller Setup's and the Status page's part. A CKvHartException ends the restore's writing.
class BasicSetupRestoreHooks {
public:
    virtual ~BasicSetupRestoreHooks() = default;
    virtual void WriteRestoredValues() = 0;
};
class AdvancedSetupRestoreHooks {
public:
    virtual ~AdvancedSetupRestoreHooks() = default;
    virtual void WriteRestoredConfig() = 0;
    // The controller flag from the loaded option and "controller status"; the sheet rebuilds
    // its page set.
    virtual void ApplyRestoredControllerStatus() = 0;
};
class ControllerSetupRestoreHooks {
public:
    virtual ~ControllerSetupRestoreHooks() = default;
    virtual void WriteRestoredValues(std::uint8_t localSpUnits) = 0;
};
class UserFaultRestoreHooks {
public:
    virtual ~UserFaultRestoreHooks() = default;
    virtual void RewriteUserFaults() = 0;
};

// The trend page of the sheet or of the detached window.
class TrendPageHooks {
public:
    virtual ~TrendPageHooks() = default;
    // The level axis follows a changed range.
    virtual void RescaleLevelAxis() = 0;
    // The Monitor's poll cycle: the samples of the cycle's values.
    virtual void AddSamples() {}
    // The controller buttons by the sheet's controller flag.
    virtual void RefreshModeButtons() {}
};

// The Basic Setup page.
class BasicSetupHooks {
public:
    virtual ~BasicSetupHooks() = default;
    // The controls again from the device variables.
    virtual void UpdateControlsGuarded() = 0;
};

// Basic Setup's part in entering and leaving setup mode.
class BasicSetupModeHooks {
public:
    virtual ~BasicSetupModeHooks() = default;
    virtual void ReadAllFromDevice() = 0;
    virtual void DiscardChanges() = 0;
    virtual void EnableEditing(bool on) = 0;
    // True when an entry differs from the device.
    virtual bool CollectChanges() = 0;
    virtual bool CheckSgConstraints() = 0;
    virtual void StoreTagTexts() = 0;
    // True when it wrote.
    virtual bool WriteChanges() = 0;
};

// Advanced Setup's part in entering and leaving setup mode.
class AdvancedSetupModeHooks {
public:
    virtual ~AdvancedSetupModeHooks() = default;
    virtual void ReadAllFromDevice() = 0;
    virtual void ShowDeviceValues() = 0;
    virtual void EnableEditing(bool on) = 0;
    virtual bool CollectChanges() = 0;
    virtual bool ValidateInputs() = 0;
    virtual void StoreEditedValues() = 0;
    // True when it wrote.
    virtual bool WriteChanges() = 0;
};

// Controller Setup's part in entering and leaving setup mode; the Controller Monitor page
// answers ShowDeviceValues with the setpoint.
class ControllerSetupModeHooks {
public:
    virtual ~ControllerSetupModeHooks() = default;
    virtual void ShowDeviceValues() = 0;
    virtual void EnableEditing(bool /*on*/) {}
    virtual bool IsModified() { return false; }
    // True when it wrote.
    virtual bool WriteChanges() { return false; }
};

// The controller pages after Advanced Setup wrote the level alarms: the Controller Monitor shows
// its alarm lamps and values again, Controller Setup its alarm edits.
class ControllerAlarmRefreshHooks {
public:
    virtual ~ControllerAlarmRefreshHooks() = default;
    virtual void ShowAlarmIndicators() {}
    virtual void ShowControllerValues() {}
    virtual void ShowAlarmValues() {}
};

// Transmitter Diagnostics and Status: editing on in setup mode only.
class SetupEditingHooks {
public:
    virtual ~SetupEditingHooks() = default;
    virtual void EnableEditing(bool on) = 0;
};

// The Advanced Setup page.
class AdvancedSetupHooks {
public:
    virtual ~AdvancedSetupHooks() = default;
    virtual void ShowSgMeterValue() = 0;
    virtual void ShowZeroShiftSpan() = 0;
};

// The Controller Monitor page's part in its console: the PID edits show the device values again
// (after the console read command 184).
class ControllerConsoleHooks {
public:
    virtual ~ControllerConsoleHooks() = default;
    virtual void OnCancelPid() = 0;
};

// The P, I, D, Kd and Beta texts the two controller pages hand each other when one is left.
class ControllerPidTextHooks {
public:
    virtual ~ControllerPidTextHooks() = default;
    virtual std::array<std::string, 5> PidEditTexts() const = 0;
    // The other page's texts into this page's edits.
    virtual void TakePidEditTexts(const std::array<std::string, 5>& texts) = 0;
};

// The Status page.
class StatusPageHooks {
public:
    virtual ~StatusPageHooks() = default;
    // The index of the tab it shows.
    virtual int SelectedTab() const = 0;
};

// The sheet's commands that belong to the mode change, the trend window and the report.
class LevelSheetHooks {
public:
    virtual ~LevelSheetHooks() = default;
    // The mode button.
    virtual void ChangeMode() = 0;
    virtual void Report() = 0;
    virtual void ReportSetup() = 0;
    // Detach Trend: the trend page moves into a window of its own; the hook takes the tab off
    // the sheet (LevelSheet::RemoveTrendTab) and gives it back when the window re-attaches.
    virtual void DetachTrend() = 0;
    // The detached window's trend page; null while the trend is in the sheet.
    virtual TrendPageHooks* DetachedTrendPage() = 0;
    // The detached window is closed without copying its trend back (a page-set rebuild).
    virtual void DestroyDetachedTrend() = 0;
};

}  // namespace kv::level38900
