/*
 * Runs the calibrate commands of a positioner page against a fake device and checks which steps
 * they take, in which order, and what the user is told. A Script holds the answer of each step;
 * FakeCommands hands these answers to the real commands through their hooks and writes the steps
 * into a log. Questions and messages go through a scripted notifier, which has to exist before a
 * command runs. The tests then compare the whole log, so an additional, missing or reordered step
 * fails just as a wrong result does. A default Script lets each procedure run to its end, and a
 * test changes only the answer it is about.
 */
#include "positioner/PositionerCalibrateCommands.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "kv/platform/Notifier.h"
#include "setup/SetupMeasurements.h"
#include "sheet/PlaceholderPage.h"

namespace kv::appkit::positioner_calibrate_commands_test {
namespace {

constexpr char kTitle[] = "Positioner";

// What the fake device answers at each step.
struct Script {
    bool runner = true;
    bool stopFindingAllowed = true;
    bool entries = true;
    // Taken from the front, one for each prompt; once the list is used up, further prompts are
    // answered with OK.
    std::deque<bool> prompts;            // empty: OK
    bool moveTaken[2] = {true, true};    // closed, open
    bool acceptTaken[2] = {true, true};  // closed, open
    // Within the 60 to 100 an open stop may have, so it is sent unless a test replaces it.
    std::string openStopEntry = "95";
    std::string limitRefusal;
    // High enough that the auto tune doesn't ask about a slow integral term; it asks at 4 but no
    // longer at 5.
    int integral = 10;
    std::optional<double> supply = 30.0;
    bool prepared = true;
    bool held = true;
    TaskRun run{IDOK, TaskEnd::Finished};
    bool runThrows = false;
    bool read = true;
    bool leftPage = false;
    bool written = true;
    // Empty stands for a cancelled entry, as it does for the hot swap values below.
    std::optional<double> setpoint;
    std::optional<HotSwapValues> hotSwap;
};

// A program's commands whose device steps only write what they were asked into a log.
class FakeCommands final : public PositionerCalibrateCommands {
public:
    // Gives the base the title and the setpoint range -5 to 160, then fills in the hooks. They
    // hold `this`, so the object must stay where it was made: a copy's hooks would still use the
    // script and log of the first object.
    explicit FakeCommands(Script script)
        : PositionerCalibrateCommands({kTitle, -5.0, 160.0}), m_script(std::move(script)) {
        PositionerCalibrateHooks hooks;
        // Not logged, so a test can expect an empty log when there is no runner. The other hooks
        // that only return a scripted value without Step or a log entry, such as the integral
        // term, likewise leave no trace in the expected logs.
        hooks.hasRunner = [this] { return m_script.runner; };
        hooks.stopFindingAllowed = [this] { return Step("allowed", m_script.stopFindingAllowed); };
        hooks.readEntries = [this] { return Step("entries", m_script.entries); };
        hooks.pauseUpdates = [this] { log.emplace_back("pause"); };
        hooks.resumeUpdates = [this] { log.emplace_back("resume"); };
        hooks.runFindStops = [this] { return Run("find stops"); };
        // The supply pressure is cut to a whole number for the log, so 30.0 appears as "auto tune
        // 30"; it shows that the entered pressure reaches the run.
        hooks.runAutoTune = [this](double supply) {
            return Run("auto tune " + std::to_string(static_cast<int>(supply)));
        };
        hooks.showOpenStop = [this] { log.emplace_back("show open stop"); };
        // The prompt's text goes into the log, so its place among the device steps is checked as
        // well.
        hooks.prompt = [this](const std::string& text) {
            log.push_back("prompt " + text);
            if (m_script.prompts.empty()) {
                return true;
            }
            const bool ok = m_script.prompts.front();
            m_script.prompts.pop_front();
            return ok;
        };
        // The flag picks the scripted answer: index 0 for the closed end, 1 for the open one.
        hooks.moveToStop = [this](bool open) {
            return Step(open ? "move open" : "move closed", m_script.moveTaken[open ? 1 : 0]);
        };
        hooks.acceptStop = [this](bool open) {
            return Step(open ? "accept open" : "accept closed", m_script.acceptTaken[open ? 1 : 0]);
        };
        hooks.afterManualFindStops = [this] { log.emplace_back("after stops"); };
        hooks.openStopEntry = [this] { return m_script.openStopEntry; };
        hooks.sendOpenStop = [this](float percent) {
            log.push_back("open stop " + std::to_string(static_cast<int>(percent)));
        };
        hooks.limitStopsRefusal = [this] { return m_script.limitRefusal; };
        hooks.integralTerm = [this] { return m_script.integral; };
        hooks.tuningSupply = [this] {
            log.emplace_back("supply");
            return m_script.supply;
        };
        hooks.prepareTuning = [this](double) { return Step("prepare", m_script.prepared); };
        // Three different numbers, so that "put back 7 3 1" proves that the values read before the
        // run come back, each in its own place.
        hooks.pageTuning = [this] {
            log.emplace_back("page tuning");
            return PageTuningBefore{7, 3, 1};
        };
        hooks.holdValveAt = [this](double setpoint) {
            return Step("hold " + std::to_string(static_cast<int>(setpoint)), m_script.held);
        };
        hooks.readTunedValues = [this] { return Step("read", m_script.read); };
        hooks.keepDeviceTuning = [this] { log.emplace_back("keep device"); };
        hooks.tuningLeftPageValues = [this] { return m_script.leftPage; };
        hooks.putBackPageTuning = [this](const PageTuningBefore& before) {
            log.push_back("put back " + std::to_string(before.beta) + " " +
                          std::to_string(before.damping) + " " + std::to_string(before.direction));
        };
        hooks.showTunedValues = [this] { log.emplace_back("show tuned"); };
        hooks.writeTunedValues = [this] { return Step("write", m_script.written); };
        hooks.enterSetpoint = [this] { return m_script.setpoint; };
        // std::to_string writes six decimals, as in "setpoint 50.000000"; the test builds its
        // expected text the same way.
        hooks.sendSetpoint = [this](double setpoint) {
            log.push_back("setpoint " + std::to_string(setpoint));
        };
        hooks.hotSwapDialog = [this] { return m_script.hotSwap; };
        hooks.takeHotSwapValues = [this](const HotSwapValues& values) {
            log.push_back("hot swap " + std::to_string(values.range));
        };
        SetHooks(std::move(hooks));
    }

    std::vector<std::string> log;

private:
    // Logs the step before giving its answer, so a refused step is the last entry of its log
    // rather than missing from it.
    bool Step(const std::string& name, bool result) {
        log.push_back(name);
        return result;
    }
    // Logged before it throws, so a test can see that the run had begun when the line went.
    TaskRun Run(const std::string& name) {
        log.push_back(name);
        if (m_script.runThrows) {
            throw std::runtime_error("line gone");
        }
        return m_script.run;
    }
    void StrokeTo(bool open) override { log.push_back(open ? "stroke open" : "stroke closed"); }
    // Accepts each command; the number in the log is what the hot swap test looks for.
    bool SendCommand(int command) override {
        log.push_back("send " + std::to_string(command));
        return true;
    }
    // The fake has no tuning to apply, and the two overrides after this one only satisfy the base
    // class.
    bool TakeTuningToApply() override { return false; }
    bool StoreAndWriteTuning() override { return true; }
    void WaitCursor(bool) override {}

    Script m_script;
};

// Collects the box texts in the order shown, so they can be compared as a list.
std::vector<std::string> Texts(const kv::platform::ScriptedNotifier& notifier) {
    std::vector<std::string> texts;
    for (const auto& box : notifier.Boxes()) {
        texts.push_back(box.text);
    }
    return texts;
}

using Log = std::vector<std::string>;
// The prompts as they appear in the log, built from the program's own texts so that a change of
// wording doesn't break the expected order.
const std::string kStroke = std::string("prompt ") + kStrokeQuestion;
const std::string kClosed = std::string("prompt ") + kClosedPrompt;
const std::string kOpen = std::string("prompt ") + kOpenPrompt;

struct ManualCase {
    const char* name;
    Script script;
    Log log;
    // Whether the failure box is expected. A step the device refuses shows it; a cancelled prompt
    // doesn't.
    bool failed;
};

// Each row ends the procedure one step later than some row before it, and its log must stop
// exactly there. The closed stop is accepted before the valve is sent to the open end, and the
// work after the stops is done only when both were accepted.
TEST(PositionerCalibrateCommandsTest, ManualFindStopsTakesTheClosedThenTheOpenStop) {
    // Builds a default script with one change, so that a row shows only what differs from a
    // successful run.
    const auto with = [](auto change) {
        Script script;
        change(script);
        return script;
    };
    const ManualCase cases[] = {
        {"both stops taken",
         {},
         {"allowed", kStroke, "move closed", kClosed, "accept closed", "move open", kOpen,
          "accept open", "after stops"},
         false},
        {"not allowed now",
         with([](Script& s) { s.stopFindingAllowed = false; }),
         {"allowed"},
         false},
        {"the stroke question cancelled",
         with([](Script& s) { s.prompts = {false}; }),
         {"allowed", kStroke},
         false},
        {"the closed end refused",
         with([](Script& s) { s.moveTaken[0] = false; }),
         {"allowed", kStroke, "move closed"},
         true},
        {"the closed prompt cancelled",
         with([](Script& s) {
             // The stroke question takes the first answer and the closed prompt the second, so the
             // Cancel falls on the closed prompt.
             s.prompts = {true, false};
         }),
         {"allowed", kStroke, "move closed", kClosed},
         false},
        {"the closed stop refused",
         with([](Script& s) { s.acceptTaken[0] = false; }),
         {"allowed", kStroke, "move closed", kClosed, "accept closed"},
         true},
        {"the open end refused",
         with([](Script& s) { s.moveTaken[1] = false; }),
         {"allowed", kStroke, "move closed", kClosed, "accept closed", "move open"},
         true},
        {"the open prompt cancelled",
         with([](Script& s) {
             // The third answer belongs to the open prompt: the closed stop has already been
             // accepted by then, but the work after the stops is not done.
             s.prompts = {true, true, false};
         }),
         {"allowed", kStroke, "move closed", kClosed, "accept closed", "move open", kOpen},
         false},
        {"the open stop refused",
         with([](Script& s) { s.acceptTaken[1] = false; }),
         {"allowed", kStroke, "move closed", kClosed, "accept closed", "move open", kOpen,
          "accept open"},
         true},
    };
    for (const ManualCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The commands aren't handed the notifier, so it has to be in place before they show a
        // box, and a new one for each row starts with no boxes.
        kv::platform::ScriptedNotifier notifier;
        FakeCommands commands(c.script);
        commands.OnManualFindStops();
        EXPECT_EQ(commands.log, c.log);
        // At most one box, and none when the user cancelled or the search wasn't allowed.
        EXPECT_EQ(Texts(notifier), c.failed ? Log{kManualFindStopsFailed} : Log{});
        for (const auto& box : notifier.Boxes()) {
            EXPECT_EQ(box.caption, kTitle);
        }
    }
}

// The updates are paused only after the user has agreed, and the new open stop is shown before
// they start again. Every way out after the pause has to resume them.
TEST(PositionerCalibrateCommandsTest, FindStopsRunsPausedAndShowsTheNewOpenStop) {
    {
        kv::platform::ScriptedNotifier notifier;
        notifier.QueueAnswer(IDOK);
        FakeCommands commands({});
        commands.OnRunFindStops();
        EXPECT_EQ(commands.log,
                  (Log{"allowed", "pause", "find stops", "show open stop", "resume"}));
    }
    {
        SCOPED_TRACE("cancelled at the question");
        kv::platform::ScriptedNotifier notifier;
        notifier.QueueAnswer(IDCANCEL);
        FakeCommands commands({});
        commands.OnRunFindStops();
        // The permission is asked for before the question, and nothing has been paused yet, so
        // there is nothing to resume.
        EXPECT_EQ(commands.log, Log{"allowed"});
        ASSERT_EQ(notifier.Boxes().size(), 1U);
        EXPECT_EQ(notifier.Boxes()[0].type, MB_OKCANCEL);
    }
    {
        SCOPED_TRACE("a run that throws starts the updates again");
        kv::platform::ScriptedNotifier notifier;
        notifier.QueueAnswer(IDOK);
        Script script;
        script.runThrows = true;
        FakeCommands commands(script);
        // The exception must reach the caller, and the updates must resume on its way out; the
        // open stop isn't shown, since the run gave none.
        EXPECT_THROW(commands.OnRunFindStops(), std::runtime_error);
        EXPECT_EQ(commands.log, (Log{"allowed", "pause", "find stops", "resume"}));
    }
}

// The runner is looked for first: neither the permission for Find Stops nor the entries for Auto
// Tune are asked for, so the log stays empty.
TEST(PositionerCalibrateCommandsTest, WithoutARunnerTheProceduresAreNotAvailable) {
    kv::platform::ScriptedNotifier notifier;
    Script script;
    script.runner = false;
    FakeCommands commands(script);
    commands.OnRunFindStops();
    commands.OnRunAutoTune();
    EXPECT_TRUE(commands.log.empty());
    EXPECT_EQ(Texts(notifier), (Log{std::string("Run Find Stops is ") + kNotAvailableYet,
                                    std::string("Run Auto Tune is ") + kNotAvailableYet}));
    EXPECT_EQ(notifier.Boxes()[0].type, MB_OK | MB_ICONINFORMATION);
}

struct TuneCase {
    const char* name;
    Script script;
    // One answer for each question expected; their number also tells the test how many boxes to
    // skip before it compares the messages.
    std::vector<int> answers;  // of the questions, in turn
    Log log;
    Log boxes;  // the texts after the questions
};

// Follows the auto tune from the entries to the written result, and stops it at its different
// steps. The order matters: the page's tuning is noted before the valve is held and the run
// begins, because it may have to be put back afterwards.
TEST(PositionerCalibrateCommandsTest, AutoTuneStepsAndWhatIsPutBackAfterIt) {
    const auto with = [](auto change) {
        Script script;
        change(script);
        return script;
    };
    // The log up to the end of the run, whatever its outcome. The updates resume before anything
    // is read back.
    const Log start{"entries",     "supply",  "prepare",      "pause",
                    "page tuning", "hold 50", "auto tune 30", "resume"};
    // Adds the steps that follow the run to a copy of `start`, which stays unchanged for the next
    // row.
    const auto after = [&](std::initializer_list<std::string> tail) {
        Log log = start;
        log.insert(log.end(), tail);
        return log;
    };
    // After a finished run the values are read, shown and written; nothing is shown or written if
    // the reading fails. An integral term of 4 brings a question before the stroke question, so
    // that row needs two answers, while 5 brings none. A valve that can't be held at 50 comes
    // after the pause, so there the updates still have to resume, though no run takes place.
    const TuneCase cases[] = {
        {"a finished tuning is shown and written",
         {},
         {IDOK},
         after({"read", "show tuned", "write"}),
         {}},
        {"a tuning that left the page's values gets them back",
         with([](Script& s) { s.leftPage = true; }),
         {IDOK},
         after({"read", "put back 7 3 1", "show tuned", "write"}),
         {}},
        {"a failed run keeps what the device holds",
         with([](Script& s) {
             // A failed run still has a line to the device, so its values are read and kept rather
             // than replaced by those of the page.
             s.run = {IDCANCEL, TaskEnd::Failed};
         }),
         {IDOK},
         after({"read", "keep device"}),
         {}},
        {"a lost line leaves the device alone",
         with([](Script& s) {
             // Without a line nothing can be read back, so the log ends with the resumed updates.
             s.run = {IDCANCEL, TaskEnd::LineLost};
         }),
         {IDOK},
         start,
         {}},
        {"a stop given up leaves the device alone",
         with([](Script& s) {
             // Treated like a lost line: nothing is read or written after a run that could not be
             // stopped.
             s.run = {IDCANCEL, TaskEnd::NotStopped};
         }),
         {IDOK},
         start,
         {}},
        {"nothing read back is not overwritten",
         with([](Script& s) { s.read = false; }),
         {IDOK},
         after({"read"}),
         {kTunedValuesNotRead}},
        {"a write the device refuses is told",
         with([](Script& s) { s.written = false; }),
         {IDOK},
         after({"read", "show tuned", "write"}),
         {kTunedValuesNotWritten}},
        {"entries refused", with([](Script& s) { s.entries = false; }), {}, {"entries"}, {}},
        {"software limit stops refuse it",
         with([](Script& s) { s.limitRefusal = "limits"; }),
         {},
         {"entries"},
         {"limits"}},
        {"a slow integral term asked and cancelled",
         with([](Script& s) { s.integral = 4; }),
         {IDCANCEL},
         {"entries"},
         {}},
        {"a slow integral term asked and taken",
         with([](Script& s) { s.integral = 4; }),
         {IDOK, IDOK},
         after({"read", "show tuned", "write"}),
         {}},
        {"an integral term of five is not asked about",
         with([](Script& s) { s.integral = 5; }),
         {IDOK},
         after({"read", "show tuned", "write"}),
         {}},
        {"the stroke question cancelled", {}, {IDCANCEL}, {"entries"}, {}},
        {"no supply pressure",
         with([](Script& s) { s.supply.reset(); }),
         {IDOK},
         {"entries", "supply"},
         {}},
        {"the program's values cancelled",
         with([](Script& s) { s.prepared = false; }),
         {IDOK},
         {"entries", "supply", "prepare"},
         {}},
        {"the valve not held at mid travel",
         with([](Script& s) { s.held = false; }),
         {IDOK},
         {"entries", "supply", "prepare", "pause", "page tuning", "hold 50", "resume"},
         {}},
    };
    for (const TuneCase& c : cases) {
        SCOPED_TRACE(c.name);
        kv::platform::ScriptedNotifier notifier;
        // Answers are used in the order queued, so those for the questions go in first and the OKs
        // for the messages follow.
        for (const int answer : c.answers) {
            notifier.QueueAnswer(answer);
        }
        for (std::size_t box = 0; box < c.boxes.size(); ++box) {
            notifier.QueueAnswer(IDOK);
        }
        FakeCommands commands(c.script);
        commands.OnRunAutoTune();
        EXPECT_EQ(commands.log, c.log);
        Log texts = Texts(notifier);
        // Ends the test if fewer boxes came than questions were expected; erasing more elements
        // than there are would be undefined.
        ASSERT_GE(texts.size(), c.answers.size());
        // Drops the questions at the front, leaving the messages that the row lists.
        texts.erase(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(c.answers.size()));
        EXPECT_EQ(texts, c.boxes);
        EXPECT_EQ(notifier.Unexpected(), 0);
    }
}

// The valve is already held and the updates paused when the run throws. The updates must resume
// and the exception go on to the caller, with nothing read or written after it.
TEST(PositionerCalibrateCommandsTest, AnAutoTuneRunThatThrowsStartsTheUpdatesAgain) {
    kv::platform::ScriptedNotifier notifier;
    notifier.QueueAnswer(IDOK);
    Script script;
    script.runThrows = true;
    FakeCommands commands(script);
    EXPECT_THROW(commands.OnRunAutoTune(), std::runtime_error);
    EXPECT_EQ(commands.log, (Log{"entries", "supply", "prepare", "pause", "page tuning", "hold 50",
                                 "auto tune 30", "resume"}));
}

// Both ends, -5 and 160, are taken, while -5.1 and 160.1 are not. The row with no number at all
// matters because every ordered comparison with it is false: a check that only asks whether the
// value is below or above the range would let it through.
TEST(PositionerCalibrateCommandsTest, TheEnteredSetpointIsSentOnlyWithinTheProgramsRange) {
    const struct {
        std::optional<double> entered;
        bool sent;
    } cases[] = {
        {std::nullopt, false},
        {-5.1, false},
        {-5.0, true},
        {50.0, true},
        {160.0, true},
        {160.1, false},
        {std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entered ? std::to_string(*c.entered) : "cancelled");
        kv::platform::ScriptedNotifier notifier;
        Script script;
        script.setpoint = c.entered;
        FakeCommands commands(script);
        commands.OnSetMidScale();
        // A refused or cancelled setpoint must leave the log empty, so nothing has gone to the
        // device.
        EXPECT_EQ(commands.log, c.sent ? Log{"setpoint " + std::to_string(*c.entered)} : Log{});
        // A refused value is told (text sQ2MON8); Cancel is not.
        EXPECT_EQ(notifier.Boxes().size(), c.entered && !c.sent ? 1U : 0U);
    }
}

// The open stop is sent only after the page's entries were read and the text was accepted. The hot
// swap doesn't read the entries, and a cancelled dialog leaves no trace.
TEST(PositionerCalibrateCommandsTest, OpenStopAdjustmentAndHotSwap) {
    {
        SCOPED_TRACE("a valid open stop is sent");
        kv::platform::ScriptedNotifier notifier;
        FakeCommands commands({});
        commands.OnOpenStopAdjustment();
        EXPECT_EQ(commands.log, (Log{"entries", "open stop 95"}));
        EXPECT_TRUE(notifier.Boxes().empty());
    }
    {
        SCOPED_TRACE("a refused entry is told and nothing sent");
        kv::platform::ScriptedNotifier notifier;
        Script script;
        // Not a number, so the entry is refused after the entries were read and before anything is
        // sent.
        script.openStopEntry = "abc";
        FakeCommands commands(script);
        commands.OnOpenStopAdjustment();
        EXPECT_EQ(commands.log, Log{"entries"});
        EXPECT_EQ(notifier.Boxes().size(), 1U);
    }
    {
        SCOPED_TRACE("hot swap cancelled");
        kv::platform::ScriptedNotifier notifier;
        FakeCommands commands({});
        commands.OnHotSwap();
        EXPECT_TRUE(commands.log.empty());
    }
    {
        SCOPED_TRACE("hot swap values go to the device in 178");
        kv::platform::ScriptedNotifier notifier;
        Script script;
        script.hotSwap = HotSwapValues{};
        // Only the range shows in the log, so it is given a number that can be recognised there.
        script.hotSwap->range = 4000;
        FakeCommands commands(script);
        commands.OnHotSwap();
        // The values have to be taken over before 178 is sent, or the command would go out without
        // them.
        EXPECT_EQ(commands.log, (Log{"hot swap 4000", "send 178"}));
    }
}

}  // namespace
}  // namespace kv::appkit::positioner_calibrate_commands_test
