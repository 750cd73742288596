#include "JvpModel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>
#include <string>

#include "JvpRows.h"
#include "ValveMotion.h"
#include "kv/hartsim/DeviceClock.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SimDevice.h"

namespace kv::hartsim {

namespace {

using std::chrono::milliseconds;
using table::Row;

constexpr std::uint8_t kManufacturer = 101;
constexpr std::uint8_t kDeviceType = 200;
constexpr std::uint32_t kDeviceId = 0x00C801;
constexpr std::uint8_t kUnitPsi = 6;
constexpr std::uint8_t kUnitBar = 7;
constexpr std::uint8_t kUnitKgPerCm2 = 10;
constexpr std::uint8_t kUnitKpa = 12;
constexpr std::uint8_t kUnitMilliamps = 39;

constexpr std::uint8_t kRcModeRefused = 16;  // not in the mode the command needs; 184's guard

constexpr std::uint8_t kAirToClose = 0x02;      // ConfigFlags1 bit 1
constexpr std::uint8_t kControllerOn = 0x20;    // ConfigFlags1 bit 5
constexpr std::uint8_t kTightShutoffOn = 0x80;  // ConfigFlags2 bit 7
constexpr unsigned kCurveShift = 4;             // ConfigFlags2 bits 4-6: the characterization
constexpr std::uint8_t kCurveMask = 0x07;
constexpr std::uint8_t kPvSimulated = 0x01;      // CtrlMode bit 0: the PV follows the valve
constexpr std::uint8_t kLocalSetpoint = 0x02;    // CtrlMode bit 1: LocalSP, else the signal
constexpr std::uint8_t kDeviationAlarms = 0x04;  // CtrlFlags bit 2: alarms on PV - SP
constexpr std::uint8_t kLowAlarmBit = 0x02;      // FaultCode1
constexpr std::uint8_t kHighAlarmBit = 0x04;     // FaultCode1
constexpr std::uint8_t kFindStopsFailed = 0x80;  // FaultCode2
constexpr std::uint8_t kClosedSwitch = 0x01;     // LimitSwitch
constexpr std::uint8_t kOpenSwitch = 0x02;

constexpr auto kTransferTime = milliseconds{5000};
constexpr auto kFindStopsTime = milliseconds{12000};
constexpr auto kAutoTuneTime = milliseconds{20000};
constexpr auto kSignatureTime = milliseconds{15000};
constexpr auto kExtendedTime = milliseconds{10000};
constexpr double kLagSeconds = 0.5;  // the valve
constexpr auto kSlice = milliseconds{100};
constexpr double kPvLagSeconds = 2.0;  // the simulated process
constexpr double kStepLagSeconds = 0.8;
constexpr float kNearBand = 1.0F;  // % from a stop that counts as closed or open
constexpr float kMinSignalMa = 4.0F;
constexpr float kSpanSignalMa = 16.0F;
constexpr float kSupplyPsi = 30.0F;
// 141's raw counts: the signals in 0.001 mA, the pressure from 8000 at 0 psi.
constexpr float kRawPerMilliamp = 1000.0F;
constexpr float kRawPressureZero = 8000.0F;
constexpr float kRawPerPsi = 160.0F;
constexpr float kRateFactor = 8.2F;  // OutRateLimit = %/s x PCount x 8.2
// 141's controller output: the signal fraction of LowSignal..HighSignal in 16384ths.
constexpr float kOutputCounts = 16384.0F;
constexpr int kInverseSteps = 24;  // halvings that find the signal of a valve set point
// LocalPV or LocalSP of 178 with this bit pattern leaves the value the device has.
constexpr std::uint32_t kKeepValuePattern = 0x7F000000;

// The data buffer: memory from 0x400 on, read by 252 in blocks of 24 bytes.
constexpr std::uint8_t kCmdReadMemory = 252;
constexpr std::size_t kMemorySize = 0x10000;
constexpr std::size_t kBufferBase = 0x400;
constexpr std::size_t kBlockBytes = 24;
constexpr std::size_t kBlockWords = kBlockBytes / 2;
constexpr std::size_t kSamplesPerSecond = 10;
constexpr std::size_t kStepLeadSamples = 9;  // the reader's time axis starts 0.9 s early
constexpr std::size_t kSignaturePoints = 100;
constexpr float kPressureSlope = 0.01F;  // psi per recorded count
constexpr float kPercentCounts = 16384.0F / 100.0F;
constexpr std::uint8_t kFactorySpeed = 3;
// The signatures' spring range words (192-194): 0.01 psi, as the JVP's program reads them.
constexpr table::PressureScale kSpringRangeScale{.slope = 0.01F, .offset = 0.0F};

// The built-in characterization curves 1-3: (x, y) pairs in 1/256 of full scale up to the pair
// (255, 255); 4 is the Custom list.
constexpr std::size_t kCurvePairs = 16;
using CurvePoints = std::array<std::pair<std::uint8_t, std::uint8_t>, kCurvePairs>;
constexpr std::array<CurvePoints, 3> kCurves{{
    {{{11, 1},
      {30, 3},
      {44, 5},
      {61, 8},
      {78, 12},
      {92, 16},
      {117, 26},
      {132, 34},
      {144, 42},
      {160, 55},
      {171, 66},
      {185, 83},
      {203, 111},
      {224, 155},
      {246, 219},
      {255, 255}}},
    {{{8, 1},
      {28, 4},
      {39, 6},
      {57, 10},
      {75, 15},
      {94, 22},
      {117, 33},
      {136, 45},
      {150, 56},
      {173, 79},
      {189, 100},
      {209, 133},
      {226, 169},
      {242, 211},
      {251, 239},
      {255, 255}}},
    {{{10, 37},
      {32, 101},
      {53, 145},
      {71, 173},
      {85, 190},
      {96, 201},
      {112, 214},
      {124, 222},
      {139, 230},
      {164, 240},
      {178, 244},
      {195, 248},
      {212, 251},
      {226, 253},
      {241, 254},
      {255, 255}}},
}};
constexpr std::uint8_t kCustomCurve = 4;
constexpr std::uint8_t kListEnd = 255;
constexpr float kCurveScale = 256.0F;

// Configuration writes: refused in operating mode and mode 8, as the program sends them only
// in manual, configure or calibrate mode.
constexpr auto kConfigCommands =
    std::to_array<std::uint8_t>({6, 17, 18, 19, 165, 172, 173, 175, 179, 181, 182});
// The controller's tuning (PID, loop parameters, ratio) is changed while it runs: refused only
// in mode 8.
constexpr auto kTuningCommands = std::to_array<std::uint8_t>({174, 176, 177});
// Set points, procedures and calibration: not while operating or in mode 8 either.
constexpr auto kManualCommands = std::to_array<std::uint8_t>(
    {155, 156, 157, 158, 159, 160, 180, 183, 184, 185, 186, 187, 188, 189, 190, 195, 196, 197});
constexpr auto kProcedureCommands = std::to_array<std::uint8_t>({180, 189, 190, 195});
constexpr auto kModeCommands = std::to_array<std::uint8_t>({135, 150, 151, 152, 153});
// 138 clears the faults only in operating, manual and mode 8.
constexpr auto kClearModes = std::to_array<std::uint8_t>({3, 4, 8});

bool In(std::span<const std::uint8_t> list, std::uint8_t number) {
    return std::ranges::find(list, number) != list.end();
}

float PsiIn(std::uint8_t unit, float psi) {
    switch (unit) {
        case kUnitBar:
            return psi * 0.0689476F;
        case kUnitKgPerCm2:
            return psi * 0.0703070F;
        case kUnitKpa:
            return psi * 6.89476F;
        default:
            return psi;
    }
}

// Straight lines through (0, 0) and the pairs up to the list's end (an x of 255, or the last
// pair); a fraction of 0 or less, or of 1 or more, passes unchanged.
float WalkPoints(float fraction, std::span<const std::pair<std::uint8_t, std::uint8_t>> pairs) {
    if (fraction <= 0.0F || fraction >= 1.0F) {
        return fraction;
    }
    const float d = fraction * kCurveScale;
    float xa = 0.0F;
    float ya = 0.0F;
    for (const auto& [xb8, yb8] : pairs) {
        const float xb = xb8;
        const float yb = yb8;
        if (xb >= d || xb8 == kListEnd) {
            const float y = xb > xa ? ya + (yb - ya) * (d - xa) / (xb - xa) : yb;
            return std::clamp(y / kCurveScale, 0.0F, 1.0F);
        }
        xa = xb;
        ya = yb;
    }
    return fraction;
}

void PutWord(std::vector<std::uint16_t>& words, float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    words.push_back(static_cast<std::uint16_t>(bits >> 16));
    words.push_back(static_cast<std::uint16_t>(bits));
}

}  // namespace

DeviceState JvpDeviceState(const JvpOptions& options, std::uint8_t polling) {
    return table::PositionerState({kDeviceType, kDeviceId, "JVP", "JVP SIMULATED"},
                                  options.firmware, options.writeProtected, polling);
}

JvpModel::JvpModel(JvpOptions options, TimePoint start)
    : m_options(options),
      m_table(jvp::Rows(), jvp::Types()),
      m_mode(m_options.deviceFailure ? std::uint8_t{kFailure} : m_options.mode),
      m_valve(start),
      m_memory(kMemorySize, 0) {
    SetDefaults();
    for (std::size_t i = 0; i < m_options.faults.size(); ++i) {
        m_table.SetNumber("FaultCode" + std::to_string(i + 1), m_options.faults[i]);
    }
    m_table.SetNumber("CtrlEnable", m_options.controller ? 1 : 0);
    m_pv = m_table.Float("LowPV") +
           (m_table.Float("HighPV") - m_table.Float("LowPV")) * m_valve.position / 100.0F;
    m_output = m_valve.position;
    // A factory signature as the device leaves the works.
    m_factory = TakenSignature(0, kFactorySpeed);
    m_current = m_factory;
}

std::shared_ptr<JvpModel> JvpModel::Install(LineSimulator& line, std::size_t index,
                                            JvpOptions options) {
    auto model = std::make_shared<JvpModel>(options, DeviceClock().Now());
    line.EditDevice(index, [&model](SimDevice& device) {
        model->m_table.Route(device, [model](SimDevice& d, const CommandRequest& r) {
            return model->Execute(d, r);
        });
    });
    return model;
}

void JvpModel::SetDefaults() {
    table::TableDevice& t = m_table;
    for (const char* name : {"PosUnits", "Units", "TUnits"}) {
        t.SetNumber(name, kUnitPercent);
    }
    t.SetNumber("SignalUnits", kUnitMilliamps);
    t.SetNumber("TSerial", 0x012345);
    t.SetFloat("TULim", 100.0F);
    t.SetFloat("TSpan", 10.0F);
    t.SetFloat("URV", 100.0F);
    t.SetNumber("PrivLabel", kManufacturer);
    t.SetNumber("PresUnits", m_options.presUnits);
    for (const char* name : {"ConfigFlags1", "ConfigFlags2", "ConfigFlags3", "Language"}) {
        t.SetNumber(name, 0);
    }
    t.SetNumber("ConfigFlags4", 0x48);
    t.SetFloat("TightShutoff", 2.0F);
    t.SetFloat("HighPositionLimit", 100.0F);
    t.SetFloat("LowSignal", kMinSignalMa);
    t.SetFloat("HighSignal", kMinSignalMa + kSpanSignalMa);
    t.SetFloat("HighPressure", kSupplyPsi);
    t.SetFloat("PositionErrorBand", 5.0F);
    t.SetNumber("PositionTime1", 1000);
    t.SetNumber("PositionTime2", 0xFFFF);
    t.SetNumber("PressureTime", 500);
    t.SetFloat("NearPosition", 4.0F);
    // The controller's tuning lies inside the program's own checks (derivative gain 2..100, an
    // output rate limit of 50 %/s at PCount 4), so that its values as they are can be applied.
    const std::array<std::pair<const char*, std::uint16_t>, 14> words{{{"P", 2500},
                                                                       {"I", 700},
                                                                       {"D", 0},
                                                                       {"PAdj", 1500},
                                                                       {"Beta", 0},
                                                                       {"Damping", 0},
                                                                       {"PosComp", 5},
                                                                       {"DeadZone", 8},
                                                                       {"KP", 100},
                                                                       {"TI", 50},
                                                                       {"PCount", 4},
                                                                       {"KD", 10},
                                                                       {"OutRateLimit", 1640},
                                                                       {"CtrlDeadZone", 0}}};
    for (const auto& [name, value] : words) {
        t.SetNumber(name, value);
    }
    t.SetNumber("PVUnits", kUnitPercent);
    t.SetNumber("SPUnits", kUnitPercent);
    t.SetFloat("InitialSetpoint", 50.0F);
    t.SetFloat("HighPV", 100.0F);
    t.SetFloat("HighSP", 100.0F);
    t.SetFloat("HighSPLimit", 100.0F);
    t.SetFloat("LowAlarm", 5.0F);
    t.SetFloat("HighAlarm", 95.0F);
    t.SetFloat("RatioGain", 1.0F);
    t.SetNumber("CtrlMode", kPvSimulated | kLocalSetpoint);
    t.SetFloat("LocalSP", 50.0F);
    t.SetFloat("LowCalSignal", kMinSignalMa);
    t.SetFloat("HighCalSignal", kMinSignalMa + kSpanSignalMa);
    t.SetFloat("LowCalXMtr", kMinSignalMa);
    t.SetFloat("HighCalXMtr", kMinSignalMa + kSpanSignalMa);
    t.SetFloat("OpenStopPercentage", 100.0F);
}

CommandResult JvpModel::Execute(SimDevice& device, const CommandRequest& request) {
    Advance(request.now);
    if (request.command == 129 && request.data.size() >= 2) {
        // A block write carries only its parameter's values; the row reads a 22-byte window.
        CommandRequest shaped = request;
        std::vector<std::uint8_t> data(request.data.begin(), request.data.end());
        data.resize(std::max<std::size_t>(data.size(), 1 + m_table.Bytes("Data22").size()), 0);
        shaped.data = data;
        return m_table.Execute(device, shaped, table::kSetJ, *this);
    }
    CommandResult result = m_table.Execute(device, request, table::kSetJ, *this);
    if (request.command == kCmdReadMemory && result.data.size() > m_memoryReplyBytes) {
        result.data.resize(m_memoryReplyBytes);
    }
    return result;
}

// ---- behaviour hooks ---------------------------------------------------------------------------

std::optional<std::uint8_t> JvpModel::ModeRefusal(const Row& row) const {
    const bool running = m_procedure != Procedure::None;
    if (In(kModeCommands, row.number)) {
        if (running) {
            return kRcBusy;  // the runner's probe: the procedure goes on
        }
        return m_mode == kFailure ? std::optional<std::uint8_t>{kRcModeRefused} : std::nullopt;
    }
    const bool locked = m_mode == kOperating || m_mode == kFailure;
    if ((In(kConfigCommands, row.number) || In(kManualCommands, row.number)) && locked) {
        return kRcModeRefused;
    }
    if (In(kTuningCommands, row.number) && m_mode == kFailure) {
        return kRcModeRefused;
    }
    if (In(kProcedureCommands, row.number) && running) {
        return kRcBusy;
    }
    if (row.number == 138 && !In(kClearModes, m_mode)) {
        return kRcModeRefused;
    }
    return std::nullopt;
}

std::optional<std::uint8_t> JvpModel::Refuse(const Row& row, const table::Values& request,
                                             SimDevice& device, TimePoint) {
    if (!row.universal && row.write && device.State().writeProtected) {
        return kRcWriteProtected;  // the universal handlers check it themselves
    }
    if (const auto code = ModeRefusal(row)) {
        return code;
    }
    if (row.number == 195 && request.at("Type").front() > 1) {
        return kRcInvalidSelection;  // 0 extended signature, 1 step
    }
    if ((row.number == 128 || row.number == 129) &&
        request.at("ParamNumber").front() != jvp::kControllerEnableParam) {
        return kRcInvalidSelection;
    }
    if (row.number == 178) {
        HoldLocalValues(request);
    }
    if (row.number == 184) {
        const auto& bytes = request.at("Password");
        const auto guard = static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
        if (guard != kJvpSaveSignatureGuard && guard != kJvpFactorySignatureGuard) {
            return kRcModeRefused;
        }
    }
    return std::nullopt;
}

std::optional<std::uint8_t> JvpModel::Act(const Row& row, SimDevice& device, TimePoint now) {
    table::TableDevice& t = m_table;
    if (row.write) {
        device.MarkConfigChanged();
    }
    switch (row.number) {
        case 42:
            t.RestartAfterReply();
            break;
        case 129:
            t.SetNumber("CtrlEnable", t.Bytes("Data22").front());
            break;
        case 178:
            for (const auto& [name, value] : m_heldLocal) {
                t.SetFloat(name, value);
            }
            m_heldLocal.clear();
            break;
        case 135:
            ChangeMode(kManual, now);
            break;
        case 150:
            ChangeMode(kConfigure, now);
            break;
        case 151:
            ChangeMode(kCalibrate, now);
            break;
        case 152:
            ChangeMode(kDiagnostic, now);
            break;
        case 153:
            ChangeMode(kOperating, now);
            break;
        case 138:
            for (int i = 1; i <= 4; ++i) {
                t.SetNumber("FaultCode" + std::to_string(i), 0);
            }
            break;
        case 140:
            m_count.Clear();
            m_timeClosed = m_timeOpen = m_timeNear = 0.0;
            break;
        case 155:
        case 156:
        case 157:
        case 158:
        case 159:
        case 160:
            // Air to open fails closed, air to close fails open.
            table::ApplySetPoint(m_valve, row.number, t, SignalSetpoint(t.Float("ManualSig")),
                                 (t.Number("ConfigFlags1") & kAirToClose) != 0 ? 100.0F : 0.0F);
            break;
        case 180:
            Start(Procedure::FindStops, kFindStopsTime, now);
            break;
        case 183:
            SetDefaults();
            break;
        case 184:
            return StoreSignature();
        case 189:
            Start(Procedure::AutoTune, kAutoTuneTime, now);
            break;
        case 190:
            Start(Procedure::Signature, kSignatureTime, now);
            break;
        case 195:
            if (t.Number("Type") == 1) {
                const auto seconds = std::max<std::uint32_t>(1, t.Number("Speed"));
                Start(Procedure::Step, milliseconds{seconds * 1000}, now);
            } else {
                Start(Procedure::ExtendedSignature, kExtendedTime, now);
            }
            break;
        case 253:
            m_procedure = Procedure::None;  // a transfer broken off stays in manual
            break;
        default:
            break;
    }
    return std::nullopt;
}

void JvpModel::Prepare(const Row& row, SimDevice& device, TimePoint) {
    FillLive();
    table::TableDevice& t = m_table;
    t.SetNumber("WriteProtect", device.State().writeProtected ? 1 : 0);
    t.SetNumber("Mode", m_mode);
    switch (row.number) {
        case 128: {
            std::vector<std::uint8_t> block(t.Bytes("Data22").size(), 0);
            block[0] = static_cast<std::uint8_t>(t.Number("CtrlEnable"));
            t.SetBytes("Data22", block);
            break;
        }
        case 192:
        case 193:
        case 194:
            FillSignatures();
            break;
        case 252:
            t.SetBytes("Data24", table::ReadMemory(m_memory, t.Number("Address"), kBlockBytes));
            break;
        default:
            break;
    }
}

// ---- position, controller and modes ------------------------------------------------------------

// The curve ConfigFlags2 selects: 1-3 the built-in ones, 4 the Custom pairs (used only when an
// x of 255 ends them); any other code leaves the fraction as it is.
float JvpModel::Characterize(float fraction) const {
    const auto code =
        static_cast<std::uint8_t>(m_table.Number("ConfigFlags2") >> kCurveShift & kCurveMask);
    if (code >= 1 && code <= kCurves.size()) {
        return WalkPoints(fraction, kCurves[code - 1]);
    }
    if (code != kCustomCurve) {
        return fraction;
    }
    const auto custom = m_table.Bytes("Custom");
    std::vector<std::pair<std::uint8_t, std::uint8_t>> pairs;
    for (std::size_t i = 0; i + 1 < custom.size(); i += 2) {
        pairs.emplace_back(custom[i], custom[i + 1]);
        if (custom[i] == kListEnd) {
            return WalkPoints(fraction, pairs);
        }
    }
    return fraction;
}

// The valve set point of a loop signal: its fraction of the signal range, reversed when air to
// close, through the characterization.
float JvpModel::SignalSetpoint(float milliamps) const {
    const float low = m_table.Float("LowSignal");
    const float span = m_table.Float("HighSignal") - low;
    float f = span > 0.0F ? (milliamps - low) / span : 0.0F;
    if ((m_table.Number("ConfigFlags1") & kAirToClose) != 0) {
        f = 1.0F - f;
    }
    return std::clamp(Characterize(f) * 100.0F, 0.0F, 100.0F);
}

// The signal fraction of LowSignal..HighSignal that holds the valve at `percent`: the inverse
// of SignalSetpoint, found by halving since the curves only rise.
float JvpModel::OutputSignal(float percent) const {
    const float wanted = std::clamp(percent / 100.0F, 0.0F, 1.0F);
    float low = 0.0F;
    float high = 1.0F;
    for (int i = 0; i < kInverseSteps; ++i) {
        const float middle = (low + high) / 2.0F;
        (Characterize(middle) < wanted ? low : high) = middle;
    }
    const float fraction = (low + high) / 2.0F;
    return (m_table.Number("ConfigFlags1") & kAirToClose) != 0 ? 1.0F - fraction : fraction;
}

// 178's LocalPV and LocalSP that carry the keep pattern: the values the device has now, put
// back once the request is stored.
void JvpModel::HoldLocalValues(const table::Values& request) {
    m_heldLocal.clear();
    for (const char* name : {"LocalPV", "LocalSP"}) {
        const auto& bytes = request.at(name);
        const auto bits = static_cast<std::uint32_t>(bytes[0]) << 24 |
                          static_cast<std::uint32_t>(bytes[1]) << 16 |
                          static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
        if (bits == kKeepValuePattern) {
            m_heldLocal.emplace_back(name, m_table.Float(name));
        }
    }
}

bool JvpModel::ControllerOn() const {
    return m_options.controller && (m_table.Number("ConfigFlags1") & kControllerOn) != 0;
}

// Local: LocalSP; remote: the loop signal over LowSP..HighSP; held to the set point limits.
float JvpModel::ControllerSetpoint() const {
    const table::TableDevice& t = m_table;
    float sp = t.Float("LocalSP");
    if ((t.Number("CtrlMode") & kLocalSetpoint) == 0) {
        const float f = (m_options.signalMa - kMinSignalMa) / kSpanSignalMa;
        sp = t.Float("LowSP") + (t.Float("HighSP") - t.Float("LowSP")) * f;
    }
    const float low = t.Float("LowSPLimit");
    const float high = t.Float("HighSPLimit");
    return high > low ? std::clamp(sp, low, high) : sp;
}

float JvpModel::PvFraction(float pv) const {
    const float low = m_table.Float("LowPV");
    const float span = m_table.Float("HighPV") - low;
    return span != 0.0F ? (pv - low) / span : 0.0F;
}

float JvpModel::Target() const {
    if (m_valve.ipOutput || m_mode != kOperating || m_procedure == Procedure::Transfer) {
        return table::DrivenSetpoint(m_valve);
    }
    if (ControllerOn()) {
        return m_output;
    }
    const float sp = SignalSetpoint(m_options.signalMa);
    const bool shutoff = (m_table.Number("ConfigFlags2") & kTightShutoffOn) != 0 &&
                         sp < m_table.Float("TightShutoff");
    return shutoff ? 0.0F : sp;
}

void JvpModel::Advance(TimePoint now) {
    table::SettleMode(m_valve, m_mode, now);
    if (m_procedure != Procedure::None && now >= m_valve.procedureEnd) {
        Finish();
    }
    // In slices, so that the process follows the valve as closely over a long pause between
    // requests as over the program's polling.
    while (m_valve.lastStep < now) {
        const TimePoint next = std::min(now, m_valve.lastStep + kSlice);
        const double dt = std::chrono::duration<double>(next - m_valve.lastStep).count();
        AdvanceController(dt);
        // Without supply air the actuator does not move.
        const float target = m_supplyPsi > 0.0F ? Target() : m_valve.position;
        Count(table::Lag(m_valve, target, next, kLagSeconds), dt);
    }
}

// The process follows the valve with its own lag (or reads the second input); in operating
// mode with the controller on, the output heads for the position that brings the PV to the set
// point, no faster than the rate limit; the alarms follow the PV.
void JvpModel::AdvanceController(double seconds) {
    table::TableDevice& t = m_table;
    const float low = t.Float("LowPV");
    const float span = t.Float("HighPV") - low;
    if ((t.Number("CtrlMode") & kPvSimulated) != 0) {
        const float target = low + span * m_valve.position / 100.0F;
        m_pv += static_cast<float>((target - m_pv) * (1.0 - std::exp(-seconds / kPvLagSeconds)));
    } else {
        m_pv = low + span * (m_options.xmtrSignalMa - kMinSignalMa) / kSpanSignalMa;
    }
    if (!ControllerOn() || m_mode != kOperating) {
        m_output = m_valve.position;  // tracks the valve for a bumpless start
        return;
    }
    const float wanted = std::clamp(PvFraction(ControllerSetpoint()) * 100.0F, 0.0F, 100.0F);
    float change = wanted - m_output;
    const auto limit = static_cast<float>(t.Number("OutRateLimit"));
    const auto period = static_cast<float>(t.Number("PCount"));
    if (limit > 0.0F && period > 0.0F) {
        const float most = limit / (period * kRateFactor) * static_cast<float>(seconds);
        change = std::clamp(change, -most, most);
    }
    m_output += change;
    const bool deviation = (t.Number("CtrlFlags") & kDeviationAlarms) != 0;
    const float watched = deviation ? m_pv - ControllerSetpoint() : m_pv;
    std::uint32_t faults = t.Number("FaultCode1") & ~std::uint32_t{kLowAlarmBit | kHighAlarmBit};
    if (watched < t.Float("LowAlarm")) {
        faults |= kLowAlarmBit;
    } else if (watched > t.Float("HighAlarm")) {
        faults |= kHighAlarmBit;
    }
    t.SetNumber("FaultCode1", faults);
}

void JvpModel::Count(float step, double seconds) {
    m_count.Add(step);
    const float p = m_valve.position;
    const float near = m_table.Float("NearPosition");
    if (p < kNearBand) {
        m_timeClosed += seconds;
    } else if (p > 100.0F - kNearBand) {
        m_timeOpen += seconds;
    } else if (p < near) {
        m_timeNear += seconds;
    }
}

void JvpModel::ChangeMode(std::uint8_t mode, TimePoint now) {
    if (table::BeginModeChange(m_valve, m_table, m_mode, mode, now)) {
        // Bumpless: the valve holds its set point for the transfer time (the mode commands
        // answer busy), then operates; 253 ends the transfer in manual.
        Start(Procedure::Transfer, kTransferTime, now);
    }
}

void JvpModel::FillLive() {
    table::TableDevice& t = m_table;
    const auto presUnits = static_cast<std::uint8_t>(t.Number("PresUnits"));
    const float p = m_valve.position;
    // The controller reports its own set point in every mode; without it the valve's.
    const float sp = ControllerOn()         ? ControllerSetpoint()
                     : m_mode == kOperating ? SignalSetpoint(m_options.signalMa)
                                            : m_valve.setpoint;
    t.SetFloat("Pos", p);
    t.SetFloat("Sig", m_options.signalMa);
    t.SetFloat("SigPercent", (m_options.signalMa - kMinSignalMa) / kSpanSignalMa * 100.0F);
    t.SetNumber("PresUnits3", presUnits);
    t.SetFloat("Pres", PsiIn(presUnits, m_supplyPsi));
    t.SetNumber("PVUnits3", t.Number("PVUnits"));
    t.SetFloat("PV", m_pv);
    t.SetNumber("SPUnits3", t.Number("SPUnits"));
    t.SetFloat("SP", sp);
    t.SetNumber("LimitSwitch",
                (p < kNearBand ? kClosedSwitch : 0) | (p > 100.0F - kNearBand ? kOpenSwitch : 0));
    t.SetFloat("XmtrSignal", m_options.xmtrSignalMa);
    t.SetNumber("RawSignal",
                static_cast<std::uint32_t>(std::lround(m_options.signalMa * kRawPerMilliamp)));
    t.SetNumber("RawXmtrSig",
                static_cast<std::uint32_t>(std::lround(m_options.xmtrSignalMa * kRawPerMilliamp)));
    t.SetNumber("RawPosition", table::RawPosition(p));
    t.SetNumber("RawPressure", static_cast<std::uint32_t>(
                                   std::lround(kRawPressureZero + m_supplyPsi * kRawPerPsi)));
    t.SetNumber("CtrlOut", static_cast<std::uint16_t>(static_cast<std::int16_t>(
                               std::lround(OutputSignal(m_output) * kOutputCounts))));
    t.SetNumber("IPOutput", table::IpOutput(m_valve));
    t.SetFloat("Temp", 25.0F);
    t.SetNumber("Travel1", static_cast<std::uint32_t>(m_count.travel));
    t.SetNumber("TimeClosed1", static_cast<std::uint32_t>(m_timeClosed));
    t.SetNumber("TimeOpen1", static_cast<std::uint32_t>(m_timeOpen));
    t.SetNumber("TimeNear1", static_cast<std::uint32_t>(m_timeNear));
    t.SetNumber("Cycles1", m_count.cycles);
}

void JvpModel::FillSignatures() {
    table::TableDevice& t = m_table;
    t.SetBytes("SignatureIn", m_current.bytes);
    const std::array<std::pair<const Signature*, const char*>, 2> stores{
        {{&m_saved, "Saved"}, {&m_factory, "Factory"}}};
    for (const auto& [store, name] : stores) {
        const std::string n = name;
        t.SetBytes("Signature" + n, store->bytes);
        t.SetNumber(n + "LowerSpringRangeScaled", store->lower);
        t.SetNumber(n + "UpperSpringRangeScaled", store->upper);
        t.SetNumber(n + "Speed", store->speed);
    }
}

// ---- procedures --------------------------------------------------------------------------------

void JvpModel::Start(Procedure procedure, milliseconds length, TimePoint now) {
    m_procedure = procedure;
    m_valve.procedureEnd = now + length;
}

void JvpModel::Finish() {
    table::TableDevice& t = m_table;
    const Procedure done = m_procedure;
    m_procedure = Procedure::None;
    switch (done) {
        case Procedure::Transfer:
            m_mode = kOperating;
            break;
        case Procedure::FindStops:
            if (m_options.findStopsFails) {
                t.SetNumber("FaultCode2", t.Number("FaultCode2") | kFindStopsFailed);
            }
            break;
        case Procedure::AutoTune:
            FinishAutoTune();
            break;
        case Procedure::Signature: {
            table::StoreSignatureResults(t);
            const auto speed = static_cast<std::uint8_t>(t.Number("Speed"));
            m_current = TakenSignature(speed, speed);
            break;
        }
        case Procedure::Step:
            RecordStep(t.Float("StartPos"), t.Float("EndPos"), t.Number("Speed"));
            break;
        case Procedure::ExtendedSignature:
            // Param 0 the first run (start to end), 1 the second one back.
            if (t.Number("Param") == 0) {
                RecordSignature(t.Float("StartPos"), t.Float("EndPos"));
            } else {
                RecordSignature(t.Float("EndPos"), t.Float("StartPos"));
            }
            break;
        case Procedure::None:
            break;
    }
}

// The result code goes into Damping; a success also brings new tuning values. The tuning ends
// with a step from 50 to 55 % over 6 s, which the program reads back from the buffer.
void JvpModel::FinishAutoTune() {
    table::TableDevice& t = m_table;
    t.SetNumber("Damping", m_options.autoTuneCode);
    if (m_options.autoTuneCode != 0) {
        return;
    }
    t.SetNumber("P", 3100);
    t.SetNumber("I", 640);
    t.SetNumber("PAdj", 1800);
    t.SetNumber("Beta", 2);
    constexpr float kTuneStepStart = 50.0F;
    constexpr float kTuneStepEnd = 55.0F;
    constexpr std::uint32_t kTuneStepSeconds = 6;
    RecordStep(kTuneStepStart, kTuneStepEnd, kTuneStepSeconds);
}

// Word 0 the raw position at the step's start, word 1 at its end, then ten samples a second:
// 0.9 s before the step, then a first-order response. The buffer holds every sample of the last
// block the reader asks for (12 x blocks - 2 >= 10 x seconds), and a block beyond that.
void JvpModel::RecordStep(float start, float end, std::uint32_t seconds) {
    seconds = std::max<std::uint32_t>(1, seconds);
    const std::size_t samples = kSamplesPerSecond * seconds;
    const std::size_t blocks = (samples - 1) / kBlockWords + 2;
    std::vector<std::uint16_t> words{table::RawPosition(start), table::RawPosition(end)};
    for (std::size_t k = 0; words.size() < blocks * kBlockWords; ++k) {
        float percent = start;
        if (k >= kStepLeadSamples) {
            const double t = static_cast<double>(k - kStepLeadSamples) / kSamplesPerSecond;
            percent =
                static_cast<float>(start + (end - start) * (1.0 - std::exp(-t / kStepLagSeconds)));
        }
        words.push_back(table::RawPosition(percent));
    }
    table::StoreWords(m_memory, kBufferBase, words);
    m_valve.setpoint = end;
}

// The header: slope and offset of the pressure (floats), the count of the words that follow;
// then (position, pressure) pairs: the position in 16384ths, the pressure in counts of the
// slope. Opening runs carry the friction above the spring line, closing runs below it.
void JvpModel::RecordSignature(float from, float to) {
    std::vector<std::uint16_t> words;
    PutWord(words, kPressureSlope);
    PutWord(words, 0.0F);
    words.push_back(static_cast<std::uint16_t>(2 * kSignaturePoints));
    for (std::size_t i = 0; i < kSignaturePoints; ++i) {
        const float percent = from + (to - from) * static_cast<float>(i) / (kSignaturePoints - 1);
        words.push_back(static_cast<std::uint16_t>(std::lround(percent * kPercentCounts)));
        words.push_back(static_cast<std::uint16_t>(
            std::lround(table::SignaturePressure(percent, to > from) / kPressureSlope)));
    }
    table::StoreWords(m_memory, kBufferBase, words);
    m_valve.setpoint = to;
}

void JvpModel::SetStoredSignature(bool factory, std::vector<std::uint8_t> counts,
                                  std::int16_t lower, std::int16_t upper, std::uint8_t speed) {
    (factory ? m_factory : m_saved) = {std::move(counts), static_cast<std::uint16_t>(lower),
                                       static_cast<std::uint16_t>(upper), speed};
}

void JvpModel::WriteMemory(std::size_t address, const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        m_memory[(address + i) % m_memory.size()] = bytes[i];
    }
}

JvpModel::Signature JvpModel::TakenSignature(int extra, std::uint8_t speed) {
    const table::ScaledSpringRange range = table::SpringRangeIn(kSpringRangeScale);
    return {table::SignatureCounts(kSpringRangeScale, extra), range.lower, range.upper, speed};
}

std::optional<std::uint8_t> JvpModel::StoreSignature() {
    const auto guard = static_cast<std::uint16_t>(m_table.Number("Password"));
    (guard == kJvpSaveSignatureGuard ? m_saved : m_factory) = m_current;
    return std::nullopt;
}

}  // namespace kv::hartsim
