#pragma once
// For the line tests of a tuning's start (189) that goes astray on the line: how the simulator's
// faults play each case on the server's tries of the 189, what the run must come to, and the
// order check over the commands the device received (nothing written into a tuning that runs).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "StoppedTuningBoxes.h"
#include "kv/hartsim/FaultInjector.h"
#include "setup/SetupRunner.h"

namespace kv::appkit::test {

enum class StartFault {
    LostTaken,      // the device runs the first try, its reply is spoilt; it hears no retry
    LostNotHeard,   // the device hears none of the tries
    BusyTaken,      // the device runs the first try, its reply is spoilt; it answers each retry
                    // busy, as it is tuning
    BusyNotTuning,  // each try answered busy: the device runs none
    LineGone,       // the device runs the first try, its reply is spoilt; then the line is silent
};

struct TuneStartCase {
    const char* name;
    StartFault fault;
    TaskEnd end;
    bool canceled;        // the row "Canceled" (the tuning stopped), else "Failed"
    const char* message;  // the one box (StoppedTuningBoxes); none: no box
};

inline const std::vector<TuneStartCase>& TuneStartCases() {
    static const std::vector<TuneStartCase> cases = {
        {"LostTaken", StartFault::LostTaken, TaskEnd::Cancelled, true, nullptr},
        {"LostNotHeard", StartFault::LostNotHeard, TaskEnd::Failed, false, nullptr},
        {"BusyTaken", StartFault::BusyTaken, TaskEnd::Cancelled, true, nullptr},
        {"BusyNotTuning", StartFault::BusyNotTuning, TaskEnd::Failed, false, nullptr},
        {"LineGone", StartFault::LineGone, TaskEnd::NotStopped, false, kWait1},
    };
    return cases;
}

// The script of the server's `tries` tries of the 189. LineGone scripts its first try alone: the
// test silences the line (a NoReply rate of 1) for everything after it.
inline std::vector<kv::hartsim::Fault> StartFaults(StartFault fault, int tries) {
    using kv::hartsim::Fault;
    using kv::hartsim::FaultKind;
    const std::size_t retries = static_cast<std::size_t>(tries - 1);
    const Fault spoilt{FaultKind::BadChecksum};
    std::vector<Fault> script;
    switch (fault) {
        case StartFault::LostTaken:
            script.assign(retries, Fault{FaultKind::NoReply});
            break;
        case StartFault::LostNotHeard:
            return std::vector<Fault>(static_cast<std::size_t>(tries), Fault{FaultKind::NoReply});
        case StartFault::BusyTaken:
            script.assign(retries, Fault{FaultKind::Busy});
            break;
        case StartFault::BusyNotTuning:
            return std::vector<Fault>(static_cast<std::size_t>(tries), Fault{FaultKind::Busy});
        case StartFault::LineGone:
            break;
    }
    script.insert(script.begin(), spoilt);
    return script;
}

// The script of StartFaults on `line`'s device 0, the line silenced for LineGone; Clear puts the
// line back to answering.
template <class Line>
void ScriptStartFaults(Line& line, StartFault fault, int tries) {
    line.ScriptFaults(0, StartFaults(fault, tries));
    if (fault == StartFault::LineGone) {
        line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 1.0);
    }
}
template <class Line>
void ClearStartFaults(Line& line) {
    line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 0.0);
    line.ScriptFaults(0, {});
}

inline constexpr int kTuneStart = 189;
inline constexpr int kTuneStop = 253;
inline constexpr int kTunedWrite = 173;

// `sent` (the commands the device received, in order) from the first 189 on: the stop (253) and
// the values written (173) after it, and whether any 173 went out between the 189 and the stop
// (a write into a tuning that runs).
struct AfterTuneStart {
    bool started = false;
    bool stopped = false;
    bool writtenAfterStop = false;
    bool writtenWhileTuning = false;
    bool written = false;  // any 173 after the 189
};
inline AfterTuneStart SeenAfterTuneStart(const std::vector<int>& sent) {
    AfterTuneStart seen;
    const auto start = std::find(sent.begin(), sent.end(), kTuneStart);
    const auto stop = std::find(start, sent.end(), kTuneStop);
    seen.started = start != sent.end();
    seen.stopped = stop != sent.end();
    seen.writtenWhileTuning = std::find(start, stop, kTunedWrite) != stop;
    seen.writtenAfterStop = seen.stopped && std::find(stop, sent.end(), kTunedWrite) != sent.end();
    seen.written = std::find(start, sent.end(), kTunedWrite) != sent.end();
    return seen;
}

inline constexpr int kTunedRead = 216;

// What a run of case `c` must come to: its first row's `status` and its `end`, the commands the
// device received (`sent`, in order: a tuning stopped, and its values put back only after the
// stop, never while it runs; nothing tuned read) and the boxes it told.
inline void ExpectTuneStartEnd(const TuneStartCase& c, const std::vector<int>& sent,
                               const std::string& status, TaskEnd end,
                               const std::vector<std::string>& messages) {
    const AfterTuneStart seen = SeenAfterTuneStart(sent);
    const std::string wire = ::testing::PrintToString(sent);
    ASSERT_TRUE(seen.started) << wire;
    EXPECT_EQ(status, c.canceled ? kTaskCanceled : kTaskFailed) << wire;
    EXPECT_EQ(end, c.end);
    EXPECT_FALSE(seen.writtenWhileTuning) << wire;
    EXPECT_EQ(seen.stopped, c.canceled) << wire;
    EXPECT_EQ(seen.writtenAfterStop, c.canceled)
        << "the put-back once the device is idle: " << wire;
    EXPECT_EQ(seen.written, c.canceled) << wire;
    EXPECT_EQ(std::count(sent.begin(), sent.end(), kTunedRead), 0) << "no tuning judged: " << wire;
    EXPECT_EQ(messages, StoppedTuningBoxes(c.message));
}

}  // namespace kv::appkit::test
