/*
 * Models one HART field device as a validated DeviceState plus flags kept per master. Execute
 * tries the device's own handlers, then the universal commands for its revision, and completes the
 * reply with a status byte. That byte combines the master's flags with the process value and loop
 * current computed for the request's time, so callers pass the time in and no clock is read here.
 * Replies have side effects: building a status byte uses up the master's cold-start flag.
 */
#include "kv/hartsim/SimDevice.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

#include "kv/hartsim/ByteReader.h"
#include "kv/hartsim/PackedAscii.h"
#include "kv/hartsim/UniversalCommands.h"

namespace kv::hartsim {

namespace {

constexpr std::uint8_t kMaxHardwareRevision = 0x1F;
constexpr std::uint8_t kMaxPhysicalSignaling = 0x07;
constexpr std::size_t kPvIndex = 0;

constexpr float kZeroCurrent = 4.0F;    // mA at 0 % of range
constexpr float kSpanCurrent = 16.0F;   // mA from 0 % to 100 %
constexpr float kLowSaturation = 3.8F;  // mA the output cannot go below
constexpr float kHighSaturation = 20.5F;
constexpr float kFixedCurrent = 4.0F;  // a multidropped device parks its loop here
constexpr std::uint8_t kAnalogChannelPv = 0x01;

void Require(bool ok, const char* what) {
    if (!ok) {
        throw std::invalid_argument(what);
    }
}

void Validate(const DeviceState& s) {
    Require(s.universalRevision >= kLowestUniversalRevision &&
                s.universalRevision <= kHighestUniversalRevision,
            "universal revision must be 5, 6 or 7");
    // The revision is checked first because the polling address limit depends on it.
    const std::uint8_t maxPolling =
        s.universalRevision == kLowestUniversalRevision ? kMaxPollingAddressRev5 : kMaxPollingAddress;
    Require(s.pollingAddress <= maxPolling, "polling address out of range for the revision");
    Require(s.deviceId <= kMaxDeviceId, "device id must fit in 24 bits");
    Require(s.hardwareRevision <= kMaxHardwareRevision, "hardware revision must fit in 5 bits");
    Require(s.physicalSignaling <= kMaxPhysicalSignaling, "physical signaling must fit in 3 bits");
    Require(s.tag.size() <= kTagChars && IsPackable(s.tag), "tag must be 8 packable characters");
    Require(s.descriptor.size() <= kDescriptorChars && IsPackable(s.descriptor),
            "descriptor must be 16 packable characters");
    Require(s.message.size() <= kMessageChars && IsPackable(s.message),
            "message must be 32 packable characters");
    // Without a burst command both burst checks pass, whatever the period is.
    Require(!s.burstCommand || std::ranges::find(kBurstableCommands, *s.burstCommand) !=
                                   kBurstableCommands.end(),
            "burst command must be 1, 2, 3 or 48");
    Require(!s.burstCommand || s.burstPeriod.count() > 0, "burst period must be positive");
}

// Gives the offset to add to a base value. With period 10 s, amplitude 4 and 12.5 s elapsed, the
// phase is 0.25: a ramp gives (2 * 0.25 - 1) * 4 = -2 and a sine gives +4. A ramp climbs from
// -amplitude and drops back each period; a period of zero or less gives no offset instead of a
// division by zero.
float Wave(const ValueBehaviour& b, std::chrono::steady_clock::duration elapsed) {
    if (b.shape == ValueBehaviour::Shape::Constant || b.period.count() <= 0) {
        return 0.0F;
    }
    const double cycles = std::chrono::duration<double>(elapsed) /
                          std::chrono::duration<double>(b.period);
    const double phase = cycles - std::floor(cycles);
    const double unit = b.shape == ValueBehaviour::Shape::Ramp
                            ? 2.0 * phase - 1.0
                            : std::sin(2.0 * std::numbers::pi * phase);
    return static_cast<float>(unit) * b.amplitude;
}

}  // namespace

SimDevice::SimDevice(DeviceState state, TimePoint start) : m_state(std::move(state)), m_start(start) {
    Validate(m_state);
    for (auto& flags : m_masters) {
        flags.coldStart = m_state.coldStart;
    }
}

LongAddress SimDevice::UniqueAddress() const {
    return {static_cast<std::uint8_t>(m_state.manufacturerId & kLongAddressFirstMask),
            m_state.deviceType, static_cast<std::uint8_t>(m_state.deviceId >> 16),
            static_cast<std::uint8_t>(m_state.deviceId >> 8),
            static_cast<std::uint8_t>(m_state.deviceId)};
}

// Only the frame's first byte needs masking, since UniqueAddress has already masked its own. A
// short frame never matches.
bool SimDevice::MatchesUniqueAddress(const Frame& frame) const {
    if (!frame.longAddress) {
        return false;
    }
    const LongAddress own = UniqueAddress();
    return (frame.address[0] & kLongAddressFirstMask) == own[0] &&
           std::equal(own.begin() + 1, own.end(), frame.address.begin() + 1);
}

// Compares in packed form, so the request needs no unpacking; bytes after the tag are ignored. The
// size test guards first(), which is undefined past the end of a span.
bool SimDevice::MatchesTag(std::span<const std::uint8_t> packedTag) const {
    const auto own = PackAscii(m_state.tag, kTagChars);
    return packedTag.size() >= own.size() && std::ranges::equal(own, packedTag.first(own.size()));
}

bool SimDevice::MatchesLongTag(std::span<const std::uint8_t> longTag) const {
    return longTag.size() >= m_state.longTag.size() &&
           std::ranges::equal(m_state.longTag, longTag.first(m_state.longTag.size()));
}

// Replaces an earlier handler for the same number and also takes precedence over a universal
// command with that number.
void SimDevice::SetCommand(std::uint8_t number, CommandHandler handler) {
    m_ownCommands[number] = std::move(handler);
}

CommandReply SimDevice::Execute(const CommandRequest& request) {
    // This result stands when neither table knows the command.
    CommandResult result{kRcNotImplemented, {}};
    try {
        if (const auto own = m_ownCommands.find(request.command); own != m_ownCommands.end()) {
            result = own->second(*this, request);
        } else if (const auto* universal =
                       FindUniversalCommand(request.command, m_state.universalRevision)) {
            result = universal->handler(*this, request);
        }
    } catch (const TooFewDataBytes&) {
        // Handlers can read their data without checking its length first; running short ends here
        // as a normal response code. Other exceptions reach the caller.
        result = {kRcTooFewDataBytes, {}};
    }
    if (!CarriesData(result.responseCode)) {
        result.data.clear();
    }
    // The status byte is taken after the handler has run, so a configuration change or an
    // acknowledgement made by the command already shows in its own reply.
    return {result.responseCode, TakeStatusByte(request.primaryMaster, request.now),
            std::move(result.data)};
}

// A refusal is still a reply with a status byte, so it too uses up the master's cold-start flag.
CommandReply SimDevice::Refuse(std::uint8_t responseCode, const CommandRequest& request) {
    return {responseCode, TakeStatusByte(request.primaryMaster, request.now), {}};
}

void SimDevice::SetVariableSource(std::size_t index, VariableSource source) {
    m_variableSources.at(index) = std::move(source);
}

float SimDevice::VariableValue(std::size_t index, TimePoint now) const {
    const DeviceVariable& v = m_state.variables.at(index);
    // A source replaces both the stored value and its wave.
    if (const auto& source = m_variableSources[index]) {
        return source(now);
    }
    return v.value + Wave(v.behaviour, now - m_start);
}

LoopOutput SimDevice::Loop(TimePoint now) const {
    LoopOutput out;
    const float span = m_state.upperRangeValue - m_state.lowerRangeValue;
    const float fraction =
        span != 0.0F ? (VariableValue(kPvIndex, now) - m_state.lowerRangeValue) / span : 0.0F;
    out.percentOfRange = fraction * 100.0F;
    if (!m_state.loopCurrentEnabled) {
        out.fixed = true;
        out.current = kFixedCurrent;
        return out;
    }
    const float current = kZeroCurrent + kSpanCurrent * fraction;
    out.current = std::clamp(current, kLowSaturation, kHighSaturation);
    // Exact comparison is right here, as clamp returns an in-range value unchanged.
    out.saturated = out.current != current;
    return out;
}

// The push order is the byte order of the reply. The lowest revision sends the device-specific
// bytes alone; later ones add eight more, one of which follows the loop's saturation at the given
// time.
std::vector<std::uint8_t> SimDevice::AdditionalStatus(TimePoint now) const {
    std::vector<std::uint8_t> bytes(m_state.deviceSpecificStatus.begin(),
                                    m_state.deviceSpecificStatus.end());
    if (m_state.universalRevision == kLowestUniversalRevision) {
        return bytes;
    }
    const bool saturated = Loop(now).saturated;
    const auto& standard = m_state.standardizedStatus;
    bytes.push_back(m_state.extendedStatus);
    bytes.push_back(0);  // device operating mode
    bytes.push_back(standard[0]);
    bytes.push_back(standard[1]);
    bytes.push_back(saturated ? kAnalogChannelPv : 0);
    bytes.push_back(standard[2]);
    bytes.push_back(standard[3]);
    // A multidropped device's parked current is reported by the status byte; no loop test is
    // simulated, so no analog channel is ever fixed.
    bytes.push_back(0);
    return bytes;
}

bool SimDevice::MoreStatusAvailable(const MasterFlags& flags, TimePoint now) const {
    // A master that has read nothing yet has, in effect, seen all zeros.
    const auto current = AdditionalStatus(now);
    for (std::size_t i = 0; i < current.size(); ++i) {
        const std::uint8_t seen = i < flags.seenStatus.size() ? flags.seenStatus[i] : 0;
        // Any difference counts, including a bit that has gone back to zero since the master last
        // read it.
        if (current[i] != seen) {
            return true;
        }
    }
    return false;
}

// Call it once per reply: cold start is reported once to each master and then cleared, while the
// configuration flag stays until ClearConfigChanged.
std::uint8_t SimDevice::TakeStatusByte(bool primaryMaster, TimePoint now) {
    MasterFlags& flags = Flags(primaryMaster);
    std::uint8_t status = m_state.extraStatusBits;
    if (flags.configChanged) {
        status |= kStatusConfigChanged;
    }
    if (flags.coldStart) {
        status |= kStatusColdStart;
        flags.coldStart = false;
    }
    if (MoreStatusAvailable(flags, now)) {
        status |= kStatusMoreStatus;
    }
    const LoopOutput loop = Loop(now);
    // Fixed and saturated exclude each other, as a parked loop no longer follows the process
    // value.
    if (loop.fixed) {
        status |= kStatusLoopCurrentFixed;
    } else if (loop.saturated) {
        status |= kStatusLoopCurrentSaturated;
    }
    const float pv = VariableValue(kPvIndex, now);
    if (pv > m_state.upperTransducerLimit || pv < m_state.lowerTransducerLimit) {
        status |= kStatusPvOutOfLimits;
    }
    return status;
}

// Each master gets its own flag to clear, but the counter rises once per change.
void SimDevice::MarkConfigChanged() {
    for (auto& flags : m_masters) {
        flags.configChanged = true;
    }
    ++m_state.configChangeCounter;
}

// Sets the cold-start flags only; waveforms keep running from the original start time and the
// configuration flags stay.
void SimDevice::Restart() {
    for (auto& flags : m_masters) {
        flags.coldStart = true;
    }
}

void SimDevice::ClearConfigChanged(bool primaryMaster) { Flags(primaryMaster).configChanged = false; }

// Keeps what this master has now seen, for MoreStatusAvailable to compare against. The time should
// be the one used for the reply's data, or a change between the two would go unreported.
void SimDevice::AcknowledgeAdditionalStatus(bool primaryMaster, TimePoint now) {
    Flags(primaryMaster).seenStatus = AdditionalStatus(now);
}

}  // namespace kv::hartsim
