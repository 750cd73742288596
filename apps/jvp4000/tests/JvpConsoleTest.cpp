/*
 * Checks the console from a picked line to the text shown. RunJvpConsoleLine applies the user
 * level, write protection and range checks, asks its questions through the hooks, sends the
 * command and returns the response text, or nothing when the response box stays as it was.
 * JvpConsoleResponse is also tested alone: it builds its text from device variables and a command
 * block, so those tests fill the variables by hand and send nothing. Scripted prompts and two
 * counters take the place of the user interface.
 */
#include "monitor/JvpConsole.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "JvpLineFixture.h"
#include "console/HartConsole.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/rc/ProgramTexts.h"

namespace kv::jvp4000::jvp_console_test {

// Stores a value by its text, as a reply would, and marks it initialised.
void SetConsoleVar(const char* name, const char* value, int index = 0) {
    CKvHartVariable* variable = kv::devframework::FindDeviceVariable(name, true);
    variable->UpdateAt(index, value);
    variable->SetInitialized(true);
}

std::string ConsoleVarText(const char* name) {
    return kv::devframework::FindDeviceVariable(name, true)->AsString(nullptr);
}

// The prompts answer from a script; each question is recorded.
struct ScriptedConsolePrompts {
    // An empty optional is the user cancelling, so a test that leaves this unset gets no message
    // written.
    std::optional<std::string> text;
    std::optional<long long> number;
    bool tagData = true;
    std::vector<std::string> asked;

    // The returned functions keep a pointer to this object and read the answers when asked. It
    // must therefore outlive them, and a test may still set the answers after this call.
    kv::pallas::ConsolePrompts Prompts() {
        kv::pallas::ConsolePrompts prompts;
        prompts.text = [this](const std::string& caption, int) {
            asked.push_back(caption);
            return text;
        };
        prompts.number = [this](const std::string& caption) {
            asked.push_back(caption);
            return number;
        };
        prompts.tagData = [this](std::string& tag, std::string&, int[3]) {
            asked.push_back("tag data");
            tag = "new tag";
            return tagData;
        };
        return prompts;
    }
};

class JvpConsoleTest : public test::JvpLineTest {
protected:
    // Builds the hooks anew for each line but binds them to the fixture's own prompts and
    // counters, so several lines in one test add to the same counts. The result is empty when the
    // line changed nothing in the response box.
    std::optional<std::string> Run(const std::string& line) {
        JvpConsoleHooks hooks;
        hooks.prompts = m_prompts.Prompts();
        hooks.refreshPages = [this] { ++m_refreshes; };
        hooks.showCurve = [this] { ++m_curves; };
        return RunJvpConsoleLine(line, hooks);
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    ScriptedConsolePrompts m_prompts;
    int m_refreshes = 0;
    int m_curves = 0;
};

struct WireCase {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    const char* line;
    int level;
    bool protect;
    std::optional<std::string> text;       // the text prompt's answer
    std::optional<long long> number;       // the number prompt's answer
    std::vector<int> wire;                 // commands on the wire
    std::vector<std::string> boxes;        // symbols or texts of the boxes
    bool responseShown;                    // the response box changes
};

class JvpConsoleWireTest : public JvpConsoleTest, public ::testing::WithParamInterface<WireCase> {};

TEST_P(JvpConsoleWireTest, SendsWhatTheLineNamesAfterItsChecks) {
    const WireCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartJvp(false));
    kv::appkit::Shell().launch.userLevel = c.level;
    SetConsoleVar("Write Protect Code", c.protect ? "1" : "0");
    m_prompts.text = c.text;
    m_prompts.number = c.number;

    const std::optional<std::string> shown = Run(c.line);

    EXPECT_EQ(Commands(), c.wire);
    std::vector<std::string> want;
    for (const std::string& box : c.boxes) {
        // A box is given as a symbol or as the text itself: sGen1 is replaced by its program text,
        // while a lookup that comes back empty leaves the words as written.
        const std::string_view text = kv::rc::ProgramText(box.c_str());
        want.push_back(text.empty() ? box : std::string(text));
    }
    EXPECT_EQ(BoxTexts(), want);
    EXPECT_EQ(shown.has_value(), c.responseShown);
}

// Refused lines send nothing and leave the response box alone, whereas the failed send of 1005
// still changes it. A cancelled prompt ends silently. The final assembly number must fit 24 bits:
// 16777215 is sent and 16777216 gets a box. Level 1 may not write the message, yet level 0 may
// clear the status. 999 is sent as command 3.
const WireCase kWireCases[] = {
    {"ReadDynamic", "003 Read Dynamic Variables", 9, false, {}, {}, {3}, {}, true},
    {"TakenAsDynamic", "999", 9, false, {}, {}, {3}, {}, true},
    // The device's map has no command 128: the send fails before the line.
    {"Extended", "1005", 9, false, {}, {}, {},
     {"Failure occurred during cmd 128, 5 send/response:\nCould not find command 128"}, true},
    {"Separator", "--------", 9, false, {}, {}, {}, {}, false},
    {"WriteMessage", "017 Write Message", 9, false, "hello", {}, {17}, {}, true},
    {"MessageCancelled", "017 Write Message", 9, false, std::nullopt, {}, {}, {}, false},
    {"MessageProtected", "017 Write Message", 9, true, "hello", {}, {},
     {"Device in Write Protect mode."}, false},
    {"MessageLevel1", "017 Write Message", 1, false, "hello", {}, {}, {"sGen1"}, false},
    {"AssemblyTooBig", "019 Write Final Assembly", 9, false, {}, 16777216, {}, {"sCF3_19"},
     false},
    {"AssemblyLargest", "019 Write Final Assembly", 9, false, {}, 16777215, {19}, {}, true},
    {"AssemblyCancelled", "019 Write Final Assembly", 9, false, {}, std::nullopt, {}, {},
     false},
    {"ResetFlagProtected", "038 Reset Configuration Changed Flag", 9, true, {}, {}, {},
     {"Device in Write Protect mode."}, false},
    {"ClearStatus", "138 Clear Status", 0, false, {}, {}, {138}, {}, true},
};

INSTANTIATE_TEST_SUITE_P(Lines, JvpConsoleWireTest, ::testing::ValuesIn(kWireCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Needs no device, hence no fixture. The whole list is compared in order, including the
// separators, so adding or moving a line means changing it here as well.
TEST(JvpConsoleListTest, TheListHoldsItsLinesInTheirOrder) {
    const std::vector<std::string> expected = {
        "000 Read Identifier",
        "001 Read Primary Variable",
        "002 Read Current",
        "003 Read Dynamic Variables",
        "011 Read ID from Tag",
        "012 Read Message",
        "013 Read Tag & Descriptor",
        "016 Read Assembly Number",
        "017 Write Message",
        "018 Write Tag & Descriptor",
        "019 Write Final Assembly",
        "038 Reset Configuration Changed Flag",
        "--------",
        "211 Read Custom Characterization",
        "212 Read Error Limits",
        "213 Read Calibration Data",
        "216 Read PID",
        "136 Read Status",
        "138 Clear Status",
        "142 Read Switches",
        "--------",
        "154 Read Setpoint",
        "141 Read Raw Data",
        "143 Read Temperatures",
        "249 Read Operating Mode",
    };
    EXPECT_EQ(JvpConsoleLines(), expected);
}

// Running two lines in one test tells their effects apart: the refresh counter ends at 1 although
// both ran, and the one question asked belongs to the message.
TEST_F(JvpConsoleTest, WritesRefreshThePagesAndClearStatusClearsTheFaultFlag) {
    ASSERT_NO_FATAL_FAILURE(StartJvp(false));
    m_prompts.text = "hello";
    SetConsoleVar("Fault Flag", "1");

    ASSERT_TRUE(Run("017 Write Message"));
    ASSERT_TRUE(Run("138 Clear Status"));

    EXPECT_EQ(m_refreshes, 1);
    EXPECT_EQ(ConsoleVarText("Fault Flag"), "0");
    EXPECT_EQ(m_prompts.asked, std::vector<std::string>{std::string(kv::rc::ProgramText("sHC6a"))});
}

TEST_F(JvpConsoleTest, TheCustomCurveReadOpensTheEditorWhenTheOptionAllows) {
    ASSERT_NO_FATAL_FAILURE(StartJvp(false));

    ASSERT_TRUE(Run("211 Read Custom Characterization"));

    EXPECT_EQ(Commands(), std::vector<int>{211});
    EXPECT_EQ(m_curves, 1);
}

struct TextCase {
    const char* name;
    int command;
    std::vector<std::pair<const char*, const char*>> values;
    const char* want;
};

class JvpConsoleTextTest : public JvpConsoleTest, public ::testing::WithParamInterface<TextCase> {};

// No command is sent: the variables are filled by hand, and the block gets the status 1 of a
// successful send so that the formatter builds an answer.
TEST_P(JvpConsoleTextTest, FormatsTheAnswerFromTheVariables) {
    const TextCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartJvp(true));
    for (const auto& [name, value] : c.values) {
        SetConsoleVar(name, value);
    }
    CmdCtrlBlock block(false, 1, 1);
    block.m_Status = 1;

    EXPECT_EQ(JvpConsoleResponse(c.command, block), c.want);
    EXPECT_EQ(ConsoleText(), c.want);
}

// Spaces and line ends are part of the comparison. Temperatures are stored in hundredths: 2512
// shows as 25 under command 141, which pads whole degrees to five places, and as 25.12 under 143.
// PIDData P is cut, not rounded, so 100.7 shows as 100. Mode 0 depends on the submode, with 6
// giving the device failure and 0 the setup mode, while mode 7 is reported as unknown. Command 38
// has no text.
const TextCase kTextCases[] = {
    {"Raw141",
     141,
     {{"Raw Signal", "12000"},
      {"Raw Position", "16000"},
      {"PWM output", "300"},
      {"Lower Position Stop", "2000"},
      {"Upper Position Stop", "30000"},
      {"Scaled Lowest Temperature", "-1500"},
      {"Scaled Highest Temperature", "6000"},
      {"Scaled Temperature", "2512"}},
     "Raw Signal = 12000\r\nRaw Position = 16000\r\nPWM output = 300\r\n"
     "Lower Position Stop = 2000\r\nUpper Position Stop = 30000\r\n"
     "Scaled Lowest Temperature =   -15\r\nScaled Highest Temperature =    60\r\n"
     "Scaled Temperature =    25"},
    {"Temperatures143",
     143,
     {{"Min Temperature", "-1500"}, {"Max Temperature", "6000"}, {"Board Temperature", "2512"}},
     "Low Temperature = -15.00\r\nHigh Temperature = 60.00\r\nCircuit Board Temp. = 25.12\r\n"},
    {"Setpoint154",
     154,
     {{"Manual Setpoint", "40.5"}, {"Signal Setpoint", "50"}, {"Control Algorithm Mode", "2"}},
     "Manual Setpoint = 40.50%\r\nSignal Setpoint = 50.00% \r\nControl Mode = Manual\r\n"},
    {"ErrorLimits212",
     212,
     {{"Position Error Band", "5"}, {"Position Error 1 time", "10"},
      {"Position Error 1 enable", "1"}},
     "Position Error Band =   5.00 %\r\nPosition Error Time 1 =  10.00 sec  Enabled = 1\r\n"},
    {"Pid216",
     216,
     {{"PIDData P", "100.7"},
      {"PIDData I", "160"},
      {"PIDData D", "20"},
      {"PIDData PADJ", "30"},
      {"PIDData BETA", "-2"},
      {"PIDData DEADZONE", "163"},
      {"PIDData POS_COMP", "13"},
      {"PIDData NONLIN1", "4"}},
     "PIDData P = 100 (%)\r\nPIDData I = 160 (1/10 s).\r\nPIDData D = 20 (ms).\r\n"
     "PIDData PADJ = 30 (%)\r\nPIDData BETA = -2\r\nPIDData DEADZONE =    1.00 (%)\r\n"
     "PIDData POS_COMP = 13\r\nPIDData Boost = 4 %\r\n"},
    {"ModeSubmode6", 249, {{"Device Mode", "0"}, {"Device Submode", "6"}},
     "Failsafe\r\nDevice Failure\r\n"},
    {"ModeSetup", 249, {{"Device Mode", "0"}, {"Device Submode", "0"}}, "Setup Mode\r\n"},
    {"ModeManual", 249, {{"Device Mode", "1"}}, "Manual Mode\r\n"},
    {"ModeOther", 249, {{"Device Mode", "7"}}, "Unknown Mode\r\n"},
    {"NoText", 38, {}, ""},
};

INSTANTIATE_TEST_SUITE_P(Commands, JvpConsoleTextTest, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The second shift needs both a multiplexer connection and type 5. 200 shifted right by 3 is 25,
// and 25 shifted by 3 again is 3; with type 4 it stays 25.
TEST_F(JvpConsoleTest, TheIdentityShiftsTheHardwareRevisionAgainBehindMultiplexerType5) {
    ASSERT_NO_FATAL_FAILURE(StartJvp(true));
    SetConsoleVar("HWRev", "200");  // 11001 000: revision 25, again shifted 3
    CmdCtrlBlock block(false, 1, 1);
    block.m_Status = 1;
    // Cuts one line out of the answer, from the label up to the carriage return. Without the
    // label, find gives npos and substr throws, which fails the test.
    const auto hardwareLine = [](const std::string& text) {
        const auto at = text.find("Hardware Revision = ");
        return text.substr(at, text.find('\r', at) - at);
    };

    EXPECT_EQ(hardwareLine(JvpConsoleResponse(0, block)), "Hardware Revision = 25");
    kv::appkit::Shell().launch.connectionState = kv::devframework::ConnMux;
    kv::appkit::Shell().launch.muxType = 5;
    EXPECT_EQ(hardwareLine(JvpConsoleResponse(0, block)), "Hardware Revision = 3");
    kv::appkit::Shell().launch.muxType = 4;
    EXPECT_EQ(hardwareLine(JvpConsoleResponse(0, block)), "Hardware Revision = 25");
}

// A read on a line that no longer answers says that it failed instead of showing the values read
// before; once the positioner answers again the read shows its answer.
TEST_F(JvpConsoleTest, AReadOnALostLineSaysItFailed) {
    ASSERT_NO_FATAL_FAILURE(StartJvp(false));
    const std::string read = "003 Read Dynamic Variables";
    const std::optional<std::string> answered = Run(read);
    ASSERT_TRUE(answered.has_value());
    ASSERT_NE(*answered, kv::appkit::kConsoleFailed);

    m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 1.0);
    // A failed read still returns a text, so the old answer does not stay in the response box.
    EXPECT_EQ(Run(read), std::optional<std::string>(kv::appkit::kConsoleFailed));

    m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 0.0);
    const std::optional<std::string> again = Run(read);
    ASSERT_TRUE(again.has_value());
    EXPECT_NE(*again, kv::appkit::kConsoleFailed);
}

TEST_F(JvpConsoleTest, ReadIdFromTagWithAnErrorShowsOnlyTheNotFoundText) {
    ASSERT_NO_FATAL_FAILURE(StartJvp(true));
    CmdCtrlBlock block(false, 1, 1);
    block.m_Status = 1;
    // The response code sits in the high byte: 0x41 is 65. The status stays 1, so the send counts
    // as successful and only the response word tells of the error.
    block.m_RspWord = 0x4100;  // response code 65

    EXPECT_EQ(JvpConsoleResponse(11, block), std::string(kv::rc::ProgramText("sHC500")));
    block.m_RspWord = 0;
    EXPECT_NE(JvpConsoleResponse(11, block).find("Manufacturer ID"), std::string::npos);
}

struct SwitchCase {
    const char* name;
    const char* option0;
    const char* option1;
    const char* state0;
    const char* state1;
    const char* want;
};

TEST_F(JvpConsoleTest, TheSwitchesShowTheirStatesOrThatNoneIsConfigured) {
    ASSERT_NO_FATAL_FAILURE(StartJvp(true));
    // Either 8 in the first option element or 32 in the second makes both switches appear; with
    // both elements 0 the states are ignored. State 0 reads Off, 1 reads On, and another value
    // such as 7 is printed as the number.
    const SwitchCase cases[] = {
        {"none configured", "0", "0", "1", "1", "sHC312a"},
        {"by option 0", "8", "0", "0", "1", "Output switch 1 is Off\r\nOutput switch 2 is On\r\n"},
        {"by option 1", "0", "32", "1", "0", "Output switch 1 is On\r\nOutput switch 2 is Off\r\n"},
        {"an odd state", "8", "0", "7", "0", "Output switch 1 is 7\r\nOutput switch 2 is Off\r\n"},
    };
    CmdCtrlBlock block(false, 1, 1);
    block.m_Status = 1;
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetConsoleVar("OptionConfig", c.option0, 0);
        SetConsoleVar("OptionConfig", c.option1, 1);
        SetConsoleVar("DO Switch State", c.state0, 0);
        SetConsoleVar("DO Switch State", c.state1, 1);
        const std::string_view symbol = kv::rc::ProgramText(c.want);
        EXPECT_EQ(JvpConsoleResponse(142, block),
                  symbol.empty() ? std::string(c.want) : std::string(symbol));
    }
}

}  // namespace kv::jvp4000::jvp_console_test
