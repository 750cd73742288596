#pragma once
// The hartsim program's command line, parsed into plain options (no I/O here, so it is tested
// on its own).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "DeviceModels.h"
#include "kv/hartsim/DeviceState.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/hartsim/MuxLayout.h"

namespace kv::hartsim {

// A device behind the gateway (--subdevice).
struct SubDeviceOptions {
    DeviceState state;
    std::uint8_t card = 0;
    std::uint8_t channel = 1;
    // 0: on the gateway itself; n: behind sub-device n (1-based), which is then an adapter.
    std::size_t behind = 0;
    std::string descriptionPath;  // empty: none
    std::optional<ModelOptions> model;  // model=NAME
};

struct SimulatorOptions {
    // The devices on the line; never empty after a successful parse without --gateway, empty
    // with it.
    std::vector<DeviceState> devices;
    std::vector<std::string> descriptionPaths;  // one per device; empty: not described
    std::vector<ModelOptions> models;           // --model: added after the devices
    std::string port;                  // empty: a new pseudo-terminal
    bool pace = false;
    std::size_t preambles = 5;
    std::vector<std::pair<FaultKind, double>> faultRates;
    std::uint32_t seed = 1;
    std::string logPath;  // "-": standard output; empty: no log
    std::chrono::milliseconds secondMasterPeriod{0};
    std::optional<std::uint16_t> hartIpPort;  // --hartip: serve HART-IP instead of a serial line
    bool gateway = false;                     // the line's device is a gateway
    DeviceState gatewayDevice;
    std::chrono::milliseconds gatewayDelay{500};
    std::vector<SubDeviceOptions> subDevices;
    std::vector<MuxLayout> muxes;  // --mux: the line's devices are these multiplexers
    // --boot-loader: device 0 starts a boot loader (a flash image) on command 129.
    bool bootLoader = false;
    // --identities: each device of the line is listed before the readiness line.
    bool identities = false;
    bool help = false;
};

struct CommandLineResult {
    SimulatorOptions options;
    std::string error;  // empty on success
};

// A whole unsigned number (decimal, or hex with 0x) no larger than max.
std::optional<unsigned long> ParseNumber(std::string_view text, unsigned long max);

// ParseNumber into target; returns the error naming `what`, empty on success.
template <typename T>
std::string SetNumber(T& target, std::string_view value, unsigned long max, const char* what) {
    const auto n = ParseNumber(value, max);
    if (!n) {
        return std::string("invalid ") + what + " \"" + std::string(value) + "\"";
    }
    target = static_cast<T>(*n);
    return {};
}

// Takes the items whose key is one of `keys` out of a KEY=VALUE,... list and hands each to
// take, whose error ends the walk; returns the other items (for ApplyDeviceSettings) and the
// error, empty on success.
using SettingTaker = std::function<std::string(std::string_view key, std::string_view value)>;
std::pair<std::string, std::string> SplitOff(std::string_view spec,
                                             std::initializer_list<std::string_view> keys,
                                             const SettingTaker& take);

// Applies "KEY=VALUE,..." with the keys of --device to a device; returns the error, empty on
// success.
std::string ApplyDeviceSettings(DeviceState& device, std::string_view settings);

// args: the arguments after the program name.
CommandLineResult ParseCommandLine(std::span<const std::string_view> args);
std::string UsageText();

}  // namespace kv::hartsim
