/*
 * Runs the output current tools and the coupling reading of a calibration page through a view. A
 * current is fixed by storing FixedSignal and sending the command; a trim sends the reading the
 * user entered as MeasuredSignal. Coupling is a toggle: while m_couplingOn is set, each timer call
 * reads raw data and shows the level's offset from mid scale. Leaving the page ends coupling, and
 * StopFixedCurrent also sends a fixed current of zero.
 */
#include "calibrate/GlmxCalToolsModel.h"

#include "calibrate/GlmxCalibrationCommon.h"
#include "kv/platform/Clock.h"
#include "sheet/GlmxTagData.h"
#include "startup/GlmxGlobals.h"
#include "values/GlmxCommandCheck.h"

namespace kv::glmx {

namespace {

constexpr std::int32_t kMidScaleCounts = 1048560;
constexpr double kPercentPerCount = 0.0000476844;  // 1 / 20971.2
constexpr int kCouplingDecimals = 2;
constexpr float kFourMa = 4.0f;
constexpr float kTwentyMa = 20.0f;

}  // namespace

std::string CouplingText(std::int32_t smoothedLevel) {
    // Widened to 64 bits first, since a large negative level minus the mid scale would overflow 32
    // bits. A level of 1048560 gives 0, 1069531 gives about 1 percent and 0 gives about -50.
    const double offset =
        static_cast<double>(static_cast<std::int64_t>(smoothedLevel) - kMidScaleCounts) *
        kPercentPerCount;
    return FixedText(offset, kCouplingDecimals);
}

GlmxCalToolsModel::GlmxCalToolsModel(GlmxCalToolsView& view) : m_view(view) {}

void GlmxCalToolsModel::OnInitDialog() {
    m_initialised = true;
    EnableControls(m_editing);
    m_couplingOn = false;
    m_view.ShowLamp(false);
    Show();
    ReadInfoFields();
}

void GlmxCalToolsModel::EnableControls(bool editing) {
    m_editing = editing;
    if (m_initialised) {
        m_view.ShowEnables(editing);
    }
}

void GlmxCalToolsModel::ReadInfoFields() {
    if (m_initialised) {
        m_view.ShowTagData(ReadGlmxTagData());
    }
}

bool GlmxCalToolsModel::ValidateEntries() {
    // The fields are read only when the window exists and the page is being edited; otherwise the
    // answer is true at once.
    return !m_initialised || !m_editing || m_view.TakeEntries(m_entries);
}

void GlmxCalToolsModel::Show() {
    for (float* value :
         {&m_entries.fourMaReading, &m_entries.twentyMaReading, &m_entries.current}) {
        *value = FieldValue(*value);
    }
    m_view.ShowEntries(m_entries);
}

bool GlmxCalToolsModel::FixCurrent(float current) {
    // The value has to be bound before the command is sent, because the command takes it from
    // there. The result of Report lets the callers change their entries only after success.
    SetBound("FixedSignal", current);
    GlmxCommandCheck check;
    (void)SendCalCommand(check, calcmd::kFixCurrent);
    kv::platform::Sleep(kCalWritePause);
    return check.Report();
}

void GlmxCalToolsModel::Trim(int command, float measured) {
    SetBound("MeasuredSignal", measured);
    GlmxCommandCheck check;
    (void)SendCalCommand(check, command);
    kv::platform::Sleep(kCalWritePause);
    (void)check.Report();
}

void GlmxCalToolsModel::OnFourMa() {
    if (FixCurrent(kFourMa)) {
        // The reading starts at the nominal 4 mA. The user can then enter the measured current,
        // which OnSetZero sends for the trim; OnTwentyMa and OnSetGain work the same way at 20 mA.
        m_entries.fourMaReading = kFourMa;
        Show();
    }
}

void GlmxCalToolsModel::OnTwentyMa() {
    if (FixCurrent(kTwentyMa)) {
        m_entries.twentyMaReading = kTwentyMa;
        Show();
    }
}

void GlmxCalToolsModel::OnSetZero() {
    // An entry that cannot be taken stops here, so no trim goes out with an old reading.
    if (m_view.TakeEntries(m_entries)) {
        Trim(calcmd::kTrimZero, m_entries.fourMaReading);
    }
}

void GlmxCalToolsModel::OnSetGain() {
    if (m_view.TakeEntries(m_entries)) {
        Trim(calcmd::kTrimGain, m_entries.twentyMaReading);
    }
}

void GlmxCalToolsModel::OnSetCurrent() {
    if (!m_view.TakeEntries(m_entries)) {
        return;
    }
    // A refused current never reaches the bound set, so no later 40 can send it.
    if (m_entries.current < kMinSetCurrent || m_entries.current > kMaxSetCurrent) {
        CalBox("sCL3_100");
        return;
    }
    (void)FixCurrent(m_entries.current);
}

// Resets flag, lamp, text and timer together. With the flag cleared, a late OnTimer sends no read
// and shows the empty text.
void GlmxCalToolsModel::CouplingOff() {
    m_couplingOn = false;
    m_view.ShowLamp(false);
    m_coupling.clear();
    m_view.ShowCoupling(m_coupling);
    m_view.KillTimer(kCouplingTimer);
}

void GlmxCalToolsModel::OnCouplingMethod() {
    if (m_couplingOn) {
        CouplingOff();
        return;
    }
    m_couplingOn = true;
    m_view.ShowLamp(true);
    m_view.SetTimer(kCouplingTimer, kCouplingPeriod);
}

void GlmxCalToolsModel::OnTimer() {
    if (m_couplingOn) {
        // A read without an answer shows no reading rather than the last one.
        GlmxCommandCheck read;
        m_coupling = SendCalCommand(read, calcmd::kReadRawData)
                         ? CouplingText(Bound<std::int32_t>("SmoothedLevel"))
                         : std::string();
    }
    m_view.ShowCoupling(m_coupling);
}

void GlmxCalToolsModel::OnSetActive() {
    if (m_couplingOn) {
        m_view.SetTimer(kCouplingTimer, kCouplingResumePeriod);
    }
}

// Coupling ends before the entries are checked, so it stays off even when the check answers false.
bool GlmxCalToolsModel::OnKillActive() {
    if (m_couplingOn) {
        CouplingOff();
    }
    m_view.KillTimer(kCouplingTimer);
    return ValidateEntries();
}

void GlmxCalToolsModel::StopFixedCurrent() {
    // CouplingOff works through the view, so it is skipped until OnInitDialog has run.
    if (m_initialised) {
        CouplingOff();
    }
    // Sent even when this page was never shown: the Monitor's level scale fixes the current too,
    // and the loop must follow the level again once Calibration mode ends.
    (void)FixCurrent(0.0f);
}

// Ends coupling only; unlike StopFixedCurrent it sends no command, so a fixed current stays as it
// is.
void GlmxCalToolsModel::ResetTools() {
    if (m_initialised && m_couplingOn) {
        CouplingOff();
    }
}

}  // namespace kv::glmx
