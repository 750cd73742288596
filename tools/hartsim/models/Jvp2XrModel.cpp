/*
 * Simulates a valve positioner that answers HART commands from a table of named values. Install
 * routes a device's requests to Execute, which applies a pending revision switch, moves the
 * simulated valve up to the request's time and then passes the request to the table with the model
 * as its hooks. Refuse turns requests down, Act carries out their effects and Prepare writes the
 * current state into the table for the reply. Time advances when a request arrives, so modes and
 * timed procedures are completed by the first request after they fall due.
 */
#include "Jvp2XrModel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Jvp2XrRecordings.h"
#include "Jvp2XrRows.h"
#include "Jvp4000Curves.h"
#include "PallasMemory.h"
#include "PallasModel.h"
#include "kv/hartsim/DeviceClock.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SimDevice.h"

namespace kv::hartsim {

namespace {

using std::chrono::milliseconds;
using table::Row;

constexpr std::uint8_t kManufacturer = 101;
constexpr std::uint8_t kTypeHart6 = 202;
constexpr std::uint8_t kTypeHart5 = 206;
constexpr std::uint8_t kUnitPercentCode = 57;
constexpr std::uint8_t kUnitPsi = 6;

constexpr std::uint8_t kRcModeRefused = 16;    // not in the mode the command needs
constexpr std::uint8_t kRcAppliedTooHigh = 9;  // a zero with pressure on the sensors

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
constexpr std::uint8_t kFindStopsFailed = 0x02;  // FaultCode2 bit 1
constexpr std::uint8_t kDiagFailed = 0x10;       // FaultCode2 bit 4
constexpr std::uint8_t kReadAdditionalStatus = 48;
constexpr std::uint8_t kChecksumFault = 0x01;   // FaultCode4 bit 0
constexpr std::uint8_t kBufferClear = 128;
constexpr std::uint8_t kSetpointTypeMa = 0;
constexpr std::uint8_t kSetpointTypePercent = 1;
constexpr std::uint8_t kSetpointTypeClosed = 2;
constexpr std::uint8_t kSetpointTypeOpen = 3;
constexpr std::uint8_t kSetpointTypeFail = 4;
// DiagTest of 190.
constexpr std::uint8_t kDiagStandard = 1;
constexpr std::uint8_t kDiagExtended = 2;
constexpr std::uint8_t kDiagStep = 3;
constexpr std::uint8_t kDiagJmz = 5;
// Example: a ConfigFlags2 of 0x40 shifted right by 4 and masked with 0x07 gives 4, the custom
// curve. The mask keeps bit 7, tight shutoff, out of the code.
constexpr std::uint8_t kCharacterizationShift = 4;  // ConfigFlags2 bits 4-6
constexpr std::uint8_t kCharacterizationBits = 0x07;
constexpr std::uint8_t kCustomCode = 4;
constexpr std::size_t kCustomPairs = 10;
constexpr std::uint8_t kPressureSensor = 0;  // 185 Sensor 0: the input signal
constexpr std::uint8_t kZeroPoint = 0;

constexpr auto kModeSettling = milliseconds{1500};
constexpr auto kTransferTime = milliseconds{5000};
constexpr auto kFindStopsTime = milliseconds{12000};
constexpr auto kAutoTuneTime = milliseconds{20000};
// The result code a tuning holds in "Beta" while it runs; a tuning stopped by 253 leaves it.
constexpr std::uint32_t kAutoTuneRunningCode = 99;
constexpr auto kCalibrateTime = milliseconds{3000};
constexpr auto kDiagTime = milliseconds{15000};
constexpr double kLagSeconds = 0.5;
constexpr float kClosedPercent = 1.0F;
constexpr float kOpenPercent = 99.0F;
// Also the bound for the curve index: 184 refuses a larger one, while 192 reads the last curve
// instead.
constexpr std::size_t kCurves = 3;  // 192/184: 0 current, 1 saved, 2 baseline
constexpr float kMinSignalMa = 4.0F;
constexpr float kSpanSignalMa = 16.0F;
constexpr float kIpNeutral = 2048.0F;  // I/P drive counts that hold the valve still

constexpr std::size_t kBlockWords = 11;      // 193
constexpr std::size_t kBufferWords = 16;     // 176
constexpr unsigned kDefaultSampleRate = 10;  // samples/s when 190 gives none
// Example: a Speed of 40 means 10 %/s on the coarse scale and 5 %/s on the fine one.
constexpr float kSpeedCodeCoarse = 4.0F;     // 190 Speed: code per %/s
constexpr float kSpeedCodeFine = 8.0F;       // ... when Param3 asks for the fine scale
constexpr auto kDiagTail = milliseconds{1000};
constexpr std::uint16_t kResponseOpenTenths = 12;  // 191: stroke times in 0.1 s
constexpr std::uint16_t kResponseClosedTenths = 11;
// The check step that ends a successful tuning: 40 % to 45 % in 6 s.
constexpr float kTuneStepStart = 40.0F;
constexpr float kTuneStepEnd = 45.0F;
constexpr unsigned kTuneStepSeconds = 6;
// The memory layout each firmware keeps (by firmware number, from that number on).
constexpr std::array<std::pair<unsigned, std::uint8_t>, 6> kLayoutByFirmware{
    {{0, 3}, {30104, 4}, {30105, 5}, {30202, 6}, {30300, 7}, {40000, 9}}};

// The commands that need setup mode: configuration and calibration.
constexpr std::array<std::uint8_t, 15> kSetupCommands{35,  134, 165, 167, 172, 173, 175, 178,
                                                      179, 180, 181, 183, 185, 189, 235};

std::uint8_t Firmware(const Jvp2XrOptions& o, std::size_t i) {
    return o.firmware.at(i);
}

// A layout given in the options wins; otherwise the firmware number picks the version.
kvmemory::Layout MemoryLayout(const Jvp2XrOptions& o) {
    if (o.memoryLayout) {
        return *o.memoryLayout;
    }
    // Two decimal digits for each of the last two parts: firmware 3.2.2 becomes 30202.
    const unsigned number = o.firmware[0] * 10000U + o.firmware[1] * 100U + o.firmware[2];
    kvmemory::Layout layout{kvmemory::Family::Kv, 3};
    for (const auto& [from, version] : kLayoutByFirmware) {
        // The last entry not above the number wins, so the table has to stay in ascending order.
        // Example: 30201 passes the entries up to 30105 and gets version 5, while 30202 gets 6.
        layout.version = number >= from ? version : layout.version;
    }
    return layout;
}

}  // namespace

// Builds the identity the device starts with. The three firmware parts become the hardware, device
// and software revisions, while the HART revision comes from the options on its own.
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
      m_valve(start) {
    // Has to come before the fault raised below, because it overwrites all six fault codes with
    // those of the options.
    SetDefaults();
    const std::array<std::uint8_t, 8> identity{'J', 'V', 'P', '2', 'X', 'R', ' ', ' '};
    m_memory =
        kvmemory::BuildImage(MemoryLayout(m_options), identity, m_options.memoryChecksumError);
    if (m_options.memoryChecksumError) {
        // The fault index counts from 0, so 3 means FaultCode4.
        m_table.RaiseFault(3, kChecksumFault);
    }
}

// Creates the model and puts it in front of the device's commands. The handler holds its own
// shared pointer, so the model lives at least as long as the handler, even if the caller drops the
// returned one.
std::shared_ptr<Jvp2XrModel> Jvp2XrModel::Install(LineSimulator& line, std::size_t index,
                                                  Jvp2XrOptions options) {
    auto model = std::make_shared<Jvp2XrModel>(options, DeviceClock().Now());
    line.EditDevice(index, [&model](SimDevice& device) {
        // A device told to burst at power-up (--device key burst) says so in 105.
        if (const auto burst = device.State().burstCommand) {
            model->m_table.SetNumber("BurstMode", 1);
            model->m_table.SetNumber("BurstCmd", *burst);
        }
        // Every row of either set passes the model: it answers 64 for a row the device's
        // current set lacks, and the identity switch of 223 may change the set.
        model->m_table.Route(device, [model](SimDevice& d, const CommandRequest& r) {
            return model->Execute(d, r);
        });
    });
    return model;
}

// Writes the start values into the table, both at construction and for command 183. Mode, valve
// position, counters, recordings, signatures and the memory image are not touched, so 183 leaves
// them as they are.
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
    // With 4 and 20 mA as the ends, 12 mA is a signal of 50 %.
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
    // These match the raw position of FillLive, which runs from 800 counts at 0 % to 3800 at 100
    // %.
    t.SetNumber("LowPosStop", 800);
    t.SetNumber("HighPosStop", 3800);
    t.SetNumber("Temp", 2500);
    t.SetNumber("LowTemp", 1800);
    t.SetNumber("HighTemp", 3200);
    t.SetFloat("Friction", 1.5F);
    t.SetFloat("LowerSpringRange", 6.0F);
    t.SetFloat("UpperSpringRange", 18.0F);
    t.SetFloat("SupplyPresF", 30.0F);
    t.SetNumber("ResponseOpen", kResponseOpenTenths);
    t.SetNumber("ResponseClosed", kResponseClosedTenths);
    t.SetNumber("PVChannel", 0);
    t.SetNumber("BurstCmd", 1);
    static const std::array<const char*, 6> kFaultNames{"FaultCode1", "FaultCode2", "FaultCode3",
                                                        "FaultCode4", "FaultCode5", "FaultCode6"};
    for (std::size_t i = 0; i < kFaultNames.size(); ++i) {
        // Code and history start out equal. Since 183 comes through here too, it brings back the
        // configured faults that 138 may have cleared.
        t.SetNumber(kFaultNames[i], m_options.faults[i]);
        t.SetNumber(std::string("FaultHistory") + std::to_string(i + 1), m_options.faults[i]);
    }
}

// Entry point for each routed request. The steps are ordered: the revision switch decides which
// row set applies, and the time step has to be done before the hooks look at mode, position or
// procedure.
CommandResult Jvp2XrModel::Execute(SimDevice& device, const CommandRequest& request) {
    // The switch waits for the request after 223, so that the reply to 223 still goes out under
    // the old type and revision.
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
        // Cleared even when neither branch applied, so asking for the revision already in use has
        // no later effect.
        m_pendingHartRevision.reset();
    }
    // Brings mode, procedure and position up to date first; otherwise Refuse would judge the
    // command by the mode of the previous request.
    Advance(device, request.now);
    if (request.command == kReadAdditionalStatus && BreaksOff()) {
        // The status read that finds the run broken off already tells so (see
        // BreakOffDiagnostics).
        BreakOff();
    }
    // Looked up for each request, because the switch above may just have changed type and
    // revision.
    const auto set = table::SetFor(device.State().deviceType, device.State().universalRevision);
    if (!set) {
        return {kRcNotImplemented, {}};
    }
    return m_table.Execute(device, request, *set, *this);
}

// ---- behaviour hooks ---------------------------------------------------------------------------

std::optional<std::uint8_t> Jvp2XrModel::Refuse(const Row& row, const table::Values& request,
                                                SimDevice& device, TimePoint) {
    // Refuse returns a response code to turn the request down, or nothing to let it pass. The
    // order of the checks decides which code is reported. This one comes first, so the configured
    // command is refused even if it is universal or the device is write-protected.
    if (row.number == m_options.refusedCommand) {
        return kRcInvalidSelection;
    }
    if (row.universal) {
        return std::nullopt;  // the universal handlers check write protection themselves
    }
    // Checked before the mode: a write row sent to a protected device outside setup mode reports
    // the protection, not the mode.
    if (row.write && device.State().writeProtected) {
        return kRcWriteProtected;
    }
    // Looks at the mode in force, not at a pending one. A setup command sent less than 1.5 s after
    // 135 asked for setup mode is still refused.
    if (std::ranges::find(kSetupCommands, row.number) != kSetupCommands.end() && m_mode != kSetup) {
        return kRcModeRefused;
    }
    if (row.number == 135) {
        // The new value is taken from the request, as the mode is checked before Act uses it.
        // Modes 0, 1 and 3 pass; 2 is refused.
        const std::uint8_t mode = request.at("WriteMode").front();
        if (mode != kSetup && mode != kManual && mode != kNormal) {
            return kRcInvalidSelection;
        }
    }
    if (row.number == 155 && request.at("Type").front() > kSetpointTypeFail) {
        return kRcInvalidSelection;
    }
    if (row.number == 185 && m_options.zeroFailsWithAir &&
        request.at("Sensor").front() != kPressureSensor &&
        request.at("Type").front() == kZeroPoint) {
        // Air on the sensors: the zero is refused at once and nothing is calibrated.
        return kRcAppliedTooHigh;
    }
    if (row.number == 190) {
        const std::uint8_t test = request.at("DiagTest").front();
        if (test != kDiagStandard && test != kDiagExtended && test != kDiagStep &&
            test != kDiagJmz) {
            return kRcInvalidSelection;
        }
    }
    if (m_options.bursting && row.number == 108 &&
        std::ranges::find(kBurstableCommands, request.at("BurstCmd").front()) ==
            kBurstableCommands.end()) {
        return kRcInvalidSelection;
    }
    if (m_options.bursting && row.number == 109 && request.at("BurstMode").front() > 1) {
        return kRcInvalidSelection;
    }
    return std::nullopt;
}

// Carries out the effect of an accepted command and returns a response code only if that fails. It
// gets no request, so the command's values have to be in the table before it is called.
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
        case 140:
        case 178:
        case 179:
            // 140 shares the configuration mark with the rows above and also sets the travel,
            // cycle and time counters back to zero.
            if (row.number == 140) {
                m_counters = {};
            }
            device.MarkConfigChanged();
            return std::nullopt;
        case 42:
            m_table.RestartAfterReply();
            return std::nullopt;
        case 108:
        case 109:
            return Burst(row, device);
        case 129:
            return MemoryRead();
        case 130:
            return MemoryWrite();
        case 135:
            return SetMode(static_cast<std::uint8_t>(t.Number("WriteMode")), now);
        case 138: {
            // The codes are cleared in any case, the history only when the flag is 1.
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
            // Target looks at the I/P drive first, so a drive left over from 160 would hide the
            // new set point.
            m_valve.ipOutput.reset();
            const float value = t.Float("Setpoint");
            switch (t.Number("Type")) {
                case kSetpointTypeMa:
                    // Example: 12 mA gives (12 - 4) / 16 * 100 = 50 %. A value outside 4 to 20 mA
                    // is stored as it comes out and limited later in Target.
                    m_valve.setpoint = (value - kMinSignalMa) / kSpanSignalMa * 100.0F;
                    break;
                case kSetpointTypePercent:
                    m_valve.setpoint = value;
                    break;
                case kSetpointTypeClosed:
                case kSetpointTypeFail:
                    m_valve.setpoint = 0.0F;
                    break;
                case kSetpointTypeOpen:
                    m_valve.setpoint = 100.0F;
                    break;
                default:
                    break;
            }
            return std::nullopt;
        }
        case 160:
            // From here on the drive overrides both signal and set point, until 155 resets it.
            m_valve.ipOutput = static_cast<float>(t.Number("IPOut"));
            return std::nullopt;
        case 184:
            return SaveSignature();
        case 180:
            // The results are not written now but in FinishProcedure, 12 s later; until then the
            // table keeps the old stops.
            StartProcedure(Procedure::FindStops, kFindStopsTime, now);
            return std::nullopt;
        case 183:
            SetDefaults();
            device.MarkConfigChanged();
            return std::nullopt;
        case 185:
            StartProcedure(Procedure::Calibrate, kCalibrateTime, now);
            return std::nullopt;
        case 189:
            // Saved before the running code replaces it, because a tuning that fails by its fault
            // bit has to put the old value back.
            m_betaBeforeTuning = t.Number("Beta");
            t.SetNumber("Beta", kAutoTuneRunningCode);
            StartProcedure(Procedure::AutoTune, kAutoTuneTime, now);
            return std::nullopt;
        case 190:
            // Has to be set before the call below, as DiagLength chooses the duration by the test.
            m_diagTest = static_cast<std::uint8_t>(t.Number("DiagTest"));
            StartProcedure(Procedure::Diag, DiagLength(), now);
            return std::nullopt;
        case 223:
            m_pendingHartRevision = static_cast<std::uint8_t>(t.Number("HARTRevision"));
            return std::nullopt;
        case 253:
            if (m_procedure == Procedure::Transfer) {
                m_mode = kManual;
            }
            // The procedure is dropped without FinishProcedure, so a stopped one stores no results
            // and raises no fault.
            m_procedure = Procedure::None;
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

// Writes the model's state into the table, so that a reply shows the values of this moment. Rows
// 192, 193 and 176 also get their block of curve or recording data here, and reading 193 moves its
// read position on.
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
        // A curve never taken reads zeros.
        const Signature& s = m_signatures.at(std::min<std::size_t>(t.Number("Curve"), kCurves - 1));
        t.SetBytes("SignatureIn", s.bytes);
        t.SetNumber("LowerSpringRangeScaled", s.lowerScaled);
        t.SetNumber("UpperSpringRangeScaled", s.upperScaled);
        t.SetNumber("Speed", s.speed);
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
    // The configured signal ends set the scale. The result is not limited here: with 4 to 20 mA,
    // 22 mA gives 112.5 %. A span of zero or less gives 0 and avoids the division.
    const float low = m_table.Float("LowSignal");
    const float high = m_table.Float("HighSignal");
    const float span = high - low;
    return span > 0.0F ? (m_options.signalMa - low) / span * 100.0F : 0.0F;
}

// Tells where the valve is heading. An I/P drive comes first, then the signal in normal mode, then
// the stored set point.
float Jvp2XrModel::Target() const {
    if (m_valve.ipOutput) {
        // The I/P drive moves the valve towards an end; neutral holds it.
        return *m_valve.ipOutput > kIpNeutral   ? 100.0F
               : *m_valve.ipOutput < kIpNeutral ? 0.0F
                                                : m_valve.position;
    }
    // During a bumpless transfer the stored set point stays in force, even if the mode is already
    // normal.
    if (m_mode == kNormal && m_procedure != Procedure::Transfer) {
        return FollowSignal();
    }
    // 155 stores its value unchecked, so the limits of the stroke are applied here.
    return std::clamp(m_valve.setpoint, 0.0F, 100.0F);
}

// Turns the loop signal into a target position. The order matters: direction first, then the
// characterization, then tight shutoff and last the position limits, so that those work on the
// valve's position and not on the raw signal.
float Jvp2XrModel::FollowSignal() const {
    const table::TableDevice& t = m_table;
    float percent = SignalPercent();
    if ((t.Number("ConfigFlags1") & kAirToOpen) == 0) {
        percent = 100.0F - percent;  // air to close: a rising signal closes the valve
    }
    const auto flags2 = t.Number("ConfigFlags2");
    // The characterization turns the signal into the valve's set point; a signal outside its
    // range passes unchanged (the valve stops at its end anyway).
    const auto code =
        static_cast<std::int8_t>(flags2 >> kCharacterizationShift & kCharacterizationBits);
    if (percent > 0.0F && percent < 100.0F) {
        jvp4000::CurvePoints xs{};
        jvp4000::CurvePoints ys{};
        // The bytes alternate between x and y: bytes 0 and 1 are the first point, 18 and 19 the
        // tenth.
        const auto custom = t.Bytes("Custom");
        for (std::size_t i = 0; i < kCustomPairs; ++i) {
            xs.at(i) = custom.at(2 * i);
            ys.at(i) = custom.at(2 * i + 1);
        }
        percent = code == kCustomCode && std::ranges::find(xs, 255) == xs.end()
                      ? percent  // a custom curve without its end point is not used
                      : jvp4000::Characterize(code, percent, xs, ys);
    }
    // Returns before the limits, so the valve closes fully even with a low limit set. Example:
    // with the default of 1 %, a target of 0.5 % gives 0 although LowPositionLimit may be 10.
    if ((flags2 & kTightShutoffOn) != 0 && percent < t.Float("TightShutoff")) {
        return 0.0F;
    }
    if ((flags2 & kLowLimitOn) != 0) {
        percent = std::max(percent, t.Float("LowPositionLimit"));
    }
    // Applied after the low limit, so the high one wins if the two cross.
    if ((flags2 & kHighLimitOn) != 0) {
        percent = std::min(percent, t.Float("HighPositionLimit"));
    }
    return std::clamp(percent, 0.0F, 100.0F);
}

// Moves the model from the previous request to this one. A due mode change and a finished
// procedure come first, because both can change the target that the motion below uses.
void Jvp2XrModel::Advance(SimDevice& device, TimePoint now) {
    if (m_valve.pendingMode && now >= m_valve.modeDue) {
        m_mode = *m_valve.pendingMode;
        m_valve.pendingMode.reset();
    }
    if (m_procedure != Procedure::None && now >= m_valve.procedureEnd) {
        FinishProcedure(device);
    }
    // The whole gap is run with the target in force now; changes that fell due within it are not
    // placed at their own times.
    const double dt = std::chrono::duration<double>(now - m_valve.lastStep).count();
    // Without elapsed time there is nothing to move, and a time before the last step must not set
    // the valve back.
    if (dt > 0) {
        const float target = Target();
        // First-order lag: after 0.5 s the valve has covered 1 - 1/e, about 63 %, of the way. From
        // 0 towards 100 it stands near 63.2. With a steady target the result does not depend on
        // how many requests divide the time.
        const float step =
            static_cast<float>((target - m_valve.position) * (1.0 - std::exp(-dt / kLagSeconds)));
        m_valve.position += step;
        m_valve.lastStep = now;
        Count(step, dt);
    }
}

// Expects the position after the step. The whole interval is credited to the band in which the
// valve ended, not split between bands it crossed.
void Jvp2XrModel::Count(float step, double seconds) {
    Counters& c = m_counters;
    c.motion.Add(step);
    if (m_valve.position < kClosedPercent) {
        c.closed += seconds;
    } else if (m_valve.position > kOpenPercent) {
        c.open += seconds;
    } else if (m_valve.position < m_table.Float("NearPosition")) {
        // Reached from 1 % up, as anything lower counted as closed. With a NearPosition of 5 a
        // valve at 3 % lands here; with the default of 1 none does.
        c.nearClosed += seconds;
    }
}

// Derives all readings from signal, position and supply pressure, so they agree with each other
// within one reply.
void Jvp2XrModel::FillLive(TimePoint) {
    table::TableDevice& t = m_table;
    const float signalPercent = SignalPercent();
    const float supply = t.Float("SupplyPresF");
    // Pressure follows position in proportion: 30 psi supply at 50 % gives 15 psi here, and the
    // remaining 15 for Pres2.
    const float actuator = supply * m_valve.position / 100.0F;
    t.SetFloat("Pos", m_valve.position);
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
    t.SetNumber("RawSignal", static_cast<std::uint32_t>(m_options.signalMa * 1000.0F));
    // Example: a position of 50 % reads 800 + 50 * 30 = 2300 counts.
    t.SetNumber("RawPosition", static_cast<std::uint32_t>(800.0F + m_valve.position * 30.0F));
    t.SetNumber("RawPressure", static_cast<std::uint32_t>(actuator * 50.0F));
    // Without a drive from 160 the neutral count is shown.
    t.SetNumber("IPOutput", static_cast<std::uint32_t>(m_valve.ipOutput.value_or(kIpNeutral)));
    t.SetNumber("IPCurrent", 2200);
    const Counters& c = m_counters;
    t.SetNumber("Travel", static_cast<std::uint32_t>(c.motion.travel));
    t.SetNumber("Cycles", c.motion.cycles);
    t.SetNumber("TimeClosed", static_cast<std::uint32_t>(c.closed));
    t.SetNumber("TimeOpen", static_cast<std::uint32_t>(c.open));
    t.SetNumber("TimeNear", static_cast<std::uint32_t>(c.nearClosed));
}

// Worked out anew from the signal and the options on each call. Example: 3.5 mA gives 0x01, 3.0 mA
// gives 0x03 and 3.85 mA gives 0x80.
std::uint8_t Jvp2XrModel::SubMode() const {
    std::uint8_t sub = 0;
    if (m_options.signalMa < 3.8F) {
        sub |= kSubLowPower;
    }
    if (m_options.signalMa < 3.2F) {
        sub |= kSubFailsafe;
    }
    if (m_options.deviceFailure) {
        // This mask contains the failsafe bit, so a device failure shows it at a healthy signal
        // too.
        sub |= kSubFailure;
    }
    // The lower bound keeps this bit and the low-power bit from appearing together.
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
        m_valve.setpoint = m_valve.position;
        // The mode stays manual until FinishProcedure sets it to normal, 5 s later.
        StartProcedure(Procedure::Transfer, kTransferTime, now);
        return std::nullopt;
    }
    if (mode != kNormal) {
        // The present position becomes the set point, so the valve does not run off to an older
        // one when the new mode takes over.
        m_valve.setpoint = m_valve.position;
    }
    // There is one pending mode: a further request before the time is up replaces it and starts
    // the wait again.
    m_valve.pendingMode = mode;
    m_valve.modeDue = now + kModeSettling;
    return std::nullopt;
}

// Only one procedure runs at a time. Starting another replaces it, and the replaced one never
// reaches FinishProcedure.
void Jvp2XrModel::StartProcedure(Procedure procedure, std::chrono::milliseconds length,
                                 TimePoint now) {
    m_procedure = procedure;
    m_procedureStart = now;
    m_valve.procedureEnd = now + length;
}

std::uint8_t Jvp2XrModel::PercentComplete(TimePoint now) const {
    // With nothing running the start and end times are stale, so idle counts as complete.
    if (m_procedure == Procedure::None) {
        return 100;
    }
    const auto total = m_valve.procedureEnd - m_procedureStart;
    // Limited to the total, so a late request cannot report more than 100. Example: 3 s into the
    // 12 s of finding the stops gives 25.
    const auto done = std::min(now - m_procedureStart, total);
    return static_cast<std::uint8_t>(100 * done / total);
}

// Stores the outcome of a procedure whose time is up. The procedure is cleared after the switch,
// because BreaksOff still has to see that a diagnostic is running.
void Jvp2XrModel::FinishProcedure(SimDevice& device) {
    table::TableDevice& t = m_table;
    switch (m_procedure) {
        case Procedure::Transfer:
            m_mode = kNormal;
            break;
        case Procedure::FindStops:
            if (m_options.findStopsFails) {
                // Index 1 is FaultCode2. The stops keep their earlier values.
                m_table.RaiseFault(1, kFindStopsFailed);
                break;
            }
            t.SetFloat("OpenStopPercentage", m_options.openStop);
            t.SetNumber("LowPosStop", 812);
            t.SetNumber("HighPosStop", 3790);
            device.MarkConfigChanged();
            break;
        case Procedure::AutoTune:
            if (m_options.autoTune == Jvp2XrOptions::AutoTune::Fail) {
                // A failure told by the fault bit keeps the tuning parameters as they were.
                t.SetNumber("Beta", m_betaBeforeTuning);
                m_table.RaiseFault(1, kAutoTuneFailed);
            } else if (m_options.autoTune == Jvp2XrOptions::AutoTune::ResultCode) {
                t.SetNumber("Beta", m_options.autoTuneCode);
            } else {
                t.SetNumber("P", 3400);
                t.SetNumber("I", 550);
                t.SetNumber("PAdj", 2100);
                t.SetNumber("Beta", 0);
                // The tuning ends with a check step the program reads back.
                m_recording = jvp2xr::StepRecording(ValveNow(), kTuneStepStart, kTuneStepEnd,
                                                    kTuneStepSeconds, kDefaultSampleRate);
                // A new recording has to be read from its first word; an old read position would
                // skip its start.
                m_blockRead = 0;
                device.MarkConfigChanged();
            }
            break;
        case Procedure::Diag:
            if (BreaksOff()) {
                BreakOff();
                break;
            }
            Record(m_diagTest);
            break;
        case Procedure::Calibrate:
        case Procedure::None:
            break;
    }
    m_procedure = Procedure::None;
}

// Tests whether the running diagnostic has reached the segment set to fail. With that segment at
// 2, a Param2 of 1 runs through, while 2 and 3 break off.
bool Jvp2XrModel::BreaksOff() const {
    return m_procedure == Procedure::Diag && m_breakOffSegment &&
           m_table.Number("Param2") >= *m_breakOffSegment;
}

// Ends the run with a fault and an empty recording, so a following 193 reads zero words and not
// the previous test. Called when the time is up, or earlier by the status read in Execute.
void Jvp2XrModel::BreakOff() {
    m_table.RaiseFault(1, kDiagFailed);
    m_recording.clear();
    m_blockRead = 0;
    m_procedure = Procedure::None;
}

// Taken from the table at the time of use, so a changed spring range or friction shapes the next
// recording.
jvp2xr::Valve Jvp2XrModel::ValveNow() const {
    return {m_table.Float("LowerSpringRange"), m_table.Float("UpperSpringRange"),
            m_table.Float("Friction"), kLagSeconds};
}

// Example: a step with Speed 6 takes 6 s plus the tail of 1 s. A Speed of 0 counts as 1 s.
std::chrono::milliseconds Jvp2XrModel::DiagLength() const {
    if (m_diagTest == kDiagStep) {
        // Speed carries the step's duration in seconds.
        return std::chrono::seconds{std::max<std::uint32_t>(m_table.Number("Speed"), 1)} +
               kDiagTail;
    }
    return kDiagTime;
}

// The recording a test leaves, by DiagTest: the step layout for a step, (position, pressure)
// pairs for the signatures and the JMZ test. The standard signature also becomes the current
// valve signature with its response times and friction.
void Jvp2XrModel::Record(std::uint8_t test) {
    const table::TableDevice& t = m_table;
    const jvp2xr::Valve valve = ValveNow();
    const float start = t.Float("StartPos");
    const float end = t.Float("EndPos");
    // A Param of 0 means no rate was given and selects 10 samples per second.
    const std::uint32_t rate = t.Number("Param") == 0 ? kDefaultSampleRate : t.Number("Param");
    const float speedCode = t.Float("Param3") >= 1.0F ? kSpeedCodeFine : kSpeedCodeCoarse;
    const float speed = static_cast<float>(t.Number("Speed")) / speedCode;
    m_blockRead = 0;
    switch (test) {
        case kDiagStep:
            m_recording = jvp2xr::StepRecording(valve, start, end, t.Number("Speed"), rate);
            break;
        // Param2 is the segment; a value other than 1 or 2 is run as the stroke back.
        case kDiagExtended:
            // Segment 1 brings the valve to the start, 2 strokes to the end, 3 back.
            m_recording =
                t.Number("Param2") == 1
                    ? jvp2xr::SweepRecording(valve, test, m_valve.position, start, speed, rate)
                : t.Number("Param2") == 2
                    ? jvp2xr::SweepRecording(valve, test, start, end, speed, rate)
                    : jvp2xr::SweepRecording(valve, test, end, start, speed, rate);
            break;
        case kDiagJmz:
            m_recording = jvp2xr::JmzRecording(valve, start, end, static_cast<float>(rate));
            break;
        // Refuse lets tests 1, 2, 3 and 5 through, so this is the standard signature. It covers
        // the full stroke at the default rate, whatever StartPos, EndPos and Param hold.
        default:
            m_recording =
                jvp2xr::SweepRecording(valve, test, 0.0F, 100.0F, speed, kDefaultSampleRate);
            TakeSignature(valve);
            break;
    }
}

// Replaces one stored curve as a whole. An index past the last curve makes at() throw.
void Jvp2XrModel::SetSignature(std::size_t curve, const std::vector<std::uint8_t>& bytes,
                               std::uint16_t lowerScaled, std::uint16_t upperScaled,
                               std::uint8_t speed) {
    m_signatures.at(curve) = Signature{bytes, lowerScaled, upperScaled, speed};
}

// Fills curve 0, the current signature. The saved and baseline curves change when 184 copies it to
// them.
void Jvp2XrModel::TakeSignature(const jvp2xr::Valve& valve) {
    const auto signature = jvp2xr::StandardSignature(valve);
    Signature& current = m_signatures.front();
    current.bytes.assign(signature.begin(), signature.end());
    // Spring pressure in psi becomes sensor counts; the cast drops the fraction.
    current.lowerScaled = static_cast<std::uint16_t>(valve.lowerSpring * jvp2xr::kCountsPerPsi);
    current.upperScaled = static_cast<std::uint16_t>(valve.upperSpring * jvp2xr::kCountsPerPsi);
    current.speed = static_cast<std::uint8_t>(m_table.Number("Speed"));
}

// Hands out the recording in blocks of 11 words and moves the read position on. Example: 25 words
// are read as 11, 11, 3 and then 0 words, after which it starts over.
void Jvp2XrModel::Blocks193() {
    // The recording may have been cleared since the last read; without the minimum the unsigned
    // subtraction would wrap to a huge count.
    const std::size_t left = m_recording.size() - std::min(m_blockRead, m_recording.size());
    // While a diagnostic runs the reply has zero words, so the recording of an earlier test is not
    // taken for the new one.
    const std::size_t count = m_procedure == Procedure::Diag ? 0 : std::min(kBlockWords, left);
    std::vector<std::uint8_t> words;
    for (std::size_t i = 0; i < kBlockWords; ++i) {
        const auto w = static_cast<std::uint16_t>(i < count ? m_recording[m_blockRead + i] : 0);
        // High byte first: 0x0123 is sent as 01 23. Slots past the count are filled with zero
        // words, so the block keeps its 22 bytes.
        words.push_back(static_cast<std::uint8_t>(w >> 8));
        words.push_back(static_cast<std::uint8_t>(w));
    }
    // The block after the last one reads 0 words and starts the recording over, so that a
    // second reader (the JMZ test reads it twice) gets it whole.
    m_blockRead = count == 0 && m_procedure != Procedure::Diag ? 0 : m_blockRead + count;
    m_table.SetNumber("Samples", static_cast<std::uint32_t>(count));
    m_table.SetBytes("Data11", words);
}

// Reads the same recording as 193, but by tag and without the shared read position, so the two
// ways of reading do not disturb each other.
void Jvp2XrModel::Buffer176() {
    table::TableDevice& t = m_table;
    const std::uint32_t tag = t.Number("BuffReadTag");
    if (t.Number("BufferID") == kBufferClear) {
        // Cleared before the size is used below, so this same reply already reports an empty
        // buffer.
        m_recording.clear();
    }
    // Read tag n (from 1) hands out words 16 (n - 1) on, so a repeated tag reads the same block.
    const std::size_t from = tag == 0 ? m_recording.size() : (tag - 1) * kBufferWords;
    // Example: with 25 words recorded, tag 2 starts at word 16 and gets 9, and tag 3 gets none.
    // Tag 0 starts at the end and so gets none either.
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

// 184 keeps the current signature as the saved (1) or the baseline (2) one.
std::optional<std::uint8_t> Jvp2XrModel::SaveSignature() {
    const auto curve = m_table.Number("Curve");
    // Checked before the array is indexed. Curve 0 is accepted and copies the current signature
    // onto itself.
    if (curve >= kCurves) {
        return kRcInvalidSelection;
    }
    m_signatures.at(curve) = m_signatures.front();
    return std::nullopt;
}

// 108 and 109 store their values; with the bursting key they also start, change and stop the
// burst frames of the line.
std::optional<std::uint8_t> Jvp2XrModel::Burst(const Row& row, SimDevice& device) {
    // The configuration counts as changed even when the bursting key is off and the values are
    // only stored.
    device.MarkConfigChanged();
    if (!m_options.bursting) {
        return std::nullopt;
    }
    DeviceState& s = device.State();
    const auto command = static_cast<std::uint8_t>(m_table.Number("BurstCmd"));
    if (row.number == 109) {
        // Mode 1 starts the burst with the command last stored by 108 or set at start-up; 0 stops
        // it.
        s.burstCommand = m_table.Number("BurstMode") == 1 ? std::optional(command) : std::nullopt;
    } else if (s.burstCommand) {
        // A running burst switches to the new command at once. While it is stopped, 108 only
        // stores the number for a later 109.
        s.burstCommand = command;
    }
    return std::nullopt;
}

// ---- memory ------------------------------------------------------------------------------------

std::optional<std::uint8_t> Jvp2XrModel::MemoryRead() {
    // The options decide whether guarded memory applies; an empty result is reported as an invalid
    // selection.
    const auto reply = PallasMemoryRead(
        m_memory, static_cast<std::uint16_t>(m_table.Number("Address")),
        static_cast<std::uint8_t>(m_table.Number("Type")), m_options.guardedMemory);
    if (!reply) {
        return kRcInvalidSelection;
    }
    m_table.SetBytes("Data24", *reply);
    return std::nullopt;
}

// Handles two kinds of write, told apart by type: the guard sequence that opens the memory, and
// data for the image.
std::optional<std::uint8_t> Jvp2XrModel::MemoryWrite() {
    const auto address = m_table.Number("Address");
    const auto type = m_table.Number("Type");
    const auto count = m_table.Number("ByteCount");
    const auto data = m_table.Bytes("Data20");
    // Has to come before the span below, since first() requires a count no larger than the data.
    if (count > data.size()) {
        return kRcInvalidSelection;
    }
    const auto bytes = std::span(data).first(count);
    if (type == kPallasMemoryGuardType) {
        // Length and content both have to match; a correct beginning alone is refused.
        const bool match = count == kPallasGuard.size() && std::ranges::equal(bytes, kPallasGuard);
        // Once open, the guard stays open: a later wrong sequence is refused but does not close
        // it.
        m_guardOpen = m_guardOpen || match;
        return match ? std::nullopt : std::optional<std::uint8_t>(kRcModeRefused);
    }
    // Without the guarded option data can be written straight away.
    if (m_options.guardedMemory && !m_guardOpen) {
        return kRcModeRefused;
    }
    // A write may end exactly at the last byte of the image. The copy below relies on this check,
    // as it does not test the range itself.
    if (type != kPallasMemoryDataType || address + count > m_memory.size()) {
        return kRcInvalidSelection;
    }
    std::ranges::copy(bytes, m_memory.begin() + address);
    return std::nullopt;
}

}  // namespace kv::hartsim
