// Orlent JVP2's HART console through the real HART I/O server on a pseudo-terminal to the
// simulated positioner: each line's frames on the wire and its reply text, the refusals that
// send nothing, the tag search that leaves the device's tag bound, and the line's faults.
#include "console/Jvp2Console.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Jvp2Model.h"
#include "PallasWire.h"
#include "StartupTestSupport.h"
#include "helpers/Jvp2Bound.h"
#include "helpers/Jvp2CommandData.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/hartsim/FrameLog.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/rc/ProgramTexts.h"
#include "startup/Jvp2Globals.h"
#include "startup/Jvp2Startup.h"

namespace kv::jvp2::jvp2_console_test {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;

// Works only while the program texts are loaded, so it is called from test bodies and from
// functions run by them, not from the static case tables.
std::string Rc(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

// Takes exactly `width` bytes and looks for no terminator, so the blanks that fill a HART text
// field stay in the result. The width must not exceed the bound field's size: 8 for Tag, 32 for
// Message.
std::string BoundField(std::string_view name, std::size_t width) {
    return std::string(reinterpret_cast<const char*>(BoundBytes(name)), width);
}

// A test first sets its callbacks in m_hooks, calls StartLine to put the simulated devices on the
// line, then runs its checks inside WithConsole, which connects through the server. WithConsole
// needs the line already served.
class Jvp2ConsoleTest
    : public kv::appkit::test::StartupLineTest<kv::appkit::test::SheetStartup<Jvp2Startup>> {
protected:
    Jvp2ConsoleTest() {
        std::string error;
        // EXPECT and not ASSERT: GoogleTest's fatal assertions return from the function and cannot
        // be used in a constructor.
        EXPECT_TRUE(kv::rc::LoadProgramTexts("jvp2", error)) << error;
    }
    ~Jvp2ConsoleTest() override {
        // The line stops while the fixture is still whole. The log sink captures `this` and
        // appends to m_frames under m_wireMutex, and both are destroyed before the base class's
        // own members.
        StopLine();
        kv::rc::SetProgramTexts(nullptr);
    }

    // The JVP2 at polling address 0 and `others` on the same line.
    void StartLine(kv::hartsim::Jvp2Options options = {},
                   const std::vector<kv::hartsim::DeviceState>& others = {}) {
        // Kept because WithConsole needs the option byte again when the firmware cannot be asked
        // for it.
        m_options = options;
        m_line.AddDevice(kv::hartsim::Jvp2DeviceState(options, 0));
        m_model = kv::hartsim::Jvp2Model::Install(m_line, 0, options);
        for (const kv::hartsim::DeviceState& other : others) {
            m_line.AddDevice(other);
        }
        // Only frames received by a device are kept, so m_frames holds requests and no replies,
        // which is what DecodeRequest and RequestData expect. The sink takes the mutex because the
        // test body reads the same list.
        m_line.SetLogSink([this](const kv::hartsim::FrameLogEntry& entry) {
            if (entry.direction == kv::hartsim::Direction::Received) {
                const std::lock_guard guard(m_wireMutex);
                m_frames.push_back(entry.bytes);
            }
        });
        // Serving begins last, once the devices, the model and the log sink are in place.
        ServeLine();
    }

    // The program starts; the device is connected and identified as the Monitor does it (identity,
    // the device's own table, options, tag), then `body` runs with the wire cleared.
    void WithConsole(const std::function<void()>& body) {
        // The lambda takes the sheet's place and is called during m_startup.Run below. A failed
        // ASSERT in it returns from the lambda alone: `body` is then skipped, the failure is
        // recorded, and Run still finishes and has its exit code checked.
        m_startup.sheet = [&] {
            const KvComPtr<IKVHartIO> server = kv::devframework::ProcessHartIO();
            ASSERT_TRUE(server);
            std::int16_t error = 0;
            std::int16_t status = 0;
            ASSERT_EQ(server->Connect(&error, &status), S_OK);
            ASSERT_EQ(error, 0);
            CmdCtrlBlock block(1, 0);
            ASSERT_EQ(server->HartCmd(0, &block), S_OK);
            ASSERT_EQ(block.m_Status, 1);
            PostProcessCommandData(0);
            Jvp2Globals& g = Jvp2();
            const auto tx = Bound<std::uint8_t>("TXRev");
            const auto sw = Bound<std::uint8_t>("SWRev");
            // Packs three revisions into one decimal number: hardware 1, transmitter 2, software 4
            // give 1 * 10000 + 2 * 100 + 4 = 10204. The order of the numbers follows the order of
            // the releases only while the transmitter and software revisions stay below 100. The
            // result must also fit 16 bits, so at most 65535.
            g.firmwareNumber =
                static_cast<std::uint16_t>(g.hwRevisionNumber * 10000 + tx * 100 + sw);
            // The device type is set before the parameters are bound, and the tag is read only
            // after that. The tests depend on this read: the Tag field it fills is the one they
            // compare with after a search and expect as the preset of the Write Tag dialog.
            ASSERT_EQ(server->SetDeviceType(kDeviceCode, g.hwRevisionNumber, tx, sw), S_OK);
            BindDeviceParameters(*server);
            ASSERT_EQ(server->HartCmd(13, &block), S_OK);
            ASSERT_EQ(block.m_Status, 1);
            // Both branches leave OptionConfig bound. That lets the AllVariables10200 case have
            // the pressure bit set on old firmware, so that the missing pressure line is due to
            // the firmware number and not to an absent option.
            if (g.firmwareNumber >= kFirmwareWithPressure) {
                ASSERT_EQ(server->HartCmd(200, &block), S_OK);
                ASSERT_EQ(block.m_Status, 1);
            } else {
                // The firmware has no 200: the options as the device was built.
                SetBound("OptionConfig", m_options.optionConfig);
            }
            // Drops the frames of the connection above (0, 13 and perhaps 200), so that Commands()
            // reports just what the console line sent.
            ClearWire();
            body();
        };
        EXPECT_EQ(m_startup.Run(std::vector<std::string>{"orlent-jvp2", "-p000701200P"}), 0);
    }

    // The commands the device saw, a retry counted once.
    std::vector<int> Commands() {
        // Each frame is compared with the one directly before it, so a request sent four times in
        // a row gives one entry. Two deliberate, identical requests in succession merge in the
        // same way; a test that must tell them apart has to call ClearWire between them.
        const std::lock_guard guard(m_wireMutex);
        std::vector<int> commands;
        for (std::size_t i = 0; i < m_frames.size(); ++i) {
            if (i == 0 || !kv::pallas::test::SameRequest(m_frames[i], m_frames[i - 1])) {
                commands.push_back(kv::pallas::test::DecodeRequest(m_frames[i]).command);
            }
        }
        return commands;
    }
    // The data bytes of the last request.
    std::vector<std::uint8_t> LastRequestData() {
        const std::lock_guard guard(m_wireMutex);
        // Empty when nothing was sent, and also for a request without data bytes, so a caller
        // checks for emptiness before it indexes.
        return m_frames.empty() ? std::vector<std::uint8_t>()
                                : kv::pallas::test::RequestData(m_frames.back());
    }
    void ClearWire() {
        const std::lock_guard guard(m_wireMutex);
        m_frames.clear();
    }

    kv::hartsim::Jvp2Options m_options;
    std::shared_ptr<kv::hartsim::Jvp2Model> m_model;
    // Passed to each console line in place of real dialogs. A test fills in just the callbacks
    // that its line needs.
    kv::appkit::TableConsoleHooks m_hooks;
    std::mutex m_wireMutex;  // guards m_frames
    std::vector<std::vector<std::uint8_t>> m_frames;
};

struct LineCase {
    const char* name;
    const char* line;
    // Hardware, transmitter and software revision, in that order: {1, 2, 4} is firmware 10204.
    std::array<std::uint8_t, 3> firmware;
    std::uint8_t optionConfig;
    std::array<std::uint8_t, 4> optionConfigEx;
    // The expected commands in order of sending, with retries merged. Empty means that the line
    // must send nothing.
    std::vector<int> wire;
    // Three outcomes differ here: a text must match in full, "" is a line that ran without output
    // (ClearStatus), and nullopt with no prefixes is a line that yields no result at all
    // (Separator). With prefixes given, this field is not looked at.
    std::optional<std::string> text;  // the whole output
    // Else the output's lines start so (the position moves while the line runs).
    std::vector<std::string> linePrefixes = {};
};

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each "\r\n" ends a line, so "a\r\n" gives one line and no empty one after it, while "a\r\nb"
    // gives two, the unterminated rest included. Empty text gives no lines.
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        start = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
}

const LineCase kLineCases[] = {
    {"Identity",
     "000 Read Identifier",
     {1, 2, 4},
     0x01,
     {},
     {0},
     "Manufacturer ID = 101\r\nDevice Type = 201\r\nPreambles = 5\r\nCommand Revision = 5\r\n"
     "Hardware Revision = 1\r\nTransmitter Revision = 2\r\nSoftware Revision = 4\r\n"
     "Flags = 0\r\nDevice ID = 51457\r\n"},
    // Before firmware 10201 no pressure line, whatever the option says.
    {"AllVariables10200",
     "003 Read All Variables",
     {1, 2, 0},
     0x01,
     {},
     {3},
     std::nullopt,
     {"Signal = 12.00 mA", "Variable 1 = "}},
    {"AllVariablesNoSensor",
     "003 Read All Variables",
     {1, 2, 4},
     0x00,
     {},
     {3},
     std::nullopt,
     {"Signal = 12.00 mA", "Variable 1 = "}},
    {"AllVariablesWithPressure",
     "003 Read All Variables",
     {1, 2, 4},
     0x01,
     {},
     {3},
     std::nullopt,
     {"Signal = 12.00 mA", "Variable 1 = ", "Variable 2 = "}},
    {"Message",
     "012 Read Message",
     {1, 2, 4},
     0x01,
     {},
     {12},
     "Message = JVP2 SIMULATED                  \r\n"},
    {"Checksum10203", "1093 Read Firmware Checksum", {1, 2, 3}, 0x01, {}, {}, "Not Supported"},
    {"Checksum10204",
     "1093 Read Firmware Checksum",
     {1, 2, 4},
     0x01,
     {},
     {128},
     "Checksum = 23100"},
    {"OptionsEx",
     "200 Read Option Configuration",
     {1, 2, 4},
     0x09,
     {0x01, 0x21, 0, 0},
     {202, 200},
     "Pressure Sensor\r\nOutput Switch\r\nRemote Pos Sensor\r\nIP Type = Standard\r\n"
     "Relay Type = Standard\r\n"},
    {"OptionsExUnknown",
     "200 Read Option Configuration",
     {1, 2, 4},
     0x00,
     {0, 0xFF, 0, 0},
     {202, 200},
     "No Options\r\n"},
    {"OptionsBefore10204",
     "200 Read Option Configuration",
     {1, 2, 1},
     0x41,
     {0x01, 0x21, 0, 0},
     {200},
     "Pressure Sensor\r\nJVP II-1 Model\r\n"},
    {"NoDiagnosticsData",
     "139 Read Continuous Diagnostic Data",
     {1, 2, 4},
     0x81,
     {},
     {},
     "Not Supported"},
    {"NoStandardDiagnostics",
     "191 Read Standard Diagnostic Data",
     {1, 2, 4},
     0x80,
     {},
     {},
     "Not Supported"},
    {"StatusClear", "136 Read Status", {1, 2, 4}, 0x01, {}, {136}, "No Current Faults\r\n"},
    {"Calibration",
     "213 Read Calibration Data",
     {1, 2, 4},
     0x01,
     {},
     {213},
     "Low Signal = 4.00 mA\r\nHigh Signal = 20.00 mA\r\n"},
    {"ClearStatus", "138 Clear Status", {1, 2, 4}, 0x01, {}, {138}, ""},
    {"Separator", "--------", {1, 2, 4}, 0x01, {}, {}, std::nullopt},
};

class ConsoleLineTest : public Jvp2ConsoleTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ConsoleLineTest, TheLineSendsItsFramesAndShowsTheReply) {
    const LineCase& c = GetParam();
    kv::hartsim::Jvp2Options options;
    options.firmware = c.firmware;
    options.optionConfig = c.optionConfig;
    options.optionConfigEx = c.optionConfigEx;
    StartLine(options);
    WithConsole([&] {
        // The line's title selects the command just as a click in the console's list would; the
        // call returns after the exchange is over, so the wire can be checked right after it.
        const std::optional<std::string> text = RunJvp2ConsoleLine(c.line, m_hooks);
        if (c.linePrefixes.empty()) {
            EXPECT_EQ(text, c.text);
        } else {
            ASSERT_TRUE(text.has_value());
            const std::vector<std::string> lines = SplitLines(*text);
            // The number of lines must match as well as their starts. This is what catches a
            // pressure line ("Variable 2") that appears where the firmware or the option forbids
            // it.
            ASSERT_EQ(lines.size(), c.linePrefixes.size()) << *text;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                // rfind with position 0 can match only at the start of the string, so a result of
                // 0 means "starts with".
                EXPECT_EQ(lines[i].rfind(c.linePrefixes[i], 0), 0U) << *text;
            }
        }
        EXPECT_EQ(Commands(), c.wire);
        // Holds for the "Not Supported" lines too: they answer in the output text and not with a
        // message box.
        EXPECT_TRUE(m_notifier.Boxes().empty());
    });
}

INSTANTIATE_TEST_SUITE_P(Lines, ConsoleLineTest, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Jvp2ConsoleTest, TheChecksumLineReadsBlockParameter93) {
    StartLine();
    WithConsole([&] {
        // The reply text is checked first, with ASSERT, because LastRequestData means something
        // only if the line has sent its request.
        ASSERT_EQ(RunJvp2ConsoleLine("1093 Read Firmware Checksum", m_hooks), "Checksum = 23100");
        // Command 128's request: the parameter number, then the byte count.
        const std::vector<std::uint8_t> data = LastRequestData();
        ASSERT_FALSE(data.empty());
        EXPECT_EQ(data[0], 93);
    });
}

TEST_F(Jvp2ConsoleTest, AWrittenMessageIsUpperCasedAndBlankFilled) {
    StartLine();
    std::vector<std::string> prompts;
    // The prompts are collected to show that the text is asked for once, with the program's own
    // wording.
    m_hooks.inputText = [&prompts](const std::string& prompt) -> std::optional<std::string> {
        prompts.push_back(prompt);
        return std::string("abc");
    };
    int refreshes = 0;
    m_hooks.refreshPages = [&refreshes] { ++refreshes; };
    WithConsole([&] {
        // A successful write gives an empty text, unlike a refused one, which gives nullopt.
        EXPECT_EQ(RunJvp2ConsoleLine("017 Write Message", m_hooks), "");
        EXPECT_EQ(Commands(), std::vector<int>{17});
        // Three letters and 29 blanks fill the 32 characters of a HART message, so no remains of
        // the earlier "JVP2 SIMULATED" text survive behind the new one.
        EXPECT_EQ(BoundField("Message", 32), "ABC" + std::string(29, ' '));
        EXPECT_EQ(prompts, std::vector<std::string>{Rc("sHC6a")});
        EXPECT_EQ(refreshes, 1);
        // The device took it.
        EXPECT_EQ(RunJvp2ConsoleLine("012 Read Message", m_hooks),
                  "Message = ABC" + std::string(29, ' ') + "\r\n");
    });
}

TEST_F(Jvp2ConsoleTest, TheAssemblyNumberMustFit24Bits) {
    StartLine();
    // 16777216 is 2^24, the first number that no longer fits three bytes; 16777215 below is the
    // largest that does. The hook captures `typed` by reference, so each later assignment changes
    // what the next dialog returns.
    std::int32_t typed = 16777216;
    m_hooks.inputInteger = [&typed](const std::string&) -> std::optional<std::int32_t> {
        return typed;
    };
    WithConsole([&] {
        EXPECT_EQ(RunJvp2ConsoleLine("019 Write Final Assembly", m_hooks), std::nullopt);
        EXPECT_TRUE(Commands().empty());
        // Checked before the next attempt, while the list can hold only the box of this refusal.
        EXPECT_EQ(kv::appkit::test::ShownBoxTexts(m_notifier),
                  std::vector<std::string>{Rc("sCF3_19")});
        typed = -1;
        // A negative number needs its own check: it is below the upper limit, yet its low 24 bits
        // would be a different, valid-looking number (-1 would become 16777215).
        EXPECT_EQ(RunJvp2ConsoleLine("019 Write Final Assembly", m_hooks), std::nullopt);
        EXPECT_TRUE(Commands().empty());
        typed = 16777215;
        EXPECT_EQ(RunJvp2ConsoleLine("019 Write Final Assembly", m_hooks), "");
        EXPECT_EQ(Commands(), std::vector<int>{19});
        // Reading the largest number back shows that all three bytes reached the device and that
        // the value is not taken as signed.
        EXPECT_EQ(RunJvp2ConsoleLine("016 Read Assembly Number", m_hooks),
                  "Final Assembly Number = 16777215\r\n");
    });
}

TEST_F(Jvp2ConsoleTest, WritesBelowLevel2AreRefusedWithoutADialog) {
    StartLine();
    // All three hooks count and return usable input, so a write that was not refused would go
    // through to the wire and fail the checks on both the count and the commands.
    int dialogs = 0;
    m_hooks.inputText = [&dialogs](const std::string&) -> std::optional<std::string> {
        ++dialogs;
        return std::string("X");
    };
    m_hooks.inputInteger = [&dialogs](const std::string&) -> std::optional<std::int32_t> {
        ++dialogs;
        return 1;
    };
    m_hooks.inputTagData = [&dialogs](const kv::appkit::ConsoleTagData& preset) {
        ++dialogs;
        return std::optional<kv::appkit::ConsoleTagData>(preset);
    };
    WithConsole([&] {
        // Set inside the body, since the startup has already run by then and can no longer replace
        // the level.
        Jvp2().launch.userLevel = 1;
        for (const char* line :
             {"017 Write Message", "018 Write Tag & Descriptor", "019 Write Final Assembly"}) {
            SCOPED_TRACE(line);
            EXPECT_EQ(RunJvp2ConsoleLine(line, m_hooks), std::nullopt);
        }
        // The count is taken before the reads below, because the tag search opens a dialog of its
        // own.
        EXPECT_EQ(dialogs, 0);
        EXPECT_TRUE(Commands().empty());
        EXPECT_EQ(kv::appkit::test::ShownBoxTexts(m_notifier),
                  std::vector<std::string>(3, Rc("sGen1")));
        // Reads stay open at level 1; the tag search is no write.
        EXPECT_TRUE(RunJvp2ConsoleLine("013 Read Tag & Descriptor", m_hooks).has_value());
        EXPECT_TRUE(RunJvp2ConsoleLine("011 Read ID from Tag", m_hooks).has_value());
        // The one dialog is the search's prompt for a tag; Read Tag & Descriptor asks for nothing.
        EXPECT_EQ(dialogs, 1);
    });
}

TEST_F(Jvp2ConsoleTest, TagDataIsWrittenUpperCasedWithItsDate) {
    StartLine();
    // Stays empty unless the dialog is opened, so has_value() below also proves that the line
    // asked for its data.
    std::optional<kv::appkit::ConsoleTagData> preset;
    m_hooks.inputTagData = [&preset](const kv::appkit::ConsoleTagData& shown) {
        preset = shown;
        return std::optional<kv::appkit::ConsoleTagData>(
            kv::appkit::ConsoleTagData{"fv-101", "feed valve", 7, 3, 114});
    };
    WithConsole([&] {
        EXPECT_EQ(RunJvp2ConsoleLine("018 Write Tag & Descriptor", m_hooks), "");
        ASSERT_TRUE(preset.has_value());
        // Only the first four characters are compared because the bound tag may carry blanks up to
        // its width of 8.
        EXPECT_EQ(preset->tag.substr(0, 4), "JVP2") << "the dialog opens with the bound tag";
        EXPECT_EQ(Commands(), std::vector<int>{18});
        const std::optional<std::string> text =
            RunJvp2ConsoleLine("013 Read Tag & Descriptor", m_hooks);
        ASSERT_TRUE(text.has_value());
        // Both fields come back filled with blanks: FV-101 to 8 characters, FEED VALVE to 16. The
        // comparison stops at "Date = ", and the date is checked through its bytes instead.
        EXPECT_EQ(text->rfind("Tag = FV-101  \r\nDescriptor = FEED VALVE      \r\nDate = ", 0), 0U)
            << *text;
        EXPECT_EQ(BoundBytes("Date")[0], 7);
        // A HART date holds its year as an offset from 1900, so 114 is 2014.
        EXPECT_EQ(BoundBytes("Date")[2], 114);
    });
}

// The tag search: the typed tag goes out upper-cased; the bound tag is the device's afterwards
// whether a device answered or not, so a later Write Tag cannot rename the device. Only a line
// that stays silent means that no device has the tag; a reply the server cannot take is a
// failure.
enum class Search { Identity, NoDevice, Failed };

struct TagCase {
    const char* name;
    const char* typed;
    // Played on the device's replies in order, one for each request frame it gets; an empty list
    // is a quiet line.
    std::vector<Fault> faults;
    Search outcome;
};

std::vector<Fault> Four(FaultKind kind) {
    // Four in a row outlast the server's tries for one request, whereas a single fault is made
    // good by a retry.
    return std::vector<Fault>(4, Fault{kind});
}

// AnotherTag and TheLineVanishes must end alike: in both no reply arrives, and the console cannot
// tell an unknown tag from a dead line. With ChecksumErrors and WrongCommands something does
// answer, so "no device" would be a false statement and the line says "Failed".
const TagCase kTagCases[] = {
    {"OwnTag", "jvp2", {}, Search::Identity},
    {"OwnTagAfterABusyReply", "jvp2", {{FaultKind::Busy}}, Search::Identity},
    {"OwnTagAfterALostReply", "jvp2", {{FaultKind::NoReply}}, Search::Identity},
    {"OwnTagAfterAStrayReply", "jvp2", {{FaultKind::WrongAddress}}, Search::Identity},
    {"AnotherTag", "fv-303", {}, Search::NoDevice},
    {"TheLineVanishes", "jvp2", Four(FaultKind::NoReply), Search::NoDevice},
    {"ChecksumErrors", "jvp2", Four(FaultKind::BadChecksum), Search::Failed},
    {"WrongCommands", "jvp2", Four(FaultKind::WrongCommand), Search::Failed},
};

class ConsoleTagTest : public Jvp2ConsoleTest, public ::testing::WithParamInterface<TagCase> {};

TEST_P(ConsoleTagTest, TheSearchLeavesTheDevicesTagBound) {
    const TagCase& c = GetParam();
    StartLine();
    m_hooks.inputText = [&c](const std::string&) { return std::optional<std::string>(c.typed); };
    std::optional<kv::appkit::ConsoleTagData> preset;
    m_hooks.inputTagData = [&preset](const kv::appkit::ConsoleTagData& shown) {
        preset = shown;
        return std::optional<kv::appkit::ConsoleTagData>(shown);
    };
    WithConsole([&] {
        // Copied before the search, which puts the typed tag in the bound field for sending. With
        // "fv-303" typed, a field left as it was sent would differ from this copy.
        const std::string deviceTag = BoundField("Tag", 8);
        if (!c.faults.empty()) {
            // The faults are scripted only now, after the connection's own commands; earlier they
            // would be used up by those and the search would meet a quiet line.
            m_line.ScriptFaults(0, c.faults);
        }
        const std::optional<std::string> text = RunJvp2ConsoleLine("011 Read ID from Tag", m_hooks);
        ASSERT_TRUE(text.has_value());
        switch (c.outcome) {
            case Search::Identity:
                EXPECT_EQ(text->rfind("Manufacturer ID = 101\r\nDevice Type = 201\r\n", 0), 0U)
                    << *text;
                break;
            case Search::NoDevice:
                EXPECT_EQ(*text, Rc("sHC500"));
                break;
            case Search::Failed:
                EXPECT_EQ(*text, "Failed");
                break;
        }
        // One entry even in the cases with faults, where the request went out more than once.
        EXPECT_EQ(Commands(), std::vector<int>{11});
        EXPECT_TRUE(m_notifier.Boxes().empty()) << "a search shows no failure box";
        EXPECT_EQ(BoundField("Tag", 8), deviceTag);
        // Write Tag with the dialog's preset sends the device's own tag.
        EXPECT_EQ(RunJvp2ConsoleLine("018 Write Tag & Descriptor", m_hooks), "");
        ASSERT_TRUE(preset.has_value());
        EXPECT_EQ(preset->tag.substr(0, 8), deviceTag);
    });
}

INSTANTIATE_TEST_SUITE_P(Searches, ConsoleTagTest, ::testing::ValuesIn(kTagCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The bound identity as Read ID by Tag's reply fills it.
std::vector<std::uint8_t> IdentityBytes() {
    std::vector<std::uint8_t> bytes;
    // Eight fields of one byte and DeviceID with four give 12 bytes. The order does not matter as
    // long as both snapshots use the same one.
    for (const char* name : {"MfgID", "DeviceType", "Preambles", "CmdRev", "TXRev", "SWRev",
                             "HWRev", "Flags", "DeviceID"}) {
        const std::uint8_t* b = BoundBytes(name);
        bytes.insert(bytes.end(), b, b + (std::string_view(name) == "DeviceID" ? 4 : 1));
    }
    return bytes;
}

// On a multidrop line the search finds another positioner: the reply's text shows that device,
// and the program keeps the connected device's identity (titles, data files, firmware rules).
TEST_F(Jvp2ConsoleTest, ASearchOnAMultidropLineKeepsTheConnectedIdentity) {
    // The second positioner differs from the connected one in its tag, ID and three revisions, so
    // the text shows which of the two answered and any value copied into the bound identity would
    // be noticed.
    kv::hartsim::DeviceState other = kv::hartsim::Jvp2DeviceState({}, 1);
    other.tag = "FV-202";
    other.deviceId = 0x0A0B0C;
    other.hardwareRevision = 2;
    other.deviceRevision = 3;
    other.softwareRevision = 5;
    StartLine({}, {other});
    m_hooks.inputText = [](const std::string&) { return std::optional<std::string>("fv-202"); };
    WithConsole([&] {
        // `g` refers to the live globals and shows later changes, so the values to compare with
        // are copied out before the search.
        const Jvp2Globals& g = Jvp2();
        const std::vector<std::uint8_t> identity = IdentityBytes();
        const std::uint8_t hwRevision = g.hwRevisionNumber;
        const std::string tag = BoundField("Tag", 8);
        // The search goes to every device on the line.
        ASSERT_EQ(kv::devframework::ProcessHartIO()->SetBroadcastCmd(1), S_OK);

        const std::optional<std::string> text = RunJvp2ConsoleLine("011 Read ID from Tag", m_hooks);
        ASSERT_TRUE(text.has_value());
        EXPECT_NE(text->find("Hardware Revision = 2\r\nTransmitter Revision = 3\r\n"
                             "Software Revision = 5\r\n"),
                  std::string::npos)
            << *text;
        // The ID is shown in decimal: 0x0A0B0C appears as 658188.
        EXPECT_NE(text->find("Device ID = " + std::to_string(0x0A0B0C)), std::string::npos)
            << *text;

        EXPECT_EQ(IdentityBytes(), identity);
        EXPECT_EQ(g.hwRevisionNumber, hwRevision);
        EXPECT_EQ(BoundField("Tag", 8), tag);
        // 0x00C901 is 51457, the connected device's ID as the Identity case prints it.
        EXPECT_EQ(g.boundValues.DeviceID, 0x00C901U);
    });
}

// A read on a noisy line: the server's tries ride out one fault; a line that stays silent ends
// the line as a failure and leaves the output's text to say so.
struct NoiseCase {
    const char* name;
    std::vector<Fault> faults;
    // false means that the faults outlast the server's tries.
    bool answered;
};

const NoiseCase kNoiseCases[] = {
    {"Busy", {{FaultKind::Busy}}, true},
    {"LostReply", {{FaultKind::NoReply}}, true},
    {"WrongAddress", {{FaultKind::WrongAddress}}, true},
    {"LineVanishes",
     {{FaultKind::NoReply}, {FaultKind::NoReply}, {FaultKind::NoReply}, {FaultKind::NoReply}},
     false},
};

class ConsoleNoiseTest : public Jvp2ConsoleTest, public ::testing::WithParamInterface<NoiseCase> {};

TEST_P(ConsoleNoiseTest, AReadRidesOutTheLineOrSaysItFailed) {
    const NoiseCase& c = GetParam();
    StartLine();
    WithConsole([&] {
        // Scripted inside the body so that the faults hit command 213 and not the connection
        // before it.
        m_line.ScriptFaults(0, c.faults);
        const std::optional<std::string> text =
            RunJvp2ConsoleLine("213 Read Calibration Data", m_hooks);
        // One branch is a std::string so that both branches share a type and the comparison is by
        // content.
        EXPECT_EQ(text, c.answered ? "Low Signal = 4.00 mA\r\nHigh Signal = 20.00 mA\r\n"
                                   : std::string("Failed"));
        EXPECT_EQ(Commands(), std::vector<int>{213});
    });
}

INSTANTIATE_TEST_SUITE_P(Faults, ConsoleNoiseTest, ::testing::ValuesIn(kNoiseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// true: the port itself goes (a modem pulled out); false: nothing answers on a port that stays.
class ConsoleLostLineTest : public Jvp2ConsoleTest, public ::testing::WithParamInterface<bool> {};

// On a lost line a read says that it failed, not the bound values of the last answer; once the
// device answers again on the same port the same line shows its reply.
TEST_P(ConsoleLostLineTest, AReadOnALostLineSaysItFailedUntilTheDeviceIsBack) {
    const LineLossKind loss = GetParam() ? LineLossKind::Pulled : LineLossKind::Silent;
    const std::string answered = "Low Signal = 4.00 mA\r\nHigh Signal = 20.00 mA\r\n";
    StartLine();
    WithConsole([&] {
        // The first read leaves good values bound. Without it, the failed read below could not
        // show that old values are kept out of the output.
        EXPECT_EQ(RunJvp2ConsoleLine("213 Read Calibration Data", m_hooks), answered);
        LoseLine(loss);
        EXPECT_EQ(RunJvp2ConsoleLine("213 Read Calibration Data", m_hooks),
                  std::string("Failed"));
        // A fatal failure inside RestoreLine ends just that function; the macro turns it into a
        // return from here, so the last read is not tried on a line that is still down.
        ASSERT_NO_FATAL_FAILURE(RestoreLine(loss));
        EXPECT_EQ(RunJvp2ConsoleLine("213 Read Calibration Data", m_hooks), answered);
    });
}

INSTANTIATE_TEST_SUITE_P(Losses, ConsoleLostLineTest, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "PulledOut" : "Silent");
                         });

TEST_F(Jvp2ConsoleTest, AnUnansweredExtendedOptionReadEndsTheLine) {
    StartLine();
    WithConsole([&] {
        m_line.ScriptFaults(0, {{FaultKind::NoReply},
                                {FaultKind::NoReply},
                                {FaultKind::NoReply},
                                {FaultKind::NoReply}});
        EXPECT_EQ(RunJvp2ConsoleLine("200 Read Option Configuration", m_hooks), "Failed");
        // At this firmware the line reads 202 before 200. When 202 fails it stops there: 200 is
        // not sent, and no option list is shown from half the data.
        EXPECT_EQ(Commands(), std::vector<int>{202});
    });
}

TEST_F(Jvp2ConsoleTest, ActiveFaultsAreListedByTheirBits) {
    kv::hartsim::Jvp2Options options;
    // Three bits are set: bits 0 and 4 of the first byte and bit 6 of the fourth. All three appear
    // as current faults, but after sHC299, which opens the history part, just two follow: bit 6 of
    // the fourth byte is not shown as history.
    options.faults = {0x11, 0x00, 0x00, 0x40};
    StartLine(options);
    WithConsole([&] {
        // The histories start equal to the faults.
        EXPECT_EQ(RunJvp2ConsoleLine("136 Read Status", m_hooks),
                  Rc("sHC280") + Rc("sHC19") + "I-Control Off \r\n" + Rc("sHC299") + Rc("sHC280") +
                      Rc("sHC19"));
    });
}

// The reply texts as functions of the bound values, without a device.
struct ReplyCase {
    const char* name;
    int command;
    // Runs on freshly reset values and sets only what the case is about. The rest keeps its reset
    // value, which is why SwitchPastTheTables expects "Switch 1 Value = 0.00 %" without binding
    // one.
    std::function<void()> bind;
    // A function: the library's texts are loaded when the test runs.
    std::function<std::string()> text;
};

std::string Texts(std::initializer_list<const char*> symbols) {
    std::string text;
    for (const char* symbol : symbols) {
        text += Rc(symbol);
    }
    return text;
}

std::function<std::string()> Literal(std::string text) {
    // The text is captured by value because the returned function is kept in the case table and
    // outlives the argument.
    return [text] { return text; };
}

// Beyond ordinary replies these cases cover the edges of the formatting. A checksum of 0xFFFE must
// read 65534 and not -2, and a code without a name is shown as its number.
const ReplyCase kReplyCases[] = {
    {"HistoryOnly", 136, [] { SetBound<std::uint8_t>("FaultHistory2", 0x01); },
     [] {
         return Texts({"sHC18", "sHC299", "sHC284"});
     }},
    {"FourthHistoryKeepsBits0To4", 136,
     [] {
         SetBound<std::uint8_t>("FaultCode3", 0x04);
         // 0xF0 sets bits 4 to 7, yet a single text follows sHC299.
         SetBound<std::uint8_t>("FaultHistory4", 0xF0);
     },
     [] {
         return Texts({"sHC26", "sHC299", "sHC298"});
     }},
    {"ErrorTimeOff", 212,
     [] {
         SetBound("PositionErrorBand", 5.0F);
         SetBound("NearPosition", 1.5F);
         // A negative time means that the check is off and is shown as -1.00, whatever the
         // negative value: -0.04 is not printed as it stands. A positive time such as 12.5 passes
         // through unchanged.
         Jvp2().positionTime1Sec = -0.04F;
         Jvp2().positionTime2Sec = 12.5F;
     },
     Literal("Position Error Band = 5.00 %\r\nPosition Error Time 1 = -1.00 s\r\n"
             "Position Error Time 2 = 12.50 s\r\nNear Closed = 1.50 %\r\n")},
    {"SwitchNormallyOpenClosedNow", 137,
     [] {
         // Bit 3 is the output switch option. The NoSwitch case leaves it clear and gets the text
         // sHC312a in place of the switch's lines.
         SetBound<std::uint8_t>("OptionConfig", 0x08);
         // The byte holds two things: bit 7 makes the switch normally open, and the lower bits are
         // the function number. 0x85 is therefore function 5, normally open, while 0x0C in the
         // next case is function 12, normally closed.
         SetBound<std::uint8_t>("Switch1Type", 0x85);
         SetBound("Switch1Value", 12.5F);
         SetBound<std::uint8_t>("Switch1", 1);
     },
     Literal("Switch 1 Function = Low Position Limit\r\nSwitch 1 Normally Open\r\n"
             "Switch 1 Value = 12.50 %\r\nSwitch 1 is Closed\r\n")},
    // A function or state past the tables shows its number.
    {"SwitchPastTheTables", 137,
     [] {
         SetBound<std::uint8_t>("OptionConfig", 0x08);
         SetBound<std::uint8_t>("Switch1Type", 0x0C);
         SetBound<std::uint8_t>("Switch1", 3);
     },
     Literal("Switch 1 Function = 12\r\nSwitch 1 Normally Closed\r\n"
             "Switch 1 Value = 0.00 %\r\nSwitch 1 is 3\r\n")},
    {"NoSwitch", 137, [] {}, [] { return Texts({"sHC312a"}); }},
    {"Setpoint", 154, [] { SetBound("ManualPos", 42.25F); }, Literal("Setpoint = 42.25")},
    {"ChecksumUnsigned", 1093, [] { SetBound<std::uint16_t>("Checksum", 0xFFFE); },
     Literal("Checksum = 65534")},
    {"TypesPastTheNames", 200,
     [] {
         // The extended option byte is shown only from this firmware on; with the number left at
         // its reset value the type lines would be missing.
         Jvp2().firmwareNumber = 10204;
         SetBound<std::uint8_t>("OptionConfigEx1", 0x63);  // relay 3, I/P 3
     },
     Literal("IP Type = 3\r\nRelay Type = Double Acting\r\n")},
    {"Configuration", 210,
     [] {
         Jvp2().firmwareNumber = 10204;
         SetBound<std::uint8_t>("OptionConfig", 0x01);
         SetBound<std::uint8_t>("ConfigFlags1", 0x42);
         SetBound<std::uint8_t>("ConfigFlags2", 0x8C);
         SetBound<std::uint8_t>("ConfigFlags3", 0x01);
         SetBound("LowPositionLimit", 2.0F);
         SetBound("HighPositionLimit", 98.0F);
         SetBound("TightShutoff", 1.5F);
         // The language's text comes after the part that this case spells out, so the test does
         // not compare it as part of the start.
         SetBound<std::uint8_t>("Language", 1);
         Jvp2().characterizationCode = 5;
     },
     [] {
         return Texts({"sHC42", "sHC45"}) +
                "Low Position Limit = 2.00 %\r\nHigh Position Limit = 98.00 %\r\n" +
                Texts({"sHC54", "sHC69"}) + "Tight Shutoff = 1.50 %\r\n" + Texts({"sHC61"}) +
                "Local Buttons Setting = 2\r\n";
     }},
};

class ConsoleReplyTest : public ::testing::TestWithParam<ReplyCase> {
protected:
    ConsoleReplyTest() {
        // The bound values and globals belong to the whole process and not to the fixture. They
        // are reset before and after each case so that one case's values reach neither the next
        // case nor another suite.
        ResetJvp2();
        std::string error;
        EXPECT_TRUE(kv::rc::LoadProgramTexts("jvp2", error)) << error;
    }
    ~ConsoleReplyTest() override {
        ResetJvp2();
        kv::rc::SetProgramTexts(nullptr);
    }
};

TEST_P(ConsoleReplyTest, TheTextFollowsTheBoundValues) {
    const ReplyCase& c = GetParam();
    // Must come before the formatting, which takes its values from the bound fields; the block
    // itself carries only the command and its status.
    c.bind();
    CmdCtrlBlock block(1, 1);
    block.m_Cmd = c.command;
    // The status that the connection above also requires of an answered command; no server is
    // involved here to set it.
    block.m_Status = 1;
    const std::string text = FormatCommandReply(block);
    if (c.command == 210) {
        // The units and the language follow; the start is the case's.
        EXPECT_EQ(text.rfind(c.text(), 0), 0U) << text;
        EXPECT_NE(text.find(Rc("sHC315")), std::string::npos) << "rezero on (bit 0 clear)";
        EXPECT_NE(text.find(Rc("sHC67")), std::string::npos);
    } else {
        EXPECT_EQ(text, c.text());
    }
}

INSTANTIATE_TEST_SUITE_P(Replies, ConsoleReplyTest, ::testing::ValuesIn(kReplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::jvp2::jvp2_console_test
