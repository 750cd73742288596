// hartsim: HART field devices on a pseudo-terminal (or a serial port) until SIGINT or SIGTERM.

#include <signal.h>
#include <unistd.h>

#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "kv/hartsim/CommandLine.h"
#include "kv/hartsim/FrameLog.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SerialSimulator.h"

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitFailure = 1;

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

void Configure(kv::hartsim::LineSimulator& line, const kv::hartsim::SimulatorOptions& options) {
    for (const auto& device : options.devices) {
        line.AddDevice(device);
    }
    for (const auto& [kind, rate] : options.faultRates) {
        line.SetFaultRate(kind, rate);
    }
    if (options.secondMasterPeriod.count() > 0) {
        line.SetSecondMaster({options.secondMasterPeriod, 1, 0});
    }
    line.SetLogSink(MakeLogSink(options.logPath));
}

int WaitForStopSignal(const sigset_t& signals) {
    int signal = 0;
    while (sigwait(&signals, &signal) != 0) {
    }
    return signal;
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
        kv::hartsim::LineSimulator line({options.preambles, options.seed});
        Configure(line, options);
        std::string failure;
        std::mutex failureMutex;  // guards failure
        kv::hartsim::SerialOptions serialOptions;
        serialOptions.devicePath = options.port;
        serialOptions.pace = options.pace;
        serialOptions.onFailure = [&](const std::string& what) {
            {
                std::lock_guard lock(failureMutex);
                failure = what;
            }
            kill(getpid(), SIGTERM);
        };
        kv::hartsim::SerialSimulator serial(line, serialOptions);
        serial.Start();
        PrintLine(std::cout, "hartsim: listening on " + serial.Path());
        WaitForStopSignal(stopSignals);
        serial.Stop();
        std::lock_guard lock(failureMutex);
        if (!failure.empty()) {
            PrintLine(std::cerr, "hartsim: " + failure);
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
