/*
 * Runs the diagnostics page as a chain of waited commands: a handler sends a command, the reply
 * lands in the bound values, and texts formed from those go to the view. Commands sent in a row
 * share one GlmxCommandCheck, whose report waits until the results are handled. Coefficients typed
 * by the user go the other way, checked and converted before they enter the bound set. m_meterOn
 * and m_active together decide whether a meter tick starts its timer again, because either can
 * change while a reply is awaited.
 */
#include "diagnostics/GlmxDiagnosticsModel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "calibrate/GlmxCalibrationCommon.h"
#include "configure/GlmxConfigModel.h"
#include "console/GlmxConsole.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/GlmxMonitorModel.h"
#include "sheet/GlmxPageFlow.h"
#include "sheet/GlmxTagData.h"
#include "startup/GlmxGlobals.h"
#include "values/GlmxCommandCheck.h"

namespace kv::glmx {

namespace {

constexpr std::chrono::milliseconds kDiagProcedureStartPause{1000};
constexpr std::chrono::milliseconds kDiagWriteSmoothingPause{1000};
constexpr std::chrono::milliseconds kDiagResetDataPause{2000};

constexpr std::uint8_t kDiagReversedSpanBit = 0x02;     // ConfigFlag1 bit 1
constexpr std::uint8_t kDiagMeterFittedBit = 0x08;      // ConfigFlag1 bit 3
constexpr std::uint8_t kDiagProcedureFailedBit = 0x10;  // FaultCode4 bit 4: autotune or sensor
constexpr std::uint8_t kDiagSensorRangeBit = 0x02;      // FaultCode1 bit 1

constexpr int kDiagCoefficientDecimals = 1;
constexpr int kDiagMeterDecimals = 3;

// The transmitter's limits of the smoothing coefficients.
constexpr float kDiagMinWInteg = 0.1f;
constexpr float kDiagMaxWInteg = 32.0f;
constexpr float kDiagMinDeadZone = 0.01f;
constexpr float kDiagMaxDeadZone = 10.0f;
constexpr double kDiagMinValCount = 1.0;
constexpr double kDiagMaxValCount = 320.0;
// The fewest counts the dead zone is written with.
constexpr std::int32_t kDiagMinDeadZoneCounts = 1000;

bool DiagInside(float value, float low, float high) {
    // Written so that a value that is not a number is outside.
    return value >= low && value <= high;
}

std::string DiagRc(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

}  // namespace

std::int64_t CalibratedSpan() {
    const std::int64_t span = static_cast<std::int64_t>(Bound<std::int32_t>("UpperLevCal")) -
                              Bound<std::int32_t>("LowerLevCal");
    // Negating makes a reversed calibration positive: with 1000 in UpperLevCal, 5000 in
    // LowerLevCal and the bit set, -4000 becomes 4000. A zero or negative span is still possible,
    // and callers have to cope with it.
    return (Bound<std::uint8_t>("ConfigFlag1") & kDiagReversedSpanBit) != 0 ? -span : span;
}

GlmxCoefficientTexts CoefficientTexts() {
    const std::int64_t span = CalibratedSpan();
    GlmxCoefficientTexts texts;
    texts.wInteg = FixedText(Bound<float>("SmartSm"), kDiagCoefficientDecimals);
    // The stored count as a share of the span: 1000 counts of a span of 40000 show as 2.5. A zero
    // span cannot be divided by, so it gets a fixed text.
    texts.deadZone =
        span == 0 ? FixedText(0.0, kDiagCoefficientDecimals)
                  : FixedText(Bound<std::int32_t>("SmartSmDB") * 100.0 / static_cast<double>(span),
                              kDiagCoefficientDecimals);
    texts.wVal = FixedText(Bound<std::int16_t>("ValCount") / GlmxConfigModel::TicksPerSecond(),
                           kDiagCoefficientDecimals);
    return texts;
}

GlmxSmoothing ConvertCoefficients(const GlmxCoefficients& typed) {
    GlmxSmoothing smoothing;
    // Filled in before its check, so a refused result can hold a refused value. Callers look at
    // refusal first and use the numbers only when it is null.
    smoothing.smartSm = typed.wInteg;
    // Checked as a double before it becomes a count, so a huge entry cannot overflow.
    const double valCount = std::trunc(typed.wVal * GlmxConfigModel::TicksPerSecond());
    if (!DiagInside(typed.wInteg, kDiagMinWInteg, kDiagMaxWInteg)) {
        smoothing.refusal = "sLDIAG8";
        return smoothing;
    }
    if (!DiagInside(typed.deadZone, kDiagMinDeadZone, kDiagMaxDeadZone)) {
        smoothing.refusal = "sLDIAG9";
        return smoothing;
    }
    // At most 10 % of a span of 33 bits: the count fits.
    const double counts = std::trunc(typed.deadZone * static_cast<double>(CalibratedSpan()) * 0.01);
    // Small entries are raised, not refused: over a span of 40000, 5 % gives 2000 counts, but 1 %
    // gives 400 and is written as 1000. A zero or negative span also ends at 1000.
    smoothing.deadZoneCounts = std::max(static_cast<std::int32_t>(counts), kDiagMinDeadZoneCounts);
    // Negated so that a value that is not a number is refused too. The cast below therefore gets 1
    // to 320, which an int16 holds.
    if (!(valCount >= kDiagMinValCount && valCount <= kDiagMaxValCount)) {
        smoothing.refusal = "sLDIAG10";
        return smoothing;
    }
    smoothing.valCount = static_cast<std::int16_t>(valCount);
    return smoothing;
}

GlmxDiagnosticsModel::GlmxDiagnosticsModel(GlmxDiagnosticsView& view) : m_view(view) {}

void GlmxDiagnosticsModel::OnInitDialog() {
    // Set before the calls below, because EnableControls and ReadInfoFields leave the view alone
    // until it is true.
    m_initialised = true;
    EnableControls(m_enabled);
    m_meterOn = false;
    LoadDeviceValues();
    m_view.ShowMeterLamp(false);
}

void GlmxDiagnosticsModel::EnableControls(bool enable) {
    m_enabled = enable;
    if (m_initialised) {
        m_view.ShowEnables(enable);
    }
}

void GlmxDiagnosticsModel::ReadInfoFields() {
    if (m_initialised) {
        m_view.ShowTagData(ReadGlmxTagData());
    }
}

void GlmxDiagnosticsModel::ShowCoefficients() {
    m_coefficients = CoefficientTexts();
    m_view.ShowCoefficients(m_coefficients);
}

void GlmxDiagnosticsModel::LoadDeviceValues() {
    // ShowCoefficients writes to the view without testing m_initialised, so the page has to be
    // built by now; OnSetActive tests the flag before it calls.
    ShowCoefficients();
    ReadInfoFields();
}

bool GlmxDiagnosticsModel::ReadContinuousData(GlmxCommandCheck& check) {
    CmdCtrlBlock block(1, 1);
    const bool answered = check.Send(diagcmd::kReadContDiag, block);
    // Without an answer the bound values are not the transmitter's: nothing is shown.
    m_continuousData = answered ? FormatConsoleResponse(block) : std::string();
    m_view.ShowContinuousData(m_continuousData);
    return answered;
}

void GlmxDiagnosticsModel::OnSetActive() {
    m_active = true;
    GlmxCommandCheck check;
    {
        // The inner braces end the wait before Report, so that a message does not come up under
        // the wait cursor.
        const GlmxWaitScope wait(m_view);
        (void)ReadContinuousData(check);
        const bool smoothingRead = SendCalCommand(check, diagcmd::kReadSmoothing);
        if (m_initialised && smoothingRead) {
            LoadDeviceValues();
        }
    }
    (void)check.Report();
    // Leaving the page stops the timer but not the meter, so its read-out goes on when the page
    // comes back.
    if (m_meterOn) {
        m_view.SetTimer(kMeterTimer, kMeterPeriod);
    }
}

void GlmxDiagnosticsModel::OnKillActive() {
    // Cleared so that a tick still waiting for its reply does not start the timer again on a page
    // that was left.
    m_active = false;
    if (m_meterOn) {
        m_view.KillTimer(kMeterTimer);
    }
}

void GlmxDiagnosticsModel::OnSaveCoef() {
    GlmxCoefficients typed;
    if (!m_view.TakeCoefficients(typed)) {
        return;
    }
    const GlmxSmoothing smoothing = ConvertCoefficients(typed);
    if (smoothing.refusal != nullptr) {
        CalBox(smoothing.refusal);
        return;
    }
    // Only values the transmitter took stay in the bound set (the data file and the report
    // read them there).
    const float oldSmartSm = Bound<float>("SmartSm");
    const auto oldDeadZone = Bound<std::int32_t>("SmartSmDB");
    const auto oldValCount = Bound<std::int16_t>("ValCount");
    // The send below is given only a command number: the values written come from the bound set,
    // so they have to be there first.
    SetBound("SmartSm", smoothing.smartSm);
    SetBound("SmartSmDB", smoothing.deadZoneCounts);
    SetBound("ValCount", smoothing.valCount);
    GlmxCommandCheck check;
    const bool taken = SendCalCommand(check, diagcmd::kWriteSmoothing);
    kv::platform::Sleep(kDiagWriteSmoothingPause);
    if (!taken) {
        SetBound("SmartSm", oldSmartSm);
        SetBound("SmartSmDB", oldDeadZone);
        SetBound("ValCount", oldValCount);
    }
    (void)check.Report();
}

bool GlmxDiagnosticsModel::RunProcedure(int command, const char* text) {
    GlmxCommandCheck check;
    if (!SendCalCommand(check, command)) {
        (void)check.Report();
        return false;
    }
    kv::platform::Sleep(kDiagProcedureStartPause);
    m_view.RunProcedure(DiagRc(text));
    // True means that the procedure was started and its dialog has closed, not that it went well;
    // callers find the outcome from the fault codes.
    return true;
}

void GlmxDiagnosticsModel::OnAutoTune() {
    if (!RunProcedure(diagcmd::kPerformAutotune, "sLDIAG7")) {
        return;
    }
    // Without the fault codes the outcome is unknown: neither message is shown.
    GlmxCommandCheck check;
    if (!SendCalCommand(check, diagcmd::kReadFaultCodes)) {
        (void)check.Report();
        return;
    }
    if ((Bound<std::uint8_t>("FaultCode4") & kDiagProcedureFailedBit) != 0) {
        CalBox("sHC295");
        return;
    }
    CalBox("sHC295a");
    // Both reads are sent before either result is tested; joined in one condition, a failed first
    // read would leave out the second.
    const bool rawRead = SendCalCommand(check, diagcmd::kReadRawData);
    const bool smoothingRead = SendCalCommand(check, diagcmd::kReadSmoothing);
    // The cells show the tuned values only when both reads brought the transmitter's.
    if (rawRead && smoothingRead) {
        ShowCoefficients();
    }
    (void)check.Report();
}

void GlmxDiagnosticsModel::OnSensorTest() {
    if (!CalConfirm("sLDIAG1") || !RunProcedure(diagcmd::kPerformDiag, "sLDIAG2")) {
        return;
    }
    GlmxCommandCheck check;
    if (!SendCalCommand(check, diagcmd::kReadMode)) {
        (void)check.Report();
        return;
    }
    // If the transmitter is still in its procedure when the dialog closes, there is no verdict
    // yet: the Monitor takes over and no fault codes are read.
    if (Bound<std::uint8_t>("Mode") == kProcedureMode) {
        m_view.ShowProcedureMode();
        return;
    }
    if (!SendCalCommand(check, diagcmd::kReadFaultCodes)) {
        (void)check.Report();
        return;
    }
    if ((Bound<std::uint8_t>("FaultCode4") & kDiagProcedureFailedBit) != 0) {
        CalBox("sLDIAG3");
    } else if ((Bound<std::uint8_t>("FaultCode1") & kDiagSensorRangeBit) != 0) {
        CalBox("sLDIAG4");
    } else {
        CalBox("sLDIAG5");
    }
}

void GlmxDiagnosticsModel::OnResetData() {
    if (!CalConfirm("sLDIAG6")) {
        return;
    }
    GlmxCommandCheck check;
    if (SendCalCommand(check, diagcmd::kResetContDiag)) {
        // Gives the transmitter time before its data are read back. When the reset is not taken,
        // nothing is read and the cell keeps its text.
        kv::platform::Sleep(kDiagResetDataPause);
        (void)ReadContinuousData(check);
    }
    (void)check.Report();
}

void GlmxDiagnosticsModel::ShowMeterReading(std::string text) {
    m_meterReading = std::move(text);
    m_view.ShowMeterReading(m_meterReading);
}

void GlmxDiagnosticsModel::MeterOff() {
    // OnTimer looks at this flag after its reply, so clearing it keeps a tick under way from
    // starting the timer again.
    m_meterOn = false;
    m_view.ShowMeterLamp(false);
    m_view.KillTimer(kMeterTimer);
    ShowMeterReading(std::string());
}

void GlmxDiagnosticsModel::OnMeterOnOff() {
    if ((Bound<std::uint8_t>("ConfigFlag1") & kDiagMeterFittedBit) == 0) {
        CalBox("sDIAG100");
        // Also ends a read-out a meter switched on before the flag changed.
        MeterOff();
        return;
    }
    if (m_meterOn) {
        MeterOff();
        return;
    }
    m_meterOn = true;
    m_view.ShowMeterLamp(true);
    m_view.SetTimer(kMeterTimer, kMeterPeriod);
}

void GlmxDiagnosticsModel::OnTimer() {
    // Stopped for the exchange, so a slow reply never stacks ticks.
    m_view.KillTimer(kMeterTimer);
    if (!m_meterOn) {
        return;
    }
    // A tick reports nothing: a lost reading shows as an empty cell until the next one.
    GlmxCommandCheck read;
    ShowMeterReading(SendCalCommand(read, diagcmd::kReadSgMeter, false)
                         ? FixedText(Bound<float>("SGMeter"), kDiagMeterDecimals)
                         : std::string());
    // The meter may have been switched off, or the page left, while the reply was awaited.
    if (m_meterOn && m_active) {
        // The period starts after the reply, so a 400 ms exchange puts readings about 1.9 s apart.
        m_view.SetTimer(kMeterTimer, kMeterPeriod);
    }
}

}  // namespace kv::glmx
