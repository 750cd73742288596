#pragma once
// For the line tests of a tuning's start behind a multiplexer: the positioner on the
// multiplexer's loop hears none of the server's tries of the 189, and the multiplexer is busy
// with the loop for the first checks after it. Its busy kept those checks from the positioner, so
// they are lost checks, not a tuning seen running; the positioner then answers idle at every
// check: the start was not taken, the row fails, and nothing of a tuning is read, written or
// stopped.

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
    static constexpr std::size_t kBusyChecks = 3;

    // `tries`: the server's tries of a request.
    MuxBusyTuneStart(MtlInstrumentLine& mux, int tries) : m_mux(mux), m_tries(tries) {}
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
    // The program's checks and polls with the loop busy for the first kBusyChecks after the 189.
    void Adjust(ProcedureHooks& hooks) {
        const auto afterStart = [this] { return m_started; };
        hooks.pollDevice = m_mux.BusyForPolls(hooks.pollDevice, kBusyChecks, m_refused, afterStart);
        if (hooks.checkStart) {
            hooks.checkStart =
                m_mux.BusyForPolls(hooks.checkStart, kBusyChecks, m_refused, afterStart);
        }
    }
    // The run's rows after it ended.
    void ExpectNotTaken(const std::vector<SetupRow>& rows) const {
        EXPECT_EQ(m_refused,
                  std::vector<SetupTaskSet::Poll>(kBusyChecks, SetupTaskSet::Poll::Lost));
        EXPECT_GE(m_mux.BusyRefusals(), kBusyChecks);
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
    bool m_started = false;
    std::vector<int> m_sent;                    // what the tasks sent, in order
    std::vector<SetupTaskSet::Poll> m_refused;  // the verdicts of the refused checks
};

}  // namespace kv::appkit::test
