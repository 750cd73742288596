#pragma once
// The Controller page of Orlent JVP without widgets: the process controller's mode (remote,
// local or manual), PV, working, remote and ratio setpoints, output and alarm, refreshed from
// the Monitor's live reads; the local setpoint dragged on the PV scale (178), the manual output
// dragged on the output bar or entered (155), Set Local and Set Remote (178, then the Monitor's
// Set Normal Mode), Set Manual through the Monitor, the simulated PV at access level 8, and the
// page's menus. Every command waits for its answer on the UI thread; a command the device does
// not take is named in a box and the page keeps the device's state. The widgets are behind
// Jvp1ControllerView (tests record it). UI thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "check/CheckPageModel.h"
#include "controller/ControllerDevice.h"
#include "sheet/Jvp1PageHooks.h"

namespace kv::jvp {

// WM_COMMAND ids of the page's menus.
inline constexpr int kCtrlCmdSetLocal = 32830;
inline constexpr int kCtrlCmdSetRemote = 32831;
inline constexpr int kCtrlCmdSetManual = 32832;
inline constexpr int kCtrlCmdSetOutput = 32834;
inline constexpr int kCtrlCmdHelp = 32837;

// The manual output the page sends, in percent of the signal span.
inline constexpr float kLowestOutput = -5.0F;
inline constexpr float kHighestOutput = 110.0F;
// Refreshes left out after a setpoint or output write, so that the device's old values do not
// show for a moment.
inline constexpr int kRefreshesSkippedAfterWrite = 4;
// Access level that may switch the simulated PV.
inline constexpr int kSimulateAccessLevel = 8;

// The mode index of the page: its mode text is entry (index - 2) of sCL5_87.
enum class Jvp1ControllerMode { Remote = 2, Local = 3, Manual = 4 };

// What the page shows; the view draws all of it at each Show.
struct Jvp1ControllerDisplay {
    kv::appkit::ControllerIdentity identity;
    std::string modeText;
    std::string statusText;  // the alarm, empty without one
    bool alarmLamp = false;
    std::string setpointText, pvText, outputText, remoteSetpointText, ratioSetpointText;
    std::string spUnits, pvUnits;
    bool ratioShown = false;
    // Scale 1133: PV and the working setpoint over the PV range.
    float scaleLow = 0.0F, scaleHigh = 100.0F;
    float pvMarker = 0.0F, setpointPointer = 0.0F;
    bool setpointDraggable = false;
    std::string markerLabels[2];
    // Bar 1014: the position as a signal and the output.
    float positionAsSignal = 50.0F, outputPointer = 50.0F;
    bool outputDraggable = false;
    bool simulatedLamp = false;
    bool simulateVisible = false;
    bool simulateEnabled = false;
    bool editing = false;
};

class Jvp1ControllerView {
public:
    virtual ~Jvp1ControllerView() = default;
    virtual void Show(const Jvp1ControllerDisplay& display) = 0;
    // The Set Output entry (a float) under `prompt`; nullopt when cancelled.
    virtual std::optional<float> AskOutput(const std::string& prompt) = 0;
};

struct Jvp1ControllerLinks {
    // The Monitor's Set Manual Mode, run at once: nonzero when the device is in manual mode
    // afterwards.
    std::function<int()> setManualMode;
    // Posts the Monitor's Set Normal Mode (32771): it runs after the calling handler.
    std::function<void()> postNormalMode;
    // The sheet's commands of the menus (Report Setup, Report, Detach Trend, Help).
    std::function<void(int id)> sheetCommand;
};

class Jvp1ControllerModel final : public PageHooks {
public:
    Jvp1ControllerModel(Jvp1ControllerView& view, Jvp1ControllerLinks links);
    Jvp1ControllerModel(const Jvp1ControllerModel&) = delete;
    Jvp1ControllerModel& operator=(const Jvp1ControllerModel&) = delete;

    void OnInitDialog(bool startAborted);
    void OnSetActive();
    // The page left the sheet: it has no window until it is initialised again.
    void OnDestroy();
    void ReadInfoFields();
    void RefreshMode();
    void ShowScaleSettings();
    // One refresh from the Monitor's live reads.
    void RefreshLiveValues();

    // The output dropped on the bar or entered (percent); false when editing is off.
    bool SetOutput(float percent);
    // The setpoint dropped on the scale (PV units); false when editing is off.
    bool SetSetpoint(float value);
    void OnSetLocal() { SetLocalRemote(Jvp1ControllerMode::Local); }
    void OnSetRemote() { SetLocalRemote(Jvp1ControllerMode::Remote); }
    void OnSetManual();
    void OnSetOutput();
    void OnSimulate();

    std::vector<kv::appkit::CheckMenuItem> MenuItems(bool trendDetached) const;
    // A menu command: the page's own, or the sheet's.
    void RunCommand(int command);

    Jvp1ControllerMode Mode() const { return m_mode; }
    float ManualOutput() const { return m_manualOutput; }
    int SkipCount() const { return m_skip; }
    bool Initialized() const { return m_initialized; }
    bool Editing() const { return m_editing; }
    const Jvp1ControllerDisplay& Display() const { return m_display; }

    // PageHooks: the sheet switches editing and refreshes scale, identity and mode; the Monitor
    // hands over its live reads.
    void EnableControls(bool enable) override;
    void RefreshValues() override;
    void ShowLiveValues() override { RefreshLiveValues(); }
    // The value texts, the alarm and the values of the scale and the bar go (the bars show none);
    // the setpoint and output pointers stay where they are.
    void ClearLiveValues() override;

private:
    void ReadIdentity();
    void ReadModeIndex();
    void SetModeIndex(Jvp1ControllerMode mode);
    void ReadManualOutput();
    void ShowAlarm(float pv, float setpoint);
    void ShowSimulate();
    void SetLocalRemote(Jvp1ControllerMode mode);
    // Sends 178 and names it in a box when the device did not take it.
    bool WriteLocalRemote();
    void Fill();

    Jvp1ControllerView& m_view;
    Jvp1ControllerLinks m_links;
    Jvp1ControllerDisplay m_display;
    Jvp1ControllerMode m_mode = Jvp1ControllerMode::Remote;
    float m_manualOutput = 0.0F;
    int m_skip = 0;
    bool m_editing = false;
    bool m_initialized = false;
};

}  // namespace kv::jvp
