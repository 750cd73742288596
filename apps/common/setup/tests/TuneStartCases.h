#pragma once
// For the line tests of a tuning's start (189) that goes astray on the line: how the simulator's
// faults play each case on the server's tries of the 189, what the run must come to, and the
// order check over the commands the device received (a tuning the run may have started is never
// stopped, and nothing is written into it before its end).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "ProcedureLineRun.h"
#include "StoppedTuningBoxes.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/Notifier.h"
#include "setup/SetupRunner.h"

namespace kv::appkit::test {

enum class StartFault {
    LostTaken,      // the device runs the first try, its reply is spoilt; it hears no retry
    LostNotHeard,   // the device hears none of the tries
    BusyTaken,      // the device runs the first try, its reply is spoilt; it answers each retry
                    // busy, as it is tuning
    BusyNotTuning,  // each try answered busy: the device runs none
    LateBusy,       // the device hears the first try and shows its tuning only after its answer
                    // to the next request: the first check finds it idle, a later one busy
    LineGone,       // the device runs the first try, its reply is spoilt; then the line is silent
};

// What the run makes of the start: the tuning judged as after an answered start (it runs to its
// end, its result code read, the PID set written back), a start not taken (the row fails), or the
// line lost (the stop given up, the rows after it cancelled).
enum class StartVerdict { Judged, NotTaken, LineLost };

struct TuneStartCase {
    const char* name;
    StartFault fault;
    StartVerdict verdict;
    TaskEnd end;
    const char* status;   // the tuning's row
    const char* message;  // the one box (StoppedTuningBoxes); none: no box
};

inline const std::vector<TuneStartCase>& TuneStartCases() {
    static const std::vector<TuneStartCase> cases = {
        {"LostTaken", StartFault::LostTaken, StartVerdict::Judged, TaskEnd::Finished, kTaskFinished,
         nullptr},
        {"LostNotHeard", StartFault::LostNotHeard, StartVerdict::NotTaken, TaskEnd::Failed,
         kTaskFailed, nullptr},
        {"BusyTaken", StartFault::BusyTaken, StartVerdict::Judged, TaskEnd::Finished, kTaskFinished,
         nullptr},
        {"BusyNotTuning", StartFault::BusyNotTuning, StartVerdict::NotTaken, TaskEnd::Failed,
         kTaskFailed, nullptr},
        {"LateBusy", StartFault::LateBusy, StartVerdict::Judged, TaskEnd::Finished, kTaskFinished,
         nullptr},
        {"LineGone", StartFault::LineGone, StartVerdict::LineLost, TaskEnd::NotStopped, kTaskFailed,
         kWait1},
    };
    return cases;
}

// The run's result: a judged tuning ends well on the simulated device, whose tunings succeed.
inline int TuneStartResult(const TuneStartCase& c) {
    return c.verdict == StartVerdict::Judged ? IDOK : IDCANCEL;
}

// Whether the case's run has a row after the tuning (Create Report & Backup), to show that a
// line lost at the start cancels it.
inline bool WithLaterRow(const TuneStartCase& c) {
    return c.verdict == StartVerdict::LineLost;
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
        case StartFault::LateBusy:
            script.assign(static_cast<std::size_t>(tries), Fault{FaultKind::NoReply});
            script.front() = Fault{FaultKind::Deferred};
            return script;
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
inline constexpr int kTunedRead = 216;

// Makes `run` the tuning's run of case `c` on `line`: AutoTuneRun, the later row WithLaterRow
// asks for, and the start's faults scripted over the server's `tries` as the 189 goes out.
// `run` and `line` must outlive the run; `c` too.
template <class Run, class Line>
ProcedureRequest TuneStartRun(Run& run, Line& line, const TuneStartCase& c, int tries) {
    ProcedureRequest request = AutoTuneRun(run);
    request.reportAndBackup = WithLaterRow(c);
    run.beforeSend = [&line, &c, tries](int command) {
        if (command == kTuneStart) {
            ScriptStartFaults(line, c.fault, tries);
        }
    };
    return request;
}

// `sent` (the commands the device received, in order) from the first 189 on: the stop (253),
// the values written (173) and the tuned values read (216) after it.
struct AfterTuneStart {
    bool started = false;
    bool stopped = false;
    bool written = false;        // any 173 after the 189
    bool read = false;           // any 216 after the 189
    bool writtenUnread = false;  // a 173 before the first 216: written into a tuning not ended
};
inline AfterTuneStart SeenAfterTuneStart(const std::vector<int>& sent) {
    AfterTuneStart seen;
    const auto start = std::find(sent.begin(), sent.end(), kTuneStart);
    const auto read = std::find(start, sent.end(), kTunedRead);
    seen.started = start != sent.end();
    seen.stopped = std::find(start, sent.end(), kTuneStop) != sent.end();
    seen.written = std::find(start, sent.end(), kTunedWrite) != sent.end();
    seen.read = read != sent.end();
    seen.writtenUnread = std::find(start, read, kTunedWrite) != read;
    return seen;
}

// What a run of case `c` must come to: its first row's `status`, the row after it (`later`, when
// the run had one: WithLaterRow), its `end`, the commands the device received (`sent`, in
// order) and the boxes it told. A judged tuning is never stopped: its tuned values are read at
// its end (216) and written back (173) only after that. A start not taken and a lost line leave
// nothing read or written; a lost line cancels the row after it.
inline void ExpectTuneStartEnd(const TuneStartCase& c, const std::vector<int>& sent,
                               const std::string& status, const std::string& later, TaskEnd end,
                               const std::vector<std::string>& messages) {
    const AfterTuneStart seen = SeenAfterTuneStart(sent);
    const std::string wire = ::testing::PrintToString(sent);
    const bool judged = c.verdict == StartVerdict::Judged;
    ASSERT_TRUE(seen.started) << wire;
    EXPECT_EQ(status, c.status) << wire;
    if (WithLaterRow(c)) {
        EXPECT_EQ(later, kTaskCanceled) << "no task goes on over a lost line";
    }
    EXPECT_EQ(end, c.end);
    EXPECT_FALSE(seen.stopped) << "a tuning the run may have started is not stopped: " << wire;
    EXPECT_EQ(seen.read, judged) << "the result code read at the tuning's end: " << wire;
    EXPECT_EQ(seen.written, judged) << wire;
    EXPECT_FALSE(seen.writtenUnread) << "nothing written before the tuning ended: " << wire;
    EXPECT_EQ(messages, StoppedTuningBoxes(c.message));
}

}  // namespace kv::appkit::test
