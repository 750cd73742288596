#pragma once
// For the programs' runner line tests: the HART I/O server goes while a task runs on the
// simulated device, as the run's ticks see it, and what the rows then show. `Line` is a line
// fixture as ServerGone takes it, with Commands() (the commands the device heard since the wire
// was cleared); it befriends this class and ServerGone<Line>.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ServerGone.h"
#include "kv/platform/Notifier.h"
#include "setup/BoundProcedureTasks.h"
#include "setup/SetupRunner.h"
#include "status/LampColors.h"

namespace kv::appkit::test {

// A task's row after a server call that found no server.
inline constexpr char kNoServerRow[] = "Failed - no HART I/O server (0x80004003)";

template <class Line>
class ServerGoneMidTask {
public:
    // Once the device has heard `startCommand` (the task's start), the server goes when the
    // device hears the next request (a watch's poll, which is still answered); with `cancelAll`
    // the run is then cancelled once, its stop meeting no server.
    ServerGoneMidTask(Line& line, int startCommand, bool cancelAll)
        : m_line(line), m_startCommand(startCommand), m_cancelAll(cancelAll) {}

    // The run's afterTick.
    void AfterTick(SetupRunner& runner) {
        if (!m_gone) {
            const std::vector<int> heard = m_line.Commands();
            if (std::find(heard.begin(), heard.end(), m_startCommand) != heard.end()) {
                m_gone.emplace(m_line, 1);
            }
        } else if (m_cancelAll && !m_cancelled && m_gone->Gone()) {
            m_cancelled = true;
            runner.CancelAll();
        }
        continueEnabled = runner.ContinueEnabled();
    }
    bool Gone() const { return m_gone && m_gone->Gone(); }
    bool Cancelled() const { return m_cancelled; }
    // Brings the server back.
    void Reset() { m_gone.reset(); }

    bool continueEnabled = false;  // after the last tick

private:
    Line& m_line;
    int m_startCommand;
    bool m_cancelAll;
    bool m_cancelled = false;
    std::optional<ServerGone<Line>> m_gone;
};

// The rows of a two-task run whose server went during the first task: that row "Failed" with the
// reason, the second `second`, the result row red with the run's failure text first.
inline void ExpectServerGoneRows(const std::vector<SetupRow>& rows, const SetupTexts& texts,
                                 const std::string& second) {
    ASSERT_GE(rows.size(), 3U);
    EXPECT_EQ(rows[0].status, kNoServerRow);
    EXPECT_EQ(rows[0].colour, kLampRed);
    EXPECT_EQ(rows[1].status, second);
    EXPECT_EQ(rows[1].colour, kLampRed);
    EXPECT_EQ(rows[2].colour, kLampRed);
    EXPECT_EQ(rows[2].status.rfind(texts.failed, 0), 0U) << rows[2].status;
}

// Find stops then the automatic tuning, started by `start` on a line run `run` (with afterTick
// and rows), the server gone once the device has heard `findStopsCommand`, with `cancelAll` Cancel
// All then: the rows as ExpectServerGoneRows with `secondRow`, the run failed, Continue enabled.
template <class Line, class Run>
void RunFindStopsWithServerGone(Line& line, Run& run, int findStopsCommand, bool cancelAll,
                                const std::string& secondRow,
                                const std::function<int(const ProcedureRequest&)>& start) {
    ServerGoneMidTask<Line> server(line, findStopsCommand, cancelAll);
    run.afterTick = [&server](SetupRunner& runner) { server.AfterTick(runner); };
    ProcedureRequest request;
    request.findStops = true;
    request.autoTune = true;
    EXPECT_EQ(start(request), IDCANCEL);
    EXPECT_TRUE(server.Gone());
    EXPECT_EQ(server.Cancelled(), cancelAll);
    ExpectServerGoneRows(run.rows, run.texts, secondRow);
    EXPECT_TRUE(server.continueEnabled);
    server.Reset();
}

// Find stops then the report and backup, whose hook throws.
inline ProcedureRequest FindStopsAndBackup() {
    ProcedureRequest request;
    request.findStops = true;
    request.reportAndBackup = true;
    return request;
}

// The rows of FindStopsAndBackup's run whose backup hook threw `reason`: find stops finished,
// the backup's row "Failed - " the reason, the result row red with the run's failure text.
inline void ExpectBackupHookFailedRows(const std::vector<SetupRow>& rows, const SetupTexts& texts,
                                       const std::string& reason) {
    ASSERT_GE(rows.size(), 3U);
    EXPECT_EQ(rows[0].status, kTaskFinished);
    EXPECT_EQ(rows[1].status, std::string(kTaskFailed) + " - " + reason);
    EXPECT_EQ(rows[1].colour, kLampRed);
    EXPECT_EQ(rows[2].status, texts.failed);
    EXPECT_EQ(rows[2].colour, kLampRed);
}

}  // namespace kv::appkit::test
