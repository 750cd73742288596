// Orlent JVP's busy probe on the simulated JVP through the real HART I/O server (pseudo-terminal,
// fast clock). While the model finds its stops (12 s), probes in a row meet a noisy line: every
// try answered too late for the server, from another device's address, busy, or refused as a
// busy multiplexer refuses when the program is on no multiplexer. The run waits or counts the
// probes lost, six lost in a row end it, and the completion runs once, after the model's
// procedure ended. Also when the probe is sent: never in the tick of a task that ended at once,
// so a run that only writes the tag leaves the device in its mode.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Jvp1SetupRunFixture.h"
#include "cmdline/LaunchParameters.h"
#include "hart/TableCommand.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/Clock.h"
#include "setup/SetupRunner.h"
#include "status/LampColors.h"

namespace kv::jvp::test {
namespace setup_probe_test {

using kv::appkit::ProcedureRequest;
using kv::hartsim::Fault;
using kv::hartsim::FaultKind;
using Poll = kv::appkit::SetupTaskSet::Poll;

constexpr std::uint8_t kManualMode = 4;
constexpr int kFindStopsCommand = 180;
constexpr int kReadStatusCommand = 136;
// How long the model takes to find its stops.
constexpr std::chrono::seconds kFindStopsTime{12};
// The server's wait for each try: the Monitor line's "STO" of 5000 (100 µs steps).
constexpr std::chrono::milliseconds kTryTime{500};
// A late reply lands this long after the server gave up its last try, well before the next
// probe (5 s after this one started).
constexpr std::chrono::milliseconds kLateAfterTries{1000};
// The model takes a mode command this long after it answered.
constexpr std::chrono::milliseconds kModeChangeTime{1500};
// The probe commands: Manual, Calibrate, Diagnostic.
constexpr int kProbeCommands[] = {135, 151, 152};

// What the spoiled probes meet.
enum class Spoil { None, Fault, BusyMultiplexer };

struct ProbeCase {
    const char* name;
    Spoil spoil;
    FaultKind fault;  // on every try of a spoiled probe (Spoil::Fault)
    // The probes spoiled in a row, from the second on (the first comes in find stops' start
    // tick, 5 s before the second; the fourth, 15 s after the start, finds the model done).
    int spoiled;
    Poll verdict;  // of each spoiled probe
    bool lost;     // the run ends "Lost Communications - all canceled"
};

const ProbeCase kProbeCases[] = {
    {"instant", Spoil::None, FaultKind::None, 0, Poll::Idle, false},
    {"late", Spoil::Fault, FaultKind::Late, 3, Poll::Lost, false},
    {"six_late", Spoil::Fault, FaultKind::Late, 6, Poll::Lost, true},
    {"wrong_address", Spoil::Fault, FaultKind::WrongAddress, 3, Poll::Lost, false},
    {"busy", Spoil::Fault, FaultKind::Busy, 3, Poll::Busy, false},
    {"six_multiplexer_busy_off_a_multiplexer", Spoil::BusyMultiplexer, FaultKind::None, 6,
     Poll::Lost, true},
};

class Jvp1SetupRunProbeTest : public Jvp1SetupRunLine {
protected:
    Jvp1SetupRunProbeTest() { m_clock.SetFactor(kv::appkit::test::kSimSpeedUp); }

    static kv::hartsim::JvpOptions InMode(std::uint8_t mode) {
        kv::hartsim::JvpOptions options;
        options.mode = mode;
        return options;
    }
    static int Tries() {
        int tries = 0;
        EXPECT_EQ(kv::appkit::RequireServer().GetRetryCount(&tries), S_OK);
        return tries;
    }
    // The probe commands among the requests the device saw from `from` on, every try counted.
    int ProbesSeen(std::size_t from) {
        const std::vector<int> seen = Commands(false);
        return static_cast<int>(std::count_if(
            seen.begin() + static_cast<std::ptrdiff_t>(std::min(from, seen.size())), seen.end(),
            [](int command) {
                return std::find(std::begin(kProbeCommands), std::end(kProbeCommands), command) !=
                       std::end(kProbeCommands);
            }));
    }
};

// ---- the probe's outcomes while a procedure runs ---------------------------------------------

class Jvp1ProbeOutcomeTest : public Jvp1SetupRunProbeTest,
                             public ::testing::WithParamInterface<ProbeCase> {
protected:
    // The program's probe `poll`, spoiled as the case says while `spoiled`.
    Poll Probe(const std::function<Poll()>& poll, bool spoiled) {
        const ProbeCase& c = GetParam();
        if (!spoiled) {
            return poll();
        }
        if (c.spoil == Spoil::BusyMultiplexer) {
            // The server reports a refused request as -8 on a multiplexer, and a busy
            // WirelessHART gateway's the same way; on the gateway's connection the program is on
            // no multiplexer. The MTL multiplexer refuses here, the program is on the gateway.
            auto& state = Jvp1().frameworkGlobals.ConnectionState;
            const auto before = state;
            state = kv::devframework::ConnWirelessGateway;
            m_mux->SetBusy(true);
            const Poll verdict = poll();
            m_mux->SetBusy(false);
            state = before;
            return verdict;
        }
        const int tries = Tries();
        const auto late = tries * kTryTime + kLateAfterTries;
        m_line.ScriptFaults(
            0, std::vector<Fault>(static_cast<std::size_t>(tries), Fault{c.fault, 0, 0, late}));
        const std::size_t before = Commands(false).size();
        const Poll verdict = poll();
        EXPECT_EQ(ProbesSeen(before), tries) << "every try of the probe met the fault";
        return verdict;
    }
};

// The tasks' own sends are watched: the completion of find stops is its 136 after 180. It must
// come once, after the model's 12 s and after the last spoiled probe (a spoiled probe taken for
// the end would run it sooner).
TEST_P(Jvp1ProbeOutcomeTest, TheRunWaitsOrCountsTheProbeLostAndCompletesOnceAfterTheDevice) {
    const ProbeCase& c = GetParam();
    const auto body = [&](RunnerMonitorHooks& monitor, Jvp1MonitorModel&) {
        Jvp1LineRun run;
        std::optional<kv::platform::TimePoint> started;
        std::vector<kv::platform::TimePoint> completions;
        run.beforeSend = [&](int command) {
            const kv::platform::TimePoint now = kv::platform::Clock().Now();
            if (command == kFindStopsCommand) {
                started = now;
            } else if (command == kReadStatusCommand && started) {
                completions.push_back(now);
            }
        };
        int probes = 0;
        std::vector<Poll> verdicts;  // of the spoiled probes
        kv::platform::TimePoint lastSpoiled{};
        run.adjustHooks = [&](kv::appkit::ProcedureHooks& hooks) {
            hooks.pollDevice = [&, program = hooks.pollDevice] {
                const int probe = probes++;
                const bool spoiled = probe >= 1 && probe <= c.spoiled;
                const Poll verdict = Probe(program, spoiled);
                if (spoiled) {
                    verdicts.push_back(verdict);
                    lastSpoiled = kv::platform::Clock().Now();
                }
                return verdict;
            };
        };
        ProcedureRequest request;
        request.findStops = true;
        EXPECT_EQ(run.Run(monitor, request), c.lost ? IDCANCEL : IDOK);

        EXPECT_EQ(verdicts, std::vector<Poll>(static_cast<std::size_t>(c.spoiled), c.verdict));
        const std::uint32_t colour = c.lost ? kv::appkit::kLampRed : kv::appkit::kLampGreen;
        EXPECT_EQ(run.FirstRowTexts(),
                  (std::vector<std::string>{
                      kv::appkit::kTaskRunning,
                      c.lost ? kv::appkit::kTaskCanceled : kv::appkit::kTaskFinished}));
        EXPECT_EQ(run.rows.at(0).colour, colour);
        EXPECT_EQ(run.rows.at(1).status, c.lost ? kv::appkit::kLostCommunications : run.texts.done);
        EXPECT_EQ(run.rows.at(1).colour, colour);
        ASSERT_TRUE(started.has_value());
        if (c.lost) {
            EXPECT_TRUE(completions.empty());
            return;
        }
        ASSERT_EQ(completions.size(), 1U) << "the completion runs once";
        EXPECT_GE(completions[0] - *started, kFindStopsTime) << "after the model's procedure";
        if (c.spoiled > 0) {
            EXPECT_GT(completions[0], lastSpoiled) << "after the spoiled probes";
        }
        EXPECT_TRUE(run.calls.empty()) << "no error dialog";
        EXPECT_EQ(monitor.calls.back(), "manual") << "back to the starting mode";
    };
    if (c.spoil == Spoil::BusyMultiplexer) {
        WithMonitorOverMux(InMode(kManualMode), body);
    } else {
        WithMonitor(InMode(kManualMode), body);
    }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, Jvp1ProbeOutcomeTest, ::testing::ValuesIn(kProbeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- when the probe is sent --------------------------------------------------------------------

struct InstantCase {
    const char* name;
    std::uint8_t mode;
    bool tag;
    bool report;
    const char* firstRow;
    std::vector<std::string> monitorCalls;  // the way back to the starting mode
};

// The device refuses the tag's write in Normal mode (operating): that row fails.
const InstantCase kInstantCases[] = {
    {"tag_from_Normal", 3, true, false, "Failed", {"normal"}},
    {"tag_from_Calibrate", 6, true, false, "Finished", {}},
    {"tag_from_Diagnostic", 7, true, false, "Finished", {}},
    {"report_from_Normal", 3, false, true, "Finished", {"normal"}},
    {"tag_and_report_from_Normal", 3, true, true, "Failed", {"normal"}},
};

class Jvp1ProbeWhenTest : public Jvp1SetupRunProbeTest,
                          public ::testing::WithParamInterface<InstantCase> {};

// The probe is a mode command (135 outside Calibrate and Diagnostic): a run whose tasks all end
// in their start tick sends none, so the device stays in its mode (from Normal, the valve is
// not put in Manual on a live loop).
TEST_P(Jvp1ProbeWhenTest, ARunOfTasksThatEndAtOnceSendsNoProbe) {
    const InstantCase& c = GetParam();
    WithMonitor(InMode(c.mode), [&](RunnerMonitorHooks& monitor, Jvp1MonitorModel&) {
        Jvp1LineRun run;
        std::vector<int> sent;
        run.beforeSend = [&sent](int command) { sent.push_back(command); };
        run.adjustHooks = [](kv::appkit::ProcedureHooks& hooks) {
            hooks.writeBackup = [] { return std::pair{true, true}; };
        };
        ProcedureRequest request;
        request.setTag = c.tag;
        request.tag = "FV-101";
        request.reportAndBackup = c.report;
        const bool finished = c.firstRow == std::string(kv::appkit::kTaskFinished);
        EXPECT_EQ(run.Run(monitor, request), finished ? IDOK : IDCANCEL);
        EXPECT_EQ(run.rows.at(0).status, c.firstRow);
        const std::vector<int> tagWrite{18, 17};
        EXPECT_EQ(sent, c.tag ? tagWrite : std::vector<int>{});
        EXPECT_EQ(ProbesSeen(0), 0) << "no mode command on the wire";
        EXPECT_EQ(monitor.calls, c.monitorCalls);
        // The device's mode once a change it might have taken has had its time.
        kv::platform::Sleep(kModeChangeTime);
        CmdCtrlBlock block(1, 0);
        kv::appkit::SendTableCommand(kCmdReadMode, block);
        ASSERT_EQ(block.m_Status, 1);
        EXPECT_EQ(BoundValue<std::uint8_t>("Mode"), c.mode);
    });
}

INSTANTIATE_TEST_SUITE_P(Instant, Jvp1ProbeWhenTest, ::testing::ValuesIn(kInstantCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace setup_probe_test
}  // namespace kv::jvp::test
