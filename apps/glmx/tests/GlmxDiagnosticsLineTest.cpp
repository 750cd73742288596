// The Transmitter Diagnostics page of Orlent GLMX without widgets: the coefficient cells and the
// conversions of Save Coef. by the bound values (the line frequency's counts per second, the
// calibrated span, the transmitter's limits), then on the simulated transmitter through the real
// server (fast clock) with a recording view: the reads of the activation with lost, busy, late
// and stray replies, Save Coef. with its checks and a write the transmitter refuses, answers busy
// or never hears, the autotune and the sensor test with the program's Running Procedure model and
// their results, the mode 8 path, the reset of the continuous data, the specific-gravity meter's
// read-out with timer 4, and a line that vanishes.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "GlmxLineFixture.h"
#include "calibrate/GlmxCalibrationCommon.h"
#include "diagnostics/GlmxDiagnosticsModel.h"
#include "dialogs/GlmxRunningProcedure.h"
#include "hart/TableCommand.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "kv/rc/ProgramTexts.h"
#include "sheet/GlmxTagData.h"
#include "startup/GlmxGlobals.h"

namespace kv::glmx::diagnostics_line_test {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;
using CommandList = std::vector<int>;
using Texts = std::vector<std::string>;

// The server's tries of a command that gets no answer.
constexpr int kDiagCommandTries = 3;
// The procedures run this long on the simulated transmitter: two or three of the dialog's ticks.
constexpr std::chrono::milliseconds kDiagProcedureTime{7000};
// Bounds the loop in RunProcedureDialog. The tick count is raised before it is compared, so the
// twentieth "again" fails the test instead of looping for ever.
constexpr int kDiagMaxTicks = 20;
// The simulated transmitter's calibration counts: 1048560 -+ 100000.
constexpr std::int32_t kDiagLowerCal = 948560;
// The two limits lie 200000 counts apart, so 1 % of the calibrated span is 2000 counts. The dead
// zones expected in the tables below are worked out from that span.
constexpr std::int32_t kDiagUpperCal = 1148560;

// Lets a test name a box by its symbol and compare whole texts, so the expectations hold no
// wording of their own.
std::string Rc(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

// The texts belong to the process, so a later test finds them loaded and skips the file. The
// second half of the condition catches a table that is loaded but lacks this page's symbols. The
// ASSERT leaves only this function, which is why the caller wraps it in ASSERT_NO_FATAL_FAILURE.
void LoadGlmxTexts() {
    std::string error;
    if (kv::rc::ProgramTexts() == nullptr || kv::rc::ProgramText("sLDIAG10").empty()) {
        ASSERT_TRUE(kv::rc::LoadProgramTexts("glmx", error)) << error;
    }
}

// ---------------------------------------------------------------------------------------------
// The cells and the conversions by the bound values

struct Bounds {
    // Selects the counts per second used for the third coefficient: 8.33 when set, 10 when clear.
    bool fiftyHertz = false;
    bool reversed = false;  // ConfigFlag1 bit 1
    // Setting both limits to the same number gives a span of zero, and swapping them gives a
    // negative span; the tables use both.
    std::int32_t lowerCal = kDiagLowerCal;
    std::int32_t upperCal = kDiagUpperCal;
};

// Writes all four values each time, so a field a case leaves out gets its default and not what an
// earlier call set. The flag bytes are written whole, which clears their other bits. The limits
// need no template argument because the type follows from the 32-bit fields.
void SetBounds(const Bounds& b) {
    SetBound<std::uint8_t>("ConfigFlag3", b.fiftyHertz ? 0x20 : 0x00);
    SetBound<std::uint8_t>("ConfigFlag1", b.reversed ? 0x02 : 0x00);
    SetBound("LowerLevCal", b.lowerCal);
    SetBound("UpperLevCal", b.upperCal);
}

// For the tests that need no line. The bound values are reached through free functions and not
// through this object, so they are reset both before and after a test to keep one case from
// leaking into the next.
class GlmxDiagnosticsValuesTest : public ::testing::Test {
protected:
    void SetUp() override { ResetGlmx(); }
    void TearDown() override { ResetGlmx(); }
};

struct TextCase {
    const char* name;
    Bounds bounds;
    // The three raw values as the transmitter holds them: the smoothing as a float, the dead zone
    // in calibration counts, and the third coefficient in counts of the line frequency.
    float smartSm;
    std::int32_t deadZone;
    std::int16_t valCount;
    // In cell order: the smoothing, the dead zone as a percentage of the span, and the count
    // turned into seconds, each with one decimal.
    GlmxCoefficientTexts want;
};

// 100 of 200000 counts is 0.05 %, shown as 0.1, and 10 counts at 10 a second are 1.0 s. At 50 Hz
// 25 / 8.33 is 3.0. A zero span shows a dead zone of 0.0 instead of dividing by it. The reversed
// flag and swapped limits both make the span -200000, so 1000 counts show as -0.5. 1.25 lies
// exactly between two texts and is expected as 1.2.
const TextCase kTextCases[] = {
    {"SixtyHertz", {}, 0.5f, 100, 10, {"0.5", "0.1", "1.0"}},
    {"FiftyHertz25Counts", {.fiftyHertz = true}, 0.5f, 2000, 25, {"0.5", "1.0", "3.0"}},
    {"ZeroSpan", {.lowerCal = 5000, .upperCal = 5000}, 1.25f, 2000, 320, {"1.2", "0.0", "32.0"}},
    {"ReversedSpan", {.reversed = true}, 32.0f, 1000, 1, {"32.0", "-0.5", "0.1"}},
    {"LowerAboveUpper",
     {.lowerCal = 1148560, .upperCal = 948560},
     0.1f,
     1000,
     1,
     {"0.1", "-0.5", "0.1"}},
};

// Takes the reset from the values fixture and adds the case as its parameter; no transmitter is
// started.
class GlmxCoefficientTextTest : public GlmxDiagnosticsValuesTest,
                                public ::testing::WithParamInterface<TextCase> {};

// The texts come from the bound set alone, so the three SetBound calls must come before
// CoefficientTexts. The result is compared as a whole, so one wrong cell fails the case.
TEST_P(GlmxCoefficientTextTest, ShowsTheBoundSmoothingInTheCellsUnits) {
    const TextCase& c = GetParam();
    SetBounds(c.bounds);
    SetBound("SmartSm", c.smartSm);
    SetBound("SmartSmDB", c.deadZone);
    SetBound("ValCount", c.valCount);
    EXPECT_EQ(CoefficientTexts(), c.want);
}

INSTANTIATE_TEST_SUITE_P(Cells, GlmxCoefficientTextTest, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ConvertCase {
    const char* name;
    Bounds bounds;
    // In the order smoothing, dead zone in percent of the span, seconds.
    GlmxCoefficients typed;
    const char* refusal;  // the first check's message, or nothing
    // This and the next field count only for an accepted entry. The test returns before comparing
    // them when a refusal is expected, so their zeros in those rows are not expected results.
    std::int32_t deadZoneCounts;
    std::int16_t valCount;
};

// A NaN compares false with every number, so a check of the form "below the least or above the
// most" would let it through. The rows using it require that it is refused.
constexpr float kDiagNan = std::numeric_limits<float>::quiet_NaN();

// 1 % of 200000 counts is 2000, and 10 % is 20000. At 50 Hz 38.4 s gives 38.4 x 8.33 = 319.9, cut
// to 319, and is accepted, while 33.0 s at 60 Hz would be 330 counts and is refused; 320 is the
// largest count accepted here. With a zero span 5 % is 0 counts, and with a reversed span it is
// -10000, so both end at the least, 1000.
const ConvertCase kConvertCases[] = {
    // trunc(3.0 x 8.33) = 24
    {"FiftyHertzThreeSeconds", {.fiftyHertz = true}, {0.5f, 1.0f, 3.0f}, nullptr, 2000, 24},
    {"SixtyHertzThreeSeconds", {}, {0.5f, 1.0f, 3.0f}, nullptr, 2000, 30},
    {"FiftyHertzLongest", {.fiftyHertz = true}, {0.5f, 1.0f, 38.4f}, nullptr, 2000, 319},
    // 0.01 % of 200000 counts is 20 counts: the transmitter gets its least, 1000.
    {"DeadZoneBelow1000Counts", {}, {0.1f, 0.01f, 0.1f}, nullptr, 1000, 1},
    {"DeadZoneLargest", {}, {32.0f, 10.0f, 32.0f}, nullptr, 20000, 320},
    {"ZeroSpanDeadZone", {.lowerCal = 7, .upperCal = 7}, {0.5f, 5.0f, 1.0f}, nullptr, 1000, 10},
    {"ReversedSpanDeadZone", {.reversed = true}, {0.5f, 5.0f, 1.0f}, nullptr, 1000, 10},
    {"WValTooShort", {}, {0.5f, 1.0f, 0.05f}, "sLDIAG10", 0, 0},
    {"WValTooLong", {}, {0.5f, 1.0f, 33.0f}, "sLDIAG10", 0, 0},
    {"WValHuge", {}, {0.5f, 1.0f, 1e30f}, "sLDIAG10", 0, 0},
    {"WValNotANumber", {}, {0.5f, 1.0f, kDiagNan}, "sLDIAG10", 0, 0},
    {"WIntegTooShort", {}, {0.05f, 1.0f, 1.0f}, "sLDIAG8", 0, 0},
    {"WIntegTooLong", {}, {33.0f, 1.0f, 1.0f}, "sLDIAG8", 0, 0},
    {"WIntegNotANumber", {}, {kDiagNan, 1.0f, 1.0f}, "sLDIAG8", 0, 0},
    {"DeadZoneTooSmall", {}, {0.5f, 0.005f, 1.0f}, "sLDIAG9", 0, 0},
    {"DeadZoneTooLarge", {}, {0.5f, 11.0f, 1.0f}, "sLDIAG9", 0, 0},
    // The checks run in order: the first refusal is the one shown.
    {"AllThreeRefused", {}, {0.0f, 0.0f, 0.0f}, "sLDIAG8", 0, 0},
    {"DeadZoneAndWValRefused", {}, {0.5f, 0.0f, 0.0f}, "sLDIAG9", 0, 0},
};

// Reuses the values fixture, since the conversion needs just the bound flags and limits and no
// transmitter.
class GlmxConvertCoefficientsTest : public GlmxDiagnosticsValuesTest,
                                    public ::testing::WithParamInterface<ConvertCase> {};

// The span and the line frequency are read from the bound set during the conversion, so SetBounds
// has to run first.
TEST_P(GlmxConvertCoefficientsTest, ConvertsTheTypedValuesOrNamesTheFirstRefusal) {
    const ConvertCase& c = GetParam();
    SetBounds(c.bounds);
    const GlmxSmoothing smoothing = ConvertCoefficients(c.typed);
    if (c.refusal != nullptr) {
        // Ends the case at once if nothing was refused, so the text comparison below always has a
        // message to look at.
        ASSERT_NE(smoothing.refusal, nullptr);
        EXPECT_STREQ(smoothing.refusal, c.refusal);
        // The counts of a refused entry are not checked, so a caller must look at the refusal
        // before it uses them.
        return;
    }
    // The streamed pointer is evaluated only when this check fails, and then it is not null.
    EXPECT_EQ(smoothing.refusal, nullptr) << smoothing.refusal;
    // An exact comparison is right here, because the first coefficient is passed on unchanged and
    // is neither scaled nor rounded.
    EXPECT_EQ(smoothing.smartSm, c.typed.wInteg);
    EXPECT_EQ(smoothing.deadZoneCounts, c.deadZoneCounts);
    EXPECT_EQ(smoothing.valCount, c.valCount);
}

INSTANTIATE_TEST_SUITE_P(Checks, GlmxConvertCoefficientsTest, ::testing::ValuesIn(kConvertCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// On the simulated transmitter

struct DiagnosticsView final : GlmxDiagnosticsView {
    // Returning false plays a cell that holds no number. The argument is then left untouched, so
    // the model must not use it.
    bool TakeCoefficients(GlmxCoefficients& t) override {
        if (refuse) {
            return false;
        }
        t = typed;
        return true;
    }
    void ShowCoefficients(const GlmxCoefficientTexts& texts) override { shown = texts; }
    void ShowEnables(bool e) override { enabled = e; }
    void ShowTagData(const GlmxTagData& data) override { tag = data; }
    void ShowContinuousData(const std::string& text) override { continuous = text; }
    void ShowMeterReading(const std::string& text) override { meter = text; }
    void ShowMeterLamp(bool lit) override { lamp = lit; }
    void SetWaitCursor(bool on) override {
        // Counts nesting instead of keeping a flag: a depth of 0 at the end proves that each
        // switch on had its switch off, and the deepest value shows whether waits were nested.
        waitDepth += on ? 1 : -1;
        deepestWait = std::max(deepestWait, waitDepth);
    }
    void SetTimer(int id, std::chrono::milliseconds period) override {
        // Records the number of frames on the wire at the moment of the call. That lets a test
        // prove the order of timer calls and reads, as in "kill 4 after 0 frames" followed by "set
        // 4 1500 after 1 frames".
        timers.push_back("set " + std::to_string(id) + " " + std::to_string(period.count()) +
                         " after " + std::to_string(frames()) + " frames");
        // One flag serves whatever id is passed; the log above keeps the ids apart.
        timerOn = true;
    }
    void KillTimer(int id) override {
        // Goes into the same list as the starts, so the sequence of both can be compared in one
        // step.
        timers.push_back("kill " + std::to_string(id) + " after " + std::to_string(frames()) +
                         " frames");
        timerOn = false;
    }
    void RunProcedure(const std::string& text) override {
        // The text is recorded before the procedure runs, so it is there even if the run fails.
        procedures.push_back(text);
        // The run happens inside this call, as with a modal dialog: the model's code after
        // RunProcedure continues only when the procedure has ended. Without a hook the call just
        // records its text.
        if (runProcedure) {
            runProcedure();
        }
    }
    void ShowProcedureMode() override { ++procedureModes; }

    GlmxCoefficients typed;
    bool refuse = false;
    GlmxCoefficientTexts shown;
    bool enabled = false;
    GlmxTagData tag;
    // A text the page does not produce, so a cell that was emptied ("") can be told from one that
    // was never shown.
    std::string continuous = "unset";
    std::string meter = "unset";
    bool lamp = false;
    int waitDepth = 0;
    int deepestWait = 0;
    std::vector<std::string> timers;
    bool timerOn = false;
    Texts procedures;
    int procedureModes = 0;
    std::function<void()> runProcedure;
    // Answers 0 until the fixture puts in the real wire count, so the timer functions can be
    // called at any time.
    std::function<std::size_t()> frames = [] { return std::size_t{0}; };
};

// Joins the page model, the recording view and the simulated transmitter. The tests call the
// model's handlers directly and then look at three places: the frames on the wire, the view's
// records and the values held by the program and by the transmitter.
class GlmxDiagnosticsLineTest : public test::GlmxLineTest {
protected:
    void SetUp() override {
        ResetGlmx();
        // A fatal failure in the helper must end SetUp too, or the tests would go on to compare
        // box texts with texts that were not loaded.
        ASSERT_NO_FATAL_FAILURE(LoadGlmxTexts());
        // Both hooks hold this fixture's address, which stays valid because the view is a member
        // of the same object.
        m_view.frames = [this] { return Frames().size(); };
        m_view.runProcedure = [this] { RunProcedureDialog(); };
    }
    void TearDown() override { ResetGlmx(); }

    // The transmitter in `options.mode` (Diagnostic unless a test says otherwise); `body` runs
    // with the page initialised and editable, the start's reads of its values done, on a clean
    // wire.
    void RunDiagnostics(kv::hartsim::GlmxOptions options, const std::function<void()>& body) {
        // Set here for every test, so a procedure time given by the caller is overwritten.
        options.procedureTime = kDiagProcedureTime;
        ASSERT_NO_FATAL_FAILURE(StartLine(options));
        RunProgram([&](IKVHartIO&) {
            // Fills the bound set before the body runs. 204 brings the coefficients, which is why
            // tests that skip OnSetActive can still rely on SmartSm 0.5, SmartSmDB 100 and
            // ValCount 10.
            for (const int command : {0, 138, 170, 204, 13, 12, 16}) {
                CmdCtrlBlock block(1, 1);
                kv::appkit::SendTableCommand(command, block);
                // Leaves just this lambda, so neither the page nor the body runs on values that
                // were not read.
                ASSERT_EQ(block.m_Status, 1) << command;
            }
            m_model.OnInitDialog();
            m_model.EnableControls(true);
            // Comes last, so that the frames of the reads above do not count in what the body
            // checks.
            ClearWire();
            body();
        });
    }
    static kv::hartsim::GlmxOptions InMode(int mode) {
        // Starts from the simulator's defaults, so a test can change one more option before it
        // passes the result to RunDiagnostics.
        kv::hartsim::GlmxOptions options;
        options.mode = static_cast<std::uint8_t>(mode);
        return options;
    }

    // The program's Running Procedure model until it ends, on the fast clock; the wire is
    // cleared after it, so a test sees the page's own commands; `afterProcedure` runs then.
    void RunProcedureDialog() {
        // Uses the real model and its own tick times, so the commands it sends and the way it ends
        // are the program's and not a copy made for the test.
        kv::appkit::RunningProcedureModel dialog(GlmxRunningProcedureOptions({}, {}));
        // The wait before the first tick has its own length; the later ticks use nextTickMs.
        kv::platform::Sleep(static_cast<std::uint32_t>(dialog.Options().firstTickMs));
        int tick = 0;
        while (dialog.Tick() == kv::appkit::RunningProcedureModel::TickEnd::Again) {
            // On failure this returns before the commands are saved and the wire is cleared, so
            // later checks in the same test may fail as well.
            ASSERT_LT(++tick, kDiagMaxTicks) << "the procedure dialog did not end";
            kv::platform::Sleep(static_cast<std::uint32_t>(dialog.Options().nextTickMs));
        }
        // Has to come before ClearWire, which would take these commands away. The command that
        // started the procedure is among them, because it was sent after the test's last clearing.
        m_procedureCommands = Commands();
        ClearWire();
        // Runs after the procedure's last tick, so faults scripted here fall on the page's
        // follow-up reads and not on the dialog's own commands.
        if (m_afterProcedure) {
            m_afterProcedure();
        }
    }
    template <class T>
    T DeviceNumber(const char* name) {
        // Reads the simulated transmitter's own table and not the bound set. Comparing both shows
        // whether a value was really stored or is just believed by the program.
        T value{};
        WithModel([&](kv::hartsim::GlmxModel& model) {
            value = static_cast<T>(model.Table().Number(name));
        });
        return value;
    }
    float DeviceFloat(const char* name) {
        // The counterpart of DeviceNumber for float variables, which are read without a cast.
        float value = 0.0f;
        WithModel([&](kv::hartsim::GlmxModel& model) { value = model.Table().Float(name); });
        return value;
    }
    // Every frame on the wire was `command` (the server's tries of it), and there was one.
    void ExpectOnly(int command) {
        // Takes Frames and not Commands, because a retried command appears there once per try. The
        // check for an empty list is needed, since the loop alone would pass when nothing was
        // sent.
        const CommandList frames = Frames();
        EXPECT_FALSE(frames.empty());
        for (const int frame : frames) {
            EXPECT_EQ(frame, command);
        }
    }
    // The one box, naming `command` as not carried out.
    void ExpectNotTakenBox(int command) {
        const Texts boxes = BoxTexts();
        // Must be fatal, as the next line indexes the list. It also proves that no second box,
        // such as a result, followed the failure.
        ASSERT_EQ(boxes.size(), 1U) << ::testing::PrintToString(boxes);
        // Looks for the number with its colon and blank, such as "205: ", and leaves the rest of
        // the message open.
        EXPECT_NE(boxes[0].find(std::to_string(command) + ": "), std::string::npos) << boxes[0];
    }

    // Has to stay declared before the model, which is built with a reference to it; members are
    // constructed in the order of their declaration and destroyed in reverse.
    DiagnosticsView m_view;
    GlmxDiagnosticsModel m_model{m_view};
    // Stays empty when no procedure ran, so tests check that before they use front or back.
    CommandList m_procedureCommands;
    std::function<void()> m_afterProcedure;
};

// ---- activation

TEST_F(GlmxDiagnosticsLineTest, ActivationReadsTheContinuousDataAndTheCoefficients) {
    // The three values set first are deliberately wrong. They would show up in the cells if the
    // page showed the bound set without reading 150 and 204.
    RunDiagnostics(InMode(kDiagnosticMode), [&] {
        SetBound("SmartSm", 9.0f);
        SetBound("LevelMax", 1234.5f);
        SetBound("LevelMin", -1234.5f);
        m_model.OnSetActive();
        EXPECT_EQ(Commands(), (CommandList{150, 204}));
        EXPECT_TRUE(BoxTexts().empty());
        // The transmitter's smoothing: SmartSm 0.5, SmartSmDB 100 of 200000 counts, ValCount 10.
        EXPECT_EQ(m_view.shown, (GlmxCoefficientTexts{"0.5", "0.1", "1.0"}));
        EXPECT_EQ(m_model.Coefficients(), m_view.shown);
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix.
        EXPECT_EQ(m_view.continuous.rfind("Maximum Level = ", 0), 0U) << m_view.continuous;
        // The maximum and the minimum 150 brought, not the stale ones.
        EXPECT_NE(Bound<float>("LevelMax"), 1234.5f);
        EXPECT_NE(Bound<float>("LevelMin"), -1234.5f);
        EXPECT_NE(m_view.continuous.find(
                      "Maximum Level = " + FixedText(Bound<float>("LevelMax"), 2) +
                      "\r\nMinimum Level = " + FixedText(Bound<float>("LevelMin"), 2) + "\r\n"),
                  std::string::npos)
            << m_view.continuous;
        EXPECT_NE(m_view.continuous.find("Time Working = "), std::string::npos);
        EXPECT_EQ(m_view.tag.tag, Glmx().parameters.Text("Tag"));
        EXPECT_EQ(m_view.waitDepth, 0);
        // The wait cursor was switched on during the activation and was never nested.
        EXPECT_EQ(m_view.deepestWait, 1);
        // The meter is off: no timer.
        EXPECT_TRUE(m_view.timers.empty());
    });
}

struct ReadFaultCase {
    const char* name;
    // Used up in order, one entry for each try. A script as long as the number of tries makes the
    // command fail; a shorter one lets a retry through.
    std::vector<Fault> script;
    bool answered;
};

// One delayed reply is enough for the late case, because its 5 seconds outlast the server's tries.
// A reply from another address is not taken as the answer, and the retry then brings the right
// one.
const ReadFaultCase kReadFaultCases[] = {
    {"EveryReplyLost", std::vector<Fault>(kDiagCommandTries, {FaultKind::NoReply}), false},
    {"BusyOnEveryTry", std::vector<Fault>(kDiagCommandTries, {FaultKind::Busy}), false},
    {"LateBeyondTheTries",
     {{.kind = FaultKind::Delayed, .delay = std::chrono::milliseconds{5000}}},
     false},
    {"OneReplyLost", {{FaultKind::NoReply}}, true},
    {"FromAnotherAddressOnce", {{FaultKind::WrongAddress}}, true},
};

class GlmxActivationFaultTest : public GlmxDiagnosticsLineTest,
                                public ::testing::WithParamInterface<ReadFaultCase> {};

// Continuous data the transmitter did not send are not shown: the cell is empty and the read is
// named; a retry that gets through shows them.
TEST_P(GlmxActivationFaultTest, ShowsOnlyContinuousDataTheTransmitterSent) {
    const ReadFaultCase& c = GetParam();
    RunDiagnostics(InMode(kDiagnosticMode), [&] {
        // Gives the cell a content, so the empty text expected below proves that the page cleared
        // it.
        m_view.continuous = "stale";
        m_line.ScriptFaults(0, c.script);
        m_model.OnSetActive();
        const CommandList commands = Commands();
        ASSERT_FALSE(commands.empty());
        EXPECT_EQ(commands.front(), 150);
        // 204 is sent even when 150 failed: a lost read of the continuous data does not stop the
        // coefficients from being read.
        EXPECT_EQ(commands.back(), 204);
        EXPECT_EQ(m_view.waitDepth, 0);
        if (c.answered) {
            EXPECT_TRUE(BoxTexts().empty());
            EXPECT_EQ(m_view.continuous.rfind("Maximum Level = ", 0), 0U) << m_view.continuous;
            return;
        }
        EXPECT_EQ(m_view.continuous, "");
        ASSERT_NO_FATAL_FAILURE(ExpectNotTakenBox(150));
    });
}

INSTANTIATE_TEST_SUITE_P(Faults, GlmxActivationFaultTest, ::testing::ValuesIn(kReadFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Save Coef.

struct SaveCase {
    const char* name;
    bool fiftyHertz;
    GlmxCoefficients typed;
    const char* refusal;  // nothing sent
    // This and the two fields below are expected both in the transmitter and in the bound set, and
    // are not looked at when a refusal is given.
    float smartSm;
    std::int32_t deadZone;
    std::int16_t valCount;
};

// At 50 Hz 3.0 x 8.33 = 24.99 is cut to 24. A dead zone of 0.01 % is 20 counts and is raised to
// 1000.
const SaveCase kSaveCases[] = {
    {"FiftyHertzThreeSecondsStores24", true, {0.5f, 1.0f, 3.0f}, nullptr, 0.5f, 2000, 24},
    {"DeadZoneBelow1000CountsStores1000", false, {2.0f, 0.01f, 1.0f}, nullptr, 2.0f, 1000, 10},
    {"WValTooShort", false, {2.0f, 1.0f, 0.05f}, "sLDIAG10", 0, 0, 0},
    {"WValTooLong", false, {2.0f, 1.0f, 33.0f}, "sLDIAG10", 0, 0, 0},
    {"WIntegTooLong", false, {33.0f, 1.0f, 1.0f}, "sLDIAG8", 0, 0, 0},
    {"DeadZoneTooLarge", false, {2.0f, 11.0f, 1.0f}, "sLDIAG9", 0, 0, 0},
};

class GlmxSaveCoefTest : public GlmxDiagnosticsLineTest,
                         public ::testing::WithParamInterface<SaveCase> {};

TEST_P(GlmxSaveCoefTest, WritesCheckedValuesOrNothing) {
    const SaveCase& c = GetParam();
    kv::hartsim::GlmxOptions options = InMode(kDiagnosticMode);
    // Set on the transmitter and not in the bound set, so the conversion can find 8.33 only if the
    // start's reads brought the flag.
    options.lineFrequency50 = c.fiftyHertz;
    RunDiagnostics(options, [&] {
        m_view.typed = c.typed;
        m_model.OnSaveCoef();
        if (c.refusal != nullptr) {
            // Checks the frames themselves, so not even an unanswered try may have been sent.
            EXPECT_TRUE(Frames().empty());
            EXPECT_EQ(BoxTexts(), Texts{Rc(c.refusal)});
            // A refused value never reaches the bound set (the data file and report read it).
            EXPECT_EQ(Bound<float>("SmartSm"), 0.5f);
            EXPECT_EQ(Bound<std::int32_t>("SmartSmDB"), 100);
            EXPECT_EQ(Bound<std::int16_t>("ValCount"), 10);
            return;
        }
        EXPECT_EQ(Commands(), CommandList{205});
        EXPECT_TRUE(BoxTexts().empty());
        // First the transmitter's own values, then the bound ones: a save counts only when both
        // hold the converted numbers.
        EXPECT_EQ(DeviceFloat("SmartSm"), c.smartSm);
        EXPECT_EQ(DeviceNumber<std::int32_t>("SmartSmDB"), c.deadZone);
        EXPECT_EQ(DeviceNumber<std::int16_t>("ValCount"), c.valCount);
        EXPECT_EQ(Bound<std::int16_t>("ValCount"), c.valCount);
        EXPECT_EQ(Bound<std::int32_t>("SmartSmDB"), c.deadZone);
    });
}

INSTANTIATE_TEST_SUITE_P(Entries, GlmxSaveCoefTest, ::testing::ValuesIn(kSaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

// At 50 Hz the transmitter counts 8.33 a second: its 25 counts show as 3.0 s, and 3.0 s typed
// back is stored as trunc(3.0 x 8.33) = 24.
TEST_F(GlmxDiagnosticsLineTest, AtFiftyHertz25CountsShowAs3SecondsAndSaveAs24) {
    kv::hartsim::GlmxOptions options = InMode(kDiagnosticMode);
    options.lineFrequency50 = true;
    RunDiagnostics(options, [&] {
        // Changed after the start's reads, so the bound count is still 10 here. Showing 3.0
        // therefore proves that the activation read the new count: 25 / 8.33 = 3.001.
        WithModel([](kv::hartsim::GlmxModel& model) { model.Table().SetNumber("ValCount", 25); });
        m_model.OnSetActive();
        EXPECT_EQ(m_view.shown.wVal, "3.0");
        ClearWire();
        // Typing back what the cell shows does not restore the old count, because the seconds were
        // rounded for display and the conversion cuts.
        m_view.typed = {0.5f, 0.1f, 3.0f};
        m_model.OnSaveCoef();
        EXPECT_EQ(Commands(), CommandList{205});
        EXPECT_EQ(DeviceNumber<std::int16_t>("ValCount"), 24);
        EXPECT_TRUE(BoxTexts().empty());
    });
}

TEST_F(GlmxDiagnosticsLineTest, ACellWithoutANumberSendsNothing) {
    RunDiagnostics(InMode(kDiagnosticMode), [&] {
        // The view reports that the cells could not be taken, so the model has to stop before the
        // checks and the write.
        m_view.refuse = true;
        m_model.OnSaveCoef();
        EXPECT_TRUE(Frames().empty());
        EXPECT_EQ(Bound<float>("SmartSm"), 0.5f);
    });
}

struct SaveFaultCase {
    const char* name;
    int mode;
    std::vector<Fault> script;
    // True when one of the tries got through, so the new values are expected in the transmitter
    // and in the bound set.
    bool taken;
};

// One lost, busy or foreign answer is covered by a retry and must look like a plain success,
// without a box.
const SaveFaultCase kSaveFaultCases[] = {
    // The transmitter takes 205 in Diagnostic mode only: in Manual it answers 16.
    {"RefusedOutsideDiagnosticMode", kManualMode, {}, false},
    {"BusyOnEveryTry", kDiagnosticMode, std::vector<Fault>(kDiagCommandTries, {FaultKind::Busy}),
     false},
    {"EveryReplyLost", kDiagnosticMode, std::vector<Fault>(kDiagCommandTries, {FaultKind::NoReply}),
     false},
    {"OneReplyLost", kDiagnosticMode, {{FaultKind::NoReply}}, true},
    {"BusyOnce", kDiagnosticMode, {{FaultKind::Busy}}, true},
    {"FromAnotherAddressOnce", kDiagnosticMode, {{FaultKind::WrongAddress}}, true},
};

class GlmxSaveCoefFaultTest : public GlmxDiagnosticsLineTest,
                              public ::testing::WithParamInterface<SaveFaultCase> {};

// Coefficients the transmitter did not take are named, and the bound set keeps what it holds.
TEST_P(GlmxSaveCoefFaultTest, CoefficientsCountOnlyWhenTheTransmitterTookThem) {
    const SaveFaultCase& c = GetParam();
    RunDiagnostics(InMode(c.mode), [&] {
        // Each value differs from the start's, so a change cannot be missed: 5 % of 200000 counts
        // is 10000, and 3.0 s at 10 a second is 30 counts.
        m_view.typed = {2.0f, 5.0f, 3.0f};
        m_line.ScriptFaults(0, c.script);
        m_model.OnSaveCoef();
        ExpectOnly(205);
        if (c.taken) {
            EXPECT_TRUE(BoxTexts().empty());
            EXPECT_EQ(DeviceFloat("SmartSm"), 2.0f);
            EXPECT_EQ(DeviceNumber<std::int32_t>("SmartSmDB"), 10000);
            EXPECT_EQ(DeviceNumber<std::int16_t>("ValCount"), 30);
            EXPECT_EQ(Bound<float>("SmartSm"), 2.0f);
            return;
        }
        ASSERT_NO_FATAL_FAILURE(ExpectNotTakenBox(205));
        EXPECT_EQ(Bound<float>("SmartSm"), 0.5f);
        EXPECT_EQ(Bound<std::int32_t>("SmartSmDB"), 100);
        EXPECT_EQ(Bound<std::int16_t>("ValCount"), 10);
        // The transmitter must still hold its old value too. For the lost replies this means that
        // the simulated fault drops the request without carrying it out.
        EXPECT_EQ(DeviceFloat("SmartSm"), 0.5f);
    });
}

INSTANTIATE_TEST_SUITE_P(Faults, GlmxSaveCoefFaultTest, ::testing::ValuesIn(kSaveFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Auto Tune

TEST_F(GlmxDiagnosticsLineTest, ASuccessfulAutotuneShowsTheTunedCoefficients) {
    // The tuned values as the cells show them: 0.35 as a float lies just under 0.35 and gives 0.3,
    // 240 of 200000 counts is 0.12 % and gives 0.1, and 16 counts at 10 a second are 1.6 s.
    RunDiagnostics(InMode(kDiagnosticMode), [&] {
        m_model.OnSetActive();
        ClearWire();
        m_model.OnAutoTune();
        ASSERT_FALSE(m_procedureCommands.empty());
        // 174 is sent by OnAutoTune before the dialog opens. It is found here because the wire was
        // last cleared before that call.
        EXPECT_EQ(m_procedureCommands.front(), 174);
        // The dialog ended with the transmitter back in Diagnostic mode.
        EXPECT_EQ(m_procedureCommands.back(), 169);
        EXPECT_EQ(m_view.procedures, Texts{Rc("sLDIAG7")});
        // After the dialog the fault codes come first (148). The new coefficients are read only
        // when those report success; compare the failed case below, which stops at 148.
        EXPECT_EQ(Commands(), (CommandList{148, 170, 204}));
        EXPECT_EQ(BoxTexts(), Texts{Rc("sHC295a")});
        // SmartSm 0.35, SmartSmDB 240 of 200000 counts, ValCount 16.
        EXPECT_EQ(m_view.shown, (GlmxCoefficientTexts{"0.3", "0.1", "1.6"}));
    });
}

TEST_F(GlmxDiagnosticsLineTest, AFailedAutotuneSaysSoAndKeepsTheCells) {
    kv::hartsim::GlmxOptions options = InMode(kDiagnosticMode);
    options.autotuneFails = true;
    RunDiagnostics(options, [&] {
        // Kept for the comparison at the end, so the test does not depend on what the start put
        // into the cells.
        const GlmxCoefficientTexts before = m_view.shown;
        m_model.OnAutoTune();
        EXPECT_EQ(m_view.procedures, Texts{Rc("sLDIAG7")});
        // No 204 follows a failure, so the cells have no new values to show.
        EXPECT_EQ(Commands(), CommandList{148});
        EXPECT_EQ(BoxTexts(), Texts{Rc("sHC295")});
        EXPECT_EQ(m_view.shown, before);
        EXPECT_EQ(DeviceFloat("SmartSm"), 0.5f);
    });
}

struct StartFaultCase {
    const char* name;
    int mode;
    // Applied to the command that starts the procedure, so the same cases serve both the autotune
    // and the sensor test.
    std::vector<Fault> script;
};

const StartFaultCase kStartFaultCases[] = {
    {"RefusedOutsideDiagnosticMode", kManualMode, {}},
    {"BusyOnEveryTry", kDiagnosticMode, std::vector<Fault>(kDiagCommandTries, {FaultKind::Busy})},
    {"EveryReplyLost", kDiagnosticMode,
     std::vector<Fault>(kDiagCommandTries, {FaultKind::NoReply})},
};

class GlmxProcedureStartTest : public GlmxDiagnosticsLineTest,
                               public ::testing::WithParamInterface<StartFaultCase> {};

// A procedure the transmitter did not start is named; no dialog waits for it, no result is told.
TEST_P(GlmxProcedureStartTest, AnAutotuneNotStartedEndsWithItsBox) {
    const StartFaultCase& c = GetParam();
    RunDiagnostics(InMode(c.mode), [&] {
        m_line.ScriptFaults(0, c.script);
        m_model.OnAutoTune();
        ExpectOnly(174);
        // The view was not asked to run a procedure, so the user does not wait for one that is not
        // running.
        EXPECT_TRUE(m_view.procedures.empty());
        ASSERT_NO_FATAL_FAILURE(ExpectNotTakenBox(174));
    });
}

TEST_P(GlmxProcedureStartTest, ASensorTestNotStartedEndsWithItsBox) {
    const StartFaultCase& c = GetParam();
    RunDiagnostics(InMode(c.mode), [&] {
        m_line.ScriptFaults(0, c.script);
        // Has to be queued before the call, because the question is asked and answered inside
        // OnSensorTest.
        m_notifier.QueueAnswer(IDOK);
        m_model.OnSensorTest();
        ExpectOnly(173);
        EXPECT_TRUE(m_view.procedures.empty());
        const Texts boxes = BoxTexts();
        // Two boxes, the question and then the failure, so ExpectNotTakenBox, which wants exactly
        // one, cannot be used here.
        ASSERT_EQ(boxes.size(), 2U);
        EXPECT_EQ(boxes[0], Rc("sLDIAG1"));
        EXPECT_NE(boxes[1].find("173: "), std::string::npos) << boxes[1];
    });
}

INSTANTIATE_TEST_SUITE_P(Faults, GlmxProcedureStartTest, ::testing::ValuesIn(kStartFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlmxDiagnosticsLineTest, AnAutotuneWhoseFaultCodesAreLostTellsNoResult) {
    RunDiagnostics(InMode(kDiagnosticMode), [&] {
        const GlmxCoefficientTexts before = m_view.shown;
        // Set as a hook because OnAutoTune does not return between the dialog and the read of 148.
        // Faults scripted before the call would hit 174 instead.
        m_afterProcedure = [this] {
            m_line.ScriptFaults(0, std::vector<Fault>(kDiagCommandTries, {FaultKind::NoReply}));
        };
        m_model.OnAutoTune();
        ExpectOnly(148);
        ASSERT_NO_FATAL_FAILURE(ExpectNotTakenBox(148));
        EXPECT_EQ(m_view.shown, before);
    });
}

// ---- Sensor Test

struct SensorCase {
    const char* name;
    kv::hartsim::GlmxSensorTest outcome;
    const char* result;  // nothing: the transmitter stays in mode 8
};

// The outcome set on the transmitter decides the path: Pass, Fault4 and Fault1 end with the mode
// left and a result text each, while Failure leaves the transmitter in mode 8 and has no text.
const SensorCase kSensorCases[] = {
    {"Passed", kv::hartsim::GlmxSensorTest::Pass, "sLDIAG5"},
    {"SensorNotResponding", kv::hartsim::GlmxSensorTest::Fault4, "sLDIAG3"},
    {"SensorOutOfRange", kv::hartsim::GlmxSensorTest::Fault1, "sLDIAG4"},
    {"LeftInProcedureMode", kv::hartsim::GlmxSensorTest::Failure, nullptr},
};

class GlmxSensorTestTest : public GlmxDiagnosticsLineTest,
                           public ::testing::WithParamInterface<SensorCase> {};

TEST_P(GlmxSensorTestTest, TellsTheResultOrHandsMode8ToTheMonitor) {
    const SensorCase& c = GetParam();
    kv::hartsim::GlmxOptions options = InMode(kDiagnosticMode);
    options.sensorTest = c.outcome;
    RunDiagnostics(options, [&] {
        m_notifier.QueueAnswer(IDOK);
        m_model.OnSensorTest();
        ASSERT_FALSE(m_procedureCommands.empty());
        EXPECT_EQ(m_procedureCommands.front(), 173);
        EXPECT_EQ(m_view.procedures, Texts{Rc("sLDIAG2")});
        // Mode 160 reads is 8, so the page asks for no fault codes, shows no result and calls
        // ShowProcedureMode once.
        if (c.result == nullptr) {
            EXPECT_EQ(Commands(), CommandList{160});
            EXPECT_EQ(m_view.procedureModes, 1);
            EXPECT_EQ(BoxTexts(), Texts{Rc("sLDIAG1")});
            EXPECT_EQ(Bound<std::uint8_t>("Mode"), 8);
            return;
        }
        // The mode is read first, because it decides whether the fault codes are read at all.
        EXPECT_EQ(Commands(), (CommandList{160, 148}));
        EXPECT_EQ(m_view.procedureModes, 0);
        EXPECT_EQ(BoxTexts(), (Texts{Rc("sLDIAG1"), Rc(c.result)}));
    });
}

INSTANTIATE_TEST_SUITE_P(Results, GlmxSensorTestTest, ::testing::ValuesIn(kSensorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlmxDiagnosticsLineTest, ACancelledSensorTestSendsNothing) {
    RunDiagnostics(InMode(kDiagnosticMode), [&] {
        m_notifier.QueueAnswer(IDCANCEL);
        m_model.OnSensorTest();
        // The question comes before the first command, so Cancel leaves the transmitter untouched.
        EXPECT_TRUE(Frames().empty());
        EXPECT_TRUE(m_view.procedures.empty());
        EXPECT_EQ(BoxTexts(), Texts{Rc("sLDIAG1")});
    });
}

// Without the mode read after the test, neither a result nor mode 8 is shown.
TEST_F(GlmxDiagnosticsLineTest, ASensorTestWhoseModeReadIsLostTellsNoResult) {
    kv::hartsim::GlmxOptions options = InMode(kDiagnosticMode);
    // The transmitter really is left in mode 8 here. The page must still not switch over, since it
    // did not get to read that mode.
    options.sensorTest = kv::hartsim::GlmxSensorTest::Failure;
    RunDiagnostics(options, [&] {
        m_afterProcedure = [this] {
            m_line.ScriptFaults(0, std::vector<Fault>(kDiagCommandTries, {FaultKind::NoReply}));
        };
        m_notifier.QueueAnswer(IDOK);
        m_model.OnSensorTest();
        ExpectOnly(160);
        // A lost read must not be taken for mode 8, nor for a mode that allows a result.
        EXPECT_EQ(m_view.procedureModes, 0);
        const Texts boxes = BoxTexts();
        ASSERT_EQ(boxes.size(), 2U);
        EXPECT_NE(boxes[1].find("160: "), std::string::npos) << boxes[1];
    });
}

// ---- Reset Data

TEST_F(GlmxDiagnosticsLineTest, ResetDataResetsTheTransmittersDataAndShowsItAgain) {
    RunDiagnostics(InMode(kDiagnosticMode), [&] {
        m_model.OnSetActive();
        // Made stale after the activation. If the page showed the bound value without reading 150
        // again, "1234.50" would appear in the cell.
        SetBound("LevelMax", 1234.5f);
        ClearWire();
        m_notifier.QueueAnswer(IDOK);
        m_model.OnResetData();
        // The reset has to go out before the read, or the cell would show the data from before it.
        EXPECT_EQ(Commands(), (CommandList{151, 150}));
        EXPECT_EQ(BoxTexts(), Texts{Rc("sLDIAG6")});
        EXPECT_EQ(m_view.continuous.find("1234.50"), std::string::npos) << m_view.continuous;
        // The maximum and the minimum 150 brought, not the stale ones.
        EXPECT_NE(Bound<float>("LevelMax"), 1234.5f);
        EXPECT_NE(Bound<float>("LevelMin"), -1234.5f);
        EXPECT_NE(m_view.continuous.find(
                      "Maximum Level = " + FixedText(Bound<float>("LevelMax"), 2) +
                      "\r\nMinimum Level = " + FixedText(Bound<float>("LevelMin"), 2) + "\r\n"),
                  std::string::npos)
            << m_view.continuous;
        EXPECT_NE(m_view.continuous.find("Time Working = 0 min"), std::string::npos)
            << m_view.continuous;
    });
}

struct ResetCase {
    const char* name;
    int answer;
    std::vector<Fault> script;
    // Holds commands and not tries: three unanswered tries of 151 count as one entry.
    CommandList sent;
    int named;          // the command the box names, 0 for none
    const char* shown;  // the cell afterwards; nullptr: what it showed
};

// When 151 fails, 150 is not sent and the cell keeps its text, as the data were not reset as far
// as the page knows. In the last case the first entry lets 151 through and the next three use up
// the tries of 150; the old text is then out of date, so the cell is emptied.
const ResetCase kResetCases[] = {
    {"Cancelled", IDCANCEL, {}, {}, 0, nullptr},
    {"ResetLost",
     IDOK,
     std::vector<Fault>(kDiagCommandTries, {FaultKind::NoReply}),
     {151},
     151,
     nullptr},
    {"ResetBusy",
     IDOK,
     std::vector<Fault>(kDiagCommandTries, {FaultKind::Busy}),
     {151},
     151,
     nullptr},
    {"ReadBackLost",
     IDOK,
     {{FaultKind::None}, {FaultKind::NoReply}, {FaultKind::NoReply}, {FaultKind::NoReply}},
     {151, 150},
     150,
     ""},
};

class GlmxResetDataTest : public GlmxDiagnosticsLineTest,
                          public ::testing::WithParamInterface<ResetCase> {};

TEST_P(GlmxResetDataTest, ShowsOnlyDataTheTransmitterSent) {
    const ResetCase& c = GetParam();
    RunDiagnostics(InMode(kDiagnosticMode), [&] {
        m_view.continuous = "before";
        m_line.ScriptFaults(0, c.script);
        m_notifier.QueueAnswer(c.answer);
        m_model.OnResetData();
        EXPECT_EQ(Commands(), c.sent);
        const Texts boxes = BoxTexts();
        // The question is always the first box, and a failed command adds exactly one more.
        ASSERT_EQ(boxes.size(), c.named == 0 ? 1U : 2U);
        EXPECT_EQ(boxes[0], Rc("sLDIAG6"));
        if (c.named != 0) {
            EXPECT_NE(boxes[1].find(std::to_string(c.named) + ": "), std::string::npos) << boxes[1];
        }
        EXPECT_EQ(m_view.continuous, c.shown == nullptr ? "before" : c.shown);
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, GlmxResetDataTest, ::testing::ValuesIn(kResetCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the specific-gravity meter

TEST_F(GlmxDiagnosticsLineTest, AMeterlessTransmitterSaysSoAndStartsNoReadOut) {
    RunDiagnostics(InMode(kDiagnosticMode), [&] {
        m_model.OnSetActive();
        ClearWire();
        m_model.OnMeterOnOff();
        EXPECT_EQ(BoxTexts(), Texts{Rc("sDIAG100")});
        EXPECT_FALSE(m_model.MeterOn());
        EXPECT_FALSE(m_view.lamp);
        EXPECT_FALSE(m_view.timerOn);
        // The page can tell that there is no meter without asking the transmitter, so the refusal
        // costs no frame.
        EXPECT_TRUE(Frames().empty());
    });
}

// Each tick stops timer 4, reads 152 and starts the timer again; twice On/Off stops the read-out
// and empties the cell.
TEST_F(GlmxDiagnosticsLineTest, TheMeterReadOutRunsWithTimer4StoppedAroundEachRead) {
    kv::hartsim::GlmxOptions options = InMode(kDiagnosticMode);
    options.sgMeter = true;
    RunDiagnostics(options, [&] {
        m_model.OnSetActive();
        ClearWire();
        // Leaves out what the activation did, so the list below holds just the calls made from
        // On/Off onwards.
        m_view.timers.clear();
        m_model.OnMeterOnOff();
        EXPECT_TRUE(m_model.MeterOn());
        EXPECT_TRUE(m_view.lamp);
        EXPECT_EQ(m_view.timers, Texts{"set 4 1500 after 0 frames"});
        m_model.OnTimer();
        EXPECT_EQ(Commands(), CommandList{152});
        // The counts prove the order: the timer was stopped before 152 went out and started again
        // after it. A timer left running could bring the next tick into a read that is still
        // waiting.
        EXPECT_EQ(m_view.timers, (Texts{"set 4 1500 after 0 frames", "kill 4 after 0 frames",
                                        "set 4 1500 after 1 frames"}));
        // The text is worked out from the value that was read, as the simulated reading is known
        // only to within 0.01.
        const float reading = Bound<float>("SGMeter");
        EXPECT_NEAR(reading, 1.0f, 0.01f);
        EXPECT_EQ(m_view.meter, FixedText(reading, 3));
        EXPECT_EQ(m_model.MeterReading(), m_view.meter);
        EXPECT_TRUE(BoxTexts().empty());

        // Leaving the page stops the read-out; coming back starts it again.
        m_model.OnKillActive();
        EXPECT_FALSE(m_view.timerOn);
        m_model.OnSetActive();
        EXPECT_TRUE(m_view.timerOn);
        // Three frames are the 152 of the tick plus the 150 and 204 of the new activation, so the
        // timer starts only after those reads.
        EXPECT_EQ(m_view.timers.back(), "set 4 1500 after 3 frames");

        m_model.OnMeterOnOff();
        EXPECT_FALSE(m_model.MeterOn());
        EXPECT_FALSE(m_view.lamp);
        EXPECT_FALSE(m_view.timerOn);
        EXPECT_EQ(m_view.meter, "");
    });
}

TEST_F(GlmxDiagnosticsLineTest, ALostMeterReadingShowsNothingAndTheReadOutGoesOn) {
    kv::hartsim::GlmxOptions options = InMode(kDiagnosticMode);
    options.sgMeter = true;
    RunDiagnostics(options, [&] {
        m_model.OnSetActive();
        m_model.OnMeterOnOff();
        m_model.OnTimer();
        ASSERT_FALSE(m_view.meter.empty());
        // Removes the activation's reads and the first 152, so that ExpectOnly sees the second
        // tick alone.
        ClearWire();
        m_line.ScriptFaults(0, std::vector<Fault>(kDiagCommandTries, {FaultKind::NoReply}));
        m_model.OnTimer();
        ExpectOnly(152);
        EXPECT_EQ(m_view.meter, "");
        EXPECT_TRUE(m_view.timerOn);
        // A lost reading is reported by the empty cell alone, unlike the page's other failed
        // commands, which bring up a box.
        EXPECT_TRUE(BoxTexts().empty());
        // The next tick shows the reading again.
        m_model.OnTimer();
        EXPECT_FALSE(m_view.meter.empty());
    });
}

// A tick that arrives after the page was left does not start the timer again.
TEST_F(GlmxDiagnosticsLineTest, ATickAfterThePageWasLeftLeavesTheTimerStopped) {
    kv::hartsim::GlmxOptions options = InMode(kDiagnosticMode);
    options.sgMeter = true;
    RunDiagnostics(options, [&] {
        m_model.OnSetActive();
        m_model.OnMeterOnOff();
        // Leaving the page does not switch the meter off, since coming back starts the read-out
        // again. So the tick below cannot rely on the meter's state alone to decide about the
        // timer.
        m_model.OnKillActive();
        m_model.OnTimer();
        EXPECT_FALSE(m_view.timerOn);
    });
}

// ---- a line that vanishes

// Nothing answers any more: the server's waits for the lost replies run on a faster clock.
TEST_F(GlmxDiagnosticsLineTest, AVanishedLineEndsSaveCoefWithItsBoxAndKeepsTheBoundValues) {
    RunDiagnostics(InMode(kDiagnosticMode), [&] {
        m_view.typed = {2.0f, 5.0f, 3.0f};
        // The line goes after the start's reads, so the bound set is filled and the loss falls on
        // 205.
        StopLine();
        m_clock.SetFactor(200.0);
        m_model.OnSaveCoef();
        ASSERT_NO_FATAL_FAILURE(ExpectNotTakenBox(205));
        // With no answer at all the outcome has to be the same as for a refused write: the bound
        // set keeps what was last read.
        EXPECT_EQ(Bound<float>("SmartSm"), 0.5f);
        EXPECT_EQ(Bound<std::int32_t>("SmartSmDB"), 100);
        EXPECT_EQ(Bound<std::int16_t>("ValCount"), 10);
    });
}

TEST_F(GlmxDiagnosticsLineTest, AVanishedLineEmptiesTheMeterCellAndTheReadOutGoesOn) {
    kv::hartsim::GlmxOptions options = InMode(kDiagnosticMode);
    options.sgMeter = true;
    RunDiagnostics(options, [&] {
        m_model.OnSetActive();
        m_model.OnMeterOnOff();
        m_model.OnTimer();
        // Makes sure that a reading was shown first; otherwise the empty cell after the loss would
        // prove nothing.
        ASSERT_FALSE(m_view.meter.empty());
        StopLine();
        m_clock.SetFactor(200.0);
        m_model.OnTimer();
        EXPECT_EQ(m_view.meter, "");
        EXPECT_TRUE(m_view.timerOn);
        EXPECT_TRUE(BoxTexts().empty());
    });
}

TEST_F(GlmxDiagnosticsLineTest, AnAutotuneWhoseLineVanishedTellsNoResult) {
    RunDiagnostics(InMode(kDiagnosticMode), [&] {
        const GlmxCoefficientTexts before = m_view.shown;
        m_afterProcedure = [this] {
            // The line is stopped only once the procedure has ended, so the dialog finishes
            // normally and the read of 148 is the first command without an answer.
            StopLine();
            m_clock.SetFactor(200.0);
        };
        m_model.OnAutoTune();
        ASSERT_NO_FATAL_FAILURE(ExpectNotTakenBox(148));
        EXPECT_EQ(m_view.shown, before);
    });
}

}  // namespace
}  // namespace kv::glmx::diagnostics_line_test
