/*
 * Models a valve from a state the caller owns: mode commands take hold after a delay, manual
 * commands choose a set point or an I/P drive, and the position follows its target with a
 * first-order lag. DrivenSetpoint turns that state into a target that Lag can take, and the signed
 * step Lag returns is the kind of input TravelCount::Add needs. The signature functions derive
 * their pressures from one spring range and one friction value, so stored results and curve agree.
 * Time comes in as an argument; no clock is read here.
 */
#include "ValveMotion.h"

#include <algorithm>
#include <cmath>

namespace kv::hartsim::table {

namespace {

constexpr float kIpNeutral = 2048.0F;  // I/P counts that hold the valve still
constexpr float kIpGain = 0.05F;       // % per count away from neutral
constexpr std::int32_t kRawStopLow = 800;
constexpr std::int32_t kRawPerPercent = 30;
constexpr std::uint8_t kManufacturer = 101;
constexpr std::uint8_t kUniversalRevision = 5;
constexpr float kTravelDeadBand = 0.05F;
constexpr std::uint8_t kValveOperating = 3;
constexpr std::uint8_t kValveManual = 4;
constexpr std::uint8_t kValveBumpless = 0x40;  // ConfigFlags1 bit 6
constexpr float kValveFrictionPsi = 1.5F;
constexpr double kMaxPressureCount = 32767.0;  // the programs read the words as signed

}  // namespace

void SettleMode(ValveState& valve, std::uint8_t& mode, ValveState::TimePoint now) {
    // The pending mode is cleared once taken, so later calls leave alone a mode that was set by
    // other means.
    if (valve.pendingMode && now >= valve.modeDue) {
        mode = *valve.pendingMode;
        valve.pendingMode.reset();
    }
}

bool BeginModeChange(ValveState& valve, const TableDevice& table, std::uint8_t current,
                     std::uint8_t mode, ValveState::TimePoint now) {
    // Dropped before the mode is looked at, so the drive ends on the bumpless path too.
    valve.ipOutput.reset();
    if (mode != kValveOperating) {
        valve.setpoint = valve.position;
    } else if (current == kValveManual && (table.Number("ConfigFlags1") & kValveBumpless) != 0) {
        return true;
    }
    // A second command within the settling time replaces the first and starts the wait again.
    valve.pendingMode = mode;
    valve.modeDue = now + kValveModeSettling;
    return false;
}

float Lag(ValveState& valve, float target, ValveState::TimePoint now, double lagSeconds) {
    const double dt = std::chrono::duration<double>(now - valve.lastStep).count();
    // lastStep stays as it is here, so a repeated or earlier time cannot make the next step count
    // the same interval twice.
    if (dt <= 0) {
        return 0.0F;
    }
    valve.lastStep = now;
    // The exponential makes the result independent of how often this is called: with a fixed
    // target, two short steps cover as much as one long one. From 50 % toward 100 %, a step as
    // long as lagSeconds moves about 31.6 %.
    const auto step =
        static_cast<float>((target - valve.position) * (1.0 - std::exp(-dt / lagSeconds)));
    valve.position += step;
    return step;
}

bool ApplySetPoint(ValveState& valve, std::uint8_t command, const TableDevice& table,
                   float signalSetpoint, float failPosition) {
    switch (command) {
        case 155:
            valve.setpoint = signalSetpoint;
            break;
        case 156:
            valve.setpoint = std::clamp(table.Float("ManualPos"), 0.0F, 100.0F);
            break;
        case 157:
            valve.setpoint = 0.0F;
            break;
        case 158:
            valve.setpoint = 100.0F;
            break;
        case 159:
            valve.setpoint = failPosition;
            break;
        case 160:
            // The set point is kept, because DrivenSetpoint measures the drive's offset from it.
            // Returning here also skips the reset below, which ends the drive for 155 to 159.
            valve.ipOutput = static_cast<float>(table.Number("IPOut"));
            return true;
        default:
            return false;
    }
    valve.ipOutput.reset();
    return true;
}

// With the set point at 50 % and a drive of 2248 counts, the offset is 200 x 0.05 = 10 % and the
// target 60 %.
float DrivenSetpoint(const ValveState& valve) {
    if (!valve.ipOutput) {
        return valve.setpoint;
    }
    // The I/P drive moves the valve away from where it stood, by the distance from neutral.
    return std::clamp(valve.setpoint + (*valve.ipOutput - kIpNeutral) * kIpGain, 0.0F, 100.0F);
}

std::uint32_t IpOutput(const ValveState& valve) {
    return static_cast<std::uint32_t>(valve.ipOutput.value_or(kIpNeutral));
}

// 50 % gives 800 + 1500 = 2300 counts, and the stroke of 0 to 100 % spans 800 to 3800.
std::uint16_t RawPosition(float percent) {
    return static_cast<std::uint16_t>(
        kRawStopLow + static_cast<std::int32_t>(std::lround(percent * kRawPerPercent)));
}

// At half stroke the spring needs 12 psi, so this gives 13.5 psi while opening and 10.5 psi while
// closing.
float SignaturePressure(float percent, bool opening) {
    return kSpringLowerPsi + (kSpringUpperPsi - kSpringLowerPsi) * percent / 100.0F +
           (opening ? kValveFrictionPsi : -kValveFrictionPsi);
}

std::uint16_t PressureScale::Count(float psi) const {
    const double count = (static_cast<double>(psi) - offset) / slope;
    // A zero slope divides to infinity or NaN, which must be caught before the rounding and the
    // cast to a word.
    if (!std::isfinite(count)) {
        return 0;
    }
    return static_cast<std::uint16_t>(std::lround(std::clamp(count, 0.0, kMaxPressureCount)));
}

float PressureScale::Psi(std::uint16_t count) const {
    return static_cast<float>(count) * slope + offset;
}

ScaledSpringRange SpringRangeIn(const PressureScale& scale) {
    return {scale.Count(kSpringLowerPsi), scale.Count(kSpringUpperPsi)};
}

void StoreWords(std::vector<std::uint8_t>& memory, std::size_t offset,
                const std::vector<std::uint16_t>& words) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Each byte's index wraps by itself, so a word may have its high byte at the end of memory
        // and its low byte at the start. The memory must not be empty when there are words to
        // store.
        memory[(offset + 2 * i) % memory.size()] = static_cast<std::uint8_t>(words[i] >> 8);
        memory[(offset + 2 * i + 1) % memory.size()] = static_cast<std::uint8_t>(words[i]);
    }
}

std::vector<std::uint8_t> ReadMemory(const std::vector<std::uint8_t>& memory, std::size_t address,
                                     std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        // A count larger than the memory reads it round again from the start; an empty memory
        // allows only a count of 0.
        bytes[i] = memory[(address + i) % memory.size()];
    }
    return bytes;
}

void StoreSignatureResults(TableDevice& table) {
    table.SetNumber("ResponseOpen", 12);  // 0.1 s
    table.SetNumber("ResponseClosed", 11);
    table.SetFloat("Friction", kValveFrictionPsi);
    table.SetFloat("LowerSpringRange", kSpringLowerPsi);
    table.SetFloat("UpperSpringRange", kSpringUpperPsi);
    // The pressures at the ends of the stroke: the spring range with the friction on top.
    table.SetFloat("LowPressureActual", kSpringLowerPsi + kValveFrictionPsi);
    table.SetFloat("HighPressureActual", kSpringUpperPsi + kValveFrictionPsi);
}

std::vector<std::uint8_t> SignatureCounts(const PressureScale& scale, int extra) {
    constexpr int kPoints = 9;
    constexpr float kPointStep = 10.0F;  // %
    constexpr float kCountsPerRange = 256.0F;
    const ScaledSpringRange range = SpringRangeIn(scale);
    // Taken back from the rounded words instead of the psi constants, so the curve shares the
    // rounding of the range a program is given.
    const float lowerPsi = scale.Psi(range.lower);
    const float rangePsi = scale.Psi(range.upper) - lowerPsi;
    std::vector<std::uint8_t> counts;
    for (const bool opening : {true, false}) {
        for (int i = 1; i <= kPoints; ++i) {
            const float psi = SignaturePressure(kPointStep * static_cast<float>(i), opening);
            // With an exact scale, 10 % opening is 8.7 psi: 2.7 / 12 x 256 = 57.6, so 58. At 10 %
            // closing, 5.7 psi lies below the range and gives -6, held to 0 when extra is 0. The
            // extra counts go in before the clamp, so they cannot wrap the byte.
            const long count = std::lround((psi - lowerPsi) / rangePsi * kCountsPerRange) + extra;
            counts.push_back(static_cast<std::uint8_t>(std::clamp(count, 0L, 255L)));
        }
    }
    return counts;
}

void TravelCount::Add(float step) {
    // Travel takes in even the steps too small to count as a direction.
    travel += std::fabs(step);
    const int now = step > kTravelDeadBand ? 1 : step < -kTravelDeadBand ? -1 : 0;
    // The first real move only sets the direction. Steps of +1, +0.03 and -1 % give a travel of
    // 2.03 and one cycle.
    if (now != 0 && direction != 0 && now != direction) {
        ++cycles;
    }
    direction = now != 0 ? now : direction;
}

DeviceState PositionerState(const PositionerIdentity& identity,
                            const std::array<std::uint8_t, 3>& firmware, bool writeProtected,
                            std::uint8_t polling) {
    // Fields not set below keep the values of the default device.
    DeviceState s = DefaultDevice(0);
    s.manufacturerId = kManufacturer;
    s.deviceType = identity.deviceType;
    s.universalRevision = kUniversalRevision;
    s.hardwareRevision = firmware[0];
    s.deviceRevision = firmware[1];
    s.softwareRevision = firmware[2];
    s.deviceId = identity.deviceId;
    s.pollingAddress = polling;
    s.tag = identity.tag;
    s.descriptor = "SIM POSITIONER";
    s.message = identity.message;
    s.writeProtected = writeProtected;
    return s;
}

}  // namespace kv::hartsim::table
