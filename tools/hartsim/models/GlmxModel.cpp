/*
 * Simulates a level transmitter whose commands work on a table of named variables. A routed
 * request enters Execute, which first lets Advance bring the mode, a running procedure and the
 * level up to the request's time, and then has the table run the command with this object as its
 * hooks. Refuse can turn a command down, Act carries out its effect, and Prepare copies the live
 * members into the table for the reply. No timer runs in between: a mode change or a finished
 * procedure takes effect at the first request after it is due.
 */
#include "GlmxModel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <span>
#include <string>

#include "GlmxRows.h"
#include "kv/hartsim/DeviceClock.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SimDevice.h"

namespace kv::hartsim {

namespace {

using std::chrono::milliseconds;
using table::Row;

constexpr std::uint8_t kGlmxManufacturer = 101;
constexpr std::uint8_t kGlmxDeviceType = 100;
constexpr std::uint32_t kGlmxDeviceId = 0x006401;
constexpr std::uint8_t kGlmxUniversalRevision = 5;
constexpr std::uint8_t kGlmxTxRevision = 1;
constexpr std::uint8_t kGlmxSwRevision = 3;

constexpr std::uint8_t kGlmxRcModeRefused = 16;

// HART unit codes.
constexpr std::uint8_t kGlmxUnitInches = 47;
constexpr std::uint8_t kGlmxUnitCelsius = 32;
constexpr std::uint8_t kGlmxUnitCubicInches = 113;
constexpr std::uint8_t kGlmxUnitPounds = 63;

// ConfigFlag1 and ConfigFlag3 bits.
constexpr std::uint8_t kGlmxInterfaceBit = 0x01;   // ConfigFlag1 bit 0: interface service
constexpr std::uint8_t kGlmxReverseBit = 0x04;     // ConfigFlag1 bit 2: reverse acting output
constexpr std::uint8_t kGlmxMeterBit = 0x08;       // ConfigFlag1 bit 3: SG meter fitted
constexpr std::uint8_t kGlmxControllerBit = 0x10;  // ConfigFlag1 bit 4: controller on
constexpr std::uint8_t kGlmxFiftyHertzBit = 0x20;  // ConfigFlag3 bit 5
// Fault bits the procedures raise.
constexpr std::uint8_t kGlmxAutotuneFailed = 0x10;  // FaultCode4 bit 4
// The same bit as kGlmxAutotuneFailed, so FaultCode4 alone does not tell which of the two
// procedures raised it.
constexpr std::uint8_t kGlmxSensorFault4 = 0x10;    // FaultCode4 bit 4
constexpr std::uint8_t kGlmxSensorFault1 = 0x02;    // FaultCode1 bit 1

// A mode command is answered at once, but the mode it asks for comes into force this much later; a
// read in between still shows the old mode.
constexpr auto kGlmxModeSettling = milliseconds{500};
constexpr auto kGlmxAutotuneTime = milliseconds{15000};
constexpr auto kGlmxSensorTestTime = milliseconds{12000};
// Longest step of the level simulation. A 60 s gap between requests is worked off in 600 steps; as
// one step it could move a controlled level by 1.2 spans, far past the set point.
constexpr auto kGlmxSlice = milliseconds{100};
constexpr double kGlmxSwingSeconds = 300.0;  // one slow rise and fall of the level
// The swing runs from 0.2 to 0.8 of the span, so it reaches neither the full nor the empty
// threshold by itself.
constexpr double kGlmxSwingDepth = 0.3;      // of the span either side of the middle
// A fully open or fully shut valve moves the level 2 % of the span each second, or one whole span
// in 50 s.
constexpr double kGlmxProcessRate = 0.02;    // span per second at full valve imbalance
constexpr double kGlmxFullFraction = 0.95;   // the level counts as full above, empty below 0.05
constexpr std::int32_t kGlmxCalHalfSpan = 100000;  // raw counts from the centre to each end
constexpr float kGlmxMinSignal = 4.0F;
constexpr float kGlmxMaxSignal = 20.0F;

// Which modes each write is accepted in (the mode the program sends it in); every other row
// is accepted in any mode. 40 with 0 mA (the end of a fixed current) is always accepted.
struct GlmxGate {
    std::uint8_t command;
    std::uint8_t modes;  // bit n: mode n
};
// Builds the mask for GlmxGate: {3, 4, 5} gives 0x08 | 0x10 | 0x20 = 0x38. The mask is one byte,
// so a mode above 7 is lost in the cast and cannot be allowed by a gate.
constexpr std::uint8_t GlmxModes(std::initializer_list<int> modes) {
    std::uint8_t bits = 0;
    for (const int m : modes) {
        bits = static_cast<std::uint8_t>(bits | 1U << m);
    }
    return bits;
}
constexpr std::uint8_t kGlmxInConfigure = GlmxModes({5});
constexpr std::uint8_t kGlmxInCalibrate = GlmxModes({6});
constexpr std::uint8_t kGlmxInDiagnostic = GlmxModes({7});
constexpr std::uint8_t kGlmxController = GlmxModes({3, 4, 5});
constexpr std::uint8_t kGlmxSetpoint = GlmxModes({3, 4});
constexpr std::uint8_t kGlmxNotOperating = GlmxModes({4, 5, 6, 7});
// ModeRefusal takes the first entry it finds for a command, so a second entry with the same number
// would have no effect; put all its modes in one mask.
constexpr auto kGlmxGates = std::to_array<GlmxGate>({
    {133, kGlmxInConfigure},  {139, kGlmxInConfigure},  {141, kGlmxInConfigure},
    {143, kGlmxInConfigure},  {145, kGlmxInConfigure},  {147, kGlmxInConfigure},
    {153, kGlmxInConfigure},  {154, kGlmxInConfigure},  {181, kGlmxInConfigure},
    {183, kGlmxInConfigure},  {34, kGlmxInCalibrate},   {36, kGlmxInCalibrate},
    {37, kGlmxInCalibrate},   {44, kGlmxInCalibrate},   {45, kGlmxInCalibrate},
    {46, kGlmxInCalibrate},   {135, kGlmxInCalibrate},  {137, kGlmxInCalibrate},
    {156, kGlmxInCalibrate},  {201, kGlmxInCalibrate},  {203, kGlmxInCalibrate},
    {207, kGlmxInCalibrate},  {243, kGlmxInCalibrate},  {244, kGlmxInCalibrate},
    {245, kGlmxInCalibrate},  {246, kGlmxInCalibrate},  {247, kGlmxInCalibrate},
    {173, kGlmxInDiagnostic}, {174, kGlmxInDiagnostic}, {205, kGlmxInDiagnostic},
    {185, kGlmxController},   {187, kGlmxController},   {189, kGlmxController},
    {191, kGlmxSetpoint},     {40, kGlmxNotOperating},
});

// The mode commands and the mode each sets.
struct GlmxModeCommand {
    std::uint8_t command;
    std::uint8_t mode;
};
constexpr auto kGlmxModeCommands = std::to_array<GlmxModeCommand>({
    {161, GlmxModel::kOperating},
    {163, GlmxModel::kManual},
    {165, GlmxModel::kConfigure},
    {167, GlmxModel::kCalibrate},
    {169, GlmxModel::kDiagnostic},
});

// Returns null when the command does not set a mode. The pointer leads into a constant table and
// stays valid. ModeRefusal and Act both ask here, so a new entry in the table is gated and carried
// out alike.
const GlmxModeCommand* GlmxModeCommandOf(std::uint8_t command) {
    const auto it = std::ranges::find(kGlmxModeCommands, command, &GlmxModeCommand::command);
    return it == kGlmxModeCommands.end() ? nullptr : &*it;
}

// Whole minutes of a time summed from slices (rounded to the millisecond first, so that the sum
// of 600 slices of 0.1 s is a full minute).
std::uint16_t GlmxMinutes(double seconds) {
    const long long ms = std::llround(seconds * 1000.0);
    // The division drops a started minute, so 119.9 s counts as 1, and a very long time stays at
    // 65535 instead of wrapping round to 0.
    return static_cast<std::uint16_t>(std::min<long long>(ms / 60000, 65535));
}

}  // namespace

// Write protection starts from the options here. Device keys may change it afterwards, and from
// then on the model reads it from the device's state.
DeviceState GlmxDeviceState(const GlmxOptions& options, std::uint8_t polling) {
    DeviceState s = DefaultDevice(0);
    s.manufacturerId = kGlmxManufacturer;
    s.deviceType = kGlmxDeviceType;
    s.universalRevision = kGlmxUniversalRevision;
    s.hardwareRevision = options.hardwareRevision;
    s.physicalSignaling = options.signalling;
    s.deviceRevision = kGlmxTxRevision;
    s.softwareRevision = kGlmxSwRevision;
    s.deviceId = kGlmxDeviceId;
    s.pollingAddress = polling;
    s.tag = "GLMX";
    s.descriptor = "SIM LEVEL";
    s.message = "GLMX SIMULATED";
    s.writeProtected = options.writeProtected;
    return s;
}

GlmxModel::GlmxModel(GlmxOptions options, TimePoint start)
    : m_options(options),
      m_table(glmx::Rows(), glmx::Types()),
      m_mode(options.mode),
      m_lastStep(start),
      m_memory(kMemorySize, 0) {
    // Must come before the rest of the body, because the starting level is computed from the range
    // set there: 0 + (14 - 0) * 0.5 = 7.
    SetDefaults();
    for (std::size_t i = 0; i < m_options.faults.size(); ++i) {
        // Index 0 of the options is FaultCode1, index 1 is FaultCode2 and so on.
        Raise(i, m_options.faults[i]);
    }
    m_memory[kControllerOptionAddress] = m_options.controllerOption ? 1 : 0;
    m_level = m_table.Float("Lowerlevel") +
              (m_table.Float("UpperLevel") - m_table.Float("Lowerlevel")) * 0.5F;
    // Starting both at the present level keeps a zero that was never measured out of the minimum.
    m_levelMin = m_levelMax = m_level;
}

std::shared_ptr<GlmxModel> GlmxModel::Install(LineSimulator& line, std::size_t index,
                                              GlmxOptions options) {
    // The start time has to come from the same clock as request.now, since Advance works through
    // the difference between the two.
    auto model = std::make_shared<GlmxModel>(options, DeviceClock().Now());
    line.EditDevice(index, [&model](SimDevice& device) {
        // The handler captures the shared pointer by value, so the model lives as long as the
        // handler does. A caller may drop the returned pointer, as InstallModel does.
        model->m_table.Route(device, [model](SimDevice& d, const CommandRequest& r) {
            return model->Execute(d, r);
        });
    });
    return model;
}

// Gives the table its starting values. The names must match those of the table's rows, and a
// variable not listed here keeps what the table starts with. The reverse bit is not set in
// ConfigFlag1, so the output begins as direct acting.
void GlmxModel::SetDefaults() {
    table::TableDevice& t = m_table;
    std::uint8_t flag1 = 0;
    flag1 |= m_options.interfaceService ? kGlmxInterfaceBit : 0;
    flag1 |= m_options.sgMeter ? kGlmxMeterBit : 0;
    flag1 |= m_options.controllerOn ? kGlmxControllerBit : 0;
    t.SetNumber("ConfigFlag1", flag1);
    t.SetNumber("ConfigFlag2", 0);
    t.SetNumber("ConfigFlag3", m_options.lineFrequency50 ? kGlmxFiftyHertzBit : 0);
    t.SetNumber("Language", 0);
    t.SetNumber("SGCalibrate", m_options.sgCalibrate);
    for (const char* name :
         {"LevUnits", "LevUnits3", "SensorUnits", "SPUnits", "SPUnits3", "DispHtUnits"}) {
        t.SetNumber(name, kGlmxUnitInches);
    }
    t.SetNumber("TempUnits3", kGlmxUnitCelsius);
    t.SetNumber("DispVolUnits", kGlmxUnitCubicInches);
    t.SetNumber("DispWtUnits", kGlmxUnitPounds);
    t.SetFloat("UpperLevel", 14.0F);
    t.SetFloat("Lowerlevel", 0.0F);
    t.SetFloat("Damping", 1.0F);
    t.SetNumber("PrivLabel", kGlmxManufacturer);
    t.SetNumber("SensorNumber", 0x012345);
    t.SetFloat("SensorULim", 14.0F);
    t.SetFloat("SensorSpan", 1.0F);
    t.SetFloat("LowerSignal", kGlmxMinSignal);
    t.SetFloat("UpperSignal", kGlmxMaxSignal);
    t.SetFloat("AlarmSignal", 3.6F);
    t.SetFloat("LowerAlarm", 1.0F);
    t.SetFloat("UpperAlarm", 13.0F);
    t.SetNumber("LevTime1", 50);
    t.SetNumber("LevTime2", 50);
    t.SetFloat("SGCal", 1.0F);
    t.SetFloat("SGSer", 1.0F);
    t.SetFloat("SGLowerCal", 0.8F);
    t.SetFloat("SGUpperCal", 1.0F);
    t.SetFloat("SGLowerSer", 0.8F);
    t.SetFloat("SGUpperSer", 1.0F);
    t.SetFloat("DispVol", 100.0F);
    t.SetFloat("DispWt", 3.5F);
    t.SetFloat("DispHt", 14.0F);
    t.SetFloat("DispDiam", 3.0F);
    t.SetNumber("ConfigData1", 2);  // chamber: side-side
    t.SetNumber("ConfigData2", 1);  // 2-inch connections
    t.SetNumber("ConfigData7", 2);  // carbon steel chamber: a held database names its steel
    t.SetFloat("ATube", 1.0F);
    t.SetFloat("TempHallCal", 25.0F);
    t.SetFloat("TempTubeCal", 25.0F);
    t.SetFloat("TempTube", 25.0F);
    t.SetFloat("SGMeterCal", 1.0F);
    t.SetFloat("SGMeterFactCal", 1.0F);
    t.SetFloat("ZeroShift", 0.0F);
    t.SetFloat("ReducedSpan", 0.0F);
    t.SetFloat("SmartSm", 0.5F);
    t.SetNumber("SmartSmDB", 100);
    t.SetNumber("ValCount", 10);
    t.SetNumber("PCount", 4);
    t.SetFloat("SPInitial", 7.0F);
    t.SetFloat("SPSet", 7.0F);
    t.SetFloat("USP", 14.0F);
    t.SetFloat("USPLimit", 14.0F);
    t.SetFloat("LAlarm", 1.0F);
    t.SetFloat("UAlarm", 13.0F);
    t.SetNumber("Kp", 100);
    t.SetNumber("Ti", 50);
    t.SetNumber("Beta", 0);
    t.SetFloat("RatioGain", 1.0F);
    // Numbers go into the table as unsigned; FillLive casts both ends back to signed before it
    // works with them. The two ends lie 200000 counts apart.
    t.SetNumber("LowerLevCal", static_cast<std::uint32_t>(kCentreCounts - kGlmxCalHalfSpan));
    t.SetNumber("UpperLevCal", static_cast<std::uint32_t>(kCentreCounts + kGlmxCalHalfSpan));
}

// Here byte counts from 0, so 3 means FaultCode4. The name of the history variable goes along so
// that the table can record the fault there as well.
void GlmxModel::Raise(std::size_t byte, std::uint8_t mask) {
    m_table.RaiseFault(byte, mask, "FaultCodeHist");
}

CommandResult GlmxModel::Execute(SimDevice& device, const CommandRequest& request) {
    // Has to run before the table, so that the hooks judge the request by the state at its own
    // time. With a mode command at 0 ms, a request at 400 ms meets the old mode and one at 600 ms
    // the new one.
    Advance(request.now);
    CommandResult result = m_table.Execute(device, request, table::kSetL, *this);
    // A set fault byte shows as "more status available" (0x10) in the device status.
    auto& status = device.State().deviceSpecificStatus;
    // Copied after the command has run, so faults that it cleared or raised are already reflected.
    // The second bound covers a status field shorter than four bytes.
    for (std::size_t i = 0; i < 4 && i < status.size(); ++i) {
        status[i] = static_cast<std::uint8_t>(m_table.Number("FaultCode" + std::to_string(i + 1)));
    }
    return result;
}

// ---- behaviour hooks ---------------------------------------------------------------------------

std::optional<std::uint8_t> GlmxModel::ModeRefusal(const Row& row) const {
    const bool modeCommand = GlmxModeCommandOf(row.number) != nullptr;
    // Tested first, so a command sent during a procedure is answered busy rather than refused for
    // its mode.
    if (m_procedure != Procedure::None) {
        // Reads go on so that the Monitor keeps showing mode 8; everything else waits.
        const bool changes =
            modeCommand || row.write || row.number == 173 || row.number == 174 || row.number == 42;
        // Commands 173, 174 and 42 are named above so that they wait whether or not their rows are
        // marked as writes.
        return changes ? std::optional<std::uint8_t>{kRcBusy} : std::nullopt;
    }
    if (modeCommand) {
        // A failed sensor test leaves the transmitter in mode 8 until a reset.
        return m_mode == kProcedure ? std::optional<std::uint8_t>{kGlmxRcModeRefused}
                                    : std::nullopt;
    }
    const auto gate = std::ranges::find(kGlmxGates, row.number, &GlmxGate::command);
    // The shift is done before the &. Command 133 has mask 0x20: in mode 5 the bit matches and it
    // passes, in mode 3 the test gives 0x20 & 0x08 = 0 and it is refused. Command 42 has no gate,
    // which makes it the way out after a failed sensor test.
    if (gate != kGlmxGates.end() && (gate->modes & 1U << m_mode) == 0) {
        return kGlmxRcModeRefused;
    }
    return std::nullopt;
}

// The first check that objects decides the answer: a protected write is reported as write
// protected even when the mode is wrong too. Values are read from the request, because the table
// still holds the ones in force.
std::optional<std::uint8_t> GlmxModel::Refuse(const Row& row, const table::Values& request,
                                              SimDevice& device, TimePoint) {
    if (!row.universal && row.write && device.State().writeProtected) {
        return kRcWriteProtected;  // the universal handlers check it themselves
    }
    // Compares raw bytes, so this matches 0.0 but not -0.0, whose sign bit is set. While a
    // procedure runs the exception is off and ModeRefusal decides.
    if (row.number == 40 && m_procedure == Procedure::None) {
        const auto& bytes = request.at("FixedSignal");
        if (std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; })) {
            return std::nullopt;  // the end of a fixed current, wherever it is sent
        }
    }
    if (const auto code = ModeRefusal(row)) {
        return code;
    }
    if (row.number == 191) {
        // A set point outside the limits is refused; the one in force stays.
        const auto& b = request.at("SPSet");
        // The value arrives as a big-endian IEEE 754 float: the bytes 41 20 00 00 make 10.0.
        const float sp = std::bit_cast<float>(
            static_cast<std::uint32_t>(b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3]));
        // Written as a negated comparison so that NaN, which compares false with everything, is
        // refused here; a plain sp > limit would let it through.
        if (!(sp <= m_table.Float("USPLimit"))) {
            return kRcParameterTooLarge;
        }
        if (!(sp >= m_table.Float("LSPLimit"))) {
            return kRcParameterTooSmall;
        }
    }
    if (row.number == 172) {
        const auto& bytes = request.at("Address");
        const std::size_t address = static_cast<std::size_t>(bytes[0] << 8 | bytes[1]);
        // A block that ends exactly at kMemorySize is still accepted. Prepare cuts the block out
        // of the image without a check of its own and depends on this one.
        if (address + m_table.Bytes("Data24").size() > kMemorySize) {
            return kRcInvalidSelection;  // past the end of the image
        }
    }
    return std::nullopt;
}

// Unlike in Refuse, the request's values are read from the table here. A returned code goes into
// the answer; an empty result means plain success. SetRangeEnd is the one source of a code in this
// method.
std::optional<std::uint8_t> GlmxModel::Act(const Row& row, SimDevice& device, TimePoint now) {
    table::TableDevice& t = m_table;
    if (row.write) {
        device.MarkConfigChanged();
    }
    if (const GlmxModeCommand* command = GlmxModeCommandOf(row.number)) {
        ChangeMode(command->mode, now);
        return std::nullopt;
    }
    switch (row.number) {
        case 36:
            return SetRangeEnd(true);
        case 37:
            return SetRangeEnd(false);
        case 40: {
            const float milliamps = t.Float("FixedSignal");
            if (milliamps == 0.0F) {
                m_fixed.reset();
            } else {
                m_fixed = milliamps;
            }
            break;
        }
        case 42:
            // A cold start: Operating, the fixed current off, no procedure.
            m_mode = kOperating;
            // A mode command sent less than 500 ms before would otherwise still take effect after
            // the restart. A running procedure needs no handling, as ModeRefusal answers 42 with
            // busy until it ends.
            m_pendingMode.reset();
            m_fixed.reset();
            t.RestartAfterReply();
            break;
        case 45:
            // With 4 mA fixed and 4.1 mA measured, 0.1 mA is added to the offset that FillLive
            // applies. Without a fixed current the measurement is taken to belong to 4 mA.
            // Repeated trims add up.
            m_trimZero += t.Float("MeasuredSignal") - m_fixed.value_or(kGlmxMinSignal);
            break;
        case 46: {
            const float measured = t.Float("MeasuredSignal");
            const float expected = m_fixed.value_or(kGlmxMaxSignal);
            // Prevents a division by zero and a gain of 0, which no later multiplication could
            // bring back. With 20 mA expected and 19.8 mA measured the gain is multiplied by 0.99.
            if (measured > 0.0F && expected > 0.0F) {
                m_trimGain *= measured / expected;
            }
            break;
        }
        case 137:
            // In any other service ZeroShift is left as it is.
            if ((t.Number("ConfigFlag1") & kGlmxInterfaceBit) != 0) {
                RecomputeZeroShift();
            }
            break;
        case 149:
            // Clears the present faults; this loop leaves the history in FaultCodeHist alone.
            for (int i = 1; i <= 4; ++i) {
                t.SetNumber("FaultCode" + std::to_string(i), 0);
            }
            break;
        case 151:
            // Both extremes restart from the present level, so neither can lie outside what has
            // been seen since the reset.
            m_levelMin = m_levelMax = m_level;
            m_timeFull = m_timeEmpty = m_timeWorking = 0.0;
            break;
        case 173:
            m_procedure = Procedure::SensorTest;
            m_procedureEnd = now + ProcedureTime(kGlmxSensorTestTime);
            m_mode = kProcedure;
            // Drops a mode change that is still settling; Advance would otherwise apply it and
            // take the device out of kProcedure in the middle of the test.
            m_pendingMode.reset();
            break;
        case 174:
            m_procedure = Procedure::AutoTune;
            m_procedureEnd = now + ProcedureTime(kGlmxAutotuneTime);
            m_mode = kProcedure;
            m_pendingMode.reset();
            break;
        case 243:
            t.SetNumber("SGCalibrate", 1);
            break;
        case 245:
            // The meter's zero: the present reading becomes the calibrated gravity.
            t.SetFloat("SGMeterCal", t.Float("SGSer"));
            break;
        case 247:
            t.SetFloat("SGMeterCal", t.Float("SGMeterFactCal"));
            t.SetNumber("SGCalibrate", 0);
            break;
        default:
            break;
    }
    return std::nullopt;
}

// The level, the signal and the mode live in members, so a reply would show stale values without
// this copy. Write protection comes from the device and not from m_options, because it can change
// while the model runs.
void GlmxModel::Prepare(const Row& row, SimDevice& device, TimePoint) {
    table::TableDevice& t = m_table;
    FillLive();
    t.SetNumber("WriteProtect", device.State().writeProtected ? 1 : 0);
    t.SetNumber("Mode", m_mode);
    if (row.number == 172) {
        const std::size_t address = t.Number("Address");
        const std::size_t size = t.Bytes("Data24").size();
        t.SetBytes("Data24", std::span(m_memory).subspan(address, size));
    }
}

// ---- level, signal and modes -------------------------------------------------------------------

std::optional<std::uint8_t> GlmxModel::SetRangeEnd(bool upper) {
    const std::uint8_t code = m_options.rangeCode;
    // Two configured codes let the change go ahead. With kRcStatusBytesMismatch the new range is
    // stored and the code is still returned, so a caller must not take a code from this method to
    // mean that nothing changed.
    if (code != kRcSuccess && code != kRcStatusBytesMismatch) {
        return code;  // refused: nothing changes
    }
    // The present level becomes the range end; the service gravity becomes the calibrated one.
    m_table.SetFloat(upper ? "UpperLevel" : "Lowerlevel", m_level);
    m_table.SetFloat(upper ? "SGUpperCal" : "SGLowerCal",
                     m_table.Float(upper ? "SGUpperSer" : "SGLowerSer"));
    return code == kRcSuccess ? std::nullopt : std::optional<std::uint8_t>{code};
}

// In interface service the zero of the range moves with the lower liquid's gravity: the
// percentage of the displacer by which the lower service gravity differs from the calibrated
// one, against the calibrated difference between the two liquids.
void GlmxModel::RecomputeZeroShift() {
    const float calDiff = m_table.Float("SGUpperCal") - m_table.Float("SGLowerCal");
    if (calDiff <= 0.0F) {
        return;  // no defined interface: the zero shift stays
    }
    // With the default calibration of 0.8 and 1.0 and a lower service gravity of 0.85, the shift
    // is 0.05 / 0.2 * 100 = 25 %.
    const float shift =
        (m_table.Float("SGLowerSer") - m_table.Float("SGLowerCal")) / calDiff * 100.0F;
    m_table.SetFloat("ZeroShift", shift);
}

// Not clamped: a level outside the range gives a value below 0 or above 1, which FillLive limits
// for the signal. A range without width gives 0 instead of a division by zero.
float GlmxModel::Fraction() const {
    const float lower = m_table.Float("Lowerlevel");
    const float span = m_table.Float("UpperLevel") - lower;
    return span != 0.0F ? (m_level - lower) / span : 0.0F;
}

// A second mode command within the settling time replaces the first and starts the wait again.
void GlmxModel::ChangeMode(std::uint8_t mode, TimePoint now) {
    m_pendingMode = mode;
    m_modeDue = now + kGlmxModeSettling;
}

void GlmxModel::Advance(TimePoint now) {
    // The mode and the procedure are brought up to date before the slices, so the slices of a long
    // gap all run under the mode in force at its end.
    if (m_pendingMode && now >= m_modeDue) {
        m_mode = *m_pendingMode;
        m_pendingMode.reset();
    }
    if (m_procedure != Procedure::None && now >= m_procedureEnd) {
        Finish();
    }
    while (m_lastStep < now) {
        // The last slice is cut to fit: a gap of 250 ms gives steps of 100, 100 and 50 ms.
        const TimePoint next = std::min(now, m_lastStep + kGlmxSlice);
        Step(std::chrono::duration<double>(next - m_lastStep).count());
        m_lastStep = next;
    }
}

// The level swings slowly around the middle of its range; with the controller on in Operating
// mode it follows the controller's valve instead (inflow fixed, outflow by the output).
void GlmxModel::Step(double seconds) {
    const table::TableDevice& t = m_table;
    const float lower = t.Float("Lowerlevel");
    const float span = t.Float("UpperLevel") - lower;
    const bool controlling =
        m_mode == kOperating && (t.Number("ConfigFlag1") & kGlmxControllerBit) != 0;
    // Advances under control as well, since the temperatures in FillLive also follow the phase.
    m_phase += seconds;
    if (controlling && span != 0.0F) {
        const float error = (m_level - t.Float("SPSet")) / span;  // of the span
        const float kp = static_cast<float>(t.Number("Kp")) / 100.0F;
        // Proportional control around a half-open valve: with Kp 100 and a level 5 % of the span
        // too high, the output is 50 + 100 * 1 * 0.05 * 4 = 70 %. The next line then lowers the
        // level by 0.0008 of the span in a 0.1 s slice. At 50 % the level stands still.
        m_output = std::clamp(50.0F + 100.0F * kp * error * 4.0F, 0.0F, 100.0F);
        m_level +=
            static_cast<float>(kGlmxProcessRate * seconds) * span * (50.0F - m_output) / 50.0F;
    } else {
        const double swing =
            0.5 + kGlmxSwingDepth * std::sin(2.0 * std::numbers::pi * m_phase / kGlmxSwingSeconds);
        // Computed from the phase and not added up, so the level jumps back to the swing when
        // control ends, and follows a changed range at the next step.
        m_level = lower + span * static_cast<float>(swing);
    }
    m_levelMin = std::min(m_levelMin, m_level);
    m_levelMax = std::max(m_levelMax, m_level);
    const double fraction = Fraction();
    m_timeWorking += seconds;
    if (fraction >= kGlmxFullFraction) {
        m_timeFull += seconds;
    } else if (fraction <= 1.0 - kGlmxFullFraction) {
        // A range without width also lands here, because Fraction then returns 0.
        m_timeEmpty += seconds;
    }
}

milliseconds GlmxModel::ProcedureTime(milliseconds own) const {
    // One positive option replaces the length of both procedures; zero or less keeps each one's
    // own.
    return m_options.procedureTime > milliseconds::zero() ? m_options.procedureTime : own;
}

void GlmxModel::Finish() {
    const Procedure done = m_procedure;
    // Cleared before the outcome is worked out, so each procedure is finished once and commands
    // are no longer answered busy. Manual is the normal mode afterwards.
    m_procedure = Procedure::None;
    m_mode = kManual;
    if (done == Procedure::AutoTune) {
        if (m_options.autotuneFails) {
            Raise(3, kGlmxAutotuneFailed);
        } else {
            // New smoothing values from the noise the tune measured.
            m_table.SetFloat("SmartSm", 0.35F);
            m_table.SetNumber("SmartSmDB", 240);
            m_table.SetNumber("ValCount", 16);
        }
        return;
    }
    switch (m_options.sensorTest) {
        case GlmxSensorTest::Pass:
            break;
        case GlmxSensorTest::Fault4:
            Raise(3, kGlmxSensorFault4);
            break;
        case GlmxSensorTest::Fault1:
            Raise(0, kGlmxSensorFault1);
            break;
        case GlmxSensorTest::Failure:
            // Mode 8 with no procedure running is the state ModeRefusal recognises as a failed
            // test.
            m_mode = kProcedure;
            break;
    }
}

void GlmxModel::FillLive() {
    table::TableDevice& t = m_table;
    const float fraction = Fraction();
    const bool reverse = (t.Number("ConfigFlag1") & kGlmxReverseBit) != 0;
    const bool controlling =
        m_mode == kOperating && (t.Number("ConfigFlag1") & kGlmxControllerBit) != 0;
    const float lowSig = t.Float("LowerSignal");
    const float highSig = t.Float("UpperSignal");
    // The order of the steps matters: pick the source, reverse it, limit it, let a fixed current
    // replace it, and trim last. On a 4 to 20 mA range, a fraction of 0.25 gives 8 mA, or 16 mA
    // when reversed.
    float share = controlling ? m_output / 100.0F : fraction;
    if (reverse) {
        share = 1.0F - share;
    }
    // Allows 5 % beyond either end, so 4 to 20 mA can run from 3.2 to 20.8 mA.
    float sig = lowSig + (highSig - lowSig) * std::clamp(share, -0.05F, 1.05F);
    if (m_fixed) {
        sig = *m_fixed;
    }
    // A fixed current is trimmed too: 12 mA with gain 0.99 and offset 0.1 is reported as 11.98 mA.
    sig = sig * m_trimGain + m_trimZero;
    t.SetFloat("Sig", sig);
    t.SetFloat("SigPercent",
               highSig != lowSig ? (sig - lowSig) / (highSig - lowSig) * 100.0F : 0.0F);
    t.SetFloat("Level", m_level);
    t.SetNumber("LevUnits3", t.Number("LevUnits"));
    t.SetNumber("SPUnits3", t.Number("LevUnits"));
    t.SetFloat("SP", t.Float("SPSet"));
    // One cycle lasts 900 s and stays within -1 to 1, which keeps TempCircuit between 29 and 31
    // and TempExternal between 18 and 22.
    const auto wobble =
        static_cast<float>(std::sin(2.0 * std::numbers::pi * m_phase / (kGlmxSwingSeconds * 3.0)));
    t.SetFloat("TempCircuit", 30.0F + wobble);
    t.SetFloat("TempExternal", 20.0F + 2.0F * wobble);
    t.SetFloat("LevelMin", m_levelMin);
    t.SetFloat("LevelMax", m_levelMax);
    t.SetNumber("TimeFull", GlmxMinutes(m_timeFull));
    t.SetNumber("TimeEmpty", GlmxMinutes(m_timeEmpty));
    t.SetNumber("TimeWorking", GlmxMinutes(m_timeWorking));
    const auto lowCal = static_cast<std::int32_t>(t.Number("LowerLevCal"));
    const auto highCal = static_cast<std::int32_t>(t.Number("UpperLevCal"));
    // Interpolates between the calibrated ends. With the default counts and a fraction of 0.5,
    // 100000 is added to the lower end, which gives the centre.
    t.SetNumber("RawLevel",
                static_cast<std::uint32_t>(lowCal + static_cast<std::int32_t>(std::lround(
                                                        (highCal - lowCal) * fraction))));
    // Depends on the configured coupling alone and does not follow the level.
    t.SetNumber("SmoothedLevel", static_cast<std::uint32_t>(kCentreCounts + m_options.coupling));
    const bool meter = (t.Number("ConfigFlag1") & kGlmxMeterBit) != 0;
    // A fitted meter strays 0.2 % either side of its calibrated value, so 1.0 reads 0.998 to
    // 1.002; without a meter the reading is 0.
    t.SetFloat("SGMeter", meter ? t.Float("SGMeterCal") * (1.0F + 0.002F * wobble) : 0.0F);
}

}  // namespace kv::hartsim
