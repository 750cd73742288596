// The console formatter against the 38900's variable map with fixed values: each format's exact
// text, the failure line, the running length across a series, the commands without a text, the
// temperature units' check and the hooks after 17, 18, 19 and the twin's 184.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LevelLineFixture.h"
#include "console/LevelConsoleFormatter.h"
#include "kv/hartcmds/support/CKvHartRspOvrException.h"

namespace kv::level38900::test {

namespace level_console_formatter_test {

// Checks the text that FormatConsoleResponse builds from the variable map and a finished command's
// control block. SetUp fills the map with fixed raw values, Block makes the control block without
// sending anything, and Format passes both on with the counting hooks. The result lies in the
// shared ConsoleOutputText: first = true starts it afresh and first = false appends, so a test
// that compares the whole text has to begin with true. The rows of the table belong to
// WritesTheExactText, and the tests after it cover series, the length limit and the hooks.
struct FormatCase {
    const char* name;
    // Decides which commands have a text: 184 prints the PID values for the Controller and "Not
    // implemented" for the Monitor.
    ConsoleTwin twin;
    int command;
    // -1 for a command without a sub-command; the failure line prints it as it is, as in "2,-1".
    int sub;
    // 1 is a completed command and -3 a timeout.
    int status;
    // Can turn a completed command into a failure line: 0x0800 with status 1 gives "Warning".
    int rspWord;
    const char* expected;
};

const FormatCase kFormatCases[] = {
    {"identity", ConsoleTwin::Monitor, 0, -1, 1, 0,
     "Mfg ID=101\r\nDevice Type=101\r\nNumber Preambles=5\r\nUniversal Command Revision=5\r\n"
     "Transmit Command Revision=1\r\nSoftware Revision=4\r\nHardware Revision=1\r\n"
     "Device Function Flag=0\r\nDevice ID=0001234\r\n\r\n"},
    {"warning 8 after 0", ConsoleTwin::Monitor, 0, -1, 1, 0x0800,
     "Send cmd 0,-1 failed:Warning\r\n\r\n"},
    {"timeout", ConsoleTwin::Monitor, 2, -1, -3, 0, "Send cmd 2,-1 failed:Timeout\r\n\r\n"},
    {"message read", ConsoleTwin::Monitor, 12, -1, 1, 0, "Message=HELLO WORLD\r\n\r\n"},
    {"38 with -1", ConsoleTwin::Monitor, 38, -1, 1, 0, "Cmd 38,-1 executed OK\r\n\r\n"},
    {"2 ends with one line end", ConsoleTwin::Monitor, 2, -1, 1, 0,
     "Signal=12.500\r\nSignal Percent=53.13\r\n"},
    {"160/0 in whole hours", ConsoleTwin::Monitor, 160, 0, 1, 0,
     "Number Filling=12\r\nTime Full=1 hrs\r\nTime Empty=2 hrs\r\nTime Working=0 hrs\r\n\r\n"},
    {"160/10 in whole days, one line end", ConsoleTwin::Monitor, 160, 10, 1, 0,
     "Time Since Service=0 days\r\nService Interval=30 days\r\n"},
    {"alarm threshold and unit without a blank", ConsoleTwin::Monitor, 170, 4, 1, 0,
     "Alarm Selector=2\r\nAlarm Enabled=1\r\nAlarm Threshold=1.50feet\r\nAlarm Time=30 sec\r\n\r\n"},
    {"160/3 writes nothing", ConsoleTwin::Monitor, 160, 3, 1, 0, ""},
    {"148/3 writes nothing", ConsoleTwin::Monitor, 148, 3, 1, 0, ""},
    {"250 not implemented", ConsoleTwin::Monitor, 250, -1, 1, 0, "Not implemented\r\n"},
    {"monitor has no 184", ConsoleTwin::Monitor, 184, -1, 1, 0, "Not implemented\r\n"},
    {"twin 184 with a signed Beta", ConsoleTwin::Controller, 184, -1, 1, 0,
     "P=12.50\r\nI=4.5 s\r\nD=250 ms\r\nKd=7\r\nBeta=-9\r\n"},
    {"twin 186", ConsoleTwin::Controller, 186, -1, 1, 0,
     "Lower SP Limit=1.00\r\nUpper SP Limit=9.00\r\nLower Alarm=2.00\r\nUpper Alarm=8.00\r\n"
     "Output Rate Limit=10.173\r\nReset Bias=50.00\r\nLC Flags=33\r\nDead Zone=1.001\r\n"},
};

CmdCtrlBlock Block(int status, int rspWord) {
    CmdCtrlBlock block(true, 1, 0);
    block.m_Status = status;
    block.m_RspWord = rspWord;
    return block;
}

}  // namespace level_console_formatter_test

using namespace level_console_formatter_test;

// The TEST_F cases use this parameterised fixture as well; they have no parameter, so they must
// not call GetParam.
class LevelConsoleFormatterTest : public LevelLineTest,
                                  public ::testing::WithParamInterface<FormatCase> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartLevel());
        // Raw values as text, in the units the device stores; the formatter does the scaling.
        for (const auto& [name, text] : std::vector<std::pair<const char*, const char*>>{
                 {"MfgID", "101"}, {"DeviceType", "101"}, {"Preambles", "5"}, {"CmdRev", "5"},
                 {"TxRev", "1"}, {"SWRev", "4"}, {"HWRev", "8"}, {"Flags", "0"},
                 {"DeviceID", "1234"}, {"Message", "HELLO WORLD"}, {"Signal", "12.5"},
                 {"Signal Percent", "53.126"}, {"dgNumberFilling", "12"},
                 {"dgTimeFull", "7199"}, {"dgTimeEmpty", "7200"}, {"dgTimeWorking", "0"},
                 {"Time Since Service", "86399"}, {"Service Interval", "2592000"},
                 {"Alarm Selector", "2"}, {"Alarm Enabled", "1"}, {"Alarm Threshold", "1.5"},
                 {"Alarm Time", "30"}, {"PV_Units", "44"}, {"P", "1250"}, {"I", "45"},
                 {"D", "250"}, {"Kd", "7"}, {"Beta", "-9"}, {"Lower SP Limit", "1"},
                 {"Upper SP Limit", "9"}, {"Lower Alarm", "2"}, {"Upper Alarm", "8"},
                 {"Output Rate Limit", "1000"}, {"P Count", "10"}, {"Reset Bias", "8192"},
                 {"LC Flags", "33"}, {"Dead Band", "164"}}) {
            Set(name, text);
        }
        // The hooks only count, so a test can tell whether a response triggered them and how
        // often.
        m_hooks.refreshBasicSetup = [this] { ++m_refreshes; };
        m_hooks.cancelPid = [this] { ++m_cancelPids; };
    }
    // Puts a value into the map as if a reply had delivered it, including the initialised mark. An
    // unknown name fails the test, but the assertion leaves just this function and SetUp goes on
    // with the next name.
    static void Set(const char* name, const char* text) {
        CKvHartVariable* variable = kv::pallas::DeviceValue(name);
        ASSERT_NE(variable, nullptr) << name;
        std::string value = text;
        variable->Update(value);
        variable->SetInitialized(true);
    }
    // The defaults stand for a command that succeeded without a warning.
    void Format(ConsoleTwin twin, int command, int sub, bool first, int status = 1,
                int rspWord = 0) {
        FormatConsoleResponse(twin, Block(status, rspWord), command, sub, first, m_hooks);
    }

    ConsoleFormatterHooks m_hooks;
    int m_refreshes = 0;
    int m_cancelPids = 0;
};

TEST_P(LevelConsoleFormatterTest, WritesTheExactText) {
    const FormatCase& c = GetParam();
    SCOPED_TRACE(c.name);
    // An earlier text is dropped by first = true.
    ConsoleOutputText() = "earlier text";
    Format(c.twin, c.command, c.sub, true, c.status, c.rspWord);
    EXPECT_EQ(ConsoleOutputText(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, LevelConsoleFormatterTest, ::testing::ValuesIn(kFormatCases),
                         CaseTestName<FormatCase>);

// Two appended responses make the text longer than usual; the restart must leave nothing of them
// behind.
TEST_F(LevelConsoleFormatterTest, IdentityAfterASeriesStartsAfresh) {
    Format(ConsoleTwin::Monitor, 160, 0, true);
    Format(ConsoleTwin::Monitor, 160, 10, false);
    ASSERT_EQ(ConsoleOutputText().substr(0, 14), "Number Filling");
    EXPECT_NE(ConsoleOutputText().find("Time Since Service=0 days"), std::string::npos);
    Format(ConsoleTwin::Monitor, 0, -1, true);
    // Relies on the identity row being the first in the table.
    EXPECT_EQ(ConsoleOutputText(), kFormatCases[0].expected);
}

// A failure inside a series is appended like any other text and does not wipe the output before
// it.
TEST_F(LevelConsoleFormatterTest, ASeriesAppendsAtItsRunningLength) {
    Format(ConsoleTwin::Monitor, 160, 10, true);
    const std::string first = ConsoleOutputText();
    Format(ConsoleTwin::Monitor, 2, -1, false, -3);
    EXPECT_EQ(ConsoleOutputText(), first + "Send cmd 2,-1 failed:Timeout\r\n\r\n");
}

TEST_F(LevelConsoleFormatterTest, TheTextIsCutAtItsLimit) {
    Format(ConsoleTwin::Monitor, 0, -1, true);
    for (int i = 0; i < 40; ++i) {
        // Repeated often enough to run past kConsoleTextLimit; the size must then equal the limit
        // exactly, with the surplus dropped.
        Format(ConsoleTwin::Monitor, 0, -1, false);
    }
    EXPECT_EQ(ConsoleOutputText().size(), kConsoleTextLimit);
    // The next start is whole again.
    Format(ConsoleTwin::Monitor, 12, -1, true);
    EXPECT_EQ(ConsoleOutputText(), "Message=HELLO WORLD\r\n\r\n");
}

TEST_F(LevelConsoleFormatterTest, OneTemperatureUnitEndsCommand143BeforeItWrites) {
    // Shrinks the variable to a single value, which is too few for command 143.
    kv::pallas::DeviceValue("Tempr Units")->ResizeVarValue(1);
    ASSERT_EQ(kv::pallas::DeviceValue("Tempr Units")->MaxCount(), 1);
    Format(ConsoleTwin::Monitor, 12, -1, true);
    EXPECT_THROW(Format(ConsoleTwin::Monitor, 143, -1, false), CKvHartRspOvrException);
    // The earlier text is unchanged, which proves that the check comes before the first write to
    // the output.
    EXPECT_EQ(ConsoleOutputText(), "Message=HELLO WORLD\r\n\r\n");
}

TEST_F(LevelConsoleFormatterTest, HooksRunAfterTheWritesAndTheTwinsPidRead) {
    struct HookCase {
        ConsoleTwin twin;
        int command;
        int refreshes;
        int cancels;
    };
    // Commands 12 and 16 are the counterexamples: responses that succeed without calling either
    // hook.
    const HookCase cases[] = {{ConsoleTwin::Monitor, 17, 1, 0},    {ConsoleTwin::Monitor, 18, 1, 0},
                              {ConsoleTwin::Monitor, 19, 1, 0},    {ConsoleTwin::Monitor, 12, 0, 0},
                              {ConsoleTwin::Controller, 184, 0, 1}, {ConsoleTwin::Controller, 16, 0, 0}};
    for (const HookCase& c : cases) {
        SCOPED_TRACE(c.command);
        // The counters belong to the fixture and add up, so each row starts them from zero.
        m_refreshes = 0;
        m_cancelPids = 0;
        Format(c.twin, c.command, -1, true);
        EXPECT_EQ(m_refreshes, c.refreshes);
        EXPECT_EQ(m_cancelPids, c.cancels);
    }
    // A failed write refreshes nothing.
    m_refreshes = 0;
    Format(ConsoleTwin::Monitor, 17, -1, true, -3);
    EXPECT_EQ(m_refreshes, 0);
}

}  // namespace kv::level38900::test
