// hartsim: HART field devices, or a gateway with devices behind it, on a pseudo-terminal (or a
// serial port) or as a HART-IP server on loopback, until SIGINT or SIGTERM.

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "kv/hartsim/BootLoader.h"
#include "kv/hartsim/CommandLine.h"
#include "kv/hartsim/DescribedDevice.h"
#include "kv/hartsim/FrameLog.h"
#include "kv/hartsim/Gateway.h"
#include "kv/hartsim/HartIpServer.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/MuxLayout.h"
#include "kv/hartsim/SerialSimulator.h"

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitFailure = 1;
// The gateway's delay stands for the wireless hop; an adapter behind it passes at once.
constexpr kv::hartsim::GatewayOptions kAdapterOptions{.responseDelay = std::chrono::milliseconds{0}};

// Standard output is shared by the status lines of main and, with "--log -", the line thread.
std::mutex g_outputMutex;

void PrintLine(std::ostream& out, const std::string& text) {
    std::lock_guard lock(g_outputMutex);
    out << text << '\n' << std::flush;
}

kv::hartsim::FrameLogSink MakeLogSink(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    if (path == "-") {
        return [](const kv::hartsim::FrameLogEntry& e) {
            PrintLine(std::cout, kv::hartsim::FormatLogLine(e));
        };
    }
    auto file = std::make_shared<std::ofstream>(path, std::ios::app);
    if (!*file) {
        throw std::runtime_error("cannot open the log file " + path);
    }
    return [file](const kv::hartsim::FrameLogEntry& e) {
        *file << kv::hartsim::FormatLogLine(e) << '\n' << std::flush;
    };
}

int WaitForStopSignal(const sigset_t& signals) {
    int signal = 0;
    while (sigwait(&signals, &signal) != 0) {
    }
    return signal;
}

using kv::hartsim::DeviceState;
using kv::hartsim::Gateway;
using kv::hartsim::LineSimulator;

std::size_t AddDevice(LineSimulator& line, const DeviceState& state, const std::string& path) {
    if (path.empty()) {
        return line.AddDevice(state);
    }
    const auto description = kv::hartsim::LoadDescription(path);
    const std::size_t index = line.AddDevice(kv::hartsim::DescribedState(description, state));
    kv::hartsim::InstallDescription(line, index, description);
    return index;
}

// The gateway on the line's only device, and the sub-devices behind it; a sub-device that a
// later one names with behind=N becomes an adapter. The result must outlive the line's use.
std::unique_ptr<Gateway> BuildGateway(LineSimulator& line,
                                      const kv::hartsim::SimulatorOptions& options) {
    auto gateway = std::make_unique<Gateway>(
        kv::hartsim::GatewayOptions{.responseDelay = options.gatewayDelay});
    gateway->Install(line, line.AddDevice(options.gatewayDevice));
    std::set<std::size_t> adapters;
    for (const auto& sub : options.subDevices) {
        adapters.insert(sub.behind);
    }
    std::vector<Gateway*> holders{gateway.get()};  // [n]: what sits at sub-device n
    for (std::size_t i = 0; i < options.subDevices.size(); ++i) {
        const auto& sub = options.subDevices[i];
        // Every sub-device some later one sits behind was made an adapter when it came.
        Gateway* parent = holders.at(sub.behind);
        const kv::hartsim::SubDevicePlace place{sub.card, sub.channel};
        DeviceState state = sub.state;
        std::optional<kv::hartsim::DeviceDescription> description;
        if (!sub.descriptionPath.empty()) {
            description = kv::hartsim::LoadDescription(sub.descriptionPath);
            state = kv::hartsim::DescribedState(*description, state);
        }
        const std::size_t index = parent->AddSubDevice(place, state);
        Gateway* adapter = nullptr;
        if (adapters.contains(i + 1)) {
            adapter = &parent->MakeAdapter(place, index, kAdapterOptions);
        }
        if (description) {
            kv::hartsim::InstallDescription(parent->Channel(place), index, *description);
        }
        if (sub.model) {
            kv::hartsim::InstallModel(parent->Channel(place), index, *sub.model);
        }
        holders.push_back(adapter);
    }
    return gateway;
}

std::unique_ptr<Gateway> Configure(LineSimulator& line,
                                   const kv::hartsim::SimulatorOptions& options) {
    std::unique_ptr<Gateway> gateway;
    if (options.gateway) {
        gateway = BuildGateway(line, options);
    }
    for (std::size_t i = 0; i < options.devices.size(); ++i) {
        AddDevice(line, options.devices[i], options.descriptionPaths.at(i));
    }
    for (const auto& model : options.models) {
        kv::hartsim::InstallModel(line, line.AddDevice(model.state), model);
    }
    for (const auto& [kind, rate] : options.faultRates) {
        line.SetFaultRate(kind, rate);
    }
    if (options.secondMasterPeriod.count() > 0) {
        line.SetSecondMaster({options.secondMasterPeriod, 1, 0});
    }
    if (options.bootLoader) {
        const DeviceState& device = options.devices.at(0);
        kv::hartsim::InstallBootLoader(line, 0,
                                       std::make_shared<kv::hartsim::BootLoader>(
                                           kv::hartsim::BootLoaderIdentity{
                                               device.manufacturerId, device.deviceType}));
    }
    line.SetLogSink(MakeLogSink(options.logPath));
    return gateway;
}

// Reports the started server ready and serves until a stop signal; returns the failure that
// stopped it, if any.
// "hartsim: device polling=3 mfr=65 type=CA id=00B201 tag=JVP2XR": what a script needs to start
// a device program for the device as the launcher would.
std::string IdentityLine(const DeviceState& device) {
    constexpr unsigned kIdMask = 0xFFFFFF;
    char text[96];
    std::snprintf(text, sizeof text, "hartsim: device polling=%u mfr=%02X type=%02X id=%06X tag=",
                  unsigned{device.pollingAddress}, unsigned{device.manufacturerId},
                  unsigned{device.deviceType}, device.deviceId & kIdMask);
    return text + device.tag;
}

template <typename Server>
std::string Serve(Server& server, const std::string& ready, const sigset_t& stopSignals,
                  const std::function<std::string()>& failure) {
    PrintLine(std::cout, ready);
    WaitForStopSignal(stopSignals);
    server.Stop();
    return failure();
}

}  // namespace

int main(int argc, char** argv) {
    // Block the stop signals before any thread starts, so every thread inherits the mask and
    // only the sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const auto parsed = kv::hartsim::ParseCommandLine(args);
    if (!parsed.error.empty()) {
        PrintLine(std::cerr, "hartsim: " + parsed.error);
        PrintLine(std::cerr, kv::hartsim::UsageText());
        return kExitUsage;
    }
    if (parsed.options.help) {
        PrintLine(std::cout, kv::hartsim::UsageText());
        return 0;
    }
    const auto& options = parsed.options;
    try {
        std::unique_ptr<Gateway> gateway;        // outlives the line that calls it
        kv::hartsim::Multiplexers multiplexers;  // the same
        // HART-IP carries bare frames, without preambles.
        LineSimulator line({options.hartIpPort ? 0 : options.preambles, options.seed});
        gateway = Configure(line, options);
        multiplexers = kv::hartsim::BuildMultiplexers(line, options.muxes);
        if (options.identities) {
            for (std::size_t i = 0; i < line.DeviceCount(); ++i) {
                PrintLine(std::cout, IdentityLine(line.Snapshot(i)));
            }
        }
        std::string failure;
        std::mutex failureMutex;  // guards failure
        auto onFailure = [&](const std::string& what) {
            {
                std::lock_guard lock(failureMutex);
                failure = what;
            }
            kill(getpid(), SIGTERM);
        };
        auto takeFailure = [&] {
            std::lock_guard lock(failureMutex);
            return failure;
        };
        std::string stopped;
        if (options.hartIpPort) {
            kv::hartsim::HartIpServer server(line, {*options.hartIpPort, {}, onFailure});
            server.Start();
            stopped = Serve(server, "hartsim: HART-IP on 127.0.0.1:" + std::to_string(server.Port()),
                            stopSignals, takeFailure);
        } else {
            kv::hartsim::SerialOptions serialOptions;
            serialOptions.devicePath = options.port;
            serialOptions.pace = options.pace;
            serialOptions.onFailure = onFailure;
            kv::hartsim::SerialSimulator serial(line, serialOptions);
            serial.Start();
            stopped = Serve(serial, "hartsim: listening on " + serial.Path(), stopSignals,
                            takeFailure);
        }
        if (!stopped.empty()) {
            PrintLine(std::cerr, "hartsim: " + stopped);
            return kExitFailure;
        }
    } catch (const std::invalid_argument& e) {
        PrintLine(std::cerr, std::string("hartsim: ") + e.what());
        return kExitUsage;
    } catch (const std::exception& e) {
        PrintLine(std::cerr, std::string("hartsim: ") + e.what());
        return kExitFailure;
    }
    return 0;
}
