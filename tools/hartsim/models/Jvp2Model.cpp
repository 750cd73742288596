/*
 * Simulates a valve positioner whose commands come from a table of rows. Execute first brings the
 * simulated valve up to the time of the request, then gives the command to the table together with
 * this object, whose Refuse, Act and Prepare decide on refusal, carry out the effect and fill in
 * the values to be read. Long operations do not run in the background: Start notes what is running
 * and when it ends, and the first command after that time makes Advance call Finish, which stores
 * the results. Values live in the table by name; recordings and calibration floats also appear in
 * the memory image.
 */
#include "Jvp2Model.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "Jvp2Rows.h"
#include "Jvp4000Curves.h"
#include "ValveMotion.h"
#include "kv/hartsim/DeviceClock.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SimDevice.h"

namespace kv::hartsim {

namespace {

using std::chrono::milliseconds;
using table::Row;

constexpr std::uint8_t kManufacturer = 101;
constexpr std::uint8_t kDeviceType = 201;
constexpr std::uint32_t kDeviceId = 0x00C901;
constexpr std::uint8_t kUnitPsi = 6;
constexpr std::uint8_t kUnitMilliamps = 39;

constexpr std::uint8_t kRcModeRefused = 16;  // not in the mode the command needs
constexpr std::uint8_t kRcCalibration = kRcParameterTooLarge;

// Firmware versions as Jvp2FirmwareNumber packs them, so that plain comparisons choose the command
// set, the block parameters and the place of the tuning result.
constexpr std::uint32_t kFirmwareK1 = 10201;        // 184, 187, 188, 192, 200, 201, new 190/191
constexpr std::uint32_t kFirmwareK4 = 10204;        // 202-207 and the late block parameters
constexpr std::uint32_t kFirmwareBetaCode = 10202;  // autotune result in Beta from here on
// The only firmware whose pressure words count in its own calibration.
constexpr std::uint32_t kFirmwareCalibratedWords = 10201;
constexpr table::PressureScale kNominalPressureScale{.slope = 0.004F, .offset = 0.0F};

// A mask over both sensor bits: one of them is enough for FillLive to report an actuator pressure,
// while the second pressure needs kSecondSensor itself.
constexpr std::uint8_t kPressureSensors = 0x03;  // OptionConfig bits 0-1
constexpr std::uint8_t kSecondSensor = 0x02;
constexpr std::uint8_t kAirToOpen = 0x02;  // ConfigFlags1 bit 1
constexpr unsigned kCurveShift = 4;        // ConfigFlags2 bits 4-6: the characterization
constexpr std::uint8_t kCurveMask = 0x07;
// A type of 0x83, for example, is function 3 (position error) on a normally open contact.
constexpr std::uint8_t kSwitchFunction = 0x7F;  // Switch<n>Type: the function, bit 7 normally open
constexpr std::uint8_t kSwitchNormallyOpen = 0x80;
constexpr std::uint8_t kFindStopsFailed = 0x01;  // FaultCode4
constexpr std::uint8_t kSignatureFailed = 0x08;  // FaultCode4
constexpr std::uint16_t kAutoTuneFailCode = 12;
// The result code a tuning holds while it runs; a tuning stopped by 253 leaves it.
constexpr std::uint16_t kAutoTuneRunningCode = 99;

// How long each procedure lasts from its start; 251 answers busy until a command arrives after
// that time. The step test is missing here because its length comes with the request.
constexpr auto kTransferTime = milliseconds{5000};
constexpr auto kFindStopsTime = milliseconds{12000};
constexpr auto kAutoTuneTime = milliseconds{20000};
constexpr auto kCalibrateTime = milliseconds{2000};
constexpr auto kSignatureTime = milliseconds{15000};
constexpr auto kExtendedTime = milliseconds{10000};
constexpr double kLagSeconds = 0.5;
// The standard current loop, 4 mA plus a span of 16 mA, so 20 mA at the top.
constexpr float kMinSignalMa = 4.0F;
constexpr float kSpanSignalMa = 16.0F;

// Memory: recordings at 0x3400 in blocks of 24 bytes, the pressure floats at 0x3B0C, and the
// areas the backup lists, 0x0C80 to 0x1000, filled with a pattern.
constexpr std::uint8_t kCmdReadMemory = 252;
// Covers the whole range of a 16-bit address, 0x0000 to 0xFFFF.
constexpr std::size_t kMemorySize = 0x10000;
constexpr std::size_t kRecordingBase = 0x3400;
constexpr std::size_t kBlockBytes = 24;
// The return run starts 34 * 24 = 816 bytes after the base, at 0x3730. The outward run needs 16
// header bytes and 100 points of 4 bytes, 416 in all, so the two do not overlap.
constexpr std::size_t kJmzReturnBlock = 34;
constexpr std::size_t kPressureFloats = 0x3B0C;
constexpr std::size_t kPatternStart = 0x0C80;
constexpr std::size_t kPatternEnd = 0x1000;
constexpr std::size_t kSignaturePoints = 100;
constexpr std::size_t kCurrentCurve = 0;             // 192/184 `Curve`: 1 saved, 2 baseline
constexpr float kSignatureScale = 0.004F;            // psi per pressure count
constexpr double kPercentPerCount = 0.006103515625;  // 100 % = 16384 counts

// The output switch functions (Switch<n>Type bits 0-6); 0 and 2 never act on the contact.
enum SwitchFunction : std::uint8_t {
    kSwitchFailsafe = 1,
    kSwitchPositionError = 3,
    kSwitchTightShutoff = 4,
    kSwitchLowLimit = 5,
    kSwitchHighLimit = 6,
    kSwitchManual = 7
};

// Setup mode is needed by configuration and calibration.
constexpr auto kSetupCommands = std::to_array<std::uint8_t>(
    {134, 165, 167, 172, 173, 175, 178, 179, 180, 181, 183, 185, 186, 187, 188, 189, 203});
// The set points of manual and setup mode: refused while operating.
constexpr auto kManualCommands = std::to_array<std::uint8_t>({155, 156, 157, 158, 159, 160});
constexpr auto kCalibrationCommands = std::to_array<std::uint8_t>({185, 186, 187, 188});

// The block parameter `number` as firmware `firmware` has it, or null.
const jvp2::BlockParam* BlockParamFor(std::uint8_t number, std::uint32_t firmware) {
    const jvp2::BlockParam* param = jvp2::FindBlockParam(number);
    // The condition covers both the unknown number and the late parameter on older firmware: 1.2.3
    // gives 10203, below 10204, so a late parameter counts as not there.
    return param == nullptr || (param->late && firmware < kFirmwareK4) ? nullptr : param;
}

bool In(std::span<const std::uint8_t> list, std::uint8_t number) {
    return std::ranges::find(list, number) != list.end();
}

}  // namespace

std::uint32_t Jvp2FirmwareNumber(const Jvp2Options& o) {
    // Version 1.2.4 becomes 10204. The order of versions is kept only while the last two parts
    // stay below 100: 1.1.100 would give 10200, the same as 1.2.0.
    return o.firmware[0] * 10000U + o.firmware[1] * 100U + o.firmware[2];
}

DeviceState Jvp2DeviceState(const Jvp2Options& options, std::uint8_t polling) {
    return table::PositionerState({kDeviceType, kDeviceId, "JVP2", "JVP2 SIMULATED"},
                                  options.firmware, options.writeProtected, polling);
}

// A device failure in the options overrides the start mode. The memory begins as zeros with the
// pattern laid over one area.
Jvp2Model::Jvp2Model(Jvp2Options options, TimePoint start)
    : m_options(options),
      m_table(jvp2::Rows(), jvp2::Types()),
      m_mode(options.deviceFailure ? std::uint8_t{kFailure} : options.mode),
      m_valve(start),
      m_memory(kMemorySize, 0) {
    for (std::size_t a = kPatternStart; a < kPatternEnd; ++a) {
        // At 0x0C81 the stored byte is 0x81 xor 0x0C = 0x8D, so a block read from the wrong page
        // shows different bytes.
        m_memory[a] = static_cast<std::uint8_t>(a ^ a >> 8);  // low byte over high byte
    }
    SetDefaults();
    for (std::size_t i = 0; i < m_options.faults.size(); ++i) {
        // The names count from 1 and the array from 0. The faults are set here and not in
        // SetDefaults, so a reset by 183 leaves them alone.
        const std::string n = std::to_string(i + 1);
        m_table.SetNumber("FaultCode" + n, m_options.faults[i]);
        m_table.SetNumber("FaultHistory" + n, m_options.faults[i]);
    }
}

std::shared_ptr<Jvp2Model> Jvp2Model::Install(LineSimulator& line, std::size_t index,
                                              Jvp2Options options) {
    auto model = std::make_shared<Jvp2Model>(options, DeviceClock().Now());
    line.EditDevice(index, [&model](SimDevice& device) {
        // Every row passes the model: a row that the firmware's set lacks is answered with 64.
        model->m_table.Route(device, [model](SimDevice& d, const CommandRequest& r) {
            return model->Execute(d, r);
        });
    });
    return model;
}

// Chooses the rows by firmware: 1.2.0 uses K0, 1.2.1 to 1.2.3 use K1, and 1.2.4 or later uses K4.
table::RowSet Jvp2Model::Set() const {
    const std::uint32_t firmware = Jvp2FirmwareNumber(m_options);
    return firmware < kFirmwareK1   ? table::kSetK0
           : firmware < kFirmwareK4 ? table::kSetK1
                                    : table::kSetK4;
}

table::PressureScale Jvp2Model::SignatureScale() const {
    // The test is for equality, not for a minimum: later firmware goes back to the nominal scale.
    // The slope and offset are read at each call, so a changed calibration counts at once.
    if (Jvp2FirmwareNumber(m_options) == kFirmwareCalibratedWords) {
        return {m_table.Float("PresSlope"), m_table.Float("PresOffset")};
    }
    return kNominalPressureScale;
}

// Writes the configuration values into the table, both at construction and when 183 resets the
// device. It does not touch the mode, the valve, the travel count or the recorded signatures.
void Jvp2Model::SetDefaults() {
    table::TableDevice& t = m_table;
    t.SetNumber("PosUnits", kUnitPercent);
    t.SetNumber("Units", kUnitPercent);
    t.SetNumber("TUnits", kUnitPercent);
    t.SetNumber("SignalUnits", kUnitMilliamps);
    t.SetNumber("TSerial", 0x012345);
    t.SetFloat("TULim", 100.0F);
    t.SetFloat("TLLim", 0.0F);
    t.SetFloat("TSpan", 10.0F);
    t.SetFloat("URV", 100.0F);
    t.SetFloat("LRV", 0.0F);
    t.SetNumber("PrivLabel", kManufacturer);
    t.SetNumber("PresUnits", kUnitPsi);
    t.SetNumber("PresUnits3", kUnitPsi);
    t.SetNumber("ConfigFlags1", kAirToOpen);
    for (const char* name : {"ConfigFlags2", "ConfigFlags3", "ConfigFlags4", "Language"}) {
        t.SetNumber(name, 0);
    }
    t.SetFloat("TightShutoff", 1.0F);
    t.SetFloat("LowPositionLimit", 0.0F);
    t.SetFloat("HighPositionLimit", 100.0F);
    t.SetNumber("BumplessSpeed", 10);
    t.SetFloat("LowSignal", kMinSignalMa);
    // The signal range starts at 4 to 20 mA. SignalToPercent works from these two table values, so
    // changing them moves the valve's response to the same current.
    t.SetFloat("HighSignal", kMinSignalMa + kSpanSignalMa);
    t.SetFloat("OpenStopPercentage", 100.0F);
    const std::array<std::pair<const char*, std::uint16_t>, 8> pid{{{"P", 2500},
                                                                    {"I", 700},
                                                                    {"D", 0},
                                                                    {"PAdj", 1500},
                                                                    {"Beta", 0},
                                                                    {"Damping", 0},
                                                                    {"PosComp", 15},
                                                                    {"DeadZone", 8}}};
    for (const auto& [name, value] : pid) {
        t.SetNumber(name, value);
    }
    t.SetFloat("PositionErrorBand", 5.0F);
    t.SetNumber("PositionTime1", 720);
    t.SetNumber("PositionTime2", 1440);
    t.SetFloat("NearPosition", 1.0F);
    t.SetNumber("LowPosStop", table::RawPosition(0.0F));
    t.SetNumber("HighPosStop", table::RawPosition(100.0F));
    t.SetFloat("LowTemp", 18.0F);
    t.SetFloat("HighTemp", 32.0F);
    t.SetFloat("Temp", 25.0F);
    t.SetFloat("LowCalSignal", kMinSignalMa);
    t.SetFloat("HighCalSignal", kMinSignalMa + kSpanSignalMa);
    // Chosen apart from the nominal 0.004 and 0, so the two scales that SignatureScale can return
    // give different counts.
    t.SetFloat("PresSlope", 0.0041F);
    t.SetFloat("PresOffset", -0.05F);
    t.SetNumber("OptionConfig", m_options.optionConfig);
    for (std::size_t i = 0; i < m_options.optionConfigEx.size(); ++i) {
        // These names count from 0, unlike the fault codes, so the index goes in as it is.
        t.SetNumber("OptionConfigEx" + std::to_string(i), m_options.optionConfigEx[i]);
    }
    t.SetNumber("ResponseOpen", 0);
    t.SetNumber("ResponseClosed", 0);
    t.SetNumber("Checksum", 0x5A3C);
}

CommandResult Jvp2Model::Execute(SimDevice& device, const CommandRequest& request) {
    // Must come first: a mode change or procedure that has become due has to be settled before the
    // command is judged against the mode.
    Advance(request.now);
    // ExecuteBlock reads the first data byte as the parameter number, so a request without data
    // goes straight to the table.
    if ((request.command == 128 || request.command == 129) && !request.data.empty()) {
        return ExecuteBlock(device, request);
    }
    CommandResult result = m_table.Execute(device, request, Set(), *this);
    // The row defines an answer of 24 bytes; a smaller m_memoryReplyBytes makes the device answer
    // shorter blocks, and a larger one changes nothing.
    if (request.command == kCmdReadMemory && result.data.size() > m_memoryReplyBytes) {
        result.data.resize(m_memoryReplyBytes);
    }
    return result;
}

// The block commands carry their parameter's values, of the parameter's size; the row's Data22
// is the view of a 22-byte window the table has of them. A write is taken whole once all its
// values are there; a read answers all of them, filled up to the window.
CommandResult Jvp2Model::ExecuteBlock(SimDevice& device, const CommandRequest& request) {
    const jvp2::BlockParam* param = BlockParamFor(request.data[0], Jvp2FirmwareNumber(m_options));
    if (param == nullptr) {
        return {kRcInvalidSelection, {}};
    }
    const std::size_t window = m_table.Bytes("Data22").size();
    std::vector<std::uint8_t> data(request.data.begin(), request.data.end());
    if (request.command == 129) {
        std::size_t size = 0;
        for (const std::string_view name : param->values) {
            // Empty names are unused places in the parameter's list and add no bytes.
            size += name.empty() ? 0 : m_table.Bytes(name).size();
        }
        // The 1 is the parameter number in front. A parameter of two floats thus needs 9 bytes;
        // with 8 nothing is stored.
        if (data.size() < 1 + size) {
            return {kRcTooFewDataBytes, {}};
        }
        m_blockData.assign(data.begin() + 1, data.begin() + 1 + static_cast<std::ptrdiff_t>(size));
        // Brings the request to the length the row expects, the number and one window. The values
        // themselves are already kept in m_blockData, so cutting a long parameter here loses
        // nothing for UnpackBlock.
        data.resize(1 + window, 0);
    }
    CommandRequest shaped = request;
    shaped.data = data;
    CommandResult result = m_table.Execute(device, shaped, Set(), *this);
    // A refused read keeps its code and data as the table gave them; m_blockData may then still
    // hold the values of an earlier command.
    if (request.command == 128 && result.responseCode == kRcSuccess) {
        result.data = m_blockData;
        // A float is padded with 18 zeros to the 22 bytes of the window, while a parameter of 24
        // bytes is answered in full.
        result.data.resize(std::max(window, m_blockData.size()), 0);
    }
    return result;
}

// ---- behaviour hooks ---------------------------------------------------------------------------

std::optional<std::uint8_t> Jvp2Model::Refuse(const Row& row, const table::Values& request,
                                              SimDevice& device, TimePoint) {
    if (row.universal) {
        return std::nullopt;  // the universal handlers check write protection themselves
    }
    // Write protection is tested before the mode, so a protected device answers with that code
    // even when the mode is wrong as well.
    if (row.write && device.State().writeProtected) {
        return kRcWriteProtected;
    }
    // In failure mode the device takes no writes, no set points and no mode changes (135, 150 and
    // 153); other reads go on to the checks below.
    if (m_mode == kFailure && (row.write || In(kManualCommands, row.number) || row.number == 135 ||
                               row.number == 150 || row.number == 153)) {
        return kRcModeRefused;
    }
    if (In(kSetupCommands, row.number) && m_mode != kSetup) {
        return kRcModeRefused;
    }
    if (In(kManualCommands, row.number) && m_mode == kOperating) {
        return kRcModeRefused;
    }
    if (In(kCalibrationCommands, row.number) && m_options.calibrationRefused) {
        return kRcCalibration;
    }
    if (row.number == 195) {
        const std::uint8_t type = request.at("Type").front();
        if (type != 1 && type != 2 && type != 4) {
            return kRcInvalidSelection;
        }
    }
    // Keeps the index into the stored curves within 0 to 2 for Act and Prepare, whose at() would
    // throw on a larger one.
    if ((row.number == 184 || row.number == 192) && request.at("Curve").front() > 2) {
        return kRcInvalidSelection;
    }
    // Act copies ByteCount bytes out of Data21, so the count may not exceed what that value holds.
    if (row.number == 248 && request.at("ByteCount").front() > m_table.Bytes("Data21").size()) {
        return kRcParameterTooLarge;
    }
    return std::nullopt;
}

// Carries out the effect of an accepted command. Long operations are only started here, so the
// answer goes out at once and the results appear after Finish.
std::optional<std::uint8_t> Jvp2Model::Act(const Row& row, SimDevice& device, TimePoint now) {
    table::TableDevice& t = m_table;
    if (row.write) {
        device.MarkConfigChanged();
    }
    switch (row.number) {
        case 42:
            m_table.RestartAfterReply();
            break;
        case 129:
            UnpackBlock();
            break;
        case 135:
            ChangeMode(kManual, now);
            break;
        case 150:
            ChangeMode(kSetup, now);
            break;
        case 153:
            ChangeMode(kOperating, now);
            break;
        case 138:
            for (int i = 1; i <= 4; ++i) {
                t.SetNumber("FaultCode" + std::to_string(i), 0);
                t.SetNumber("FaultHistory" + std::to_string(i), 0);
            }
            break;
        case 140:
            m_count.Clear();
            break;
        case 155:
        case 156:
        case 157:
        case 158:
        case 159:
        case 160:
            // Air to open fails closed, air to close fails open.
            table::ApplySetPoint(m_valve, row.number, t, SignalSetpoint(t.Float("ManualSig")),
                                 (t.Number("ConfigFlags1") & kAirToOpen) != 0 ? 0.0F : 100.0F);
            break;
        case 180:
            Start(Procedure::FindStops, kFindStopsTime, now);
            break;
        case 183:
            SetDefaults();
            break;
        case 184:
            // Copies the current curve with its speed into the chosen place. The current one
            // stays, and choosing 0 copies it onto itself.
            m_signatures.at(t.Number("Curve")) = m_signatures[kCurrentCurve];
            m_signatureSpeeds.at(t.Number("Curve")) = m_signatureSpeeds[kCurrentCurve];
            break;
        case 185:
        case 186:
        case 187:
        case 188:
            Start(Procedure::Calibrate, kCalibrateTime, now);
            break;
        case 189:
            // Set before the start so that a program polling the result sees 99 until Finish
            // replaces it with 0 or 12.
            t.SetNumber(TuneResultName(), kAutoTuneRunningCode);
            Start(Procedure::AutoTune, kAutoTuneTime, now);
            break;
        case 190:
            // Kept now: a 192 while the signature runs answers a curve's speed into `Speed`.
            m_signatureSpeed = static_cast<std::uint8_t>(t.Number("Speed"));
            Start(Procedure::Signature, kSignatureTime, now);
            break;
        case 195: {
            const std::uint32_t type = t.Number("Type");
            if (type == 1) {
                // A duration of 0 is raised to one second; RecordStep applies the same minimum, so
                // the recording matches the time waited.
                const auto seconds = std::max<std::uint32_t>(1, t.Number("Param"));
                Start(Procedure::Step, milliseconds{seconds * 1000}, now);
            } else {
                Start(type == 2 ? Procedure::ExtendedSignature : Procedure::Jmz, kExtendedTime,
                      now);
            }
            break;
        }
        case 248: {
            const auto data = t.Bytes("Data21");
            const auto address = t.Number("Address");
            for (std::size_t i = 0; i < t.Number("ByteCount"); ++i) {
                // The address wraps at the end of the memory: the byte after 0xFFFF goes to
                // 0x0000.
                m_memory[(address + i) % kMemorySize] = data[i];
            }
            break;
        }
        case 251:
            // The answer is a response code, not a value: busy while any procedure runs, the mode
            // transfer included, and plain success otherwise.
            if (m_procedure != Procedure::None) {
                return kRcBusy;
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

// Refreshes the values that are computed rather than stored, so that an answer shows the state at
// this request.
void Jvp2Model::Prepare(const Row& row, SimDevice& device, TimePoint) {
    // Comes before the switch because 252 reads the memory image, into which this call copies the
    // pressure calibration.
    FillLive();
    table::TableDevice& t = m_table;
    t.SetNumber("WriteProtect", device.State().writeProtected ? 1 : 0);
    t.SetNumber("Mode", m_mode);
    t.SetNumber("DevMode", m_mode);
    t.SetFloat("ManualPos", m_valve.setpoint);
    switch (row.number) {
        case 128:
            PackBlock();
            break;
        case 192: {
            // The spring range has to use the same scale as the curve was recorded in, otherwise
            // the two would not fit together in the program's plot.
            const table::ScaledSpringRange range = table::SpringRangeIn(SignatureScale());
            t.SetBytes("SignatureIn", m_signatures.at(t.Number("Curve")));
            t.SetNumber("LowerSpringRangeScaled", range.lower);
            t.SetNumber("UpperSpringRangeScaled", range.upper);
            // Overwrites the table's Speed with the speed of the curve being read, which is why
            // the speed of a running signature is held in a member.
            t.SetNumber("Speed", m_signatureSpeeds.at(t.Number("Curve")));
            break;
        }
        case 252:
            t.SetBytes("Data24", table::ReadMemory(m_memory, t.Number("Address"), kBlockBytes));
            break;
        default:
            break;
    }
}

// ---- position and modes ------------------------------------------------------------------------

float Jvp2Model::SignalToPercent(float milliamps) const {
    const float low = m_table.Float("LowSignal");
    const float span = m_table.Float("HighSignal") - low;
    // An empty or reversed signal range counts as 0 % before the reversal and so avoids a division
    // by zero. With 4 to 20 mA, 8 mA gives 25 %, or 75 % when the valve is air to close.
    float percent = span > 0.0F ? (milliamps - low) / span * 100.0F : 0.0F;
    if ((m_table.Number("ConfigFlags1") & kAirToOpen) == 0) {
        percent = 100.0F - percent;
    }
    // Currents outside the range hold the valve at its end: 3.8 mA gives 0 % and not -1.25 %.
    return std::clamp(percent, 0.0F, 100.0F);
}

// The valve set point of a loop signal: its percent of the signal range, reversed when air to
// close, through the curve ConfigFlags2 selects (the Jvp4000's curves: 0 linear, 1 and 2 equal
// percentage 1:30 and 1:50, 3 quick opening, 4 the Custom points, 5 the modified parabola).
float Jvp2Model::SignalSetpoint(float milliamps) const {
    const auto code =
        static_cast<std::int8_t>(m_table.Number("ConfigFlags2") >> kCurveShift & kCurveMask);
    // Custom holds ten (input, position) byte pairs, up to the first input of 255.
    const auto custom = m_table.Bytes("Custom");
    jvp4000::CurvePoints xs{};
    jvp4000::CurvePoints ys{};
    for (std::size_t i = 0; i < jvp4000::kCustomPoints; ++i) {
        xs[i] = custom[2 * i];
        ys[i] = custom[2 * i + 1];
    }
    return jvp4000::Characterize(code, SignalToPercent(milliamps), xs, ys);
}

bool Jvp2Model::TightShutoffActive() const {
    // With the default limit of 1 %, a linear curve and air to open, 4.1 mA asks for 0.625 % and
    // closes the valve fully, while 4.2 mA asks for 1.25 % and is followed. A transfer is left out
    // because the valve holds its set point during it.
    return m_mode == kOperating && m_procedure != Procedure::Transfer &&
           SignalSetpoint(m_options.signalMa) < m_table.Float("TightShutoff");
}

// A switch's state as 137 reads it: 1 while its contact is closed. A normally closed switch
// opens while its function acts, a normally open one closes.
std::uint8_t Jvp2Model::SwitchState(std::uint8_t type, float value) const {
    // Stays false for functions without a case, so such a switch rests in its normal state: type
    // 0x00 reads 1 and type 0x80 reads 0.
    bool acting = false;
    switch (type & kSwitchFunction) {
        case kSwitchFailsafe:
            acting = m_mode == kFailure;
            break;
        case kSwitchPositionError:
            // The target jumps with the signal while the position lags behind, so a large signal
            // step makes this function act for a short time even on a healthy valve.
            acting = std::fabs(Target() - m_valve.position) > m_table.Float("PositionErrorBand");
            break;
        case kSwitchTightShutoff:
            acting = TightShutoffActive();
            break;
        case kSwitchLowLimit:
            acting = m_valve.position <= value;
            break;
        case kSwitchHighLimit:
            acting = m_valve.position >= value;
            break;
        case kSwitchManual:
            acting = m_mode == kManual;
            break;
        default:
            break;
    }
    const bool normallyOpen = (type & kSwitchNormallyOpen) != 0;
    // Type 0x85 with a value of 10 and the valve at 8 % is acting and normally open, so it reads
    // 1; type 0x05 in the same state reads 0.
    return acting != normallyOpen ? 0 : 1;
}

// Where the valve is heading. It follows the loop signal only in operating mode, with no transfer
// running and no direct I/P output set; in other cases the set point kept in m_valve drives it.
float Jvp2Model::Target() const {
    if (!m_valve.ipOutput && m_mode == kOperating && m_procedure != Procedure::Transfer) {
        return TightShutoffActive() ? 0.0F : SignalSetpoint(m_options.signalMa);
    }
    return table::DrivenSetpoint(m_valve);
}

// Brings the model up to the given time in a fixed order: mode, procedure, then position. The
// position comes last because Target depends on the other two.
void Jvp2Model::Advance(TimePoint now) {
    table::SettleMode(m_valve, m_mode, now);
    if (m_procedure != Procedure::None && now >= m_valve.procedureEnd) {
        // A procedure ends on the first command at or after its time, however late that is, and
        // its results appear then.
        Finish();
    }
    // The movement the lag step returns feeds the travel and cycle counts, so they grow only as
    // commands come in.
    m_count.Add(table::Lag(m_valve, Target(), now, kLagSeconds));
}

void Jvp2Model::ChangeMode(std::uint8_t mode, TimePoint now) {
    if (table::BeginModeChange(m_valve, m_table, m_mode, mode, now)) {
        // Bumpless: the valve holds its set point for the transfer time (251 busy), then
        // follows the signal; 253 ends the transfer in manual.
        Start(Procedure::Transfer, kTransferTime, now);
    }
}

void Jvp2Model::FillLive() {
    table::TableDevice& t = m_table;
    const bool sensor = (m_options.optionConfig & kPressureSensors) != 0;
    constexpr float kSupply = 30.0F;
    // The pressure rises in proportion to the position: 50 % gives 15 of the 30 supplied. Without
    // a sensor it reads 0.
    const float actuator = sensor ? kSupply * m_valve.position / 100.0F : 0.0F;
    t.SetFloat("Pos", m_valve.position);
    t.SetFloat("Sig", m_options.signalMa);
    // Uses the fixed 4 to 20 mA and no clamp, unlike SignalToPercent: a changed signal range does
    // not alter this figure, and 3.8 mA reads -1.25 %.
    t.SetFloat("SigPercent", (m_options.signalMa - kMinSignalMa) / kSpanSignalMa * 100.0F);
    t.SetFloat("Pres", actuator);
    t.SetFloat("Pres2", sensor && (m_options.optionConfig & kSecondSensor) != 0 ? kSupply : 0.0F);
    t.SetFloat("Pres3", 0.0F);
    t.SetFloat("Pres4", 0.0F);
    // 200 counts per mA, so 12 mA reads 2400 and 20 mA reads 4000.
    t.SetNumber("RawSignal", static_cast<std::uint32_t>(std::lround(m_options.signalMa * 200)));
    t.SetNumber("RawPosition", table::RawPosition(m_valve.position));
    t.SetNumber("StdPos", table::RawPosition(m_valve.position));
    t.SetNumber("IPOutput", table::IpOutput(m_valve));
    t.SetNumber("bManual", m_mode == kManual ? 1 : 0);
    t.SetNumber("Travel", static_cast<std::uint32_t>(m_count.travel));
    t.SetNumber("Cycles", m_count.cycles);
    for (const char* n : {"1", "2"}) {
        // Builds Switch1 and Switch2; the type and value belonging to each are found under the
        // same name with Type or Value added.
        const std::string name = std::string("Switch") + n;
        t.SetNumber(name, SwitchState(static_cast<std::uint8_t>(t.Number(name + "Type")),
                                      t.Float(name + "Value")));
    }
    // The calibration floats live in memory too, where the older firmware's program reads them.
    for (const auto& [name, offset] : {std::pair{"PresSlope", 0U}, std::pair{"PresOffset", 4U}}) {
        // The slope goes to 0x3B0C and the offset to 0x3B10. They are copied at each call, so
        // bytes written there by 248 last only until the next one.
        const auto bytes = t.Bytes(name);
        std::ranges::copy(bytes, m_memory.begin() + kPressureFloats + offset);
    }
}

// ---- procedures --------------------------------------------------------------------------------

const char* Jvp2Model::TuneResultName() const {
    // Damping before firmware 1.2.2, Beta from it on.
    return Jvp2FirmwareNumber(m_options) < kFirmwareBetaCode ? "Damping" : "Beta";
}

// There is room for one procedure only: starting another replaces the one that runs, and the
// results of the first are never stored.
void Jvp2Model::Start(Procedure procedure, milliseconds length, TimePoint now) {
    m_procedure = procedure;
    m_valve.procedureEnd = now + length;
}

void Jvp2Model::Finish() {
    table::TableDevice& t = m_table;
    // Remembers which procedure ended, since the member is cleared before the results are worked
    // out and 251 is to see the device free again.
    const Procedure done = m_procedure;
    m_procedure = Procedure::None;
    switch (done) {
        case Procedure::Transfer:
            m_mode = kOperating;
            break;
        case Procedure::FindStops:
            if (m_options.findStopsFails) {
                // The fault index counts from 0, so 3 is FaultCode4, where both failure bits
                // belong.
                m_table.RaiseFault(3, kFindStopsFailed);
            } else {
                // The found stops lie 5 counts inside the ideal ends, so a program can see that
                // the values have changed from the defaults.
                t.SetNumber("LowPosStop", table::RawPosition(0.0F) + 5);
                t.SetNumber("HighPosStop", table::RawPosition(100.0F) - 5);
            }
            break;
        case Procedure::AutoTune: {
            const char* code = TuneResultName();
            if (m_options.autoTuneFails) {
                t.SetNumber(code, kAutoTuneFailCode);
            } else {
                t.SetNumber("P", 3100);
                t.SetNumber("I", 640);
                t.SetNumber("PAdj", 1800);
                t.SetNumber(code, 0);
            }
            break;
        }
        case Procedure::Signature:
            table::StoreSignatureResults(t);
            // The simulated valve's pressures do not depend on the stroking speed.
            m_signatures[kCurrentCurve] = table::SignatureCounts(SignatureScale(), 0);
            m_signatureSpeeds[kCurrentCurve] = m_signatureSpeed;
            break;
        case Procedure::Step:
            RecordStep();
            break;
        case Procedure::ExtendedSignature:
        case Procedure::Jmz:
            if (m_options.signatureFails) {
                m_table.RaiseFault(3, kSignatureFailed);
            } else {
                RecordSignature(done == Procedure::Jmz);
            }
            break;
        case Procedure::Calibrate:
        case Procedure::None:
            break;
    }
}

// Word 0 the raw position at the step start, word 1 at its end, then the samples of a
// first-order response (time constant 0.8 s) at the program's sampling for the duration.
void Jvp2Model::RecordStep() {
    const float start = m_table.Float("StartPos");
    const float end = m_table.Float("EndPos");
    // Held as a double so that the four choices below have the same pair type.
    const double seconds = std::max<std::uint32_t>(1, m_table.Number("Param"));
    // Longer tests are sampled more coarsely, and interval times count gives the duration in each
    // case: 5 s takes 100 samples of 0.05 s, 10 s takes 100 of 0.1 s and 40 s takes 80 of 0.5 s.
    const auto [dt, samples] = seconds >= 36   ? std::pair{0.5, 2 * seconds}
                               : seconds >= 15 ? std::pair{0.25, 4 * seconds}
                               : seconds >= 8  ? std::pair{0.1, 10 * seconds}
                                               : std::pair{0.05, 20 * seconds};
    std::vector<std::uint16_t> words{table::RawPosition(start), table::RawPosition(end)};
    for (std::size_t k = 0; k < static_cast<std::size_t>(samples); ++k) {
        // The first sample equals the start position. From 20 to 60 %, the sample at 0.8 s has
        // covered about 63 % of the way and stands near 45.3 %.
        const double f = 1.0 - std::exp(-static_cast<double>(k) * dt / 0.8);
        words.push_back(table::RawPosition(static_cast<float>(start + (end - start) * f)));
    }
    table::StoreWords(m_memory, kRecordingBase, words);
    // The recording is computed at once when the test ends; the valve itself gets the end position
    // only now, as its set point.
    m_valve.setpoint = end;
}

// The header: two unused words, the pressure scale and offset (floats), the direction flag and
// the point count; then (x, y) pairs: x the position in 16384ths (flag 1: rising), y the
// pressure in counts of the scale. The JMZ test adds the run back from block 34 on.
void Jvp2Model::RecordSignature(bool jmz) {
    const float start = m_table.Float("StartPos");
    const float end = m_table.Float("EndPos");
    // The float is split into two words with the high half first: 0.004 has the bits 0x3B83126F
    // and is stored as 0x3B83 and 0x126F.
    const auto scale = std::bit_cast<std::uint32_t>(kSignatureScale);
    std::vector<std::uint16_t> words{
        0, 0, static_cast<std::uint16_t>(scale >> 16),     static_cast<std::uint16_t>(scale), 0,
        0, 1, static_cast<std::uint16_t>(kSignaturePoints)};
    const auto points = [&](float from, float to) {
        std::vector<std::uint16_t> pairs;
        for (std::size_t i = 0; i < kSignaturePoints; ++i) {
            // Dividing by 99 makes the 100 points include both ends. From 0 to 100 % the second
            // point is at 1.01 %, stored as 165, and the last at 16384.
            const float percent =
                from + (to - from) * static_cast<float>(i) / (kSignaturePoints - 1);
            pairs.push_back(static_cast<std::uint16_t>(std::lround(percent / kPercentPerCount)));
            pairs.push_back(static_cast<std::uint16_t>(
                std::lround(table::SignaturePressure(percent, to > from) / kSignatureScale)));
        }
        return pairs;
    };
    const auto forward = points(start, end);
    words.insert(words.end(), forward.begin(), forward.end());
    table::StoreWords(m_memory, kRecordingBase, words);
    // The return run is stored without a header of its own; its points follow the scale and count
    // given at the start of the recording.
    if (jmz) {
        table::StoreWords(m_memory, kRecordingBase + kJmzReturnBlock * kBlockBytes,
                          points(end, start));
    }
    m_valve.setpoint = end;
}

// ---- block parameters --------------------------------------------------------------------------

void Jvp2Model::PackBlock() {
    const jvp2::BlockParam* param =
        jvp2::FindBlockParam(static_cast<std::uint8_t>(m_table.Number("ParamNumber")));
    m_blockData.clear();
    for (const std::string_view name : param->values) {
        if (!name.empty()) {
            const auto bytes = m_table.Bytes(name);
            m_blockData.insert(m_blockData.end(), bytes.begin(), bytes.end());
        }
    }
    m_table.SetBytes("Data22", m_blockData);
}

// The reverse of PackBlock: cuts m_blockData into the parameter's values in the same order.
// ExecuteBlock stored exactly the sum of their sizes, so each piece taken below is there in full.
void Jvp2Model::UnpackBlock() {
    const jvp2::BlockParam* param =
        jvp2::FindBlockParam(static_cast<std::uint8_t>(m_table.Number("ParamNumber")));
    std::span<const std::uint8_t> data = m_blockData;
    for (const std::string_view name : param->values) {
        if (!name.empty()) {
            const std::size_t size = m_table.Bytes(name).size();
            m_table.SetBytes(name, data.first(size));
            data = data.subspan(size);
        }
    }
}

}  // namespace kv::hartsim
