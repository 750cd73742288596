#pragma once
// The Controller Settings page of Orlent JVP without widgets: the tuning and limits of the
// process controller built into the positioner (PID, setpoint and alarm limits, ratio gain and
// bias, manual reset bias, output rate limit, dead zone and four controller flags) with their
// conversions from the bound variables, the checks in order, the change test, the store and
// Apply Settings (176, 177, 174 with their pauses). Loading also sets the PV decimals of the
// Controller page. The widgets are behind Jvp1ControllerSettingsView (tests record it). UI
// thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "controller/ControllerDevice.h"
#include "positioner/ConfigurePageState.h"
#include "sheet/Jvp1PageHooks.h"

namespace kv::jvp {

inline constexpr int kCmdControllerSettingsHelp = 32837;

// The page's values, as its controls hold them.
struct Jvp1ControllerSettingsValues {
    kv::appkit::ControllerIdentity identity;
    int kp = 0;    // proportional gain, %
    int ti = 0;    // integral time, s
    int td = 0;    // derivative time, ms
    int kd = 0;    // derivative gain
    int beta = 0;  // non-linear factor
    float lowSPLimit = 0.0F;
    float highSPLimit = 0.0F;
    float ratioGain = 0.0F;
    float ratioBias = 0.0F;
    float lowAlarm = 0.0F;
    float highAlarm = 0.0F;
    int resetBias = 0;      // %
    int rateLimit = 0;      // output rate limit, %/s
    float deadZone = 0.0F;  // %
    bool tracking = false;
    int derivativeSource = 0;  // 0 PV, 1 error
    int alarmType = 0;         // 0 absolute, 1 deviation
    bool freeze = false;

    friend bool operator==(const Jvp1ControllerSettingsValues&,
                           const Jvp1ControllerSettingsValues&) = default;
};

// What the checks take from the device besides the entries.
struct Jvp1ControllerRanges {
    float lowPV = 0.0F;
    float highPV = 0.0F;
    float lowSP = 0.0F;
    float highSP = 0.0F;
    std::int16_t pCount = 0;
    bool ratioControl = false;  // ConfigFlags4 bit 7
};

// A refused entry: the program library's symbol, with the allowed limit for sCP10 and sCP11.
struct Jvp1SettingsFailure {
    const char* symbol = nullptr;
    std::optional<double> bound;
    friend bool operator==(const Jvp1SettingsFailure&, const Jvp1SettingsFailure&) = default;
};
// The first check `values` fail, in the page's order; none when they may be stored. A period
// count of 0 or less is checked as 1.
std::optional<Jvp1SettingsFailure> FirstFailedSetting(const Jvp1ControllerSettingsValues& values,
                                                      const Jvp1ControllerRanges& ranges);
std::string SettingsFailureText(const Jvp1SettingsFailure& failure);

// CtrlFlags with the page's bits 0 to 3 from `values`, bits 4 to 7 of `device` kept.
std::uint8_t CtrlFlagsOf(const Jvp1ControllerSettingsValues& values, std::uint8_t device);

class Jvp1ControllerSettingsView {
public:
    virtual ~Jvp1ControllerSettingsView() = default;
    // The controls over `values`: none after the message about a bad number.
    virtual std::optional<Jvp1ControllerSettingsValues> ReadValues(
        const Jvp1ControllerSettingsValues& values) = 0;
    // The same without a message (the change test).
    virtual std::optional<Jvp1ControllerSettingsValues> PeekValues(
        const Jvp1ControllerSettingsValues& values) = 0;
    virtual void ShowValues(const Jvp1ControllerSettingsValues& values) = 0;
    virtual void ShowIdentity(const kv::appkit::ControllerIdentity& identity) = 0;
    virtual void EnableControls(bool editing, bool apply) = 0;
    virtual void EnableApply(bool enable) = 0;
    virtual void SetWaitCursor(bool on) = 0;
};

class Jvp1ControllerSettingsModel final
    : public PageHooks,
      public kv::appkit::ConfigurePageState<Jvp1ControllerSettingsValues,
                                            Jvp1ControllerSettingsView> {
public:
    explicit Jvp1ControllerSettingsModel(Jvp1ControllerSettingsView* view);

    void OnInitDialog();
    // The controls read and shown again (no reload from the bound variables).
    void OnSetActive();
    void OnFieldChanged() { SetModified(true); }
    // Apply Settings: with a change that passes the checks, store and write. False when
    // something was refused or not taken.
    bool OnApplySettings();

    // The entries from the bound variables, edits dropped; sets the Controller page's PV decimals.
    void LoadDeviceValues() override;
    bool ValidateEntries();
    bool IsModified() const;
    void StoreVariables();
    // 176, a pause of 2000 ms, 177, a pause of 1000 ms, 174; false when a command was not
    // taken (told, the page stays changed).
    bool WriteToDevice();

    // PageHooks
    void EnableControls(bool enable) override;
    // The identity from the bound variables; the entries stay as typed.
    void RefreshValues() override;

private:
    void ReadInfoFields();
};

}  // namespace kv::jvp
