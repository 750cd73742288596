// Orlent JVP's Diagnostics page through the real server on the simulated JVP (fast clock) with a
// fake test runner: the four tests' entries, captions and inclusive ranges, the runner's
// requests, the standard signature's reads and curves, the step evaluation, the positioner
// signature with the poll stopped and Diagnostic mode asked for again (also on a vanished
// line), the extended signature's order, span and hysteresis, the offline tests, every record
// kind written to a diagnostic data file on a fixed clock and read back, Save Current Sig. as
// Saved and Factory, the continuous diagnostics, and the menus' greying.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Jvp1LineFixture.h"
#include "ValveMotion.h"
#include "console/Jvp1Console.h"
#include "diagnostics/DgnRecordReader.h"
#include "diagnostics/DiagnosticDataFile.h"
#include "diagnostics/DiagnosticsPageModel.h"
#include "diagnostics/DiagnosticsState.h"
#include "diagnostics/Jvp1DiagFile.h"
#include "diagnostics/Jvp1DiagnosticsPage.h"
#include "diagnostics/PickDiagDataModel.h"
#include "diagnostics/SigRecordSets.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartsim/FaultInjector.h"

namespace kv::jvp::test {
namespace {

namespace ak = kv::appkit;
using ak::DiagDataKind;
using ak::DiagEntry;
using ak::DiagGraphRequest;
using ak::DiagnosticsPageModel;
using ak::DiagTestChoice;
using ak::DiagTestRequest;
using ak::DiagTestTask;
using kv::hartsim::Fault;
using kv::hartsim::FaultKind;
using M = DiagnosticsPageModel;

// Expected texts are looked up in the program's own text table by symbol, so a test names which
// text must appear and a reworded text does not break it.
std::string Rc(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

// Records the runs and answers them; `during` stands for what the runner does meanwhile.
class FakeRunner final : public Jvp1DiagRunner {
public:
    // What Run returns. False stands for a run that was cancelled, though `during` has still done
    // its work by then.
    bool answer = true;
    std::vector<DiagTestRequest> runs;
    // May be left empty. Run checks for that, since calling an empty std::function throws. Under
    // OnLine the fixture fills it with a wrapper, so a test sets the fixture's own `during`
    // instead of this one.
    std::function<void()> during;
    bool Run(const DiagTestRequest& request) override {
        // The request is recorded before anything else happens, so a cancelled run counts in
        // `runs` too, and `during` already finds its own request there.
        runs.push_back(request);
        if (during) {
            during();
        }
        return answer;
    }
};

// Answers the file dialog from a queue (nothing: cancel).
class QueuedChooser final : public ak::DgnFileChooser {
public:
    // Taken from the front, one for each dialog. Queue a path before the call that opens the
    // dialog; an answer nobody asked for stays and goes to the next dialog.
    std::deque<std::string> answers;
    std::optional<std::string> Choose(const ak::DgnDialogRequest& /*request*/) override {
        if (answers.empty()) {
            return std::nullopt;
        }
        // Copied before pop_front, which destroys the element that front() refers to.
        std::string answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// A step of `seconds` from `start` to `end` as the runner leaves it: 10 samples a second of a
// position that goes 90 % of the way at 1 s and overshoots by 5 % of the step at 2 s.
ak::DiagCurveSet StepCurves(float start, float end, int seconds) {
    ak::DiagCurveSet curves;
    // Signed, so a falling step works with the same formulas. For 60 to 40 the span is -20: the
    // position is 42 from 1 s on and 39 from 2 s on, one below the end.
    const float span = end - start;
    // The last sample lies 0.1 s before `seconds`. A 2 s step has samples 0 to 19 and so ends on
    // the 90 % level without reaching the overshoot, while 3 s or more contain it.
    for (int i = 0; i < 10 * seconds; ++i) {
        const float t = 0.1F * static_cast<float>(i);
        curves.A1.push_back(t);
        float v = start;
        // The later time is tested first. With the two conditions the other way round, i >= 10
        // would also catch the samples from 2 s on and the overshoot would be lost.
        if (i >= 20) {
            v = end + 0.05F * span;
        } else if (i >= 10) {
            v = start + 0.9F * span;
        }
        curves.A2.push_back(v);
    }
    // A3 and A4 hold the set point as a line of its own: at time 0 it goes straight up or down
    // from start to end, then runs level until `seconds`.
    curves.A3 = {0.0F, 0.0F, 0.0F, static_cast<float>(seconds)};
    curves.A4 = {start, start, end, end};
    return curves;
}

// Two strokes of an extended signature: spring 6..18 psi plus 1.5 psi friction opening, minus
// it closing.
ak::DiagCurveSet ExtendedCurves(float friction) {
    // The pressure the spring alone needs at a position in percent: 6 psi at 0, 12 psi at 50 and
    // 18 psi at 100.
    const auto spring = [](float position) { return 6.0F + 12.0F * position / 100.0F; };
    ak::DiagCurveSet curves;
    // Eleven points for each stroke, 10 % apart. At 50 % with a friction of 1.5 the opening stroke
    // needs 13.5 psi and the closing one 10.5, so half the gap between the strokes is the
    // friction.
    for (int i = 0; i <= 10; ++i) {
        const float opening = 10.0F * static_cast<float>(i);
        curves.A1.push_back(spring(opening) + friction);
        curves.A2.push_back(opening);
        // The closing stroke runs from 100 % down to 0, the order in which a valve would pass the
        // positions. The page turns it into rising order when it takes the hysteresis, so tests
        // that compare A3 and A4 have to reverse them first.
        const float closing = 100.0F - opening;
        curves.A3.push_back(spring(closing) - friction);
        curves.A4.push_back(closing);
    }
    return curves;
}

// Read in binary, so that the CR LF line ends of a diagnostic data file reach the comparison
// unchanged on Windows. A file that cannot be opened gives an empty string.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Takes calendar numbers and converts them to what std::tm counts: years from 1900 and months from
// 0. November 2004 becomes tm_year 104 and tm_mon 10. The fields not set here, seconds among them,
// stay zero.
std::tm At(int year, int month, int day, int hour, int minute) {
    std::tm at{};
    at.tm_year = year - 1900;
    at.tm_mon = month - 1;
    at.tm_mday = day;
    at.tm_hour = hour;
    at.tm_min = minute;
    return at;
}

// Puts the real page model on the simulated device and replaces what lies around it: runner, graph
// window, file dialog, record picker, poll timer and clock. The fakes write to the fields below
// and read their answers from them at the moment of each call, so a test can change an answer
// between two steps. A test starts the line first, then does its work inside OnLine. The
// diagnostics state is shared by the whole process, hence the reset both before and after each
// test.
class Jvp1DiagnosticsTest : public Jvp1LineOn<> {
protected:
    Jvp1DiagnosticsTest() { ak::ResetDiagnostics(); }
    ~Jvp1DiagnosticsTest() override {
        // The line goes down first, and the state that the program on it works with is reset after
        // that.
        StopLine();
        ak::ResetDiagnostics();
        ResetJvp1();
    }

    // The program on the simulated JVP in Diagnostic mode, then `body` with the page's model over
    // the program's device, host and dialogs and the fake runner.
    void OnLine(const std::function<void(DiagnosticsPageModel&)>& body, int userLevel = 9) {
        RunProgram(
            [&] {
                // The lambdas capture this fixture and look at its fields when they are called,
                // not when they are made. That is how a later change of displayState,
                // trendDetached or pickRecord takes effect on a page that is already running.
                Jvp1DiagnosticsLinks links;
                links.runner = withRunner ? &runner : nullptr;
                links.pollTimer = [&](bool running) {
                    // Shares one list with the runner's entry below, so the order of stopping the
                    // poll, running and starting it again can be compared as a whole.
                    order.push_back(running ? "start" : "stop");
                };
                links.displayState = [&] { return displayState; };
                links.sheetCommand = [&](int id) { sheet.push_back(id); };
                links.trendDetached = [&] { return trendDetached; };
                links.graph = [&](const DiagGraphRequest& request, bool report) {
                    (report ? reports : graphs).push_back(request);
                };
                links.picker = [&](const char* kind) -> std::optional<ak::DgnRecord> {
                    // The kind asked for is noted before the answer, so a cancelled pick leaves
                    // its trace as well.
                    picked.emplace_back(kind);
                    if (!pickRecord) {
                        return std::nullopt;
                    }
                    return pickRecord;
                };
                Jvp1DiagnosticsParts parts(std::move(links));
                // Asks for saveChoice at the time of saving. A test may therefore fill it in after
                // the model exists.
                parts.dialogs.SetSignatureChoice([&] { return saveChoice; });
                parts.dialogs.SetChooser(&chooser);
                // Wraps the test's `during`, which is looked up on each run. One test can thus
                // give every run other curves by assigning it again.
                runner.during = [&] {
                    order.push_back("runner");
                    if (during) {
                        during();
                    }
                };
                // The model works on the device, host and dialogs inside `parts`, which is
                // declared before it and so outlives it. Both end with this lambda, so `body` must
                // not keep the model.
                DiagnosticsPageModel model(parts.device, parts.host, parts.dialogs);
                SetUpJvp1DiagnosticsModel(model, parts);
                // Fixed time for graph captions and record headers, which can then be compared as
                // exact text.
                model.SetClock([this] { return clock; });
                // The identity and tag, as the Monitor reads them at start.
                (void)parts.device.Send(0);
                (void)parts.device.Send(13);
                // Comes after the two reads above, so that the page starts with the identity and
                // tag already known, as in the running program.
                model.Initialise();
                model.EnableTests(true);
                // Activation sends a command of its own, the counters' 139. The wire log is
                // emptied right after it, so Commands() in a test's body starts with what the test
                // itself causes.
                model.OnSetActive();
                ClearWire();
                body(model);
            },
            userLevel);
    }
    // The device put in Diagnostic mode before the program starts.
    void StartInDiagnosticMode() {
        kv::hartsim::JvpOptions options;
        // The mode is part of the options and has to be set before StartLine takes them.
        options.mode = kv::hartsim::JvpModel::kDiagnostic;
        StartLine(options);
    }
    // What the device's standard signature (190) leaves for 191.
    void DeviceSignatureResults() {
        Device(
            [](kv::hartsim::JvpModel& d) { kv::hartsim::table::StoreSignatureResults(d.Table()); });
    }

    // "Perform Diag." with the question before the test answered OK.
    void Perform(DiagnosticsPageModel& model) {
        // The question comes up inside OnPerformDiag, so its answer has to be waiting beforehand.
        // Offline tests call OnPerformDiag directly: no question is asked there, and a queued OK
        // would be left for some later box.
        m_notifier.QueueAnswer(IDOK);
        model.OnPerformDiag();
    }
    static void Choose(DiagnosticsPageModel& model, DiagTestChoice choice,
                       std::initializer_list<std::pair<DiagEntry, float>> entries = {}) {
        // Choosing comes first because it puts the test's default values into the entries, even
        // when the same test is chosen again. Values set before it would be lost; entries not
        // named here keep their defaults.
        model.ChooseTest(choice);
        for (const auto& [entry, value] : entries) {
            model.SetEntry(entry, value);
        }
    }
    // The boxes shown since the last call.
    std::vector<std::string> Told() {
        // BoxTexts gives the boxes of the whole test, and m_seen marks how many of them were
        // handed out already. After two boxes and one call, the next call starts at the third.
        // Calling it and dropping the result skips what came before.
        const std::vector<std::string> all = BoxTexts();
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(m_seen),
                                       all.end());
        m_seen = all.size();
        return fresh;
    }
    std::filesystem::path Scratch(const char* name) const { return m_scratch.Root() / name; }

    FakeRunner runner;
    bool withRunner = true;
    std::function<void()> during;
    // What happened in time order: "stop" and "start" from the poll timer, "runner" from the fake
    // runner. Clear it before a second run in the same test.
    std::vector<std::string> order;
    // Requests for the graph on screen; those made for a report go to `reports`, so a count here
    // is not disturbed by them.
    std::vector<DiagGraphRequest> graphs;
    std::vector<DiagGraphRequest> reports;
    std::vector<int> sheet;
    std::vector<std::string> picked;
    // Empty means that the user cancels the pick.
    std::optional<ak::DgnRecord> pickRecord;
    std::optional<ak::SignatureSaveChoice> saveChoice;
    QueuedChooser chooser;
    // What the page is told about the display. The value here lets activation read the counters;
    // kDiagDeviceLost stops it.
    int displayState = 7;
    bool trendDetached = false;
    // Shown month first, as 11/12/2004 14:30.
    std::tm clock = At(2004, 11, 12, 14, 30);

private:
    // Number of boxes already returned by Told.
    std::size_t m_seen = 0;
};

// One radio button and what it must lead to. `radio` and `chosen` differ for the first button,
// which selects the standard signature on this device. `labels` and `defaults` run in parallel,
// and their length is the number of entries that must be visible.
struct ChoiceCase {
    DiagTestChoice radio;
    DiagTestChoice chosen;
    std::vector<const char*> labels;  // of the shown entries, in order
    std::vector<float> defaults;
};

TEST_F(Jvp1DiagnosticsTest, TheFourTestsTakeTheirCaptionsEntriesAndDefaults) {
    const std::vector<ChoiceCase> cases{
        {DiagTestChoice::ResponseTest, DiagTestChoice::StandardSignature, {"sDIAG3"}, {4}},
        {DiagTestChoice::StepTest,
         DiagTestChoice::StepTest,
         {"sDIAG4", "sDIAG5", "sDIAG6"},
         {40, 60, 10}},
        {DiagTestChoice::RampTest,
         DiagTestChoice::RampTest,
         {"sDIAG7", "sDIAG8", "sDIAG9"},
         {4.8F, 19.2F, 10}},
        {DiagTestChoice::ExtendedSignature,
         DiagTestChoice::ExtendedSignature,
         {"sDIAG4", "sDIAG5", "sDIAG3"},
         {40, 60, 4}},
    };
    StartInDiagnosticMode();
    OnLine([&](DiagnosticsPageModel& model) {
        // The button captions and the extended signature's button belong to this device's setup of
        // the shared page model, so they are checked before a test is chosen.
        EXPECT_EQ(model.ResponseCaption(), "Std. Actuator Sig.");
        EXPECT_EQ(model.Options().rampCaption, "Positioner Sig.");
        EXPECT_TRUE(model.ExtendedShown());
        EXPECT_TRUE(model.ExtendedEnabled());
        EXPECT_FALSE(model.PerformEnabled()) << "no test chosen yet";
        for (const ChoiceCase& c : cases) {
            SCOPED_TRACE(static_cast<int>(c.radio));
            model.ChooseTest(c.radio);
            EXPECT_EQ(model.Choice(), c.chosen);
            EXPECT_TRUE(model.PerformEnabled());
            EXPECT_FALSE(model.DirectionShown());
            // These two entries and the direction belong to the shared page and stay hidden for
            // each of the four tests here.
            EXPECT_FALSE(model.EntryShown(DiagEntry::StepSize));
            EXPECT_FALSE(model.EntryShown(DiagEntry::SampleRate));
            // Walks the entries First, Second and Third by their enum values 0 to 2. For the
            // standard signature, which has one label, entry 0 must be shown and entries 1 and 2
            // hidden.
            for (std::size_t i = 0; i < 3; ++i) {
                const auto entry = static_cast<DiagEntry>(i);
                EXPECT_EQ(model.EntryShown(entry), i < c.labels.size()) << i;
                // Hidden entries have no label or default in the table, so reading on would go
                // past the end of the vectors.
                if (i < c.labels.size()) {
                    EXPECT_EQ(model.Label(entry), Rc(c.labels[i]));
                    EXPECT_FLOAT_EQ(model.Entry(entry), c.defaults[i]);
                }
            }
        }
        // Leaving Diagnostic mode turns the tests off.
        model.EnableTests(false);
        // The extended signature is still chosen from the last case. Perform is nevertheless off,
        // so a choice alone is not enough; the tests must be enabled too.
        EXPECT_FALSE(model.Enabled());
        EXPECT_FALSE(model.PerformEnabled());
    });
}

// `message` decides which half of a case counts. With a message the runner must not be called;
// without one, `task`, `start` and `end` are what the runner must receive. The standard signature
// has no positions, so its start and end are not compared.
struct EntryCase {
    const char* name;
    DiagTestChoice choice;
    std::vector<std::pair<DiagEntry, float>> entries;
    const char* message;  // none: the test runs
    DiagTestTask task = DiagTestTask::StandardSignature;
    float start = 0.0F;
    float end = 0.0F;
};

TEST_F(Jvp1DiagnosticsTest, EntriesOutsideTheirInclusiveRangesGiveTheirMessages) {
    using E = DiagEntry;
    // The cases sit on both sides of each limit. A speed of 0.9 fails and 10.9 passes, as if cut
    // to a whole number from 1 to 10, whereas a step time of 10.5 is refused against its limit of
    // 10. Positions go from -5 to 105, signals from 3.5 to 22. An extended range given downwards
    // is turned round before its span is checked: 60 to 40 runs as 40 to 60, 70 to 65 becomes 65
    // to 70 and is too narrow, and 45 to 55 is just wide enough.
    const std::vector<EntryCase> cases{
        {"speed 0", DiagTestChoice::ResponseTest, {{E::First, 0.9F}}, "sDG2"},
        {"speed 11", DiagTestChoice::ResponseTest, {{E::First, 11}}, "sDG2"},
        {"speed 1", DiagTestChoice::ResponseTest, {{E::First, 1}}, nullptr},
        {"speed 10.9", DiagTestChoice::ResponseTest, {{E::First, 10.9F}}, nullptr},
        {"step start below", DiagTestChoice::StepTest, {{E::First, -5.1F}}, "s2DG1"},
        {"step end above", DiagTestChoice::StepTest, {{E::Second, 105.1F}}, "s2DG1"},
        {"step equal ends", DiagTestChoice::StepTest, {{E::First, 50}, {E::Second, 50}}, "s2DG1"},
        {"step time 0.9", DiagTestChoice::StepTest, {{E::Third, 0.9F}}, "s2DG3"},
        {"step time 11", DiagTestChoice::StepTest, {{E::Third, 10.5F}}, "s2DG3"},
        {"step at the limits",
         DiagTestChoice::StepTest,
         {{E::First, -5}, {E::Second, 105}, {E::Third, 10}},
         nullptr,
         DiagTestTask::StepResponse,
         -5,
         105},
        {"step time 1",
         DiagTestChoice::StepTest,
         {{E::Third, 1}},
         nullptr,
         DiagTestTask::StepResponse,
         40,
         60},
        {"signal 3.4", DiagTestChoice::RampTest, {{E::First, 3.4F}}, "sDG14"},
        {"signal 22.1", DiagTestChoice::RampTest, {{E::Second, 22.1F}}, "sDG14"},
        {"time 0.5", DiagTestChoice::RampTest, {{E::Third, 0.5F}}, "sDG14a"},
        {"time 201", DiagTestChoice::RampTest, {{E::Third, 201}}, "sDG14a"},
        {"signals and time at the limits",
         DiagTestChoice::RampTest,
         {{E::First, 3.5F}, {E::Second, 22}, {E::Third, 200}},
         nullptr,
         DiagTestTask::RampTest,
         3.5F,
         22},
        {"extended start below", DiagTestChoice::ExtendedSignature, {{E::First, -6}}, "s2DG1"},
        {"extended speed 11", DiagTestChoice::ExtendedSignature, {{E::Third, 11}}, "sDG2"},
        {"extended 70 to 65 swapped, too close",
         DiagTestChoice::ExtendedSignature,
         {{E::First, 70}, {E::Second, 65}},
         "sDG22"},
        {"extended 60 to 40 swapped",
         DiagTestChoice::ExtendedSignature,
         {{E::First, 60}, {E::Second, 40}},
         nullptr,
         DiagTestTask::ExtendedSignature,
         40,
         60},
        {"extended 10 apart",
         DiagTestChoice::ExtendedSignature,
         {{E::First, 45}, {E::Second, 55}, {E::Third, 10}},
         nullptr,
         DiagTestTask::ExtendedSignature,
         45,
         55},
    };
    StartInDiagnosticMode();
    OnLine([&](DiagnosticsPageModel& model) {
        for (const EntryCase& c : cases) {
            SCOPED_TRACE(c.name);
            runner.runs.clear();
            (void)Told();
            // Restores the defaults, so no value leaks from the case before. "step time 1" relies
            // on this: it expects 40 to 60 right after a case that set -5 and 105.
            Choose(model, c.choice);
            for (const auto& [entry, value] : c.entries) {
                model.SetEntry(entry, value);
            }
            Perform(model);
            const std::vector<std::string> told = Told();
            ASSERT_FALSE(told.empty());
            // The question precedes the range checks, so refused entries are asked about too. A
            // refusal therefore shows exactly two boxes, the question and then the message.
            EXPECT_EQ(told[0], Rc("sCMON1b")) << "one question before every online test";
            if (c.message != nullptr) {
                EXPECT_TRUE(runner.runs.empty());
                ASSERT_EQ(told.size(), 2U);
                std::string expected = Rc(c.message);
                // This text has a place for a number, the largest step time, and must be filled in
                // before it can be compared. The std::string makes this a comparison of
                // characters, not of pointers.
                if (std::string(c.message) == "s2DG3") {
                    expected = kv::hartcmds::StringPrintf(expected.c_str(), 10);
                }
                EXPECT_EQ(told[1], expected);
                continue;
            }
            // On failure the second box is printed, which is normally the message that refused the
            // entries.
            ASSERT_EQ(runner.runs.size(), 1U) << (told.size() > 1 ? told[1] : "");
            const DiagTestRequest& run = runner.runs[0];
            EXPECT_EQ(run.task, c.task);
            EXPECT_EQ(run.caption, "Diagnostics");
            if (c.task != DiagTestTask::StandardSignature) {
                EXPECT_FLOAT_EQ(run.start, c.start);
                EXPECT_FLOAT_EQ(run.end, c.end);
            }
        }
    });
}

TEST_F(Jvp1DiagnosticsTest, TheStandardSignatureIsReadAndShownOverTheSpringRange) {
    StartInDiagnosticMode();
    OnLine([&](DiagnosticsPageModel& model) {
        // The unit psi, as the Monitor's reads at start leave it.
        SetBoundValue<std::uint8_t>("PresUnits", 6);
        // The configuration that holds the valve at a stop refuses the test.
        SetBoundValue<std::uint8_t>("ConfigFlags2", 0x04);
        // The speed stays in its entry for both attempts below, since the test is not chosen again
        // in between.
        Choose(model, DiagTestChoice::ResponseTest, {{DiagEntry::First, 7}});
        Perform(model);
        // The refusal comes after the question, in the same order as for a wrong entry, and the
        // runner is not reached.
        EXPECT_EQ(Told(), (std::vector<std::string>{Rc("sCMON1b"), Rc("sDG1")}));
        EXPECT_TRUE(runner.runs.empty());
        SetBoundValue<std::uint8_t>("ConfigFlags2", 0x00);

        // The fake runner sends nothing itself, so the results that a real run would leave in the
        // device are stored while it "runs". The page reads them with 191 afterwards.
        during = [this] { DeviceSignatureResults(); };
        ClearWire();
        Perform(model);
        ASSERT_EQ(runner.runs.size(), 1U);
        EXPECT_EQ(runner.runs[0].speedLevel, 7);
        EXPECT_EQ(runner.runs[0].completeText, "Std. Signature Complete");
        EXPECT_EQ(BoundValue<std::uint16_t>("Speed"), 7);
        const std::vector<int> commands = Commands();
        // Asserted because the next check takes the first two elements. Commands may follow these
        // two; their order at the front is what matters.
        ASSERT_GE(commands.size(), 2U);
        EXPECT_EQ(std::vector<int>(commands.begin(), commands.begin() + 2),
                  (std::vector<int>{192, 191}));
        EXPECT_EQ(model.DataKind(), DiagDataKind::StandardSignature);
        EXPECT_TRUE(model.DataShown());
        // The Results text is the console's text of 191, the curves b/256 of the spring range.
        CmdCtrlBlock block(1, 1);
        // The formatter needs the block to know whose answer to write. The values come from the
        // program's bound data, which the page's own 191 has just filled.
        block.m_Cmd = 191;
        EXPECT_EQ(model.Results(), FormatConsoleResponse(block));
        // Makes sure the text carries the friction from the device, since two equally empty texts
        // would satisfy the comparison above.
        EXPECT_NE(model.Results().find("1.50"), std::string::npos) << model.Results();
        EXPECT_EQ(ak::Diagnostics().diagCurves, Jvp1SignatureCurves(kCurrentSignature));
        EXPECT_FLOAT_EQ(BoundValue<float>("LowerSpringRange"), 6.0F);
        // One run draws one graph, and a drawing made on the way would show up here.
        ASSERT_EQ(graphs.size(), 1U);
        EXPECT_EQ(graphs[0].kind, 1);
        EXPECT_TRUE(graphs[0].hasSignatureParameters);
        EXPECT_EQ(graphs[0].speedLevel, 7);
        EXPECT_FLOAT_EQ(graphs[0].responseOpen, 1.2F);
        EXPECT_FLOAT_EQ(graphs[0].upperSpring, 18.0F);
        EXPECT_EQ(graphs[0].xTitle, "Pressure - psi");
        EXPECT_EQ(graphs[0].caption, "JVP - 11/12/2004 14:30");

        // View Diagnostic Graph shows the curves held, without reading again and without kind.
        ClearWire();
        model.OnViewDiagnosticGraph();
        // Nothing may go over the wire, because the curves and the signature's values are already
        // held. The friction checked below shows that those values still reach the graph.
        EXPECT_TRUE(Commands().empty());
        ASSERT_EQ(graphs.size(), 2U);
        EXPECT_EQ(graphs[1].kind, 0);
        EXPECT_FLOAT_EQ(graphs[1].friction, 1.5F);
    });
}

TEST_F(Jvp1DiagnosticsTest, TheStepIsEvaluatedAndACancelledRunKeepsNothing) {
    StartInDiagnosticMode();
    OnLine([&](DiagnosticsPageModel& model) {
        // The curves match the entries set below: from 60 down to 40 over 8 s. A falling step
        // makes sure that the evaluation handles the sign of the span.
        during = [] { ak::Diagnostics().diagCurves = StepCurves(60, 40, 8); };
        Choose(model, DiagTestChoice::StepTest,
               {{DiagEntry::First, 60}, {DiagEntry::Second, 40}, {DiagEntry::Third, 8}});
        Perform(model);
        ASSERT_EQ(runner.runs.size(), 1U);
        EXPECT_EQ(runner.runs[0].task, DiagTestTask::StepResponse);
        EXPECT_EQ(runner.runs[0].time, 8);
        EXPECT_EQ(runner.runs[0].completeText, "Signature Complete");
        EXPECT_EQ(model.DataKind(), DiagDataKind::StepTest);
        // Falling: 90 % down at 1.0 s passes 42.8; the lowest, 39, is 5 % beyond the end.
        EXPECT_EQ(model.Results(), "Results for step:\r\nT86 = 1.0 sec.\r\nOvershoot = 5.0 %");
        ASSERT_EQ(graphs.size(), 1U);
        EXPECT_EQ(graphs[0].xTitle, "Time (s)");
        EXPECT_EQ(graphs[0].yTitle, "Position (%)");

        // The runner writes other curves and then reports a cancel. The page has to put the
        // earlier result back, not merely skip the evaluation.
        runner.answer = false;
        during = [] { ak::Diagnostics().diagCurves = StepCurves(40, 60, 2); };
        Perform(model);
        // Building the curves anew gives the same floats bit for bit, so exact equality is the
        // right check here.
        EXPECT_EQ(ak::Diagnostics().diagCurves, StepCurves(60, 40, 8))
            << "a cancelled run leaves the result shown";
    });
}

TEST_F(Jvp1DiagnosticsTest, ThePositionerSignatureStopsThePollAndAsksForDiagnosticMode) {
    StartInDiagnosticMode();
    OnLine([&](DiagnosticsPageModel& model) {
        during = [] { ak::Diagnostics().diagCurves = StepCurves(20, 80, 3); };
        // The signals keep their defaults of 4.8 and 19.2. The time keeps its fraction, 12.5
        // reaching the runner as it is.
        Choose(model, DiagTestChoice::RampTest, {{DiagEntry::Third, 12.5F}});
        Perform(model);
        // The poll must be silent before the runner begins and may come back only after it has
        // ended.
        EXPECT_EQ(order, (std::vector<std::string>{"stop", "runner", "start"}));
        ASSERT_EQ(runner.runs.size(), 1U);
        EXPECT_EQ(runner.runs[0].task, DiagTestTask::RampTest);
        EXPECT_FLOAT_EQ(runner.runs[0].rampLength, 12.5F);
        const std::vector<int> commands = Commands();
        ASSERT_GE(commands.size(), 2U);
        // 152 asks for the mode and 249 reads back what the device is in. The two come first, in
        // this order.
        EXPECT_EQ(commands[0], 152);
        EXPECT_EQ(commands[1], 249);
        EXPECT_EQ(std::count(commands.begin(), commands.end(), 135), 0) << "no manual mode";
        EXPECT_EQ(model.DataKind(), DiagDataKind::RampTest);
        // A positioner signature has curves but no evaluation, so its Results text is empty.
        EXPECT_TRUE(model.Results().empty());
        ASSERT_EQ(graphs.size(), 1U);
        EXPECT_EQ(graphs[0].xTitle, "Input Signal (mA)");
        EXPECT_EQ(graphs[0].yTitle, "Position (%)");
        (void)Told();

        // The line vanishes after the runner: one unanswered read ends the wait with sDIAG2, the
        // result shown stays.
        order.clear();
        during = [this] {
            ak::Diagnostics().diagCurves = StepCurves(10, 90, 3);
            // Scripted from within the runner, so that what the page sends before the run is still
            // answered. The long list keeps the line silent for repeated attempts as well.
            m_line.ScriptFaults(0, std::vector<Fault>(200, Fault{FaultKind::NoReply}));
        };
        ClearWire();
        Perform(model);
        // The poll is started again even though the device was lost. If a failure left it stopped,
        // the display would stay frozen.
        EXPECT_EQ(order, (std::vector<std::string>{"stop", "runner", "start"}));
        const std::vector<int> lost = Commands();
        ASSERT_GE(lost.size(), 2U);
        EXPECT_EQ(std::vector<int>(lost.begin(), lost.begin() + 2), (std::vector<int>{152, 249}));
        EXPECT_EQ(std::count(lost.begin(), lost.end(), 249), 1) << "one read, not twenty";
        const std::vector<std::string> told = Told();
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.back(), Rc("sDIAG2"));
        // The runner had already written the 10 to 90 curves, so the page has to restore the
        // earlier ones. No second graph is drawn for the failed run either.
        EXPECT_EQ(ak::Diagnostics().diagCurves, StepCurves(20, 80, 3));
        EXPECT_EQ(graphs.size(), 1U);
    });
}

TEST_F(Jvp1DiagnosticsTest, TheExtendedSignatureTakesTheCurvesHysteresis) {
    StartInDiagnosticMode();
    OnLine([&](DiagnosticsPageModel& model) {
        // Start and end stay at their defaults of 40 and 60. The curves run over the full stroke,
        // which lets the spring range be read at both ends.
        during = [] { ak::Diagnostics().diagCurves = ExtendedCurves(1.5F); };
        Choose(model, DiagTestChoice::ExtendedSignature, {{DiagEntry::Third, 6}});
        Perform(model);
        ASSERT_EQ(runner.runs.size(), 1U);
        EXPECT_EQ(runner.runs[0].heading, "Extended Actuator Signature");
        EXPECT_EQ(runner.runs[0].completeText, "Extended Signature Complete");
        // The extended signature hands its speed over as a float in `speed`, where the standard
        // one uses `speedLevel`.
        EXPECT_FLOAT_EQ(runner.runs[0].speed, 6.0F);
        EXPECT_EQ(BoundValue<std::uint16_t>("Speed"), 6);
        EXPECT_EQ(model.DataKind(), DiagDataKind::ExtendedSignature);
        // Half the gap between the strokes. Midway between them lies the spring: 7.5 and 4.5 psi
        // at 0 % give 6, and 19.5 and 16.5 psi at 100 % give 18. The results come from float
        // arithmetic, hence the tolerance.
        EXPECT_NEAR(BoundValue<float>("Friction"), 1.5F, 1e-4F);
        EXPECT_NEAR(BoundValue<float>("LowerSpringRange"), 6.0F, 1e-4F);
        EXPECT_NEAR(BoundValue<float>("UpperSpringRange"), 18.0F, 1e-4F);
        EXPECT_EQ(model.Results(), Jvp1FrictionLines(1.0F));
        // 1.5 psi of friction in a spring range of 12 psi is 12.5 %.
        EXPECT_NE(model.Results().find("(12.5 %)"), std::string::npos) << model.Results();
        ASSERT_EQ(graphs.size(), 1U);
        EXPECT_EQ(graphs[0].kind, 6);

        // The friction's share of the spring range has no sign; equal ends give none. The unit
        // is psi, as the Monitor's reads at start leave it.
        SetBoundValue<std::uint8_t>("PresUnits", 6);
        struct FrictionCase {
            const char* name;
            float friction;
            float lower;
            float upper;
            float factor;  // of the pressure unit shown
            const char* text;
        };
        // The factor scales the three pressures but not the percentage: 3.00 of 24 is still 12.5
        // %. A friction of -3 keeps its sign as a pressure and loses it as a share, 3 of 12 being
        // 25.0 %. With both ends at 9 the range is zero and there is nothing to divide by, so the
        // text says n/a.
        const FrictionCase frictionCases[] = {
            {"as measured", 1.5F, 6.0F, 18.0F, 1.0F,
             "Friction = 1.50 psi (12.5 %)\r\nLower Spring Range = 6.00 psi\r\n"
             "Upper Spring Range = 18.00 psi"},
            {"ends the other way round", 1.5F, 18.0F, 6.0F, 1.0F,
             "Friction = 1.50 psi (12.5 %)\r\nLower Spring Range = 18.00 psi\r\n"
             "Upper Spring Range = 6.00 psi"},
            {"friction below zero", -3.0F, 6.0F, 18.0F, 1.0F,
             "Friction = -3.00 psi (25.0 %)\r\nLower Spring Range = 6.00 psi\r\n"
             "Upper Spring Range = 18.00 psi"},
            {"in another unit", 1.5F, 6.0F, 18.0F, 2.0F,
             "Friction = 3.00 psi (12.5 %)\r\nLower Spring Range = 12.00 psi\r\n"
             "Upper Spring Range = 36.00 psi"},
            {"equal ends", 1.5F, 9.0F, 9.0F, 1.0F,
             "Friction = 1.50 psi (n/a %)\r\nLower Spring Range = 9.00 psi\r\n"
             "Upper Spring Range = 9.00 psi"},
        };
        for (const FrictionCase& c : frictionCases) {
            SCOPED_TRACE(c.name);
            // The lines are written from the bound values, so setting these is enough and no run
            // is needed for each case.
            SetBoundValue("Friction", c.friction);
            SetBoundValue("LowerSpringRange", c.lower);
            SetBoundValue("UpperSpringRange", c.upper);
            EXPECT_EQ(Jvp1FrictionLines(c.factor), c.text);
        }
    });
}

TEST_F(Jvp1DiagnosticsTest, EveryRecordKindIsWrittenOnAFixedClockAndReadBack) {
    StartInDiagnosticMode();
    OnLine([&](DiagnosticsPageModel& model) {
        const std::filesystem::path path = Scratch("valve.dgn");
        // No held data: a new file gets only its header.
        chooser.answers.push_back(path.string());
        model.OnSaveDiagnosticData();
        // The tag and the device number are right-aligned in eight places each. The number is
        // written in decimal, so the 0xC801 checked below stands in the file as 51201.
        EXPECT_EQ(ReadAll(path), kv::hartcmds::StringPrintf(
                                     "JVP1.0  JVP DATA%8s%8ld11/12/2004 14:30\r\n",
                                     Jvp1().parameters.Text("Tag").c_str(), Jvp1DeviceNumber()));
        EXPECT_EQ(Jvp1DeviceNumber(), 0xC801);

        // The device's saved store takes its current signature; its factory one has a range
        // that starts below zero (signed hundredths: -0.50 to 16.50 psi).
        ak::SignatureBytes factoryCounts{};
        // A rising pattern of 5, 17, 29 and so on, chosen apart from the device's own signature so
        // that a mix-up of the stores would be noticed.
        for (std::size_t i = 0; i < factoryCounts.size(); ++i) {
            factoryCounts[i] = static_cast<std::uint8_t>(12 * i + 5);
        }
        Device([&](kv::hartsim::JvpModel& d) {
            d.SetStoredSignature(true, {factoryCounts.begin(), factoryCounts.end()}, -50, 1650, 3);
        });
        during = [this] { DeviceSignatureResults(); };
        Choose(model, DiagTestChoice::ResponseTest, {{DiagEntry::First, 7}});
        Perform(model);
        // Stores the signature just taken in the device's saved store. It has to come before the
        // file is saved, or SIG-S would hold whatever was there earlier.
        model.OnSaveAs(kSavedSignature);
        // Copied now, because the runs further down replace the held curves.
        const ak::DiagCurveSet current = ak::Diagnostics().diagCurves;
        // Asks for the current, saved and factory signatures together, which become three records.
        saveChoice = ak::SignatureSaveChoice{true, true, true};
        chooser.answers.push_back(path.string());
        ClearWire();
        model.OnSaveDiagnosticData();
        // The saved and factory signatures are read from the device at the time of saving. The
        // current one is already held and needs no command.
        EXPECT_EQ(Commands(), (std::vector<int>{193, 194}));
        const ak::DiagCurveSet saved = Jvp1SignatureCurves(kSavedSignature);
        const ak::DiagCurveSet factory = Jvp1SignatureCurves(kFactorySignature);
        // Compares with curves worked out from the test's own counts and range. Read as unsigned,
        // the lower end of -0.50 would come out as a large positive pressure.
        EXPECT_EQ(factory, ak::SignatureCurves(factoryCounts, -0.5F, 16.5F));
        // Taken after the two reads, which bring the speeds along; the record headers are checked
        // against them below.
        const int savedSpeed = BoundValue<std::uint8_t>("SavedSpeed");
        const int factorySpeed = BoundValue<std::uint8_t>("FactorySpeed");

        // Runs one test with the given curves and adds its record to the same file. `during`
        // outlives this call, so it captures its own copy of the curves, and the local sets remain
        // as the expected values.
        const auto saveKind = [&](DiagTestChoice choice, ak::DiagCurveSet curves,
                                  std::initializer_list<std::pair<DiagEntry, float>> entries) {
            during = [curves] { ak::Diagnostics().diagCurves = curves; };
            Choose(model, choice, entries);
            Perform(model);
            chooser.answers.push_back(path.string());
            model.OnSaveDiagnosticData();
        };
        const ak::DiagCurveSet step = StepCurves(40, 60, 2);
        // The file does not depend on the shape of a curve, so step samples serve for the
        // positioner signature as well.
        const ak::DiagCurveSet ramp = StepCurves(4, 20, 3);
        ak::DiagCurveSet extended = ExtendedCurves(1.5F);
        saveKind(DiagTestChoice::StepTest, step, {{DiagEntry::Third, 2}});
        saveKind(DiagTestChoice::RampTest, ramp, {});
        saveKind(DiagTestChoice::ExtendedSignature, extended, {{DiagEntry::Third, 5}});
        // Its closing stroke is held (and saved) in rising order once the hysteresis is taken.
        std::reverse(extended.A3.begin(), extended.A3.end());
        std::reverse(extended.A4.begin(), extended.A4.end());

        const std::string text = ReadAll(path);
        // The number after the kind is the speed, 7 from the entry. STEP and SIG-POS have no speed
        // and carry 0 in the same place, and SIG-EXT has the 5 entered above.
        EXPECT_NE(text.find("\r\nSIG-C    7 11/12/2004 14:30\r\n"), std::string::npos);
        EXPECT_NE(text.find(kv::hartcmds::StringPrintf("\r\nSIG-S   %2d 11/12/2004 14:30\r\n",
                                                       savedSpeed)),
                  std::string::npos);
        EXPECT_NE(text.find(kv::hartcmds::StringPrintf("\r\nSIG-F   %2d 11/12/2004 14:30\r\n",
                                                       factorySpeed)),
                  std::string::npos);
        EXPECT_NE(text.find("\r\nSTEP     0 11/12/2004 14:30\r\n"), std::string::npos);
        EXPECT_NE(text.find("\r\nSIG-POS  0 11/12/2004 14:30\r\n"), std::string::npos);
        EXPECT_NE(text.find("\r\nSIG-EXT  5 11/12/2004 14:30\r\n"), std::string::npos);
        // The parser takes the records alone, so the header is cut off first.
        const std::vector<ak::DgnRecord> records =
            ak::ParseDgnRecords(text.substr(ak::kDgnHeaderLength), ak::DgnFileKind::Jvp10);
        // An assertion, because the loop below uses the record index for the two expected lists as
        // well. The records stand in the order in which they were saved.
        ASSERT_EQ(records.size(), 6U);
        const std::vector<std::string> kinds{"SIG-C", "SIG-S",   "SIG-F",
                                             "STEP",  "SIG-POS", "SIG-EXT"};
        const std::vector<const ak::DiagCurveSet*> curves{&current, &saved, &factory,
                                                          &step,    &ramp,  &extended};
        for (std::size_t i = 0; i < records.size(); ++i) {
            SCOPED_TRACE(kinds[i]);
            EXPECT_EQ(records[i].recordKind, kinds[i]);
            // The file keeps two decimals.
            const auto near = [](const std::vector<float>& a, const std::vector<float>& b) {
                ASSERT_EQ(a.size(), b.size());
                for (std::size_t k = 0; k < a.size(); ++k) {
                    // Rounding to two decimals is off by 0.005 at most, and the rest is room for
                    // float error. A factory count of 5 gives -0.5 + 17 * 5 / 256, about -0.168,
                    // which is stored as -0.17.
                    EXPECT_NEAR(a[k], b[k], 0.0051F) << k;
                }
            };
            near(records[i].curves.A1, curves[i]->A1);
            near(records[i].curves.A2, curves[i]->A2);
            near(records[i].curves.A3, curves[i]->A3);
            near(records[i].curves.A4, curves[i]->A4);
        }
        // The saved record is the current signature that 184 stored.
        EXPECT_EQ(saved, current);
    });
}

TEST_F(Jvp1DiagnosticsTest, SaveCurrentSignatureSendsTheGuardValueAndClearsIt) {
    StartInDiagnosticMode();
    OnLine([&](DiagnosticsPageModel& model) {
        struct Case {
            int curve;
            std::uint16_t guard;
            int read;
            const char* speedName;
        };
        const Case cases[] = {{kSavedSignature, kSaveSignatureGuard, 193, "SavedSpeed"},
                              {kFactorySignature, kFactorySignatureGuard, 194, "FactorySpeed"}};
        during = [this] { DeviceSignatureResults(); };
        Choose(model, DiagTestChoice::ResponseTest, {{DiagEntry::First, 9}});
        Perform(model);
        // A device of the test's own reads the stores back, so these reads do not go through the
        // page.
        Jvp1DiagDevice device;
        ASSERT_TRUE(ReadJvp1StoredSignature(device, kFactorySignature).has_value());
        // The factory store's speed before anything is saved. Both stores are expected to show
        // this same value once the signature has been written to them.
        const int currentSpeed = BoundValue<std::uint8_t>("FactorySpeed");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.curve);
            std::uint16_t sent = 0;
            // Set to zero in the device first, so that a value found there afterwards must have
            // come with this 184.
            Device([&](kv::hartsim::JvpModel& d) { d.Table().SetNumber("Password", 0); });
            ClearWire();
            model.OnSaveAs(c.curve);
            EXPECT_EQ(Commands(), std::vector<int>{184});
            // Looks at what arrived in the device, while the check after it looks at the program's
            // own copy, which has to be zero again.
            Device([&](kv::hartsim::JvpModel& d) {
                sent = static_cast<std::uint16_t>(d.Table().Number("Password"));
            });
            EXPECT_EQ(sent, c.guard);
            EXPECT_EQ(BoundValue<std::uint16_t>("Password"), 0) << "never left for a later write";
            // The store is read back from the device before speed and curves are compared, so the
            // check does not rest on values the program held already.
            ASSERT_TRUE(ReadJvp1StoredSignature(device, c.curve).has_value());
            EXPECT_EQ(BoundValue<std::uint8_t>(c.speedName), currentSpeed);
            EXPECT_EQ(Jvp1SignatureCurves(c.curve), ak::Diagnostics().diagCurves);
        }
        // A refused 184 (operating mode) still clears the guard value.
        Device([](kv::hartsim::JvpModel& d) { d.Table().SetNumber("Mode", 3); });
        model.OnSaveAs(kSavedSignature);
        // The clearing must not depend on success: a guard value left behind after a refusal would
        // go out with a later write.
        EXPECT_EQ(BoundValue<std::uint16_t>("Password"), 0);
    });
}

TEST_F(Jvp1DiagnosticsTest, OfflineTheSignatureIsHeldAndTheOthersArePickedFromAFile) {
    StartInDiagnosticMode();
    OnLine([&](DiagnosticsPageModel& model) {
        // Set while the simulated line is up, so a command or a run started by mistake would work
        // and be noticed instead of failing quietly.
        Jvp1().frameworkGlobals.Offline = 1;
        // The configuration that forbids the test online does not keep the signature held.
        SetBoundValue<std::uint8_t>("ConfigFlags2", 0x0C);
        // Points at the bound bytes themselves, so the loop changes the signature held by the
        // program. The highest value, 170, fits a byte.
        std::uint8_t* signature = BoundBytes("SignatureIn");
        for (int i = 0; i < 18; ++i) {
            signature[i] = static_cast<std::uint8_t>(10 * i);
        }
        (void)Told();
        Choose(model, DiagTestChoice::ResponseTest);
        // Called without a queued answer, since no question may come up offline.
        model.OnPerformDiag();
        EXPECT_TRUE(runner.runs.empty());
        EXPECT_TRUE(Told().empty()) << "no question, no refusal offline";
        EXPECT_EQ(model.DataKind(), DiagDataKind::StandardSignature);
        EXPECT_EQ(ak::Diagnostics().diagCurves, Jvp1SignatureCurves(kCurrentSignature));
        // The second byte is 10 and so stands for 10/256 of the spring range above its lower end.
        // Dividing by 256 keeps even a byte of 255 just below the upper end.
        EXPECT_FLOAT_EQ(
            ak::Diagnostics().diagCurves.A1[1],
            BoundValue<float>("LowerSpringRange") +
                (BoundValue<float>("UpperSpringRange") - BoundValue<float>("LowerSpringRange")) *
                    10.0F / 256.0F);

        struct Case {
            DiagTestChoice choice;
            const char* kind;
            DiagDataKind held;
        };
        const Case cases[] = {
            {DiagTestChoice::StepTest, "STEP", DiagDataKind::StepTest},
            {DiagTestChoice::RampTest, "SIG-POS", DiagDataKind::RampTest},
            {DiagTestChoice::ExtendedSignature, "SIG-EXT", DiagDataKind::ExtendedSignature}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.kind);
            picked.clear();
            // Each case begins with a cancelled pick. What must survive it is the result of the
            // case before, or the standard signature for the first one.
            pickRecord.reset();
            const DiagDataKind before = model.DataKind();
            Choose(model, c.choice);
            model.OnPerformDiag();
            // The picker is asked for the record kind under the name it has in the file, so that
            // records of other tests are not offered.
            EXPECT_EQ(picked, std::vector<std::string>{c.kind});
            EXPECT_EQ(model.DataKind(), before) << "a cancelled pick keeps the result";
            ak::DgnRecord record;
            record.curves = c.held == DiagDataKind::ExtendedSignature ? ExtendedCurves(2.0F)
                                                                      : StepCurves(30, 70, 10);
            pickRecord = record;
            // The same request again, now with a record to pick. Its curves take the place of the
            // runner's.
            model.OnPerformDiag();
            EXPECT_EQ(model.DataKind(), c.held);
            // The hysteresis puts the closing stroke of an extended signature in rising order.
            EXPECT_EQ(ak::Diagnostics().diagCurves.A1, record.curves.A1);
            EXPECT_EQ(ak::Diagnostics().diagCurves.A2, record.curves.A2);
        }
        // From the extended record, the last case, whose strokes lie 4 psi apart.
        EXPECT_NEAR(BoundValue<float>("Friction"), 2.0F, 1e-4F);
        EXPECT_TRUE(runner.runs.empty());

        // An offline step record whose start and end are equal cannot be evaluated.
        ak::DgnRecord flat;
        // The entries hold their defaults of 40 and 60 here, so the equal ends can only have come
        // from the record itself.
        flat.curves = StepCurves(50, 50, 10);
        pickRecord = flat;
        Choose(model, DiagTestChoice::StepTest);
        (void)Told();
        model.OnPerformDiag();
        EXPECT_EQ(Told(), std::vector<std::string>{Rc("s2DG1")});
        EXPECT_TRUE(model.Results().empty());

        // A step time below a second (offline the entry is not checked) examines no sample:
        // no results, and nothing to tell.
        ak::DgnRecord rising;
        rising.curves = StepCurves(30, 70, 10);
        pickRecord = rising;
        // The time is taken from the entry even though the curves come from a file. The record is
        // held and shown as usual; just its evaluation finds nothing to work on.
        Choose(model, DiagTestChoice::StepTest, {{DiagEntry::Third, 0.5F}});
        model.OnPerformDiag();
        EXPECT_EQ(model.DataKind(), DiagDataKind::StepTest);
        EXPECT_EQ(ak::Diagnostics().diagCurves, rising.curves);
        EXPECT_TRUE(model.Results().empty()) << model.Results();
        EXPECT_TRUE(Told().empty());
        // The same record over its step time has its results.
        Choose(model, DiagTestChoice::StepTest, {{DiagEntry::Third, 10}});
        model.OnPerformDiag();
        // From 30 to 70, 86 % is reached at 64.4. The position is 66 at 1.0 s and peaks at 72,
        // which is 2 beyond the end in a span of 40.
        EXPECT_EQ(model.Results(), "Results for step:\r\nT86 = 1.0 sec.\r\nOvershoot = 5.0 %");
    });
}

TEST_F(Jvp1DiagnosticsTest, TheCountersAreReadAndReset) {
    StartInDiagnosticMode();
    OnLine([&](DiagnosticsPageModel& model) {
        // The counters were filled by the activation in OnLine, whose traffic has since been
        // cleared from the log.
        EXPECT_EQ(model.Counters()[0], std::to_string(BoundValue<std::uint32_t>("Travel1")));
        // Cancel at the question: nothing is sent.
        m_notifier.QueueAnswer(IDCANCEL);
        model.OnResetContinuousDiagnostics();
        EXPECT_TRUE(Commands().empty());
        m_notifier.QueueAnswer(IDOK);
        model.OnResetContinuousDiagnostics();
        // 140 resets the counters in the device and 139 reads them again, so the zeros checked
        // below come from the device.
        EXPECT_EQ(Commands(), (std::vector<int>{140, 139}));
        for (const std::string& counter : model.Counters()) {
            EXPECT_EQ(counter, "0");
        }
        // Activation reads them, except while the device does not answer.
        ClearWire();
        model.OnSetActive();
        EXPECT_EQ(Commands(), std::vector<int>{139});
        // The page asks for the state at each activation, so changing the field is enough and the
        // model need not be set up again.
        displayState = kDiagDeviceLost;
        ClearWire();
        model.OnSetActive();
        EXPECT_TRUE(Commands().empty());
    });
}

// `greyed` lists ids in menu order, because it is compared as a sequence. `signatureHeld` can turn
// a result on but not take it away, so the cases with nothing held must stay first in the table.
struct MenuCase {
    const char* name;
    bool tests;
    int level;
    bool signatureHeld;
    std::vector<int> greyed;
};

std::vector<int> Greyed(const std::vector<ak::DiagMenuItem>& menu) {
    std::vector<int> greyed;
    for (const ak::DiagMenuItem& item : menu) {
        // Id 0 is a separator and is left out, whatever its enabled flag says.
        if (item.id != 0 && !item.enabled) {
            greyed.push_back(item.id);
        }
    }
    return greyed;
}

TEST_F(Jvp1DiagnosticsTest, TheMenusGreyByTestsLevelAndHeldData) {
    constexpr int view = M::kViewGraph;
    constexpr int save = M::kSaveData;
    constexpr int reset = M::kResetCounters;
    // Each group depends on its own condition. Viewing needs held data and is still allowed at
    // level 3; saving to a file and to the saved store works at level 4 but not at 3; the factory
    // store and the counter reset are greyed at level 4 and open at 9. With the tests off all five
    // are greyed, even at level 9 with a signature held.
    const std::vector<MenuCase> cases{
        {"nothing held", true, 9, false, {view, save, kDiagSaveAsSaved, kDiagSaveAsFactory}},
        {"nothing held, level 0",
         true,
         0,
         false,
         {view, save, kDiagSaveAsSaved, kDiagSaveAsFactory, reset}},
        {"tests off", false, 9, true, {view, save, kDiagSaveAsSaved, kDiagSaveAsFactory, reset}},
        {"level 9 with a signature", true, 9, true, {}},
        {"level 4", true, 4, true, {kDiagSaveAsFactory, reset}},
        {"level 3", true, 3, true, {save, kDiagSaveAsSaved, kDiagSaveAsFactory, reset}},
    };
    StartInDiagnosticMode();
    OnLine([&](DiagnosticsPageModel& model) {
        std::vector<int> ids;
        for (const ak::DiagMenuItem& item : model.ContextMenu()) {
            ids.push_back(item.id);
        }
        // The zeros are separators, so this fixes the grouping as well as the order.
        EXPECT_EQ(ids, (std::vector<int>{view, save, kDiagRunReport, 0, kDiagSaveAsSaved,
                                         kDiagSaveAsFactory, 0, kDiagReportSetup, kDiagReport, 0,
                                         reset, 0, M::kDetachTrend, M::kHelp}));
        for (const MenuCase& c : cases) {
            SCOPED_TRACE(c.name);
            // Takes a signature once, for the first case that needs it. The case before has left
            // level 0, so level and tests are raised for the run and set to the case's own values
            // afterwards.
            if (c.signatureHeld && model.DataKind() == DiagDataKind::None) {
                Jvp1().launch.userLevel = 9;
                model.EnableTests(true);
                Choose(model, DiagTestChoice::ResponseTest);
                Perform(model);
                ASSERT_EQ(model.DataKind(), DiagDataKind::StandardSignature);
            }
            // Set directly in the program's launch data. The menus are built on each call and pick
            // the level up without another step.
            Jvp1().launch.userLevel = c.level;
            model.EnableTests(c.tests);
            EXPECT_EQ(Greyed(model.ToolsMenu()), c.greyed);
            EXPECT_EQ(Greyed(model.ContextMenu()), c.greyed);
        }
        Jvp1().launch.userLevel = 9;
        model.EnableTests(true);
        // With everything else allowed, a trend that is already detached greys its own item and
        // nothing more.
        trendDetached = true;
        EXPECT_EQ(Greyed(model.ContextMenu()), std::vector<int>{M::kDetachTrend});
    });
}

}  // namespace
}  // namespace kv::jvp::test
