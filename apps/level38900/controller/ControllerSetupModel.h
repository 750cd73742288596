#pragma once
// The Controller Setup page's work without widgets: the controller's configuration shown from
// the device variables with the count conversions, the Setpoint Unit list filtered by "Eng
// Units Options", change tracking from 500 ms after set-up, the ratio controls, the validation
// with its collected message, the writes of Apply (183, 181, 185, 187, 189 with pauses) and
// the writes after a restore. The page implements ControllerSetupHost and exchanges a
// ControllerSetupForm with the model, as a dialog's data exchange does. UI thread only.

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kv::level38900 {

inline constexpr std::chrono::milliseconds kSetupReadyDelay{500};
inline constexpr std::chrono::milliseconds kSetupWritePause{500};

// Counts of the controller values: 16384 = 100 %, controller periods of 0.06 s.
inline constexpr double kCountToPercent = 0.006103515625;
inline constexpr double kPercentToCount = 163.84;
inline constexpr double kRateLimitFactor = 9.830399780273437;  // 163.84 x 0.06f
inline constexpr float kRateToPeriods = 16.666668F;
inline constexpr double kPeriodSeconds = 0.06;

enum class SetupEdit : std::uint8_t {
    LowerSp,       // 5053
    UpperSp,       // 5054
    LowerSpLimit,  // 5055
    UpperSpLimit,  // 5056
    InitialSp,     // 1053
    RatioGain,     // 5057
    RatioBias,     // 5058
    P,             // 1064
    I,             // 1065
    D,             // 1066
    Kd,            // 1067
    Beta,          // 1068
    DeadZone,      // 1199
    RateLimit,     // 1200
    ResetBias,     // 1201
    ControllerRate,  // 1202
    LowAlarm,      // 1203
    HighAlarm,     // 1204
    Count,
};
inline constexpr std::size_t kSetupEditCount = static_cast<std::size_t>(SetupEdit::Count);

// The controls' state as the data exchange carries it.
struct ControllerSetupForm {
    std::array<std::string, kSetupEditCount> texts;
    std::vector<std::string> unitNames;
    std::string unitSelected;  // empty: the list shows nothing
    bool tracking = false;
    bool ratio = false;
    bool lowAlarm = false;
    bool highAlarm = false;
    bool direct = false;
    bool errorDerivative = false;
    bool deviation = false;
    std::string unitsText;  // "(" + PV units name + ")"

    bool editsEnabled = false;  // every editing control but the ones below
    bool lowAlarmValueEnabled = false;
    bool highAlarmValueEnabled = false;
    bool lowAlarmBoxEnabled = false;
    bool ratioBoxEnabled = true;
    bool ratioBoxVisible = true;
    bool ratioControlsVisible = false;
    bool applyEnabled = false;

    std::string& Text(SetupEdit edit) { return texts[static_cast<std::size_t>(edit)]; }
    const std::string& Text(SetupEdit edit) const { return texts[static_cast<std::size_t>(edit)]; }
};

class ControllerSetupHost {
public:
    virtual ~ControllerSetupHost() = default;
    virtual bool HasWindow() const = 0;
    // The form into the controls, and the controls' texts, checks and selection into the form.
    virtual void PushForm(const ControllerSetupForm& form) = 0;
    virtual void PullForm(ControllerSetupForm& form) = 0;
    virtual void FocusEdit(SetupEdit edit) = 0;
    virtual void SetWaitCursor(bool on) = 0;
    virtual void StartReadyTimer(std::chrono::milliseconds delay) = 0;
    // The Controller Monitor's P, I, D, Kd and Beta texts, and its alarm lamps again.
    virtual std::array<std::string, 5> MonitorPidTexts() = 0;
    virtual void ShowMonitorAlarmIndicators() = 0;
};

// The numbers of the page's edits that the validation tests.
struct ControllerSetupNumbers {
    double p = 0, i = 0, d = 0, kd = 0, beta = 0;
    double controllerRate = 0, resetBias = 0, deadZone = 0, rateLimit = 0;
    double lowLimit = 0, highLimit = 0, lowValue = 0, highValue = 0, initialSp = 0;
    double lowAlarm = 0, highAlarm = 0;
    bool deviation = false;
    double pvLrv = 0, pvUrv = 0;
};
// The lines of every failed rule, in order; empty when all hold.
std::string ControllerSetupRangeLines(const ControllerSetupNumbers& numbers);
// The largest output rate limit (%/s) for a controller rate in seconds.
float MaxOutputRateLimit(double controllerRate);
// Whether a controller rate asks for the rounding caution (not a multiple of 0.06 s).
bool ControllerRateNeedsCaution(double controllerRate);
// The count of a shown value: `deviceCount` while `text` is still `shownText`, else the nearest
// whole count of value x factor.
std::int32_t ControllerCount(const std::string& text, const std::string& shownText,
                             std::int32_t deviceCount, double factor);

inline constexpr char kSetupRangeHeader[] = "Input out of Range:\n";
inline constexpr char kRateCaution[] =
    "Caution: The Controller Rate will do rounding to be a multiple of 0.06 automatically.";
inline constexpr char kSymmetricAlarmNotice[] =
    "Low Controller Alarm will be automatically adjusted to be symmetrical to High Controller "
    "Alarm.";

class ControllerSetupModel {
public:
    explicit ControllerSetupModel(ControllerSetupHost& host);

    void OnInitDialog();
    void OnReadyTimer() { m_ready = true; }
    void OnSetActive();
    // Before the page is left: Apply's enable state is kept.
    void RememberApply();

    void UpdateModified();
    void OnAbsolute();
    void OnDeviation();
    void OnRatioClicked();
    void OnAlarmBoxClicked();
    void OnRateLimitKillFocus();
    void OnControllerRateKillFocus();
    void OnUnitChanged();

    void EnableEditing(bool editable);
    void ShowDeviceValues();
    void ShowPidTexts();
    void ShowAlarmValues();
    bool IsModified() const { return m_changed; }
    // Apply; true when it wrote (whatever the device answered).
    bool WriteChanges();
    // After a restore; throws the CKvHartException of a failed send.
    void WriteRestoredValues(std::uint8_t localSpUnits);

    const ControllerSetupForm& Form() const { return m_form; }
    bool Ready() const { return m_ready; }
    bool Editable() const { return m_editable; }

private:
    void Pull() { m_host.PullForm(m_form); }
    void Push() { m_host.PushForm(m_form); }
    void ShowValueTexts();
    void ShowAlarmTexts();
    void FillUnitList();
    void SelectDeviceUnit();
    void ShowFlags();
    void ShowScaling();
    void ApplyAlarmRules();
    bool AnyDifference() const;
    std::uint8_t FlagsFromControls() const;
    std::uint8_t SelectedUnitCode() const;
    bool ValidateInputs();
    void StoreValues();
    // The values of the variables the five writes carry.
    static std::vector<std::pair<const char*, double>> WrittenValues();
    // 183, 181, 185, 187, 189; a write the device did not take puts its variables back to
    // `before`. False when one failed.
    bool SendControllerWrites(bool pauses, bool throwing,
                              const std::vector<std::pair<const char*, double>>& before);
    void ShowRatioControls(bool shown);
    void AfterActivation();

    ControllerSetupHost& m_host;
    ControllerSetupForm m_form;
    bool m_initialized = false;
    bool m_ready = false;
    bool m_editable = false;
    bool m_changed = false;
    bool m_applyRemembered = false;
};

}  // namespace kv::level38900
