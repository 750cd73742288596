#pragma once
// The Configuration page of Orlent GLMX without widgets: identification, polling address,
// service, mounting, action, language, the button lock and its password, failsafe current,
// alarms and their delays, and the controller's setpoint range, initial setpoint, unit and rate.
// Delays and the rate are shown in seconds and kept by the transmitter in ticks (10 a second, or
// 8.33 with ConfigFlag3 bit 5). The page operations the sheet calls (read, show, enable, validate,
// change test, store, write), Apply, and which controls the check boxes show. Commands wait on
// the UI thread; every write is looked at (GlmxWriteSequence). The widgets are behind
// GlmxConfigView (tests record it). UI thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sheet/GlmxPageFlow.h"
#include "sheet/GlmxTagData.h"
#include "sheet/GlmxWriteSequence.h"

namespace kv::glmx {

inline constexpr int kConfigHelpContext = 17;
// The controller period is at least two ticks.
inline constexpr int kMinControllerTicks = 2;

// What the page's controls hold (the page's members).
struct GlmxConfigValues {
    std::string tag;                // 1009, at most 8
    std::string descriptor;         // 1076, at most 16
    std::string message;            // 1077, at most 32
    std::string date;               // 1011
    std::int64_t assembly = 0;      // 1079
    int pollingAddress = 0;         // 1080
    int mode = 0;                   // 1297: 0 level, 1 interface
    int mounting = 0;               // 1298: 0 left, 1 right
    int action = 0;                 // 1299: 0 direct, 1 reverse
    int language = 0;               // 1088: 0 English, 1 French
    bool lock = false;              // 1101
    int password = 1;               // 1317
    bool failsafeOn = false;        // 1287
    float failsafe = 0.0F;          // 1306, mA
    bool lowAlarmOn = false;        // 1019
    float lowAlarm = 0.0F;          // 1307
    bool highAlarmOn = false;       // 1020
    float highAlarm = 0.0F;         // 1308
    float time1 = 0.0F;             // 1046, s
    bool delayEnabled = false;      // 1291: failsafe delay in use
    float time2 = 0.0F;             // 1049, s
    bool controllerEnable = false;  // 1102
    float lowSetpoint = 0.0F;       // 1152
    float highSetpoint = 0.0F;      // 1100
    float initialSetpoint = 0.0F;   // 1153
    std::string setpointUnit;       // 1318
    std::string rate;               // 1103, seconds as text
    friend bool operator==(const GlmxConfigValues&, const GlmxConfigValues&) = default;
};

// Which of the page's hideable controls are shown.
struct GlmxConfigShown {
    bool time1 = false;            // 1046 with 1291 "Enabled"
    bool time2 = false;            // 1049
    bool failsafe = false;         // 1306
    bool lowAlarm = false;         // 1307
    bool highAlarm = false;        // 1308
    bool password = false;         // 1317 with its label 1002
    bool controllerGroup = false;  // 1102 and the group 1321
    bool controllerItems = false;  // the setpoints, unit, rate and their labels
    friend bool operator==(const GlmxConfigShown&, const GlmxConfigShown&) = default;
};

// The tag data as the Configuration page shows them: tag, descriptor and message without their
// outer blanks.
GlmxTagData GlmxTrimmedTagData();

class GlmxConfigView {
public:
    virtual ~GlmxConfigView() = default;
    // The controls into `values` (a hidden edit keeps its value); nothing when an entry is no
    // number of its kind, after the framework's prompt when `report` is set.
    virtual std::optional<GlmxConfigValues> ReadValues(const GlmxConfigValues& values,
                                                       bool report) = 0;
    // The check boxes, lists and texts into `values`; the numbers keep theirs.
    virtual GlmxConfigValues ReadChoices(const GlmxConfigValues& values) = 0;
    virtual void ShowValues(const GlmxConfigValues& values) = 0;
    virtual void ShowInfo(const GlmxTagData& info) = 0;
    virtual void ShowControls(const GlmxConfigShown& shown) = 0;
    // "(" + level unit + ")" beside both alarm levels.
    virtual void ShowLevelUnits(const std::string& text) = 0;
    // The data controls; the polling address only when `pollingAddress` too.
    virtual void EnableControls(bool editing, bool pollingAddress) = 0;
    virtual void EnableApply(bool enable) = 0;
    virtual void SetWaitCursor(bool on) = 0;
    // Every page shows the device's tag data again.
    virtual void UpdateTagData() = 0;
};

class GlmxConfigModel {
public:
    explicit GlmxConfigModel(GlmxConfigView& view);

    // The setpoint units the page offers, from "degC" to "%".
    static std::vector<std::string> SetpointUnitNames();
    // Ticks per second of the transmitter's delays and rate: 8.33 with ConfigFlag3 bit 5, else 10.
    static double TicksPerSecond();
    // Seconds to ticks: trunc(seconds x ticks-per-second + 0.5).
    static int SecondsToTicks(double seconds);
    // A stored delay: below one tick is -1 (off).
    static std::int16_t DelayTicks(double seconds);
    // The rate stored: at least two ticks.
    static std::int16_t RateTicks(double seconds);
    // Ticks shown as seconds with one decimal (delays), and the rate "%.2f".
    static float DelaySeconds(std::int16_t ticks);
    static std::string RateText(std::int16_t ticks);

    // The page operations.
    void ReadDeviceValues();
    void LoadDeviceValues();
    void ReadInfoFields();
    void EnableControls(bool editing);
    bool ValidateEntries();
    bool IsModified() const;
    void StoreVariables();
    bool WriteToDevice();

    // The dialog exists (nothing when the offline start loaded no file).
    void OnInitDialog();
    void OnSetActive();
    void OnApply();
    // Modified cleared and Apply off (Apply, before its change test).
    void MarkApplied();
    // Any entry changed.
    void OnChange();
    // The check boxes.
    void OnControllerEnable();
    void OnFailsafe();
    void OnLock();
    void OnDelayEnabled();
    void OnAlarmCheck();

    const GlmxConfigValues& Values() const { return m_values; }
    bool Initialised() const { return m_initialised; }
    bool Editing() const { return m_editing; }
    bool Modified() const { return m_modified; }
    bool AlarmDelayShown() const { return m_alarmDelayShown; }
    GlmxConfigShown Shown() const;

private:
    bool ReadControls(bool report);
    void ReadForCheck();
    // Runs `refresh` (which shows the device's tag data on every page) and keeps the page's
    // entries.
    void KeepEntriesWhile(const std::function<void()>& refresh);
    void Show();
    void ShowAndLayout();
    void EnableApply();
    // The page's checks in order; the first failure's message symbol, or null.
    const char* FirstFailure() const;

    GlmxConfigView& m_view;
    GlmxConfigValues m_values;
    bool m_initialised = false;
    bool m_editing = false;
    bool m_modified = false;
    bool m_alarmDelayShown = false;
    // The variables as the transmitter held them before the last store.
    GlmxBoundSnapshot m_beforeStore;
    bool m_controllerEnabledBefore = false;
};

}  // namespace kv::glmx
