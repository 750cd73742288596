#pragma once
// What the main sheet of Orlent JVP II XR calls on its pages: one small interface per page, which
// the page implements once it is built (tests fake them). A page the program does not have yet
// is a null pointer in Jvp2xrPageSet, and the sheet leaves it out of its sequences. UI thread
// only.

namespace kv::jvp2xr {

class MonitorHooks {
public:
    virtual ~MonitorHooks() = default;
    // The positioner moves towards a new setpoint without a bump; no mode change meanwhile.
    virtual bool InBumplessTransfer() const = 0;
    virtual void OnManualMode() = 0;
    virtual void OnNormalMode() = 0;
    virtual void OnSetupMode() = 0;
    virtual void ShowDeviceIdentity() = 0;
    // The manual setpoint entry (the trend page's setpoint scale): range check, 251, then 155.
    virtual void SetManualSetpoint(float percent) = 0;
    // The Monitor's display code (Setup 0, Manual 1, Normal 3, Failsafe 8 ...).
    virtual int DisplayCode() const { return InBumplessTransfer() ? 56 : 0; }
};

class ConfigureHooks {
public:
    virtual ~ConfigureHooks() = default;
    virtual bool ValidateEdits() = 0;
    virtual bool IsModified() const = 0;
    virtual void StoreEdits() = 0;
    // False when a write failed (the page told the user).
    virtual bool WriteDeviceValues() = 0;
    virtual void ReadDeviceValues() = 0;
    virtual void LoadDeviceValues() = 0;
    virtual void EnableEditing(bool enable) = 0;
    virtual void RefreshIdentity() = 0;
};

class CalibrateHooks {
public:
    virtual ~CalibrateHooks() = default;
    virtual bool ValidateTuning() = 0;
    virtual bool IsTuningChanged() const = 0;
    virtual void StoreTuningValues() = 0;
    virtual bool WriteTuning() = 0;
    virtual void LoadTuningValues() = 0;
    virtual void EnableControls(bool enable) = 0;
    virtual void LoadInfoFields() = 0;
    // The Monitor's display code after each mode display.
    virtual void SetModeState(int /*displayCode*/) {}
};

class CheckHooks {
public:
    virtual ~CheckHooks() = default;
    // Takes the I/P output back to the control loop when the page had set it.
    virtual void UnsetIPIfSet() = 0;
    virtual void EnableControls(bool enable) = 0;
    virtual void LoadInfoFields() = 0;
};

class DiagnosticsHooks {
public:
    virtual ~DiagnosticsHooks() = default;
    virtual void EnableTests(bool enable) = 0;
    virtual void ShowDeviceIdentity() = 0;
};

// The trend page in use: the main sheet's, or the detached window's while that exists.
class TrendHooks {
public:
    virtual ~TrendHooks() = default;
    // One sample of the Monitor's last good poll.
    virtual void AddSamples() = 0;
    // The pressure unit code the pressure channels are drawn in (nothing is redrawn).
    virtual void SetPressureUnits(int code) = 0;
    // The pressure check boxes' captions for that unit and the sensors the device has.
    virtual void UpdatePressureLabels() = 0;
    // The tag, the setpoint pointer's enabling by mode, and the right axis for a new unit.
    virtual void ApplyPressureUnits() = 0;
    // The pressure captions and the tag.
    virtual void RefreshUnits() = 0;
};

struct Jvp2xrPageSet {
    MonitorHooks* monitor = nullptr;
    ConfigureHooks* configure = nullptr;
    CalibrateHooks* calibrate = nullptr;
    CheckHooks* check = nullptr;
    DiagnosticsHooks* diagnostics = nullptr;
    TrendHooks* trend = nullptr;
};

}  // namespace kv::jvp2xr
