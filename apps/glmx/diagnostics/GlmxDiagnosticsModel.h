#pragma once
// The Transmitter Diagnostics page of Orlent GLMX without widgets: the continuous diagnostic data
// (150, shown as the console shows it; reset with 151), the three smoothing coefficients (204,
// checked and written with 205), the transmitter's autotune (174) and sensor test (173) watched
// by the Running Procedure dialog, and the specific-gravity meter's read-out, which timer 4 runs
// while the meter is on and the page is active. Every command waits for its reply; a command the
// transmitter did not take is named in a box and nothing is shown as its result. The widgets, the
// dialog and the Monitor's handling of mode 8 are behind GlmxDiagnosticsView. UI thread only.

#include <chrono>
#include <cstdint>
#include <string>

namespace kv::glmx {

class GlmxCommandCheck;
struct GlmxTagData;

inline constexpr int kMeterTimer = 4;
inline constexpr std::chrono::milliseconds kMeterPeriod{1500};

namespace diagcmd {
constexpr int kReadMode = 160;
constexpr int kReadFaultCodes = 148;
constexpr int kReadContDiag = 150;
constexpr int kResetContDiag = 151;
constexpr int kReadSgMeter = 152;
constexpr int kReadRawData = 170;
constexpr int kPerformDiag = 173;
constexpr int kPerformAutotune = 174;
constexpr int kReadSmoothing = 204;
constexpr int kWriteSmoothing = 205;
}  // namespace diagcmd

// The smoothing coefficients as the page's cells hold them: W Integ. (s, 1108), DZ Integ. (% of
// the calibrated span, 1110) and W Val (s, 1109).
template <class T>
struct GlmxCoefficientCells {
    T wInteg{};
    T deadZone{};
    T wVal{};
    friend bool operator==(const GlmxCoefficientCells&, const GlmxCoefficientCells&) = default;
};
using GlmxCoefficients = GlmxCoefficientCells<float>;
using GlmxCoefficientTexts = GlmxCoefficientCells<std::string>;

// The calibrated span in raw counts: UpperLevCal - LowerLevCal, negated when ConfigFlag1 bit 1
// reverses it. Formed in 64 bits, so extreme calibration counts cannot overflow.
std::int64_t CalibratedSpan();
// The cells' texts of the bound SmartSm, SmartSmDB and ValCount ("%.1f" each; the dead zone
// "0.0" for a zero span).
GlmxCoefficientTexts CoefficientTexts();

// What Save Coef. would write: the typed values converted to the transmitter's, or the text
// symbol of the first check that refused them.
struct GlmxSmoothing {
    float smartSm = 0.0f;
    std::int32_t deadZoneCounts = 0;
    std::int16_t valCount = 0;
    const char* refusal = nullptr;
};
GlmxSmoothing ConvertCoefficients(const GlmxCoefficients& typed);

class GlmxDiagnosticsView {
public:
    virtual ~GlmxDiagnosticsView() = default;
    // The three cells as numbers; false when one holds no number (its field told the user).
    virtual bool TakeCoefficients(GlmxCoefficients& typed) = 0;
    virtual void ShowCoefficients(const GlmxCoefficientTexts& texts) = 0;
    virtual void ShowEnables(bool enabled) = 0;
    virtual void ShowTagData(const GlmxTagData& data) = 0;
    virtual void ShowContinuousData(const std::string& text) = 0;
    virtual void ShowMeterReading(const std::string& text) = 0;
    virtual void ShowMeterLamp(bool lit) = 0;
    virtual void SetWaitCursor(bool on) = 0;
    virtual void SetTimer(int id, std::chrono::milliseconds period) = 0;
    virtual void KillTimer(int id) = 0;
    // The Running Procedure dialog with `text`, modal until the transmitter's procedure is over.
    virtual void RunProcedure(const std::string& text) = 0;
    // The Monitor's handling of mode 8: the page set of the shown mode is left, mode 8 shown.
    virtual void ShowProcedureMode() = 0;
};

class GlmxDiagnosticsModel {
public:
    explicit GlmxDiagnosticsModel(GlmxDiagnosticsView& view);

    void OnInitDialog();
    void EnableControls(bool enable);
    void ReadInfoFields();
    void LoadDeviceValues();
    // Reads the continuous data and the coefficients; the meter's timer again when it is on.
    void OnSetActive();
    void OnKillActive();

    void OnSaveCoef();
    void OnAutoTune();
    void OnSensorTest();
    void OnResetData();
    void OnMeterOnOff();
    // A tick of timer 4: the timer rests while 152 is read.
    void OnTimer();

    bool Initialised() const { return m_initialised; }
    bool MeterOn() const { return m_meterOn; }
    const GlmxCoefficientTexts& Coefficients() const { return m_coefficients; }
    const std::string& ContinuousData() const { return m_continuousData; }
    const std::string& MeterReading() const { return m_meterReading; }

private:
    void ShowCoefficients();
    // 150 into the continuous data's cell; emptied when it was not answered.
    bool ReadContinuousData(GlmxCommandCheck& check);
    void MeterOff();
    void ShowMeterReading(std::string text);
    // Starts a procedure with `command`, then the Running Procedure dialog with `text`; false
    // (the box told why) when the transmitter did not take the command.
    bool RunProcedure(int command, const char* text);

    GlmxDiagnosticsView& m_view;
    GlmxCoefficientTexts m_coefficients;
    std::string m_continuousData;
    std::string m_meterReading;
    bool m_initialised = false;
    bool m_enabled = false;
    bool m_meterOn = false;
    bool m_active = false;
};

}  // namespace kv::glmx
