// The 38900's HART command console against the simulated transmitter through the real server:
// what each item puts on the wire (series with their selector values by option), the list by
// option and firmware, the separator, the write checks and dialogs, and failures (a refused
// step, lost and busy replies) that log at ERROR, show no box and end a series.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "LevelLineFixture.h"
#include "console/LevelConsole.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/Notifier.h"

namespace kv::level38900::test {

namespace level_console_test {

// (command, sub-command or -1, selector or -1) of one request.
using Exchange = std::tuple<int, int, int>;

// Runs console items by their list text and compares what reaches the simulated transmitter, the
// text returned, the message boxes and the log. Start comes first in each fixture test: it sets up
// the device, reads the factory options, empties the shared output text, installs prompts that
// answer from m_message and m_number, and clears the wire last. Run then executes an item, and
// Exchanges decodes the recorded frames into triples. This constant marks a sub-command or
// selector that a request does not have.
constexpr int kNone = -1;

// Commands whose first data byte is a sub-command. For others that byte is payload and must not be
// decoded: command 19 carries three bytes of a number and still appears as 19 with two times
// kNone.
bool HasSubCommand(int command) {
    return command == 148 || command == 151 || command == 157 || command == 160 || command == 170;
}

// Of the 170 requests, those with these four sub-commands carry a second byte that picks an alarm
// or an output.
bool HasSelector(int command, int sub) {
    return command == 170 && (sub == 4 || sub == 100 || sub == 155 || sub == 242);
}

// Builds the expected 170 series in wire order. Without options it has 11 requests; the discrete
// outputs add two, and the second output adds one each for 155 and 242, which makes 15. For those
// two, selector 1 goes out before selector 0.
std::vector<Exchange> Series170(bool discreteOutputs, bool secondOutput) {
    std::vector<Exchange> wire = {{170, 1, kNone}, {170, 2, kNone}};
    for (int alarm = 0; alarm < 4; ++alarm) {
        wire.emplace_back(170, 4, alarm);
    }
    wire.emplace_back(170, 5, kNone);
    if (discreteOutputs) {
        wire.emplace_back(170, 100, 0);
        wire.emplace_back(170, 100, 1);
    }
    wire.emplace_back(170, 155, 1);
    if (secondOutput) {
        wire.emplace_back(170, 155, 0);
    }
    wire.emplace_back(170, 157, kNone);
    wire.emplace_back(170, 158, kNone);
    wire.emplace_back(170, 242, 1);
    if (secondOutput) {
        wire.emplace_back(170, 242, 0);
    }
    return wire;
}

struct WireCase {
    const char* name;
    const char* item;
    bool options;  // the DO option and the second output
    // The complete expected series in order; empty means that the item must send nothing.
    std::vector<Exchange> wire;
};

// The sub-commands have gaps that belong to the expectation: 148 leaves out 3, and 151 jumps from
// 1 to 10. A series that simply counted upwards would fail here.
std::vector<WireCase> WireCases() {
    return {
        {"identity", "000 Read Identifier", false, {{0, kNone, kNone}}},
        {"all variables", "003 Read All Variables", false, {{3, kNone, kNone}}},
        {"filters", "148 Read Filter Information", false,
         {{148, 0, kNone}, {148, 1, kNone}, {148, 2, kNone}, {148, 4, kNone}, {148, 5, kNone},
          {148, 6, kNone}}},
        {"gravities", "151 Read Specific Gravities", false,
         {{151, 0, kNone}, {151, 1, kNone}, {151, 10, kNone}, {151, 11, kNone}, {151, 15, kNone},
          {151, 20, kNone}, {151, 21, kNone}}},
        {"data base", "157 Read Data Base", false, {{157, 1, kNone}, {157, 2, kNone}}},
        {"diagnostics", "160 Read Diagnostic Information", false,
         {{160, 0, kNone}, {160, 1, kNone}, {160, 2, kNone}, {160, 10, kNone}}},
        {"configurations without options", "170 Read Configurations", false,
         Series170(false, false)},
        {"configurations with DO and second output", "170 Read Configurations", true,
         Series170(true, true)},
        {"process temperature", "210 Read Process Temperature", false, {{210, kNone, kNone}}},
        {"separator", "---------", false, {}},
    };
}

}  // namespace level_console_test

using namespace level_console_test;

class LevelConsoleTest : public LevelLineTest {
protected:
    // One switch sets both device options, so the tests see either the shortest or the longest 170
    // series.
    void Start(bool options = false) {
        kv::hartsim::Level38900Options level;
        level.discreteOutputs = options;
        level.secondOutput = options;
        ASSERT_NO_FATAL_FAILURE(StartLevel(level));
        // What the Monitor's start reads before it fills the list: the factory options.
        CmdCtrlBlock block(true, 1, 0);
        CHartDevice::GetInstance(false)->SendHartCmd(129, &block, 248);
        // LevelState is shared between tests, so the firmware number is set again after each
        // start.
        LevelState().firmwareVersion = ReadLevelFirmwareNumber();
        ConsoleOutputText().clear();
        // Empty formatter hooks, because these tests do not look at the refreshes.
        m_hooks.formatter = {};
        // The lambda reads m_message when the prompt is called, so a test can set its answer after
        // Start. The number prompt works the same way.
        m_hooks.prompts.message = [this](const std::string&, const std::string&) {
            return m_message;
        };
        m_hooks.prompts.number = [this](const std::string&, long long) { return m_number; };
        // Comes last, so that the requests of the start itself do not show up in Exchanges.
        ClearWire();
    }
    // The transmitter takes configuration writes in setup mode only.
    void DeviceInSetupMode() {
        m_line.EditDevice(0, [this](kv::hartsim::SimDevice&) { m_level->SetModeLocally(0); });
    }
    std::optional<std::string> Run(const char* item) {
        return RunLevelConsoleItem(item, m_hooks);
    }
    // The requests with their sub-command and selector bytes, each frame once.
    std::vector<Exchange> Exchanges() {
        std::lock_guard guard(m_wireMutex);
        std::vector<Exchange> wire;
        for (std::size_t i = 0; i < m_frames.size(); ++i) {
            // Equal neighbouring frames are taken as the server's retries and counted once. Two
            // intended identical requests in a row would therefore also appear as one.
            if (i > 0 && kv::pallas::test::SameRequest(m_frames[i], m_frames[i - 1])) {
                continue;
            }
            // m_wire and m_frames run in parallel: the same index gives the command number and the
            // full frame.
            const int command = m_wire[i].first;
            const std::vector<std::uint8_t> data = kv::pallas::test::RequestData(m_frames[i]);
            // The length is tested first, so a request without data gives kNone and nothing is
            // read past its end.
            const int sub = HasSubCommand(command) && !data.empty() ? data[0] : kNone;
            const int selector = HasSelector(command, sub) && data.size() > 1 ? data[1] : kNone;
            wire.emplace_back(command, sub, selector);
        }
        return wire;
    }
    // The payload of the newest frame, or an empty vector when nothing was sent.
    std::vector<std::uint8_t> LastRequestData() {
        std::lock_guard guard(m_wireMutex);
        return m_frames.empty() ? std::vector<std::uint8_t>{}
                                : kv::pallas::test::RequestData(m_frames.back());
    }

    LevelConsoleHooks m_hooks;
    // The prompt's answer; while it is empty, the dialog returns nothing.
    std::optional<std::string> m_message;
    std::optional<long long> m_number;
};

class LevelConsoleWireTest : public LevelConsoleTest,
                             public ::testing::WithParamInterface<WireCase> {};

// An item that sends requests returns the console output itself. The separator has no requests and
// returns the prompt to select a command.
TEST_P(LevelConsoleWireTest, ItemSendsItsExchanges) {
    const WireCase& c = GetParam();
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(Start(c.options));
    const std::optional<std::string> text = Run(c.item);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(Exchanges(), c.wire);
    EXPECT_TRUE(m_notifier.Boxes().empty());
    if (c.wire.empty()) {
        EXPECT_EQ(*text, kSelectCommandText);
    } else {
        EXPECT_FALSE(text->empty());
        EXPECT_EQ(*text, ConsoleOutputText());
    }
}

INSTANTIATE_TEST_SUITE_P(Items, LevelConsoleWireTest, ::testing::ValuesIn(WireCases()),
                         CaseTestName<WireCase>);

TEST(LevelConsoleItemsTest, OptionsAndFirmwareRemoveTheirItems) {
    struct ItemsCase {
        ConsoleTwin twin;
        bool discreteOutputs;
        std::uint16_t firmware;
        std::size_t count;
        bool has142;
        bool has210;
    };
    // Each condition removes one item: without discrete outputs 142 goes, and with firmware 10103
    // instead of 10104 210 goes, so 39 becomes 38 and, with both, 37. The Controller's full list
    // has six more.
    const ItemsCase cases[] = {
        {ConsoleTwin::Monitor, true, 10104, 39, true, true},
        {ConsoleTwin::Monitor, false, 10104, 38, false, true},
        {ConsoleTwin::Monitor, true, 10103, 38, true, false},
        {ConsoleTwin::Monitor, false, 10103, 37, false, false},
        {ConsoleTwin::Controller, true, 10104, 45, true, true},
    };
    for (const ItemsCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " " << c.firmware);
        const std::vector<std::string> items =
            LevelConsoleItems(c.twin, c.discreteOutputs, c.firmware);
        EXPECT_EQ(items.size(), c.count);
        const auto has = [&items](const char* prefix) {
            return std::any_of(items.begin(), items.end(), [prefix](const std::string& item) {
                // rfind with position 0 can match at the start only, so this is a test for the
                // prefix.
                return item.rfind(prefix, 0) == 0;
            });
        };
        EXPECT_EQ(has("142"), c.has142);
        EXPECT_EQ(has("210"), c.has210);
        EXPECT_EQ(has("184"), c.twin == ConsoleTwin::Controller);
    }
    // The controller reads follow the separator after 170.
    const std::vector<std::string> controller =
        LevelConsoleItems(ConsoleTwin::Controller, true, 10104);
    const auto at = std::find(controller.begin(), controller.end(), "170 Read Configurations");
    // The offsets below start from this position, so a missing item must stop the test before they
    // are used.
    ASSERT_NE(at, controller.end());
    EXPECT_EQ(*(at + 2), "180 Read PC Configuration");
    EXPECT_EQ(*(at + 7), "---------");
    EXPECT_EQ(*(at + 8), "199 Read Coupling Value");
}

class LevelConsoleListTest : public LevelConsoleTest, public ::testing::WithParamInterface<bool> {};

// Goes through the connected device instead of passing the options in: 142 must follow the
// device's discrete output option, while 210 is listed with both settings.
TEST_P(LevelConsoleListTest, TheDeviceOptionsChooseTheList) {
    const bool options = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(options));
    const std::vector<std::string> items = ReadLevelConsoleItems(ConsoleTwin::Monitor);
    EXPECT_EQ(std::count(items.begin(), items.end(), "142 Read DO Switches"), options ? 1 : 0);
    EXPECT_EQ(std::count(items.begin(), items.end(), "210 Read Process Temperature"), 1);
}

INSTANTIATE_TEST_SUITE_P(Options, LevelConsoleListTest, ::testing::Bool());

// The user level is checked before the write protection: the second row fails both and still gets
// the text for the level. Only at level 9 does the protection message appear.
TEST_F(LevelConsoleTest, WriteChecksRefuseBeforeTheDialog) {
    ASSERT_NO_FATAL_FAILURE(Start());
    struct CheckCase {
        const char* item;
        int userLevel;
        std::uint8_t writeProtect;
        std::string box;
        const char* cancelled;
    };
    const CheckCase cases[] = {
        {"017 Write Message", 1, 0, std::string(kv::rc::ProgramText("sGen1")),
         "Cmd17 has been cancelled."},
        {"017 Write Message", 1, 1, std::string(kv::rc::ProgramText("sGen1")),
         "Cmd17 has been cancelled."},
        {"018 Write Tag & Descriptor", 9, 1, "Write protect mode", "Cmd18 has been cancelled."},
        {"019 Write Assembly Number", 9, 1, "Write protect mode", "Cmd19 has been cancelled."},
    };
    bool asked = false;
    // Replaces the prompt from Start to record whether a refused write opens its dialog anyway.
    m_hooks.prompts.message = [&asked](const std::string&, const std::string&) {
        asked = true;
        return std::optional<std::string>("X");
    };
    ConsoleOutputText() = "kept";
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.item);
        kv::appkit::Shell().launch.userLevel = c.userLevel;
        SetLevelByte("Write Protect Code", c.writeProtect);
        // The notifier keeps the boxes of earlier rows, so a row is judged by the increase of one
        // and by the last box.
        const std::size_t boxes = m_notifier.Boxes().size();
        EXPECT_EQ(Run(c.item), std::optional<std::string>(c.cancelled));
        ASSERT_EQ(m_notifier.Boxes().size(), boxes + 1);
        EXPECT_EQ(m_notifier.Boxes().back().text, c.box);
        EXPECT_NE(m_notifier.Boxes().back().type & MB_ICONERROR, 0U);
    }
    EXPECT_FALSE(asked);
    EXPECT_TRUE(Exchanges().empty());
    // The output text keeps its contents under the cancel text.
    EXPECT_EQ(ConsoleOutputText(), "kept");
}

// The message field has 32 characters of six bits, which is 24 bytes. A blank is 100000 in six
// bits, and four of them in a row are the three bytes 82 08 20, so eight groups fill the field.
TEST_F(LevelConsoleTest, AnEmptyMessageIsSentAsOneBlank) {
    ASSERT_NO_FATAL_FAILURE(Start());
    DeviceInSetupMode();
    m_message = std::string();
    const std::optional<std::string> text = Run("017 Write Message");
    // Fatal, because the payload below would otherwise be taken from a different request or from
    // none.
    ASSERT_EQ(Exchanges(), (std::vector<Exchange>{{17, kNone, kNone}}));
    // Packed ASCII of blanks: 0x82 0x08 0x20 for every four characters.
    std::vector<std::uint8_t> blanks;
    for (int i = 0; i < 8; ++i) {
        blanks.insert(blanks.end(), {0x82, 0x08, 0x20});
    }
    EXPECT_EQ(LastRequestData(), blanks);
    EXPECT_EQ(text, std::optional<std::string>(ConsoleOutputText()));
    EXPECT_EQ(ConsoleOutputText().rfind("Message=", 0), 0U);
}

TEST_F(LevelConsoleTest, TheMessageIsSentInUpperCase) {
    ASSERT_NO_FATAL_FAILURE(Start());
    DeviceInSetupMode();
    m_message = std::string("drum a");
    Run("017 Write Message");
    // Compares the first six characters only, since the field is longer than the text entered.
    EXPECT_EQ(kv::pallas::DeviceText("Message").substr(0, 6), "DRUM A");
}

TEST_F(LevelConsoleTest, TheAssemblyNumberRange) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // 16777216 is 2 to the power of 24, one more than three bytes can hold. The entry is refused
    // with a warning before anything is sent.
    m_number = 16777216;
    EXPECT_EQ(Run("019 Write Assembly Number"),
              std::optional<std::string>("Cmd19 has been cancelled."));
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes().back().text, kv::rc::ProgramText("sCP20"));
    EXPECT_NE(m_notifier.Boxes().back().type & MB_ICONWARNING, 0U);
    EXPECT_TRUE(Exchanges().empty());
    // The largest number that fits, sent as three bytes FF. Setup mode is needed from here on,
    // because the refused entry did not reach the device.
    m_number = 16777215;
    DeviceInSetupMode();
    Run("019 Write Assembly Number");
    EXPECT_EQ(Exchanges(), (std::vector<Exchange>{{19, kNone, kNone}}));
    EXPECT_EQ(LastRequestData(), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(ConsoleOutputText(), "Final Assembly Number=16777215\r\n\r\n");
}

TEST_F(LevelConsoleTest, TheAssemblyDialogStartsFromTheWholeNumber) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // 70000 does not fit in 16 bits; a dialog that cut it would start from 4464.
    kv::pallas::DeviceValue("AssyNumber")->Update("70000");
    long long shown = -1;
    m_hooks.prompts.number = [&shown](const std::string&, long long value) {
        shown = value;
        // No answer, so the test looks at the start value alone.
        return std::optional<long long>();
    };
    Run("019 Write Assembly Number");
    EXPECT_EQ(shown, 70000);
}

TEST_F(LevelConsoleTest, AFailedStepEndsTheSeriesWithALogLineAndNoBox) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // Text from an earlier command, which must be gone once the new series writes its first
    // answer.
    ConsoleOutputText() = "previous";
    kv::hartsim::Fault refused;
    refused.kind = kv::hartsim::FaultKind::ResponseCode;
    refused.responseCode = 2;
    // The server's retries of the third request meet the refusal too.
    std::vector<kv::hartsim::Fault> faults(2);
    faults.insert(faults.end(), 10, refused);
    m_line.ScriptFaults(0, faults);
    std::optional<std::string> text;
    const std::string log =
        CaptureLog([&] { text = Run("151 Read Specific Gravities"); }, kLogError);
    // Three of the seven requests: the refused one is the last, and its repeats count once.
    EXPECT_EQ(Exchanges(),
              (std::vector<Exchange>{{151, 0, kNone}, {151, 1, kNone}, {151, 10, kNone}}));

    EXPECT_TRUE(m_notifier.Boxes().empty());
    ASSERT_TRUE(text.has_value());
    // The answers received before the failure stay in the text, and the rest of the series is
    // missing from it.
    EXPECT_EQ(text->rfind("Level Cal SG=", 0), 0U);
    EXPECT_NE(text->find("Level Ser SG="), std::string::npos);
    EXPECT_EQ(text->find("SG Meter"), std::string::npos);
    EXPECT_NE(log.find("ERROR: Invalid Data Selection <"), std::string::npos) << log;
}

// Unlike the refused series step, a single command that fails on the line replaces the output with
// a failure line. The reason in that line matches the one in the log.
TEST_F(LevelConsoleTest, LineFaultsFailTheCommandQuietlyAndShowTheFailure) {
    ASSERT_NO_FATAL_FAILURE(Start());
    struct FaultCase {
        const char* name;
        kv::hartsim::FaultKind kind;
        const char* logged;
        const char* shown;
    };
    const FaultCase cases[] = {
        {"reply lost", kv::hartsim::FaultKind::NoReply, "ERROR: Timeout <",
         "Send cmd 2 failed: Timeout\r\n\r\n"},
        {"device busy", kv::hartsim::FaultKind::Busy, "ERROR: Device busy <",
         "Send cmd 2 failed: Device busy\r\n\r\n"},
        {"wrong address", kv::hartsim::FaultKind::WrongAddress, "ERROR: HART Frame Error <",
         "Send cmd 2 failed: HART Frame Error\r\n\r\n"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Planted so that a failure that left the old output standing would be noticed.
        ConsoleOutputText() = "previous";
        // Every try of the server's retries meets the fault.
        m_line.SetFaultRate(c.kind, 1.0);
        std::optional<std::string> text;
        const std::string log = CaptureLog([&] { text = Run("002 Read Current"); }, kLogError);
        // Switched off before the checks, so that the next row meets its own fault alone and the
        // last command finds a working line.
        m_line.SetFaultRate(c.kind, 0.0);
        // The failure, never the output of the command before (another page's text).
        EXPECT_EQ(text, std::optional<std::string>(c.shown));
        EXPECT_EQ(ConsoleOutputText(), c.shown);
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_TRUE(m_notifier.Boxes().empty());
    }
    // The line answers again.
    EXPECT_EQ(Run("002 Read Current")->rfind("Signal=", 0), 0U);
}

// The reset item hands over to the hook, here the real monitor model with a recording host, and
// the model asks for confirmation before it sends anything.
TEST_F(LevelConsoleTest, ResetAnsweredCancelSendsNothingAndEmptiesTheOutput) {
    ASSERT_NO_FATAL_FAILURE(Start());
    RecordingMonitorHost host;
    LevelMonitorModel model(host);
    m_hooks.reset = [&model] { model.OnReset(); };
    ConsoleOutputText() = "previous";
    // The answer has to be queued before the item runs, because the box is answered inside Run.
    m_notifier.QueueAnswer(IDCANCEL);
    // An empty text, not an empty optional: the item was handled and the output is to be cleared.
    EXPECT_EQ(Run("042 Reset"), std::optional<std::string>(""));
    EXPECT_TRUE(Exchanges().empty());
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes().front().text, kv::rc::ProgramText("sLev1"));
}

TEST_F(LevelConsoleTest, NothingSelectedChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ConsoleOutputText() = "previous";
    // No value at all means that there is nothing to show, so the caller can keep the present
    // output, unlike after a cancelled reset.
    EXPECT_FALSE(Run("").has_value());
    EXPECT_EQ(ConsoleOutputText(), "previous");
    EXPECT_TRUE(Exchanges().empty());
}

}  // namespace kv::level38900::test
