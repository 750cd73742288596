// Orlent JVP II XR's Diagnostics page through the real server on the simulated positioner (fast
// clock): the enabling by user level, device mode and option bits, the tests' defaults, the
// menus' greying, the position limits from the open stop, the counters and their reset, the
// device's 'Last' and baseline signatures, the checks of each test against its messages and the
// runner's request, the stroke-time question, each test end to end in the procedure runner with
// its result and graph, and the offline records.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Jvp2xrMonitorFixture.h"
#include "Jvp2xrProcedureLine.h"
#include "datafile/Jvp2xrDataKeys.h"
#include "diagnostics/DgnRecordReader.h"
#include "diagnostics/DiagnosticsPageModel.h"
#include "diagnostics/DiagnosticsState.h"
#include "diagnostics/Jvp2xrDiagnosticsPage.h"
#include "helpers/Jvp2xrBound.h"
#include "kv/hartsim/FaultInjector.h"
#include "monitor/Jvp2xrMonitorCommands.h"

namespace kv::jvp2xr::test {
namespace {

namespace ak = kv::appkit;
using ak::DiagDataKind;
using ak::DiagEntry;
using ak::DiagGraphRequest;
using ak::DiagnosticsPageModel;
using ak::DiagTestChoice;
using ak::ProcedureRequest;
using ak::SetupTexts;

constexpr std::uint8_t kNoSignatureOption = 0x54;  // "OptionConfig" byte 0 without bits 0-1
constexpr std::uint8_t kWithSignatureOption = 0x57;
// Every comparison with a NaN is false, so a check written as "below low or above high" would let
// it pass. The cases that use this value show that the page's checks refuse it.
constexpr float kNoNumber = std::numeric_limits<float>::quiet_NaN();

// A snapshot taken at the moment the page asks for a run. "Param" and "Speed" are copied here
// because the page writes them before the run and, after a cancelled one, puts "Speed" back;
// reading the bound values after OnPerformDiag would miss what the runner was given.
struct RunnerCall {
    SetupTexts texts;
    ProcedureRequest request;
    std::uint16_t param = 0;
    std::uint8_t speed = 0;  // "Speed" as the runner found it
};

// Looks up a program text by its resource symbol, so an expectation follows the text table instead
// of repeating its words. The std::string result makes EXPECT_EQ compare characters and lets a
// test append to the text, as in Rc("sGDG16") + " - psi".
std::string Rc(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

// A test calls StartLine first, changes the simulated device if it needs to, then does its work
// inside OnLine. The links and dialogs built there write into the vectors at the end of the class
// (runs, timer, graphs, reports, picked), and runOnLine, runAnswer and pick steer what they
// answer. The members are read at each call, so a test may change them between two runs in the
// same body.
class Jvp2xrDiagnosticsPageTest : public Jvp2xrMonitorLine {
protected:
    // The Monitor started on the device, then `body` with the page's model over the program's
    // device, host and dialogs. Runs go to the procedure runner on the line when `runOnLine`,
    // else they are only recorded and answered with `runAnswer`.
    void OnLine(const std::function<void(DiagnosticsPageModel&)>& body) {
        // The ASSERTs in this lambda return from the lambda alone. If the Monitor does not start,
        // the body is skipped and the failure is recorded, while RunProgram still gets control
        // back.
        RunProgram([&] {
            Jvp2xrMonitorModel monitor(m_view);
            ASSERT_TRUE(monitor.OnInitDialog());
            Jvp2xrMonitorCommands commands(monitor, m_view);
            // The Configure page's reads: the pressure unit and ConfigFlags2, the stroke time,
            // the open stop.
            for (const int read : {210, 216, 169}) {
                // The reads go out one after another and each must succeed before the next. A page
                // opened without them would work from bound values that never came from the
                // device, for instance an open stop of 0.
                ASSERT_EQ(Jvp2xrMonitorModel::SendWaited(read), 1);
            }
            DiagnosticsLinks links;
            links.runProcedure = [&](const SetupTexts& texts, const ProcedureRequest& request) {
                // Recorded before the decision below, so a run that is cancelled or merely
                // simulated by runAnswer counts in `runs` too. An empty `runs` therefore proves
                // that the page stopped before it asked the runner.
                runs.push_back(
                    {texts, request, Bound<std::uint16_t>("Param"), Bound<std::uint8_t>("Speed")});
                if (!runOnLine) {
                    // Without the line nothing is started on the device: command 190 never goes
                    // out and no curves are collected. IDOK here means "completed" to the page
                    // although the curve store is as it was before the run.
                    return runAnswer;
                }
                m_run.texts = texts;
                return m_run.Run(commands, request);
            };
            links.pollTimer = [&](bool running) {
                // The word is noted first and the call is then passed to the real Monitor, so a
                // test can check both the page's order of calls and the timer calls that arrive at
                // the view.
                timer.push_back(running ? "start" : "stop");
                running ? monitor.StartPollTimer() : monitor.StopPollTimer();
            };
            links.monitorDisplay = [&] { return monitor.DisplayMode(); };
            links.runReport = [&](const DiagGraphRequest& request) { reports.push_back(request); };
            // The parts are declared before the model that is built on them, so they are destroyed
            // after it. The links are moved in and must not be used through `links` from here on.
            Jvp2xrDiagnosticsParts parts(std::move(links));
            parts.dialogs.SetGraph(
                [&](const DiagGraphRequest& request) { graphs.push_back(request); });
            parts.dialogs.SetPicker([&](const char* kind) {
                // The kind is noted even when nothing is picked. `pick` is returned as a copy: the
                // same record can be loaded again, and an empty optional stands for a cancelled
                // dialog.
                picked.emplace_back(kind);
                return pick;
            });
            DiagnosticsPageModel model(parts.device, parts.host, parts.dialogs);
            model.SetOptions(Jvp2xrDiagnosticsOptions([&] { return monitor.DisplayMode(); }));
            // A fixed time makes the captions predictable. tm_year counts from 1900 and tm_mon
            // from 0, so 126, 11, 14, 9 and 5 come out as "12/14/2026 09:05".
            model.SetClock([] {
                std::tm at{};
                at.tm_year = 126;
                at.tm_mon = 11;
                at.tm_mday = 14;
                at.tm_hour = 9;
                at.tm_min = 5;
                return at;
            });
            // The page is brought up as the program does it: initialised, then told that the
            // device mode allows tests, then activated. Tests that need another mode or level call
            // EnableTests or OnSetActive again themselves.
            model.Initialise();
            model.EnableTests(true);
            model.OnSetActive();
            // Activation itself sends a counter read (139). The wire record is cleared after it so
            // that the counts in a test's body start from zero.
            ClearWire();
            body(model);
        });
    }

    // Chooses `choice` and sets the entries given (first, second, third, step size, rate).
    static void Choose(DiagnosticsPageModel& model, DiagTestChoice choice,
                       std::initializer_list<std::pair<DiagEntry, float>> entries = {}) {
        // The choice must come first because it loads the test's defaults. Set the other way
        // round, a step test's end of 50 would be overwritten by the default 60. Entries not
        // listed keep those defaults.
        model.ChooseTest(choice);
        for (const auto& [entry, value] : entries) {
            model.SetEntry(entry, value);
        }
    }

    // The texts of the boxes in the order they were shown. The list keeps growing through a test
    // and ClearWire does not empty it, so tests look at back() or compare the size with an earlier
    // one.
    std::vector<std::string> Told() const {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }
    // Counts the requests recorded since the wire was last cleared. Where a request may be
    // repeated, as under scripted faults, tests ask for at least one instead of an exact number.
    long Count(int command) {
        const std::vector<int> sent = Commands();
        return std::count(sent.begin(), sent.end(), command);
    }
    // The data of the last request `command` on the wire.
    std::vector<std::uint8_t> LastData(int command) {
        // Each matching frame overwrites the one before, which leaves the last. The result is
        // empty both when the command was never sent and when it carried no data, so a test that
        // cares must check Commands() as well.
        std::vector<std::uint8_t> data;
        for (const auto& frame : Frames()) {
            if (kv::pallas::test::DecodeRequest(frame).command == command) {
                data = kv::pallas::test::RequestData(frame);
            }
        }
        return data;
    }

    // False keeps a test fast and independent of the simulated run. Tests that look at curves,
    // results or command 190 set it to true before OnPerformDiag.
    bool runOnLine = false;
    // By default a recorded run counts as cancelled, so it leaves no result on the page. Tests
    // that need a result without the line set IDOK.
    int runAnswer = IDCANCEL;
    std::optional<ak::DgnRecord> pick;
    std::vector<RunnerCall> runs;
    std::vector<std::string> timer;
    std::vector<DiagGraphRequest> graphs;
    std::vector<DiagGraphRequest> reports;
    std::vector<std::string> picked;
    // Kept in the fixture so that a test can hook afterTick before a run and read the rows after
    // it. The speed-up is asked through a function, which gives the value at the time of the run
    // and not the one at construction.
    LineRun m_run{m_clock, [this] { return LineSpeedUp(); }};
};

// The expected upper limits fit 10000 / openStop + 5: 80 gives 125 + 5 = 130, 50 gives 200 + 5 =
// 205 and 100 gives 105. Zero would divide by zero and a negative stop would give a limit below
// the lower one, hence the fallback to 105.
TEST(Jvp2xrDiagnosticsLimits, TheUpperLimitFollowsTheOpenStop) {
    struct Case {
        float openStop;
        float high;
    };
    // An open stop not read (0) or not sound (negative, not a number) gives the full-open limit.
    for (const Case c :
         {Case{80.0F, 130.0F}, Case{100.0F, 105.0F}, Case{50.0F, 205.0F}, Case{0.0F, 105.0F},
          Case{-20.0F, 105.0F}, Case{std::numeric_limits<float>::quiet_NaN(), 105.0F}}) {
        SCOPED_TRACE(c.openStop);
        const ak::DiagPositionLimits limits = PositionLimitsFor(c.openStop);
        // The lower limit stays at -5 whatever the open stop is, also for the unsound ones.
        EXPECT_EQ(limits.low, -5.0F);
        EXPECT_EQ(limits.high, c.high);
    }
}

// Levels 0 and 1 get nothing, levels 2 and 3 may set up a test but not perform it, and level 4 may
// do both. The last case keeps level 4 and withdraws the mode, which shows that both conditions
// must hold.
TEST_F(Jvp2xrDiagnosticsPageTest, EnablingFollowsLevelModeAndOptionBits) {
    StartLine();
    OnLine([&](DiagnosticsPageModel& model) {
        struct Case {
            int level;
            bool modeAllows;
            bool enabled;
            bool perform;
        };
        for (const Case c : {Case{1, true, false, false}, Case{0, true, false, false},
                             Case{2, true, true, false}, Case{3, true, true, false},
                             Case{4, true, true, true}, Case{4, false, false, false}}) {
            SCOPED_TRACE(c.level);
            Jvp2xr().launch.userLevel = c.level;
            model.ChooseTest(DiagTestChoice::StepTest);
            // The level is set before this call, so the answer is worked out from the new level.
            // The cases share one model, and a state left over from the case before would show up
            // as a wrong result in the next.
            model.EnableTests(c.modeAllows);
            EXPECT_EQ(model.Enabled(), c.enabled);
            EXPECT_EQ(model.PerformEnabled(), c.perform);
            // Firmware 30300: the extended signature whatever the option bit.
            EXPECT_EQ(model.ExtendedEnabled(), c.enabled);
            // Activation keeps the mode's answer.
            model.OnSetActive();
            EXPECT_EQ(model.Enabled(), c.enabled);
        }
    });
}

TEST_F(Jvp2xrDiagnosticsPageTest, OlderFirmwareOffersTheExtendedSignatureByItsOptionBit) {
    kv::hartsim::Jvp2XrOptions options;
    // The three parts are joined as major * 10000 + minor * 100 + patch: 3, 1 and 4 give 30104,
    // which is below the 30300 at which the option bit no longer matters.
    options.firmware = {3, 1, 4};  // 30104
    StartLine(options);
    OnLine([&](DiagnosticsPageModel& model) {
        EXPECT_TRUE(model.Enabled());
        EXPECT_FALSE(model.ExtendedEnabled());
        // Bit 1 of the second option byte is set in the bound values while the page is open. The
        // next ExtendedEnabled already follows it, with no new EnableTests or activation in
        // between.
        BoundBytes("OptionConfig")[1] = 0x02;
        EXPECT_TRUE(model.ExtendedEnabled());
        EXPECT_TRUE(model.ExtendedShown());
        EXPECT_EQ(model.ResponseCaption(), Rc("sDG24"));
    });
}

TEST_F(Jvp2xrDiagnosticsPageTest, TheTestsDefaultsAndLabels) {
    StartLine();
    OnLine([&](DiagnosticsPageModel& model) {
        // `choice` is what is asked for and `chosen` what the model settles on. They differ in the
        // first case: with the signature option present, asking for the response test selects the
        // standard signature, the two sharing one place on the page.
        struct Case {
            DiagTestChoice choice;
            DiagTestChoice chosen;
            std::array<float, 4> values;  // first, second, third, step size
            float rate;
            std::vector<DiagEntry> shown;
            std::array<std::string, 5> labels;
            bool direction;
        };
        // A marker value. The standard signature has no sample rate of its own, so the 7 must
        // survive its choice, while the step test replaces it with 10, the ramp with 0 and the
        // extended signature with 10 again. The order of the cases matters for this reason.
        model.SetEntry(DiagEntry::SampleRate, 7.0F);
        const std::vector<Case> cases{
            {DiagTestChoice::ResponseTest,
             DiagTestChoice::StandardSignature,
             {4, 0, 0, 0},
             7,
             {DiagEntry::First},
             {Rc("sDIAG3"), "", "", "", ""},
             false},
            {DiagTestChoice::StepTest,
             DiagTestChoice::StepTest,
             {40, 60, 10, 5},
             10,
             {DiagEntry::First, DiagEntry::Second, DiagEntry::Third, DiagEntry::StepSize,
              DiagEntry::SampleRate},
             {Rc("sDIAG4"), Rc("sDIAG5"), Rc("sDIAG6"), Rc("sDIAG10"), Rc("sDIAG12")},
             true},
            {DiagTestChoice::RampTest,
             DiagTestChoice::RampTest,
             {4.8F, 19.2F, 10, 0},
             0,
             {DiagEntry::First, DiagEntry::Second, DiagEntry::Third},
             {Rc("sDIAG7"), Rc("sDIAG8"), Rc("sDIAG9"), "", ""},
             false},
            // Firmware 30300 with PARAM3 1 (its default): the fine speed scale.
            {DiagTestChoice::ExtendedSignature,
             DiagTestChoice::ExtendedSignature,
             {40, 60, 4, 0},
             10,
             {DiagEntry::First, DiagEntry::Second, DiagEntry::Third},
             {Rc("sDIAG4"), Rc("sDIAG5"), "Speed (%/s)", "", ""},
             false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(static_cast<int>(c.choice));
            model.ChooseTest(c.choice);
            EXPECT_EQ(model.Choice(), c.chosen);
            EXPECT_EQ(model.Entry(DiagEntry::First), c.values[0]);
            EXPECT_EQ(model.Entry(DiagEntry::Second), c.values[1]);
            EXPECT_EQ(model.Entry(DiagEntry::Third), c.values[2]);
            EXPECT_EQ(model.Entry(DiagEntry::StepSize), c.values[3]);
            EXPECT_EQ(model.Entry(DiagEntry::SampleRate), c.rate);
            // The labels are indexed by the entry's enum value, so their order in the table is
            // that of DiagEntry. Were an entry added without a sixth label, at() would throw
            // instead of reading past the array.
            for (int e = 0; e < ak::kDiagEntries; ++e) {
                const auto entry = static_cast<DiagEntry>(e);
                EXPECT_EQ(model.EntryShown(entry),
                          std::find(c.shown.begin(), c.shown.end(), entry) != c.shown.end());
                EXPECT_EQ(model.Label(entry), c.labels.at(static_cast<std::size_t>(e)));
            }
            EXPECT_EQ(model.DirectionShown(), c.direction);
            if (c.direction) {
                EXPECT_EQ(model.Direction(), 1);
            }
        }
        // PARAM3 0: the extended signature's speed on the coarse scale.
        ASSERT_TRUE(kv::platform::WritePrivateProfileString("JVP2XR", "PARAM3", "0",
                                                            kv::devframework::GetSettingsPath()));
        model.ChooseTest(DiagTestChoice::ExtendedSignature);
        EXPECT_EQ(model.Label(DiagEntry::Third), Rc("sDIAG3"));
    });
}

TEST_F(Jvp2xrDiagnosticsPageTest, WithoutTheSignatureOptionTheFirstTestIsTheResponseTest) {
    kv::hartsim::Jvp2XrOptions options;
    // Clears the two option bits that offer the signature. The page then shows another caption for
    // the first test, hides the extended signature and lets ResponseTest stand as its own choice,
    // without a speed entry.
    options.optionConfig = {kNoSignatureOption};
    StartLine(options);
    OnLine([&](DiagnosticsPageModel& model) {
        EXPECT_EQ(model.ResponseCaption(), Rc("sDG24a"));
        EXPECT_FALSE(model.ExtendedShown());
        model.ChooseTest(DiagTestChoice::ResponseTest);
        EXPECT_EQ(model.Choice(), DiagTestChoice::ResponseTest);
        EXPECT_FALSE(model.EntryShown(DiagEntry::First));
        // A response test has no graph: its result greys the graph and the save.
        runAnswer = IDOK;
        // Answers the question whether the valve may move, which comes between the entry checks
        // and the runner. Together with runAnswer set to IDOK the page sees a completed run.
        m_notifier.QueueAnswer(IDOK);
        model.OnPerformDiag();
        ASSERT_EQ(runs.size(), 1U);
        EXPECT_TRUE(runs[0].request.responseTest);
        EXPECT_EQ(runs[0].texts.done, "Response Test Complete");
        EXPECT_EQ(runs[0].texts.failed, "Response Test Failed");
        // The response test has no data kind of its own and reports that of the standard
        // signature. The kind alone therefore does not tell whether there is a graph, which is why
        // the menu is checked as well.
        EXPECT_EQ(model.DataKind(), DiagDataKind::StandardSignature);
        EXPECT_TRUE(graphs.empty());
        // 192 is sent after a standard signature's run. A response test must not ask for it, and
        // its result text below consists of the two times and nothing after them.
        EXPECT_EQ(Count(192), 0);
        EXPECT_EQ(model.Results(),
                  "Response Time Open = 1.2 s\r\nResponse Time Closed = 1.1 s\r\n");
        for (const auto& item : model.ContextMenu()) {
            if (item.id == DiagnosticsPageModel::kViewGraph ||
                item.id == DiagnosticsPageModel::kSaveData) {
                EXPECT_FALSE(item.enabled) << item.id;
            }
        }
    });
}

TEST_F(Jvp2xrDiagnosticsPageTest, TheMenusGreyByLevelResultAndMode) {
    StartLine();
    OnLine([&](DiagnosticsPageModel& model) {
        using M = DiagnosticsPageModel;
        // Collects the greyed items in menu order, so the expected lists have to be written in
        // that order too. Separators have the id 0 and are left out, since their enabled flag says
        // nothing.
        const auto greyed = [&](bool tools) {
            std::vector<int> ids;
            for (const auto& item : tools ? model.ToolsMenu() : model.ContextMenu()) {
                if (item.id != 0 && !item.enabled) {
                    ids.push_back(item.id);
                }
            }
            return ids;
        };
        // Keeps the zeros of the separators, so the comparison checks the grouping as well as the
        // order. The context menu is the Tools menu without kUpdateConfigured and its separator.
        const auto ids = [&](bool tools) {
            std::vector<int> all;
            for (const auto& item : tools ? model.ToolsMenu() : model.ContextMenu()) {
                all.push_back(item.id);
            }
            return all;
        };
        EXPECT_EQ(ids(true), (std::vector<int>{M::kViewGraph, M::kSaveData, M::kDiagnosticReport, 0,
                                               M::kSaveAsLast, M::kSaveAsBaseline, 0,
                                               M::kResetCounters, 0, M::kUpdateConfigured, 0,
                                               M::kParam3Setup, M::kDetachTrend, M::kHelp}));
        EXPECT_EQ(ids(false),
                  (std::vector<int>{M::kViewGraph, M::kSaveData, M::kDiagnosticReport, 0,
                                    M::kSaveAsLast, M::kSaveAsBaseline, 0, M::kResetCounters, 0,
                                    M::kParam3Setup, M::kDetachTrend, M::kHelp}));
        struct Case {
            const char* name;
            int level;
            bool tests;
            std::uint8_t mode;
            std::vector<int> greyed;  // Tools menu
        };
        // Without a result the graph, both saves of a signature and the data file are greyed at
        // each level tried here. The last two cases differ only in the mode byte, which shows that
        // kUpdateConfigured depends on the mode and not on whether tests are allowed.
        const std::vector<Case> noResult{
            {"level 4, no result",
             4,
             true,
             3,
             {M::kViewGraph, M::kSaveData, M::kSaveAsLast, M::kSaveAsBaseline, M::kResetCounters}},
            {"level 2",
             2,
             true,
             3,
             {M::kViewGraph, M::kSaveData, M::kSaveAsLast, M::kSaveAsBaseline, M::kResetCounters,
              M::kParam3Setup}},
            {"tests off in normal mode",
             4,
             false,
             3,
             {M::kViewGraph, M::kSaveData, M::kSaveAsLast, M::kSaveAsBaseline, M::kResetCounters}},
            {"tests off in setup mode",
             4,
             false,
             0,
             {M::kViewGraph, M::kSaveData, M::kSaveAsLast, M::kSaveAsBaseline, M::kResetCounters,
              M::kUpdateConfigured}},
        };
        for (const Case& c : noResult) {
            SCOPED_TRACE(c.name);
            Jvp2xr().launch.userLevel = c.level;
            // The mode byte is set apart from EnableTests: the first is what the device reports,
            // the second the answer the page was given. The menu takes both into account, so a
            // case has to set the two.
            BoundBytes("Mode")[0] = c.mode;
            model.EnableTests(c.tests);
            EXPECT_EQ(greyed(true), c.greyed);
        }
        // A standard signature's result.
        BoundBytes("Mode")[0] = 3;
        // The level is raised before the run because performing needs at least 4; the case before
        // left it there, but this part should not rest on the order of the table above.
        Jvp2xr().launch.userLevel = 9;
        model.EnableTests(true);
        Choose(model, DiagTestChoice::StandardSignature);
        runAnswer = IDOK;
        m_notifier.QueueAnswer(IDOK);
        model.OnPerformDiag();
        ASSERT_EQ(model.DataKind(), DiagDataKind::StandardSignature);
        // With a result on the page the items open up by level: viewing the graph at 3, saving the
        // data and "Last" at 4, the baseline and the counter reset at 9. Levels between 4 and 9
        // are not tried.
        const std::vector<Case> withResult{
            {"level 9", 9, true, 3, {}},
            {"level 4", 4, true, 3, {M::kSaveAsBaseline, M::kResetCounters}},
            {"level 3",
             3,
             true,
             3,
             {M::kSaveData, M::kSaveAsLast, M::kSaveAsBaseline, M::kResetCounters}},
        };
        for (const Case& c : withResult) {
            SCOPED_TRACE(c.name);
            Jvp2xr().launch.userLevel = c.level;
            model.EnableTests(c.tests);
            EXPECT_EQ(greyed(true), c.greyed);
            // One list serves both menus because the item the context menu lacks,
            // kUpdateConfigured, is enabled in these cases.
            EXPECT_EQ(greyed(false), c.greyed);
        }
    });
}

TEST_F(Jvp2xrDiagnosticsPageTest, ActivationTakesTheLimitsFromTheOpenStop) {
    StartLine();
    OnLine([&](DiagnosticsPageModel& model) {
        struct Case {
            float openStop;
            float high;
        };
        for (const Case c : {Case{80.0F, 130.0F}, Case{100.0F, 105.0F}, Case{0.0F, 105.0F}}) {
            SCOPED_TRACE(c.openStop);
            // The new open stop is written before the activation, since that is when the page
            // takes its limits. Each case must replace the limit of the one before, and the 0
            // brings it back to 105.
            SetBound<float>("OpenStopPercentage", c.openStop);
            model.OnSetActive();
            EXPECT_EQ(model.PositionLimits().high, c.high);
        }
        SetBound<float>("OpenStopPercentage", 80.0F);
        model.OnSetActive();
        // 131 lies just above the limit of 130 that belongs to an open stop of 80, and it would
        // also be refused at 105. The message is what proves which limit was used, as it prints
        // the number.
        Choose(model, DiagTestChoice::StepTest, {{DiagEntry::Second, 131.0F}});
        model.OnPerformDiag();
        // The whole list is compared, so the refusal is the only box: the entries are checked
        // before the page asks whether the valve may move.
        EXPECT_EQ(Told(),
                  std::vector<std::string>{"Start and End positions must be between -5% and 130%"});
        EXPECT_TRUE(runs.empty());
    });
}

TEST_F(Jvp2xrDiagnosticsPageTest, CountersAndTheirReset) {
    StartLine();
    // The seconds are chosen to lie at the edges of an hour. 7199 s is one second short of two
    // hours and shows as "1", 3600 shows as "1" and 10799 as "2": the page cuts off and does not
    // round.
    Device([](kv::hartsim::Jvp2XrModel& m) { m.SetCounterTimes(7199.0, 3600.0, 10799.0); });
    OnLine([&](DiagnosticsPageModel& model) {
        model.OnSetActive();
        EXPECT_EQ(Count(139), 1);
        EXPECT_EQ(model.Counters()[2], "1");
        EXPECT_EQ(model.Counters()[3], "1");
        EXPECT_EQ(model.Counters()[4], "2");
        // Cancelled: nothing is sent.
        ClearWire();
        // The answer has to be queued before the call because the box is answered inside it. After
        // a refusal not even the read (139) may go out.
        m_notifier.QueueAnswer(IDCANCEL);
        model.OnResetContinuousDiagnostics();
        EXPECT_TRUE(Commands().empty());
        m_notifier.QueueAnswer(IDOK);
        model.OnResetContinuousDiagnostics();
        EXPECT_EQ(Told().back(), Rc("sCL5_49b"));
        // The reset (140) is followed by a fresh read (139) in that order. The zeros shown
        // afterwards are thus the device's own answer and not an assumption of the page.
        EXPECT_EQ(Commands(), (std::vector<int>{140, 139}));
        EXPECT_EQ(model.Counters()[2], "0");
        EXPECT_EQ(model.Counters()[3], "0");
    });
}

// A counter read at activation that gets no usable answer (lost, busy, from another address,
// garbled) keeps the counters shown and shows no box; the next answered read shows the device's.
TEST_F(Jvp2xrDiagnosticsPageTest, ALostCounterReadKeepsTheCountersShown) {
    StartLine();
    Device([](kv::hartsim::Jvp2XrModel& m) { m.SetCounterTimes(7200.0, 0.0, 0.0); });
    OnLine([&](DiagnosticsPageModel& model) {
        model.OnSetActive();
        ASSERT_EQ(model.Counters()[2], "2");
        using kv::hartsim::FaultKind;
        int hours = 2;
        for (const FaultKind kind : {FaultKind::NoReply, FaultKind::Busy, FaultKind::WrongAddress,
                                     FaultKind::BadChecksum}) {
            SCOPED_TRACE(kv::hartsim::FaultKindName(kind));
            // The device's counter is set to 0 while the page still shows the hours from before.
            // If the faulty answer were used after all, the page would show "0" and the comparison
            // would fail.
            Device([](kv::hartsim::Jvp2XrModel& m) { m.SetCounterTimes(0.0, 0.0, 0.0); });
            ClearWire();
            // The fault is scripted four times over, so that repeats of the same request meet it
            // as well and the read ends without an answer. The parentheses matter: they ask for
            // four copies of one fault.
            m_line.ScriptFaults(0, std::vector<kv::hartsim::Fault>(4, kv::hartsim::Fault{kind}));
            model.OnSetActive();
            EXPECT_GE(Count(139), 1);
            EXPECT_EQ(model.Counters()[2], std::to_string(hours));
            EXPECT_TRUE(Told().empty());
            // The expected value grows by one in each round, 2 to 3, then 4 and so on. An answered
            // read can then be told apart from a display that merely kept its old number.
            ++hours;
            Device(
                [hours](kv::hartsim::Jvp2XrModel& m) { m.SetCounterTimes(hours * 3600.0, 0, 0); });
            model.OnSetActive();
            EXPECT_EQ(model.Counters()[2], std::to_string(hours)) << "the next read is shown";
        }
    });
}

TEST_F(Jvp2xrDiagnosticsPageTest, SaveAsLastAndBaselineSendTheirCurve) {
    StartLine();
    OnLine([&](DiagnosticsPageModel& model) {
        struct Case {
            int curve;
        };
        for (const int curve : {1, 2}) {
            SCOPED_TRACE(curve);
            ClearWire();
            // Both saves use command 184 and differ in its one data byte, 1 or 2. Neither asks a
            // question first, as the check for no boxes at the end confirms.
            model.OnSaveAs(curve);
            EXPECT_EQ(Commands(), std::vector<int>{184});
            EXPECT_EQ(LastData(184), std::vector<std::uint8_t>{static_cast<std::uint8_t>(curve)});
        }
        EXPECT_TRUE(Told().empty());
    });
}

// The entries of each test: the message that refuses them, or the runner's request.
struct EntryCase {
    const char* name;
    DiagTestChoice choice;
    // Set on top of the defaults that the choice loads, so a case names just what it changes.
    // "step 40 to 60 by 25" sets the step size alone and is refused because 25 is more than the
    // span of 20.
    std::vector<std::pair<DiagEntry, float>> entries;
    std::string message;  // empty: the runner is asked
    // Called for accepted cases alone, so a refused one may leave it empty. An accepted case must
    // supply it: calling an empty std::function throws.
    std::function<void(const RunnerCall&)> request;
};

TEST_F(Jvp2xrDiagnosticsPageTest, EntriesGiveAMessageOrARun) {
    StartLine();
    const std::vector<EntryCase> cases{
        {"signature 10.25 %/s",
         DiagTestChoice::StandardSignature,
         {{DiagEntry::First, 10.25F}},
         Rc("sDG2"),
         {}},
        {"signature 0.9 %/s",
         DiagTestChoice::StandardSignature,
         {{DiagEntry::First, 0.9F}},
         Rc("sDG2"),
         {}},
        // 65 %/s is code 260, which would wrap to 4 in the 8 bits it is sent in.
        {"signature 65 %/s",
         DiagTestChoice::StandardSignature,
         {{DiagEntry::First, 65.0F}},
         Rc("sDG2"),
         {}},
        {"signature -2 %/s",
         DiagTestChoice::StandardSignature,
         {{DiagEntry::First, -2.0F}},
         Rc("sDG2"),
         {}},
        {"signature 2.5 %/s",
         DiagTestChoice::StandardSignature,
         {{DiagEntry::First, 2.5F}},
         "",
         [](const RunnerCall& run) {
             EXPECT_TRUE(run.request.standardSignature);
             // The standard signature's speed is sent in quarters of a percent per second: 2.5 * 4
             // = 10. The refused 10.25 would be code 41 and 0.9 has no whole code at all.
             EXPECT_EQ(run.request.speedCode, 10);
             EXPECT_EQ(run.texts.caption, "Diagnostics");
             EXPECT_EQ(run.texts.title, "");
             EXPECT_EQ(run.texts.done, "Std. Signature Complete");
             EXPECT_EQ(run.texts.failed, "Std. Signature Failed");
         }},
        {"step 40 to 60 by 25",
         DiagTestChoice::StepTest,
         {{DiagEntry::StepSize, 25.0F}},
         Rc("s2DG2"),
         {}},
        {"step of -1", DiagTestChoice::StepTest, {{DiagEntry::StepSize, -1.0F}}, Rc("s2DG2"), {}},
        // Entries that are no number are refused like any other outside their range.
        {"step from no number",
         DiagTestChoice::StepTest,
         {{DiagEntry::First, kNoNumber}},
         "Start and End positions must be between -5% and 105%",
         {}},
        {"step size no number",
         DiagTestChoice::StepTest,
         {{DiagEntry::StepSize, kNoNumber}},
         Rc("s2DG2"),
         {}},
        {"step rate infinite",
         DiagTestChoice::StepTest,
         {{DiagEntry::SampleRate, std::numeric_limits<float>::infinity()}},
         "The Sample Rate must be between 2 and 20",
         {}},
        {"step 40 to 40.01",
         DiagTestChoice::StepTest,
         {{DiagEntry::Second, 40.01F}, {DiagEntry::StepSize, 0.0F}},
         Rc("sDG25"),
         {}},
        {"step time 61",
         DiagTestChoice::StepTest,
         {{DiagEntry::Third, 61.0F}},
         "The time must be between 1 and 60 seconds.",
         {}},
        {"step rate 21",
         DiagTestChoice::StepTest,
         {{DiagEntry::SampleRate, 21.0F}},
         "The Sample Rate must be between 2 and 20",
         {}},
        {"step 60 s x 7/s",
         DiagTestChoice::StepTest,
         {{DiagEntry::Third, 60.0F}, {DiagEntry::SampleRate, 7.0F}},
         "The total samples (Time * SampleRate) exceeds 400.",
         {}},
        {"step 40.9 s x 10/s",
         DiagTestChoice::StepTest,
         {{DiagEntry::Third, 40.9F}, {DiagEntry::SampleRate, 10.0F}},
         "",
         [](const RunnerCall& run) {
             EXPECT_TRUE(run.request.stepTest);
             // Start, end and step size are not set by this case, so 40, 60 and 5 are the step
             // test's defaults arriving unchanged in the request.
             EXPECT_EQ(run.request.startValue, 40.0);
             EXPECT_EQ(run.request.endValue, 60.0);
             EXPECT_EQ(run.request.stepOrPoints, 5.0);
             // The time is cut to whole seconds before the sample total is checked: 40 * 10 = 400
             // is just allowed, while 40.9 * 10 = 409 would be refused. The case of 60 s at 7 per
             // second gives 420 and is.
             EXPECT_EQ(run.request.stepDuration, 40);
             EXPECT_EQ(run.request.sampleRate, 10);
             // Follows from the direction 1, which choosing the step test sets.
             EXPECT_TRUE(run.request.roundTrip);
             EXPECT_EQ(run.param, 10);
             EXPECT_EQ(run.texts.done, "Signature Complete");
             EXPECT_EQ(run.texts.failed, "Signature Failed");
         }},
        {"ramp from 3.7 mA", DiagTestChoice::RampTest, {{DiagEntry::First, 3.7F}}, Rc("sDG14"), {}},
        {"ramp to 20.3 mA",
         DiagTestChoice::RampTest,
         {{DiagEntry::Second, 20.3F}},
         Rc("sDG14"),
         {}},
        {"ramp of 201 steps",
         DiagTestChoice::RampTest,
         {{DiagEntry::Third, 201.0F}},
         Rc("sDG27"),
         {}},
        {"ramp of 200 steps",
         DiagTestChoice::RampTest,
         {{DiagEntry::Third, 200.0F}},
         "",
         [](const RunnerCall& run) {
             EXPECT_TRUE(run.request.rampTest);
             EXPECT_EQ(run.request.stepOrPoints, 200.0);
             // Compared as floats because 4.8 and 19.2 have no exact binary form. The entry is a
             // float, and the widened value in the request is not equal to the double 4.8.
             EXPECT_FLOAT_EQ(static_cast<float>(run.request.startValue), 4.8F);
             EXPECT_FLOAT_EQ(static_cast<float>(run.request.endValue), 19.2F);
         }},
        {"extended 40 to 49.9",
         DiagTestChoice::ExtendedSignature,
         {{DiagEntry::Second, 49.9F}},
         Rc("s2DG1a"),
         {}},
        {"extended to 106",
         DiagTestChoice::ExtendedSignature,
         {{DiagEntry::Second, 106.0F}},
         "Start and End positions must be between -5% and 105%",
         {}},
        {"extended 25.2 %/s",
         DiagTestChoice::ExtendedSignature,
         {{DiagEntry::Third, 25.2F}},
         "Speed must be 0.125 to 25 %/s.",
         {}},
        {"extended speed no number",
         DiagTestChoice::ExtendedSignature,
         {{DiagEntry::Third, kNoNumber}},
         "Speed must be 0.125 to 25 %/s.",
         {}},
        {"ramp of no number of steps",
         DiagTestChoice::RampTest,
         {{DiagEntry::Third, kNoNumber}},
         Rc("sDG27"),
         {}},
        {"extended 0.1 %/s",
         DiagTestChoice::ExtendedSignature,
         {{DiagEntry::Third, 0.1F}},
         "Speed must be 0.125 to 25 %/s.",
         {}},
        {"extended 25 %/s",
         DiagTestChoice::ExtendedSignature,
         {{DiagEntry::Third, 25.0F}},
         "",
         [](const RunnerCall& run) {
             EXPECT_TRUE(run.request.extendedSignature);
             EXPECT_EQ(run.request.stepOrPoints, 25.0);
             EXPECT_EQ(run.request.sampleRate, 10);
             EXPECT_EQ(run.request.stepDuration, 0);
             EXPECT_EQ(run.param, 10);
             // On the fine scale the speed is sent in eighths: 25 * 8 = 200, and the lowest
             // allowed speed of 0.125 becomes 1. The value is taken as the runner found it, before
             // the page puts the earlier one back.
             EXPECT_EQ(run.speed, 200);
             EXPECT_EQ(run.texts.title, "Extended Actuator Signature");
             EXPECT_EQ(run.texts.done, "Extended Signature Complete");
             EXPECT_EQ(run.texts.failed, "Extended Signature Failed");
         }},
    };
    OnLine([&](DiagnosticsPageModel& model) {
        // With no stroke time set, the accuracy question stays away. Each case then shows exactly
        // one box, which the size check below depends on.
        Jvp2xr().boundValues.Damping = 0;
        const auto speed = Bound<std::uint8_t>("Speed");
        for (const EntryCase& c : cases) {
            SCOPED_TRACE(c.name);
            runs.clear();
            const std::size_t boxes = Told().size();
            Choose(model, c.choice);
            for (const auto& [entry, value] : c.entries) {
                model.SetEntry(entry, value);
            }
            if (c.message.empty()) {
                // Queued for accepted entries alone. A refused case never reaches the question,
                // and an answer left over from it could be taken for that of a later case.
                m_notifier.QueueAnswer(IDOK);  // the valve will move
            }
            model.OnPerformDiag();
            const std::vector<std::string> told = Told();
            // One box per case, either the refusal or the question about moving the valve. It is
            // an ASSERT because back() on an empty list is undefined and the texts below would
            // belong to another case.
            ASSERT_EQ(told.size(), boxes + 1);
            if (!c.message.empty()) {
                EXPECT_EQ(told.back(), c.message);
                EXPECT_TRUE(runs.empty());
                continue;
            }
            EXPECT_EQ(told.back(), Rc("sCMON1b"));
            ASSERT_EQ(runs.size(), 1U);
            c.request(runs[0]);
            // A cancelled run leaves no result.
            EXPECT_EQ(model.DataKind(), DiagDataKind::None);
        }
        // Nothing of the refused entries reached the device's test command, and the speed the
        // entries and the cancelled runs set is put back.
        EXPECT_EQ(Count(190), 0);
        EXPECT_EQ(Bound<std::uint8_t>("Speed"), speed);
    });
}

TEST_F(Jvp2xrDiagnosticsPageTest, TheExtendedSignatureOnTheCoarseScale) {
    StartLine();
    OnLine([&](DiagnosticsPageModel& model) {
        // PARAM3 at 0 selects the coarse scale, with the same codes in quarters as the standard
        // signature: 10 gives 40 and 1 gives 4. 64 would be code 256, which becomes 0 in 8 bits,
        // and is refused.
        ASSERT_TRUE(kv::platform::WritePrivateProfileString("JVP2XR", "PARAM3", "0",
                                                            kv::devframework::GetSettingsPath()));
        struct Case {
            float speed;
            int code;  // 0: refused with sDG2
        };
        for (const Case c :
             {Case{10.0F, 40}, Case{1.0F, 4}, Case{10.25F, 0}, Case{0.9F, 0}, Case{64.0F, 0}}) {
            SCOPED_TRACE(c.speed);
            // Cleared for each speed, so that an empty list proves the refusal of this case and a
            // size of one proves its own run.
            runs.clear();
            Choose(model, DiagTestChoice::ExtendedSignature, {{DiagEntry::Third, c.speed}});
            if (c.code != 0) {
                m_notifier.QueueAnswer(IDOK);
            }
            model.OnPerformDiag();
            if (c.code == 0) {
                EXPECT_EQ(Told().back(), Rc("sDG2"));
                EXPECT_TRUE(runs.empty());
            } else {
                ASSERT_EQ(runs.size(), 1U);
                EXPECT_EQ(runs[0].speed, c.code);
            }
        }
    });
}

// The page reads the stroke time from Damping, an unsigned 16-bit field that holds a signed
// number: -1012 is stored as 64524. The message must show 12, which means neither the sign nor the
// 1000 may reach the text.
TEST_F(Jvp2xrDiagnosticsPageTest, ALongStrokeTimeAsksBeforeATest) {
    StartLine();
    OnLine([&](DiagnosticsPageModel& model) {
        // -1012: 12 s in the closing direction.
        Jvp2xr().boundValues.Damping = static_cast<std::uint16_t>(-1012);
        Choose(model, DiagTestChoice::StepTest);
        // A single answer is queued. IDNO ends the attempt at the first question, so the list
        // holds one box and the question about moving the valve is not asked.
        m_notifier.QueueAnswer(IDNO);
        model.OnPerformDiag();
        ASSERT_EQ(Told().size(), 1U);
        EXPECT_EQ(Told()[0],
                  "The device has Stroke Time been set to 12s. If you continue performing the "
                  "test,\r\nthe test result may not be accurate.\r\n\r\nAre you sure you want to "
                  "proceed?");
        EXPECT_TRUE(runs.empty());
        // The extended signature is not asked about.
        Choose(model, DiagTestChoice::ExtendedSignature);
        // The stroke time is still 12 s here. If the page asked about it, this answer would go to
        // that question and the last box would carry its text instead of sCMON1b.
        m_notifier.QueueAnswer(IDCANCEL);
        model.OnPerformDiag();
        EXPECT_EQ(Told().back(), Rc("sCMON1b"));
        // Below the setting's limit no question.
        ASSERT_TRUE(kv::platform::WritePrivateProfileString(
            "JVP2XR", "DiagWarningOnRateLimit", "13", kv::devframework::GetSettingsPath()));
        // The limit of 13 was written while the page was open and applies to the next run without
        // a new activation. A stroke time of 12 s now stays below it, and the page goes straight
        // to the move question.
        Choose(model, DiagTestChoice::StepTest);
        m_notifier.QueueAnswer(IDCANCEL);
        model.OnPerformDiag();
        EXPECT_EQ(Told().back(), Rc("sCMON1b"));
    });
}

TEST_F(Jvp2xrDiagnosticsPageTest, LimitsKeptDuringDiagnosticsStopEveryTestButTheRamp) {
    StartLine();
    OnLine([&](DiagnosticsPageModel& model) {
        // 0x82 sets bits 7 and 1 of the flags in the bound values, as if the Configure page's read
        // had brought them. The page looks at them when a test is performed, so no activation is
        // needed.
        SetBound<std::uint8_t>("ConfigFlags2", 0x82);
        for (const DiagTestChoice choice :
             {DiagTestChoice::StandardSignature, DiagTestChoice::StepTest,
              DiagTestChoice::ExtendedSignature}) {
            SCOPED_TRACE(static_cast<int>(choice));
            Choose(model, choice);
            // No answer is queued, because this refusal has to come before any question to the
            // user.
            model.OnPerformDiag();
            EXPECT_EQ(Told().back(), Rc("sDG26"));
        }
        Choose(model, DiagTestChoice::RampTest);
        // The ramp passes the check and gets as far as the move question. Cancelling there keeps
        // `runs` empty, so the one check at the end covers all four tests.
        m_notifier.QueueAnswer(IDCANCEL);
        model.OnPerformDiag();
        EXPECT_EQ(Told().back(), Rc("sCMON1b"));
        EXPECT_TRUE(runs.empty());
    });
}

TEST_F(Jvp2xrDiagnosticsPageTest, TheDataUnitComesBackOnEveryFailure) {
    StartLine();
    OnLine([&](DiagnosticsPageModel& model) {
        ASSERT_EQ(model.DataUnit(), 6);
        // The device's unit is made different from the page's 6. Were the unit taken over for a
        // test and not put back after a failure, DataUnit would show 7.
        SetBound<std::uint8_t>("PresUnits", 7);
        // A refused entry, a cancelled question, a cancelled run.
        Choose(model, DiagTestChoice::ExtendedSignature, {{DiagEntry::Second, 49.9F}});
        model.OnPerformDiag();
        EXPECT_EQ(model.DataUnit(), 6);
        Choose(model, DiagTestChoice::ExtendedSignature);
        m_notifier.QueueAnswer(IDCANCEL);
        model.OnPerformDiag();
        EXPECT_EQ(model.DataUnit(), 6);
        m_notifier.QueueAnswer(IDOK);
        model.OnPerformDiag();
        // The first two attempts must have ended before the runner, one at its entries and one at
        // the question. This third one reaches it and is cancelled there by the default runAnswer.
        ASSERT_EQ(runs.size(), 1U);
        EXPECT_EQ(model.DataUnit(), 6);
        // A run that left no curves.
        runAnswer = IDOK;
        m_notifier.QueueAnswer(IDOK);
        model.OnPerformDiag();
        // The run was only recorded, so it reports success while no curves exist. The page must
        // notice that from the curves and not rely on the runner's answer.
        EXPECT_EQ(Told().back(), "The extended signature did not perform correctly.");
        EXPECT_EQ(model.DataUnit(), 6);
        EXPECT_TRUE(graphs.empty());
    });
}

TEST_F(Jvp2xrDiagnosticsPageTest, TheStandardSignatureOnTheLine) {
    StartLine();
    runOnLine = true;
    OnLine([&](DiagnosticsPageModel& model) {
        Choose(model, DiagTestChoice::StandardSignature, {{DiagEntry::First, 4.0F}});
        m_notifier.QueueAnswer(IDOK);
        model.OnPerformDiag();
        ASSERT_EQ(runs.size(), 1U);
        // 4.0 %/s in quarters of a percent is code 16, the same number that the bound "Speed" and
        // the signature record hold further down.
        EXPECT_EQ(runs[0].request.speedCode, 16);
        EXPECT_EQ(Count(190), 1);
        EXPECT_EQ(model.DataKind(), DiagDataKind::StandardSignature);
        EXPECT_TRUE(model.DataShown());
        // 191 and 192 after the run, "Speed" as it was.
        EXPECT_GE(Count(191), 1);
        EXPECT_GE(Count(192), 1);
        EXPECT_EQ(Bound<std::uint8_t>("Speed"), 16);
        const std::string& results = model.Results();
        // rfind with position 0 can match at the start of the text alone, so this asks whether the
        // results begin with the two times. What follows them depends on the pressure unit and is
        // searched for separately.
        EXPECT_EQ(
            results.rfind("Response Time Open = 1.2 s\r\nResponse Time Closed = 1.1 s\r\n", 0), 0U)
            << results;
        EXPECT_NE(results.find("psi"), std::string::npos) << results;
        ASSERT_EQ(graphs.size(), 1U);
        EXPECT_EQ(graphs[0].kind, 1);
        EXPECT_FALSE(graphs[0].quiet);
        EXPECT_TRUE(graphs[0].hasSignatureParameters);
        EXPECT_EQ(graphs[0].xTitle, Rc("sGDG16") + " - psi");
        EXPECT_EQ(graphs[0].caption, Jvp2xr().parameters.Text("Tag") + " - 12/14/2026 09:05");
        const ak::DiagCurveSet& curves = ak::Diagnostics().diagCurves;
        // An ASSERT, since front() and back() below need points. Nine points fit positions from 10
        // to 90 in steps of 10.
        ASSERT_EQ(curves.A1.size(), 9U);
        EXPECT_EQ(curves.A2.front(), 10.0F);
        EXPECT_EQ(curves.A4.back(), 90.0F);
        EXPECT_EQ(ReportSignatureRecords().current.speed, 16);
        // The unit changed: the next activation brings the results to it without a graph shown.
        SetBound<std::uint8_t>("PresUnits", 12);
        model.OnSetActive();
        // The activation builds a second graph request with the quiet flag set, and the result
        // text changes from psi to kPa. No second run takes place for it.
        ASSERT_EQ(graphs.size(), 2U);
        EXPECT_TRUE(graphs[1].quiet);
        EXPECT_NE(model.Results().find("kPa"), std::string::npos) << model.Results();
    });
}

TEST_F(Jvp2xrDiagnosticsPageTest, TheStepTestOnTheLine) {
    StartLine();
    runOnLine = true;
    OnLine([&](DiagnosticsPageModel& model) {
        Choose(model, DiagTestChoice::StepTest,
               {{DiagEntry::Second, 50.0F}, {DiagEntry::Third, 2.0F}, {DiagEntry::StepSize, 0.0F}});
        // Comes after Choose, which would set the direction back to 1. With 0 the request must not
        // ask for a round trip, so the device steps one way.
        model.SetDirection(0);
        m_notifier.QueueAnswer(IDOK);
        model.OnPerformDiag();
        ASSERT_EQ(runs.size(), 1U);
        EXPECT_FALSE(runs[0].request.roundTrip);
        EXPECT_EQ(Count(190), 1);
        EXPECT_EQ(model.DataKind(), DiagDataKind::StepTest);
        EXPECT_FALSE(ak::Diagnostics().diagCurves.A1.empty());
        EXPECT_FALSE(model.Results().empty());
        ASSERT_EQ(graphs.size(), 1U);
        EXPECT_EQ(graphs[0].kind, 2);
        EXPECT_EQ(graphs[0].xTitle, Rc("sDG17"));
        EXPECT_EQ(graphs[0].yTitle, Rc("sDG16"));
        // The report runs the graph over the result.
        model.OnDiagnosticReport();
        ASSERT_EQ(reports.size(), 1U);
        EXPECT_EQ(reports[0].kind, 2);
        // A test its checks refuse leaves the result shown as it was.
        const ak::DiagCurveSet before = ak::Diagnostics().diagCurves;
        // A copy, like that of the curves just above. The page's results and the shared curve
        // store can change in place, and a reference would always compare equal to itself.
        const std::string results = model.Results();
        // The entry is set without a new choice, so start and end stay at 40 and 50. A step of 25
        // exceeds that span of 10 and is refused.
        model.SetEntry(DiagEntry::StepSize, 25.0F);
        model.OnPerformDiag();
        EXPECT_EQ(Told().back(), Rc("s2DG2"));
        EXPECT_EQ(ak::Diagnostics().diagCurves, before);
        EXPECT_EQ(model.Results(), results);
        EXPECT_EQ(model.DataKind(), DiagDataKind::StepTest);
    });
}

TEST_F(Jvp2xrDiagnosticsPageTest, TheRampStopsThePollTimerAroundTheRunner) {
    StartLine();
    OnLine([&](DiagnosticsPageModel& model) {
        Choose(model, DiagTestChoice::RampTest);
        // Cancelled and completed runs both give the timer back.
        for (const int answer : {IDCANCEL, IDOK}) {
            SCOPED_TRACE(answer);
            // Both records are cleared in each round, so the exact pair "stop", "start" is proved
            // for the cancelled and for the completed run separately.
            timer.clear();
            m_view.calls.clear();
            runAnswer = answer;
            m_notifier.QueueAnswer(IDOK);
            model.OnPerformDiag();
            EXPECT_EQ(timer, (std::vector<std::string>{"stop", "start"}));
            // The `timer` list shows what the page asked for; the view's calls show that it
            // reached the Monitor. SetTimer must be the last call, otherwise polling could remain
            // off after the ramp.
            EXPECT_NE(std::find(m_view.calls.begin(), m_view.calls.end(), "KillTimer 1"),
                      m_view.calls.end());
            EXPECT_EQ(m_view.calls.back(), "SetTimer 1");
        }
        // This run was only recorded and brought no curves, yet the ramp takes IDOK as a result,
        // unlike the extended signature. The single graph belongs to the completed round.
        EXPECT_EQ(model.DataKind(), DiagDataKind::RampTest);
        ASSERT_EQ(graphs.size(), 1U);
        EXPECT_EQ(graphs[0].kind, 3);
        EXPECT_EQ(graphs[0].xTitle, Rc("sDG20"));
    });
}

TEST_F(Jvp2xrDiagnosticsPageTest, TheRampTestOnTheLine) {
    StartLine();
    runOnLine = true;
    OnLine([&](DiagnosticsPageModel& model) {
        // A narrow ramp of three steps between 11 and 13 mA keeps the simulated run short while
        // still giving points in both pairs of curves.
        Choose(model, DiagTestChoice::RampTest,
               {{DiagEntry::First, 11.0F}, {DiagEntry::Second, 13.0F}, {DiagEntry::Third, 3.0F}});
        m_notifier.QueueAnswer(IDOK);
        model.OnPerformDiag();
        ASSERT_EQ(runs.size(), 1U);
        EXPECT_EQ(timer, (std::vector<std::string>{"stop", "start"}));
        EXPECT_EQ(model.DataKind(), DiagDataKind::RampTest);
        const ak::DiagCurveSet& curves = ak::Diagnostics().diagCurves;
        EXPECT_FALSE(curves.A1.empty());
        EXPECT_FALSE(curves.A3.empty());
        EXPECT_FALSE(model.Results().empty()) << "the ramp's evaluation";
        ASSERT_EQ(graphs.size(), 1U);
        EXPECT_EQ(graphs[0].kind, 3);
        EXPECT_EQ(graphs[0].yTitle, Rc("sDG19"));
        // Every test's graph names the positioner's actuator (the export's "Double Acting").
        EXPECT_TRUE(graphs[0].doubleActing);
    });
}

TEST_F(Jvp2xrDiagnosticsPageTest, TheExtendedSignatureOnTheLine) {
    StartLine();
    runOnLine = true;
    OnLine([&](DiagnosticsPageModel& model) {
        Choose(model, DiagTestChoice::ExtendedSignature, {{DiagEntry::Third, 10.0F}});
        m_notifier.QueueAnswer(IDOK);
        model.OnPerformDiag();
        ASSERT_EQ(runs.size(), 1U);
        // After a completed run "Speed" keeps the code of that run, 10 * 8 = 80 on the fine scale.
        // A cancelled or failed run puts the earlier value back instead.
        EXPECT_EQ(Bound<std::uint8_t>("Speed"), 80);
        EXPECT_EQ(model.DataKind(), DiagDataKind::ExtendedSignature);
        const ak::DiagCurveSet& curves = ak::Diagnostics().diagCurves;
        ASSERT_FALSE(curves.A1.empty());
        ASSERT_FALSE(curves.A3.empty());
        ASSERT_EQ(graphs.size(), 1U);
        EXPECT_EQ(graphs[0].kind, 6);
        EXPECT_EQ(graphs[0].speedLevel, 10);
        EXPECT_FLOAT_EQ(graphs[0].speedValue, 10.0F);
        // The graph's range comes from the start and end entries, which this test leaves at their
        // defaults of 40 and 60.
        EXPECT_EQ(graphs[0].rangeLow, 40.0F);
        EXPECT_EQ(graphs[0].rangeHigh, 60.0F);
        EXPECT_TRUE(graphs[0].doubleActing);
        const std::string& results = model.Results();
        EXPECT_NE(results.find("Spring Range"), std::string::npos) << results;
        EXPECT_NE(results.find("Friction"), std::string::npos) << results;
    });
}

TEST_F(Jvp2xrDiagnosticsPageTest, ALostLineEndsTheRunWithoutAResult) {
    StartLine();
    runOnLine = true;
    OnLine([&](DiagnosticsPageModel& model) {
        Choose(model, DiagTestChoice::StepTest, {{DiagEntry::Third, 2.0F}});
        m_notifier.QueueAnswer(IDOK);
        // Set before the run, since the runner calls it after each tick. Waiting for 190 on the
        // wire makes sure that the test has been started when the line goes; an earlier loss would
        // fail the start instead.
        m_run.afterTick = [&](kv::appkit::SetupRunner&) {
            if (Count(190) > 0) {
                LoseLine();
            }
        };
        model.OnPerformDiag();
        EXPECT_EQ(model.DataKind(), DiagDataKind::None);
        EXPECT_TRUE(ak::Diagnostics().diagCurves.A1.empty());
        EXPECT_TRUE(graphs.empty());
    });
}

// The device breaks the extended signature off in its last sweep, after the runner has taken
// the sweep before into the curves: the run ends failed, and the page keeps the result it
// showed (its kind, curves, text and speed) instead of the part the run collected.
TEST_F(Jvp2xrDiagnosticsPageTest, ARunTheDeviceBreaksOffKeepsTheResultShown) {
    StartLine();
    runOnLine = true;
    OnLine([&](DiagnosticsPageModel& model) {
        Choose(model, DiagTestChoice::StepTest,
               {{DiagEntry::Second, 50.0F}, {DiagEntry::Third, 2.0F}, {DiagEntry::StepSize, 0.0F}});
        model.SetDirection(0);
        m_notifier.QueueAnswer(IDOK);
        model.OnPerformDiag();
        ASSERT_EQ(model.DataKind(), DiagDataKind::StepTest);
        // Copied because the shared curve store is filled again by the next run. The copy is what
        // the store must equal once the broken run has been discarded.
        const ak::DiagCurveSet step = ak::Diagnostics().diagCurves;
        ASSERT_FALSE(step.A1.empty());
        const std::string results = model.Results();
        const auto speed = Bound<std::uint8_t>("Speed");

        Device([](kv::hartsim::Jvp2XrModel& m) { m.BreakOffDiagnostics(3); });
        // The clock moves on to 12/15/2026 17:40. If the page stamped the kept result with the
        // time of the failed run, the caption of the graph shown at the end would differ from the
        // first one.
        model.SetClock([] {
            std::tm later{};
            later.tm_year = 126;
            later.tm_mon = 11;
            later.tm_mday = 15;
            later.tm_hour = 17;
            later.tm_min = 40;
            return later;
        });
        Choose(model, DiagTestChoice::ExtendedSignature, {{DiagEntry::Third, 10.0F}});
        m_notifier.QueueAnswer(IDOK);
        model.OnPerformDiag();
        ASSERT_EQ(runs.size(), 2U);
        // The failed run did set its own speed, 10 * 8 = 80. This makes the later check
        // meaningful, where "Speed" must be back at the value it had before.
        EXPECT_EQ(runs[1].speed, 80);
        ASSERT_FALSE(m_run.rows.empty());
        EXPECT_EQ(m_run.rows[0].status, "Failed");
        EXPECT_EQ(model.DataKind(), DiagDataKind::StepTest);
        EXPECT_EQ(ak::Diagnostics().diagCurves, step);
        EXPECT_EQ(model.Results(), results);
        EXPECT_EQ(Bound<std::uint8_t>("Speed"), speed);
        EXPECT_EQ(graphs.size(), 1U) << "no graph of the broken run";
        // The graph shown afterwards is the step test's, with the time it was taken.
        model.OnViewDiagnosticGraph();
        ASSERT_EQ(graphs.size(), 2U);
        EXPECT_EQ(graphs[1].kind, 2);
        EXPECT_EQ(graphs[1].date, graphs[0].date);
        EXPECT_EQ(graphs[1].caption, graphs[0].caption);
    });
}

TEST_F(Jvp2xrDiagnosticsPageTest, OfflineTheTestsLoadRecords) {
    StartLine();
    OnLine([&](DiagnosticsPageModel& model) {
        // The page was opened on the device and goes offline while it is open. From here on
        // OnPerformDiag asks the picker for a record instead of asking the runner for a run.
        Jvp2xr().frameworkGlobals.Offline = 1;
        ClearWire();
        // Cancelled: nothing changes.
        Choose(model, DiagTestChoice::StepTest);
        model.OnPerformDiag();
        // The picker was asked for the kind that belongs to the chosen test, and its empty answer
        // must leave the page without data.
        EXPECT_EQ(picked, std::vector<std::string>{"STEP"});
        EXPECT_EQ(model.DataKind(), DiagDataKind::None);
        ak::DgnRecord step;
        step.firmwareVersion = 30202;
        step.start = 30.0F;
        step.end = 70.0F;
        // The four series are two pairs of x and y: time and measured position first, then the
        // stepped course from 30 to 70 with two points at each level.
        step.curves = {{0.0F, 0.5F, 1.0F}, {30.0F, 50.0F, 69.0F}, {0, 0, 1, 1}, {30, 30, 70, 70}};
        step.fileTag = "FV-202";
        pick = step;
        model.OnPerformDiag();
        EXPECT_EQ(model.DataKind(), DiagDataKind::StepTest);
        // Loading a record replaces the program's firmware number and the bound start and end with
        // those of the record, so what is shown afterwards goes by the device that made it and not
        // by the one connected.
        EXPECT_EQ(Jvp2xr().firmwareNumber, 30202);
        EXPECT_EQ(Bound<float>("StartPos"), 30.0F);
        EXPECT_EQ(Bound<float>("EndPos"), 70.0F);
        EXPECT_EQ(ak::Diagnostics().diagCurves.A2, step.curves.A2);
        ASSERT_EQ(graphs.size(), 1U);
        EXPECT_EQ(graphs[0].kind, 2);
        // The caption names the device of the file, at the time of loading.
        EXPECT_EQ(graphs[0].caption, "FV-202 - 12/14/2026 09:05");
        // A ramp record.
        ak::DgnRecord ramp;
        // The first pair runs up from 4 to 20 and the second back down from 20 to 4. The record
        // has no file tag, which leads to the caption checked below.
        ramp.curves = {{4, 12, 20}, {0, 50, 100}, {20, 12, 4}, {100, 50, 0}};
        pick = ramp;
        Choose(model, DiagTestChoice::RampTest);
        model.OnPerformDiag();
        EXPECT_EQ(picked.back(), "SIG-POS");
        EXPECT_EQ(model.DataKind(), DiagDataKind::RampTest);
        ASSERT_EQ(graphs.size(), 2U);
        EXPECT_EQ(graphs[1].caption, Jvp2xr().parameters.Text("Tag") + " - 12/14/2026 09:05")
            << "a record whose file names no device: the device's tag";
        // An extended record without start and end: the range of its first y series; the first
        // two series cut to the shorter one.
        ak::DgnRecord extended;
        extended.firmwareVersion = 30105;
        extended.pressureUnits = 7;
        extended.doubleActing = 1;
        // The first pair is uneven on purpose, five x values against four y values. The last x, 5,
        // has no partner and is dropped, which leaves four points; the y series runs from 20 to 65
        // and supplies the missing range.
        extended.curves = {{1, 2, 3, 4, 5}, {20, 35, 50, 65}, {5, 4, 3}, {65, 50, 35}};
        pick = extended;
        Choose(model, DiagTestChoice::ExtendedSignature);
        model.OnPerformDiag();
        EXPECT_EQ(picked.back(), "SIG-EXT");
        EXPECT_EQ(model.DataKind(), DiagDataKind::ExtendedSignature);
        // The unit is the record's own, since its pressures were stored in that unit.
        EXPECT_EQ(model.DataUnit(), 7);
        EXPECT_EQ(ak::Diagnostics().diagCurves.A1.size(), 4U);
        EXPECT_EQ(model.Entry(DiagEntry::First), 20.0F);
        EXPECT_EQ(model.Entry(DiagEntry::Second), 65.0F);
        ASSERT_EQ(graphs.size(), 3U);
        EXPECT_EQ(graphs[2].rangeLow, 20.0F);
        EXPECT_EQ(graphs[2].rangeHigh, 65.0F);
        EXPECT_EQ(graphs[2].firmwareVersion, 30105);
        EXPECT_TRUE(graphs[2].doubleActing);
        // A cancelled pick puts the unit back.
        pick.reset();
        model.OnPerformDiag();
        // The unit to return to is the 7 of the record still shown, not the 6 the page began with.
        EXPECT_EQ(model.DataUnit(), 7);
        // No runner and no device command offline.
        EXPECT_TRUE(runs.empty());
        EXPECT_EQ(Count(190), 0);
    });
}

}  // namespace
}  // namespace kv::jvp2xr::test
