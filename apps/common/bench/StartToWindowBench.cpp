// Start to first window: each program of the suite (and the launcher) started as a process on a
// private X display (Xvfb), timed from its start until the display maps its first top-level
// window, beside a minimal Qt 6 Widgets program with six tabs (bench_six_tabs) in the same
// iteration. The device programs are started with the launcher's command line for a modem on
// COM7, which a simulated device on a pseudo-terminal answers; each process is ended once its
// window shows.
//
// Reported: the program's time per start (manual time), reference_s (the six-tab program's) and
// ratio (program over reference, per iteration).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ScratchEnvironment.h"
#include "kv/hartsim/DeviceState.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SerialSimulator.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSimPort = 7;
constexpr char kDeviceCommandLine[] = "-p000701200P";
// Only a program that never shows a window waits this long.
constexpr int kWindowLimitMs = 30000;

std::filesystem::path BinFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

// Starts `argv` with the process's environment; the child's pid.
pid_t Spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    return pid;
}

void End(pid_t pid) {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// A private X server and a connection that hears every top-level window it maps.
class PrivateDisplay {
public:
    PrivateDisplay() {
        int fds[2];
        if (::pipe(fds) != 0) {
            throw std::runtime_error("pipe failed");
        }
        m_server = Spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                          "1280x1024x24", "-nolisten", "tcp"});
        ::close(fds[1]);
        std::string number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        ::close(fds[0]);
        if (number.empty()) {
            End(m_server);
            throw std::runtime_error("Xvfb did not start");
        }
        m_name = ":" + number;
        m_connection = xcb_connect(m_name.c_str(), nullptr);
        if (xcb_connection_has_error(m_connection) != 0) {
            throw std::runtime_error("cannot connect to " + m_name);
        }
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    ~PrivateDisplay() {
        xcb_disconnect(m_connection);
        End(m_server);
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    const std::string& Name() const { return m_name; }

    void ForgetEvents() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            std::free(event);
        }
    }

    // Waits until a top-level window is mapped; false when none is within the limit.
    bool AwaitMappedWindow() {
        const auto end = Clock::now() + std::chrono::milliseconds{kWindowLimitMs};
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
                std::free(event);
                if (mapped) {
                    return true;
                }
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            if (left.count() <= 0) {
                return false;
            }
            pollfd watched{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            (void)::poll(&watched, 1, static_cast<int>(left.count()));
        }
    }

private:
    pid_t m_server = -1;
    std::string m_name;
    xcb_connection_t* m_connection = nullptr;
};

// What the started programs find: the display, the scratch settings with COM7 mapped to the
// simulated device's pseudo-terminal.
struct Surroundings {
    Surroundings() {
        ::setenv("DISPLAY", display.Name().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        line.AddDevice(kv::hartsim::DefaultDevice(0));
        serial = std::make_unique<kv::hartsim::SerialSimulator>(line,
                                                                kv::hartsim::SerialOptions{});
        serial->Start();
        if (!scratch.MapPort(kSimPort, serial->Path())) {
            throw std::runtime_error("cannot map COM7");
        }
    }

    PrivateDisplay display;
    kv::hartio::test::ScratchEnvironment scratch;
    kv::hartsim::LineSimulator line;
    std::unique_ptr<kv::hartsim::SerialSimulator> serial;
};

Surroundings& World() {
    static Surroundings world;
    return world;
}

// Seconds from the start of `args` until its first window shows; negative when none does.
double TimeToWindow(const std::vector<std::string>& args) {
    PrivateDisplay& display = World().display;
    display.ForgetEvents();
    const auto start = Clock::now();
    const pid_t pid = Spawn(args);
    const bool shown = display.AwaitMappedWindow();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    End(pid);
    return shown ? seconds : -1.0;
}

void StartToFirstWindow(benchmark::State& state, const char* program, bool device) {
    const std::string bin = BinFolder().string();
    std::vector<std::string> args{bin + "/" + program};
    if (device) {
        args.emplace_back(kDeviceCommandLine);
    }
    const std::vector<std::string> reference{bin + "/bench_six_tabs"};
    double referenceTotal = 0.0;
    double ratioTotal = 0.0;
    for (auto _ : state) {
        const double base = TimeToWindow(reference);
        const double seconds = TimeToWindow(args);
        if (base <= 0.0 || seconds <= 0.0) {
            state.SkipWithError("no window showed");
            return;
        }
        state.SetIterationTime(seconds);
        referenceTotal += base;
        ratioTotal += seconds / base;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["reference_s"] = referenceTotal / n;
    state.counters["ratio"] = ratioTotal / n;
}

void Register() {
    struct Program {
        const char* name;
        bool device;
    };
    const Program programs[] = {{"orlent", false},         {"orlent-pallas", true},
                                {"orlent-jvp4000", true},  {"orlent-38900", true},
                                {"orlent-jvp2xr", true},   {"orlent-jvp2", true},
                                {"orlent-jvp", true},      {"orlent-glmx", true}};
    for (const Program& p : programs) {
        benchmark::RegisterBenchmark(
            (std::string("StartToFirstWindow/") + p.name).c_str(),
            [p](benchmark::State& state) { StartToFirstWindow(state, p.name, p.device); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Register();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
