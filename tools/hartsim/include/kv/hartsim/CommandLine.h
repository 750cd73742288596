#pragma once
// The hartsim program's command line, parsed into plain options (no I/O here, so it is tested
// on its own).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kv/hartsim/DeviceState.h"
#include "kv/hartsim/FaultInjector.h"

namespace kv::hartsim {

struct SimulatorOptions {
    std::vector<DeviceState> devices;  // never empty after a successful parse
    std::string port;                  // empty: a new pseudo-terminal
    bool pace = false;
    std::size_t preambles = 5;
    std::vector<std::pair<FaultKind, double>> faultRates;
    std::uint32_t seed = 1;
    std::string logPath;  // "-": standard output; empty: no log
    std::chrono::milliseconds secondMasterPeriod{0};
    bool help = false;
};

struct CommandLineResult {
    SimulatorOptions options;
    std::string error;  // empty on success
};

// args: the arguments after the program name.
CommandLineResult ParseCommandLine(std::span<const std::string_view> args);
std::string UsageText();

}  // namespace kv::hartsim
