// The Calibrate page of Orlent JVP without widgets, on the simulated JVP through the real server
// (fast clock): the entry rules in their order, the open stop's limit by hardware revision,
// Manual Find Stops on the wire (and with equal readings), each sensor calibration against the
// device, Apply's writes read back, a write the device does not take, Reset to Factory, the
// strokes' pauses, the runner's procedures, the comparison behind Apply, the greying.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Jvp1LineFixture.h"
#include "binding/Jvp1Conversions.h"
#include "calibrate/Jvp1CalibrateCommands.h"
#include "calibrate/Jvp1CalibrateModel.h"
#include "helpers/NumericEntry.h"
#include "kv/platform/Clock.h"
#include "kv/rc/ProgramTexts.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp::calibrate_model_test {
namespace {

using namespace std::chrono_literals;
using F = Jvp1CalField;
using kv::hartsim::Fault;
using kv::hartsim::FaultKind;

// A reply later than the server's tries take on a loaded machine.
constexpr std::chrono::milliseconds kLate{5000};

// What a device that refuses `code` answers to each of the server's tries.
std::vector<Fault> Refusals(std::uint8_t code) {
    // Four entries, one for each try: with fewer, a later try would get a normal answer and the
    // refusal would never reach the code under test.
    return std::vector<Fault>(4, Fault{FaultKind::ResponseCode, code});
}

// Gives an empty string when the texts hold nothing under the symbol; Shown relies on that to tell
// a symbol from a full text.
std::string Rc(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

// The case tables name a text of the program by its symbol (the texts load with the fixture),
// or give it in full.
std::string Shown(const std::string& symbolOrText) {
    // "sCL1_5" finds its text, while a whole sentence such as the 20 psi message finds none and
    // comes back unchanged. A mistyped symbol is therefore compared literally and fails the test
    // instead of passing unseen.
    const std::string text = Rc(symbolOrText.c_str());
    return text.empty() ? symbolOrText : text;
}

// Takes the place of the page's widgets. The model reads and writes the entries through the same
// `texts`, so a test types by changing them and sees what the model shows in the same place. The
// other calls are only recorded. Changing a text notifies nobody: a test calls OnEntryChanged
// itself, as the page would.
class CalRecordingView final : public Jvp1CalibrateView {
public:
    Jvp1CalibrateTexts texts;
    Jvp1CalibrateEnabling enabling;
    // Follows both EnableControls and EnableApply; the later call wins, as on a real button.
    bool apply = false;
    Jvp1CalibrateInfo info;
    std::vector<std::string> readings;  // signal|second|pressure
    std::string lowLabel, highLabel;
    // Empty until the model has said whether the rows show, so a call that never came does not
    // pass for "hidden".
    std::optional<bool> controllerRows;
    // Sets and kills in the order they came, for example "set 3 3000" and then "kill 3".
    std::vector<std::string> timers;
    std::optional<F> focused;

    // Returns a reference so that a test can assign an entry directly; the field's number is its
    // index in the texts.
    std::string& Text(F field) { return texts[static_cast<std::size_t>(field)]; }

    Jvp1CalibrateTexts Texts() override { return texts; }
    void ShowTexts(const Jvp1CalibrateTexts& shown) override { texts = shown; }
    void FocusField(F field) override { focused = field; }
    void ShowInfo(const Jvp1CalibrateInfo& shown) override { info = shown; }
    void EnableControls(const Jvp1CalibrateEnabling& e) override {
        enabling = e;
        apply = e.apply;
    }
    void EnableApply(bool enable) override { apply = enable; }
    void ShowReadings(const std::string& signal, const std::string& second,
                      const std::string& pressure) override {
        readings.push_back(signal + "|" + second + "|" + pressure);
    }
    void SetSignalLabels(const std::string& low, const std::string& high) override {
        lowLabel = low;
        highLabel = high;
    }
    void ShowControllerRows(bool on) override { controllerRows = on; }
    void SetTimer(int id, std::chrono::milliseconds period) override {
        timers.push_back("set " + std::to_string(id) + " " + std::to_string(period.count()));
    }
    void KillTimer(int id) override { timers.push_back("kill " + std::to_string(id)); }
};

// The dialogs as a test scripts them: each prompt answers from the queue (then runs
// `afterPrompt`), each sensor entry the next entry.
struct ScriptedDialogs {
    std::vector<std::string> prompts;
    // Taken from the front, one for each prompt. Once the queue is empty every further prompt is
    // answered with false, so a prompt a test did not plan for cancels the procedure instead of
    // letting it go on.
    std::deque<bool> promptAnswers;
    // Runs only after a confirmed prompt, never after a cancelled one.
    std::function<void()> afterPrompt;
    std::vector<std::string> sensorLabels;
    // An entry of nullopt is a cancelled dialog, and so is an empty queue.
    std::deque<std::optional<Jvp1SensorEntry>> entries;
    int cursorOn = 0;
    int cursorOff = 0;

    // The callbacks hold a pointer to this object, so it has to outlive the commands built from
    // them. In return a test may refill the queues or change `afterPrompt` after the commands
    // exist.
    Jvp1CalibrateDialogs Make() {
        Jvp1CalibrateDialogs d;
        d.prompt = [this](const std::string& message) {
            prompts.push_back(message);
            const bool answer = !promptAnswers.empty() && promptAnswers.front();
            if (!promptAnswers.empty()) {
                promptAnswers.pop_front();
            }
            // Called before the answer is returned, that is between the user's confirmation and
            // the next command. The Manual Find Stops tests let platform time pass here so that
            // the actuator can move before position is read.
            if (answer && afterPrompt) {
                afterPrompt();
            }
            return answer;
        };
        d.sensorEntry = [this](const std::string& label) -> std::optional<Jvp1SensorEntry> {
            sensorLabels.push_back(label);
            if (entries.empty()) {
                return std::nullopt;
            }
            auto entry = entries.front();
            entries.pop_front();
            return entry;
        };
        d.waitCursor = [this](bool on) { ++(on ? cursorOn : cursorOff); };
        return d;
    }
};

// Records each run it is given and returns the scripted result at once. `during` is called inside
// Run, at the moment a real procedure would be working, so a test can check the page's state there
// or change the device behind the page's back.
class FakeRunner final : public Jvp1CalibrateRunner {
public:
    std::vector<Jvp1CalibrateRun> runs;
    kv::appkit::TaskRun result{IDOK, kv::appkit::TaskEnd::Finished};
    std::function<void()> during;
    kv::appkit::TaskRun Run(const Jvp1CalibrateRun& run) override {
        runs.push_back(run);
        if (during) {
            during();
        }
        return result;
    }
};

// Base is the plain gtest class or the one with a parameter, so the same line and page serve
// TEST_F and TEST_P. The members of the line fixture depend on Base, which is why they are reached
// through `this->` in here.
template <class Base>
class CalibrateLineOn : public test::Jvp1LineOn<Base> {
protected:
    // The program's state is global to the process, so it is reset before and after each test. The
    // line is not started here: each test starts it itself, since the device's options differ.
    void SetUp() override { ResetJvp1(); }
    void TearDown() override { ResetJvp1(); }

    // Byte 0 of the firmware bytes is what the program later holds as g_HardwareRevision, which
    // decides the open stop's lower limit. The default of 8 allows 60 to 100.
    static kv::hartsim::JvpOptions Calibrating(std::uint8_t hardwareRevision = 8) {
        kv::hartsim::JvpOptions options;
        options.mode = 6;
        options.firmware[0] = hardwareRevision;
        return options;
    }

    // The page as the sheet has it in Calibrate mode: the values read from the device, the page
    // shown and editing; the wire cleared for `body`.
    void RunCalibrate(const std::function<void(Jvp1CalibrateModel&, Jvp1CalibrateCommands&)>& body,
                      int level = 9) {
        // The model and the commands live only inside this call, so `body` must not keep
        // references to them. The order of the steps below is the sheet's: values read, page
        // filled, editing enabled, page activated.
        this->RunProgram(
            [&] {
                // The Monitor's reads at the start put the configuration in place.
                CmdCtrlBlock block(1, 0);
                // A failed assertion here leaves only the lambda: the body does not run, and the
                // failure is still counted against the test.
                ASSERT_EQ(kv::devframework::ProcessHartIO()->HartCmd(0, &block), S_OK);
                // Has to come after the reply, since it works on what command 0 has just brought
                // in.
                PostProcessCommandData(0);
                // Manual Mode is only counted here; no sheet exists that would change the page.
                Jvp1CalibrateModel model(m_view, {[this] { ++m_manualModes; }});
                Jvp1CalibrateCommands commands(model, m_dialogs.Make());
                // Before OnInitDialog, so that the entries are filled with the device's values.
                // The tests keep these texts as the unmodified state to which they return.
                model.ReadDeviceValues();
                model.OnInitDialog(false);
                model.EnableControls(true);
                model.OnSetActive();
                // Last, so that the reads above do not count: whatever Sent() returns was sent by
                // the body.
                this->ClearWire();
                body(model, commands);
            },
            level);
    }

    std::vector<std::string> BoxesSince(std::size_t from) const {
        const std::vector<std::string> all = this->BoxTexts();
        // The clamp keeps the range valid when `from` is larger than the number of boxes; the
        // result is then empty. With three boxes shown and `from` 2 only the third is returned.
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
    }
    // The commands the device saw, without the mode reads a Monitor would add.
    std::vector<int> Sent() {
        std::vector<int> commands = this->Commands();
        std::erase(commands, test::kCmdReadMode);
        return commands;
    }
    // Reads the simulated device's own table, not the program's bound values, so a check through
    // it proves that a write arrived.
    float DeviceFloat(const char* name) { return this->m_model->Table().Float(name); }
    int DeviceInt16(const char* name) {
        // The table gives an unsigned number; the cast brings the sign back, so the pattern 0xFF6A
        // reads as -150.
        return static_cast<std::int16_t>(this->m_model->Table().Number(name));
    }

    CalRecordingView m_view;
    ScriptedDialogs m_dialogs;
    int m_manualModes = 0;
};

using CalibrateLineTest = CalibrateLineOn<::testing::Test>;
template <class Param>
using CalibrateLineWith = CalibrateLineOn<::testing::TestWithParam<Param>>;

// ---- the entry rules ------------------------------------------------------------------------

struct RuleCase {
    const char* name;
    // Laid over the device's texts; fields not named keep the device's values, which pass.
    std::map<F, std::string> edits;
    // The unit code put into PresUnits before the check: 6 for psi, 7 for bar, 12 for kPa. The
    // entry's text is not converted, so the same digits may pass in one unit and fail in another.
    std::uint8_t pressureUnit;
    std::string box;  // empty: the entries pass
    // True where the box carries a caption; the plain range messages are expected without one.
    bool programCaption = false;
    // Set only for entries that are no number at all: these move the focus to the field, while a
    // value out of range leaves it alone.
    std::optional<F> focused = std::nullopt;
};

// Against the simulated device's values (4..20 mA, 30 psi, PV and SP 0..100).
const RuleCase kRuleCases[] = {
    {"DeviceValuesPass", {}, 6, ""},
    {"SpanBelow5", {{F::LowSignal, "4"}, {F::HighSignal, "8.5"}}, 6, "sCL1_5"},
    {"SpanOf16Passes", {{F::LowSignal, "4"}, {F::HighSignal, "20"}}, 6, ""},
    {"LowSignalBelow3.5", {{F::LowSignal, "3.49"}}, 6, "sCL1_6"},
    {"LowSignal3.5", {{F::LowSignal, "3.5"}}, 6, ""},
    {"HighSignalAbove22", {{F::HighSignal, "22.01"}}, 6, "sCL1_7"},
    {"SpanBeforeHighSignal", {{F::LowSignal, "20"}, {F::HighSignal, "23"}}, 6, "sCL1_5"},
    {"PressureBelow20psi",
     {{F::HighPressure, "19.99"}},
     6,
     "The high pressure must be between 20 psi and 150 psi."},
    {"Pressure1.5bar", {{F::HighPressure, "1.5"}}, 7, ""},
    {"Pressure1.0bar",
     {{F::HighPressure, "1.0"}},
     7,
     "The high pressure must be between 1.2 bar and 10 bar."},
    {"Pressure1000kPa", {{F::HighPressure, "1000"}}, 12, ""},
    {"PAbove5000", {{F::P, "5001"}}, 6, "sCL2_3"},
    {"IBelow0", {{F::I, "-1"}}, 6, "sCL2_4"},
    {"DAbove200", {{F::D, "201"}}, 6, "sCL2_5"},
    {"PadjBelow-3000", {{F::Padj, "-3001"}}, 6, "sCL2_6"},
    {"BetaAbove9", {{F::Beta, "10"}}, 6, "sCL2_7"},
    {"DeadZoneAbove1", {{F::DeadZone, "1.01"}}, 6, "sCL2_8"},
    {"PosCompAbove9", {{F::PosComp, "10"}}, 6, "sCL2_9"},
    {"DampingAbove9", {{F::Damping, "10"}}, 6, "sCL2_10"},
    {"PBeforeBeta", {{F::Beta, "10"}, {F::P, "5001"}}, 6, "sCL2_3"},
    {"BetaBeforeDeadZone", {{F::DeadZone, "2"}, {F::Beta, "-10"}}, 6, "sCL2_7"},
    {"SignalsBeforeGains", {{F::P, "5001"}, {F::LowSignal, "2"}}, 6, "sCL1_6"},
    {"SetpointSpanAboveTwicePV", {{F::HighSP, "200.01"}}, 6, "sCL5_99", true},
    {"SetpointSpanTwicePV", {{F::HighSP, "200"}}, 6, ""},
    {"AllScalingZero",
     {{F::LowPV, "0"}, {F::HighPV, "0"}, {F::LowSP, "0"}, {F::HighSP, "0"}},
     6,
     ""},
    {"IntegerNotANumber", {{F::D, "2x"}}, 6, kv::devframework::kIntegerEntryMessage, true, F::D},
    {"RealNotANumber",
     {{F::HighPV, "abc"}},
     6,
     kv::devframework::kNumberEntryMessage,
     true,
     F::HighPV},
};

// Each case starts from the device's texts and expects at most one box, because the check stops at
// the first broken rule. A range of 20 to 23 breaks both the span of 5 and the upper limit of 22,
// and only the span's message appears. The cases with two bad entries fix this order, whatever
// order the fields were edited in.
TEST_F(CalibrateLineTest, EntryRulesInThePagesOrder) {
    ASSERT_NO_FATAL_FAILURE(StartLine(Calibrating()));
    RunCalibrate([&](Jvp1CalibrateModel& model, Jvp1CalibrateCommands&) {
        const Jvp1CalibrateTexts device = m_view.texts;
        for (const RuleCase& c : kRuleCases) {
            SCOPED_TRACE(c.name);
            SetBoundValue<std::uint8_t>("PresUnits", c.pressureUnit);
            m_view.texts = device;
            // Otherwise the focus of an earlier case would stay recorded and pass for this one's.
            m_view.focused.reset();
            for (const auto& [field, text] : c.edits) {
                m_view.Text(field) = text;
            }
            // Boxes pile up over the whole run, so each case looks only at those that come after
            // this count.
            const std::size_t boxes = m_notifier.Boxes().size();
            EXPECT_EQ(model.ValidateEntries(), c.box.empty());
            if (c.box.empty()) {
                EXPECT_EQ(BoxesSince(boxes), std::vector<std::string>{});
                continue;
            }
            // Fatal on purpose: the next check takes the last box, which must exist.
            ASSERT_EQ(BoxesSince(boxes), std::vector<std::string>{Shown(c.box)});
            EXPECT_EQ(m_notifier.Boxes().back().caption.empty(), !c.programCaption);
            EXPECT_EQ(m_view.focused, c.focused);
            // Leaving the page checks the entries too. Any box it adds comes before the next case
            // takes its count, so it does not disturb that case.
            EXPECT_FALSE(model.OnKillActive()) << "the page is not left";
        }
        EXPECT_TRUE(Sent().empty()) << "checking sends nothing";
    });
}

// ---- the open stop adjustment ----------------------------------------------------------------

struct OpenStopCase {
    const char* name;
    // Selects the program run in which the case is tried; the other run skips it.
    std::uint8_t hardwareRevision;
    const char* text;
    const char* refusal;  // null: accepted
};

// The values sit on both sides of each limit: revision 7 refuses 79.99 and takes 80, revision 8
// refuses 59.99 and 100.01 and takes 70. The refusal for revision 7 has a text of its own. An
// empty entry is accepted, whereas "9o" is refused as no number.
const OpenStopCase kOpenStopCases[] = {
    {"Rev7Refuses70", 7, "70", "sCL1_8a"},   {"Rev8Takes70", 8, "70", nullptr},
    {"Rev7Takes80", 7, "80", nullptr},       {"Rev7Refuses79", 7, "79.99", "sCL1_8a"},
    {"Rev8Refuses59", 8, "59.99", "sCL1_8"}, {"Rev8Refuses101", 8, "100.01", "sCL1_8"},
    {"EmptyPasses", 7, "", nullptr},         {"NotANumber", 8, "9o", nullptr},
};

// The device's hardware revision; the cases of that revision run in one program.
class OpenStopTest : public CalibrateLineWith<std::uint8_t> {};

// Both Find Stops check it before anything moves: 80..100 below revision 8, 60..100 from 8.
TEST_P(OpenStopTest, TheLimitFollowsTheHardwareRevision) {
    // The revision belongs to the device's options and is fixed once the line starts, so each
    // revision needs a program run of its own.
    const std::uint8_t revision = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartLine(Calibrating(revision)));
    RunCalibrate([&](Jvp1CalibrateModel&, Jvp1CalibrateCommands& commands) {
        // Fatal, because with another revision in the derived values every case below would be
        // judged against the wrong limit.
        ASSERT_EQ(Jvp1().derived.g_HardwareRevision, revision);
        for (const OpenStopCase& c : kOpenStopCases) {
            if (c.hardwareRevision != revision) {
                continue;
            }
            SCOPED_TRACE(c.name);
            m_view.Text(F::OpenStop) = c.text;
            m_dialogs.prompts.clear();
            // An accepted entry gets as far as the stroke question and is cancelled there, so the
            // limit is tested without anything being moved.
            m_dialogs.promptAnswers = {false};
            const std::size_t before = m_notifier.Boxes().size();
            commands.OnManualFindStops();
            // This case is known by its name: its `refusal` is null like that of an accepted
            // entry, and its message is a constant, not a program text. Renaming the row would
            // send it into the accepted branch.
            const bool number = std::string(c.name) != "NotANumber";
            if (c.refusal != nullptr || !number) {
                EXPECT_EQ(BoxesSince(before),
                          std::vector<std::string>{number ? Rc(c.refusal)
                                                          : kv::devframework::kNumberEntryMessage});
                EXPECT_TRUE(m_dialogs.prompts.empty());
            } else {
                EXPECT_TRUE(BoxesSince(before).empty());
                EXPECT_EQ(m_dialogs.prompts, std::vector<std::string>{kStrokeQuestion});
            }
        }
        EXPECT_TRUE(Sent().empty());
    });
}

INSTANTIATE_TEST_SUITE_P(Revision, OpenStopTest, ::testing::Values(7, 8),
                         [](const auto& info) { return "Rev" + std::to_string(info.param); });

// ---- Manual Find Stops ----------------------------------------------------------------------

// Filled, then exhausted: 160 with 5000 and 500, 141 at each end, the second after a second's
// pause; 180 carries the open stop, the range between the readings and the actual position.
TEST_F(CalibrateLineTest, ManualFindStopsSendsTheMeasuredRange) {
    ASSERT_NO_FATAL_FAILURE(StartLine(Calibrating()));
    RunCalibrate([&](Jvp1CalibrateModel&, Jvp1CalibrateCommands& commands) {
        m_view.Text(F::OpenStop) = "90";
        // In order: the stroke question, the prompt for the filled actuator and the prompt for the
        // exhausted one.
        m_dialogs.promptAnswers = {true, true, true};
        // The actuator fills and exhausts while the user looks.
        m_dialogs.afterPrompt = [] { kv::platform::Sleep(3s); };
        commands.OnManualFindStops();
        EXPECT_EQ(m_dialogs.prompts,
                  (std::vector<std::string>{kStrokeQuestion, kFilledPrompt, kExhaustedPrompt}));
        EXPECT_EQ(Sent(), (std::vector<int>{160, 141, 160, 141, 180}));
        const std::vector<test::SeenRequest> requests = Requests();
        // Guards the indexes below. Requests 2 and 3 are the second 160 and the 141 that reads the
        // position after it.
        ASSERT_GE(requests.size(), 4U);
        EXPECT_GE(requests[3].time - requests[2].time, 1000ms) << "the pause after 500";
        EXPECT_EQ(DeviceFloat("OpenStopPercentage"), 90.0F);
        EXPECT_EQ(DeviceFloat("ActualPosition"), 0.0F) << "air to open";
        // 800 + 30 per %: from about 100 % down to about 0 %.
        EXPECT_NEAR(DeviceInt16("Range"), 3000, 60);
        // The last output written stays in the device; the procedure does not put an earlier one
        // back.
        EXPECT_EQ(m_model->Table().Number("IPOut"), 500U);
        // By the scale above, 100 % reads 3800 and 0 % reads 800, so the device holds a range near
        // 3000. The program's own copy is zero again once 180 has carried it over.
        EXPECT_EQ(BoundValue<std::int16_t>("Range"), 0) << "cleared after 180";
        EXPECT_TRUE(BoxTexts().empty());
    });
}

TEST_F(CalibrateLineTest, ManualFindStopsWithEqualReadingsFails) {
    ASSERT_NO_FATAL_FAILURE(StartLine(Calibrating()));
    // No supply: the actuator neither fills nor exhausts.
    Device([](kv::hartsim::JvpModel& model) { model.SetSupplyPsi(0.0F); });
    RunCalibrate([&](Jvp1CalibrateModel&, Jvp1CalibrateCommands& commands) {
        m_dialogs.promptAnswers = {true, true, true};
        m_dialogs.afterPrompt = [] { kv::platform::Sleep(2s); };
        commands.OnManualFindStops();
        // Both 141 replies give the same position, so there is no range to send: the procedure
        // ends before 180 and tells the user.
        EXPECT_EQ(Sent(), (std::vector<int>{160, 141, 160, 141}));
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{kFindStopsFailed});
    });
}

TEST_F(CalibrateLineTest, ACancelledPromptLeavesTheIPOutputAsWritten) {
    ASSERT_NO_FATAL_FAILURE(StartLine(Calibrating()));
    RunCalibrate([&](Jvp1CalibrateModel&, Jvp1CalibrateCommands& commands) {
        // Yes to the stroke question, then cancel at the filled prompt. By then the first 160 has
        // been sent, so the device is left with 5000, and a cancel by the user brings no message.
        m_dialogs.promptAnswers = {true, false};
        commands.OnManualFindStops();
        EXPECT_EQ(Sent(), std::vector<int>{160});
        EXPECT_EQ(m_model->Table().Number("IPOut"), 5000U);
        EXPECT_TRUE(BoxTexts().empty());
    });
}

// A set point the device does not take ends the procedure with a message, before any prompt.
TEST_F(CalibrateLineTest, ManualFindStopsEndsWhenTheDeviceRefuses160) {
    ASSERT_NO_FATAL_FAILURE(StartLine(Calibrating()));
    RunCalibrate([&](Jvp1CalibrateModel&, Jvp1CalibrateCommands& commands) {
        // More answers than needed: the single prompt counted below then shows that the procedure
        // stopped by itself and not for want of an answer.
        m_dialogs.promptAnswers = {true, true, true};
        m_line.ScriptFaults(0, Refusals(16));
        commands.OnManualFindStops();
        EXPECT_EQ(Sent(), std::vector<int>{160});
        EXPECT_EQ(m_dialogs.prompts.size(), 1U);
        ASSERT_EQ(BoxTexts().size(), 1U);
        EXPECT_NE(BoxTexts()[0].find("command 160"), std::string::npos);
    });
}

// ---- the sensor calibrations ------------------------------------------------------------------

struct CalibrationCase {
    const char* name;
    Jvp1Sensor sensor;
    // The end to calibrate, low or high; it is passed on with the value as the dialog's entry.
    bool high;
    float value;
    float applied;  // mA on the signal, or psi of supply
    // Tells where a case ends: empty when the entered value is refused, 141 alone when the
    // sensor's reading is refused, and two commands when the calibration is written.
    std::vector<int> sent;
    const char* variable;  // the device's variable that takes the value; null: none
    std::string box;
};

// A symbol, not the text itself; Shown or Rc turns it into the text once the fixture has loaded
// the program's texts.
constexpr char kDone[] = "sCL5_96";

// Two checks follow one another: the value entered, then the raw reading that 141 brings. An entry
// of 8.01 mA is refused before anything is sent. With 4.0 entered and 8.501 mA applied the entry
// passes, the reading of 8501 is over its limit of 8500, and only 141 has gone out.
const CalibrationCase kCalibrationCases[] = {
    {"LowSignal8", Jvp1Sensor::Signal, false, 8.0F, 8.0F, {141, 185}, "LowCalSignal", kDone},
    {"LowSignal8.01", Jvp1Sensor::Signal, false, 8.01F, 8.0F, {}, nullptr, "sSIG6"},
    {"LowSignal3.49", Jvp1Sensor::Signal, false, 3.49F, 4.0F, {}, nullptr, "sSIG6"},
    {"Raw8500", Jvp1Sensor::Signal, false, 4.0F, 8.5F, {141, 185}, "LowCalSignal", kDone},
    {"Raw8501", Jvp1Sensor::Signal, false, 4.0F, 8.501F, {141}, nullptr, "sSIG8"},
    {"Raw2999", Jvp1Sensor::Signal, false, 4.0F, 2.999F, {141}, nullptr, "sSIG8"},
    {"HighSignal20", Jvp1Sensor::Signal, true, 20.0F, 20.0F, {141, 186}, "HighCalSignal", kDone},
    {"HighSignal11.99", Jvp1Sensor::Signal, true, 11.99F, 20.0F, {}, nullptr, "sSIG10"},
    {"HighRaw11499", Jvp1Sensor::Signal, true, 12.0F, 11.499F, {141}, nullptr, "sSIG8"},
    {"LowSecond4", Jvp1Sensor::SecondSignal, false, 4.0F, 4.0F, {141, 196}, "LowCalXMtr", kDone},
    {"HighSecond20",
     Jvp1Sensor::SecondSignal,
     true,
     20.0F,
     20.0F,
     {141, 197},
     "HighCalXMtr",
     kDone},
    {"HighSecondRaw23001", Jvp1Sensor::SecondSignal, true, 20.0F, 23.001F, {141}, nullptr, "sSIG8"},
    {"LowPressure0", Jvp1Sensor::Pressure, false, 0.0F, 0.0F, {141, 187}, "LowCalPressure", kDone},
    {"LowPressure9.01",
     Jvp1Sensor::Pressure,
     false,
     9.01F,
     0.0F,
     {},
     nullptr,
     "The low pressure value in psi must be between 0 and 9."},
    {"LowPressureNotVented", Jvp1Sensor::Pressure, false, 0.0F, 30.0F, {141}, nullptr, "sSIG18"},
    {"HighPressure30",
     Jvp1Sensor::Pressure,
     true,
     30.0F,
     30.0F,
     {141, 188},
     "HighCalPressure",
     kDone},
    {"HighPressure9.99",
     Jvp1Sensor::Pressure,
     true,
     9.99F,
     30.0F,
     {},
     nullptr,
     "The high pressure value in psi must be between 10 and 120."},
};

// One run of the program over all ends: each case applies its signal or pressure first.
TEST_F(CalibrateLineTest, EachCalibrationAgainstTheDevice) {
    ASSERT_NO_FATAL_FAILURE(StartLine(Calibrating()));
    RunCalibrate([&](Jvp1CalibrateModel&, Jvp1CalibrateCommands& commands) {
        for (const CalibrationCase& c : kCalibrationCases) {
            SCOPED_TRACE(c.name);
            // The two inputs a case does not test go back to 12 mA or 30 psi, so that nothing
            // applied by an earlier case is left on them.
            Device([&c](kv::hartsim::JvpModel& model) {
                model.SetSignal(c.sensor == Jvp1Sensor::Signal ? c.applied : 12.0F);
                model.SetXmtrSignal(c.sensor == Jvp1Sensor::SecondSignal ? c.applied : 12.0F);
                model.SetSupplyPsi(c.sensor == Jvp1Sensor::Pressure ? c.applied : 30.0F);
            });
            ClearWire();
            m_dialogs.entries = {Jvp1SensorEntry{c.value, c.high}};
            // Answers the question that comes before the sensor entry; that question is the first
            // of the two boxes counted below.
            m_notifier.QueueAnswer(IDOK);
            const std::size_t before = m_notifier.Boxes().size();
            switch (c.sensor) {
                case Jvp1Sensor::Signal:
                    commands.OnCalibSignal();
                    break;
                case Jvp1Sensor::SecondSignal:
                    commands.OnCalibSecondSignal();
                    break;
                case Jvp1Sensor::Pressure:
                    commands.OnCalibPressure();
                    break;
            }
            const std::vector<std::string> boxes = BoxesSince(before);
            // The question and the outcome. Fatal, since the second one is read next.
            ASSERT_EQ(boxes.size(), 2U);
            EXPECT_EQ(boxes[1], Shown(c.box));
            EXPECT_EQ(Sent(), c.sent);
            if (c.variable != nullptr) {
                // Compared exactly: the value entered must arrive in the device as the same float.
                EXPECT_EQ(DeviceFloat(c.variable), c.value);
            }
        }
    });
}

TEST_F(CalibrateLineTest, CalibrationsAskFirstAndNameTheirPrompt) {
    ASSERT_NO_FATAL_FAILURE(StartLine(Calibrating()));
    RunCalibrate([&](Jvp1CalibrateModel&, Jvp1CalibrateCommands& commands) {
        // The first call ends at its question and the next three are confirmed. No sensor entry is
        // queued, so each of those dialogs counts as cancelled and none of them reads or writes
        // the device.
        m_notifier.QueueAnswer(IDCANCEL);
        commands.OnCalibSignal();
        EXPECT_TRUE(m_dialogs.sensorLabels.empty()) << "cancelled at the question";
        m_notifier.QueueAnswer(IDOK);
        m_notifier.QueueAnswer(IDOK);
        m_notifier.QueueAnswer(IDOK);
        commands.OnCalibSignal();
        commands.OnCalibSecondSignal();
        commands.OnCalibPressure();
        // Three labels for four calls: the cancelled one never opened its dialog, although its
        // question is among the four boxes below.
        EXPECT_EQ(m_dialogs.sensorLabels,
                  (std::vector<std::string>{"Signal Value", "2nd Signal Value", "Pressure Value"}));
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Rc("sCL5_97"), Rc("sCL5_97"), Rc("sCL5_98"),
                                                        Rc("sCL5_95")}));
        EXPECT_TRUE(Sent().empty()) << "the dialogs were cancelled";
    });
}

// A calibration the device refuses, or never answers, shows why and no success text.
TEST_F(CalibrateLineTest, ACalibrationNotTakenShowsNoSuccess) {
    ASSERT_NO_FATAL_FAILURE(StartLine(Calibrating()));
    Device([](kv::hartsim::JvpModel& model) { model.SetSignal(4.0F); });
    RunCalibrate([&](Jvp1CalibrateModel&, Jvp1CalibrateCommands& commands) {
        std::vector<Fault> refused185 = Refusals(16);
        // The empty fault lets the 141 pass, so the refusals meet the 185 that follows it.
        refused185.insert(refused185.begin(), Fault{});
        const std::vector<std::vector<Fault>> faults = {
            refused185,
            {Fault{}, Fault{FaultKind::NoReply}, Fault{FaultKind::NoReply},
             Fault{FaultKind::NoReply}, Fault{FaultKind::NoReply}},
            {Fault{FaultKind::NoReply}, Fault{FaultKind::NoReply}, Fault{FaultKind::NoReply},
             Fault{FaultKind::NoReply}},
        };
        // The command at which each script strikes, in the order of the scripts. The box has to
        // name that one and not merely report some failure.
        const int failed[] = {185, 185, 141};
        for (std::size_t n = 0; n < faults.size(); ++n) {
            SCOPED_TRACE(n);
            // 4 mA entered with 4 mA applied passes both range checks, so only the scripted line
            // can make the calibration fail.
            m_dialogs.entries = {Jvp1SensorEntry{4.0F, false}};
            m_notifier.QueueAnswer(IDOK);
            m_line.ScriptFaults(0, faults[n]);
            const std::size_t boxes = m_notifier.Boxes().size();
            commands.OnCalibSignal();
            const std::vector<std::string> shown = BoxesSince(boxes);
            ASSERT_EQ(shown.size(), 2U);
            EXPECT_NE(shown[1].find("command " + std::to_string(failed[n])), std::string::npos)
                << shown[1];
            EXPECT_NE(shown[1], Rc(kDone));
        }
    });
}

// ---- Apply ----------------------------------------------------------------------------------

TEST_F(CalibrateLineTest, ApplyWritesWhatReadsBack) {
    ASSERT_NO_FATAL_FAILURE(StartLine(Calibrating()));
    RunCalibrate([&](Jvp1CalibrateModel& model, Jvp1CalibrateCommands& commands) {
        // Every value differs from the device's and lies within the rules. Padj and Beta are
        // negative, so the way there and back is tried with signs as well.
        const std::map<F, std::string> edits = {{F::LowSignal, "4.50"},
                                                {F::HighSignal, "19.75"},
                                                {F::HighPressure, "45.50"},
                                                {F::P, "2500"},
                                                {F::I, "300"},
                                                {F::D, "20"},
                                                {F::Padj, "-150"},
                                                {F::DeadZone, "0.40"},
                                                {F::Beta, "-3"},
                                                {F::PosComp, "4"},
                                                {F::Damping, "2"},
                                                {F::LowPV, "10.00"},
                                                {F::HighPV, "90.00"},
                                                {F::LowSP, "20.00"},
                                                {F::HighSP, "80.00"}};
        for (const auto& [field, text] : edits) {
            m_view.Text(field) = text;
        }
        // The recording view raises no change by itself; this call makes the model compare the
        // entries and enable Apply.
        model.OnEntryChanged();
        EXPECT_TRUE(m_view.apply);
        commands.OnApply();
        // The signal range, the tuning values and the scaling, in this order; the noisy line's
        // cases depend on it.
        EXPECT_EQ(Sent(), (std::vector<int>{181, 173, 182}));
        EXPECT_FALSE(model.Modified());
        EXPECT_FALSE(m_view.apply);
        EXPECT_EQ(m_dialogs.cursorOn, 1);
        EXPECT_EQ(m_dialogs.cursorOff, 1);
        // 0.4 times 163.84 is 65.536, stored as 65; rounding would give 66. Read back, 65 is
        // 0.3967, which the page shows as 0.40 again, so the loss does not appear below.
        EXPECT_EQ(DeviceInt16("DeadZone"), 65) << "0.4 % in 163.84ths, cut";
        EXPECT_EQ(DeviceFloat("LowPressure"), 0.0F);
        // Read back from the device, loaded again: the page shows what it wrote.
        model.ReadDeviceValues();
        model.LoadTuningValues();
        for (const auto& [field, text] : edits) {
            EXPECT_EQ(m_view.Text(field), text) << static_cast<int>(field);
        }
        EXPECT_FALSE(model.IsModified());
        EXPECT_TRUE(BoxTexts().empty());
    });
}

TEST_F(CalibrateLineTest, ApplyWithoutAChangeSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(StartLine(Calibrating()));
    RunCalibrate([&](Jvp1CalibrateModel& model, Jvp1CalibrateCommands& commands) {
        // No entry was edited, so the comparison finds the page equal to the device.
        model.OnEntryChanged();
        commands.OnApply();
        EXPECT_TRUE(Sent().empty());
        EXPECT_FALSE(m_view.apply) << "the comparison found nothing and greyed Apply";
    });
}

TEST_F(CalibrateLineTest, ApplyRefusedByTheRulesSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(StartLine(Calibrating()));
    RunCalibrate([&](Jvp1CalibrateModel& model, Jvp1CalibrateCommands& commands) {
        // Above the limit of 5000 but still a change, so Apply is tried and the check has to stop
        // it.
        m_view.Text(F::P) = "6000";
        model.OnEntryChanged();
        commands.OnApply();
        EXPECT_TRUE(Sent().empty());
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{Rc("sCL2_3")});
        EXPECT_TRUE(model.IsModified());
        // The refusal must come before the entries are stored; otherwise the program would hold
        // 6000 while the device still has its old value.
        EXPECT_EQ(DeviceInt16("P"), BoundValue<std::int16_t>("P")) << "nothing stored";
    });
}

struct WriteCase {
    const char* name;
    // Used up one entry for each request, repeated tries included. An empty fault lets a request
    // through, so a leading one moves the trouble on to the next command.
    std::vector<Fault> faults;
    bool vanishes;
    // Each command stands here once, even where its first reply was lost and the server tried
    // again.
    std::vector<int> sent;
    bool pidTaken;  // 173 was taken
    bool written;   // all three were
};

class WriteTest : public CalibrateLineWith<WriteCase> {};

// The server rides out one lost, busy or stray reply; a write still not taken stops the writes,
// says so, and keeps the page modified (the sheet's leave then stays in Calibrate mode).
TEST_P(WriteTest, ApplyOnANoisyLine) {
    const WriteCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartLine(Calibrating()));
    RunCalibrate([&](Jvp1CalibrateModel& model, Jvp1CalibrateCommands& commands) {
        m_view.Text(F::P) = "2600";
        model.OnEntryChanged();
        // Taken from the device before the write, as the value that must still be there when 173
        // was not taken.
        const int deviceP = DeviceInt16("P");
        m_line.ScriptFaults(0, c.faults);
        if (c.vanishes) {
            StopLine();
        }
        commands.OnApply();
        // With the line stopped, neither the wire nor the device's value is compared; only the
        // page's state and the message are.
        if (!c.vanishes) {
            EXPECT_EQ(Sent(), c.sent);
            EXPECT_EQ(DeviceInt16("P"), c.pidTaken ? 2600 : deviceP);
        }
        EXPECT_EQ(model.Modified(), !c.written);
        EXPECT_EQ(model.IsModified(), !c.written) << "the sheet's leave stops";
        // Apply stays enabled after a failure so that the user can try again.
        EXPECT_EQ(m_view.apply, !c.written);
        const std::vector<std::string> boxes = BoxTexts();
        EXPECT_EQ(boxes.size(), c.written ? 0U : 1U);
        if (!c.written) {
            ASSERT_FALSE(boxes.empty());
            EXPECT_NE(boxes[0].find("still to be written"), std::string::npos);
            // Written again once the device answers.
            if (!c.vanishes) {
                // A late reply's request is answered once its time has passed.
                kv::platform::Sleep(kLate);
                ClearWire();
                // Nothing of the first attempt is counted as done: all three commands go out
                // again, also those the device had already taken.
                commands.OnApply();
                EXPECT_EQ(Sent(), (std::vector<int>{181, 173, 182}));
                EXPECT_FALSE(model.IsModified());
                EXPECT_EQ(DeviceInt16("P"), 2600);
            }
        }
    });
}

// One lost reply for each try. It must stand before the case table, which copies it: objects like
// these are initialized in the order they are defined in the file.
const std::vector<Fault> kAllTriesLost(4, Fault{FaultKind::NoReply});

// In PidRefused the first write passes, the second is refused on all four tries and the third is
// never sent. In ScalingLate the third reply comes after 5000 ms, later than the tries last: P is
// in the device by then, yet the page stays modified because one write is unconfirmed.
const WriteCase kWriteCases[] = {
    {"Clean", {}, false, {181, 173, 182}, true, true},
    {"OneLost", {Fault{FaultKind::NoReply}}, false, {181, 173, 182}, true, true},
    {"OneBusy", {Fault{FaultKind::Busy}}, false, {181, 173, 182}, true, true},
    {"OneWrongAddress", {Fault{FaultKind::WrongAddress}}, false, {181, 173, 182}, true, true},
    {"SignalRangeNeverAnswered", kAllTriesLost, false, {181}, false, false},
    {"PidRefused",
     {Fault{}, Fault{FaultKind::ResponseCode, 7}, Fault{FaultKind::ResponseCode, 7},
      Fault{FaultKind::ResponseCode, 7}, Fault{FaultKind::ResponseCode, 7}},
     false,
     {181, 173},
     false,
     false},
    {"ScalingLate",
     {Fault{}, Fault{}, Fault{FaultKind::Delayed, 0, 0, kLate}},
     false,
     {181, 173, 182},
     true,
     false},
    {"LineVanishes", {}, true, {}, false, false},
};

// gtest accepts only letters, digits and underscores in these names, so the rows' names must keep
// to them. The rule and calibration tables may use dots, as their names only appear in traces.
INSTANTIATE_TEST_SUITE_P(Faults, WriteTest, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The comparison rounds the reals to hundredths (the pressure by its unit) and takes the
// integers exactly.
TEST_F(CalibrateLineTest, TheComparisonRoundsAsThePageShows) {
    ASSERT_NO_FATAL_FAILURE(StartLine(Calibrating()));
    RunCalibrate([&](Jvp1CalibrateModel& model, Jvp1CalibrateCommands&) {
        const Jvp1CalibrateTexts device = m_view.texts;
        struct Case {
            F field;
            const char* text;
            std::uint8_t unit;
            bool modified;
        };
        // Against the device's 20 mA, 20.004 rounds to 20.00 and is no change, while 20.006 rounds
        // to 20.01 and is one. In kPa the pressure is compared in whole numbers, so 30.4 equals 30
        // and 30.6 does not. The open stop never counts as a change: Find Stops sends it, not
        // Apply.
        const Case cases[] = {
            {F::HighSignal, "20.004", 6, false},   {F::HighSignal, "20.006", 6, true},
            {F::HighPressure, "30.004", 6, false}, {F::HighPressure, "30.006", 6, true},
            {F::HighPressure, "30.4", 12, false},  {F::HighPressure, "30.6", 12, true},
            {F::LowPV, "0.004", 6, false},         {F::Damping, "1", 6, true},
            {F::OpenStop, "90", 6, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.text));
            SetBoundValue<std::uint8_t>("PresUnits", c.unit);
            // Undoes the previous case's edit, so that each case differs from the device in one
            // field only.
            m_view.texts = device;
            m_view.Text(c.field) = c.text;
            model.OnEntryChanged();
            EXPECT_EQ(model.IsModified(), c.modified);
            EXPECT_EQ(m_view.apply, c.modified);
        }
    });
}

// ---- Reset to Factory, the strokes
// ----------------------------------------------------------------

TEST_F(CalibrateLineTest, ResetToFactory) {
    ASSERT_NO_FATAL_FAILURE(StartLine(Calibrating()));
    RunCalibrate([&](Jvp1CalibrateModel&, Jvp1CalibrateCommands& commands) {
        // Cancelled at the question: one box and nothing sent. The second call asks again and then
        // reports success, which makes the three boxes expected below.
        m_notifier.QueueAnswer(IDCANCEL);
        commands.OnResetToFactory();
        EXPECT_TRUE(Sent().empty());
        m_notifier.QueueAnswer(IDOK);
        commands.OnResetToFactory();
        EXPECT_EQ(Sent(), std::vector<int>{183});
        EXPECT_EQ(BoxTexts(),
                  (std::vector<std::string>{Rc("sCL5_93"), Rc("sCL5_93"), Rc("sCL5_94")}));
        // Refused: no notice that it was done.
        ClearWire();
        m_notifier.QueueAnswer(IDOK);
        m_line.ScriptFaults(0, Refusals(16));
        const std::size_t boxes = m_notifier.Boxes().size();
        commands.OnResetToFactory();
        const std::vector<std::string> shown = BoxesSince(boxes);
        // The question and the message of the failure; the notice of success must not be the
        // second.
        ASSERT_EQ(shown.size(), 2U);
        EXPECT_NE(shown[1], Rc("sCL5_94"));
    });
}

// 135, 5 s, 158 or 157, 1 s, 151, 1 s (platform time).
TEST_F(CalibrateLineTest, FullOpenAndClosedPause) {
    ASSERT_NO_FATAL_FAILURE(StartLine(Calibrating()));
    RunCalibrate([&](Jvp1CalibrateModel&, Jvp1CalibrateCommands& commands) {
        for (const int stroke : {158, 157}) {
            ClearWire();
            const std::uint32_t start = kv::platform::GetTickCount();
            commands.OnCommand(stroke == 158 ? kCalFullOpen : kCalFullClosed);
            // The pauses add up to 5 + 1 + 1 seconds. The last one follows 151, so no later
            // request shows it and only this total does. The unsigned difference also holds when
            // the tick count wraps around.
            EXPECT_GE(kv::platform::GetTickCount() - start, 7000U);
            EXPECT_EQ(Sent(), (std::vector<int>{135, stroke, 151}));
            const std::vector<test::SeenRequest> requests = Requests();
            std::vector<test::SeenRequest> sent;
            // Leaves out the requests that are not part of the stroke; otherwise the indexes below
            // could measure the wrong pauses.
            std::copy_if(requests.begin(), requests.end(), std::back_inserter(sent),
                         [](const test::SeenRequest& r) { return r.command != 249; });
            ASSERT_EQ(sent.size(), 3U);
            EXPECT_GE(sent[1].time - sent[0].time, 5000ms);
            EXPECT_GE(sent[2].time - sent[1].time, 1000ms);
        }
        EXPECT_TRUE(BoxTexts().empty());
    });
}

// ---- the runner's procedures ------------------------------------------------------------------

TEST_F(CalibrateLineTest, WithoutARunnerTheProceduresAreNotAvailableYet) {
    ASSERT_NO_FATAL_FAILURE(StartLine(Calibrating()));
    RunCalibrate([&](Jvp1CalibrateModel&, Jvp1CalibrateCommands& commands) {
        commands.OnRunFindStops();
        commands.OnRunAutoTune();
        // Only these two boxes: without a runner the user is told at once and is not asked to
        // confirm first.
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Run Find Stops is not available yet",
                                                        "Run Auto Tune is not available yet"}));
        EXPECT_TRUE(Sent().empty());
    });
}

TEST_F(CalibrateLineTest, RunFindStopsHandsTheOpenStopToTheRunner) {
    ASSERT_NO_FATAL_FAILURE(StartLine(Calibrating()));
    RunCalibrate([&](Jvp1CalibrateModel&, Jvp1CalibrateCommands& commands) {
        FakeRunner runner;
        commands.SetRunner(&runner);
        m_view.Text(F::OpenStop) = "95";
        m_notifier.QueueAnswer(IDCANCEL);
        commands.OnRunFindStops();
        EXPECT_TRUE(runner.runs.empty());
        // Drops the timer set when the page was activated, so that the list holds only what the
        // run does.
        m_view.timers.clear();
        m_notifier.QueueAnswer(IDOK);
        // Checked while the runner works: the open stop must already be in the bound values, the
        // page's timer stopped and the wait cursor shown. After the run these would look
        // different, so the checks have to sit in here.
        runner.during = [&] {
            EXPECT_EQ(BoundValue<float>("OpenStopPercentage"), 95.0F);
            EXPECT_EQ(m_view.timers, std::vector<std::string>{"kill 3"});
            EXPECT_EQ(m_dialogs.cursorOn, 1);
        };
        commands.OnRunFindStops();
        ASSERT_EQ(runner.runs.size(), 1U);
        EXPECT_EQ(runner.runs[0], (Jvp1CalibrateRun{kFindStopsTask, "Position Calibration",
                                                    "Find Stops Complete"}));
        // The page's timer runs again once the runner has returned.
        EXPECT_EQ(m_view.timers, (std::vector<std::string>{"kill 3", "set 3 3000"}));
        EXPECT_EQ(m_dialogs.cursorOff, 1);
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Rc("sCMON1b"), Rc("sCMON1b")}));
    });
}

struct AutoTuneCase {
    const char* name;
    kv::appkit::TaskRun result;
    std::vector<int> sent;
    // Null when the page must still show the Damping it had before the run.
    const char* damping;  // the page's Damping afterwards
};

class AutoTuneTest : public CalibrateLineWith<AutoTuneCase> {};

TEST_P(AutoTuneTest, AfterTheRunner) {
    const AutoTuneCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartLine(Calibrating()));
    RunCalibrate([&](Jvp1CalibrateModel& model, Jvp1CalibrateCommands& commands) {
        FakeRunner runner;
        runner.result = c.result;
        // The device's tuning changes while the runner runs.
        runner.during = [&] {
            // Stands for what a tuning does to the device, so the page's copy is out of date when
            // the runner returns.
            Device([](kv::hartsim::JvpModel& m) {
                m.Table().SetNumber("P", 3100);
                m.Table().SetNumber("Damping", 3);
            });
        };
        commands.SetRunner(&runner);
        const std::string pageDamping = m_view.Text(F::Damping);
        m_notifier.QueueAnswer(IDOK);
        commands.OnRunAutoTune();
        // Fatal, since the recorded run is read next.
        ASSERT_EQ(runner.runs.size(), 1U);
        EXPECT_EQ(runner.runs[0],
                  (Jvp1CalibrateRun{kAutoTuneTask, "Automatic PID Tuning", "Autotune Complete"}));
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(m_view.Text(F::Damping), c.damping != nullptr ? c.damping : pageDamping);
        // Only a finished tuning is read back. P comes from the device, but the page's Damping is
        // 0 while the device has 3, and this difference keeps the page modified.
        if (c.result.result == IDOK) {
            EXPECT_EQ(m_view.Text(F::P), "3100");
            EXPECT_EQ(DeviceInt16("Damping"), 3) << "the device keeps its damping";
            EXPECT_TRUE(model.IsModified()) << "until Apply";
        }
        // 173 would have put the page's old P over the 3100 in the device, so the value still
        // standing there shows that no write took place.
        if (c.sent.empty()) {
            EXPECT_EQ(DeviceInt16("P"), 3100) << "nothing written over the device";
        }
        // The question asked before the run is the only box in every case: the page adds none for
        // a run that ended badly.
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{Rc("sCMON1b")});
    });
}

// After the runner, by how its run ended: a finished tuning is read back and written with the
// page's other values; after a failed or a stopped tuning the page's values are written (173);
// after a stop the runner gave up, a lost line or a put-back of the runner's the device did not
// take nothing is written and no box added: the runner has told why.
const AutoTuneCase kAutoTuneCases[] = {
    {"Completed", {IDOK, kv::appkit::TaskEnd::Finished}, {216, 173}, "0"},
    {"Failed", {IDCANCEL, kv::appkit::TaskEnd::Failed}, {173}, nullptr},
    {"Cancelled", {IDCANCEL, kv::appkit::TaskEnd::Cancelled}, {173}, nullptr},
    {"NotStopped", {IDCANCEL, kv::appkit::TaskEnd::NotStopped}, {}, nullptr},
    {"LineLost", {IDCANCEL, kv::appkit::TaskEnd::LineLost}, {}, nullptr},
    {"RunnersPutBackNotTaken", {IDCANCEL, kv::appkit::TaskEnd::EndLost}, {}, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Results, AutoTuneTest, ::testing::ValuesIn(kAutoTuneCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CalibrateLineTest, AutoTuneAsksFirstWhenIIsBelow5) {
    ASSERT_NO_FATAL_FAILURE(StartLine(Calibrating()));
    RunCalibrate([&](Jvp1CalibrateModel&, Jvp1CalibrateCommands& commands) {
        FakeRunner runner;
        commands.SetRunner(&runner);
        // Set in the bound value, not in the page's text. With 4 the warning takes the first
        // place, and cancelling it ends the command before the usual question or the runner.
        SetBoundValue<std::int16_t>("I", 4);
        m_notifier.QueueAnswer(IDCANCEL);
        commands.OnRunAutoTune();
        EXPECT_TRUE(runner.runs.empty());
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{Rc("sCL2_19")});
        EXPECT_TRUE(Sent().empty());
    });
}

// ---- enabling, menus, read-outs ---------------------------------------------------------------

struct LevelCase {
    int level;
    // Whether bit 0x20 of ConfigFlags1 is set in the device.
    bool controllerOn;
    Jvp1CalibrateEnabling enabling;  // with editing asked for
    // In the menu's order, without the commands listed in kAlways.
    std::vector<int> enabledCommands;
};

class LevelTest : public CalibrateLineWith<LevelCase> {};

// Enabled at every access level, so they are left out of the comparison and the cases name only
// what depends on the level.
constexpr int kAlways[] = {kCalReportSetup, kCalReport, kCalDetachTrend, kCalHelp};

TEST_P(LevelTest, TheAccessLevelGreysThePage) {
    const LevelCase& c = GetParam();
    kv::hartsim::JvpOptions options = Calibrating();
    ASSERT_NO_FATAL_FAILURE(StartLine(options));
    // Before the program runs, because the configuration is read at its start. The other flags are
    // kept by the OR.
    if (c.controllerOn) {
        Device([](kv::hartsim::JvpModel& m) {
            m.Table().SetNumber("ConfigFlags1", m.Table().Number("ConfigFlags1") | 0x20);
        });
    }
    RunCalibrate(
        [&](Jvp1CalibrateModel& model, Jvp1CalibrateCommands&) {
            EXPECT_EQ(m_view.enabling, c.enabling);
            EXPECT_EQ(m_view.controllerRows, c.controllerOn);
            std::vector<int> enabled;
            for (const auto& item : model.MenuItems(false)) {
                // Entries with id 0 carry no command and are passed over.
                if (item.id != 0 && item.enabled &&
                    std::find(std::begin(kAlways), std::end(kAlways), item.id) ==
                        std::end(kAlways)) {
                    enabled.push_back(item.id);
                }
            }
            EXPECT_EQ(enabled, c.enabledCommands);
            // With editing off the level no longer matters: only the reports, help and the entries
            // without a command stay enabled. Detach Trend is not among the exceptions, as this
            // menu is asked for with true.
            model.EnableControls(false);
            for (const auto& item : model.MenuItems(true)) {
                const bool always = item.id == kCalReportSetup || item.id == kCalReport ||
                                    item.id == kCalHelp || item.id == 0;
                EXPECT_EQ(item.enabled, always) << item.id;
            }
        },
        c.level);
}

// Each level keeps what the one below it has: level 2 adds the two strokes, level 3 the reset to
// factory and level 4 the procedures. The controller flag changes only the fourth enabling value,
// not the menu.
const LevelCase kLevelCases[] = {
    {1, false, {}, {}},
    {2, false, {true, false, false, false, false}, {kCalFullOpen, kCalFullClosed}},
    {3,
     false,
     {true, false, true, false, true},
     {kCalFullOpen, kCalFullClosed, kCalResetToFactory}},
    {3, true, {true, false, true, true, true}, {kCalFullOpen, kCalFullClosed, kCalResetToFactory}},
    {4,
     false,
     {true, false, true, false, true},
     {kCalRunFindStops, kCalManualFindStops, kCalRunAutoTune, kCalFullOpen, kCalFullClosed,
      kCalResetToFactory}},
};

INSTANTIATE_TEST_SUITE_P(Levels, LevelTest, ::testing::ValuesIn(kLevelCases), [](const auto& info) {
    // Level 3 occurs twice, and gtest needs a different name for each case, so the controller's
    // state is added.
    return "Level" + std::to_string(info.param.level) +
           (info.param.controllerOn ? "ControllerOn" : "");
});

// Timer 3 shows what the Monitor's poll left, and sends nothing of its own.
TEST_F(CalibrateLineTest, TheTimerShowsTheBoundReadings) {
    ASSERT_NO_FATAL_FAILURE(StartLine(Calibrating()));
    RunCalibrate([&](Jvp1CalibrateModel& model, Jvp1CalibrateCommands&) {
        EXPECT_EQ(m_view.timers.back(), "set 3 3000");
        EXPECT_EQ(m_view.lowLabel, Rc("sCL1_1")) << "air to open: low signal closed";
        EXPECT_EQ(m_view.highLabel, Rc("sCL1_2"));
        EXPECT_EQ(m_view.info.tag, Jvp1().parameters.Text("Tag"));
        EXPECT_EQ(m_view.info.pressureUnit, "psi");
        // The unit sets the decimals, two for psi, three for bar and none for kPa, and the text is
        // padded on the left to seven characters, so 30.456 shows as "  30.46" in psi.
        const struct {
            std::uint8_t unit;
            const char* pressure;
        } cases[] = {{6, "  30.46"}, {7, " 30.456"}, {12, "     30"}};
        // Written straight into the bound values, as a poll would leave them. The second reading
        // stays empty in this configuration, hence the two bars next to each other below.
        SetBoundValue("Sig", 12.345F);
        SetBoundValue("Pres", 30.456F);
        for (const auto& c : cases) {
            SetBoundValue<std::uint8_t>("PresUnits", c.unit);
            model.OnTimer(kCalibrateTimer);
            EXPECT_EQ(m_view.readings.back(), std::string(" 12.35||") + c.pressure);
        }
        const std::size_t shown = m_view.readings.size();
        model.OnTimer(kCalibrateTimer + 1);
        EXPECT_EQ(m_view.readings.size(), shown) << "another timer shows nothing";
        // Back to psi before the page is left: leaving checks the entries by the bound unit, and
        // the high pressure of 30 on the page is meant in psi.
        SetBoundValue<std::uint8_t>("PresUnits", 6);
        EXPECT_TRUE(Sent().empty());
        EXPECT_TRUE(model.OnKillActive());
        EXPECT_EQ(m_view.timers.back(), "kill 3");
        // Manual Mode leaves the page even with entries that do not pass.
        model.OnSetActive();
        // Far above the limit of 5000, so an ordinary leave would be refused with a box. After
        // OnManualMode the page lets go without one.
        m_view.Text(F::P) = "99999";
        model.OnManualMode();
        EXPECT_EQ(m_manualModes, 1);
        EXPECT_TRUE(model.OnKillActive());
        EXPECT_TRUE(BoxTexts().empty());
    });
}

}  // namespace
}  // namespace kv::jvp::calibrate_model_test
