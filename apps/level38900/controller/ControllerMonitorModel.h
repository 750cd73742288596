#pragma once
// The Controller Monitor page's device work without widgets: the level and output gauges with
// their entry edits, the setpoint and output writes one second after the last pointer move,
// the alarm lamps, the live refresh of each poll pass, Reset, the AUTO/MANUAL mode changes with
// the device-mode tracking, and the PID group. The page implements ControllerMonitorHost and
// shows ControllerMonitorView; tests use a recording host. UI thread only: the poll's commands
// run on the page's worker, everything here on the caller's thread.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/LevelControllerEntry.h"
#include "hart/LineReturn.h"
#include "monitor/LevelModeTracker.h"

namespace kv::level38900 {

inline constexpr std::chrono::milliseconds kControllerPollPeriod{3000};
inline constexpr std::chrono::milliseconds kControllerWriteDelay{1000};
inline constexpr int kSetpointWriteTimer = 1;
inline constexpr int kOutputWriteTimer = 2;
// The output gauge and the placement of its edit use the fixed 4..20 mA scale.
inline constexpr double kOutputScaleLow = 4.0;
inline constexpr double kOutputScaleHigh = 20.0;

// COLORREFs (0x00BBGGRR) of the lamps and bands.
inline constexpr std::uint32_t kControllerRed = 0x0000FF;
inline constexpr std::uint32_t kControllerGreen = 0x00FF00;
inline constexpr std::uint32_t kControllerBlue = 0xFF0000;

inline constexpr char kSetpointRangeFormat[] = "Input Out of Range: %.2f<=Setpoint<=%.2f";
inline constexpr char kOutputRangeFormat[] = "Input Out of Range: %.2f<=Output<=%.2f";

// The edits whose texts the model sets and reads.
enum class ControllerEdit : std::uint8_t {
    Output,         // 1073, mA
    SetpointLevel,  // 1072, level units
    Setpoint,       // 1053, setpoint units
    P,
    I,
    D,
    Kd,
    Beta,
};

struct ControllerBand {
    double from = 0;
    double to = 0;
    std::uint32_t colour = 0;
    bool showLowEnd = true;
    bool showHighEnd = true;
    bool operator==(const ControllerBand&) const = default;
};

struct ControllerLamp {
    bool visible = false;
    // Nothing while the level or setpoint is not known: the lamp shows unlit.
    std::optional<std::uint32_t> colour;
    bool operator==(const ControllerLamp&) const = default;
};

// What the page shows besides the edit texts.
struct ControllerMonitorView {
    bool autoLit = false;    // AUTO button green
    bool manualLit = false;  // MANUAL button red
    bool outputEditEnabled = false;
    bool setpointEditsEnabled = false;
    bool outputDraggable = false;
    bool levelDraggable = false;
    bool applyPidEnabled = false;
    bool cancelPidEnabled = false;

    double levelLow = 0;
    double levelHigh = 100;
    std::vector<ControllerBand> levelBands;
    double levelPointer = 0;
    std::optional<double> levelBar;
    double outputPointer = kOutputScaleLow;
    std::optional<double> outputBar;
    // Where the two placed edits stand beside their gauges (values on the gauges' scales).
    double setpointEditAt = 0;
    double outputEditAt = kOutputScaleLow;

    std::string pvUnits;             // under the level gauge
    std::string pvUnitsParen;        // "(" + name + ")"
    std::string setpointUnitsParen;  // "(" + name + ")"
    std::string alarmType;           // "Absolute" or "Deviation"
    ControllerLamp lowAlarm;
    ControllerLamp highAlarm;
    std::string statusText;
    bool statusLamp = false;
    // The exchanged variables: "Tag", "Position", "Signal", "Signal Percent".
    std::string tag, position, signal, signalPercent;
};

// What the page, the sheet and the other pages do for the Controller Monitor.
class ControllerMonitorHost {
public:
    virtual ~ControllerMonitorHost() = default;
    virtual bool SheetReady() = 0;
    virtual void SetWaitCursor(bool on) = 0;
    virtual void ShowModeDisplay(const std::string& text, std::uint32_t colour, bool lampOff) = 0;
    virtual void ShowView(const ControllerMonitorView& view) = 0;
    virtual void SetEditText(ControllerEdit edit, const std::string& text) = 0;
    virtual std::string EditText(ControllerEdit edit) const = 0;
    virtual void FocusEdit(ControllerEdit edit) = 0;
    // One-shot write timers (kSetpointWriteTimer, kOutputWriteTimer); setting one re-arms it.
    virtual void SetTimer(int id, std::chrono::milliseconds delay) = 0;
    virtual void KillTimer(int id) = 0;
    // The current trend page takes the pass's samples.
    virtual void AddTrendSamples() = 0;
    // The device left setup mode by itself: the setup pages drop their edits and stop editing.
    virtual void DeviceLeftSetup() = 0;
    virtual void DeviceInFailsafe() = 0;
    virtual void EnterSetupMode() = 0;
    // False: stay in setup mode.
    virtual bool LeaveSetupMode() = 0;
    // 1 go on, 0 the password prompt was cancelled.
    virtual int AskDevicePassword() = 0;
    // Controller Setup shows the device values again.
    virtual void RefreshControllerSetup() = 0;
    // The trend pages show their controller buttons by the mode.
    virtual void RefreshTrendModeButtons() = 0;
    // A restore of device data from this page runs.
    virtual bool RestoreRunning() const = 0;
};

class ControllerMonitorModel {
public:
    explicit ControllerMonitorModel(ControllerMonitorHost& host);

    // Page set-up (without the picture, badge, console and worker, which the page does).
    void Initialise();
    // Page activation: the scaling, the output range read with 170/242, the values.
    void OnSetActive();
    // "AO_type_Selector" 1; with `withCommand` 170/242; the range kept. A failed read throws.
    void ReadOutputRange(bool withCommand);
    void ShowControllerValues();
    void ShowAlarmIndicators();
    // A poll pass ended with this block status and response word.
    void OnLiveValues(int status, int rspWord);

    // The user's drags (the gauges report a drag of pointer 0).
    void OnLevelPointerChange(double value);
    void OnOutputPointerChange(double value);
    // The three entry edits lose the focus (or Enter was pressed in them).
    void OnSetpointKillFocus();
    void OnLocalSetpointKillFocus();
    void OnOutputKillFocus();
    void OnTimer(int id);
    // Reset (42, pause, 249, the mode check, 3).
    void OnReset();

    // Modes.
    void OnAuto();
    void OnManual();
    int GoToNormalMode();
    int GoToSetupMode();
    void SetModeDisplay(int mode);
    void CheckDeviceMode(int status, int rspWord);

    // PID group.
    void OnCancelPid();
    void OnPidEditChange();
    void OnApplyPid();
    // Controller Setup's texts when it is left.
    void TakePidTexts(const LevelPidTexts& texts);
    LevelPidTexts PidTexts() const;

    // The trend page's output dialog: the next display puts the output pointer on the current.
    void MarkOutputFirstShow() { m_firstShow = true; }

    const ControllerMonitorView& View() const { return m_view; }
    int Mode() const { return m_modes.ShownMode(); }
    int LastMode() const { return m_modes.LastStableMode(); }
    bool NoPendingWrite() const { return m_noPendingWrite; }
    // Communication Lost was shown and the device has not been read again since.
    bool LineLost() const { return m_return.IsLost(); }
    bool PointersSettled() const { return m_pointersSettled; }
    float OutputLow() const { return m_outputLow; }
    float OutputHigh() const { return m_outputHigh; }

private:
    struct SetpointLimits {
        double low = 0;
        double high = 0;
    };
    SetpointLimits LevelLimits() const;
    void ShowUnits();
    void ShowLevelBands();
    void PlaceLevelPointer(double level);
    void PlaceOutputPointer(double mA);
    void TakeOwnPointerReports();
    void ShowExchanged();
    void Show() { m_host.ShowView(m_view); }
    void SetEdit(ControllerEdit edit, const std::string& text);
    void ShowModeButtons(bool autoLit);
    void RefreshEntries(int mode);
    void WriteSetpoint();
    void WriteOutput();
    // The device values again (read with `readCommand`) after a write that failed.
    void ShowDeviceValuesAfterFailure(int readCommand);
    bool ChangeMode(std::uint8_t mode, bool toNormal);
    // Communication is lost: the live values, bars, alarm lamps and status go blank.
    void ClearLiveValues();

    ControllerMonitorHost& m_host;
    ControllerMonitorView m_view;
    LevelModeTracker<ControllerMonitorHost> m_modes;
    float m_outputLow = static_cast<float>(kOutputScaleLow);
    float m_outputHigh = static_cast<float>(kOutputScaleHigh);
    bool m_firstShow = true;
    bool m_pointersSettled = false;
    bool m_ownReportPending = false;
    bool m_noPendingWrite = true;
    bool m_refreshRequested = false;
    bool m_initialized = false;
    // A mode change or the live refresh runs.
    bool m_busy = false;
    kv::appkit::LineReturn m_return;
};

// The top of an edit placed beside a gauge: y = bottom - (height - 18) x fraction - 18, kept
// within top .. bottom - 18 (pixels; the edit is 20 high).
int ControllerEditTop(int top, int bottom, double fraction);

}  // namespace kv::level38900
