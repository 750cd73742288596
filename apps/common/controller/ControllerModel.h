#pragma once
// The older controller page without widgets: the level scale with the setpoint, the output bar,
// the alarm lamps and the mode of a table-driven level transmitter's PID controller, refreshed
// by timer 2 every 1400 ms; the setpoint from the scale or the edit (191), the fixed current in
// manual (40), Set Local and Set Manual, and the page's menus. A write the device did not take
// leaves the bound variables and the page as they were, and the box names it. The window is behind
// ControllerView (tests record it); the device behind ControllerDevice. UI thread only.

#include <chrono>
#include <string>
#include <vector>

#include "check/CheckPageModel.h"
#include "controller/ControllerDevice.h"
#include "controller/ControllerPageHooks.h"

namespace kv::appkit {

inline constexpr int kControllerTimer = 2;
inline constexpr std::chrono::milliseconds kControllerPeriod{1400};
inline constexpr int kCmdSetLocal = 32830;
inline constexpr int kCmdSetManual = 32832;
inline constexpr int kControllerReportCommand = 32780;

// What the page shows; the view draws all of it at each Show.
struct ControllerDisplay {
    bool controllerOn = false;
    bool modeLampLit = false;
    std::string modeText;
    bool outputAdjustable = false;
    bool scaleAdjustable = false;
    bool setpointEditable = false;
    std::string setpointText;       // the setpoint edit, setpoint units
    std::string setpointLevelText;  // "Setpoint (Level Units)"
    std::string levelText;
    std::string outputText;  // percent of 4..20 mA
    float levelMarker = 0, setpointPointer = 0;
    float output = 0, manualMarker = 0;
    bool lowAlarm = false, highAlarm = false;
    std::string alarmText;
    std::string levelUnits;     // header of the level setpoint, the level's label, the scale
    std::string setpointUnits;  // the setpoint edit's label
    std::string scaleTitle, scaleSubtitle;
    float scaleLow = 0, scaleHigh = 100;
    ControllerIdentity identity;
};

class ControllerView {
public:
    virtual ~ControllerView() = default;
    virtual void Show(const ControllerDisplay& display) = 0;
    // The setpoint edit's text as typed.
    virtual std::string SetpointEntry() = 0;
    virtual void StartTimer() = 0;
    virtual void StopTimer() = 0;
    virtual void SetWaitCursor(bool on) = 0;
};

// Where the two programs that build the page differ.
struct ControllerOptions {
    int helpCommand = 32837;
    int helpTopic = 34;
    int reportSetupCommand = 32950;
    int detachTrendCommand = 32824;
    // The program's working setpoint in level units (Orlent GLMX's trend plots it), or null.
    float* setpointLevel = nullptr;
};

class ControllerModel {
public:
    // `device`, `view` and the options' pointer outlive the model.
    ControllerModel(ControllerDevice& device, ControllerView& view, ControllerPageHooks hooks,
                    ControllerOptions options = {});

    // Nothing when the offline start loaded no data.
    void OnInitDialog(bool startAborted);
    // The page left the sheet: the refresh operations only store again until OnInitDialog.
    void ClearInitialised() { m_initialized = false; }
    void OnSetActive();
    void OnKillActive();
    void EnableController(bool on);
    void ShowIdentity();
    void ShowUnitsAndRanges();
    void ShowModeState(int mode);
    void OnTimer();
    // The output bar's manual marker moved (mA).
    void SetFixedCurrent(float current);
    // The scale's setpoint pointer moved (level units).
    void OnScaleSetpoint(float level);
    void OnSetpointKillFocus();
    void OnSetLocal();
    void OnSetManual();

    std::vector<CheckMenuItem> MenuItems(bool trendDetached) const;
    // Runs a menu command: the page's own, help, or the sheet's.
    void RunCommand(int command);

    float SetpointToLevel(float value);
    float LevelToSetpoint(float value);
    const ControllerDisplay& Display() const { return m_display; }
    const ControllerOptions& Options() const { return m_options; }
    bool Initialized() const { return m_initialized; }

private:
    void ShowLocalControl(bool local);
    void WriteSetpoint(float setpoint);
    // `value` into the bound variable `name` and `command` that carries it; true when the device
    // took it. Not taken (or a failed server call): the variable holds its old value again and
    // the box names the command.
    bool SendCarrying(int command, const char* name, float value);
    void SetSetpointLevel(float value);
    void ShowAlarms(float level);
    template <class F>
    void Guard(F&& body);

    ControllerDevice& m_device;
    ControllerView& m_view;
    ControllerPageHooks m_hooks;
    ControllerOptions m_options;
    ControllerDisplay m_display;
    float m_setpoint = 0;
    float m_setpointLevel = 0;
    bool m_initialized = false;
    bool m_ratio = false;
    bool m_firstTickPending = true;
};

}  // namespace kv::appkit
