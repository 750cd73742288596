#pragma once
// A gateway (WirelessHART gateway, HART multiplexer, wireless adapter) as a device model: the
// gateway is a device on some line, and the devices behind it sit on lines of its own, one per
// I/O card and channel. Installed on its device, it answers
//   74  read I/O system capabilities,
//   84  read sub-device identity summary (index 0 is the gateway itself),
//   106 flush delayed responses,
//   77  send a command to a sub-device (card, channel, transmit preamble count, the embedded
//       frame without its checksum; the reply carries card, channel and the sub-device's reply
//       frame, again without checksum),
//   134 the same, wrapped as a serial multiplexer takes it (embedded frames with checksum).
// A command passed to a sub-device takes the gateway responseDelay: the first request gets
// "delayed response initiated" (33), repeats of it "running" (34) until the sub-device's answer
// is due, then the answer. A sub-device that is itself a gateway (an adapter) nests the same way.
//
// Thread-safe. The gateway must outlive the line it is installed on; it owns its sub-device
// lines and adapters. Lock order: the installing line, this gateway, a sub-device line.

#include <chrono>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "kv/hartsim/DeviceCommand.h"
#include "kv/hartsim/DeviceState.h"

namespace kv::hartsim {

class LineSimulator;
class SimDevice;

constexpr std::uint8_t kCmdReadIoSystemCapabilities = 74;
constexpr std::uint8_t kCmdSendToSubDevice = 77;
constexpr std::uint8_t kCmdReadSubDeviceIdentity = 84;
constexpr std::uint8_t kCmdFlushDelayedResponses = 106;
constexpr std::uint8_t kCmdWrappedPassThrough = 134;

// Response codes of the pass-through commands.
constexpr std::uint8_t kRcInvalidIoCard = 21;
constexpr std::uint8_t kRcInvalidChannel = 22;
constexpr std::uint8_t kRcSubDeviceReplyTooLong = 23;
constexpr std::uint8_t kRcDelayedDead = 35;  // the sub-device never answered

// A wireless sub-device answers after seconds, not milliseconds.
constexpr auto kDefaultGatewayDelay = std::chrono::milliseconds{500};
// An answer nobody comes back for is dropped this long after it was due.
constexpr auto kDelayedResponseLifetime = std::chrono::seconds{60};

struct SubDevicePlace {
    std::uint8_t card = 0;
    std::uint8_t channel = 1;
    auto operator<=>(const SubDevicePlace&) const = default;
};

struct GatewayOptions {
    std::chrono::milliseconds responseDelay = kDefaultGatewayDelay;  // 0: answers at once
    std::uint8_t cards = 1;                                          // cards 0 .. cards-1
    std::uint8_t channelsPerCard = 250;  // channels 0 .. channelsPerCard-1
    std::uint8_t subDevicesPerChannel = 16;
    std::uint8_t maxDelayedResponses = 8;  // more pending at once are refused as busy
    bool primaryMaster = true;             // the gateway's master role on its channels
    std::uint8_t retryCount = 3;
};

class Gateway {
public:
    explicit Gateway(GatewayOptions options = {});
    ~Gateway();
    Gateway(const Gateway&) = delete;
    Gateway& operator=(const Gateway&) = delete;

    // Gives device `device` of `line` the gateway commands.
    void Install(LineSimulator& line, std::size_t device);

    // Puts a device behind the gateway and returns its index on the channel's line. Throws
    // std::invalid_argument for a place outside the gateway's cards and channels, a full
    // channel, or what LineSimulator::AddDevice refuses.
    std::size_t AddSubDevice(SubDevicePlace place, const DeviceState& state);
    // Makes sub-device `index` of a channel a gateway itself (an adapter) and returns it, for
    // its own sub-devices. Throws std::out_of_range for a sub-device the gateway lacks.
    Gateway& MakeAdapter(SubDevicePlace place, std::size_t index, GatewayOptions options = {});
    // AddSubDevice and MakeAdapter in one.
    Gateway& AddAdapter(SubDevicePlace place, const DeviceState& state,
                        GatewayOptions options = {});
    // The line of a channel that has sub-devices (to edit them or script their faults).
    // Throws std::out_of_range for an empty channel.
    LineSimulator& Channel(SubDevicePlace place);
    std::size_t SubDeviceCount() const;
    std::size_t PendingResponses() const;
    // Command 74's answer (an adapter that keeps its own master mode puts it in).
    CommandResult Capabilities() const;
    // Command 134's answer (a multiplexer that refuses some requests itself passes the others
    // on here).
    CommandResult PassWrapped(const CommandRequest& request);

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct SubDevice {
        SubDevicePlace place;
        std::size_t index = 0;  // on the channel's line
    };
    struct Pending;
    enum class Form { Command77, Command134 };

    CommandResult Identity(const SimDevice& gateway, const CommandRequest& request) const;
    CommandResult Flush();
    CommandResult Pass(const CommandRequest& request, Form form);
    CommandResult Run(SubDevicePlace place, std::vector<std::uint8_t> frame, Form form);
    bool ValidPlace(SubDevicePlace place) const;

    const GatewayOptions m_options;
    mutable std::mutex m_mutex;  // guards every member below
    // Declared before the lines, so destroyed after them: the adapters' devices call them.
    std::vector<std::unique_ptr<Gateway>> m_adapters;
    std::map<SubDevicePlace, std::unique_ptr<LineSimulator>> m_channels;
    std::vector<SubDevice> m_subDevices;  // in the order they were added: the 84 index - 1
    std::vector<Pending> m_pending;
};

}  // namespace kv::hartsim
