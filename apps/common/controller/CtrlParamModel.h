#pragma once
// The older controller parameters page without widgets: the PID gains, setpoint and alarm
// limits, output rate limit, reset bias, dead zone and controller flags of a table-driven level
// transmitter, their checks, and the two writes: Apply PID (185 in modes 3 to 5) and Apply,
// which takes the device through manual (4) and configuration (5) mode, writes 185, 187 and 189
// and brings it back to the mode it was in. A write the device did not take leaves the bound
// variables and the program's display values as they were (the page keeps the entries for
// another try) and is named in one box. The window is behind CtrlParamView (tests record
// it); the device behind ControllerDevice. UI thread only.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "check/CheckPageModel.h"
#include "controller/ControllerDevice.h"

namespace kv::appkit {

// The page's members as its controls show them.
struct CtrlParamFields {
    std::string pText, iText;
    int derivativeTime = 0, derivativeGain = 0, beta = 0;
    float ratioGain = 0, ratioBias = 0;
    float spLowLimit = 0, spHighLimit = 0, lowAlarm = 0, highAlarm = 0;
    std::string resetBiasText, rateLimitText, deadZoneText;
    int derivativeSource = 0;  // 0 PV, 1 Error
    int alarmType = 0;         // 0 Absolute, 1 Deviation
    int action = 1;            // 0 Direct, 1 Reverse
    bool ratioControl = false, tracking = false, freeze = false;
    // Under Ratio Bias, Low Alarm Limit, High Alarm Limit, Set Point High Limit, Set Point Low
    // Limit.
    std::array<std::string, 5> units;
};

class CtrlParamView {
public:
    virtual ~CtrlParamView() = default;
    // The controls into `fields`; false when a control holds no valid number (the view has told
    // the user).
    virtual bool ControlsToFields(CtrlParamFields& fields) = 0;
    virtual void FieldsToControls(const CtrlParamFields& fields) = 0;
    virtual void ShowIdentity(const ControllerIdentity& identity) = 0;
    // The radios, the two check boxes and the fourteen value edits.
    virtual void EnableEditing(bool editable) = 0;
    virtual void SetWaitCursor(bool on) = 0;
};

// Where the two programs that build the page differ.
struct CtrlParamOptions {
    int helpCommand = 32837;
    int helpTopic = 31;
    int reportSetupCommand = 32950;
    int detachTrendCommand = 32824;
};
inline constexpr CtrlParamOptions kGlmxCtrlParamOptions{};
inline constexpr CtrlParamOptions kLevel38900CtrlParamOptions{32803, 10, 32804, 32796};
inline constexpr int kCtrlParamReportCommand = 32780;

// The six single-precision members outside ±999999 (or not a number) show as 999999.
inline constexpr float kCtrlParamShownLimit = 999999.0F;
inline constexpr char kCtrlParamZeroRatioGainText[] =
    "The ratio gain must not be 0: the setpoint would have no level.";

class CtrlParamModel {
public:
    // `device` and `view` outlive the model.
    CtrlParamModel(ControllerDevice& device, CtrlParamView& view, CtrlParamOptions options = {});

    // Nothing when the offline start loaded no data.
    void OnInitDialog(bool startAborted);
    void EnableEditing(bool editable);
    // The controller data into the bound variables and the display values (184 and 186 each with
    // the program's conversion, then 180 and 182); nothing when the controller is off. A failed
    // server call throws KvComError to the caller (the sheet, which reports it).
    void ReadDeviceValues(bool controllerEnabled);
    // The members from the bound variables and the display values.
    void ShowValues();
    // ShowValues, and the members into the controls once the page is initialised (a refresh
    // after a read, a change of units or a restore).
    void LoadDeviceValues();
    // The device identity, once the page is initialised.
    void ShowIdentity();
    // The page left the sheet: nothing reaches the view again until OnInitDialog.
    void ClearInitialised() { m_initialized = false; }
    // Only the first failure is shown. ValidateLimits also refuses a ratio gain of 0, which
    // leaves no setpoint for a level.
    bool ValidateInputs();
    bool ValidateLimits();
    void StoreGains();
    void StoreAll();
    // The button handlers; a failed server call is shown and ends the handler.
    void OnApplyPID();
    void OnApply();

    // The highest output rate limit the controller rate allows.
    double RateBound();
    std::vector<CheckMenuItem> MenuItems(bool trendDetached) const;
    const CtrlParamOptions& Options() const { return m_options; }
    const CtrlParamFields& Fields() const { return m_fields; }
    bool Initialized() const { return m_initialized; }
    bool Editable() const { return m_editable; }

private:
    bool FromControls();
    void ToControls();
    void ShowUnits();
    bool Refuse(const char* symbol);
    bool RefuseWith(const char* symbol, double value);
    class Writes;
    // `body` sends `writes`; afterwards the writes not taken put back what they carry, and one
    // box names them (or the failed server call).
    static void RunWrites(Writes& writes, const std::function<void()>& body);
    void Apply(Writes& writes);
    bool EnterMode(int command, int mode, std::chrono::milliseconds pause);
    bool WaitForMode(int mode);
    void WriteAll(Writes& writes);

    ControllerDevice& m_device;
    CtrlParamView& m_view;
    CtrlParamOptions m_options;
    CtrlParamFields m_fields;
    bool m_initialized = false;
    bool m_editable = false;
};

}  // namespace kv::appkit
