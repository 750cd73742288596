#pragma once
// What a command handler of a simulated device gets and gives. Universal commands and
// device-specific commands share this shape, so a device model adds its own commands as data
// (number + handler) without touching the line code.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace kv::hartsim {

class SimDevice;

// Response codes the simulated devices use.
constexpr std::uint8_t kRcSuccess = 0;
constexpr std::uint8_t kRcInvalidSelection = 2;
constexpr std::uint8_t kRcParameterTooLarge = 3;
constexpr std::uint8_t kRcParameterTooSmall = 4;
constexpr std::uint8_t kRcTooFewDataBytes = 5;
constexpr std::uint8_t kRcWriteProtected = 7;
constexpr std::uint8_t kRcConfigCounterMismatch = 9;
constexpr std::uint8_t kRcInvalidModeSelection = 12;
constexpr std::uint8_t kRcStatusBytesMismatch = 14;  // a warning
constexpr std::uint8_t kRcBusy = 32;
constexpr std::uint8_t kRcDelayedInitiated = 33;
constexpr std::uint8_t kRcDelayedRunning = 34;
constexpr std::uint8_t kRcNotImplemented = 64;

// Success and warnings carry the command's data; every other code comes without it.
bool CarriesData(std::uint8_t responseCode);

struct CommandRequest {
    std::uint8_t command = 0;
    std::span<const std::uint8_t> data;
    bool primaryMaster = true;
    std::chrono::steady_clock::time_point now{};  // the devices' clock (DeviceClock())
    std::size_t replyPreambles = 5;               // preambles the line puts before replies
};

// A handler's outcome. Read request fields through ByteReader: a short request then becomes
// response code 5 by itself.
struct CommandResult {
    std::uint8_t responseCode = kRcSuccess;
    std::vector<std::uint8_t> data;
};

// The finished reply of a device: response code, field-device status byte, data.
struct CommandReply {
    std::uint8_t responseCode = kRcSuccess;
    std::uint8_t status = 0;
    std::vector<std::uint8_t> data;
};

using CommandHandler = std::function<CommandResult(SimDevice&, const CommandRequest&)>;

}  // namespace kv::hartsim
