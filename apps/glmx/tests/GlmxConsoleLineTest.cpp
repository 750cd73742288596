// The console of Orlent GLMX on the simulated transmitter through the real server (fast clock),
// with the console's test texts: which lines send what and show which reply, the checks before a
// request (access level, assembly number range, the controller's hardware), the tag search that
// leaves the bound tag the transmitter's own, the conversions of an answered identity, a write
// the transmitter refuses, and the reply on a noisy line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "GlmxLineFixture.h"
#include "console/GlmxConsole.h"
#include "console/HartConsole.h"
#include "kv/rc/ProgramTexts.h"
#include "startup/GlmxGlobals.h"

namespace kv::glmx::console_line_test {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;
using kv::hartsim::GlmxModel;
using CommandList = std::vector<int>;

// The lowest level the cases show to pass the write check: MessageAtLevel2 sends 17 at this value,
// while the rows at level 1 end in the sGen1 box with nothing on the wire.
constexpr int kWriteLevel = 2;

// Looks the symbol up in the library that SetUp loaded, so an expected box or prompt follows the
// test texts instead of a wording typed here. It is of use only between SetUp and TearDown, which
// takes the library away again.
std::string Rc(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

// Copies exactly width bytes, zeros included, so a comparison also sees padding and terminators,
// and a binary value such as Date can be compared the same way. Nothing checks width against the
// variable's size; the caller must keep it within.
std::string BoundText(const char* name, std::size_t width) {
    return std::string(reinterpret_cast<const char*>(BoundBytes(name)), width);
}

// Puts scripted console hooks on top of a line fixture. A test sets the answers in m_text,
// m_number or m_tagData, passes a line to Run, and then looks at the reply, the wire, the boxes,
// m_prompts and m_refreshes. Base brings the wire record and the notifier; since it is a template
// parameter, its members must be reached through this-> in here.
template <class Base>
class GlmxConsoleLineBase : public Base {
protected:
    // The hooks capture this and read the answer members when the console asks, not now, so a test
    // may change an answer between two lines.
    GlmxConsoleLineBase() {
        m_hooks.inputText = [this](const std::string& prompt) -> std::optional<std::string> {
            m_prompts.push_back(prompt);
            return m_text;
        };
        // An unset number stands for a cancelled prompt: AssemblyCancelled leaves it unset and
        // expects no request, no box and no reply. The tag data hook works the same way.
        m_hooks.inputInteger = [this](const std::string& prompt) -> std::optional<std::int32_t> {
            m_prompts.push_back(prompt);
            return m_number;
        };
        m_hooks.inputTagData = [this](const kv::appkit::ConsoleTagData& preset)
            -> std::optional<kv::appkit::ConsoleTagData> {
            // Records the preset's tag along with the prompt, so the record also tells what the
            // dialog would have been filled with.
            m_prompts.push_back("tag data " + preset.tag);
            return m_tagData;
        };
        m_hooks.refreshPages = [this] { ++m_refreshes; };
    }
    // The bound values and the program's state are shared by the whole process, so they are reset
    // before a test as well as after it. If the texts can't be loaded the assertion stops the test
    // here, before comparisons against missing texts.
    void SetUp() override {
        ResetGlmx();
        std::string error;
        ASSERT_TRUE(kv::rc::LoadProgramTexts("glmxcontest", error)) << error;
    }
    void TearDown() override {
        kv::rc::SetProgramTexts(nullptr);
        ResetGlmx();
    }

    // Tells two outcomes apart: nothing means the output stays as it is, while a string replaces
    // it, even an empty one, as after an accepted write.
    std::optional<std::string> Run(const char* line) { return RunGlmxConsoleLine(line, m_hooks); }
    // What the Monitor's start reads before the console is used (the identity with its revision
    // shifted, the units, the configuration flags), then a clean wire.
    void Identify() {
        // The assertion only leaves this function, so a caller has to wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        for (const char* line :
             {"000 Read Identifier", "015 Read PV Out Info", "138 Read Configuration"}) {
            ASSERT_TRUE(Run(line).has_value());
        }
        // Without this, commands 0, 15 and 138 would stand in front of each case's own request:
        // the Identity row could not expect just {0}.
        this->ClearWire();
    }
    // Keeps the order in which the boxes were shown, so comparing the result checks their number
    // and sequence as well as their wording.
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : this->m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    GlmxConsoleHooks m_hooks;
    std::optional<std::string> m_text;
    std::optional<std::int32_t> m_number;
    std::optional<kv::appkit::ConsoleTagData> m_tagData;
    // Prompts in the order they were asked; they pile up over several lines unless a test clears
    // them.
    std::vector<std::string> m_prompts;
    int m_refreshes = 0;
};

using GlmxConsoleLineTest = GlmxConsoleLineBase<test::GlmxLineTest>;

// The whole list is compared, because a line is picked by its text and the number in front is not
// unique: 015 stands at index 7 and again at index 23, with different words behind it.
TEST_F(GlmxConsoleLineTest, TheListHoldsThe39LinesInTheirOrder) {
    const std::vector<std::string>& lines = GlmxConsoleLines();
    // Must be an assertion that ends the test: the indexes up to 37 below would reach past a
    // shorter list.
    ASSERT_EQ(lines.size(), 39U);
    EXPECT_EQ(lines.front(), "000 Read Identifier");
    EXPECT_EQ(lines[7], "015 Read PV Out Info");
    EXPECT_EQ(lines[23], "015 Read PV Output Info");
    EXPECT_EQ(lines[37], "170 Read Raw Data");
    EXPECT_EQ(lines.back(), "");
    // The empty test has to come first, since the list ends in an empty line and front() on an
    // empty string is undefined.
    const auto separators = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
        return !l.empty() && l.front() == '-';
    });
    EXPECT_EQ(separators, 4);
    // The first separator has eight dashes and the other three have seven, which this comparison
    // notices and the count above does not. The 39 lines are 34 requests, 4 separators and the
    // empty last line.
    const std::vector<std::string> expected = {
        "000 Read Identifier",
        "001 Read Primary Variable",
        "002 Read Current",
        "003 Read All Variables",
        "011 Read ID from Tag",
        "012 Read Message",
        "013 Read Tag & Descriptor",
        "015 Read PV Out Info",
        "016 Read Assembly Number",
        "017 Write Message",
        "018 Write Tag & Descriptor",
        "019 Write Assembly Number",
        "038 Reset Configuration Changed Flag",
        "--------",
        "148 Read Status",
        "149 Clear Status",
        "155 Read Fault History",
        "-------",
        "138 Read Configuration",
        "140 Read Displacer Data",
        "142 Read Chamber Data & Options",
        "150 Read Continuous Diag Data",
        "014 Read PV Sensor Info",
        "015 Read PV Output Info",
        "132 Read Alarms",
        "134 Read Level Sp. Gr.",
        "136 Read Interface Sp. Gr.",
        "152 Read Sp. Gr. Meter",
        "200 Read Signal Calib",
        "202 Read Zero and Reduced Span",
        "-------",
        "180 Read Controller Configuration",
        "182 Read Setpoint Scale",
        "184 Read Controller PID",
        "186 Read Controller Parameters 1",
        "188 Read Controller Parameters 2",
        "-------",
        "170 Read Raw Data",
        "",
    };
    EXPECT_EQ(lines, expected);
}

// One row of the table below. The defaults describe a line that does nothing, so a row names only
// what differs: Separator gives just its name and line and thereby expects no request, no box, no
// reply and no refresh. Designated initializers must keep the order of the members here.
struct LineCase {
    const char* name = "";
    const char* line = "";
    kv::hartsim::GlmxOptions options = {};
    // Above kWriteLevel, so only the rows about the access check need to set a level.
    int level = 4;
    std::optional<std::int32_t> number = {};
    std::optional<std::string> text = {};
    // The transmitter's stored values and the program's state before the line runs.
    std::function<void(GlmxModel&)> device = {};
    std::function<void()> program = {};
    // The commands sent by the line itself, in order, without those of Identify. Left empty, it
    // demands that nothing was sent.
    CommandList wire = {};
    std::vector<const char*> boxes = {};    // symbols
    std::optional<std::string> reply = {};  // nothing: the output stays
    const char* starts = nullptr;           // instead of the whole reply
    int refreshes = 0;
};

// A fitted controller is also switched on, so the rows with a controller never meet one that is
// present but off.
kv::hartsim::GlmxOptions Revision(std::uint8_t revision, bool controller = false) {
    kv::hartsim::GlmxOptions options;
    options.hardwareRevision = revision;
    options.controllerOption = controller;
    options.controllerOn = controller;
    return options;
}

kv::hartsim::GlmxOptions At50Hz() {
    kv::hartsim::GlmxOptions options;
    options.lineFrequency50 = true;
    return options;
}

kv::hartsim::GlmxOptions InMode(std::uint8_t mode) {
    kv::hartsim::GlmxOptions options;
    options.mode = mode;
    return options;
}

// Returns the setter instead of running it, as the simulated transmitter does not exist yet when
// the table is built. The number is captured by value because the setter outlives this call.
std::function<void(GlmxModel&)> Chamber(std::uint8_t chamber) {
    return [chamber](GlmxModel& model) { model.Table().SetNumber("ConfigData1", chamber); };
}

// A TEST_P needs the parameter interface, which the TEST_F tests do without, hence a fixture of
// its own. Being no template, it can name the inherited members without this->.
class GlmxConsoleLineCaseTest : public GlmxConsoleLineBase<test::GlmxLineTest>,
                                public ::testing::WithParamInterface<LineCase> {};

// Runs one row from the transmitter's side to the program's: start it with the row's options,
// change its stored values, read what the program reads at its start, set the program's state, and
// only then run the line and compare what it did.
TEST_P(GlmxConsoleLineCaseTest, TheLineSendsWhatItMayAndShowsTheReply) {
    const LineCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartLine(c.options));
    if (c.device) {
        // Comes before Identify, so that the start's reads and the line under test meet the same
        // stored values.
        WithModel(c.device);
    }
    m_number = c.number;
    m_text = c.text;
    RunProgram([&](IKVHartIO&) {
        ASSERT_NO_FATAL_FAILURE(Identify());
        // Level and program state are set after Identify, so nothing its three replies store can
        // replace what the row asks for.
        Glmx().launch.userLevel = static_cast<std::int16_t>(c.level);
        if (c.program) {
            c.program();
        }
        const std::optional<std::string> reply = Run(c.line);
        // For a row with an empty list this is the proof that a check stopped the line before the
        // request: AssemblyBelowLevel2 has to show its box and leave the wire untouched.
        EXPECT_EQ(Commands(), c.wire);
        std::vector<std::string> boxes;
        for (const char* symbol : c.boxes) {
            // Looked up here and not in the table, because the table is built during static
            // initialization, long before SetUp loads the texts.
            boxes.push_back(Rc(symbol));
        }
        EXPECT_EQ(BoxTexts(), boxes);
        // A row expects a reply when it gives either the whole text or its start. This has to be
        // an assertion, as the lines below dereference the reply.
        ASSERT_EQ(reply.has_value(), c.reply.has_value() || c.starts != nullptr);
        if (c.starts != nullptr) {
            // Searching backwards from position 0 can match only at the very start, so a result of
            // 0 means that the reply begins with the given text.
            EXPECT_EQ(reply->rfind(c.starts, 0), 0U) << *reply;
        } else if (reply) {
            EXPECT_EQ(*reply, *c.reply);
        }
        EXPECT_EQ(m_refreshes, c.refreshes);
    });
}

// Rows giving the whole reply fix each number, while rows with starts fix only its head. In the
// identity replies the seventh number is the hardware revision, the only one that differs between
// Identity (5) and IdentityAtRevision4 (4). The largest accepted assembly number is 16777215, the
// most that three bytes hold; 16777216 and -1 end in the sCP20 box without a request.
const LineCase kLineCases[] = {
    {.name = "Identity",
     .line = "000 Read Identifier",
     .wire = {0},
     .reply = "HC1 101 100 5 5 1 3 5 0 25601;"},
    {.name = "IdentityAtRevision4",
     .line = "000 Read Identifier",
     .options = Revision(4),
     .wire = {0},
     .reply = "HC1 101 100 5 5 1 3 4 0 25601;"},
    {.name = "Separator", .line = "--------", .reply = std::nullopt},
    {.name = "EmptyLastLine", .line = "", .reply = std::nullopt},
    {.name = "Variables", .line = "003 Read All Variables", .wire = {3}, .starts = "HC4 "},
    {.name = "VariablesWithController",
     .line = "003 Read All Variables",
     .options = Revision(5, true),
     .program = [] { Glmx().controllerEnabled = true; },
     .wire = {3},
     .starts = "HC4 "},
    {.name = "PvOutInfo",
     .line = "015 Read PV Out Info",
     .wire = {15},
     .reply = "LEVDEV4 14.00 in 0.00 in 1.00;"},
    {.name = "PvOutputInfo",
     .line = "015 Read PV Output Info",
     .wire = {15},
     .reply = "LEVDEV4 14.00 in 0.00 in 1.00;"},
    // 8.33 counts a second at 50 Hz; a negative delay shows as -1.
    {.name = "AlarmsAt50HzWithANegativeDelay",
     .line = "132 Read Alarms",
     .options = At50Hz(),
     .device =
         [](GlmxModel& model) {
             // The table takes the raw 16-bit pattern: 0xFFCE is 65486, and 65486 - 65536 = -50
             // once it is read as a signed number.
             model.Table().SetNumber("LevTime1", 0xFFCE);  // -50
             // 50 counts at 8.33 a second are 6.00, and the reply shows 6.01: a hundredth more,
             // just as a delay of 0 shows as 0.01 in the text tests.
             model.Table().SetNumber("LevTime2", 50);
         },
     .wire = {132},
     .reply = "LEVDEV5 3.60 1.00 in 13.00 in -1.00 6.01;"},
    {.name = "ConfigurationAtRevision5",
     .line = "138 Read Configuration",
     .wire = {138},
     .starts = "[LEVDEV42][LEVDEV44][LEVDEV46]"},
    {.name = "ConfigurationAtRevision4",
     .line = "138 Read Configuration",
     .options = Revision(4),
     .device = [](GlmxModel& model) { model.Table().SetNumber("ConfigFlag2", 0x10); },
     .wire = {138},
     .starts = "[LEVDEV42]"},
    {.name = "NoChamber",
     .line = "142 Read Chamber Data & Options",
     .device = Chamber(0),
     .wire = {142},
     .starts = "[LEVDEV66][LEVDEV67]\r\n"},
    {.name = "FirstChamber",
     .line = "142 Read Chamber Data & Options",
     .device = Chamber(1),
     .wire = {142},
     .starts = "[LEVDEV66]47710\r\n"},
    {.name = "LastChamber",
     .line = "142 Read Chamber Data & Options",
     .device = Chamber(10),
     .wire = {142},
     .starts = "[LEVDEV66]47719\r\n"},
    {.name = "UnknownChamber",
     .line = "142 Read Chamber Data & Options",
     .device = Chamber(11),
     .wire = {142},
     .starts = "[LEVDEV66][LEVDEV68]\r\n"},
    {.name = "NoFaults", .line = "148 Read Status", .wire = {148}, .reply = "[LEVDEV41]"},
    {.name = "Faults",
     .line = "148 Read Status",
     .options =
         [] {
             kv::hartsim::GlmxOptions options;
             // Bit 0 of the first byte gives LEVDEV12, the first of the fault texts, and bit 6 of
             // the fourth gives LEVDEV40, the last of them.
             options.faults = {0x01, 0x00, 0x00, 0x40};
             return options;
         }(),
     .wire = {148},
     .reply = "[LEVDEV12][LEVDEV40]"},
    {.name = "ClearStatus", .line = "149 Clear Status", .wire = {149}, .reply = ""},
    {.name = "ControllerParameters",
     .line = "186 Read Controller Parameters 1",
     .options = Revision(5, true),
     .program = [] { Glmx().setpointUnitDisplay = 47; },  // as a restored data file sets it
     .wire = {186},
     .starts = "LEVDEV114 0.00 in 14.00 in;LEVDEV121 [HC87];LEVDEV115 1.00 in"},
    {.name = "ControllerAtRevision4",
     .line = "180 Read Controller Configuration",
     .options = Revision(4),
     .boxes = {"sCL104"},
     .reply = std::nullopt},
    {.name = "ControllerPidAtRevision4",
     .line = "184 Read Controller PID",
     .options = Revision(4),
     .boxes = {"sCL104"},
     .reply = std::nullopt},
    {.name = "ControllerAtRevision5",
     .line = "180 Read Controller Configuration",
     .options = Revision(5, true),
     .wire = {180},
     .starts = "LEVDEV111 7.00 in "},
    {.name = "LargestAssemblyNumber",
     .line = "019 Write Assembly Number",
     .number = 16777215,
     .wire = {19},
     .reply = "",
     .refreshes = 1},
    {.name = "AssemblyNumberTooLarge",
     .line = "019 Write Assembly Number",
     .number = 16777216,
     .boxes = {"sCP20"},
     .reply = std::nullopt},
    {.name = "NegativeAssemblyNumber",
     .line = "019 Write Assembly Number",
     .number = -1,
     .boxes = {"sCP20"},
     .reply = std::nullopt},
    {.name = "AssemblyCancelled", .line = "019 Write Assembly Number", .reply = std::nullopt},
    {.name = "AssemblyBelowLevel2",
     .line = "019 Write Assembly Number",
     .level = 1,
     .number = 5,
     .boxes = {"sGen1"},
     .reply = std::nullopt},
    {.name = "MessageAtLevel1",
     .line = "017 Write Message",
     .level = 1,
     .text = "X",
     .boxes = {"sGen1"},
     .reply = std::nullopt},
    {.name = "TagAtLevel1",
     .line = "018 Write Tag & Descriptor",
     .level = 1,
     .boxes = {"sGen1"},
     .reply = std::nullopt},
    {.name = "MessageAtLevel2",
     .line = "017 Write Message",
     .level = kWriteLevel,
     .text = "tank 3",
     .wire = {17},
     .reply = "",
     .refreshes = 1},
    {.name = "ResetChangedFlag",
     .line = "038 Reset Configuration Changed Flag",
     .wire = {38},
     .reply = ""},
    {.name = "RawData",
     .line = "170 Read Raw Data",
     .options = InMode(4),
     .wire = {170},
     .starts = "LEVDEV2 "},
    {.name = "Level", .line = "001 Read Primary Variable", .wire = {1}, .starts = "LEVDEV110 "},
    {.name = "Current", .line = "002 Read Current", .wire = {2}, .starts = "HC3 "},
    {.name = "Message", .line = "012 Read Message", .wire = {12}, .starts = "HC6 GLMX SIMULATED"},
    {.name = "TagAndDescriptor",
     .line = "013 Read Tag & Descriptor",
     .wire = {13},
     .reply = "HC10 GLMX     SIM LEVEL        01 JAN 2024;"},
    {.name = "SensorInfo", .line = "014 Read PV Sensor Info", .wire = {14}, .starts = "LEVDEV3 "},
    {.name = "Assembly", .line = "016 Read Assembly Number", .wire = {16}, .starts = "HC11 "},
    {.name = "TagDataCancelled", .line = "018 Write Tag & Descriptor", .reply = std::nullopt},
    {.name = "LevelGravities",
     .line = "134 Read Level Sp. Gr.",
     .wire = {134},
     .reply = "LEVDEV6 1.0000 1.0000;"},
    {.name = "InterfaceGravities",
     .line = "136 Read Interface Sp. Gr.",
     .wire = {136},
     .reply = "LEVDEV7 0.8000 1.0000 0.8000 1.0000;"},
    {.name = "Displacer",
     .line = "140 Read Displacer Data",
     .wire = {140},
     .reply = "LEVDEV8 in3 100.00 lb 3.50 in 14.00 3.00;"},
    {.name = "ContinuousDiagnostics",
     .line = "150 Read Continuous Diag Data",
     .wire = {150},
     .starts = "LEVDEV1 "},
    {.name = "NoGravityMeter",
     .line = "152 Read Sp. Gr. Meter",
     .wire = {152},
     .reply = "[LEVDEV9a]"},
    {.name = "GravityMeter",
     .line = "152 Read Sp. Gr. Meter",
     .options =
         [] {
             kv::hartsim::GlmxOptions options;
             // Only the reply depends on the meter: NoGravityMeter sends 152 just the same and
             // then shows LEVDEV9a in place of the values.
             options.sgMeter = true;
             return options;
         }(),
     .wire = {152},
     .starts = "LEVDEV9 "},
    {.name = "FaultHistory",
     .line = "155 Read Fault History",
     .options =
         [] {
             kv::hartsim::GlmxOptions options;
             // Bit 0 of the second byte is the first text after the eight of the first byte, so 12
             // + 8 gives LEVDEV20. The line reads the history, so the row also relies on the
             // simulator recording an active fault there.
             options.faults = {0x00, 0x01, 0x00, 0x00};
             return options;
         }(),
     .wire = {155},
     .reply = "[LEVDEV20]"},
    {.name = "SetpointScale",
     .line = "182 Read Setpoint Scale",
     .options = Revision(5, true),
     .wire = {182},
     .starts = "LEVDEV112 "},
    {.name = "ControllerPid",
     .line = "184 Read Controller PID",
     .options = Revision(5, true),
     .wire = {184},
     .starts = "LEVDEV113 "},
    {.name = "ControllerRatio",
     .line = "188 Read Controller Parameters 2",
     .options = Revision(5, true),
     .wire = {188},
     .starts = "LEVDEV123 1.000 "},
    {.name = "SignalCalibration",
     .line = "200 Read Signal Calib",
     .wire = {200},
     .reply = "LEVDEV10 4.000 20.000;"},
    {.name = "ZeroAndReducedSpan",
     .line = "202 Read Zero and Reduced Span",
     .wire = {202},
     .starts = "LEVDEV11 "},
};

// The row's name becomes part of the test's name, so it has to be unique in the table and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(Lines, GlmxConsoleLineCaseTest, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An answered identity is converted once per answer: a second 000 keeps the revision 5.
TEST_F(GlmxConsoleLineTest, TheIdentityTwiceKeepsTheRevision) {
    // Identify is not called here, so the first 000 below is also the first identity the program
    // converts.
    ASSERT_NO_FATAL_FAILURE(StartLine());
    m_text = "glmx";
    RunProgram([&](IKVHartIO&) {
        // The search of 11 answers with the identity too, converted as 000's.
        for (const char* line :
             {"000 Read Identifier", "000 Read Identifier", "011 Read ID from Tag"}) {
            SCOPED_TRACE(line);
            ClearWire();
            const std::optional<std::string> reply = Run(line);
            ASSERT_TRUE(reply.has_value());
            // Stops behind the hardware revision; the space at the end keeps a number that merely
            // begins with 5 from passing.
            EXPECT_EQ(reply->rfind("HC1 101 100 5 5 1 3 5 ", 0), 0U) << *reply;
            // The bound value is checked beside the text, since a repeated conversion would shift
            // the value that later requests and checks work with.
            EXPECT_EQ(Bound<std::uint8_t>("HWRev"), 5);
            EXPECT_EQ(Commands().size(), 1U);
        }
    });
}

// The tag searched for goes out upper-cased; whether a transmitter answers or not, the bound tag
// is the connected one's again afterwards, so a later Configuration write cannot rename it.
TEST_F(GlmxConsoleLineTest, ReadIdByTagSearchesAndLeavesTheBoundTagTheTransmittersOwn) {
    // A tag as the user types it, and whether the simulated transmitter has it.
    struct TagCase {
        const char* typed;
        bool found;
    };
    ASSERT_NO_FATAL_FAILURE(StartLine());
    RunProgram([&](IKVHartIO&) {
        // Bound by hand, because no tag has been read in this test. The eight characters are
        // copied without a terminator, padded with blanks as the transmitter's own tag is.
        std::memcpy(BoundBytes("Tag"), "GLMX    ", 8);
        for (const TagCase& c : {TagCase{"glmx", true}, TagCase{"other", false}}) {
            SCOPED_TRACE(c.typed);
            m_text = c.typed;
            m_prompts.clear();
            ClearWire();
            const std::optional<std::string> reply = Run("011 Read ID from Tag");
            ASSERT_TRUE(reply.has_value());
            EXPECT_EQ(m_prompts, std::vector<std::string>{Rc("sHC7")});
            // The request goes out once whether the tag is found or not, so a search without an
            // answer is not repeated by the console.
            EXPECT_EQ(Commands(), CommandList{11});
            if (c.found) {
                EXPECT_EQ(reply->rfind("HC1 101 100 ", 0), 0U) << *reply;
            } else {
                // An unanswered search has a text of its own and does not end in the general
                // kConsoleFailed.
                EXPECT_EQ(*reply, Rc("sHC500"));
            }
            // Has to hold in both rounds: after the found tag, and after "other", which would
            // otherwise be left behind as the bound tag.
            EXPECT_EQ(BoundText("Tag", 8), "GLMX    ");
        }
        EXPECT_TRUE(m_notifier.Boxes().empty()) << "no box for a tag no transmitter has";
    });
}

// A write the transmitter refuses leaves the bound values as they were: the pages, the title and
// the next write never carry the refused request. An accepted one keeps them.
TEST_F(GlmxConsoleLineTest, ARefusedWriteLeavesTheBoundValuesAsTheyWere) {
    kv::hartsim::GlmxOptions options;
    options.writeProtected = true;
    ASSERT_NO_FATAL_FAILURE(StartLine(options));
    // Chosen to differ from what the transmitter holds, as are the message and the number below;
    // equal values would hide a request that was kept.
    m_tagData = kv::appkit::ConsoleTagData{"lt202", "other drum", 1, 2, 99};
    m_text = "refused message";
    m_number = 4242;
    RunProgram([&](IKVHartIO&) {
        // Without this level the writes could stop at the access check, and the transmitter would
        // never get to refuse them.
        Glmx().launch.userLevel = kWriteLevel;
        // Fills the bound values from the transmitter first, so the comparison below is made with
        // real contents and not with the zeros left by a reset.
        for (const char* read :
             {"012 Read Message", "013 Read Tag & Descriptor", "016 Read Assembly Number"}) {
            ASSERT_TRUE(Run(read).has_value());
        }
        // One byte more than the 32 characters of a message, and likewise 9 for a tag of 8 and 17
        // for a descriptor of 16, so a change in the byte behind the text is noticed too.
        const std::string message = BoundText("Message", 33);
        const std::string tag = BoundText("Tag", 9);
        const std::string descriptor = BoundText("Descriptor", 17);
        const std::string date = BoundText("Date", 3);
        const auto assembly = Bound<std::uint32_t>("AssyNumber");
        ClearWire();
        for (const char* write :
             {"017 Write Message", "018 Write Tag & Descriptor", "019 Write Assembly Number"}) {
            SCOPED_TRACE(write);
            EXPECT_EQ(Run(write), std::string(kv::appkit::kConsoleFailed));
        }
        // Shows that the three requests did reach the transmitter, once each, so the failures
        // above are its refusals and not a check in the console.
        EXPECT_EQ(Commands(), (CommandList{17, 18, 19}));
        EXPECT_EQ(BoundText("Message", 33), message);
        EXPECT_EQ(BoundText("Tag", 9), tag);
        EXPECT_EQ(BoundText("Descriptor", 17), descriptor);
        EXPECT_EQ(BoundText("Date", 3), date);
        EXPECT_EQ(Bound<std::uint32_t>("AssyNumber"), assembly);
        EXPECT_EQ(m_refreshes, 0);
    });
}

// The counterpart of the refused write: same tag data, but a transmitter that accepts it.
TEST_F(GlmxConsoleLineTest, AnAcceptedTagWriteKeepsTheRequestAndRefreshesThePages) {
    ASSERT_NO_FATAL_FAILURE(StartLine());
    m_tagData = kv::appkit::ConsoleTagData{"lt202", "other drum", 1, 2, 99};
    RunProgram([&](IKVHartIO&) {
        ClearWire();
        Glmx().launch.userLevel = kWriteLevel;
        // An empty reply is the sign of success here; a refusal would give kConsoleFailed and a
        // cancelled dialog no reply at all.
        EXPECT_EQ(Run("018 Write Tag & Descriptor"), std::string());
        // The five characters typed are upper-cased and filled with three blanks to the tag's
        // eight; the descriptor's ten get six more to make sixteen.
        EXPECT_EQ(BoundText("Tag", 8), "LT202   ");
        EXPECT_EQ(BoundText("Descriptor", 16), "OTHER DRUM      ");
        EXPECT_EQ(m_refreshes, 1);
        // Fetches the tag back from the transmitter, so the second comparison proves that the
        // write arrived there and was not merely kept in the program.
        ASSERT_TRUE(Run("013 Read Tag & Descriptor").has_value());
        EXPECT_EQ(BoundText("Tag", 8), "LT202   ");
        EXPECT_EQ(Commands(), (CommandList{18, 13}));
    });
}

// Replies lost, late, from the wrong address or busy: the server's tries carry a read, and when
// no reply comes at all the console says so instead of showing stale values as the reply.
TEST_F(GlmxConsoleLineTest, ANoisyLineGivesTheReplyOrFailed) {
    // The faults played for one request, and whether the message must still come through.
    struct NoiseCase {
        const char* name;
        std::vector<Fault> faults;
        bool answered;
    };
    // A single lost, misaddressed or busy reply is made good by a further try, while four lost
    // ones in a row exhaust the tries.
    const NoiseCase cases[] = {
        {"NoReplyOnce", {{FaultKind::NoReply}}, true},
        {"WrongAddress", {{FaultKind::WrongAddress}}, true},
        {"Busy", {{FaultKind::Busy}}, true},
        {"LineGone",
         {{FaultKind::NoReply}, {FaultKind::NoReply}, {FaultKind::NoReply}, {FaultKind::NoReply}},
         false},
        // Last, and late by more than the server's tries can take on a loaded machine: the
        // transmitter answers the same request once the delay has passed, so a case after it
        // would be answered by the held reply.
        {"Late", {kv::hartsim::kTooLateReply}, false},
    };
    ASSERT_NO_FATAL_FAILURE(StartLine());
    RunProgram([&](IKVHartIO&) {
        for (const NoiseCase& c : cases) {
            SCOPED_TRACE(c.name);
            m_line.ScriptFaults(0, c.faults);
            const std::optional<std::string> reply = Run("012 Read Message");
            // Even a dead line must give a reply text, since no reply would leave the previous
            // output standing as if it were the answer.
            ASSERT_TRUE(reply.has_value());
            if (c.answered) {
                EXPECT_EQ(reply->rfind("HC6 GLMX SIMULATED", 0), 0U) << *reply;
            } else {
                EXPECT_EQ(*reply, kv::appkit::kConsoleFailed);
            }
        }
        // Failures on the line are told in the output only; none of the cases may raise a box.
        EXPECT_TRUE(m_notifier.Boxes().empty());
    });
}

// A transmitter that stays busy through every try refuses the write: Failed, and nothing kept.
TEST_F(GlmxConsoleLineTest, AWriteAlwaysAnsweredBusyKeepsNothing) {
    // Differs from the Busy case above, where a single busy answer is overcome by the next try.
    ASSERT_NO_FATAL_FAILURE(StartLine());
    m_text = "while busy";
    RunProgram([&](IKVHartIO&) {
        Glmx().launch.userLevel = kWriteLevel;
        // Loads the transmitter's message, so there is something real that a kept request would
        // overwrite.
        ASSERT_TRUE(Run("012 Read Message").has_value());
        const std::string message = BoundText("Message", 33);
        // At a rate of 1.0 each answer is busy, so no number of tries can succeed; the rate goes
        // back to 0 as soon as the write has ended.
        m_line.SetFaultRate(FaultKind::Busy, 1.0);
        EXPECT_EQ(Run("017 Write Message"), std::string(kv::appkit::kConsoleFailed));
        m_line.SetFaultRate(FaultKind::Busy, 0.0);
        EXPECT_EQ(BoundText("Message", 33), message);
        EXPECT_EQ(m_refreshes, 0);
    });
}

}  // namespace
}  // namespace kv::glmx::console_line_test
