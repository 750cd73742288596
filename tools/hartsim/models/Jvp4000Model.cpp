/*
 * Simulates a valve positioner on a HART line. Install routes the universal commands and the
 * model's own through one shared handler, Execute, which first moves the simulated valve up to the
 * request's time, then dispatches the command and last copies the fault bits to the device. The
 * valve has no timer of its own: its position, counters and procedures catch up when a request
 * comes in. Configuration commands read and write m_settings, which the setpoint and motion code
 * uses in turn. A procedure is started by one command and finished by the first later request at
 * or after its end time.
 */
#include "Jvp4000Model.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "StepRecording.h"
#include "kv/hartsim/ByteReader.h"
#include "kv/hartsim/ByteWriter.h"
#include "kv/hartsim/DeviceClock.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/hartsim/UniversalCommands.h"

namespace kv::hartsim {

using namespace jvp4000;

namespace {

constexpr std::uint8_t kMfgBrokmar = 101;
constexpr std::uint32_t kDeviceId = 12340001;  // yywwxxxx: week 34 of year 12, unit 1
constexpr std::uint8_t kRcAccessRestricted = 16;

// Commands that change the device: refused while write protected or while a procedure runs.
constexpr std::array<std::uint8_t, 20> kChanging{134, 135, 138, 140, 155, 160, 167, 171, 172, 173,
                                                 175, 176, 179, 180, 181, 183, 184, 185, 189, 190};
// Commands that only run in setup mode.
constexpr std::array<std::uint8_t, 7> kSetupOnly{160, 179, 180, 183, 185, 189, 190};
// The commands of the model's own (with 1, 2, 3 and 42, which it answers itself).
constexpr std::array<std::uint8_t, 47> kOwnCommands{
    1,   2,   3,   42,  129, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 154,
    155, 160, 167, 169, 170, 171, 172, 173, 174, 175, 176, 179, 180, 181, 183, 184,
    185, 189, 190, 191, 192, 193, 200, 201, 211, 212, 213, 216, 249, 251, 253};

// Modes ("Device Mode") and submode bits.
constexpr std::uint8_t kModeSetup = 0;
constexpr std::uint8_t kModeManual = 1;
constexpr std::uint8_t kModeNormal = 3;
constexpr std::uint8_t kSubmodeFailSafe = 0x02;
constexpr std::uint8_t kSubmodeFailure = 0x04;
// Two bits, 0x02 and 0x08, that mean failure only together, so SyncStatus compares the whole mask.
// 0x02 alone is the fail-safe submode and must not raise the malfunction bit.
constexpr std::uint8_t kSubmodeFailureAlt = 0x0A;

// "Control Algorithm Mode" codes.
constexpr std::uint8_t kControlSignal = 0;
constexpr std::uint8_t kControlManual = 2;
constexpr std::uint8_t kControlIpDiag = 12;

// Fault bits of "CurrentStatus"/"HistoryStatus".
constexpr std::size_t kFaultReset = 0;
constexpr std::size_t kFaultFindStops = 9;   // byte 1, 0x02
constexpr std::size_t kFaultAutoTune = 10;   // byte 1, 0x04
constexpr std::size_t kFaultSignature = 11;  // byte 1, 0x08
// Length of each of the two fault fields in the 136 reply; Status fills what the model does not
// hold with zeros.
constexpr std::size_t kStatusBytes = 16;

// Units and scales.
constexpr std::uint8_t kUnitPsi = 6;
constexpr std::uint8_t kUnitBar = 7;
constexpr float kBarPerPsi = 0.0689476F;
constexpr float kKpaPerPsi = 6.89476F;
// The supply is fixed at this value for all pressure replies. The supply entered with 189 is
// stored and read back but does not change them.
constexpr float kSupplyPsi = 45.0F;
constexpr float kIpBasePsi = 3.0F;
constexpr float kIpSpanPsi = 12.0F;
constexpr float kCountsPerMa = 1000.0F;
constexpr float kFull = 100.0F;
constexpr float kSignalLowMa = 4.0F;
constexpr float kSignalSpanMa = 16.0F;
constexpr std::int16_t kLowestTemperature = 1800;  // 1/100 degC
constexpr std::int16_t kHighestTemperature = 3100;
constexpr std::int16_t kBoardTemperature = 2350;

// Valve dynamics.
constexpr float kLagSeconds = 0.5F;           // the position follows its target with this lag
constexpr float kIntegrationStep = 0.05F;     // s
// With steps of 0.05 s this covers 100 s of quiet time in fine steps.
constexpr int kMostSteps = 2000;              // a longer quiet spell settles in one jump
constexpr float kTransferDone = 0.05F;        // % from the target that ends the transfer
constexpr float kCycleHysteresis = 1.0F;      // % of reversal that counts a cycle
constexpr float kClosedBelow = 1.0F;          // %
constexpr float kOpenAbove = 99.0F;

// Procedures and their results.
constexpr std::uint16_t kFoundLowerStop = 2100;
constexpr std::uint16_t kFoundUpperStop = 29900;
constexpr std::uint16_t kShortestStroke = 5000;  // counts between stops set by 179
constexpr float kTuneFirst = 40.0F;
constexpr float kTuneLast = 45.0F;
constexpr std::size_t kTuneSamples = 120;
constexpr std::uint16_t kTuneSeconds = 6;      // the recording time (header word 2)
constexpr float kTuneLagSeconds = 0.3F;
constexpr std::size_t kRecordWords = 30;       // words of one 193 reply
constexpr Pid kTunedPid{120.0F, 180.0F, 25, 40.0F, -3.0F, 16, 12, 5};
// Finish reports an autoTuneCode from this value up through the beta field instead of storing
// tuned parameters.
constexpr std::uint8_t kLowestErrorCode = 10;
constexpr std::uint8_t kLowestSpeed = 4;
constexpr std::uint8_t kHighestSpeed = 40;
constexpr std::uint16_t kLowerSpring = 3000;
constexpr std::uint16_t kUpperSpring = 9000;

// Firmware description and NVM signature (129).
constexpr std::uint8_t kSubMemory = 0;
constexpr std::uint8_t kSubNvmSignature = 126;
constexpr std::uint8_t kSubFirmware = 131;
constexpr std::size_t kMemoryBytes = 16;
constexpr float kFirmwareCrc = 48879.0F;
constexpr std::string_view kBuildDate = "261130-10:42";
constexpr std::array<std::uint8_t, 4> kNvmSignature{0xD2, 0x04, 'V', 'N'};  // "NV 1234"

// Sub-commands of 170/171.
constexpr std::uint8_t kSubPneumatic = 167;
constexpr std::uint8_t kSubTransfer = 177;
constexpr std::uint8_t kSubCharacterization = 179;
constexpr std::uint8_t kSubTuning = 189;
constexpr std::uint8_t kSubLimits = 210;
constexpr std::uint8_t kSubExtended = 217;
constexpr std::uint8_t kSubSelector = 218;
constexpr std::array<std::uint8_t, 6> kPneumatic{20, 80, 5, 10, 90, 25};
constexpr float kExtendedStart = 10.0F;
constexpr float kExtendedStop = 90.0F;

// Ranges the writes check.
constexpr float kLowestSetpointMa = 3.8F;
constexpr float kHighestSetpointMa = 20.2F;
constexpr float kLowestManual = -10.0F;
constexpr float kHighestManual = 110.0F;
constexpr std::uint16_t kLowestIp = 500;
constexpr std::uint16_t kHighestIp = 65000;
constexpr float kLowestOpenStop = 60.0F;
constexpr float kLowestRate = 0.8F;
constexpr float kHighestRate = 100.1F;
constexpr float kLowestSignalLow = 3.8F;
constexpr float kHighestSignalLow = 14.0F;
constexpr float kLowestSignalHigh = 8.0F;
constexpr float kHighestSignalHigh = 20.2F;
constexpr float kShortestSignalSpan = 5.0F;
constexpr std::int8_t kMostAggressive = 9;
constexpr std::int8_t kHighestCurve = 5;
// Raw windows for calibrating the low end (index 0) and the high end (index 1). At 1000 counts per
// mA they are 3.0 to 8.5 mA and 15.5 to 21.5 mA, so points taken through them are at least 7000
// counts apart.
constexpr std::array<std::uint16_t, 2> kCalLowestRaw{3000, 15500};
constexpr std::array<std::uint16_t, 2> kCalHighestRaw{8500, 21500};

bool Contains(std::span<const std::uint8_t> list, std::uint8_t value) {
    return std::ranges::find(list, value) != list.end();
}

// A response code for a value outside [low, high].
template <typename T>
std::uint8_t InRange(T value, T low, T high) {
    // Both bounds are allowed values: only a value strictly outside them is refused.
    if (value < low) {
        return kRcParameterTooSmall;
    }
    return value > high ? kRcParameterTooLarge : kRcSuccess;
}

// Reads fields of a request into a block, or writes a block's fields into a reply: one
// function per block names the fields once for both directions.
class FieldIn {
public:
    explicit FieldIn(std::span<const std::uint8_t> data) : m_in(data) {}
    void U8(std::uint8_t& v) { v = m_in.U8(); }
    void I8(std::int8_t& v) { v = static_cast<std::int8_t>(m_in.U8()); }
    void U16(std::uint16_t& v) { v = m_in.U16(); }
    void F(float& v) { v = m_in.Float(); }
    // Takes as many bytes as the curve array holds, so the array size fixes the length on the
    // wire.
    void Bytes(CurvePoints& v) { std::ranges::copy(m_in.Bytes(v.size()), v.begin()); }

private:
    ByteReader m_in;
};

// Has the same method names as FieldIn, which is what lets one Fields function serve both
// directions. The prefix bytes go out before the block and carry an echoed sub-command, slot or
// flag.
class FieldOut {
public:
    explicit FieldOut(std::initializer_list<std::uint8_t> prefix = {}) {
        for (const std::uint8_t b : prefix) {
            m_out.U8(b);
        }
    }
    void U8(std::uint8_t v) { m_out.U8(v); }
    void I8(std::int8_t v) { m_out.U8(static_cast<std::uint8_t>(v)); }
    void U16(std::uint16_t v) { m_out.U16(v); }
    void F(float v) { m_out.Float(v); }
    void Bytes(std::span<const std::uint8_t> v) { m_out.Bytes(v); }
    // Wraps what was written so far in a success reply; call it once, as the last step.
    CommandResult Done() { return {kRcSuccess, m_out.Take()}; }
    // Gives direct access to the writer for the 32-bit values, which have no wrapper here.
    ByteWriter& Out() { return m_out; }

private:
    ByteWriter m_out;
};

// Lets a Fields overload accept its block both const and non-const. ReadBlock passes a const block
// and WriteBlock a mutable copy; without removing const the read side would match no overload.
template <typename S, typename T>
concept BlockOf = std::is_same_v<std::remove_const_t<S>, T>;

// The order of the calls is the byte order on the wire, for 134 requests and 137 replies alike.
// Reordering or adding a line changes both directions at once.
template <typename Io, BlockOf<Switches> S>
void Fields(Io& io, S& s) {
    io.U8(s.function1);
    io.F(s.value1);
    io.U8(s.normalState1);
    io.U8(s.function2);
    io.F(s.value2);
    io.U8(s.normalState2);
    io.U8(s.inputSwitch);
}

template <typename Io, BlockOf<Transfer> S>
void Fields(Io& io, S& s) {
    io.U8(s.bumplessRequired);
    io.U8(s.bumplessSpeed);
    io.U8(s.rateLowerEnabled);
    io.U8(s.rateUpperEnabled);
    io.F(s.rateLimit);
}

// The 170 reply carries one more byte after these fields, the air-to-open flag. It is added in
// ReadSettings because a 171 write does not take it.
template <typename Io, BlockOf<Characterization> S>
void Fields(Io& io, S& s) {
    io.I8(s.curve);
    io.U8(s.pressureUnits);
    io.F(s.lrv);
    io.F(s.urv);
}

template <typename Io, BlockOf<Limits> S>
void Fields(Io& io, S& s) {
    io.U8(s.lowerEnabled);
    io.U8(s.upperEnabled);
    io.F(s.lower);
    io.F(s.upper);
    io.U8(s.isProtected);
    io.U8(s.tightShutoffEnabled);
    io.F(s.tightShutoff);
}

template <typename Io, BlockOf<Errors> S>
void Fields(Io& io, S& s) {
    io.F(s.band);
    io.U8(s.enable1);
    io.F(s.time1);
    io.U8(s.enable2);
    io.F(s.time2);
    io.F(s.nearPosition);
}

template <typename Io, BlockOf<Pid> S>
void Fields(Io& io, S& s) {
    io.F(s.p);
    io.F(s.i);
    io.U8(s.d);
    io.F(s.padj);
    io.F(s.beta);
    io.U16(s.deadzone);
    io.U8(s.posComp);
    io.U8(s.nonlin);
}

// The PID block comes first and damping follows it, so a change to the Pid fields also changes the
// layout of 173 and 216.
template <typename Io, BlockOf<CurrentSet> S>
void Fields(Io& io, S& s) {
    Fields(io, s.pid);
    io.U8(s.damping);
}

// All x bytes come first, then all y bytes; the points are not interleaved.
template <typename Io, BlockOf<Curve> S>
void Fields(Io& io, S& s) {
    io.Bytes(s.x);
    io.Bytes(s.y);
}

template <typename Io, BlockOf<SignalRange> S>
void Fields(Io& io, S& s) {
    io.F(s.low);
    io.F(s.high);
}

template <typename S>
CommandResult ReadBlock(const S& block, std::initializer_list<std::uint8_t> prefix = {}) {
    FieldOut out(prefix);
    Fields(out, block);
    return out.Done();
}

// For blocks whose fields are stored with whatever values the request holds.
std::uint8_t NoCheck(const auto&) { return kRcSuccess; }

// Takes a block from a write request, checks it and stores it; the reply echoes what is stored.
template <typename S, typename Check>
CommandResult WriteBlock(std::span<const std::uint8_t> data, S& stored, Check check,
                         std::initializer_list<std::uint8_t> prefix = {}) {
    // The request is decoded into a copy, so a refused block leaves the stored one untouched and
    // no half-written settings reach the valve.
    S copy = stored;
    FieldIn in(data);
    Fields(in, copy);
    if (const std::uint8_t rc = check(copy); rc != kRcSuccess) {
        return {rc, {}};
    }
    stored = copy;
    // Reads back from the stored block rather than from the request, using the same Fields
    // function, so the reply has the layout of the matching read command.
    return ReadBlock(stored, prefix);
}

std::uint8_t CheckTransfer(const Transfer& t) {
    // Step divides the full stroke by bumplessSpeed, so zero must never be stored.
    if (t.bumplessSpeed == 0) {
        return kRcParameterTooSmall;
    }
    return InRange(t.rateLimit, kLowestRate, kHighestRate);
}

std::uint8_t CheckCharacterization(const Characterization& c) {
    // The template argument is spelled out because -kHighestCurve is promoted to int, and deducing
    // T from an int8_t and an int would fail.
    return InRange<std::int8_t>(c.curve, -kHighestCurve, kHighestCurve);
}

// Checks each end by itself and then the distance between them. For example low 14 mA and high 18
// mA both lie in their ranges, but the span of 4 mA is below 5 and gives kRcInvalidSelection. The
// minimum span also keeps the divisor in SignalSetpoint away from zero.
std::uint8_t CheckSignalRange(const SignalRange& s) {
    if (const std::uint8_t rc = InRange(s.low, kLowestSignalLow, kHighestSignalLow); rc != 0) {
        return rc;
    }
    if (const std::uint8_t rc = InRange(s.high, kLowestSignalHigh, kHighestSignalHigh); rc != 0) {
        return rc;
    }
    return s.high - s.low < kShortestSignalSpan ? kRcInvalidSelection : kRcSuccess;
}

// Fills a curve with a pattern that depends on its number, so replies for different curves can be
// told apart. For curve 1, byte 2 is 2 * 7 + 1 + 1 = 16 and the springs are 3010 and 9010. The
// cast keeps the low 8 bits once the sum passes 255.
Signature DefaultSignature(std::size_t curve) {
    Signature s;
    for (std::size_t i = 0; i < s.data.size(); ++i) {
        s.data[i] = static_cast<std::uint8_t>(i * 7 + curve + 1);
    }
    s.lowerSpring = static_cast<std::uint16_t>(kLowerSpring + 10 * curve);
    s.upperSpring = static_cast<std::uint16_t>(kUpperSpring + 10 * curve);
    return s;
}

}  // namespace

DeviceState Jvp4000DeviceState(std::uint8_t polling, std::uint8_t hardwareByte) {
    DeviceState s = DefaultDevice(0);
    s.manufacturerId = kMfgBrokmar;
    s.deviceType = kJvp4000DeviceType;
    s.deviceId = kDeviceId;
    s.universalRevision = kLowestUniversalRevision;
    s.deviceRevision = 1;
    s.softwareRevision = 5;
    // The upper five bits hold the hardware revision and the lower three the signaling code: 0x2A
    // splits into revision 5 and code 2.
    s.hardwareRevision = hardwareByte >> 3;
    s.physicalSignaling = hardwareByte & 0x07;
    s.privateLabelDistributor = kMfgBrokmar;
    s.pollingAddress = polling;
    // The loop current is enabled only at polling address 0; at other addresses the device starts
    // with it off.
    s.loopCurrentEnabled = polling == 0;
    s.tag = "JVP4000";
    s.descriptor = "SIMULATED VALVE";
    s.message = "JVP4000 POSITIONER SIMULATOR";
    s.finalAssemblyNumber = 4000;
    // A starting value only: commands 1, 2 and 3 are answered by the model from its own signal and
    // position.
    s.variables[0] = {kUnitPercent, 50.0F, kClassNone, {}};
    s.rangeUnits = kUnitPercent;
    return s;
}

// m_signal and m_submode read m_options because the options argument has already been moved from.
// Members are initialized in the order of their declaration, so m_options must stay declared
// before these two.
Jvp4000Model::Jvp4000Model(Jvp4000Options options, TimePoint start)
    : m_options(std::move(options)),
      m_last(start),
      m_signal(m_options.signal),
      m_submode(m_options.submode) {
    for (std::size_t c = 0; c < m_signatures.size(); ++c) {
        m_signatures[c] = DefaultSignature(c);
    }
    // A new model reports a cold start. SetFault also writes the bit to the history, where it
    // stays until 138 clears the history too.
    SetFault(kFaultReset, true);
    for (const std::size_t bit : m_options.faults) {
        SetFault(bit, true);
    }
}

std::shared_ptr<Jvp4000Model> Jvp4000Model::Install(LineSimulator& line, std::size_t index,
                                                     Jvp4000Options options) {
    // Each handler holds a copy of this shared pointer, so the model lives as long as the handlers
    // do, even if the caller drops the returned pointer. The valve's time starts at the device
    // clock's present time.
    auto model = std::make_shared<Jvp4000Model>(std::move(options), DeviceClock().Now());
    line.EditDevice(index, [&model](SimDevice& device) {
        // Every request passes the model, so its valve and procedures keep time; the universal
        // commands it does not answer itself go on to their common handlers.
        const auto handler = [model](SimDevice& d, const CommandRequest& r) {
            return model->Execute(d, r);
        };
        for (const UniversalCommand& u : UniversalCommands()) {
            device.SetCommand(u.number, handler);
        }
        for (const std::uint8_t number : kOwnCommands) {
            device.SetCommand(number, handler);
        }
        // Copies the starting faults to the device now, so its status is right before the first
        // command passes through Execute.
        model->SyncStatus(device);
    });
    return model;
}

// The order of the steps matters. Time advances before the dispatch, so a read sees the valve as
// it is at the request, and a procedure whose time is up is finished before Gate can answer busy
// for it. The status is copied last, so faults the command raised or cleared are already in the
// device state.
CommandResult Jvp4000Model::Execute(SimDevice& device, const CommandRequest& request) {
    if (m_resetPending) {
        // Cleared here so that one 42 causes one restart.
        m_resetPending = false;
        device.Restart();
    }
    Advance(request.now);
    CommandResult result = Dispatch(device, request);
    SyncStatus(device);
    return result;
}

// Tells the state as of the last request, since nothing moves between requests. A transfer or
// procedure whose time has passed still counts as busy until the next Execute.
bool Jvp4000Model::Busy() const {
    return m_procedure != Procedure::None || m_transfer;
}

void Jvp4000Model::RaiseFault(std::size_t bit) {
    // Changes the model alone; the device's status takes the bit over when SyncStatus runs after
    // the next command.
    SetFault(bit, true);
}

// The checks have an order: write protection is reported before a running procedure, and that
// before the wrong mode. Commands outside kChanging pass at once, which is how 42 and 253 can stop
// a running procedure. A command listed in kSetupOnly must be in kChanging as well, or its mode
// check is never reached.
std::uint8_t Jvp4000Model::Gate(const SimDevice& device, std::uint8_t command) const {
    if (!Contains(kChanging, command)) {
        return kRcSuccess;
    }
    if (device.State().writeProtected) {
        return kRcWriteProtected;
    }
    if (m_procedure != Procedure::None) {
        return kRcBusy;
    }
    return Contains(kSetupOnly, command) && m_mode != kModeSetup ? kRcAccessRestricted
                                                                 : kRcSuccess;
}

CommandResult Jvp4000Model::Dispatch(SimDevice& device, const CommandRequest& request) {
    // Must come before Gate, which would answer a repeated start with kRcBusy because the start
    // commands are in kChanging. Only the command number is compared, so a repeat with other data
    // gets the first reply too.
    if (m_procedure != Procedure::None && request.command == m_startCommand) {
        // A master repeats a start whose reply it lost: the running procedure answers again.
        return m_startReply;
    }
    if (const std::uint8_t rc = Gate(device, request.command); rc != kRcSuccess) {
        return {rc, {}};
    }
    const auto data = request.data;
    switch (request.command) {
        case 1:
        case 2:
        case 3:
            return DynamicVariables(request.command);
        case 42:
            return Reset();
        case 129:
            return FirmwareData(data);
        case 134:
            return WriteBlock(data, m_settings.switches, NoCheck<jvp4000::Switches>);
        case 135:
            return WriteMode(data);
        case 136:
            return Status();
        case 137:
            return ReadBlock(m_settings.switches);
        case 138:
            return ClearStatus(data);
        case 139:
            return Counters();
        case 140:
            // m_turnPoint and m_direction are left alone, so a run already under way still counts
            // as a cycle when it reverses.
            m_travel = m_timeOpen = m_timeClosed = m_timeNear = 0.0;
            m_cycles = 0;
            return {};
        case 141:
            return RawData();
        case 142:
            return ReadSwitchStates();
        case 143: {
            FieldOut out;
            out.U16(static_cast<std::uint16_t>(kLowestTemperature));
            out.U16(static_cast<std::uint16_t>(kHighestTemperature));
            out.U16(static_cast<std::uint16_t>(kBoardTemperature));
            return out.Done();
        }
        case 154:
            return Setpoint();
        case 155:
            return WriteSetpoint(data);
        case 160:
            return SetIp(data);
        case 167:
        case 169:
            return StopAdjustment(request.command, data);
        case 170:
            return ReadSettings(data);
        case 171:
            return WriteSettings(data);
        case 172:
            return WriteBlock(data, m_settings.curve, NoCheck<Curve>);
        case 173:
            return WriteCurrentSet(data);
        case 174:
        case 176:
            return PidSlot(request.command, data);
        case 175:
            return WriteBlock(data, m_settings.errors, NoCheck<Errors>);
        case 179:
            return SetStop(data);
        case 180:
            // The procedure starts before Started stores the reply. The stored reply is used only
            // by later requests, which pass the check at the top of Dispatch.
            Start(Procedure::FindStops, request.now);
            return Started(request.command, {});
        case 181:
            return WriteBlock(data, m_settings.signal, CheckSignalRange);
        case 183:
            // Restores everything held in m_settings. The stops, the signal calibration, the
            // signatures, the mode and the manual setpoint are separate members and keep their
            // values.
            m_settings = Settings{};
            return {};
        case 184:
            return SaveSignature(data);
        case 185:
            return Calibrate(data);
        case 189:
            return Started(request.command, StartAutoTune(data, request.now));
        case 190:
            return Started(request.command, StartSignature(data, request.now));
        case 191:
            return {};
        case 192:
            return ReadSignature(data);
        case 193:
            return RecordedData();
        case 200: {
            FieldOut out;
            out.Bytes(m_options.optionConfig);
            return out.Done();
        }
        case 201:
            return Pressures();
        case 211:
            return ReadBlock(m_settings.curve);
        case 212:
            return ReadBlock(m_settings.errors);
        case 213:
            return ReadBlock(m_settings.signal);
        case 216:
            return ReadBlock(m_settings.current);
        case 249:
            return ReadMode();
        case 251: {
            FieldOut out{static_cast<std::uint8_t>(Busy() ? 1 : 0)};
            return out.Done();
        }
        case 253:
            // Cancels without calling Finish, so no results are stored and no fault is raised. A
            // cancelled transfer leaves the mode as it was before Normal was requested.
            m_procedure = Procedure::None;
            m_transfer = false;
            return {};
        default:
            break;
    }
    // What the model does not answer goes to the common handler for the device's universal
    // revision. A null result means there is none, and the command is answered as not implemented.
    const UniversalCommand* universal =
        FindUniversalCommand(request.command, device.State().universalRevision);
    return universal ? universal->handler(device, request) : CommandResult{kRcNotImplemented, {}};
}

// ---- process values ---------------------------------------------------------------------------

float Jvp4000Model::PressureScale() const {
    // Pressures are computed in psi and multiplied by this factor. Any unit code other than bar
    // and kilopascal gives the psi values unchanged.
    switch (m_settings.characterization.pressureUnits) {
        case kUnitBar:
            return kBarPerPsi;
        case kUnitKilopascal:
            return kKpaPerPsi;
        default:
            return 1.0F;
    }
}

float Jvp4000Model::CalibratedSignal() const {
    const float raw = m_signal * kCountsPerMa;
    // The raw input is mapped along the line through the two calibration points. With 4100 counts
    // calibrated as 4 mA and 20100 as 20 mA, an input of 12.1 mA is 12100 counts and reads 4 +
    // 8000 * 16 / 16000 = 12 mA.
    const float rawSpan = static_cast<float>(m_signalCalRaw[1] - m_signalCalRaw[0]);
    return m_signalCalMa[0] +
           (raw - m_signalCalRaw[0]) * (m_signalCalMa[1] - m_signalCalMa[0]) / rawSpan;
}

// The input signal in percent of "Low Signal".."High Signal", reversed for air-to-close, then
// characterized.
float Jvp4000Model::SignalSetpoint() const {
    const SignalRange& range = m_settings.signal;
    // With a range of 4 to 20 mA, 8 mA gives 25 %, and an air-to-close valve turns that into 75 %.
    // The percentage is not limited here: travel limits are applied later, in Limited.
    float percent = (CalibratedSignal() - range.low) / (range.high - range.low) * kFull;
    if (!m_options.airToOpen) {
        percent = kFull - percent;
    }
    return Characterize(m_settings.characterization.curve, percent, m_settings.curve.x,
                        m_settings.curve.y);
}

std::uint16_t Jvp4000Model::RawPosition() const {
    // With stops at 2100 and 29900 a position of 50 % is 2100 + 13900 = 16000 counts. The position
    // is cut to -5..105 % first, and the result is kept at or above zero because it becomes an
    // unsigned number.
    const float span = static_cast<float>(m_upperStop - m_lowerStop);
    const float raw = m_lowerStop + std::clamp(m_position, -5.0F, 105.0F) / kFull * span;
    return static_cast<std::uint16_t>(std::lround(std::max(raw, 0.0F)));
}

float Jvp4000Model::Target() const {
    // An I/P output set by 160 overrides mode, setpoint and limits; zero means none is set. The
    // range 500 to 65000 maps to 0..100 %, so 32750 gives 32250 / 64500 = 50 %. Without it, Normal
    // follows the input signal, and both Setup and Manual follow the manual setpoint.
    if (m_ipOutput != 0) {
        return static_cast<float>(m_ipOutput - kLowestIp) / (kHighestIp - kLowestIp) * kFull;
    }
    return Limited(m_mode == kModeNormal ? SignalSetpoint() : m_manualSetpoint);
}

// With a shutoff threshold of 2 % and a lower limit of 10 %, a setpoint of 1 % gives 0 and one of
// 5 % gives 10 %. If the lower limit lies above the upper one, the upper wins because it is
// applied last.
float Jvp4000Model::Limited(float setpoint) const {
    const Limits& limits = m_settings.limits;
    // Tight shutoff seats the valve below its threshold, whatever the lower limit says.
    if (limits.tightShutoffEnabled == 1 && setpoint <= limits.tightShutoff) {
        return 0.0F;
    }
    if (limits.lowerEnabled != 0) {
        setpoint = std::max(setpoint, limits.lower);
    }
    if (limits.upperEnabled != 0) {
        setpoint = std::min(setpoint, limits.upper);
    }
    return setpoint;
}

CommandResult Jvp4000Model::DynamicVariables(std::uint8_t command) const {
    FieldOut out;
    const float signal = CalibratedSignal();
    if (command == 2) {
        out.F(signal);
        // Percent of the fixed 4 to 20 mA range, not of the configured signal range: 12 mA is 50 %
        // whatever 181 has set.
        out.F((signal - kSignalLowMa) / kSignalSpanMa * kFull);
        return out.Done();
    }
    if (command == 3) {
        out.F(signal);
    }
    out.U8(kUnitPercent);
    out.F(m_position);
    if (command == 3) {
        const std::uint8_t units = m_settings.characterization.pressureUnits;
        // Bits 0 and 1 of the first option byte say whether each output pressure is measured. One
        // that is not reports 0 but still takes its place, so the length of the reply is the same
        // for all options.
        const std::uint8_t sensors = m_options.optionConfig[0];
        const float scale = PressureScale() * kSupplyPsi;
        out.U8(units);
        out.F((sensors & 0x01) != 0 ? scale * m_position / kFull : 0.0F);
        out.U8(units);
        // The second output mirrors the first: at 25 % and 45 psi supply they are 11.25 and 33.75
        // psi.
        out.F((sensors & 0x02) != 0 ? scale * (1.0F - m_position / kFull) : 0.0F);
    }
    return out.Done();
}

CommandResult Jvp4000Model::Pressures() const {
    const std::uint8_t sensors = m_options.optionConfig[0];
    const float scale = PressureScale();
    FieldOut out;
    out.F((sensors & 0x01) != 0 ? scale * kSupplyPsi * m_position / kFull : 0.0F);
    out.F((sensors & 0x02) != 0 ? scale * kSupplyPsi * (1.0F - m_position / kFull) : 0.0F);
    out.F((sensors & 0x04) != 0 ? scale * kSupplyPsi : 0.0F);
    // The I/P pressure runs from 3 to 15 psi over the stroke, so 50 % gives 9 psi. It depends on
    // no option bit, unlike the three values before it.
    out.F(scale * (kIpBasePsi + kIpSpanPsi * m_position / kFull));
    return out.Done();
}

CommandResult Jvp4000Model::RawData() const {
    // Without a direct I/P output the drive grows with the position and with the distance still to
    // go. At rest at 50 % it is 30000 counts; a target of 60 % from there gives 35000.
    const float drive = m_ipOutput != 0 ? m_ipOutput
                                        : 20000.0F + 200.0F * m_position +
                                              500.0F * (Target() - m_position);
    FieldOut out;
    out.U16(static_cast<std::uint16_t>(std::lround(std::clamp(m_signal * kCountsPerMa, 0.0F, 65535.0F))));
    out.U16(RawPosition());
    // Clamped before rounding, because a float outside the 16-bit range would not survive the
    // cast.
    out.U16(static_cast<std::uint16_t>(std::lround(std::clamp(drive, 0.0F, 65535.0F))));
    out.U16(m_lowerStop);
    out.U16(m_upperStop);
    out.U16(static_cast<std::uint16_t>(kLowestTemperature));
    out.U16(static_cast<std::uint16_t>(kHighestTemperature));
    out.U16(static_cast<std::uint16_t>(kBoardTemperature));
    return out.Done();
}

// Travel is summed in percent of stroke and the times in seconds. Fractions are cut off only in
// the reply and go on adding up in the model.
CommandResult Jvp4000Model::Counters() const {
    FieldOut out;
    out.Out().U32(static_cast<std::uint32_t>(m_travel));
    out.Out().U32(m_cycles);
    out.Out().U32(static_cast<std::uint32_t>(m_timeOpen));
    out.Out().U32(static_cast<std::uint32_t>(m_timeClosed));
    out.Out().U32(static_cast<std::uint32_t>(m_timeNear));
    return out.Done();
}

// Each output switch shows its normal state unless the condition of its function holds.
CommandResult Jvp4000Model::ReadSwitchStates() const {
    const auto active = [this](std::uint8_t function, float value) {
        // The top bit of the function code is ignored, so 0x85 acts as function 5. Codes without a
        // case are never active and leave the switch at its normal state.
        switch (function & 0x7F) {
            case 1:
                return (m_submode & kSubmodeFailSafe) != 0;
            case 2:
                return (m_current[0] & 0x01) != 0;
            case 3:
                return std::fabs(Target() - m_position) > m_settings.errors.band;
            case 4:
                // The exact comparison works because Limited returns a literal 0 when it seats the
                // valve.
                return Target() == 0.0F && m_settings.limits.tightShutoffEnabled == 1;
            case 5:
                return m_position < value;
            case 6:
                return m_position > value;
            case 7:
                return m_mode == kModeManual;
            default:
                return false;
        }
    };
    const jvp4000::Switches& s = m_settings.switches;
    FieldOut out;
    // An active condition flips bit 0 of the normal state, so a switch that is normally 1 shows 0.
    out.U8(active(s.function1, s.value1) ? s.normalState1 ^ 1 : s.normalState1);
    out.U8(active(s.function2, s.value2) ? s.normalState2 ^ 1 : s.normalState2);
    return out.Done();
}

// ---- modes and setpoints ------------------------------------------------------------------------

CommandResult Jvp4000Model::WriteMode(std::span<const std::uint8_t> data) {
    ByteReader in(data);
    const std::uint8_t mode = in.U8();
    if (mode != kModeSetup && mode != kModeManual && mode != kModeNormal) {
        return {kRcInvalidSelection, {}};
    }
    // Checked after the mode value, so an unknown mode is still answered as an invalid selection.
    if (m_options.refuseModeChange) {
        return {kRcAccessRestricted, {}};
    }
    // Any accepted mode write ends a transfer under way. Writing Normal again then begins a new
    // one, since m_mode has not changed yet.
    m_transfer = false;
    if (mode == kModeNormal && m_mode != kModeNormal &&
        m_settings.transfer.bumplessRequired != 0) {
        // The mode stays until the valve has reached the input's setpoint (251 busy).
        m_transfer = true;
    } else if (mode != m_mode) {
        // Keeps the old mode for the next modeDelayReads replies to 249. With a value of 2, two
        // reads still show the old mode and the third shows the new one. The model itself works in
        // the new mode at once.
        m_shownMode = m_mode;
        m_modeReadsLeft = m_options.modeDelayReads;
        m_mode = mode;
    }
    // Echoes the mode asked for, even when a transfer leaves m_mode unchanged for now.
    FieldOut out{mode};
    return out.Done();
}

CommandResult Jvp4000Model::ReadMode() {
    std::uint8_t shown = m_mode;
    // The delay is counted in reads, not in time, so only polling with 249 uses it up.
    if (m_modeReadsLeft > 0) {
        --m_modeReadsLeft;
        shown = m_shownMode;
    }
    FieldOut out{shown, m_submode};
    return out.Done();
}

CommandResult Jvp4000Model::Setpoint() const {
    std::uint8_t control = kControlManual;
    // A direct I/P output is reported first, whatever the mode. During a bumpless transfer the
    // answer is still manual control, as the mode changes only at its end.
    if (m_ipOutput != 0) {
        control = kControlIpDiag;
    } else if (m_mode == kModeNormal && !m_transfer) {
        control = kControlSignal;
    }
    FieldOut out;
    out.F(m_manualSetpoint);
    // This is the setpoint before travel limits and tight shutoff, so it can differ from where the
    // valve is heading.
    out.F(SignalSetpoint());
    out.U8(control);
    return out.Done();
}

CommandResult Jvp4000Model::WriteSetpoint(std::span<const std::uint8_t> data) {
    ByteReader in(data);
    const std::uint8_t type = in.U8();
    // Read for each type, though types 2, 3 and 4 ignore it and only echo it in the reply.
    const float value = in.Float();
    std::uint8_t rc = kRcSuccess;
    switch (type) {
        case 0:  // the loop current at the input, mA
            rc = InRange(value, kLowestSetpointMa, kHighestSetpointMa);
            // Sets the simulated input itself, before calibration. It moves the valve only where
            // the signal is followed, in Normal mode or during a transfer.
            if (rc == kRcSuccess) {
                m_signal = value;
            }
            break;
        case 1:
            // Manual setpoints may lie up to 10 % beyond either end and the position follows them
            // there, which is why RawPosition clamps.
            rc = InRange(value, kLowestManual, kHighestManual);
            if (rc == kRcSuccess) {
                m_manualSetpoint = value;
            }
            break;
        case 2:
            m_manualSetpoint = 0.0F;
            break;
        case 3:
            m_manualSetpoint = kFull;
            break;
        case 4:  // where the valve goes without air
            m_manualSetpoint = m_options.airToOpen ? 0.0F : kFull;
            break;
        default:
            rc = kRcInvalidSelection;
    }
    if (rc != kRcSuccess) {
        return {rc, {}};
    }
    FieldOut out{type};
    out.F(value);
    return out.Done();
}

CommandResult Jvp4000Model::SetIp(std::span<const std::uint8_t> data) {
    ByteReader in(data);
    const std::uint16_t value = in.U16();
    // Zero skips the range check because it is the value that ends direct I/P control and hands
    // the valve back to its setpoint.
    if (value != 0) {
        if (const std::uint8_t rc = InRange(value, kLowestIp, kHighestIp); rc != kRcSuccess) {
            return {rc, {}};
        }
    }
    m_ipOutput = value;
    FieldOut out;
    out.U16(value);
    return out.Done();
}

// ---- status ---------------------------------------------------------------------------------

void Jvp4000Model::SetFault(std::size_t bit, bool on) {
    // Faults are numbered from bit 0 of byte 0, so fault 10 is byte 1, mask 0x04. A number beyond
    // the array is ignored. Clearing a fault touches only the current status; the history keeps
    // the bit.
    const std::size_t byte = bit / 8;
    const auto mask = static_cast<std::uint8_t>(1U << (bit % 8));
    if (byte >= m_current.size()) {
        return;
    }
    if (on) {
        m_current[byte] |= mask;
        m_history[byte] |= mask;
    } else {
        m_current[byte] &= static_cast<std::uint8_t>(~mask);
    }
}

void Jvp4000Model::SyncStatus(SimDevice& device) const {
    DeviceState& state = device.State();
    // Overwrites the device's status bytes from the model on each call, so m_current is the place
    // to change a fault.
    std::ranges::copy(m_current, state.deviceSpecificStatus.begin());
    const bool failed = (m_submode & kSubmodeFailure) != 0 ||
                        (m_submode & kSubmodeFailureAlt) == kSubmodeFailureAlt;
    // Only the malfunction bit follows the submode; the other extra status bits are kept as they
    // are.
    state.extraStatusBits = failed ? static_cast<std::uint8_t>(state.extraStatusBits | kStatusMalfunction)
                                   : static_cast<std::uint8_t>(state.extraStatusBits & ~kStatusMalfunction);
}

CommandResult Jvp4000Model::Status() const {
    FieldOut out;
    // Current faults come first, then the history, which the padding places at byte 16 of the
    // reply.
    for (const Faults* faults : {&m_current, &m_history}) {
        out.Bytes(*faults);
        for (std::size_t i = faults->size(); i < kStatusBytes; ++i) {
            out.U8(0);
        }
    }
    return out.Done();
}

CommandResult Jvp4000Model::ClearStatus(std::span<const std::uint8_t> data) {
    ByteReader in(data);
    const std::uint8_t flag = in.U8();
    if (flag > 1) {
        return {kRcInvalidSelection, {}};
    }
    // Flag 0 clears the current faults alone and flag 1 the history as well. The model does not
    // raise them again by itself; a fault returns when its cause next calls SetFault.
    m_current.fill(0);
    if (flag == 1) {
        m_history.fill(0);
    }
    FieldOut out{flag};
    return out.Done();
}

// 42 is answered before the device resets: the cold start shows from the next reply on.
CommandResult Jvp4000Model::Reset() {
    // Stops what is running: procedure, transfer, direct I/P output and delayed mode reads. The
    // mode, the settings and the valve position stay.
    m_procedure = Procedure::None;
    m_transfer = false;
    m_ipOutput = 0;
    m_modeReadsLeft = 0;
    SetFault(kFaultReset, true);
    m_resetPending = true;
    return {};
}

CommandResult Jvp4000Model::FirmwareData(std::span<const std::uint8_t> data) const {
    ByteReader in(data);
    const std::uint8_t sub = in.U8();
    FieldOut out{sub};
    switch (sub) {
        case kSubMemory: {
            const std::uint32_t address = in.U32();
            out.Out().U32(address);
            for (std::size_t i = 0; i < kMemoryBytes; ++i) {
                // Memory is made up from the address: each byte is the low 8 bits of its own
                // address. Reading at 0x1F8 gives 0xF8 to 0xFF and then 0x00 to 0x07.
                out.U8(static_cast<std::uint8_t>(address + i));
            }
            return out.Done();
        }
        case kSubNvmSignature:
            out.U8(in.U8());
            out.Bytes(kNvmSignature);
            return out.Done();
        case kSubFirmware:
            out.F(kFirmwareCrc);
            out.Bytes(std::span(reinterpret_cast<const std::uint8_t*>(kBuildDate.data()),
                                kBuildDate.size()));
            return out.Done();
        default:
            return {kRcInvalidSelection, {}};
    }
}

// ---- configuration ------------------------------------------------------------------------------

CommandResult Jvp4000Model::StopAdjustment(std::uint8_t command, std::span<const std::uint8_t> data) {
    // 167 writes and 169 reads the same value, so they share the check of the first byte and the
    // form of the reply. Find stops sets the value back to 100 % when it succeeds.
    ByteReader in(data);
    if (in.U8() != 0) {
        return {kRcInvalidSelection, {}};
    }
    if (command == 167) {
        const float value = in.Float();
        if (const std::uint8_t rc = InRange(value, kLowestOpenStop, kFull); rc != kRcSuccess) {
            return {rc, {}};
        }
        m_settings.openStopAdjustment = value;
    }
    FieldOut out{0};
    out.F(m_settings.openStopAdjustment);
    return out.Done();
}

CommandResult Jvp4000Model::ReadSettings(std::span<const std::uint8_t> data) const {
    ByteReader in(data);
    const std::uint8_t sub = in.U8();
    FieldOut out{sub};
    switch (sub) {
        case kSubPneumatic:
            out.Bytes(kPneumatic);
            return out.Done();
        case kSubTransfer:
            return ReadBlock(m_settings.transfer, {sub});
        case kSubCharacterization:
            // Written field by field instead of with ReadBlock, because the air-to-open byte has
            // to follow the block.
            Fields(out, m_settings.characterization);
            out.U8(m_options.airToOpen ? 1 : 0);
            return out.Done();
        case kSubTuning:
            // These two values are what the last accepted 189 brought along; 171 has no case to
            // write them.
            out.F(m_settings.supplyEntry);
            out.I8(m_settings.aggressiveness);
            return out.Done();
        case kSubLimits:
            return ReadBlock(m_settings.limits, {sub});
        case kSubExtended:
            out.F(kExtendedStart);
            out.F(kExtendedStop);
            return out.Done();
        case kSubSelector:
            out.U8(m_settings.selector);
            return out.Done();
        default:
            return {kRcInvalidSelection, {}};
    }
}

CommandResult Jvp4000Model::WriteSettings(std::span<const std::uint8_t> data) {
    ByteReader in(data);
    const std::uint8_t sub = in.U8();
    // Starts after the sub-command, so the block is decoded from its first field. The sub-command
    // returns as the prefix of the reply.
    const auto rest = data.subspan(1);
    switch (sub) {
        case kSubTransfer:
            return WriteBlock(rest, m_settings.transfer, CheckTransfer, {sub});
        case kSubCharacterization:
            return WriteBlock(rest, m_settings.characterization, CheckCharacterization, {sub});
        case kSubLimits:
            return WriteBlock(rest, m_settings.limits, NoCheck<Limits>, {sub});
        case kSubSelector: {
            const std::uint8_t slot = in.U8();
            if (slot >= kJvp4000PidSlots) {
                return {kRcInvalidSelection, {}};
            }
            // The chosen slot becomes the set the controller runs.
            m_settings.selector = slot;
            // Only the PID values are replaced; the damping of the current set stays.
            m_settings.current.pid = m_settings.pidSlots[slot];
            FieldOut out{sub, slot};
            return out.Done();
        }
        default:
            return {kRcInvalidSelection, {}};
    }
}

CommandResult Jvp4000Model::WriteCurrentSet(std::span<const std::uint8_t> data) {
    CommandResult result = WriteBlock(data, m_settings.current, NoCheck<CurrentSet>);
    // The selected slot takes the new values too. Without this, selecting the same slot again
    // would bring back the old ones.
    m_settings.pidSlots[m_settings.selector] = m_settings.current.pid;
    return result;
}

CommandResult Jvp4000Model::PidSlot(std::uint8_t command, std::span<const std::uint8_t> data) {
    ByteReader in(data);
    const std::uint8_t slot = in.U8();
    if (slot >= kJvp4000PidSlots) {
        return {kRcInvalidSelection, {}};
    }
    if (command == 176) {
        // Writes the slot only. If it is the selected one, the current set keeps its values until
        // the slot is selected again with 171.
        return WriteBlock(data.subspan(1), m_settings.pidSlots[slot], NoCheck<Pid>, {slot});
    }
    return ReadBlock(m_settings.pidSlots[slot], {slot});
}

// ---- procedures ---------------------------------------------------------------------------------

CommandResult Jvp4000Model::Started(std::uint8_t command, CommandResult result) {
    // Only a successful start is remembered. A refused one runs no procedure, so there is nothing
    // a repeat could be answered for.
    if (result.responseCode == kRcSuccess) {
        m_startCommand = command;
        m_startReply = result;
    }
    return result;
}

// Clears the fault that belongs to the procedure, so during the run it does not show the result of
// the last one; Finish sets it again on failure. A transfer is dropped because Step would
// otherwise follow it instead of the procedure.
void Jvp4000Model::Start(Procedure procedure, TimePoint now) {
    m_procedure = procedure;
    m_procedureStart = now;
    m_transfer = false;
    switch (procedure) {
        case Procedure::FindStops:
            SetFault(kFaultFindStops, false);
            break;
        case Procedure::AutoTune:
            SetFault(kFaultAutoTune, false);
            // The old recording goes at the start, so 193 returns an empty block until a tuning
            // run has produced a new one.
            m_record.clear();
            m_recordRead = 0;
            break;
        case Procedure::Signature:
            SetFault(kFaultSignature, false);
            break;
        case Procedure::None:
            break;
    }
}

// Takes the present raw position as the new stop. With stops at 2100 and 29900 and the valve at 10
// %, flag 0 moves the lower stop to 4880. The stop is stored even if it then raises the fault:
// with a lower stop of 2100 the upper one must be at least 7100.
CommandResult Jvp4000Model::SetStop(std::span<const std::uint8_t> data) {
    ByteReader in(data);
    const std::uint8_t flag = in.U8();
    if (flag > 1) {
        return {kRcInvalidSelection, {}};
    }
    (flag == 0 ? m_lowerStop : m_upperStop) = RawPosition();
    // Stops too close together cannot be right: the device reports the find-stops fault.
    SetFault(kFaultFindStops, m_upperStop < m_lowerStop + kShortestStroke);
    FieldOut out{flag};
    return out.Done();
}

CommandResult Jvp4000Model::Calibrate(std::span<const std::uint8_t> data) {
    ByteReader in(data);
    const std::uint8_t sensor = in.U8();
    const std::uint8_t type = in.U8();
    const float value = in.Float();
    if (sensor > 1 || type > 1) {
        return {kRcInvalidSelection, {}};
    }
    // Only sensor 0, the input signal, has a calibration in the model; sensor 1 is accepted and
    // echoed without effect.
    if (sensor == 0) {
        // The raw input must lie in the window of the end being calibrated.
        const auto raw = static_cast<std::uint16_t>(std::lround(m_signal * kCountsPerMa));
        if (const std::uint8_t rc = InRange(raw, kCalLowestRaw[type], kCalHighestRaw[type]);
            rc != kRcSuccess) {
            return {rc, {}};
        }
        // Raw count and value are stored as a pair for one end. Calibrating the low end at 4100
        // counts with the value 4.0 makes CalibratedSignal return 4.0 mA for that input from then
        // on.
        m_signalCalRaw[type] = raw;
        m_signalCalMa[type] = value;
    }
    FieldOut out{sensor, type};
    out.F(value);
    return out.Done();
}

CommandResult Jvp4000Model::StartAutoTune(std::span<const std::uint8_t> data, TimePoint now) {
    ByteReader in(data);
    const float supply = in.Float();
    const auto aggressiveness = static_cast<std::int8_t>(in.U8());
    const std::uint8_t flags = in.U8();
    if (const std::uint8_t rc =
            InRange<std::int8_t>(aggressiveness, -kMostAggressive, kMostAggressive);
        rc != kRcSuccess) {
        return {rc, {}};
    }
    if (m_settings.limits.isProtected != 0) {
        return {kRcAccessRestricted, {}};
    }
    // Stored only after both checks, so a refused start changes no setting. The flags are echoed
    // and not kept.
    m_settings.supplyEntry = supply;
    m_settings.aggressiveness = aggressiveness;
    Start(Procedure::AutoTune, now);
    FieldOut out;
    out.F(supply);
    out.I8(aggressiveness);
    out.U8(flags);
    return out.Done();
}

CommandResult Jvp4000Model::StartSignature(std::span<const std::uint8_t> data, TimePoint now) {
    ByteReader in(data);
    const std::uint8_t speed = in.U8();
    const std::uint8_t param3 = in.U8();
    if (const std::uint8_t rc = InRange(speed, kLowestSpeed, kHighestSpeed); rc != kRcSuccess) {
        return {rc, {}};
    }
    // Must be set before the run ends, because Finish builds the new curve from this speed. Until
    // then curve 0 shows the new speed with its old data.
    m_signatures[0].speedLevel = speed;
    Start(Procedure::Signature, now);
    FieldOut out{speed, param3};
    return out.Done();
}

CommandResult Jvp4000Model::SaveSignature(std::span<const std::uint8_t> data) {
    ByteReader in(data);
    const std::uint8_t curve = in.U8();
    if (curve != 1 && curve != 2) {
        return {kRcInvalidSelection, {}};
    }
    // Curve 0 holds the latest run, and 1 and 2 are saved copies, so a later run does not change
    // them.
    m_signatures[curve] = m_signatures[0];
    FieldOut out{curve};
    return out.Done();
}

CommandResult Jvp4000Model::ReadSignature(std::span<const std::uint8_t> data) const {
    ByteReader in(data);
    const std::uint8_t curve = in.U8();
    if (curve >= m_signatures.size()) {
        return {kRcInvalidSelection, {}};
    }
    const Signature& s = m_signatures[curve];
    FieldOut out{curve};
    out.Bytes(s.data);
    out.U16(s.lowerSpring);
    out.U16(s.upperSpring);
    out.U8(s.speedLevel);
    return out.Done();
}

// The recorded step in blocks; after the empty block the next read starts over.
CommandResult Jvp4000Model::RecordedData() {
    // m_recordRead must never exceed the record's size, as the unsigned difference would wrap.
    // Clearing or replacing the record therefore resets it to zero. A record of 4 header words and
    // 120 samples is read as 30, 30, 30, 30 and 4 words, then an empty block.
    const std::size_t count = std::min(kRecordWords, m_record.size() - m_recordRead);
    FieldOut out{static_cast<std::uint8_t>(count)};
    for (std::size_t i = 0; i < kRecordWords; ++i) {
        // Replies always carry 30 words; those past the count are zero.
        out.U16(i < count ? m_record[m_recordRead + i] : 0);
    }
    m_recordRead = count == 0 ? 0 : m_recordRead + count;
    return out.Done();
}

// The step 40 % -> 45 % as a first-order response, in raw position counts: 4 header words
// (first and last raw position, recording time in s, sample count), then the samples.
void Jvp4000Model::RecordStep() {
    const float span = static_cast<float>(m_upperStop - m_lowerStop);
    // The namespace is written out because the member function of the same name hides the free
    // one. With stops at 2100 and 29900 the step goes from 13220 to 14610 counts.
    m_record = kv::hartsim::RecordStep({m_lowerStop + kTuneFirst / kFull * span,
                                        m_lowerStop + kTuneLast / kFull * span, kTuneSeconds,
                                        kTuneSamples, kTuneLagSeconds});
    m_recordRead = 0;
}

void Jvp4000Model::Finish() {
    const bool fails = [this] {
        switch (m_procedure) {
            case Procedure::FindStops:
                return m_options.findStops == Jvp4000Options::Outcome::Fail;
            case Procedure::AutoTune:
                return m_options.autoTune == Jvp4000Options::Outcome::Fail;
            case Procedure::Signature:
                return m_options.signature == Jvp4000Options::Outcome::Fail;
            case Procedure::None:
                break;
        }
        return false;
    }();
    switch (m_procedure) {
        case Procedure::FindStops:
            // The bit takes the outcome directly. On failure the old stops stay in use.
            SetFault(kFaultFindStops, fails);
            if (!fails) {
                m_lowerStop = kFoundLowerStop;
                m_upperStop = kFoundUpperStop;
                m_settings.openStopAdjustment = kFull;
            }
            break;
        case Procedure::AutoTune:
            SetFault(kFaultAutoTune, fails);
            if (!fails) {
                RecordStep();
                // A code from 10 up is not a fault: the step is still recorded, but only beta
                // changes and carries the code. Otherwise the tuned values go to the current set
                // and to slot 0, which becomes the selected slot so that the three agree.
                if (m_options.autoTuneCode >= kLowestErrorCode) {
                    m_settings.current.pid.beta = m_options.autoTuneCode;
                } else {
                    m_settings.current.pid = kTunedPid;
                    m_settings.pidSlots[0] = kTunedPid;
                    m_settings.selector = 0;
                }
            }
            break;
        case Procedure::Signature:
            SetFault(kFaultSignature, fails);
            if (!fails) {
                Signature& s = m_signatures[0];
                for (std::size_t i = 0; i < s.data.size(); ++i) {
                    // The curve depends on the speed, so runs at different speeds differ. At speed
                    // 10, byte 1 is 1 * 11 + 10 = 21 and the springs are 3010 and 9010.
                    s.data[i] = static_cast<std::uint8_t>(i * 11 + s.speedLevel);
                }
                s.lowerSpring = static_cast<std::uint16_t>(kLowerSpring + s.speedLevel);
                s.upperSpring = static_cast<std::uint16_t>(kUpperSpring + s.speedLevel);
            }
            break;
        case Procedure::None:
            break;
    }
    // Last, because both switches above need to know which procedure has ended.
    m_procedure = Procedure::None;
}

// ---- time ----------------------------------------------------------------------------------------

void Jvp4000Model::Advance(TimePoint now) {
    // Splits the time at the procedure's end. For a 10 s procedure and a request 25 s after its
    // start, the valve moves 10 s under the procedure, Finish stores the results, and the other 15
    // s run towards the normal target with the new stops and settings.
    if (m_procedure != Procedure::None) {
        const TimePoint end = m_procedureStart + m_options.procedureTime;
        if (now >= end) {
            Integrate(end);
            Finish();
        }
    }
    Integrate(now);
}

void Jvp4000Model::Integrate(TimePoint now) {
    // A time that is not later than the last one is ignored, so the valve never runs backwards and
    // no interval is counted twice.
    if (now <= m_last) {
        return;
    }
    float seconds = std::chrono::duration<float>(now - m_last).count();
    m_last = now;
    for (int i = 0; i < kMostSteps && seconds > 0.0F; ++i) {
        // The last step takes what is left: 0.12 s runs as 0.05, 0.05 and 0.02 s.
        const float dt = std::min(seconds, kIntegrationStep);
        Step(dt);
        seconds -= dt;
    }
    if (seconds > 0.0F) {
        // After 300 s of quiet, 100 s run in fine steps and the other 200 s in this one. Step
        // cannot overshoot with a long dt, but the counters credit the whole time to the place
        // where the valve ends up.
        Step(seconds);
    }
}

void Jvp4000Model::Step(float dt) {
    const float before = m_position;
    if (m_transfer) {
        // The transfer heads for where Normal will put the valve.
        const Transfer& t = m_settings.transfer;
        const float target = Limited(SignalSetpoint());
        const bool opening = target > m_position;
        // bumplessSpeed is the time in seconds for a full stroke: 20 gives 5 % per second, or 0.25
        // % in one step of 0.05 s. The rate limit for the direction of travel can only make this
        // slower.
        float speed = kFull / t.bumplessSpeed;
        if (opening ? t.rateUpperEnabled != 0 : t.rateLowerEnabled != 0) {
            speed = std::min(speed, t.rateLimit);
        }
        // Capped at the remaining distance, so even a long step stops on the target.
        const float move = std::min(speed * dt, std::fabs(target - m_position));
        m_position += opening ? move : -move;
        if (std::fabs(target - m_position) < kTransferDone) {
            m_transfer = false;
            // The mode changes here and not through WriteMode, so the next 249 can show Normal
            // without the delayed reads.
            m_mode = kModeNormal;
        }
    } else {
        float target = Target();
        if (m_procedure != Procedure::None) {
            // Procedures drive the valve themselves: find stops goes to both ends, the tuning
            // step is 40 % -> 45 %, the signature strokes up and down.
            const float elapsed = std::chrono::duration<float>(m_last - m_procedureStart).count();
            const float share = elapsed / std::chrono::duration<float>(m_options.procedureTime).count();
            switch (m_procedure) {
                case Procedure::FindStops:
                    target = share < 0.5F ? 0.0F : kFull;
                    break;
                case Procedure::AutoTune:
                    target = share < 1.0F / 3.0F ? kTuneFirst : kTuneLast;
                    break;
                default:
                    // A triangle over the procedure time: 50 % at a quarter, 100 % at half, 50 %
                    // again at three quarters.
                    target = share < 0.5F ? kFull * 2.0F * share : kFull * (2.0F - 2.0F * share);
                    break;
            }
        }
        // The exact solution of a first-order lag for a constant target, so the result does not
        // depend on how the time is cut into steps. A step of 0.05 s covers about 9.5 % of the
        // distance, and the factor never exceeds 1.
        m_position += (target - m_position) * (1.0F - std::exp(-dt / kLagSeconds));
    }
    CountTravel(before, dt);
}

void Jvp4000Model::CountTravel(float before, float dt) {
    m_travel += std::fabs(m_position - before);
    // A cycle is a reversal of more than the hysteresis after a run the other way.
    const int direction = m_direction >= 0 ? 1 : -1;
    // The turn point moves along with the valve as its farthest position. After a rise to 60 %, a
    // fall to 59.5 % counts nothing, but one to 58.9 % counts a cycle and makes downwards the new
    // direction. A direction of zero is taken as upwards.
    if ((m_position - m_turnPoint) * direction > 0.0F) {
        m_turnPoint = m_position;
    } else if (std::fabs(m_position - m_turnPoint) > kCycleHysteresis) {
        m_direction = -direction;
        m_turnPoint = m_position;
        ++m_cycles;
    }
    const float nearBand = m_settings.errors.nearPosition;
    if (m_position < kClosedBelow) {
        m_timeClosed += dt;
    }
    if (m_position > kOpenAbove) {
        m_timeOpen += dt;
    }
    // The band applies at both ends: with 2.5 % it covers positions below 2.5 and above 97.5. This
    // time is counted in addition to the open and closed times, not instead of them.
    if (m_position < nearBand || m_position > kFull - nearBand) {
        m_timeNear += dt;
    }
}

}  // namespace kv::hartsim
