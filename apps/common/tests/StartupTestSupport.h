#pragma once
// For the start-up tests of the programs: a command line as the program's arguments, the program's
// start-up with a sheet of the test's choice (against the recording server or the real one), the
// texts of the boxes shown, the recording server's calls by name, and the fixtures that hold the
// scratch folders, the settings file and, against the simulator, the line on a pseudo-terminal.

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "RecordingHartServer.h"
#include "ScratchEnvironment.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/hartsim/FrameLog.h"
#include "kv/hartsim/LineGatedClock.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SerialSimulator.h"
#include "kv/platform/GatedTimeSource.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "kv/platform/ScopedClockRate.h"
#include "kv/platform/TestClocks.h"
#include "settings/ProductSettings.h"

namespace kv::appkit::test {

// `program` followed by the blank-separated words of `line`.
inline std::vector<std::string> StartupArgs(const char* program, const std::string& line) {
    std::vector<std::string> args{program};
    std::string word;
    for (const char c : line + " ") {
        if (c != ' ') {
            word += c;
        } else if (!word.empty()) {
            args.push_back(word);
            word.clear();
        }
    }
    return args;
}

// The lists of expected calls one after the other.
inline std::vector<std::string> JoinedCalls(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

inline std::vector<std::string> ShownBoxTexts(const kv::platform::ScriptedNotifier& notifier) {
    std::vector<std::string> texts;
    for (const auto& box : notifier.Boxes()) {
        texts.push_back(box.text);
    }
    return texts;
}

// The recorded calls whose text starts with `prefix`.
inline std::vector<std::string> RecordedCallsOf(
    const kv::launcher::test::RecordingHartServer& server, const std::string& prefix) {
    std::vector<std::string> calls;
    for (const std::string& call : server.CallTexts()) {
        if (call.rfind(prefix, 0) == 0) {
            calls.push_back(call);
        }
    }
    return calls;
}

// The recorded call names in order, without the parameter bindings.
inline std::vector<std::string> RecordedCallNames(
    const kv::launcher::test::RecordingHartServer& server) {
    std::vector<std::string> names;
    for (const std::string& call : server.CallTexts()) {
        names.push_back(call.substr(0, call.find('(')));
    }
    return names;
}

// The parameter names bound right after the first call of `call`: a method name, or a call's
// whole text with its arguments.
inline std::vector<std::string> BindingsAfterCall(
    const kv::launcher::test::RecordingHartServer& server, const std::string& call) {
    const auto& calls = server.Calls();
    std::size_t i = 0;
    while (i < calls.size() && calls[i].name != call && calls[i].Text() != call) {
        ++i;
    }
    std::vector<std::string> names;
    for (++i; i < calls.size() && calls[i].name == "SetParamAddress"; ++i) {
        names.push_back(calls[i].args[0]);
    }
    return names;
}

// A program's start-up whose sheet is the test's function; it counts the sheets it ran.
// `aroundSheet` (may be empty) runs the sheet, given as `run`, where the fixture needs a set-up
// that ends with the sheet, before the program shuts down.
template <class Startup>
class SheetStartup : public Startup {
public:
    std::function<void()> sheet;
    std::function<void(const std::function<void()>& run)> aroundSheet;
    int sheets = 0;

protected:
    void RunSheet() override {
        ++sheets;
        const auto run = [this] {
            if (sheet) {
                sheet();
            }
        };
        if (aroundSheet) {
            aroundSheet(run);
        } else {
            run();
        }
    }
};

// Lets `startup`'s program shut down at the clock's rate its sheet began with, whatever rate the
// sheet left: a test may run the clock faster through a gone line's time-outs, and the program's
// shut-down waits for the server's thread on this clock and ends the process when the thread is
// late; at a sped-up rate a loaded machine's scheduling alone would be late. Every fixture that
// runs a program's sheet on a clock whose rate its tests change sets this up once.
template <class Startup, class RatedClock>
void ShutDownAtTheSheetsRate(SheetStartup<Startup>& startup, RatedClock& clock) {
    startup.aroundSheet = [&clock](const std::function<void()>& run) {
        const kv::platform::ScopedClockRate sheetsRate{clock};
        run();
    };
}

// The same against the recording server, whose creation can fail.
template <class Startup>
class RecordingStartup : public SheetStartup<Startup> {
public:
    kv::launcher::test::RecordingHartServer* server = nullptr;
    bool createFails = false;
    int servers = 0;

protected:
    KvComPtr<IKVHartIO> CreateServer() override {
        ++servers;
        return createFails ? KvComPtr<IKVHartIO>() : KvComPtr<IKVHartIO>(server);
    }
};

// The surroundings of a start-up test: scratch folders with the settings file's folder, and the
// boxes shown. `Base` is ::testing::Test or a ::testing::TestWithParam.
template <class Base = ::testing::Test>
class StartupTestBase : public Base {
protected:
    StartupTestBase() {
        std::filesystem::create_directories(kv::devframework::DefaultSettingsPath().parent_path());
    }

    std::vector<std::string> BoxTexts() const { return ShownBoxTexts(m_notifier); }

    // For the tests that start the program several times in one process.
    void AllowMultipleInstances() {
        WriteSetting("Multiple Instance", "MultipleInstanceAllowed", "1");
    }

    void WriteSetting(const char* section, const char* key, const char* value) {
        ASSERT_TRUE(kv::platform::WritePrivateProfileString(
            section, key, value, kv::devframework::DefaultSettingsPath()));
    }

    std::string ReadSetting(const char* section, const char* key) const {
        return kv::platform::GetPrivateProfileString(section, key, "<none>",
                                                     kv::devframework::DefaultSettingsPath());
    }

    kv::hartio::test::ScratchEnvironment m_scratch;
    kv::platform::ScriptedNotifier m_notifier;
};

// `TestStartup` (a RecordingStartup) run as `program` against the recording server.
template <class TestStartup>
class RecordingStartupTest : public StartupTestBase<> {
protected:
    explicit RecordingStartupTest(const char* program) : m_program(program) {
        m_startup.server = m_recording.Get();
    }

    int Run(const std::string& commandLine) {
        return m_startup.Run(StartupArgs(m_program, commandLine));
    }

    std::vector<std::string> CallNames() const { return RecordedCallNames(*m_recording); }

    // The calls of the recording server whose text starts with `prefix`.
    std::vector<std::string> CallsOf(const std::string& prefix) const {
        return RecordedCallsOf(*m_recording, prefix);
    }

    bool HasCall(const std::string& text) const {
        for (const std::string& call : m_recording->CallTexts()) {
            if (call == text) {
                return true;
            }
        }
        return false;
    }

    std::vector<std::string> BindingsAfter(const std::string& call) const {
        return BindingsAfterCall(*m_recording, call);
    }

    const char* m_program;
    KvComPtr<kv::launcher::test::RecordingHartServer> m_recording =
        KvComPtr<kv::launcher::test::RecordingHartServer>::Adopt(
            new kv::launcher::test::RecordingHartServer());
    TestStartup m_startup;
};

// The port the simulation tests' command lines name ("-p0007...").
constexpr int kSimPort = 7;
// The server's waits run this much faster than real time: a slave time-out of one second still
// leaves 200 ms of real time for a reply on a loaded machine.
constexpr double kSimSpeedUp = 5.0;

// `TestStartup` (a SheetStartup) with the real server against the simulated devices of `m_line`,
// on a fast clock that the line gates (it stands while the line owes the server something).
// `Base` is ::testing::Test or a ::testing::TestWithParam.
template <class TestStartup, class Base = ::testing::Test>
class StartupLineTest : public StartupTestBase<Base> {
protected:
    // The program shuts down at the rate its sheet began with (a program's own sheet, in the
    // tours, keeps the rate).
    StartupLineTest() {
        if constexpr (requires { m_startup.aroundSheet; }) {
            ShutDownAtTheSheetsRate(m_startup, m_clock);
        }
    }

    // The clock's gate goes before the line it looks at.
    ~StartupLineTest() override {
        m_clock.SetGate({});
        StopLine();
    }

    // Serves the line, with its devices added, on a fresh pseudo-terminal that kSimPort opens.
    void ServeLine() {
        m_clock.SetGate({});
        m_serial =
            std::make_unique<kv::hartsim::SerialSimulator>(m_line, kv::hartsim::SerialOptions{});
        m_serial->Start();
        ASSERT_TRUE(this->m_scratch.MapPort(kSimPort, m_serial->Path()));
        kv::hartsim::GateClockOnLine(m_clock, *m_serial);
    }

    // A fixture whose line calls back into its own members stops the line in its own destructor,
    // before those members go.
    void StopLine() {
        if (m_serial) {
            m_serial->Stop();
        }
    }

    // The two ways a line is lost, and its return. Silent: the port stays, nothing answers.
    // Pulled: the simulator's end closes and the port's path is gone, as a USB modem pulled out.
    // Back: the simulator answers again on the same port (kSimPort names its new path when it
    // was pulled).
    enum class LineLossKind { Silent, Pulled };
    void LoseLine(LineLossKind kind) {
        if (kind == LineLossKind::Silent) {
            m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 1.0);
        } else {
            m_serial->Stop();
        }
    }
    void RestoreLine(LineLossKind kind) {
        if (kind == LineLossKind::Silent) {
            m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 0.0);
        } else {
            m_serial->Start();
            ASSERT_TRUE(this->m_scratch.MapPort(kSimPort, m_serial->Path()));
        }
    }

    // Keeps every request the line's devices receive, with its platform time, in arrival order
    // (the line's log sink; set before ServeLine).
    void RecordRequests() {
        m_line.SetLogSink([this](const kv::hartsim::FrameLogEntry& entry) {
            if (entry.direction != kv::hartsim::Direction::Received) {
                return;
            }
            std::function<void(std::size_t)> hook;
            std::size_t seen = 0;
            {
                const std::lock_guard guard(m_requestsMutex);
                m_requests.push_back(entry);
                seen = m_requests.size();
                hook = m_requestHook;
            }
            if (hook) {
                hook(seen);
            }
        });
    }
    // Called on the line's thread with the number of requests recorded since the last clear,
    // before the device answers the last of them (nullptr: none). The line cannot be stopped
    // from inside the hook.
    void SetRequestHook(std::function<void(std::size_t)> hook) {
        const std::lock_guard guard(m_requestsMutex);
        m_requestHook = std::move(hook);
    }
    std::vector<kv::hartsim::FrameLogEntry> RecordedRequests() {
        const std::lock_guard guard(m_requestsMutex);
        return m_requests;
    }
    void ClearRequests() {
        const std::lock_guard guard(m_requestsMutex);
        m_requests.clear();
    }
    // Waits, for at most `limit` of real time, until `heard` finds what it looks for in the
    // requests the line's devices heard: the server may be done with a request (its tries over)
    // while a loaded machine's line thread has not read it yet. False when it never does.
    bool AwaitWire(const std::function<bool()>& heard,
                   std::chrono::milliseconds limit = std::chrono::seconds{10}) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!heard()) {
            if (std::chrono::steady_clock::now() >= end) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds{1});
        }
        return true;
    }

    kv::platform::GatedTimeSource m_clock{kSimSpeedUp, kv::hartsim::kLineStopLimit};
    kv::platform::ScopedTimeSource m_clockInForce{m_clock};
    kv::hartsim::LineSimulator m_line;
    std::unique_ptr<kv::hartsim::SerialSimulator> m_serial;
    TestStartup m_startup;

private:
    std::mutex m_requestsMutex;  // guards m_requests and m_requestHook
    std::vector<kv::hartsim::FrameLogEntry> m_requests;
    std::function<void(std::size_t)> m_requestHook;
};

// The same, one test for each `Param`.
template <class TestStartup, class Param>
using StartupSimTest = StartupLineTest<TestStartup, ::testing::TestWithParam<Param>>;

}  // namespace kv::appkit::test
