#include "calibrate/GlmxCalibrationModel.h"

#include <cstdint>
#include <vector>

#include "calibrate/GlmxCalParametersModel.h"
#include "calibrate/GlmxCalibrationCommon.h"
#include "hart/NoWaitBlock.h"
#include "hart/TableCommand.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "sheet/GlmxTagData.h"
#include "sheet/GlmxWriteSequence.h"
#include "startup/GlmxGlobals.h"
#include "values/GlmxCommandCheck.h"

namespace kv::glmx {

namespace {

constexpr int kResponseCodeShift = 8;
constexpr int kResponseCodeMask = 0xFF;

// The transmitter's refusals of a set-range command and their messages.
struct RangeRefusal {
    int code;
    const char* symbol;
};
constexpr RangeRefusal kRangeRefusals[] = {
    {7, "sUTIL10"},   // in write-protect mode
    {9, "sUTIL11"},   // applied process too high
    {10, "sUTIL12"},  // applied process too low
    {14, "sUTIL13"},  // span too small
};

// Record SG's limits, single precision as the field holds them (0.001 and 10 are accepted).
constexpr float kMinRecordedGravity = 0.001f;

// The checks of Record SG, Record SG Low/High and Meter SPAN: the symbol of the message, or
// nullptr when the gravities pass.
const char* RecordSgProblem(float value) {
    return value > kMaxGravity || value < kMinRecordedGravity ? "sLEV202" : nullptr;
}

const char* RecordSgLowHighProblem(float low, float high) {
    if (low < 0.0f || low > high) {
        return "sLEV200";
    }
    return high > kMaxGravity ? "sLEV201" : nullptr;
}

const char* MeterSgProblem(float value) {
    return value < 0.0f || value > kMaxGravity ? "sLEV212" : nullptr;
}

}  // namespace

bool CheckRangeCommandResponse(const CmdCtrlBlock& block) {
    // A reply with an error code leaves the block unfinished (0) or without outcome (-6); its
    // code is still the transmitter's answer.
    if (block.m_Status == kv::appkit::kBlockAnswered ||
        block.m_Status == kv::appkit::kBlockPending ||
        block.m_Status == kv::appkit::kBlockNoOutcome) {
        const int code = (block.m_RspWord >> kResponseCodeShift) & kResponseCodeMask;
        for (const RangeRefusal& refusal : kRangeRefusals) {
            if (refusal.code == code) {
                CalBox(refusal.symbol);
                return false;
            }
        }
    }
    GlmxCommandCheck check;
    (void)check.Look(block);
    return check.Report();
}

// A ZERO or SPAN of level or interface service.
struct GlmxCalibrationModel::RangeProcedure {
    const char* question;
    int command;
    // The gravities read back, and how they are shown.
    int readBack;
    void (GlmxCalibrationModel::*show)();
};

GlmxCalibrationModel::GlmxCalibrationModel(GlmxCalibrationView& view,
                                           GlmxCalParametersModel& parameters)
    : m_view(view), m_parameters(parameters) {}

void GlmxCalibrationModel::OnInitDialog() {
    m_initialised = true;
    LoadDeviceValues();
    EnableControls(m_editing);
    ReadInfoFields();
}

void GlmxCalibrationModel::Show() {
    if (m_initialised) {
        m_view.ShowEntries(m_entries);
    }
}

bool GlmxCalibrationModel::TakeEntries() {
    return m_view.TakeEntries(m_entries);
}

void GlmxCalibrationModel::LoadDeviceValues() {
    m_entries.sgLowerCal = GravityText(Bound<float>("SGLowerCal"));
    m_entries.sgMeterCal = GravityText(Bound<float>("SGMeterCal"));
    m_entries.sgUpperCal = GravityText(Bound<float>("SGUpperCal"));
    m_entries.sgCal = GravityText(Bound<float>("SGCal"));
    Show();
}

void GlmxCalibrationModel::ReadInfoFields() {
    if (m_initialised) {
        m_view.ShowTagData(ReadGlmxTagData());
    }
}

void GlmxCalibrationModel::EnableControls(bool editing) {
    m_editing = editing;
    if (!m_initialised) {
        return;
    }
    const bool interface = InterfaceService();
    m_view.ShowEnables({editing && !interface, editing && interface, editing,
                        editing && Bound<std::uint8_t>("SGCalibrate") != 0});
}

bool GlmxCalibrationModel::ValidateEntries() {
    if (!m_initialised || !m_editing) {
        return true;
    }
    if (!TakeEntries()) {
        return false;
    }
    // The leave writes the calibration gravities of the service: they pass the checks the
    // procedures that record them apply.
    const char* problem = InterfaceService()
                              ? RecordSgLowHighProblem(TextFloat(m_entries.sgLowerCal),
                                                       TextFloat(m_entries.sgUpperCal))
                              : RecordSgProblem(TextFloat(m_entries.sgCal));
    if (problem == nullptr) {
        problem = MeterSgProblem(TextFloat(m_entries.sgMeterCal));
    }
    if (problem != nullptr) {
        CalBox(problem);
        return false;
    }
    return true;
}

void GlmxCalibrationModel::StoreVariables() {
    if (!m_initialised) {
        return;
    }
    // The leave's gravity writes (WriteSgData) put these back when the transmitter refuses them.
    m_parameters.KeepBeforeStore({"SGLowerCal", "SGMeterCal", "SGUpperCal", "SGCal"});
    // Only the gravities the leave sends are stored: those of the other service (their fields
    // are read-only) keep the transmitter's values, not their three-decimal texts.
    if (InterfaceService()) {
        SetBound("SGLowerCal", TextFloat(m_entries.sgLowerCal));
        SetBound("SGUpperCal", TextFloat(m_entries.sgUpperCal));
    } else {
        SetBound("SGCal", TextFloat(m_entries.sgCal));
    }
    // The meter's gravity is written by a calibration of the meter (246): it counts as typed only
    // when its text changed, so a gravity with more decimals than the field shows stays the
    // meter's.
    if (m_entries.sgMeterCal != GravityText(Bound<float>("SGMeterCal"))) {
        SetBound("SGMeterCal", TextFloat(m_entries.sgMeterCal));
    }
}

void GlmxCalibrationModel::ReadRangeData() {
    GlmxCommandCheck reads;
    for (const int command :
         {calcmd::kReadOutputInfo, calcmd::kReadSignals, calcmd::kReadReducedSpan}) {
        (void)SendCalCommand(reads, command);
    }
}

const GlmxBoundSnapshot& GlmxCalibrationModel::ParametersBeforeStore() const {
    return m_parameters.BeforeStore();
}

void GlmxCalibrationModel::WriteRangeData(GlmxCommandCheck& check,
                                          const GlmxBoundSnapshot& before) {
    const struct {
        int command;
        std::initializer_list<std::string_view> carried;
    } writes[] = {
        {calcmd::kWriteDamping, {"Damping"}},
        {calcmd::kWriteSignals, {"LowerSignal", "UpperSignal"}},
        {calcmd::kWriteUnits, {"LevUnits"}},
        {calcmd::kWriteRange, {"LevUnits", "UpperLevel", "Lowerlevel"}},
        {calcmd::kWriteReducedSpan, {"ZeroShift", "ReducedSpan"}},
    };
    for (const auto& write : writes) {
        (void)SendPuttingBack(check, write.command, before, write.carried);
        kv::platform::Sleep(kCalWritePause);
    }
}

void GlmxCalibrationModel::RunRangeProcedure(const RangeProcedure& procedure) {
    if (!CalConfirm(procedure.question)) {
        return;
    }
    // The page looks at the reply itself: the server shows no box for it.
    CmdCtrlBlock block(1, 0);
    kv::appkit::SendTableCommand(procedure.command, block);
    kv::platform::Sleep(kCalWritePause);
    if (!CheckRangeCommandResponse(block)) {
        return;
    }
    // The transmitter took the present level as the range end: its range is read back and
    // shown, so a later leave writes the new range and not the one the page held before.
    GlmxCommandCheck reads;
    (void)SendCalCommand(reads, calcmd::kReadReducedSpan);
    (void)SendCalCommand(reads, procedure.readBack);
    (void)SendCalCommand(reads, calcmd::kReadOutputInfo);
    if (!reads.Report()) {
        return;
    }
    m_parameters.ShowRange(Bound<float>("Lowerlevel"), Bound<float>("UpperLevel"));
    (this->*procedure.show)();
    CalBox("sLEV218");
}

void GlmxCalibrationModel::OnLevelZero() {
    RunRangeProcedure({"sLCAL001", calcmd::kSetLower, calcmd::kReadSpecGrav,
                       &GlmxCalibrationModel::ShowLevelGravities});
}

void GlmxCalibrationModel::OnLevelSpan() {
    RunRangeProcedure({"sLCAL002", calcmd::kSetUpper, calcmd::kReadSpecGrav,
                       &GlmxCalibrationModel::ShowLevelGravities});
}

void GlmxCalibrationModel::OnInterfaceZero() {
    RunRangeProcedure({"sLCAL003", calcmd::kSetLower, calcmd::kReadInterfaceSg,
                       &GlmxCalibrationModel::ShowInterfaceGravities});
}

void GlmxCalibrationModel::OnInterfaceSpan() {
    RunRangeProcedure({"sLCAL004", calcmd::kSetUpper, calcmd::kReadInterfaceSg,
                       &GlmxCalibrationModel::ShowInterfaceGravities});
}

void GlmxCalibrationModel::ShowLevelGravities() {
    m_entries.sgCal = GravityText(Bound<float>("SGCal"));
    Show();
    m_parameters.ShowLevelServiceGravity(Bound<float>("SGSer"));
}

void GlmxCalibrationModel::ShowInterfaceGravities() {
    m_entries.sgLowerCal = GravityText(Bound<float>("SGLowerCal"));
    m_entries.sgUpperCal = GravityText(Bound<float>("SGUpperCal"));
    Show();
    m_parameters.ShowInterfaceServiceGravities(Bound<float>("SGLowerSer"),
                                               Bound<float>("SGUpperSer"));
}

bool GlmxCalibrationModel::WriteGravities(int command, std::initializer_list<const char*> names,
                                          std::initializer_list<float> values) {
    std::vector<float> before;
    const float* value = values.begin();
    for (const char* name : names) {
        before.push_back(Bound<float>(name));
        SetBound(name, *value++);
    }
    GlmxCommandCheck check;
    const bool taken = SendCalCommand(check, command);
    kv::platform::Sleep(kCalWritePause);
    if (!taken) {
        const float* old = before.data();
        for (const char* name : names) {
            SetBound(name, *old++);
        }
    }
    return check.Report();
}

void GlmxCalibrationModel::OnRecordSg() {
    if (!TakeEntries()) {
        return;
    }
    const float value = TextFloat(m_entries.sgCal);
    if (const char* problem = RecordSgProblem(value)) {
        CalBox(problem);
        return;
    }
    if (WriteGravities(calcmd::kWriteSpecGrav, {"SGCal"}, {value})) {
        m_parameters.LoadDeviceValues();
    }
}

void GlmxCalibrationModel::OnRecordSgLowHigh() {
    if (!TakeEntries()) {
        return;
    }
    const float low = TextFloat(m_entries.sgLowerCal);
    const float high = TextFloat(m_entries.sgUpperCal);
    if (const char* problem = RecordSgLowHighProblem(low, high)) {
        CalBox(problem);
        return;
    }
    (void)WriteGravities(calcmd::kWriteInterfaceSg, {"SGUpperCal", "SGLowerCal"}, {high, low});
}

void GlmxCalibrationModel::OnMeterZero() {
    if (!CalConfirm("sLCAL001")) {
        return;
    }
    GlmxCommandCheck check;
    (void)SendCalCommand(check, calcmd::kMeterCalA);
    kv::platform::Sleep(kCalWritePause);
    (void)SendCalCommand(check, calcmd::kReadConfig);
    if (check.Report()) {
        CalBox("sLEV218");
    }
}

void GlmxCalibrationModel::OnMeterSpan() {
    if (!TakeEntries()) {
        return;
    }
    const float value = TextFloat(m_entries.sgMeterCal);
    if (const char* problem = MeterSgProblem(value)) {
        CalBox(problem);
        return;
    }
    // The meter's calibration gravity goes with 246; until the transmitter has taken it the
    // bound set keeps the transmitter's.
    const float before = Bound<float>("SGMeterCal");
    SetBound("SGMeterCal", value);
    if (!CalConfirm("sLCAL002")) {
        SetBound("SGMeterCal", before);
        return;
    }
    GlmxCommandCheck check;
    if (!SendCalCommand(check, calcmd::kMeterCalB)) {
        SetBound("SGMeterCal", before);
    }
    kv::platform::Sleep(kCalWritePause);
    (void)SendCalCommand(check, calcmd::kReadConfig);
    if (check.Report()) {
        CalBox("sLEV218");
    }
}

void GlmxCalibrationModel::OnResetToFactory() {
    if (!CalConfirm("sLEV219") || !TakeEntries()) {
        return;
    }
    GlmxCommandCheck check;
    (void)SendCalCommand(check, calcmd::kResetToFactory);
    kv::platform::Sleep(kCalWritePause);
    (void)SendCalCommand(check, calcmd::kReadSgMeter);
    m_entries.sgMeterCal = GravityText(Bound<float>("SGMeterCal"));
    Show();
    // The meter's factory calibration leaves nothing to reset.
    EnableControls(m_editing);
    if (check.Report()) {
        CalBox("sLEV219a");
    }
}

}  // namespace kv::glmx
