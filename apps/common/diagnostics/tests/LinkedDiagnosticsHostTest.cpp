// The Diagnostics page's host over a program's links: a test brings the context up to date and
// goes to the runner without its failure text, or says that there is no runner; the poll timer,
// the first page's command, help and the sheet's commands reach their links; Detach Trend takes
// the program's link before the sheet command; a missing link does nothing.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "diagnostics/DiagnosticsPageModel.h"
#include "diagnostics/DiagnosticsState.h"
#include "diagnostics/LinkedDiagnosticsHost.h"
#include "kv/platform/Notifier.h"

namespace kv::appkit::linked_host_test {

// Checks how the host turns the page's calls into calls on a set of links, each of which may be
// missing. The recording runner keeps every request, notes the title found in the shared context
// at that moment, and returns whatever `answer` holds. A test fills the links, builds a host from
// them and calls it; for `RunTest` the preparation comes first, then either the runner or a
// message box. The context behind `Diagnostics()` is shared by host, preparation and runner, so
// the fixture resets it around each test.
class RecordingRunner final : public DiagTestRunner {
public:
    bool Run(const DiagTestRequest& request) override {
        requests.push_back(request);
        // Copied during the call: a look at the context after the run could not tell whether the
        // title was set before or after it.
        titleAtRun = Diagnostics().context.appTitle;
        return answer;
    }
    std::vector<DiagTestRequest> requests;
    std::string titleAtRun;
    bool answer = true;
};

// A program's links with one of its own.
struct ProgramLinks : DiagnosticsHostLinks {
    // The base has no such field, so reading it back through `Links()` shows that the host keeps
    // the program's whole type and not just the base part.
    int own = 0;
};

class LinkedDiagnosticsHostTest : public ::testing::Test {
protected:
    // A title left by an earlier test would hide a preparation that was never called.
    void SetUp() override { ResetDiagnostics(); }
    void TearDown() override { ResetDiagnostics(); }

    // The program's context as its preparation makes it.
    std::function<void()> Prepare() {
        // The lambda holds `this`, so it must not be called after the fixture is gone; the hosts
        // here are locals of the test body and end sooner.
        return [this] {
            ++m_prepared;
            Diagnostics().context.appTitle = "Orlent Test";
        };
    }

    // The fields have values that differ from one another, so a swapped pair would show. The
    // failure text is filled in so that its removal can be seen.
    static DiagTestRequest StepRequest() {
        DiagTestRequest request;
        request.task = DiagTestTask::StepResponse;
        request.completeText = "Step complete";
        request.failedText = "Step failed";
        request.start = 20.0F;
        request.end = 80.0F;
        request.time = 5;
        return request;
    }

    kv::platform::ScriptedNotifier m_notifier;
    int m_prepared = 0;
};

TEST_F(LinkedDiagnosticsHostTest, WithoutARunnerTheTestSaysSoAndDoesNotRun) {
    LinkedDiagnosticsHost<DiagnosticsHostLinks> host({}, Prepare());
    EXPECT_FALSE(host.RunTest(StepRequest()));
    // The preparation runs even when there is nothing to run, since the caption of the box below
    // comes from the title it sets.
    EXPECT_EQ(m_prepared, 1);
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].text, kDiagRunnerNotAvailable);
    EXPECT_EQ(m_notifier.Boxes()[0].caption, "Orlent Test");
    EXPECT_EQ(m_notifier.Boxes()[0].type, MB_OK | MB_ICONINFORMATION);
}

TEST_F(LinkedDiagnosticsHostTest, RunnerGetsTheRequestWithoutItsFailureText) {
    // With `true` alone, a host that ignored the runner's result would pass; `false` shows that
    // the result is handed back.
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer);
        // The fixture lives through both turns of the loop, so the count has to start again.
        m_prepared = 0;
        RecordingRunner runner;
        runner.answer = answer;
        DiagnosticsHostLinks links;
        links.runner = &runner;
        LinkedDiagnosticsHost<DiagnosticsHostLinks> host(links, Prepare());
        EXPECT_EQ(host.RunTest(StepRequest()), answer);
        EXPECT_EQ(m_prepared, 1);
        EXPECT_EQ(runner.titleAtRun, "Orlent Test");  // the context was made before the run
        ASSERT_EQ(runner.requests.size(), 1U);
        const DiagTestRequest& run = runner.requests[0];
        EXPECT_EQ(run.task, DiagTestTask::StepResponse);
        EXPECT_EQ(run.completeText, "Step complete");
        EXPECT_EQ(run.failedText, "");
        EXPECT_EQ(run.start, 20.0F);
        EXPECT_EQ(run.end, 80.0F);
        EXPECT_EQ(run.time, 5);
        // Stays false for both answers, so it is not simply the opposite of what `RunTest`
        // returned.
        EXPECT_FALSE(host.LastRunFailed());
    }
    // Covers both turns: a runner that answers `false` does not make the host show a box of its
    // own.
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

TEST_F(LinkedDiagnosticsHostTest, RunnerSetLaterAndTheProgramsOwnLinksKept) {
    ProgramLinks links;
    links.own = 7;
    // The preparation is empty here. Calling an empty `std::function` throws, so the runs below
    // also show that the host gets by without one.
    LinkedDiagnosticsHost<ProgramLinks> host(links, {});
    EXPECT_EQ(host.Links().own, 7);
    RecordingRunner runner;
    host.SetRunner(&runner);
    EXPECT_EQ(host.Links().runner, &runner);
    EXPECT_TRUE(host.RunTest(StepRequest()));
    EXPECT_EQ(runner.requests.size(), 1U);
    // Taking the runner away leads back to the message box: the request count stays at 1 and the
    // one box comes from this second run.
    host.SetRunner(nullptr);
    EXPECT_FALSE(host.RunTest(StepRequest()));
    EXPECT_EQ(runner.requests.size(), 1U);
    EXPECT_EQ(m_notifier.Boxes().size(), 1U);
}

TEST_F(LinkedDiagnosticsHostTest, CallsReachTheirLinks) {
    // One list for all links, so the comparison at the end covers the order as well as the
    // targets. The lambdas refer to it, so it is declared before the host.
    std::vector<std::string> calls;
    DiagnosticsHostLinks links;
    links.pollTimer = [&](bool running) { calls.push_back(running ? "poll on" : "poll off"); };
    links.manualMode = [&] { calls.emplace_back("manual"); };
    links.showHelp = [&] { calls.emplace_back("help"); };
    links.sheetCommand = [&](int command) { calls.push_back("sheet " + std::to_string(command)); };
    links.trendDetached = [] { return true; };
    LinkedDiagnosticsHost<DiagnosticsHostLinks> host(links, {});
    host.SetRefreshTimer(false);
    host.SetRefreshTimer(true);
    // The link takes no argument, so the command number does not reach it and only "manual" is
    // recorded.
    host.PostToFirstPage(32772);
    host.ShowHelp();
    host.SheetCommand(32900);
    // Without its own link Detach Trend is the sheet's command.
    host.DetachTrend();
    EXPECT_TRUE(host.TrendDetached());
    const std::string detach = "sheet " + std::to_string(DiagnosticsPageModel::kDetachTrend);
    EXPECT_EQ(calls, (std::vector<std::string>{"poll off", "poll on", "manual", "help",
                                               "sheet 32900", detach}));
}

TEST_F(LinkedDiagnosticsHostTest, DetachTrendLinkComesBeforeTheSheetCommand) {
    int detached = 0;
    std::vector<int> sheet;
    DiagnosticsHostLinks links;
    links.detachTrend = [&] { ++detached; };
    links.sheetCommand = [&](int command) { sheet.push_back(command); };
    LinkedDiagnosticsHost<DiagnosticsHostLinks> host(links, {});
    host.DetachTrend();
    EXPECT_EQ(detached, 1);
    EXPECT_TRUE(sheet.empty());
}

TEST_F(LinkedDiagnosticsHostTest, MissingLinksDoNothing) {
    // Neither links nor preparation: every call below meets an empty function or a null runner.
    LinkedDiagnosticsHost<DiagnosticsHostLinks> host({}, {});
    host.SetRefreshTimer(true);
    host.PostToFirstPage(32772);
    host.ShowHelp();
    host.DetachTrend();
    host.SheetCommand(32900);
    // No trend window exists here.
    EXPECT_FALSE(host.TrendDetached());
    EXPECT_FALSE(host.RunTest(StepRequest()));
    // The one box belongs to `RunTest`; the other calls pass without a word.
    EXPECT_EQ(m_notifier.Boxes().size(), 1U);
}

}  // namespace kv::appkit::linked_host_test
