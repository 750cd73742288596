/*
 * Holds the entries of the calibration parameters between the view's fields and the bound
 * variables, and sends the service gravities to the transmitter. LoadDeviceValues copies the bound
 * variables into m_values and shows them; ValidateEntries and IsModified take the fields back into
 * m_values; StoreVariables writes m_values to the bound variables; WriteSgData then sends commands
 * that carry them. m_beforeStore must be filled before anything is stored, because the sends use
 * it to put back what the transmitter refuses. Until OnInitDialog has run, the view is not called
 * for display or validation.
 */
#include "calibrate/GlmxCalParametersModel.h"

#include "calibrate/GlmxCalibrationCommon.h"
#include "helpers/UnitsCode.h"
#include "kv/platform/Clock.h"
#include "sheet/GlmxTagData.h"
#include "startup/GlmxGlobals.h"
#include "values/GlmxCommandCheck.h"

namespace kv::glmx {

namespace {

// The limits of the checks; single precision, as the fields hold them, so that a typed limit
// (3.8 mA, 0.001) compares equal to itself.
constexpr float kMinServiceGravity = 0.001f;
constexpr float kMaxDamping = 32.0f;
constexpr float kMinLowCurrent = 3.8f;
constexpr float kMaxHighCurrent = 20.5f;
constexpr float kLevelLimit = 9999.9f;
constexpr float kMaxReducedSpan = 99.0f;

}  // namespace

// Low and high limits of a pair work together: the low value is tested against the minimum and
// against the high value, the high value against the maximum. Currents of 4 and 21 mA pass
// sLEV206, since 4 is not above 21, and fail sLEV207, since 21 is above 20.5. Equal low and high
// values pass.
std::optional<const char*> CalParametersProblem(const GlmxCalParameters& v) {
    const float lowSg = TextFloat(v.sgLowerSer);
    const float highSg = TextFloat(v.sgUpperSer);
    const float sg = TextFloat(v.sgSer);
    // The order of the rows is the order of the messages, so moving a row changes which problem is
    // told first. The service gravity test is negated so that a value that is not a number fails
    // it too.
    const struct {
        bool fails;
        const char* symbol;
    } checks[] = {
        {lowSg < 0.0f || lowSg > highSg, "sLEV203"},
        {highSg > kMaxGravity, "sLEV204"},
        {!(sg > kMinServiceGravity) || sg > kMaxGravity, "sLEV202"},
        {v.damping < 0.0f || v.damping > kMaxDamping, "sLEV205"},
        {v.lowCurrent < kMinLowCurrent || v.lowCurrent > v.highCurrent, "sLEV206"},
        {v.highCurrent > kMaxHighCurrent, "sLEV207"},
        {v.lowLevel < -kLevelLimit || v.lowLevel > v.highLevel, "sLEV208"},
        {v.highLevel > kLevelLimit, "sLEV209"},
        {v.zeroShift < -kLevelLimit || v.zeroShift > kLevelLimit, "sLEV210"},
        {v.reducedSpan < 0.0f || v.reducedSpan > kMaxReducedSpan, "sLEV211"},
    };
    for (const auto& check : checks) {
        if (check.fails) {
            return check.symbol;
        }
    }
    return std::nullopt;
}

GlmxCalParametersModel::GlmxCalParametersModel(GlmxCalParametersView& view) : m_view(view) {}

void GlmxCalParametersModel::OnInitDialog() {
    m_initialised = true;
    LoadDeviceValues();
    EnableControls(m_editing);
    ReadInfoFields();
}

void GlmxCalParametersModel::Show() {
    if (!m_initialised) {
        return;
    }
    // The numbers are replaced in m_values by their FieldValue before they are shown, so the model
    // keeps the same values it hands to the view.
    for (float* value :
         {&m_values.lowLevel, &m_values.highLevel, &m_values.zeroShift, &m_values.reducedSpan,
          &m_values.damping, &m_values.lowCurrent, &m_values.highCurrent}) {
        *value = FieldValue(*value);
    }
    m_view.ShowEntries(m_values);
}

bool GlmxCalParametersModel::TakeEntries(bool report) {
    return m_view.TakeEntries(m_values, report);
}

// Sends no command: it takes what the bound variables hold now, so a device read has to come first
// for fresh values. It also runs before the window exists; Show then does nothing and the values
// wait in m_values.
void GlmxCalParametersModel::LoadDeviceValues() {
    m_values.levelUnit = kv::devframework::FormatUnitsCode(Bound<std::uint8_t>("LevUnits"));
    m_values.damping = Bound<float>("Damping");
    m_values.lowLevel = Bound<float>("Lowerlevel");
    m_values.highLevel = Bound<float>("UpperLevel");
    m_values.lowCurrent = Bound<float>("LowerSignal");
    m_values.highCurrent = Bound<float>("UpperSignal");
    m_values.zeroShift = Bound<float>("ZeroShift");
    m_values.reducedSpan = Bound<float>("ReducedSpan");
    m_values.sgLowerSer = GravityText(Bound<float>("SGLowerSer"));
    m_values.sgUpperSer = GravityText(Bound<float>("SGUpperSer"));
    m_values.sgSer = GravityText(Bound<float>("SGSer"));
    // The set's entries are the transmitter's again: nothing stored is left to put back.
    m_beforeStore = GlmxBoundSnapshot();
    Show();
}

void GlmxCalParametersModel::ReadInfoFields() {
    if (m_initialised) {
        m_view.ShowTagData(ReadGlmxTagData());
    }
}

void GlmxCalParametersModel::EnableControls(bool editing) {
    // Kept even before the window exists, so that OnInitDialog can apply the state asked for
    // earlier.
    m_editing = editing;
    if (!m_initialised) {
        return;
    }
    // The service decides which gravities can be edited: only the single one in level service,
    // only the lower and upper in interface service. Outside editing all three flags are false.
    const bool interface = InterfaceService();
    m_view.ShowEnables({editing, editing && !interface, editing && interface});
}

// Outside editing, or before the window exists, there is nothing to check and the answer is true.
// Otherwise the fields are taken first, because CalParametersProblem looks at m_values and not at
// the fields.
bool GlmxCalParametersModel::ValidateEntries() {
    if (!m_initialised || !m_editing) {
        return true;
    }
    if (!TakeEntries(true)) {
        return false;
    }
    if (const std::optional<const char*> problem = CalParametersProblem(m_values)) {
        CalBox(*problem);
        return false;
    }
    return true;
}

// Stores m_values as last taken and does not read the fields itself, so ValidateEntries or
// IsModified has to have taken them before.
void GlmxCalParametersModel::StoreVariables() {
    if (!m_initialised) {
        return;
    }
    // Must come before the first SetBound; taken later, the snapshot would hold the new entries
    // and a refused write could not restore the old values.
    KeepBeforeStore({"LevUnits", "Damping", "Lowerlevel", "LowerSignal", "ReducedSpan",
                     "UpperLevel", "UpperSignal", "ZeroShift", "SGSer", "SGLowerSer",
                     "SGUpperSer"});
    SetBound<std::uint8_t>("LevUnits", kv::devframework::UnitCodeFromName(m_values.levelUnit));
    SetBound("Damping", m_values.damping);
    SetBound("Lowerlevel", m_values.lowLevel);
    SetBound("LowerSignal", m_values.lowCurrent);
    SetBound("ReducedSpan", m_values.reducedSpan);
    SetBound("UpperLevel", m_values.highLevel);
    SetBound("UpperSignal", m_values.highCurrent);
    SetBound("ZeroShift", m_values.zeroShift);
    SetBound("SGSer", TextFloat(m_values.sgSer));
    SetBound("SGLowerSer", TextFloat(m_values.sgLowerSer));
    SetBound("SGUpperSer", TextFloat(m_values.sgUpperSer));
}

void GlmxCalParametersModel::KeepBeforeStore(std::initializer_list<std::string_view> names) {
    m_beforeStore.Take(names);
}

bool GlmxCalParametersModel::IsModified() {
    if (!m_initialised || !m_editing) {
        return false;
    }
    // A field that does not read as a number is a change the leave's checks will report: the
    // change test itself reads quietly, so the user hears of it once.
    if (!TakeEntries(false)) {
        return true;
    }
    // Compared as doubles: a typed 0.5 equals the bound float 0.5 because both hold it exactly,
    // while 0.8 rounds differently in the two precisions and counts as changed.
    const auto gravityChanged = [](const std::string& text, const char* name) {
        return TextNumber(text) != static_cast<double>(Bound<float>(name));
    };
    return kv::devframework::UnitCodeFromName(m_values.levelUnit) !=
               Bound<std::uint8_t>("LevUnits") ||
           m_values.damping != Bound<float>("Damping") ||
           m_values.lowLevel != Bound<float>("Lowerlevel") ||
           m_values.lowCurrent != Bound<float>("LowerSignal") ||
           m_values.reducedSpan != Bound<float>("ReducedSpan") ||
           gravityChanged(m_values.sgSer, "SGSer") ||
           m_values.highLevel != Bound<float>("UpperLevel") ||
           m_values.highCurrent != Bound<float>("UpperSignal") ||
           m_values.zeroShift != Bound<float>("ZeroShift") ||
           gravityChanged(m_values.sgLowerSer, "SGLowerSer") ||
           gravityChanged(m_values.sgUpperSer, "SGUpperSer");
}

// Refreshes only the bound variables; m_values and the fields follow when LoadDeviceValues runs.
// The replies go to a local check, so the caller learns nothing of a failure.
void GlmxCalParametersModel::ReadSgData() {
    GlmxCommandCheck reads;
    for (const int command :
         {calcmd::kReadSpecGrav, calcmd::kReadInterfaceSg, calcmd::kReadSgMeter}) {
        (void)SendCalCommand(reads, command);
    }
}

void GlmxCalParametersModel::WriteSgData(GlmxCommandCheck& check) {
    if (InterfaceService()) {
        (void)SendPuttingBack(check, calcmd::kWriteInterfaceSg, m_beforeStore,
                              {"SGLowerCal", "SGUpperCal", "SGLowerSer", "SGUpperSer"});
        kv::platform::Sleep(kCalGravityPause);
        // The transmitter recomputes the zero shift from the new gravities.
        const bool read = SendCalCommand(check, calcmd::kReadReducedSpan);
        kv::platform::Sleep(kCalWritePause);
        // The comparison counts only after an answered read, as the bound zero shift would
        // otherwise be an old one. If the page holds 10 and the read brings 12, the user is asked:
        // yes sends 10 again together with the page's reduced span, no leaves the 12.
        if (read && Bound<float>("ZeroShift") != m_values.zeroShift && CalConfirm("sLEV220")) {
            SetBound("ReducedSpan", m_values.reducedSpan);
            SetBound("ZeroShift", m_values.zeroShift);
            (void)SendPuttingBack(check, calcmd::kWriteReducedSpan, m_beforeStore,
                                  {"ZeroShift", "ReducedSpan"});
            kv::platform::Sleep(kCalWritePause);
        }
    } else {
        (void)SendPuttingBack(check, calcmd::kWriteSpecGrav, m_beforeStore, {"SGCal", "SGSer"});
        kv::platform::Sleep(kCalGravityPause);
    }
    // The meter's calibration gravity travels only with 246: sent when the Calibration page
    // stored another than the transmitter's, so the bound set never shows one the meter lacks.
    if (m_beforeStore.Changed("SGMeterCal")) {
        (void)SendPuttingBack(check, calcmd::kMeterCalB, m_beforeStore, {"SGMeterCal"});
        kv::platform::Sleep(kCalWritePause);
    }
    (void)SendCalCommand(check, calcmd::kReadReducedSpan);
}

// Changes the page's values only; the bound variables keep theirs until StoreVariables. Before the
// window exists the new range is kept and not shown.
void GlmxCalParametersModel::ShowRange(float lowLevel, float highLevel) {
    m_values.lowLevel = lowLevel;
    m_values.highLevel = highLevel;
    Show();
}

void GlmxCalParametersModel::ShowLevelServiceGravity(float sgSer) {
    m_values.sgSer = GravityText(sgSer);
    Show();
}

void GlmxCalParametersModel::ShowInterfaceServiceGravities(float lower, float upper) {
    m_values.sgLowerSer = GravityText(lower);
    m_values.sgUpperSer = GravityText(upper);
    Show();
}

}  // namespace kv::glmx
