/*
 * Runs lines of the console against a simulated device and checks what each one puts on the wire,
 * the text it gives back and the message boxes it raises. A test starts the device line, then
 * enters WithConsole, which opens the Monitor and forgets its traffic before the body runs. The
 * fixture's hooks stand in for typed input and page refreshes, and the bound values are shared
 * between the Monitor, the console and the checks. Two tables drive the ordinary reads and the
 * refusals. The last two tests use no line at all and check formatting alone.
 */
#include "monitor/Jvp2xrConsole.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Jvp2xrMonitorFixture.h"
#include "helpers/Jvp2xrBound.h"
#include "kv/hartio/CmdCtrlBlock.h"

namespace kv::jvp2xr::console_test {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;

// Expected texts are looked up by symbol, so a changed wording in the program's texts needs no
// change in the tests.
std::string Symbol(const char* name) {
    return std::string(kv::rc::ProgramText(name));
}

class Jvp2xrConsoleTest : public test::Jvp2xrMonitorLine {
protected:
    // Handed to each console line. The constructor sets the two callbacks that count; the input
    // hooks stay unset until a test that needs typed input assigns one.
    Jvp2xrConsoleHooks m_hooks;
    // Calls of the refresh hook. A refused and an accepted assembly number together must leave it
    // at 1.
    int m_refreshes = 0;
    int m_curves = 0;
    std::vector<std::string> m_prompts;

    Jvp2xrConsoleTest() {
        m_hooks.refreshPages = [this] { ++m_refreshes; };
        m_hooks.showCustomCurve = [this] { ++m_curves; };
    }

    // Starts the Monitor, then runs `body` with the console on the simulated device.
    void WithConsole(const std::function<void()>& body) {
        // The model lives inside the program run until the body returns, so the console has an
        // open Monitor throughout. A failed ASSERT leaves just this lambda, which skips the body.
        RunProgram([&] {
            Jvp2xrMonitorModel model(m_view);
            ASSERT_TRUE(model.OnInitDialog());
            // Drops the traffic of opening the Monitor; without this Commands() would not match
            // the short lists the tests expect.
            ClearWire();
            body();
        });
    }
};

struct LineCase {
    const char* name;
    const char* line;
    // The exact commands in order; an empty list means that nothing may be sent.
    std::vector<int> wire;
    std::string text;  // the whole output; empty: see `contains`
    // Each part must occur somewhere in the output; their order is not checked.
    std::vector<std::string> contains;
};

// Apart from the row for 142, the number that begins a line is also the command sent, so "003 ..."
// expects {3}. Rows with parts instead of a whole text leave the remaining output open.
const LineCase kLineCases[] = {
    {"Identity", "000 Read Identifier", {0}, {},
     {"Manufacturer ID = 101\r\nDevice Type = 202\r\n", "Software Revision = 0\r\n",
      "Device ID = 51201\r\n"}},
    {"AllVariables", "003 Read All Variables", {3}, {},
     {"Signal = 12.00 mA\r\nPosition=", "Pressure=", "Supply Pressure = 30.000 ",
      "Actuator Pressure 2 = "}},
    {"StatusWithoutCurrentFaults", "136 Read Status", {136},
     "Current Fault : No Fault\r\n\r\nHistory Fault Status: \r\n", {}},
    // 142 belongs to the extended command set, which the default options lack.
    {"SwitchesNeedTheExtendedSet", "142 Read Switches", {}, "Not Supported", {}},
    {"Setpoints", "154 Read Setpoint", {154}, {},
     {"Manual Setpoint = ", "%\r\nSignal Setpoint = ", "% \r\nControl Mode = "}},
    {"StandardDiagnostics", "191 Read Standard Diagnostic Data", {191}, {},
     {"Response Time Open = ", "\r\nFriction = 1.50 "}},
    {"Options", "200 Read Option Configuration", {200},
     "Advanced Diagnostics Version\r\nActuator Pressure Sensor 1\r\nActuator Pressure Sensor 2\r\n"
     "Range Commands\r\nSupply Pressure Sensor\r\nDouble Acting\r\nIP Type = 0\r\n"
     "Relay Type = 0\r\n",
     {}},
    {"Configuration", "210 Read Configuration", {210}, {},
     {"Air Action: Air to Open\r\nAllow diagnostics/tune to override limits: ",
      "Characterization: Linear\r\n"}},
    {"Mode", "249 Read Operating Mode", {249}, "Normal Mode\r\n", {}},
    {"Calibration", "213 Read Calibration Data", {213},
     "Low Signal = 4.00 mA\r\nHigh Signal = 20.00 mA\r\n", {}},
};

class ConsoleLineTest : public Jvp2xrConsoleTest,
                        public ::testing::WithParamInterface<LineCase> {};

TEST_P(ConsoleLineTest, TheLineSendsItsCommandAndShowsTheReply) {
    const LineCase& c = GetParam();
    StartLine();
    WithConsole([&] {
        // A line that is not supported still returns a text, so a value here does not prove that
        // the device was asked; the wire comparison does that.
        const std::optional<std::string> text = RunJvp2xrConsoleLine(c.line, m_hooks);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(Commands(), c.wire);
        // With an empty text the whole output goes unchecked, so such a row has to list parts.
        if (!c.text.empty()) {
            EXPECT_EQ(*text, c.text);
        }
        for (const std::string& part : c.contains) {
            EXPECT_NE(text->find(part), std::string::npos) << part << " in " << *text;
        }
        EXPECT_TRUE(m_notifier.Boxes().empty());
    });
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Lines, ConsoleLineTest, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Jvp2xrConsoleTest, ASingleSensorBelow30105ShowsLessOfCommand3) {
    kv::hartsim::Jvp2XrOptions options;
    // 3.1.4 is 30104 when written like the limit in the test's name, one below 30105.
    options.firmware = {3, 1, 4};
    options.optionConfig[0] = 0x41;  // one actuator sensor, level 2
    options.optionConfig[1] = 0x02;
    StartLine(options);
    WithConsole([&] {
        const auto text = RunJvp2xrConsoleLine("003 Read All Variables", m_hooks);
        ASSERT_TRUE(text.has_value());
        // "Pressure=" has no space before the equals sign, so "Supply Pressure = " cannot satisfy
        // this check by accident.
        EXPECT_NE(text->find("Pressure="), std::string::npos);
        EXPECT_EQ(text->find("Supply Pressure"), std::string::npos);
        EXPECT_EQ(text->find("Actuator Pressure 2"), std::string::npos);
    });
}

// The counterpart of the table's row for 142: with the extended set present the same line reaches
// the device.
TEST_F(Jvp2xrConsoleTest, SwitchesShowTheirStatesWithTheSwitchOption) {
    kv::hartsim::Jvp2XrOptions options;
    options.optionConfig[0] = 0x5F;  // output switches and the extended command set
    StartLine(options);
    WithConsole([&] {
        const auto text = RunJvp2xrConsoleLine("142 Read Switches", m_hooks);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(Commands(), std::vector<int>{142});
        // Searching backwards from position 0 can match at the start alone, so this checks how the
        // text begins.
        EXPECT_EQ(text->rfind("Output switch 1 is ", 0), 0U) << *text;
        EXPECT_NE(text->find("\r\nIP switch is "), std::string::npos) << *text;
        EXPECT_EQ(text->find("Input switch"), std::string::npos) << *text;
    });
}

// Six typed letters must fill an eight-byte tag: "jvp2xr" becomes "JVP2XR" and two spaces.
TEST_F(Jvp2xrConsoleTest, ReadIdByTagUpperCasesAndPadsTheTag) {
    StartLine();
    m_hooks.inputText = [this](const std::string& prompt) -> std::optional<std::string> {
        m_prompts.push_back(prompt);
        return std::string("jvp2xr");
    };
    WithConsole([&] {
        const auto text = RunJvp2xrConsoleLine("011 Read ID from Tag", m_hooks);
        ASSERT_TRUE(text.has_value());
        // Takes exactly 8 bytes, so the two padding spaces are compared and no terminator is
        // needed.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(BoundBytes("Tag")), 8), "JVP2XR  ");
        EXPECT_EQ(Commands(), std::vector<int>{11});
        EXPECT_NE(text->find("Manufacturer ID = 101"), std::string::npos);
        EXPECT_EQ(m_prompts, std::vector<std::string>{Symbol("sHC7")});
    });
}

// 2 to the power 24 is 16777216, the first number refused; 16777215 is the largest accepted.
TEST_F(Jvp2xrConsoleTest, TheAssemblyNumberMustFit24Bits) {
    StartLine();
    std::int32_t typed = 16777216;
    // Captures the variable by reference, so changing it later changes the answer without a new
    // hook.
    m_hooks.inputInteger = [&typed](const std::string&) -> std::optional<std::int32_t> {
        return typed;
    };
    WithConsole([&] {
        EXPECT_FALSE(RunJvp2xrConsoleLine("019 Write Final Assembly", m_hooks).has_value());
        EXPECT_TRUE(Commands().empty());
        ASSERT_EQ(m_notifier.Boxes().size(), 1U);
        EXPECT_EQ(m_notifier.Boxes()[0].text, Symbol("sCF3_19"));
        typed = 16777215;
        EXPECT_TRUE(RunJvp2xrConsoleLine("019 Write Final Assembly", m_hooks).has_value());
        // Still a single 19, which also shows that the refused attempt left nothing on the wire.
        EXPECT_EQ(Commands(), std::vector<int>{19});
        EXPECT_EQ(Jvp2xr().boundValues.AssyNumber, 16777215U);
        EXPECT_EQ(m_refreshes, 1);
    });
}

struct RefusalCase {
    const char* name;
    const char* line;
    bool writeProtect;
    int level;
    // Either the write-protect text itself or the symbol of a program text; the test tells them
    // apart.
    const char* box;  // nullptr: no box
    // Its content is not compared. Being set means that the line must give some text and send some
    // command.
    std::optional<std::string> output;
};

// Write-protected rows have level 9 and level 1 rows have no write protection, so each refusal has
// one possible cause. The status row is the contrast: a read that level 1 may still do.
const RefusalCase kRefusalCases[] = {
    {"WriteProtectedMessage", "017 Write Message", true, 9, kWriteProtectText, std::nullopt},
    {"WriteProtectedTag", "011 Read ID from Tag", true, 9, kWriteProtectText, std::nullopt},
    {"Level1Message", "017 Write Message", false, 1, "sGen1", std::nullopt},
    {"Level1TagData", "018 Write Tag & Descriptor", false, 1, "sGen1", std::nullopt},
    {"Level1ReadsStatus", "136 Read Status", false, 1, nullptr, std::string()},
    {"Separator", "--------", false, 9, nullptr, std::nullopt},
};

class ConsoleRefusalTest : public Jvp2xrConsoleTest,
                           public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ConsoleRefusalTest, RefusedLinesSendNothing) {
    const RefusalCase& c = GetParam();
    StartLine();
    // Input is always answered, so a line that gives nothing was refused and not cancelled at the
    // prompt.
    m_hooks.inputText = [](const std::string&) { return std::optional<std::string>("X"); };
    WithConsole([&] {
        // Set after the Monitor has opened, so that opening it cannot replace the case's values.
        SetBound<std::uint8_t>("WriteProtect", c.writeProtect ? 1 : 0);
        Jvp2xr().launch.userLevel = static_cast<std::int16_t>(c.level);
        const auto text = RunJvp2xrConsoleLine(c.line, m_hooks);
        if (c.box == nullptr) {
            EXPECT_TRUE(m_notifier.Boxes().empty());
            if (c.output) {
                EXPECT_TRUE(text.has_value());
                EXPECT_FALSE(Commands().empty());
            } else {
                EXPECT_FALSE(text.has_value());
                EXPECT_TRUE(Commands().empty());
            }
            return;
        }
        EXPECT_FALSE(text.has_value());
        EXPECT_TRUE(Commands().empty());
        ASSERT_EQ(m_notifier.Boxes().size(), 1U);
        // Compares contents, not pointers. The write-protect text is used as it stands, while the
        // other entries are looked up by symbol.
        const std::string box = std::string(c.box) == kWriteProtectText ? c.box : Symbol(c.box);
        EXPECT_EQ(m_notifier.Boxes()[0].text, box);
    });
}

INSTANTIATE_TEST_SUITE_P(Refusals, ConsoleRefusalTest, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Jvp2xrConsoleTest, DiagnosticsLevel1DoesNotSupport139) {
    kv::hartsim::Jvp2XrOptions options;
    options.optionConfig[0] = 0x27;  // level 1
    StartLine(options);
    WithConsole([&] {
        // The answer comes from the options alone, which the empty wire below confirms.
        EXPECT_EQ(RunJvp2xrConsoleLine("139 Read Continuous Diagnostic Data", m_hooks),
                  std::optional<std::string>("Not Supported"));
        EXPECT_TRUE(Commands().empty());
    });
}

// true: the port itself goes (a modem pulled out); false: nothing answers on a port that stays.
class ConsoleLostLineTest : public Jvp2xrConsoleTest, public ::testing::WithParamInterface<bool> {};

// On a lost line a read says that it failed, with nothing of the device's bound values shown as
// its reply; once the device answers again on the same port the same line shows the reply.
TEST_P(ConsoleLostLineTest, AnUnansweredRequestShowsFailedUntilTheDeviceIsBack) {
    const LineLossKind loss = GetParam() ? LineLossKind::Pulled : LineLossKind::Silent;
    StartLine();
    WithConsole([&] {
        // The reply on a working line is kept as the reference for the last check, so it must not
        // itself be "Failed".
        const std::optional<std::string> answered =
            RunJvp2xrConsoleLine("012 Read Message", m_hooks);
        ASSERT_TRUE(answered.has_value());
        ASSERT_NE(*answered, "Failed");
        LoseLine(loss);
        // The bound values may still hold the message from the first read, so formatting them
        // without regard to the failed request would show an old reply here.
        EXPECT_EQ(RunJvp2xrConsoleLine("012 Read Message", m_hooks),
                  std::optional<std::string>("Failed"));
        // A fatal failure inside the helper returns from the helper only; this wrapper ends the
        // body as well.
        ASSERT_NO_FATAL_FAILURE(RestoreLine(loss));
        EXPECT_EQ(RunJvp2xrConsoleLine("012 Read Message", m_hooks), answered);
    });
}

INSTANTIATE_TEST_SUITE_P(Losses, ConsoleLostLineTest, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "PulledOut" : "Silent");
                         });

struct DampingCase {
    const char* name;
    std::int16_t damping;
    const char* symbol;
    const char* shown;
};

// The sign and size choose the form: -100 shows as a set value of 100, -1100 as a fast one of 100
// once 1000 is taken off, and -300 falls in neither range and is shown as it is.
const DampingCase kDampingCases[] = {
    {"Plain", 5, "sHC16", "Damping = 5\r\n"},
    {"Set", -100, "sHC16_1", "Damping (set) = 100\r\n"},
    {"SetFast", -1100, "sHC16_2", "Damping (set, fast) = 100\r\n"},
    {"BelowBothForms", -300, "sHC16", "Damping = -300\r\n"},
};

TEST(Jvp2xrConsolePid, TheDampingTakesOneOfThreeForms) {
    std::string error;
    // No fixture loads the texts here, so the test does it before formatting.
    kv::rc::LoadProgramTexts("jvp2xr", error);
    for (const DampingCase& c : kDampingCases) {
        SCOPED_TRACE(c.name);
        // The field is unsigned, so -100 is stored as 65436 and the formatter has to read it back
        // as signed.
        Jvp2xr().boundValues.Damping = static_cast<std::uint16_t>(c.damping);
        CmdCtrlBlock block(1, 1);
        block.m_Cmd = 216;
        const std::string text = FormatCommandResponse(block);
        EXPECT_NE(text.find(c.shown), std::string::npos) << text;
    }
    // The texts are shared state; they are removed so that later tests do not inherit them.
    kv::rc::SetProgramTexts(nullptr);
}

TEST(Jvp2xrConsoleModes, ControlModesHaveTheirNames) {
    // The codes have gaps: 1 lies between two named modes and must give "Unknown".
    const std::pair<int, const char*> names[] = {{0, "Signal"}, {2, "Manual"}, {3, "IPLow"},
                                                 {4, "IPHigh"}, {12, "IPDiag"}, {255, "Off"},
                                                 {1, "Unknown"}};
    for (const auto& [code, name] : names) {
        EXPECT_EQ(ModeText(code), name);
    }
}

}  // namespace
}  // namespace kv::jvp2xr::console_test
