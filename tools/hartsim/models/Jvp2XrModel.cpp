#include "Jvp2XrModel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Jvp2XrRows.h"
#include "PallasMemory.h"
#include "PallasModel.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/platform/Clock.h"

namespace kv::hartsim {

namespace {

using std::chrono::milliseconds;
using table::Row;

constexpr std::uint8_t kManufacturer = 101;
constexpr std::uint8_t kTypeHart6 = 202;
constexpr std::uint8_t kTypeHart5 = 206;
constexpr std::uint8_t kUnitPercentCode = 57;
constexpr std::uint8_t kUnitPsi = 6;

constexpr std::uint8_t kRcModeRefused = 16;  // not in the mode the command needs

enum Mode : std::uint8_t { kSetup = 0, kManual = 1, kNormal = 3 };

// SubMode bits.
constexpr std::uint8_t kSubLowPower = 0x01;
constexpr std::uint8_t kSubFailsafe = 0x02;
constexpr std::uint8_t kSubFailure = 0x0E;  // bits 1, 2 and 3 together
constexpr std::uint8_t kSubMarginalPower = 0x80;

constexpr std::uint8_t kBumplessFlag = 0x40;    // ConfigFlags1 bit 6
constexpr std::uint8_t kAirToOpen = 0x02;       // ConfigFlags1 bit 1
constexpr std::uint8_t kLowLimitOn = 0x04;      // ConfigFlags2 bit 2
constexpr std::uint8_t kHighLimitOn = 0x08;     // ConfigFlags2 bit 3
constexpr std::uint8_t kTightShutoffOn = 0x80;  // ConfigFlags2 bit 7
constexpr std::uint8_t kAutoTuneFailed = 0x04;  // FaultCode2 bit 2
constexpr std::uint8_t kChecksumFault = 0x01;   // FaultCode4 bit 0
constexpr std::uint8_t kBufferClear = 128;
constexpr std::uint8_t kSetpointTypeMa = 0;
constexpr std::uint8_t kSetpointTypePercent = 1;
constexpr std::uint8_t kSetpointTypeClosed = 2;
constexpr std::uint8_t kSetpointTypeOpen = 3;
constexpr std::uint8_t kSetpointTypeFail = 4;
constexpr std::uint8_t kDiagStep = 2;

constexpr auto kModeSettling = milliseconds{1500};
constexpr auto kTransferTime = milliseconds{5000};
constexpr auto kFindStopsTime = milliseconds{12000};
constexpr auto kAutoTuneTime = milliseconds{20000};
constexpr auto kCalibrateTime = milliseconds{3000};
constexpr auto kDiagTime = milliseconds{15000};
constexpr double kLagSeconds = 0.5;
constexpr float kCycleDeadBand = 0.05F;  // % per step
constexpr float kClosedPercent = 1.0F;
constexpr float kOpenPercent = 99.0F;
constexpr std::size_t kCurves = 3;  // 192/184: 0 factory, 1 baseline, 2 current
constexpr float kMinSignalMa = 4.0F;
constexpr float kSpanSignalMa = 16.0F;
constexpr float kIpNeutral = 2048.0F;  // I/P drive counts that hold the valve still

constexpr std::size_t kBlockWords = 11;   // 193
constexpr std::size_t kBufferWords = 16;  // 176
constexpr std::size_t kStepSamples = 120;
constexpr std::size_t kSignaturePairs = 100;
constexpr double kRawPerPercent = 163.84;  // signature position word per %
constexpr std::int16_t kStepRawLow = 1000;
constexpr std::int16_t kStepRawHigh = 3000;
constexpr std::uint16_t kStepRecordingMs = 6000;

// The commands that need setup mode: configuration and calibration.
constexpr std::array<std::uint8_t, 15> kSetupCommands{35,  134, 165, 167, 172, 173, 175, 178,
                                                      179, 180, 181, 183, 185, 189, 235};

std::uint8_t Firmware(const Jvp2XrOptions& o, std::size_t i) {
    return o.firmware.at(i);
}

}  // namespace

DeviceState Jvp2XrDeviceState(const Jvp2XrOptions& options, std::uint8_t polling) {
    DeviceState s = DefaultDevice(0);
    s.manufacturerId = kManufacturer;
    s.deviceType = options.deviceType;
    s.universalRevision = options.universalRevision;
    s.hardwareRevision = Firmware(options, 0);
    s.deviceRevision = Firmware(options, 1);
    s.softwareRevision = Firmware(options, 2);
    s.deviceId = 0x00C801;
    s.pollingAddress = polling;
    s.tag = "JVP2XR";
    s.descriptor = "SIM POSITIONER";
    s.message = "JVP II XR SIMULATED";
    s.writeProtected = options.writeProtected;
    SetLongTag(s, "JVP II XR POSITIONER");
    return s;
}

Jvp2XrModel::Jvp2XrModel(Jvp2XrOptions options, TimePoint start)
    : m_options(options),
      m_table(jvp2xr::Rows(), jvp2xr::Types()),
      m_mode(options.mode),
      m_lastStep(start) {
    SetDefaults();
    const std::array<std::uint8_t, 8> config{'J', 'V', 'P', '2', 'X', 'R', ' ', ' '};
    m_memory = BuildKvMemory(config, m_options.memoryChecksumError);
    if (m_options.memoryChecksumError) {
        RaiseFault(3, kChecksumFault);
    }
}

std::shared_ptr<Jvp2XrModel> Jvp2XrModel::Install(LineSimulator& line, std::size_t index,
                                                  Jvp2XrOptions options) {
    auto model = std::make_shared<Jvp2XrModel>(options, kv::platform::Clock().Now());
    line.EditDevice(index, [&model](SimDevice& device) {
        // Every row of either set passes the model: it answers 64 for a row the device's
        // current set lacks, and the identity switch of 223 may change the set.
        for (const Row& row : model->m_table.Rows()) {
            device.SetCommand(row.number, [model](SimDevice& d, const CommandRequest& r) {
                return model->Execute(d, r);
            });
        }
    });
    return model;
}

void Jvp2XrModel::SetDefaults() {
    table::TableDevice& t = m_table;
    t.SetNumber("PosUnits", kUnitPercentCode);
    t.SetNumber("Units", kUnitPercentCode);
    t.SetFloat("URV", 100.0F);
    t.SetFloat("LRV", 0.0F);
    t.SetFloat("dummyURV", 100.0F);
    t.SetFloat("dummyLRV", 0.0F);
    t.SetFloat("Damping15", 0.0F);
    t.SetNumber("PresUnits", kUnitPsi);
    t.SetNumber("PresUnits3", kUnitPsi);
    t.SetNumber("TVUnits", kUnitPsi);
    t.SetNumber("QVUnits", kUnitPsi);
    t.SetNumber("ConfigFlags1", kAirToOpen);
    t.SetNumber("ConfigFlags2", 0);
    t.SetFloat("TightShutoff", 1.0F);
    t.SetFloat("LowPositionLimit", 0.0F);
    t.SetFloat("HighPositionLimit", 100.0F);
    t.SetNumber("BumplessSpeed", 10);
    t.SetNumber("StrokeSpeed", 0);
    t.SetFloat("LowSignal", kMinSignalMa);
    t.SetFloat("HighSignal", kMinSignalMa + kSpanSignalMa);
    t.SetFloat("OpenStopPercentage", 100.0F);
    t.SetFloat("ClosedStopPercentage", 0.0F);
    const std::array<std::pair<const char*, std::uint16_t>, 8> pid{{{"P", 3000},
                                                                    {"I", 600},
                                                                    {"D", 0},
                                                                    {"PAdj", 2000},
                                                                    {"Beta", 0},
                                                                    {"Damping", 0},
                                                                    {"PosComp", 20},
                                                                    {"DeadZone", 10}}};
    for (const auto& [name, value] : pid) {
        t.SetNumber(name, value);
    }
    t.SetFloat("PositionErrorBand", 5.0F);
    t.SetFloat("PositionTime1", 30.0F);
    t.SetFloat("PositionTime2", 60.0F);
    t.SetFloat("NearPosition", 1.0F);
    t.SetBytes("OptionConfig", m_options.optionConfig);
    t.SetNumber("LowPosStop", 800);
    t.SetNumber("HighPosStop", 3800);
    t.SetNumber("Temp", 2500);
    t.SetNumber("LowTemp", 1800);
    t.SetNumber("HighTemp", 3200);
    t.SetFloat("Friction", 18.5F);
    t.SetFloat("LowerSpringRange", 6.0F);
    t.SetFloat("UpperSpringRange", 18.0F);
    t.SetFloat("SupplyPresF", 30.0F);
    t.SetNumber("ResponseOpen", 1200);
    t.SetNumber("ResponseClosed", 1100);
    t.SetNumber("PVChannel", 0);
    static const std::array<const char*, 6> kFaultNames{"FaultCode1", "FaultCode2", "FaultCode3",
                                                        "FaultCode4", "FaultCode5", "FaultCode6"};
    for (std::size_t i = 0; i < kFaultNames.size(); ++i) {
        t.SetNumber(kFaultNames[i], m_options.faults[i]);
        t.SetNumber(std::string("FaultHistory") + std::to_string(i + 1), m_options.faults[i]);
    }
}

CommandResult Jvp2XrModel::Execute(SimDevice& device, const CommandRequest& request) {
    if (m_resetPending) {
        m_resetPending = false;
        device.Restart();
    }
    if (m_pendingHartRevision) {
        // HART 6 device told to be HART 5: 202 at revision 5; HART 5 told to be 6: 206 at 6.
        DeviceState& s = device.State();
        if (*m_pendingHartRevision == 1 && s.universalRevision >= 6) {
            s.deviceType = kTypeHart6;
            s.universalRevision = 5;
        } else if (*m_pendingHartRevision == 0 && s.universalRevision < 6) {
            s.deviceType = kTypeHart5;
            s.universalRevision = 6;
        }
        m_pendingHartRevision.reset();
    }
    Advance(device, request.now);
    const auto set = table::SetFor(device.State().deviceType, device.State().universalRevision);
    if (!set) {
        return {kRcNotImplemented, {}};
    }
    return m_table.Execute(device, request, *set, *this);
}

// ---- behaviour hooks ---------------------------------------------------------------------------

std::optional<std::uint8_t> Jvp2XrModel::Refuse(const Row& row, const table::Values& request,
                                                SimDevice& device, TimePoint) {
    if (row.universal) {
        return std::nullopt;  // the universal handlers check write protection themselves
    }
    if (row.write && device.State().writeProtected) {
        return kRcWriteProtected;
    }
    if (std::ranges::find(kSetupCommands, row.number) != kSetupCommands.end() && m_mode != kSetup) {
        return kRcModeRefused;
    }
    if (row.number == 135) {
        const std::uint8_t mode = request.at("WriteMode").front();
        if (mode != kSetup && mode != kManual && mode != kNormal) {
            return kRcInvalidSelection;
        }
    }
    if (row.number == 155 && request.at("Type").front() > kSetpointTypeFail) {
        return kRcInvalidSelection;
    }
    return std::nullopt;
}

std::optional<std::uint8_t> Jvp2XrModel::Act(const Row& row, SimDevice& device, TimePoint now) {
    table::TableDevice& t = m_table;
    switch (row.number) {
        case 35:
        case 235:
        case 165:
        case 167:
        case 172:
        case 173:
        case 175:
        case 181:
        case 134:
        case 107:
        case 108:
        case 109:
        case 140:
        case 178:
        case 179:
            if (row.number == 140) {
                m_counters = {};
            }
            device.MarkConfigChanged();
            return std::nullopt;
        case 42:
            m_resetPending = true;
            return std::nullopt;
        case 129:
            return MemoryRead();
        case 130:
            return MemoryWrite();
        case 135:
            return SetMode(static_cast<std::uint8_t>(t.Number("WriteMode")), now);
        case 138: {
            const bool all = t.Number("ClearFaultsFlag") == 1;
            for (int i = 1; i <= 6; ++i) {
                const std::string n = std::to_string(i);
                t.SetNumber("FaultCode" + n, 0);
                if (all) {
                    t.SetNumber("FaultHistory" + n, 0);
                }
            }
            return std::nullopt;
        }
        case 155: {
            m_ipOutput.reset();
            const float value = t.Float("Setpoint");
            switch (t.Number("Type")) {
                case kSetpointTypeMa:
                    m_setpoint = (value - kMinSignalMa) / kSpanSignalMa * 100.0F;
                    break;
                case kSetpointTypePercent:
                    m_setpoint = value;
                    break;
                case kSetpointTypeClosed:
                case kSetpointTypeFail:
                    m_setpoint = 0.0F;
                    break;
                case kSetpointTypeOpen:
                    m_setpoint = 100.0F;
                    break;
                default:
                    break;
            }
            return std::nullopt;
        }
        case 160:
            m_ipOutput = static_cast<float>(t.Number("IPOut"));
            return std::nullopt;
        case 184:
            return SaveSignature();
        case 180:
            StartProcedure(Procedure::FindStops, kFindStopsTime, now);
            return std::nullopt;
        case 183:
            SetDefaults();
            device.MarkConfigChanged();
            return std::nullopt;
        case 185:
            if (m_options.zeroFailsWithAir && t.Number("Sensor") != 0 && t.Number("Type") == 0) {
                return kRcInvalidSelection;
            }
            StartProcedure(Procedure::Calibrate, kCalibrateTime, now);
            return std::nullopt;
        case 189:
            StartProcedure(Procedure::AutoTune, kAutoTuneTime, now);
            return std::nullopt;
        case 190:
            m_diagTest = static_cast<std::uint8_t>(t.Number("DiagTest"));
            StartProcedure(Procedure::Diag, kDiagTime, now);
            return std::nullopt;
        case 223:
            m_pendingHartRevision = static_cast<std::uint8_t>(t.Number("HARTRevision"));
            return std::nullopt;
        case 253:
            if (m_procedure == Procedure::Transfer) {
                m_mode = kManual;
            }
            m_procedure = Procedure::None;
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

void Jvp2XrModel::Prepare(const Row& row, SimDevice& device, TimePoint now) {
    FillLive(now);
    table::TableDevice& t = m_table;
    t.SetNumber("WriteProtect", device.State().writeProtected ? 1 : 0);
    t.SetNumber("Mode", m_mode);
    t.SetNumber("SubMode", SubMode());
    t.SetNumber("DevOpMode", m_mode);
    t.SetNumber("DevMode", m_mode);
    const bool busy = m_procedure != Procedure::None;
    t.SetNumber("BusyFlag", busy ? 1 : 0);
    t.SetNumber("PercentComplete", PercentComplete(now));
    if (row.number == 192) {
        const auto curve = std::min<std::size_t>(t.Number("Curve"), kCurves - 1);
        t.SetBytes("SignatureIn", m_signatures.at(curve));
        t.SetNumber("LowerSpringRangeScaled",
                    static_cast<std::uint32_t>(t.Float("LowerSpringRange") * 100.0F));
        t.SetNumber("UpperSpringRangeScaled",
                    static_cast<std::uint32_t>(t.Float("UpperSpringRange") * 100.0F));
        t.SetNumber("Speed", 10);
    } else if (row.number == 193) {
        Blocks193();
    } else if (row.number == 176) {
        Buffer176();
    } else if (row.number == 223) {
        // The reply confirms the revision asked for.
        t.SetNumber("HARTRevision", t.Number("HARTRevision"));
    }
}

// ---- live values -------------------------------------------------------------------------------

float Jvp2XrModel::SignalPercent() const {
    const float low = m_table.Float("LowSignal");
    const float high = m_table.Float("HighSignal");
    const float span = high - low;
    return span > 0.0F ? (m_options.signalMa - low) / span * 100.0F : 0.0F;
}

float Jvp2XrModel::Target() const {
    if (m_ipOutput) {
        // The I/P drive moves the valve towards an end; neutral holds it.
        return *m_ipOutput > kIpNeutral ? 100.0F : *m_ipOutput < kIpNeutral ? 0.0F : m_position;
    }
    if (m_mode == kNormal && m_procedure != Procedure::Transfer) {
        return FollowSignal();
    }
    return std::clamp(m_setpoint, 0.0F, 100.0F);
}

float Jvp2XrModel::FollowSignal() const {
    const table::TableDevice& t = m_table;
    float percent = SignalPercent();
    if ((t.Number("ConfigFlags1") & kAirToOpen) == 0) {
        percent = 100.0F - percent;  // air to close: a rising signal closes the valve
    }
    const auto flags2 = t.Number("ConfigFlags2");
    if ((flags2 & kTightShutoffOn) != 0 && percent < t.Float("TightShutoff")) {
        return 0.0F;
    }
    if ((flags2 & kLowLimitOn) != 0) {
        percent = std::max(percent, t.Float("LowPositionLimit"));
    }
    if ((flags2 & kHighLimitOn) != 0) {
        percent = std::min(percent, t.Float("HighPositionLimit"));
    }
    return std::clamp(percent, 0.0F, 100.0F);
}

void Jvp2XrModel::Advance(SimDevice& device, TimePoint now) {
    if (m_pendingMode && now >= m_modeDue) {
        m_mode = *m_pendingMode;
        m_pendingMode.reset();
    }
    if (m_procedure != Procedure::None && now >= m_procedureEnd) {
        FinishProcedure(device);
    }
    const double dt = std::chrono::duration<double>(now - m_lastStep).count();
    if (dt > 0) {
        const float target = Target();
        const float step =
            static_cast<float>((target - m_position) * (1.0 - std::exp(-dt / kLagSeconds)));
        m_position += step;
        m_lastStep = now;
        Count(step, dt);
    }
}

void Jvp2XrModel::Count(float step, double seconds) {
    Counters& c = m_counters;
    c.travel += std::fabs(step);
    // A cycle is a reversal of a movement larger than the dead band.
    const int direction = step > kCycleDeadBand ? 1 : step < -kCycleDeadBand ? -1 : 0;
    if (direction != 0) {
        c.cycles += c.direction != 0 && direction != c.direction ? 1 : 0;
        c.direction = direction;
    }
    if (m_position < kClosedPercent) {
        c.closed += seconds;
    } else if (m_position > kOpenPercent) {
        c.open += seconds;
    } else if (m_position < m_table.Float("NearPosition")) {
        c.nearClosed += seconds;
    }
}

void Jvp2XrModel::FillLive(TimePoint) {
    table::TableDevice& t = m_table;
    const float signalPercent = SignalPercent();
    const float supply = t.Float("SupplyPresF");
    const float actuator = supply * m_position / 100.0F;
    t.SetFloat("Pos", m_position);
    t.SetFloat("Sig", m_options.signalMa);
    t.SetFloat("SigPercent", signalPercent);
    t.SetFloat("Pres", actuator);
    t.SetFloat("TV", supply);
    t.SetFloat("QV", 0.0F);
    t.SetFloat("Pres1", actuator);
    t.SetFloat("Pres2", supply - actuator);
    t.SetFloat("Pres3", supply);
    t.SetFloat("Pres4", 0.0F);
    t.SetFloat("PosSetpoint", Target());
    t.SetFloat("SigSetpoint", signalPercent);
    t.SetNumber("ControlMode", m_mode);
    t.SetNumber("RawSignal", static_cast<std::uint32_t>(m_options.signalMa * 200.0F));
    t.SetNumber("RawPosition", static_cast<std::uint32_t>(800.0F + m_position * 30.0F));
    t.SetNumber("RawPressure", static_cast<std::uint32_t>(actuator * 50.0F));
    t.SetNumber("IPOutput", static_cast<std::uint32_t>(m_ipOutput.value_or(kIpNeutral)));
    t.SetNumber("IPCurrent", 2200);
    const Counters& c = m_counters;
    t.SetNumber("Travel", static_cast<std::uint32_t>(c.travel));
    t.SetNumber("Cycles", c.cycles);
    t.SetNumber("TimeClosed", static_cast<std::uint32_t>(c.closed));
    t.SetNumber("TimeOpen", static_cast<std::uint32_t>(c.open));
    t.SetNumber("TimeNear", static_cast<std::uint32_t>(c.nearClosed));
}

std::uint8_t Jvp2XrModel::SubMode() const {
    std::uint8_t sub = 0;
    if (m_options.signalMa < 3.8F) {
        sub |= kSubLowPower;
    }
    if (m_options.signalMa < 3.2F) {
        sub |= kSubFailsafe;
    }
    if (m_options.deviceFailure) {
        sub |= kSubFailure;
    }
    if (m_options.signalMa < 3.9F && m_options.signalMa >= 3.8F) {
        sub |= kSubMarginalPower;
    }
    return sub;
}

// ---- modes and procedures ----------------------------------------------------------------------

std::optional<std::uint8_t> Jvp2XrModel::SetMode(std::uint8_t mode, TimePoint now) {
    if (mode == kNormal && m_mode == kManual &&
        (m_table.Number("ConfigFlags1") & kBumplessFlag) != 0) {
        // Bumpless: the valve holds its manual set point for the transfer time, then follows
        // the signal; 253 ends the transfer in manual.
        m_setpoint = m_position;
        StartProcedure(Procedure::Transfer, kTransferTime, now);
        return std::nullopt;
    }
    if (mode != kNormal) {
        m_setpoint = m_position;
    }
    m_pendingMode = mode;
    m_modeDue = now + kModeSettling;
    return std::nullopt;
}

void Jvp2XrModel::StartProcedure(Procedure procedure, std::chrono::milliseconds length,
                                 TimePoint now) {
    m_procedure = procedure;
    m_procedureStart = now;
    m_procedureEnd = now + length;
}

std::uint8_t Jvp2XrModel::PercentComplete(TimePoint now) const {
    if (m_procedure == Procedure::None) {
        return 100;
    }
    const auto total = m_procedureEnd - m_procedureStart;
    const auto done = std::min(now - m_procedureStart, total);
    return static_cast<std::uint8_t>(100 * done / total);
}

void Jvp2XrModel::RaiseFault(std::size_t byte, std::uint8_t mask) {
    const std::string n = std::to_string(byte + 1);
    m_table.SetNumber("FaultCode" + n, m_table.Number("FaultCode" + n) | mask);
    m_table.SetNumber("FaultHistory" + n, m_table.Number("FaultHistory" + n) | mask);
}

void Jvp2XrModel::FinishProcedure(SimDevice& device) {
    table::TableDevice& t = m_table;
    switch (m_procedure) {
        case Procedure::Transfer:
            m_mode = kNormal;
            break;
        case Procedure::FindStops:
            t.SetNumber("LowPosStop", 812);
            t.SetNumber("HighPosStop", 3790);
            device.MarkConfigChanged();
            break;
        case Procedure::AutoTune:
            if (m_options.autoTune == Jvp2XrOptions::AutoTune::Fail) {
                RaiseFault(1, kAutoTuneFailed);
            } else if (m_options.autoTune == Jvp2XrOptions::AutoTune::ResultCode) {
                t.SetNumber("Beta", m_options.autoTuneCode);
            } else {
                t.SetNumber("P", 3400);
                t.SetNumber("I", 550);
                t.SetNumber("PAdj", 2100);
                t.SetNumber("Beta", 0);
                device.MarkConfigChanged();
            }
            break;
        case Procedure::Diag:
            Record(m_diagTest);
            break;
        case Procedure::Calibrate:
        case Procedure::None:
            break;
    }
    m_procedure = Procedure::None;
}

void Jvp2XrModel::Record(std::uint8_t test) {
    m_recording.clear();
    m_blockRead = 0;
    if (test == kDiagStep) {
        // Raw start and end, recording time (ms), sample count, then a first-order response.
        m_recording = {kStepRawLow, kStepRawHigh, static_cast<std::int16_t>(kStepRecordingMs),
                       static_cast<std::int16_t>(kStepSamples)};
        const double dt = kStepRecordingMs / 1000.0 / kStepSamples;
        for (std::size_t s = 0; s < kStepSamples; ++s) {
            const double f = 1.0 - std::exp(-static_cast<double>(s) * dt / 0.8);
            m_recording.push_back(
                static_cast<std::int16_t>(kStepRawLow + (kStepRawHigh - kStepRawLow) * f));
        }
        return;
    }
    // Signatures: two header words, then (position, pressure) pairs: the valve strokes open
    // while the actuator pressure rises over the spring range plus friction.
    m_recording = {static_cast<std::int16_t>(kSignaturePairs), static_cast<std::int16_t>(test)};
    for (std::size_t i = 0; i < kSignaturePairs; ++i) {
        const double percent = 100.0 * static_cast<double>(i) / (kSignaturePairs - 1);
        const double pressure = 6.0 + percent * 0.12 + 1.5;
        m_recording.push_back(static_cast<std::int16_t>(percent * kRawPerPercent));
        m_recording.push_back(static_cast<std::int16_t>(pressure * 100.0));
    }
}

void Jvp2XrModel::Blocks193() {
    const std::size_t left = m_recording.size() - std::min(m_blockRead, m_recording.size());
    const std::size_t count = m_procedure == Procedure::Diag ? 0 : std::min(kBlockWords, left);
    std::vector<std::uint8_t> words;
    for (std::size_t i = 0; i < kBlockWords; ++i) {
        const auto w = static_cast<std::uint16_t>(i < count ? m_recording[m_blockRead + i] : 0);
        words.push_back(static_cast<std::uint8_t>(w >> 8));
        words.push_back(static_cast<std::uint8_t>(w));
    }
    m_blockRead += count;
    m_table.SetNumber("Samples", static_cast<std::uint32_t>(count));
    m_table.SetBytes("Data11", words);
}

void Jvp2XrModel::Buffer176() {
    table::TableDevice& t = m_table;
    const std::uint32_t tag = t.Number("BuffReadTag");
    if (t.Number("BufferID") == kBufferClear) {
        m_recording.clear();
    }
    // Read tag n (from 1) hands out words 16 (n - 1) on, so a repeated tag reads the same block.
    const std::size_t from = tag == 0 ? m_recording.size() : (tag - 1) * kBufferWords;
    const std::size_t count =
        from >= m_recording.size() ? 0 : std::min(kBufferWords, m_recording.size() - from);
    std::vector<std::uint8_t> words;
    for (std::size_t i = 0; i < kBufferWords; ++i) {
        const auto w = static_cast<std::uint16_t>(i < count ? m_recording[from + i] : 0);
        words.push_back(static_cast<std::uint8_t>(w >> 8));
        words.push_back(static_cast<std::uint8_t>(w));
    }
    t.SetNumber("BuffReadLength", static_cast<std::uint32_t>(count));
    t.SetBytes("BuffData", words);
}

// The signature summary: nine words, the actuator pressure (0.01 units) at 0, 12.5 .. 100 % of
// the last recorded signature, or of the spring range and friction when none was recorded.
std::optional<std::uint8_t> Jvp2XrModel::SaveSignature() {
    const auto curve = m_table.Number("Curve");
    if (curve >= kCurves) {
        return kRcInvalidSelection;
    }
    std::vector<std::uint8_t> summary;
    const bool recorded = m_recording.size() > 2 && m_diagTest != kDiagStep;
    const std::size_t pairs = recorded ? (m_recording.size() - 2) / 2 : 0;
    for (std::size_t i = 0; i < 9; ++i) {
        std::uint16_t word = 0;
        if (pairs > 0) {
            word = static_cast<std::uint16_t>(m_recording[2 + 2 * (i * (pairs - 1) / 8) + 1]);
        } else {
            const float lower = m_table.Float("LowerSpringRange");
            const float span = m_table.Float("UpperSpringRange") - lower;
            word = static_cast<std::uint16_t>(
                (lower + span * static_cast<float>(i) / 8.0F + m_table.Float("Friction") / 10.0F) *
                100.0F);
        }
        summary.push_back(static_cast<std::uint8_t>(word >> 8));
        summary.push_back(static_cast<std::uint8_t>(word));
    }
    m_signatures.at(curve) = summary;
    return std::nullopt;
}

// ---- memory ------------------------------------------------------------------------------------

std::optional<std::uint8_t> Jvp2XrModel::MemoryRead() {
    const auto reply = PallasMemoryRead(
        m_memory, static_cast<std::uint16_t>(m_table.Number("Address")),
        static_cast<std::uint8_t>(m_table.Number("Type")), m_options.guardedMemory);
    if (!reply) {
        return kRcInvalidSelection;
    }
    m_table.SetBytes("Data24", *reply);
    return std::nullopt;
}

std::optional<std::uint8_t> Jvp2XrModel::MemoryWrite() {
    const auto address = m_table.Number("Address");
    const auto type = m_table.Number("Type");
    const auto count = m_table.Number("ByteCount");
    const auto data = m_table.Bytes("Data20");
    if (count > data.size()) {
        return kRcInvalidSelection;
    }
    const auto bytes = std::span(data).first(count);
    if (type == kPallasMemoryGuardType) {
        const bool match = count == kPallasGuard.size() && std::ranges::equal(bytes, kPallasGuard);
        m_guardOpen = m_guardOpen || match;
        return match ? std::nullopt : std::optional<std::uint8_t>(kRcModeRefused);
    }
    if (m_options.guardedMemory && !m_guardOpen) {
        return kRcModeRefused;
    }
    if (type != kPallasMemoryDataType || address + count > m_memory.size()) {
        return kRcInvalidSelection;
    }
    std::ranges::copy(bytes, m_memory.begin() + address);
    return std::nullopt;
}

}  // namespace kv::hartsim
