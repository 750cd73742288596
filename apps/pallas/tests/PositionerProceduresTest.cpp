// The positioner procedures on a recording device: the entry ranges of the manual setpoint, the
// open stop adjustment, the aggressiveness, the supply pressure by unit and the signal
// calibration; the pressure-zero failure text; manual find stops' failure bit; what follows
// the automatic tuning's run; the tuning values' store and compare.

#include "maintenance/PositionerProcedures.h"
#include "maintenance/MaintenanceTuning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hart/HartLock.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "setup/SetupMeasurements.h"

namespace kv::pallas {
namespace positioner_procedures_test {

// Runs the positioner procedures and the tuning state against an in-memory device, so each result
// can be judged from a request log and a map of variables. RecordingPositioner logs a request,
// looks up its scripted outcome and lets a callback fill in variables as a reply would.
// PositionerProceduresTest supplies hooks that replay queued user answers and record the texts
// shown, and its runner hook puts a "run" marker into the same log, so requests before and after a
// run can be told apart. MaintenanceTuningTest adds the tuning state on top of the same device and
// hooks. Scripts have to be in place before the procedure under test is called.
class RecordingPositioner final : public PositionerDevice {
public:
    // The key is the command alone when the sub-command is negative, else both joined: Send(155,
    // -1) gives "155" and Send(167, 0) gives "167/0". The same key is used in the log, in the
    // scripted answers and in the callback.
    int Send(int command, int subCommand) override {
        const std::string request =
            subCommand < 0 ? std::to_string(command)
                           : std::to_string(command) + "/" + std::to_string(subCommand);
        // Logged before the outcome is looked up, so refused and unanswered requests appear in the
        // log as well.
        sent.push_back(request);
        const auto answer = answers.find(request);
        const int outcome = answer != answers.end() ? answer->second : status;
        // The callback runs before the outcome is returned, so the caller already finds the
        // reply's values in the variables. A request that was not answered leaves them as they
        // were.
        if (outcome == kv::appkit::kSendAnswered && onAnswered) {
            onAnswered(request);
        }
        return outcome;
    }
    void SendCanned(const char* name) override { sent.push_back(name); }
    // Indexing the map creates a missing name with 0, so a variable no test has set reads as 0
    // rather than failing.
    double Get(const char* name) override { return values[name]; }
    void Set(const char* name, double value) override {
        values[name] = value;
        writes.push_back(name);
    }
    void PostProcess(int /*command*/) override {}
    void Pause(std::chrono::milliseconds pause) override { pauses.push_back(pause); }
    // An unknown name gets an empty list here, so it yields no value, as does an index past the
    // end of a known list.
    std::optional<double> GetAt(const char* name, int index) override {
        const auto& list = arrays[name];
        if (index >= static_cast<int>(list.size())) {
            return std::nullopt;
        }
        return list[static_cast<std::size_t>(index)];
    }
    // The request takes the normal path, log and callback included, but the caller gets
    // quietStatus. A test can therefore fail the quiet requests alone while the plain ones are
    // still answered.
    int SendQuiet(int command, int subCommand) override {
        Send(command, subCommand);
        return quietStatus;
    }
    // Only logged, in its place among the requests; the variables keep their values.
    void ClearTuneParameters() override { sent.push_back("clear"); }
    kv::appkit::SetupDevice& Setup() override { return m_setup; }

    int status = 1;
    std::map<std::string, int> answers;  // by request, in place of `status`
    // A request the device answered, as the device object unpacks its reply into the values.
    std::function<void(const std::string& request)> onAnswered;
    int quietStatus = 1;
    std::map<std::string, double> values;
    // Both arrays start with two zero entries, so indexes 0 and 1 can be read and no status bit is
    // set until a test sets one.
    std::map<std::string, std::vector<double>> arrays{{"OptionConfig", {0, 0}},
                                                      {"CurrentStatus", {0, 0}}};
    std::vector<std::string> sent;
    std::vector<std::string> writes;
    std::vector<std::chrono::milliseconds> pauses;

private:
    // The same recording as the set-up runner's tasks reach it.
    class SetupView final : public kv::appkit::SetupDevice {
    public:
        explicit SetupView(RecordingPositioner& device) : m_device(device) {}
        int Send(int command, int subCommand) override {
            return m_device.Send(command, subCommand);
        }
        int SendQuiet(int command, int subCommand) override {
            return m_device.SendQuiet(command, subCommand);
        }
        // Reports an answer whatever `status` and `answers` hold, since the device's own canned
        // request returns no outcome to pass on.
        int SendCanned(const char* name) override {
            m_device.SendCanned(name);
            return kv::appkit::kSendAnswered;
        }
        double Get(const char* name) override { return m_device.Get(name); }
        void Set(const char* name, double value) override { m_device.Set(name, value); }
        // Removes the entry altogether; a later Get puts it back as 0.
        void Forget(const char* name) override { m_device.values.erase(name); }
        std::string GetText(const char* /*name*/) override { return {}; }
        void SetText(const char* /*name*/, const std::string& /*text*/) override {}
        std::optional<double> GetAt(const char* name, int index) override {
            return m_device.GetAt(name, index);
        }
        void PostProcess(int command) override { m_device.PostProcess(command); }
        void Pause(std::chrono::milliseconds pause) override { m_device.Pause(pause); }

    private:
        // Bound to the enclosing recorder, so requests made through either interface land in one
        // log in the order they were made.
        RecordingPositioner& m_device;
    };
    // Passing *this during construction is sound because the view only binds the reference and
    // calls nothing on the recorder yet.
    SetupView m_setup{*this};
};

class PositionerProceduresTest : public ::testing::Test {
protected:
    // The program texts are loaded only while none are present, so later tests in the same process
    // reuse them. If loading fails, the fatal assertion keeps the test body from running with
    // missing texts.
    void SetUp() override {
        std::string error;
        if (kv::rc::ProgramTexts() == nullptr) {
            ASSERT_TRUE(kv::rc::LoadProgramTexts("pallas", error)) << error;
        }
        // Each question takes the next queued answer, and IDOK once the queue is empty, so a test
        // queues answers only where it needs something else or has to fix their order.
        m_hooks.ask = [this](const std::string& text, unsigned) {
            boxes.push_back(text);
            if (answers.empty()) {
                return IDOK;
            }
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        };
        // An empty queue returns no value, as an entry dialog left without one would. The prompts
        // are kept apart from the box texts.
        m_hooks.inputValue = [this](const std::string& prompt, double, bool, bool) {
            prompts.push_back(prompt);
            std::optional<double> value;
            if (!entries.empty()) {
                value = entries.front();
                entries.pop_front();
            }
            return value;
        };
        // The task is noted and the "run" marker logged before duringRun is called, so a callback
        // can tell by an empty task list that the run has not begun. The outcome returned is
        // whatever the test put in taskRun.
        m_hooks.runTask = [this](int task, const std::string&, const std::string&,
                                 const std::string&, double,
                                 const std::optional<TuningSnapshot>& deviceTuning) {
            tasks.push_back(task);
            handedTuning = deviceTuning;
            m_device.sent.push_back("run");
            if (duringRun) {
                duringRun();
            }
            return taskRun;
        };
        m_hooks.setTimer3 = [](bool) {};
        // Goes into the same list as the questions, so `boxes` holds both kinds in the order
        // shown.
        m_hooks.prompt = [this](const std::string& text) {
            boxes.push_back(text);
            return true;
        };
    }

    // Builds a new object on each call, so no state inside the procedures passes from one call to
    // the next; what carries over lives in the device and the fixture. Hooks a test replaces are
    // assigned before this call.
    PositionerProcedures Procedures() { return PositionerProcedures(m_device, m_hooks); }

    RecordingPositioner m_device;
    PositionerHooks m_hooks;
    std::vector<std::string> boxes;
    // The user's replies to boxes, first in, first out. The device's replies are a different
    // member, m_device.answers, keyed by request.
    std::deque<int> answers;
    std::deque<double> entries;
    std::vector<std::string> prompts;
    std::vector<int> tasks;
    std::optional<TuningSnapshot> handedTuning;  // to the last run
    TaskRun taskRun{IDOK, TaskEnd::Finished};
    std::function<void()> duringRun;  // while the runner runs
};

TEST_F(PositionerProceduresTest, EntryRanges) {
    struct RangeCase {
        const char* name;
        std::function<void(PositionerProcedures&, RecordingPositioner&)> run;
        bool sent;
    };
    // The setpoint reaches the procedure through the input hook, so it is queued rather than
    // passed as an argument.
    const auto midScale = [this](double value) {
        return [this, value](PositionerProcedures& p, RecordingPositioner&) {
            entries.push_back(value);
            p.SetMidScale();
        };
    };
    const auto openStop = [](const char* text) {
        return [text](PositionerProcedures& p, RecordingPositioner&) {
            p.OpenStopAdjustment(text);
        };
    };
    // Two values are checked here, the entered signal and the device's raw reading. The raw cases
    // use entries of 4 and 20, which lie inside the entry ranges, so a refusal there can come only
    // from the raw reading, such as 2999 at the low end.
    const auto signal = [](double value, bool high, int raw) {
        return [value, high, raw](PositionerProcedures& p, RecordingPositioner& d) {
            d.values["Raw Signal"] = raw;
            p.CalibrateSignal(value, high);
        };
    };
    const RangeCase cases[] = {
        {"openStop60", openStop("60"), true},
        {"openStop100", openStop("100"), true},
        {"openStopEmpty", openStop(""), false},
        {"openStop59.9", openStop("59.9"), false},
        {"setpointMinus5", midScale(-5), true},
        {"setpoint160", midScale(160), true},
        {"setpointMinus5.01", midScale(-5.01), false},
        {"signalLow3.5", signal(3.5, false, 4000), true},
        {"signalLow8", signal(8, false, 8000), true},
        {"signalHigh16", signal(16, true, 16000), true},
        {"signalHigh21", signal(21, true, 20000), true},
        {"signalLow3.49", signal(3.49, false, 4000), false},
        {"signalHigh21.01", signal(21.01, true, 20000), false},
        {"rawLow2999", signal(4, false, 2999), false},
        {"rawLow8501", signal(4, false, 8501), false},
        {"rawHigh15499", signal(20, true, 15499), false},
        {"rawHigh21501", signal(20, true, 21501), false},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a write logged by an accepted case would make the next refused case look
        // as if it had written.
        m_device.sent.clear();
        PositionerProcedures procedures = Procedures();
        c.run(procedures, m_device);
        // Any one of the three write requests counts, so a single check serves all three
        // procedures, and other requests made on the way are ignored.
        const bool wrote = std::find_if(m_device.sent.begin(), m_device.sent.end(),
                                        [](const std::string& s) {
                                            return s == "155" || s == "167/0" || s == "185";
                                        }) != m_device.sent.end();
        EXPECT_EQ(wrote, c.sent);
    }
}

TEST_F(PositionerProceduresTest, SignalCalibrationAsksThenCalibratesTheChosenEnd) {
    struct ChoiceCase {
        const char* name;
        int answer;
        std::optional<PositionerHooks::SignalEntry> entry;
        double type;  // "Calibration Type" written, -1 none
    };
    const ChoiceCase cases[] = {
        {"cancelledQuestion", IDCANCEL, PositionerHooks::SignalEntry{4, false}, -1},
        {"cancelledDialog", IDOK, std::nullopt, -1},
        {"low", IDOK, PositionerHooks::SignalEntry{4, false}, 0},
        {"high", IDOK, PositionerHooks::SignalEntry{20, true}, 1},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The raw reading is matched to the chosen end, 20000 for the high one and 4000 otherwise,
        // so the range check does not stop the calibration. The type starts at -1, which neither
        // end writes, so an untouched variable shows that the procedure ended early.
        m_device.values = {{"Raw Signal", c.entry && c.entry->high ? 20000 : 4000},
                           {"Calibration Type", -1}};
        answers = {c.answer};
        // The hook refers to the current case, so it is assigned afresh on each pass, before the
        // procedures object is built.
        m_hooks.signalEntry = [&c] { return c.entry; };
        Procedures().OnCalibSignal();
        EXPECT_EQ(m_device.values["Calibration Type"], c.type);
    }
}

TEST_F(PositionerProceduresTest, AggressivenessIsClamped) {
    // The first pair fixes the element type for the whole list. 12 comes back as 9 and -12 as -9,
    // while 9 and -9 are unchanged, so both limits belong to the range.
    for (const auto& [entry, stored] : {std::pair{12, 9}, {-12, -9}, {5, 5}, {9, 9}, {-9, -9}}) {
        SCOPED_TRACE(entry);
        EXPECT_EQ(PositionerProcedures::ClampAggressiveness(entry), stored);
    }
}

TEST_F(PositionerProceduresTest, SupplyPressureRangeByUnit) {
    struct UnitCase {
        int code;
        double low, high;
        double accepted, refused;
    };
    // The ranges are one span in three units: 20 to 120 psi (code 6), times 0.06895 is 1.379 to
    // 8.274 bar (code 7), and a hundred times that is 137.9 to 827.4 kPa (code 12). The accepted
    // value sits exactly on a limit and the refused one just outside, so the limits themselves are
    // allowed.
    for (const UnitCase& c : {UnitCase{7, 1.379, 8.274, 1.379, 8.275},
                              UnitCase{12, 137.9, 827.4, 827.4, 137.8},
                              UnitCase{6, 20, 120, 20, 19.9}}) {
        SCOPED_TRACE(c.code);
        const auto range = PositionerProcedures::SupplyPressureRange(c.code);
        EXPECT_DOUBLE_EQ(range.low, c.low);
        EXPECT_DOUBLE_EQ(range.high, c.high);
        for (const auto& [value, tuned] : {std::pair{c.accepted, true}, {c.refused, false}}) {
            m_device.values = {{"Pressure Units", c.code}, {"PIDData I", 20}};
            m_device.sent.clear();
            tasks.clear();
            // AutoTune asks for the supply pressure first and the aggressiveness second; the 12 is
            // stored as 9 by the clamp. Assigning the queue also drops a value that a refused pass
            // may have left unread.
            entries = {value, 12};
            Procedures().AutoTune({});
            // The runner hook is the only place that adds a task, so an empty list means the
            // tuning was refused before it started.
            EXPECT_EQ(tasks.empty(), !tuned) << value;
            if (tuned) {
                EXPECT_EQ(m_device.values["Tune Aggressiveness"], 9);
                EXPECT_EQ(m_device.values["Supply Pressure"], value);
            }
        }
    }
}

// After the runner, by how its run ended: a finished run's tuned values as the runner's task's
// end read, judged and wrote them back, taken with nothing more sent (whatever the line does
// then); a failed run, or one cancelled with the device stopped, once its 189 went out puts back
// the tuning set read from the device just before the run (not the page's edits the device never
// took), unless the runner has put it back itself; before 189 went out, or without that read,
// nothing goes back; a stop the runner gave up, a lost line or a runner's end gone wrong on the
// wire is followed by nothing (the runner has told why). Only a finished tuning reaches the page;
// every other end is told at most once.
struct AfterRunCase {
    const char* name;
    // The two flags after the end tell whether 189 went out and whether the runner has already put
    // the old set back. Together with the end they decide if a 173 follows.
    TaskRun run;
    std::map<std::string, int> answers;  // by request; the rest answered
    int afterRun;                        // the device's answer to every request after the run
    std::vector<std::string> sentAfter;  // after the run
    const char* reason;                  // told after sCL2_15; none: no box
    bool tuned;
};

constexpr int kAnswered = kv::appkit::kSendAnswered;
// -3 is a request with no reply and 0 a reply with an error code. Neither counts as answered, so
// the recorder's callback does not run for them.
constexpr int kUnanswered = -3;
constexpr int kRefused = 0;

const AfterRunCase kAfterRunCases[] = {
    {"Tuned", {IDOK, TaskEnd::Finished, true}, {}, kAnswered, {}, nullptr, true},
    // The page's end of the tuning was the runner's: a line that then drops changes nothing.
    {"TunedLineSilentAfter", {IDOK, TaskEnd::Finished, true}, {}, kUnanswered, {}, nullptr, true},
    {"TunedRefusingAfter", {IDOK, TaskEnd::Finished, true}, {}, kRefused, {}, nullptr, true},
    {"TunedSetBeforeNotRead",
     {IDOK, TaskEnd::Finished, true},
     {{"216", kUnanswered}},
     kAnswered,
     {},
     nullptr,
     true},
    {"Failed", {IDCANCEL, TaskEnd::Failed, true}, {}, kAnswered, {"173"}, nullptr, false},
    {"Cancelled", {IDCANCEL, TaskEnd::Cancelled, true}, {}, kAnswered, {"173"}, nullptr, false},
    {"CurrentTaskCancelled",
     {kCancelCurrentTask, TaskEnd::Cancelled, true},
     {},
     kAnswered,
     {"173"},
     nullptr,
     false},
    // The runner's stop or its end of a failed tuning put the set back: written once.
    {"CancelledRunnerPutBack",
     {IDCANCEL, TaskEnd::Cancelled, true, true},
     {},
     kAnswered,
     {},
     nullptr,
     false},
    {"FailedRunnerPutBack",
     {IDCANCEL, TaskEnd::Failed, true, true},
     {},
     kAnswered,
     {},
     nullptr,
     false},
    {"PutBackRefused",
     {IDCANCEL, TaskEnd::Cancelled, true},
     {},
     kRefused,
     {"173"},
     kTuningNotPutBack,
     false},
    // No 189 went out (a cancel while stabilising, a refused set point or 189, no setup
    // mode): the device holds its own set, nothing is written over it.
    {"FailedBefore189", {IDCANCEL, TaskEnd::Failed, false}, {}, kAnswered, {}, nullptr, false},
    {"CancelledBefore189",
     {IDCANCEL, TaskEnd::Cancelled, false},
     {},
     kAnswered,
     {},
     nullptr,
     false},
    // The set could not be read before the run: nothing to put back, and the engineer is told.
    {"SetBeforeNotRead",
     {IDCANCEL, TaskEnd::Failed, true},
     {{"216", kUnanswered}},
     kAnswered,
     {},
     kTuningNotPutBack,
     false},
    {"CancelledSetBeforeNotRead",
     {IDCANCEL, TaskEnd::Cancelled, true},
     {{"216", kUnanswered}},
     kAnswered,
     {},
     kTuningNotPutBack,
     false},
    {"NotStopped", {IDCANCEL, TaskEnd::NotStopped, true}, {}, kAnswered, {}, nullptr, false},
    {"LineLost", {IDCANCEL, TaskEnd::LineLost, true}, {}, kAnswered, {}, nullptr, false},
    {"RunnersEndLost", {IDCANCEL, TaskEnd::EndLost, true}, {}, kAnswered, {}, nullptr, false},
};

// Combines the fixture with the case table, so each row runs as a test of its own with a new
// device, empty queues and an empty log.
class AutoTuneAfterRunTest : public PositionerProceduresTest,
                             public ::testing::WithParamInterface<AfterRunCase> {};

// The log is cut at the "run" marker: the two requests just before it must be the read of the old
// set, and all that follow it must equal sentAfter exactly, so one request too many fails as
// surely as one missing.
TEST_P(AutoTuneAfterRunTest, OnlyATuningReadAndWrittenBackReachesThePage) {
    const AfterRunCase& c = GetParam();
    // The variables hold the page's edits that the device never took; its read of slot 0 just
    // before the run gives the set it holds.
    m_device.values = {{"PIDData P", 80}, {"PIDData I", 20}, {"PIDData BETA", 4},
                       {"Damping", 7},    {"PIDData D", 9},  {"Pressure Units", 6}};
    // Plays the device's reply to 216. It differs from the page in all four values, for example P
    // 100 against 80 and Damping -5 against 7, so the later checks can tell which set was put
    // back. When 216 is scripted as unanswered, this does not run and the variables keep the
    // page's edits.
    m_device.onAnswered = [this](const std::string& request) {
        // The runner hook fills the task list, so an empty list means the request came before the
        // run; a later 216 would not overwrite what the tuning left.
        const bool beforeRun = tasks.empty();
        if (request == "216" && beforeRun) {
            for (const auto& [name, value] : std::map<std::string, double>{
                     {"PIDData P", 100}, {"PIDData I", 30}, {"PIDData BETA", 3}, {"Damping", -5}}) {
                m_device.values[name] = value;
            }
        }
    };
    m_device.answers = c.answers;
    taskRun = c.run;
    duringRun = [this, &c] {
        // What the tuning left in the variables.
        m_device.values["PIDData P"] = 135;
        m_device.values["PIDData I"] = 36;
        m_device.values["PIDData BETA"] = 3;
        m_device.values["Damping"] = 2;
        // The per-request replies apply only up to the run. From here each request gets afterRun,
        // so a 216 lost earlier does not decide how a later 173 is answered.
        m_device.answers.clear();
        m_device.status = c.afterRun;
    };
    // The supply pressure of 50 lies within 20 to 120 for unit code 6, so the run is reached, and
    // 0 is the aggressiveness.
    entries = {50, 0};
    TuningValues page;
    page.p = 80;
    page.i = 20;
    page.beta = 4;
    page.strokeTime = 7;
    const std::optional<TuningValues> tuned = Procedures().AutoTune(page);
    const auto run = std::find(m_device.sent.begin(), m_device.sent.end(), "run");
    ASSERT_NE(run, m_device.sent.end());
    // The check below steps back two entries from the marker, which is valid only if at least two
    // were logged.
    ASSERT_GE(run - m_device.sent.begin(), 2);
    EXPECT_EQ(std::vector<std::string>(run - 2, run),
              (std::vector<std::string>{"Read PID Slot 0", "216"}))
        << "slot 0 read just before the run";
    // The set read is the runner's to put back after its stop; none when the read was lost.
    const bool setRead = !c.answers.contains("216");
    ASSERT_EQ(handedTuning.has_value(), setRead);
    if (setRead) {
        EXPECT_EQ(handedTuning->at("PIDData P"), 100);
        EXPECT_EQ(handedTuning->at("Damping"), -5);
    }
    EXPECT_EQ(std::vector<std::string>(run + 1, m_device.sent.end()), c.sentAfter);
    // AutoTune opens with one question, answered IDOK because no answer is queued. Dropping it
    // leaves just what was told about the outcome.
    const std::vector<std::string> told(boxes.begin() + 1, boxes.end());  // after sCMON1b
    if (c.reason != nullptr) {
        EXPECT_EQ(told, std::vector<std::string>{kv::appkit::TuneFailedText(c.reason)});
    } else {
        // The streamed text is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(told.empty()) << told.front();
    }
    ASSERT_EQ(tuned.has_value(), c.tuned);
    if (c.tuned) {
        EXPECT_EQ(tuned->p, 135);
        EXPECT_EQ(tuned->i, 36);
        EXPECT_EQ(tuned->beta, 3);
        EXPECT_EQ(tuned->strokeTime, 2);
    }
    // This includes the refused write: the old set is placed in the variables before 173 goes out,
    // so P is 100 whether or not the device takes it.
    const bool putBack = c.sentAfter == std::vector<std::string>{"173"};
    if (putBack) {
        EXPECT_EQ(m_device.values["PIDData P"], 100) << "the set from before the tuning";
        EXPECT_EQ(m_device.values["PIDData I"], 30);
        EXPECT_EQ(m_device.values["Damping"], -5) << "with its direction";
    }
    if (c.sentAfter.empty()) {
        EXPECT_EQ(m_device.values["PIDData P"], 135) << "nothing written over the device";
    }
}

// The case name becomes part of the test's name, so it must be unique within the table and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(AutoTune, AutoTuneAfterRunTest, ::testing::ValuesIn(kAfterRunCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PositionerProceduresTest, PressureZeroFailureListsOnlyReadingsOutsideTheLimit) {
    // Only the quiet requests go unanswered; plain ones still succeed, which leads the calibration
    // to its failure text.
    m_device.quietStatus = -3;
    // With a limit of 3 psi either way, 3.5 and -4.25 are outside and must be listed, while 1.0
    // and 0.0 are inside and must not be.
    m_device.values = {{"Pressure Units", 6},
                       {"Actuator Pressure 1", 3.5},
                       {"Actuator Pressure 2", 1.0},
                       {"Supply Pressure", -4.25},
                       {"IP Pressure", 0.0}};
    // The first answer agrees to start the calibration; the second closes the failure box.
    answers = {IDYES, IDOK};
    EXPECT_FALSE(Procedures().CalibratePressureZero());
    ASSERT_EQ(boxes.size(), 2U);
    EXPECT_EQ(boxes[1],
              "Calibration failed. \r\n\r\nA pressure sensor may not be in proper range (-3 psi to "
              "+3 psi).\r\nPlease check and try again.\r\n\r\nActuator Pressure 1 = "
              "3.500\r\nSupply Pressure = -4.250\r\n");
    EXPECT_EQ(m_device.values["Calibration Value"], 0.0);
}

TEST_F(PositionerProceduresTest, ManualFindStopsEndsOnTheFailureBit) {
    // The failure bit is 0x02 in the second status entry. The requests themselves are all
    // answered, so the bit alone makes the procedure report a failure.
    m_device.arrays["CurrentStatus"] = {0, 0x02};
    EXPECT_FALSE(Procedures().ManualFindStops(false));
    EXPECT_EQ(boxes.back(), "Manual Find Stops Failed");
    EXPECT_EQ(m_device.sent, (std::vector<std::string>{"155", "179", "136"}));
}

// The refusal comes before any traffic, so the log stays empty, and each procedure shows the text
// once. The double space belongs to the program text and has to match.
TEST_F(PositionerProceduresTest, MarginalPowerRefusesFindStops) {
    EXPECT_FALSE(Procedures().FindStops(true));
    EXPECT_FALSE(Procedures().ManualFindStops(true));
    EXPECT_EQ(boxes, (std::vector<std::string>(
                         2, "Perform Find Stops is  not allowed when device is in marginal power")));
    EXPECT_TRUE(m_device.sent.empty());
}

TEST_F(PositionerProceduresTest, SendCmd173TellsWhetherTheDeviceTookTheTuning) {
    for (const int status : {1, -3}) {
        SCOPED_TRACE(status);
        m_device.status = status;
        m_device.sent.clear();
        EXPECT_EQ(Procedures().SendCmd173(), status == 1);
        // One request per call: a lost reply is reported as false and the write is not repeated.
        EXPECT_EQ(m_device.sent, std::vector<std::string>{"173"});
    }
}

// The open stop adjustment is shown as set only when the device took it; otherwise the
// variable keeps the device's value and the failure is told.
TEST_F(PositionerProceduresTest, OpenStopAdjustmentShowsOnlyATakenSetting) {
    for (const int status : {1, 0, -3}) {
        SCOPED_TRACE(status);
        m_device.status = status;
        // A starting value other than the 80 being entered makes it visible if a refused setting
        // were stored anyway.
        m_device.values["adj_OpenStopAdj"] = 95.0;
        boxes.clear();
        const std::optional<std::string> shown = Procedures().OpenStopAdjustment("80");
        if (status == 1) {
            // The text is formatted anew with one decimal, so an entry of "80" comes back as
            // "80.0".
            EXPECT_EQ(shown, std::optional<std::string>("80.0"));
            EXPECT_DOUBLE_EQ(m_device.values["adj_OpenStopAdj"], 80.0);
            EXPECT_EQ(boxes, std::vector<std::string>{"Open Stop Adjustment was set successfully."});
        } else {
            EXPECT_FALSE(shown.has_value());
            EXPECT_DOUBLE_EQ(m_device.values["adj_OpenStopAdj"], 95.0);
            EXPECT_EQ(boxes, std::vector<std::string>{"Failed to set Open Stop Adjustment."});
        }
    }
}

TEST_F(PositionerProceduresTest, StoreTuningEncodesDeadZoneAndStrokeTimeDirection) {
    struct StoreCase {
        int strokeTime;
        int direction;
        double damping;
    };
    // Direction 0 stores the stroke time as it is, 1 negates it, and 2 adds 1000 before negating:
    // 5 becomes -(5 + 1000) = -1005. A stroke time of 0 has no sign to carry a direction, so it
    // stores 0 and the remembered direction falls back to 0.
    for (const StoreCase& c : {StoreCase{5, 0, 5}, StoreCase{5, 1, -5}, StoreCase{5, 2, -1005},
                               StoreCase{0, 2, 0}}) {
        SCOPED_TRACE(c.direction);
        TuningValues values;
        values.deadZone = 0.5;
        values.strokeTime = c.strokeTime;
        values.direction = c.direction;
        PositionerProcedures procedures = Procedures();
        procedures.StoreTuningVariables(values);
        EXPECT_EQ(m_device.values["Damping"], c.damping);
        EXPECT_EQ(m_device.values["PIDData DEADZONE"], 81) << "0.5 % x 163.84, truncated";
        EXPECT_EQ(values.lastStoredDirection, c.strokeTime == 0 ? 0 : c.direction);
    }
}

// ---- the PID group's rules ----------------------------------------------------------------

class MaintenanceTuningTest : public PositionerProceduresTest {
protected:
    // The device holds the page's values: nothing is modified until an edit changes one.
    void SetUp() override {
        // Must come first: it fills the hooks that the procedures object is built from below.
        PositionerProceduresTest::SetUp();
        m_device.values = {{"PIDData P", 40},  {"PIDData I", 20},       {"PIDData D", 3},
                           {"PIDData PADJ", 5}, {"PIDData DEADZONE", 0}, {"PIDData Selector", 0}};
        m_page.p = 40;
        m_page.i = 20;
        m_page.d = 3;
        m_page.padj = 5;
        m_procedures.emplace(m_device, m_hooks);
        // The lambdas look up m_hooks and m_dialogs when called, not now, so a test can replace a
        // dialog after SetUp and the tuning state will use the new one. The procedures have to
        // exist already, since they are handed over here.
        m_tuningState.emplace(
            m_device, *m_procedures,
            [this](const std::string& text, unsigned type) { return m_hooks.ask(text, type); },
            TuningDialogs{[this](const TuningValues& v, bool editable) {
                              return m_dialogs.advanced(v, editable);
                          },
                          [this] { m_dialogs.liveTuningSettings(); },
                          [this] { m_dialogs.liveTuningWizard(); }});
        m_tuningState->Load(m_page);
    }
    // The page holds P 40, so WithP(40) gives an unchanged set and any other value a changed one.
    TuningValues WithP(int p) const {
        TuningValues values = m_page;
        values.p = p;
        return values;
    }

    // Declared before the tuning state that refers to it, so it is destroyed after it.
    std::optional<PositionerProcedures> m_procedures;
    std::optional<MaintenanceTuning> m_tuningState;
    MaintenanceTuning& Tuning() { return *m_tuningState; }
    TuningDialogs m_dialogs = NoTuningDialogs();
    TuningValues m_page;
};

// An unreadable edit counts as a change, while edits that are not editable clear the flag even
// when P differs. A Padj text that is blank or just a sign is taken as unfinished typing and
// leaves the flag alone, although P is 41 in those cases.
TEST_F(MaintenanceTuningTest, TheEditsSetTheModifiedFlagAndApplysState) {
    struct EditCase {
        const char* name;
        bool padj;  // the Padj edit changed (else P, I or D)
        std::optional<int> p;  // the P edit as read (none: an edit holds no integer)
        const char* padjText;
        bool editable;
        bool before;  // the flag before the change
        bool want;
    };
    const EditCase cases[] = {
        {"unchanged", false, 40, "5", true, true, false},
        {"pChanged", false, 41, "5", true, false, true},
        {"unreadable", false, std::nullopt, "5", true, false, true},
        {"notEditable", false, 41, "5", false, true, false},
        {"padjChanged", true, 41, "5", true, false, true},
        {"padjEmptyKeepsTheFlag", true, 41, " ", true, false, false},
        {"padjSignKeepsTheFlag", true, 41, " - ", true, true, true},
        {"padjSignKeepsTheFlagOff", true, 41, "-", true, false, false},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tuning().Load(m_page);
        // The flag as an earlier change left it.
        Tuning().OnEditChange(c.before ? std::optional<TuningValues>(WithP(99)) : m_page, true);
        // Checks the starting point: P 99 has raised the flag, or the page's own values have
        // cleared it. Otherwise a case that keeps the flag would prove nothing.
        ASSERT_EQ(Tuning().Modified(), c.before);
        const std::optional<TuningValues> edits =
            c.p ? std::optional<TuningValues>(WithP(*c.p)) : std::nullopt;
        const bool apply = c.padj ? Tuning().OnPadjChange(edits, c.padjText, c.editable)
                                  : Tuning().OnEditChange(edits, c.editable);
        EXPECT_EQ(apply, c.want);
        EXPECT_EQ(Tuning().Modified(), c.want);
    }
}

TEST_F(MaintenanceTuningTest, ApplyStoresAndSendsOnlyAChange) {
    struct ApplyCase {
        const char* name;
        std::optional<int> p;
        std::vector<std::string> sent;
    };
    const ApplyCase cases[] = {
        {"changed", 41, {"173"}},
        {"unchanged", 40, {}},
        {"unreadable", std::nullopt, {}},
    };
    for (const ApplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_device.sent.clear();
        // The changed case stores 41, so the variable is set back to 40; otherwise the next case
        // would be compared with the wrong value.
        m_device.values["PIDData P"] = 40;
        Tuning().Load(m_page);
        const std::optional<TuningValues> edits =
            c.p ? std::optional<TuningValues>(WithP(*c.p)) : std::nullopt;
        Tuning().OnEditChange(edits, true);
        Tuning().OnApply(edits, true);
        EXPECT_EQ(m_device.sent, c.sent);
        if (!c.sent.empty()) {
            EXPECT_EQ(m_device.values["PIDData P"], *c.p);
            EXPECT_FALSE(Tuning().Modified());
        }
        // Unreadable edits keep Apply as the change left it, so the user can correct them.
        EXPECT_EQ(Tuning().Modified(), !c.p.has_value());
    }
}

// A refused 173 leaves 41 in the variables, so comparing the entries with them alone would find no
// difference. The failed write has to be remembered and keep counting as a change until a 173 is
// answered.
TEST_F(MaintenanceTuningTest, ApplyTheDeviceDidNotTakeStaysAChangeUntilAWriteIsTaken) {
    m_device.values["PIDData P"] = 40;
    Tuning().Reload(m_page);
    const std::optional<TuningValues> edits = WithP(41);
    m_device.status = 0;  // answered with an error code
    Tuning().OnApply(edits, true);
    EXPECT_EQ(m_device.sent, (std::vector<std::string>{"173"}));
    EXPECT_TRUE(Tuning().Modified()) << "not shown as written";
    EXPECT_TRUE(Tuning().IsModified(edits, true))
        << "the variables hold the entries, yet they still count as changed";

    m_device.sent.clear();
    m_device.status = 1;
    Tuning().OnApply(edits, true);
    EXPECT_EQ(m_device.sent, (std::vector<std::string>{"173"})) << "written again";
    EXPECT_FALSE(Tuning().Modified());
    EXPECT_FALSE(Tuning().IsModified(edits, true));

    // The sheet's store and write when setup mode ends keep a refused write the same way.
    Tuning().StoreTuningVariables(WithP(42));
    m_device.status = 0;
    // The failed send raises the flag by itself here, without an edit or Apply coming before it;
    // the taken one below clears it.
    EXPECT_FALSE(Tuning().SendCmd173());
    EXPECT_TRUE(Tuning().Modified());
    m_device.status = 1;
    EXPECT_TRUE(Tuning().SendCmd173());
    EXPECT_FALSE(Tuning().Modified());
}

TEST_F(MaintenanceTuningTest, AdvancedParametersCopyBackOnlyAnEditableOk) {
    struct AdvancedCase {
        const char* name;
        bool controlsEnabled;
        int selector;
        bool ok;
        int editedP;
        bool wantEditable, wantCopied;
        std::vector<std::string> wantBoxes;
    };
    const std::string reminder = "You must click Apply button to save your changes";
    // The dialog is editable only with the controls enabled and slot 0 selected, and the values
    // are copied back only if it is also closed with OK. The reminder needs a real difference as
    // well: P 40 again is copied but shows no box.
    const AdvancedCase cases[] = {
        {"okChanged", true, 0, true, 50, true, true, {reminder}},
        {"okUnchanged", true, 0, true, 40, true, true, {}},
        {"cancel", true, 0, false, 50, true, false, {}},
        {"otherSlot", true, 2, true, 50, false, false, {}},
        {"controlsDisabled", false, 0, true, 50, false, false, {}},
    };
    for (const AdvancedCase& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        Tuning().Load(m_page);
        m_device.values["PIDData Selector"] = c.selector;
        // Stays empty if the dialog is not opened, so the comparison below also proves that it
        // was.
        std::optional<bool> editable;
        m_dialogs.advanced = [&](const TuningValues& values, bool canEdit) {
            editable = canEdit;
            EXPECT_EQ(values, m_page);
            TuningValues edited = values;
            edited.p = c.editedP;
            return c.ok ? std::optional<TuningValues>(edited) : std::nullopt;
        };
        EXPECT_EQ(Tuning().OnAdvancedParameters(c.controlsEnabled), c.wantCopied);
        EXPECT_EQ(editable, std::optional<bool>(c.wantEditable));
        EXPECT_EQ(Tuning().Values().p, c.wantCopied ? c.editedP : 40);
        EXPECT_EQ(boxes, c.wantBoxes);
        EXPECT_EQ(Tuning().Modified(), !c.wantBoxes.empty());
    }
}

TEST_F(MaintenanceTuningTest, LiveTuningAsksAboutBumplessAndReadsTheEditsBack) {
    struct LiveCase {
        const char* name;
        double bumpless;
        int answer;
        bool wantWizard;
    };
    const LiveCase cases[] = {
        {"noBumpless", 0, IDYES, true},
        {"bumplessYes", 1, IDYES, true},
        {"bumplessNo", 1, IDNO, false},
    };
    for (const LiveCase& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        // Used only when the bumpless question is asked. In the first case it stays queued, and
        // the next pass replaces it.
        answers = {c.answer};
        Tuning().Load(m_page);
        m_device.values["Bumpless Required"] = c.bumpless;
        int wizards = 0;
        m_dialogs.liveTuningWizard = [&] {
            ++wizards;
            EXPECT_TRUE(Tuning().LiveTuningBusy());
            // A second press while the wizard runs does nothing.
            EXPECT_FALSE(Tuning().OnLiveTuning());
            // Values chosen to show the conversion on reading back: 70.9 becomes 70 and -6.5
            // becomes -6, both cut toward zero, and 300 kept as one byte is 300 - 256 = 44.
            m_device.values["PIDData P"] = 70.9;
            m_device.values["PIDData I"] = 300;
            m_device.values["PIDData D"] = 4;
            m_device.values["PIDData PADJ"] = -6.5;
        };
        EXPECT_EQ(Tuning().OnLiveTuning(), c.wantWizard);
        EXPECT_EQ(wizards, c.wantWizard ? 1 : 0);
        EXPECT_EQ(boxes.size(), c.bumpless != 0 ? 1U : 0U);
        // The busy mark is gone after a refused question as well as after the wizard, so the
        // button can be used again.
        EXPECT_FALSE(Tuning().LiveTuningBusy());
        if (c.wantWizard) {
            const TuningValues& v = Tuning().Values();
            EXPECT_EQ(std::vector<int>({v.p, v.i, v.d, v.padj}), std::vector<int>({70, 44, 4, -6}))
                << "I and D as one byte, P and Padj truncated";
        }
    }
}

TEST_F(PositionerProceduresTest, PressureCalibrationValueRangeByUnit) {
    struct PressureCase {
        const char* name;
        double value;
        int units;
        bool refused;
    };
    // The largest value is itself accepted in each unit, and so is 0. The limits are separate
    // round numbers rather than exact conversions: 9 psi is about 0.62 bar, yet 0.61 bar is
    // refused.
    const PressureCase cases[] = {
        {"zeroPsi", 0, 6, false},   {"maximumPsi", 9, 6, false},   {"abovePsi", 9.01, 6, true},
        {"belowZero", -0.01, 6, true}, {"maximumBar", 0.6, 7, false}, {"aboveBar", 0.61, 7, true},
        {"maximumKpa", 60, 12, false}, {"aboveKpa", 60.5, 12, true},
    };
    for (const PressureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> refusal =
            PositionerProcedures::PressureValueRefusal(c.value, c.units, "UNITS");
        ASSERT_EQ(refusal.has_value(), c.refused);
        if (refusal) {
            const double most = c.units == 7 ? 0.6 : c.units == 12 ? 60 : 9;
            // The expected text takes the unit name first and that unit's largest value second.
            EXPECT_EQ(*refusal, kv::hartcmds::StringPrintf(
                                    std::string(kv::rc::ProgramText("sSIG15")).c_str(), "UNITS",
                                    most));
            // The equality above formats both sides from the same program text, so this makes sure
            // the unit name really appears in it.
            EXPECT_NE(refusal->find("UNITS"), std::string::npos);
        }
    }
}

}  // namespace positioner_procedures_test
}  // namespace kv::pallas
