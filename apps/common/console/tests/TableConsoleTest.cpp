// The table-driven console's standard requests over a scripted device: the typed values of
// Write Message, Write Tag, Descriptor and Date and Write Final Assembly Number stay in the bound
// variables only when the device took the write (answered, refused, busy, unanswered, thrown),
// the access level and the assembly number's 24 bits, and Read ID by Tag's stored search text.

#include "console/TableConsole.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "helpers/HartDate.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"

namespace kv::appkit::table_console_test {
namespace {

// The device's reply to a write, as the server leaves it in the block.
enum class Outcome { Answered, Warning, Refused, ErrorCode, Busy, NoReply, Throws };

// The response code sits one byte up in m_RspWord: code 16 is stored as 16 << 8 = 4096.
constexpr std::int32_t kResponseShift = 8;
constexpr std::int32_t kWarningCode = 8;   // set to nearest possible value
constexpr std::int32_t kRefusedCode = 16;  // access restricted
constexpr std::int32_t kDeviceBusyCode = 32;
constexpr std::int32_t kStatusHartError = -6;  // the server's mark of an error response code

// Holds the bound variables as byte vectors by name and plays the server: m_outcome chooses what
// the send leaves in the block. The dialogs answer at once with fixed values, so a test only sets
// the outcome, level or number and runs a line.
class TableConsoleWriteTest : public ::testing::Test {
protected:
    TableConsoleWriteTest() {
        // The texts are stored at their full widths of 8, 16 and 32 bytes. The console gets a bare
        // pointer to them and writes the whole blank-filled field, so a shorter vector would be
        // overrun.
        Store("Tag", "DEVICE01");
        Store("Descriptor", "OLD DESCRIPTOR  ");
        Store("Message", "OLD MESSAGE                     ");
        // Day, month and years since 1900: 14 December 2026.
        m_bound["Date"] = {14, 12, 126};
        // Low byte first: 0x39 + 0x30 * 256 = 57 + 12288 = 12345. The fourth byte stays zero, as
        // the number has 24 bits.
        m_bound["AssyNumber"] = {0x39, 0x30, 0, 0};  // 12345
        m_program.caption = "Console";
        m_program.send = [this](int command, CmdCtrlBlock& block) {
            m_sent.push_back(command);
            // Starts from no response code, so the cases below set one only where the reply
            // carries it.
            block.m_RspWord = 0;
            switch (m_outcome) {
                case Outcome::Answered:
                    block.m_Status = 1;
                    return;
                case Outcome::Warning:
                    block.m_Status = 1;
                    block.m_RspWord = kWarningCode << kResponseShift;
                    return;
                // The same code as ErrorCode below, but with the server's error status. The
                // console reports this one as failed, while ErrorCode with status 1 counts as an
                // answer; in both the write was not taken.
                case Outcome::Refused:
                    block.m_Status = kStatusHartError;
                    block.m_RspWord = kRefusedCode << kResponseShift;
                    return;
                case Outcome::ErrorCode:
                    block.m_Status = 1;
                    block.m_RspWord = kRefusedCode << kResponseShift;
                    return;
                case Outcome::Busy:
                    block.m_Status = 1;
                    block.m_RspWord = kDeviceBusyCode << kResponseShift;
                    return;
                case Outcome::NoReply:
                    block.m_Status = -3;
                    return;
                // Leaves the block without a status, so the bound values have to be put back on
                // the way of the exception.
                case Outcome::Throws:
                    throw std::runtime_error("server gone");
            }
        };
        ConsoleStandardRequests standard;
        standard.boundBytes = [this](std::string_view name) {
            // Looked up with find, because operator[] would quietly add an empty entry for a wrong
            // name and give a pointer to no bytes.
            const auto it = m_bound.find(std::string(name));
            if (it == m_bound.end()) {
                throw std::logic_error("no bound " + std::string(name));
            }
            return it->second.data();
        };
        // Reads the member at the time of the call, so a test can change the level between two
        // runs.
        standard.userLevel = [this] { return m_level; };
        standard.assemblyRangeSymbol = "sRange";
        m_program.standard = standard;
        // Lower case and shorter than the message, so that the upper-casing and the blank filling
        // both show. Write Message and Read ID by Tag share this input.
        m_hooks.inputText = [](const std::string&) {
            return std::optional<std::string>("new text");
        };
        m_hooks.inputInteger = [this](const std::string&) { return m_number; };
        // The preset is ignored; the three fields differ from the stored ones, so a value left
        // over from the dialog would be noticed.
        m_hooks.inputTagData = [](const ConsoleTagData&) {
            return std::optional<ConsoleTagData>(
                ConsoleTagData{"fv-9", "new descriptor", 1, 2, 99});
        };
        // Keeps what the pages would show at the moment of the refresh, which tells whether the
        // old values were already back.
        m_hooks.refreshPages = [this] { m_refreshedWith = Text("Message") + "|" + Text("Tag"); };
    }

    // Gives the variable exactly the length of the text, with no filling; the caller brings the
    // blanks.
    void Store(const std::string& name, std::string_view text) {
        m_bound[name].assign(text.begin(), text.end());
    }
    std::string Text(const std::string& name) const {
        const std::vector<std::uint8_t>& bytes = m_bound.at(name);
        return std::string(bytes.begin(), bytes.end());
    }
    std::map<std::string, std::vector<std::uint8_t>> Snapshot() const { return m_bound; }

    std::optional<std::string> Run(std::string_view line) {
        return RunTableConsoleLine(line, m_program, m_hooks);
    }

    kv::platform::ScriptedNotifier m_notifier;
    std::map<std::string, std::vector<std::uint8_t>> m_bound;
    TableConsoleProgram m_program;
    TableConsoleHooks m_hooks;
    Outcome m_outcome = Outcome::Answered;
    // The lowest level that may write.
    int m_level = 2;
    // An empty value here would stand for Cancel.
    std::optional<std::int32_t> m_number = 4711;
    std::vector<int> m_sent;
    std::string m_refreshedWith;
};

struct WriteCase {
    const char* name;
    Outcome outcome;
    bool kept;    // the typed values stay in the bound variables
    bool failed;  // the output says the request failed
};

// Being kept and having failed are separate. A warning (code 8) still means the device took the
// value. An error code or busy with status 1 puts the old values back, yet the output is the
// reply's text and not the failure text.
const WriteCase kWriteCases[] = {
    {"Answered", Outcome::Answered, true, false},
    {"AnsweredWithAWarning", Outcome::Warning, true, false},
    {"Refused", Outcome::Refused, false, true},
    {"AnErrorCode", Outcome::ErrorCode, false, false},
    {"Busy", Outcome::Busy, false, false},
    {"NoReply", Outcome::NoReply, false, true},
};

TEST_F(TableConsoleWriteTest, AWriteTheDeviceDidNotTakeLeavesTheBoundValuesAsTheyWere) {
    const std::map<std::string, std::vector<std::uint8_t>> before = Snapshot();
    for (const WriteCase& c : kWriteCases) {
        SCOPED_TRACE(c.name);
        m_outcome = c.outcome;

        // Set back before each request, because a kept write of the step before would otherwise be
        // taken for the old value.
        m_bound = before;
        const std::optional<std::string> text = Run("017 Write Message");
        // Ends the test before an empty result is dereferenced below.
        ASSERT_TRUE(text.has_value());
        if (c.failed) {
            EXPECT_EQ(*text, kConsoleFailed);
        }
        EXPECT_EQ(Text("Message"),
                  c.kept ? "NEW TEXT                        " : "OLD MESSAGE                     ");

        m_bound = before;
        const std::optional<std::string> tagText = Run("018 Write Tag & Descriptor");
        ASSERT_TRUE(tagText.has_value());
        if (c.failed) {
            EXPECT_EQ(*tagText, kConsoleFailed);
        }
        if (c.kept) {
            EXPECT_EQ(Text("Tag"), "FV-9    ");
            // 14 characters upper-cased and two blanks up to the width of 16.
            EXPECT_EQ(Text("Descriptor"), "NEW DESCRIPTOR  ");
            EXPECT_EQ(m_bound["Date"], (std::vector<std::uint8_t>{1, 2, 99}));
        } else {
            // Compares the whole map, so the date and the variables this request has no business
            // with are covered as well.
            EXPECT_EQ(Snapshot(), before);
        }

        m_bound = before;
        ASSERT_TRUE(Run("019 Write Final Assembly").has_value());
        std::uint32_t assembly = 0;
        // Reads the four bytes in the host's order, which fits the low-byte-first storage on a
        // little-endian machine.
        std::memcpy(&assembly, m_bound["AssyNumber"].data(), sizeof assembly);
        EXPECT_EQ(assembly, c.kept ? 4711U : 12345U);
    }
    // Three writes for each of the six cases make 18 sends; a request stopped before the send
    // would lower the count.
    EXPECT_EQ(m_sent.size(), 3 * std::size(kWriteCases));
    // The failures here come as a status and not as an exception, and none of them raises a box.
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

// An answer with an error code still refreshes the pages; they show the values put back.
TEST_F(TableConsoleWriteTest, ThePagesRefreshWithTheValuesPutBack) {
    m_outcome = Outcome::ErrorCode;
    (void)Run("017 Write Message");
    // The refresh comes after the values are put back; the other way round the pages would show
    // "NEW TEXT", which the device does not hold.
    EXPECT_EQ(m_refreshedWith, "OLD MESSAGE                     |DEVICE01");
    m_outcome = Outcome::Answered;
    (void)Run("017 Write Message");
    EXPECT_EQ(m_refreshedWith, "NEW TEXT                        |DEVICE01");
}

TEST_F(TableConsoleWriteTest, ASendThatThrowsLeavesTheBoundValuesAsTheyWere) {
    const std::map<std::string, std::vector<std::uint8_t>> before = Snapshot();
    m_outcome = Outcome::Throws;
    // The exception reaches the caller, and the tag, descriptor and date are all back by then.
    EXPECT_THROW((void)Run("018 Write Tag & Descriptor"), std::runtime_error);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(TableConsoleWriteTest, WritesNeedLevel2AndTheAssemblyNumber24Bits) {
    const std::map<std::string, std::vector<std::uint8_t>> before = Snapshot();
    m_level = 1;
    for (const char* line :
         {"017 Write Message", "018 Write Tag & Descriptor", "019 Write Final Assembly"}) {
        EXPECT_FALSE(Run(line).has_value()) << line;
    }
    // One box for each of the three writes, shown before anything is stored or sent.
    EXPECT_EQ(m_notifier.Boxes().size(), 3U);
    m_level = 2;
    // The first value above 24 bits (2 to the power of 24) and a negative one; both are stopped
    // before the bound number changes.
    for (const std::int32_t number : {16777216, -1}) {
        m_number = number;
        EXPECT_FALSE(Run("019 Write Final Assembly").has_value());
    }
    // The count runs on: three for the level and two for the range.
    EXPECT_EQ(m_notifier.Boxes().size(), 5U);
    EXPECT_TRUE(m_sent.empty());
    EXPECT_EQ(Snapshot(), before);
    m_number = 16777215;
    // An empty text and not an empty optional: the request was sent and answered, and this program
    // has no format function to give a text.
    EXPECT_EQ(Run("019 Write Final Assembly"), std::string());
    // The largest number allowed, 0xFFFFFF, fills the three low bytes and leaves the fourth zero.
    EXPECT_EQ(m_bound["AssyNumber"], (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0}));
}

TEST_F(TableConsoleWriteTest, ReadIdByTagSendsTheTypedTagUpperCasedWithoutAFailureBox) {
    // Starts at a value the run does not set, so the 0 checked below must come from the request.
    int showErrors = -1;
    m_program.send = [&](int command, CmdCtrlBlock& block) {
        m_sent.push_back(command);
        showErrors = block.m_ShowErrors;
        // Checked inside the send, the moment the server would read the tag. "new text" has just
        // eight characters, so no blanks follow.
        EXPECT_EQ(Text("Tag"), "NEW TEXT");
        block.m_Status = 1;
    };
    (void)Run("011 Read ID by Tag");
    EXPECT_EQ(m_sent, std::vector<int>{11});
    EXPECT_EQ(showErrors, 0);
    EXPECT_EQ(m_level, 2);
    // Any level may search.
    m_level = 0;
    (void)Run("011 Read ID by Tag");
    EXPECT_EQ(m_sent.size(), 2U);
}

// The reads every table-driven console answers alike: 0 shows the identity, 11 only when a
// device answered without an error code, 12, 13 and 16 the bound values in their places; other
// commands are the program's.
TEST(StandardReplyTextTest, IdentityMessageTagDataAndAssemblyFromTheBoundValues) {
    std::string error;
    ASSERT_TRUE(kv::rc::LoadProgramTexts("rctest", error)) << error;
    std::array<std::uint8_t, 3> date{14, 12, 126};
    const std::map<std::string, std::string> texts = {
        {"Message", "HELLO"}, {"Tag", "FV-9"}, {"Descriptor", "VALVE 12"}};
    // Stands in for a program's bound values. An unknown text name throws from at(), and the byte
    // lookup accepts the date only, so a reply that reads another variable is noticed.
    const ConsoleBoundReader bound{
        [] { return std::string("identity;"); },
        [] { return std::uint32_t{4711}; },
        [&texts](const char* name) { return texts.at(name); },
        [&date](std::string_view name) {
            EXPECT_EQ(name, "Date");
            return date.data();
        }};
    // Command 11 needs both conditions for the identity text: status 1 and response code 0. Status
    // 1 with code 9, or status -3, gives the text for no device.
    struct Case {
        const char* name;
        int command;
        int status;
        int responseCode;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"TagFound", 11, 1, 0, "identity;"},
        {"TagAnsweredWithAnError", 11, 1, 9, "nobody;"},
        {"TagUnanswered", 11, -3, 0, "nobody;"},
        {"Message", 12, 1, 0, "msg HELLO;"},
        {"TagData", 13, 1, 0,
         "tag FV-9|VALVE 12|" + kv::devframework::FormatHartDate(14, 12, 126) + ";"},
        {"Identity", 0, 1, 0, "identity;"},
        {"Assembly", 16, 1, 0, "assembly 4711;"},
        {"AllVariables", 3, 1, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CmdCtrlBlock block;
        // The reply text is chosen by the block's command, not by a console line.
        block.m_Cmd = c.command;
        block.m_Status = c.status;
        // Code 9 becomes 9 << 8 = 2304, the place where the reply's code is looked for.
        block.m_RspWord = c.responseCode << kResponseShift;
        EXPECT_EQ(StandardReplyText(block, bound), c.text);
    }
    kv::rc::SetProgramTexts(nullptr);
}

TEST(StandardReplyTextTest, TheStandardLinesComeFirstThenTheProgramsOwn) {
    const std::vector<std::string> lines = StandardConsoleLines({"--------", "141 Read Raw Data"});
    // Twelve standard lines and the two of the program. Commands 0 to 3 take places 0 to 3, so 11
    // is at 4 and 38, the last standard one, at 11.
    ASSERT_EQ(lines.size(), 14U);
    EXPECT_EQ(lines.front(), "000 Read Identifier");
    EXPECT_EQ(lines[4], "011 Read ID from Tag");
    EXPECT_EQ(lines[11], "038 Reset Configuration Changed Flag");
    EXPECT_EQ(lines[12], "--------");
    EXPECT_EQ(lines.back(), "141 Read Raw Data");
}

TEST(StandardReplyTextTest, AProgramsUniversalLinesReplaceByNumberOrGoInAtTheirPlace) {
    const std::vector<std::string> lines = StandardConsoleLines(
        {"--------", "141 Read Raw Data"}, {"003 Read Dynamic Variables", "015 Read PV Out Info",
                                            "020 Read Long Tag", "019 Write Assembly Number"});
    const std::vector<std::string> expected = {
        "000 Read Identifier",
        "001 Read Primary Variable",
        "002 Read Current",
        "003 Read Dynamic Variables",
        "011 Read ID from Tag",
        "012 Read Message",
        "013 Read Tag & Descriptor",
        "015 Read PV Out Info",
        "016 Read Assembly Number",
        "017 Write Message",
        "018 Write Tag & Descriptor",
        "019 Write Assembly Number",
        "020 Read Long Tag",
        "038 Reset Configuration Changed Flag",
        "--------",
        "141 Read Raw Data",
    };
    EXPECT_EQ(lines, expected);
    // A line past the last universal one goes before the program's own lines.
    const std::vector<std::string> last = StandardConsoleLines({"--------"}, {"048 Read Status"});
    // Twelve standard lines, the added one and the separator; 48 is above 38, so the new line
    // lands at place 12.
    ASSERT_EQ(last.size(), 14U);
    EXPECT_EQ(last[12], "048 Read Status");
    EXPECT_EQ(last[13], "--------");
}

}  // namespace
}  // namespace kv::appkit::table_console_test
