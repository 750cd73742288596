#pragma once
// For the line tests of a Calibrate page's Run Auto Tune whose run ends without the device's end of
// the tuning: the line silent while the positioner tunes (the watch's polls unanswered until the
// run ends "Lost Communications"), or Cancel Current Task with the positioner answering every
// request busy from the tuning's stop on (the stop given up: the tuning may run on). The runner has
// told the engineer; the page then neither reads the device nor writes to it, and shows no box of
// its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "kv/hartsim/FaultInjector.h"
#include "kv/hartsim/LineSimulator.h"
#include "setup/SetupRunner.h"

namespace kv::appkit::test {

enum class TuneLeftBy { LineSilent, StopNotTaken };

struct TuneLeftCase {
    const char* name;
    TuneLeftBy by;
    TaskEnd end;  // how the run ends
};

inline const std::vector<TuneLeftCase>& TuneLeftCases() {
    static const std::vector<TuneLeftCase> cases = {
        {"line_silent_while_tuning", TuneLeftBy::LineSilent, TaskEnd::LineLost},
        {"stop_never_taken", TuneLeftBy::StopNotTaken, TaskEnd::NotStopped},
    };
    return cases;
}

// Plays a case on the line of device 0: once the run's 189 has gone out, the next tick silences
// the line or cancels the tuning. Also notes where the run ended on the wire and in the boxes, for
// ExpectLeftAlone.
class TuneLeft {
public:
    // Enough faulty exchanges for the watch's lost polls or every try of the stop and its checks,
    // and for anything the page might send after them.
    static constexpr std::size_t kFaultyRequests = 400;

    TuneLeft(kv::hartsim::LineSimulator& line, const TuneLeftCase& c) : m_line(line), m_case(c) {}
    ~TuneLeft() { m_line.ScriptFaults(0, {}); }
    TuneLeft(const TuneLeft&) = delete;
    TuneLeft& operator=(const TuneLeft&) = delete;

    // Told each command the run sends, before it goes out.
    void BeforeSend(int command) {
        m_tuning = m_tuning || command == kTuneStart;
        // The tuning's stop, not the one before the task: the device carries none of it out
        // and never shows idle (busy at the stops' checks too), whatever the program's way of
        // confirming a stop.
        if (command == kStop && m_tuning && m_case.by == TuneLeftBy::StopNotTaken) {
            Script(kv::hartsim::FaultKind::Busy);
        }
    }
    // The run's afterTick.
    void AfterTick(SetupRunner& runner) {
        if (!m_tuning || m_struck) {
            return;
        }
        m_struck = true;
        if (m_case.by == TuneLeftBy::LineSilent) {
            Script(kv::hartsim::FaultKind::NoReply);
        } else {
            runner.CancelCurrentTask();
        }
    }
    // Once the runner has returned: the requests the device was sent so far (repeats counted) and
    // the boxes shown so far.
    void RunEnded(std::size_t requests, std::size_t boxes) {
        m_requestsAtEnd = requests;
        m_boxesAtEnd = boxes;
    }
    // After the page's side of the run, with every request the device was sent (repeats counted),
    // the boxes shown and how the run ended: the case played out, and the page sent neither 216
    // nor 173 and showed no box after the runner's end.
    void ExpectLeftAlone(const std::vector<int>& requests, std::size_t boxes, TaskEnd end) const {
        EXPECT_TRUE(m_struck) << "the line silenced or the stop asked while the device tuned";
        EXPECT_EQ(end, m_case.end);
        ASSERT_LE(m_requestsAtEnd, requests.size());
        const std::vector<int> after(
            requests.begin() + static_cast<std::ptrdiff_t>(m_requestsAtEnd), requests.end());
        const std::string wire = ::testing::PrintToString(after);
        EXPECT_EQ(std::count(after.begin(), after.end(), kReadTuned), 0) << wire;
        EXPECT_EQ(std::count(after.begin(), after.end(), kWritePid), 0) << wire;
        EXPECT_EQ(boxes, m_boxesAtEnd) << "no box after the runner's";
    }

private:
    void Script(kv::hartsim::FaultKind kind) {
        m_line.ScriptFaults(0, std::vector<kv::hartsim::Fault>(kFaultyRequests, {kind}));
    }

    static constexpr int kTuneStart = 189;
    static constexpr int kStop = 253;
    static constexpr int kReadTuned = 216;
    static constexpr int kWritePid = 173;

    kv::hartsim::LineSimulator& m_line;
    TuneLeftCase m_case;
    bool m_tuning = false;
    bool m_struck = false;
    std::size_t m_requestsAtEnd = 0;
    std::size_t m_boxesAtEnd = 0;
};

}  // namespace kv::appkit::test
