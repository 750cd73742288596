#pragma once
// One simulated HART field device (slave): its state, its command table (the universal commands
// of its revision plus any device-specific handlers) and the per-master status flags. It knows
// nothing of frames or lines; LineSimulator addresses it and wraps its replies.
// Not thread-safe: the owning line serialises every call.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <vector>

#include "kv/hartsim/DeviceCommand.h"
#include "kv/hartsim/DeviceState.h"
#include "kv/hartsim/Frame.h"

namespace kv::hartsim {

// Field-device status bits.
constexpr std::uint8_t kStatusMalfunction = 0x80;
constexpr std::uint8_t kStatusConfigChanged = 0x40;
constexpr std::uint8_t kStatusColdStart = 0x20;
constexpr std::uint8_t kStatusMoreStatus = 0x10;
constexpr std::uint8_t kStatusLoopCurrentFixed = 0x08;
constexpr std::uint8_t kStatusLoopCurrentSaturated = 0x04;
constexpr std::uint8_t kStatusNonPvOutOfLimits = 0x02;
constexpr std::uint8_t kStatusPvOutOfLimits = 0x01;

// The analog output as the loop sees it.
struct LoopOutput {
    float current = 4.0F;  // mA
    float percentOfRange = 0.0F;
    bool saturated = false;
    bool fixed = false;
};

class SimDevice {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // Throws std::invalid_argument for a state no device could have (revision outside 5..7,
    // polling address above the revision's limit, device id above 24 bits, an unpackable tag,
    // a burst command other than 1, 2, 3 or 48).
    SimDevice(DeviceState state, TimePoint start);

    const DeviceState& State() const { return m_state; }
    DeviceState& State() { return m_state; }

    // The long address without master and burst bits.
    LongAddress UniqueAddress() const;
    bool MatchesUniqueAddress(const Frame& frame) const;
    bool MatchesTag(std::span<const std::uint8_t> packedTag) const;
    bool MatchesLongTag(std::span<const std::uint8_t> longTag) const;

    // Adds a device-specific command or replaces a universal one.
    void SetCommand(std::uint8_t number, CommandHandler handler);
    // Runs the command (response code 64 when the device has none of that number).
    CommandReply Execute(const CommandRequest& request);
    // A reply that refuses the request without running it (busy, delayed response).
    CommandReply Refuse(std::uint8_t responseCode, const CommandRequest& request);

    // Lets a device model drive dynamic variable `index` (0 PV .. 3 QV) instead of the state's
    // value and behaviour; an empty source gives the variable back to the state. Throws
    // std::out_of_range for an index past QV.
    using VariableSource = std::function<float(TimePoint)>;
    void SetVariableSource(std::size_t index, VariableSource source);
    float VariableValue(std::size_t index, TimePoint now) const;
    LoopOutput Loop(TimePoint now) const;
    // The command 48 bytes for this device's revision.
    std::vector<std::uint8_t> AdditionalStatus(TimePoint now) const;
    // Reports the status byte for one master; the cold-start bit is reported once per master.
    std::uint8_t TakeStatusByte(bool primaryMaster, TimePoint now);

    void MarkConfigChanged();
    // A reset or power cycle: every master sees the cold-start bit once more.
    void Restart();
    void ClearConfigChanged(bool primaryMaster);
    // The master has read the additional status: "more status available" clears until it
    // changes again.
    void AcknowledgeAdditionalStatus(bool primaryMaster, TimePoint now);

private:
    struct MasterFlags {
        bool coldStart = false;
        bool configChanged = false;
        std::vector<std::uint8_t> seenStatus;  // command 48 bytes this master has read
    };
    MasterFlags& Flags(bool primaryMaster) { return m_masters[primaryMaster ? 0 : 1]; }
    bool MoreStatusAvailable(const MasterFlags& flags, TimePoint now) const;

    DeviceState m_state;
    TimePoint m_start;  // origin of the value behaviours
    std::array<MasterFlags, 2> m_masters;
    std::map<std::uint8_t, CommandHandler> m_ownCommands;
    std::array<VariableSource, kDynamicVariableCount> m_variableSources;
};

}  // namespace kv::hartsim
