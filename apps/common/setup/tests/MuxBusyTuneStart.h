#pragma once
// For the line tests of a tuning's start behind a multiplexer: the positioner on the
// multiplexer's loop hears none of the server's tries of the 189, and the multiplexer is then busy
// with the loop for more checks than the runner takes for a lost line (each check through all
// of the server's tries). Its busy kept those checks from the positioner: they are asked again,
// neither a tuning seen running nor a lost line. The positioner then answers idle at every check:
// the start was not taken, the row fails, and nothing of a tuning is read, written or stopped.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "MtlInstrumentLine.h"
#include "TuneStartCases.h"
#include "setup/BoundProcedureTasks.h"
#include "setup/SetupRunner.h"

namespace kv::appkit::test {

class MuxBusyTuneStart {
public:
    // `tries`: the server's tries of a request.
    MuxBusyTuneStart(MtlInstrumentLine& mux, int tries)
        : m_mux(mux),
          m_tries(tries),
          m_refusals(static_cast<std::size_t>((kMaxLostPolls + 1) * tries)) {}
    ~MuxBusyTuneStart() { m_mux.Loop().ScriptFaults(m_mux.Index(), {}); }
    MuxBusyTuneStart(const MuxBusyTuneStart&) = delete;
    MuxBusyTuneStart& operator=(const MuxBusyTuneStart&) = delete;

    // Told each command the tasks send, before it goes out.
    void BeforeSend(int command) {
        m_sent.push_back(command);
        if (command == kTuneStart && !m_started) {
            m_started = true;
            m_mux.Loop().ScriptFaults(m_mux.Index(),
                                      StartFaults(StartFault::LostNotHeard, m_tries));
        }
    }
    // The multiplexer turns busy with the loop at the first check after the 189.
    void Adjust(ProcedureHooks& hooks) {
        const auto busyFromFirstCheck = [this](std::function<SetupTaskSet::Poll()> poll) {
            return [this, poll = std::move(poll)] {
                if (m_started && !m_busy) {
                    m_busy = true;
                    m_mux.RefuseNext(m_refusals);
                }
                return poll();
            };
        };
        hooks.pollDevice = busyFromFirstCheck(hooks.pollDevice);
        if (hooks.checkStart) {
            hooks.checkStart = busyFromFirstCheck(hooks.checkStart);
        }
    }
    // The run's rows and end after it ended.
    void ExpectNotTaken(const std::vector<SetupRow>& rows, TaskEnd end) const {
        EXPECT_EQ(m_mux.BusyRefusals(), m_refusals);
        EXPECT_EQ(end, TaskEnd::Failed) << "a start not taken, no lost line";
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0].status, kTaskFailed);
        const AfterTuneStart seen = SeenAfterTuneStart(m_sent);
        const std::string wire = ::testing::PrintToString(m_sent);
        ASSERT_TRUE(seen.started) << wire;
        EXPECT_FALSE(seen.read) << wire;
        EXPECT_FALSE(seen.written) << wire;
        EXPECT_FALSE(seen.stopped) << wire;
    }

private:
    MtlInstrumentLine& m_mux;
    int m_tries;
    std::size_t m_refusals;  // the multiplexer's busy refusals from the first check on
    bool m_started = false;
    bool m_busy = false;
    std::vector<int> m_sent;  // what the tasks sent, in order
};

}  // namespace kv::appkit::test
