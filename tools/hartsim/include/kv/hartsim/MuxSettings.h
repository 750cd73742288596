#pragma once
// The settings a HART multiplexer keeps for its own work on the instruments' loops (master mode,
// retries, preambles, scanning, search method), and its write commands as data: the multiplexer
// families number these commands differently but check and store the values alike.
// Plain values; the owning multiplexer model guards them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "kv/hartsim/DeviceCommand.h"

namespace kv::hartsim {

// What a multiplexer answers to "read protocol".
constexpr std::uint8_t kCmdReadMuxProtocol = 246;
constexpr std::uint8_t kMuxProtocolCornerstone = 0;
constexpr std::uint8_t kMuxProtocolAms = 1;

enum class MuxSetting : std::uint8_t {
    MasterMode,      // 0 secondary, 1 primary master on the instruments' loops
    RetryCount,      // tries per instrument request
    BusyRetryCount,  // tries while an instrument answers busy
    PreambleCount,   // preambles the multiplexer sends to its instruments, 2..20
    ScanOperation,   // 0 background scanning off, 1 on
    ScanCommand,     // the command the scanning polls with: 1, 2 or 3
    SearchMethod,    // 0 polling address 0 only, 1 one device, 2 multidrop
};

struct MuxSettings {
    std::uint8_t masterMode = 1;
    std::uint8_t retryCount = 3;
    std::uint8_t busyRetryCount = 3;
    std::uint8_t preambleCount = 5;
    std::uint8_t scanOperation = 0;
    std::uint8_t scanCommand = 1;
    std::uint8_t searchMethod = 0;
    std::uint16_t scanAgeTime = 60;  // seconds a scanned value stays fresh; read only

    std::uint8_t Get(MuxSetting setting) const;
    void Set(MuxSetting setting, std::uint8_t value);
};

// One write command: the settings its request carries, in order. With echo the reply repeats
// them; otherwise it carries no data.
struct SettingWrite {
    std::uint8_t command = 0;
    std::array<MuxSetting, 2> fields{};
    std::size_t count = 1;
    bool echo = false;
};

// The answer to "read protocol": the protocol, or "not implemented" from a unit too old to have
// the command.
CommandResult ReadProtocol(std::optional<std::uint8_t> protocol);

// Response code for a value the setting cannot take: 0 when it can.
std::uint8_t CheckSetting(MuxSetting setting, std::uint8_t value);

// Reads the request's values (response code 5 when too few came), checks all of them and only
// then stores them, so a refused request changes nothing.
CommandResult WriteSettings(MuxSettings& settings, const SettingWrite& write,
                            std::span<const std::uint8_t> request);

}  // namespace kv::hartsim
