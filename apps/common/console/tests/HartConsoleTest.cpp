/*
 * Tests the run of one console line from its text to the output text, with a lambda in place of
 * the device. A line is parsed, the request hook may refuse or stop it, the send runs under the
 * lock, and an answer goes through the after-answer hook to the formatter. The first fixture
 * scripts the send by a status and an optional throw. The derived one adds a bound tag and
 * identity in fixture memory, so the tests can look at them at each stage and check that a search
 * by tag puts them back.
 */
#include "console/HartConsole.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "kv/hartcmds/support/CKvDbException.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"

namespace kv::appkit {
namespace hart_console_test {

struct LineCase {
    const char* name;
    const char* line;
    std::optional<ConsoleLine> want;
};

// Kept apart from the fixture below because parsing needs no lock, notifier or hooks.
class ConsoleLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ConsoleLineTest, GivesTheCommandAndSubCommand) {
    const LineCase& c = GetParam();
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseConsoleLine(c.line), c.want);
}

// A sub-command of -1 means the line has none. The number is decimal in spite of its leading
// zeros: "013" gives 13, where an octal reading would give 11. The blank after the comma is
// optional, as "031, 774" and "031,798" show.
const LineCase kLineCases[] = {
    {"ReadIdentifier", "000 Read Identifier", ConsoleLine{0, -1}},
    {"TagDescriptor", "013 Read Tag & Descriptor", ConsoleLine{13, -1}},
    {"NetworkId", "031, 774 Read Network ID ", ConsoleLine{31, 774}},
    {"JoinStatus", "031, 769 Read Join Status ", ConsoleLine{31, 769}},
    {"NoBlank", "031,798 Read Radio Output Power1 ", ConsoleLine{31, 798}},
    {"Battery", "165 Read Battery Status", ConsoleLine{165, -1}},
    {"Separator", "--------", std::nullopt},
    {"Empty", "", std::nullopt},
};

// The case name becomes part of the test name, so it must be unique and made of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(Lines, ConsoleLineTest, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FillProgramTextTest, FillsOnlyTheTextPlacesInOrder) {
    std::string error;
    ASSERT_TRUE(kv::rc::LoadProgramTexts("rctest", error)) << error;
    // Two values fill the two text places and the third is dropped. The "%" put in as a value is
    // not read as a conversion again, and the %d place stays in the text as it is.
    EXPECT_EQ(FillProgramText("sConsoleFillTest", {"12.50", "%", "ignored"}),
              "Position = 12.50 %\r\nBand = %d %\r\n");
    // Too few values leave their places empty; a missing text is empty.
    EXPECT_EQ(FillProgramText("sConsoleFillTest", {"1"}), "Position = 1 \r\nBand = %d %\r\n");
    EXPECT_EQ(FillProgramText("sNoSuchText", {"1"}), "");
    // Takes the loaded texts away again so that later tests do not depend on them.
    kv::rc::SetProgramTexts(nullptr);
}

class HartConsoleTest : public ::testing::Test {
protected:
    HartConsoleTest() {
        m_options.lock = &m_lock;
        m_options.caption = "Orlent PALLAS";
        // The line is recorded and the status set before a possible throw, so m_sent counts failed
        // tries too and the console finds the status in the block even after an exception.
        m_options.send = [this](const ConsoleLine& line, CmdCtrlBlock& block) {
            m_sent.push_back(line);
            block.m_Status = m_status;
            if (m_throw) {
                CKvDbException error(10009, "%s", "No response from the device");
                // A reported error has already been shown to the user, and the console must not
                // show it a second time.
                error.SetReported(m_reported);
                throw error;
            }
        };
        m_options.afterAnswer = [this](const ConsoleLine& line) {
            m_after.push_back(line.command);
        };
        m_options.formatResponse = [](const ConsoleLine& line, const CmdCtrlBlock&) {
            return "answer " + std::to_string(line.command);
        };
    }

    // Collects the boxes raised during a test; the count runs on over several lines run in the
    // same test.
    kv::platform::ScriptedNotifier m_notifier;
    HartMutex m_lock;
    HartConsoleOptions m_options;
    std::vector<ConsoleLine> m_sent;
    std::vector<int> m_after;
    // 1 is an answer; the negative values used here are failures, with -3 for no reply.
    int m_status = 1;
    bool m_throw = false;
    bool m_reported = false;
};

TEST_F(HartConsoleTest, AnAnsweredRequestIsFormattedAfterTheCommandRules) {
    EXPECT_EQ(RunConsoleLine("031, 774 Read Network ID ", m_options), "answer 31");
    EXPECT_EQ(m_sent, (std::vector<ConsoleLine>{{31, 774}}));
    EXPECT_EQ(m_after, std::vector<int>{31});
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

TEST_F(HartConsoleTest, ASeparatorSendsNothing) {
    EXPECT_EQ(RunConsoleLine("--------", m_options), std::nullopt);
    EXPECT_TRUE(m_sent.empty());
}

// The hook's value decides before the send: the refused value gives the text "Not Supported",
// while 2, being neither refused nor send, stops without a text so that the output stays as it is.
TEST_F(HartConsoleTest, TheRequestHookRefusesOrStops) {
    m_options.requestValues = [](const ConsoleLine& line, CmdCtrlBlock&) {
        return line.command == 38 ? kConsoleRefused : 2;
    };
    EXPECT_EQ(RunConsoleLine("038 Reset Configuration Changed Flag", m_options), "Not Supported");
    EXPECT_EQ(RunConsoleLine("017 Write Message", m_options), std::nullopt);
    EXPECT_TRUE(m_sent.empty());
}

TEST_F(HartConsoleTest, AHostSideFailureIsShownOnceThenFailed) {
    m_status = -3;
    m_throw = true;
    EXPECT_EQ(RunConsoleLine("000 Read Identifier", m_options), "Failed");
    // Must hold before the box is indexed in the next check.
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].text, "Failure during Connect:\nNo response from the device");
    EXPECT_TRUE(m_after.empty());

    m_reported = true;  // the device object already showed it
    EXPECT_EQ(RunConsoleLine("000 Read Identifier", m_options), "Failed");
    // Still the one box of the first run, so the second failure gave its text without a box.
    EXPECT_EQ(m_notifier.Boxes().size(), 1U);
}

TEST_F(HartConsoleTest, TheSendHoldsTheLockWithEveryFlagSet) {
    // The block belongs to the run, so the hook copies it out for the checks after the run.
    CmdCtrlBlock seen;
    m_options.requestValues = [&seen](const ConsoleLine&, CmdCtrlBlock& block) {
        seen = block;
        return kConsoleSend;
    };
    bool heldDuringSend = false;
    // Copied before the member is replaced; calling m_options.send from inside the new lambda
    // would call that lambda itself without end.
    auto send = m_options.send;
    m_options.send = [&](const ConsoleLine& line, CmdCtrlBlock& block) {
        // Another thread cannot take a lock this thread holds.
        std::thread probe([&] {
            heldDuringSend = !m_lock.try_lock();
            // When the probe did get the lock, it has to release it here, on the thread that took
            // it.
            if (!heldDuringSend) {
                m_lock.unlock();
            }
        });
        // The join comes before the real send, so the result is written and the probe gone before
        // the captured locals are used again.
        probe.join();
        send(line, block);
    };
    EXPECT_EQ(RunConsoleLine("012 Read Message", m_options), "answer 12");
    EXPECT_TRUE(heldDuringSend);
    EXPECT_TRUE(seen.m_Throw);
    EXPECT_EQ(seen.m_Wait, 1);
    EXPECT_EQ(seen.m_ShowErrors, 1);
}

// The bound tag of a table-driven host: the request hook writes the typed text into it, the
// server sends it from there.
class ConsoleTagGuardTest : public HartConsoleTest {
protected:
    ConsoleTagGuardTest() {
        Store("DEVICE01");
        // The guard works on the fixture's own arrays: the tag is put back before the after-answer
        // hook, the two reply areas only after the text is formatted.
        m_options.tagGuard = ConsoleTagGuard{11, m_tag, {m_identity, m_derived}};
        // The typed text is stored before m_request is returned, so a test can stop a request
        // whose tag is already overwritten.
        m_options.requestValues = [this](const ConsoleLine& line, CmdCtrlBlock& block) {
            if (line.command == 11 || line.command == 18) {
                Store(m_typed);
            }
            if (line.command == 11) {
                block.m_ShowErrors = 0;
            }
            return m_request;
        };
        // The base fixture's send is kept by value, because this local ends with the constructor
        // while the lambda lives on.
        auto send = m_options.send;
        m_options.send = [this, send](const ConsoleLine& line, CmdCtrlBlock& block) {
            m_sentTags.push_back(Tag());
            // Not the exception type the console turns into "Failed", so it leaves RunConsoleLine.
            if (m_throwOther) {
                throw std::runtime_error("HartCmd failed");
            }
            send(line, block);
            if (line.command == 11 && block.m_Status == 1) {
                m_identity = kFoundIdentity;  // what the server binds from the reply
            }
        };
        // After an answered search the derived value goes from 201 to 202, the second byte of the
        // found identity.
        m_options.afterAnswer = [this](const ConsoleLine&) {
            m_tagAfterAnswer = Tag();
            m_derived[0] = m_identity[1];
        };
        // Notes the bound values at the moment of formatting, since the guard changes them back
        // before the run returns.
        m_options.formatResponse = [this](const ConsoleLine& line, const CmdCtrlBlock& block) {
            m_tagInFormat = Tag();
            m_identityInFormat = m_identity;
            m_derivedInFormat = m_derived[0];
            return line.command == 11 && block.m_Status != 1
                       ? std::string("no device")
                       : "answer " + std::to_string(line.command);
        };
    }

    // Clears the rest of the 12 bytes. Tag() reads up to the first zero, so a stored text has to
    // be shorter than the array.
    void Store(const std::string& text) {
        m_tag.fill(0);
        std::memcpy(m_tag.data(), text.data(), std::min(text.size(), m_tag.size()));
    }
    std::string Tag() const { return std::string(reinterpret_cast<const char*>(m_tag.data())); }

    static constexpr std::array<std::uint8_t, 4> kConnectedIdentity{101, 201, 0x12, 0x34};
    static constexpr std::array<std::uint8_t, 4> kFoundIdentity{101, 202, 0x56, 0x78};

    std::array<std::uint8_t, 12> m_tag{};
    // The connected device's identity in the reply's variables and a value the host derives.
    std::array<std::uint8_t, 4> m_identity = kConnectedIdentity;
    std::array<std::uint8_t, 1> m_derived{201};
    std::array<std::uint8_t, 4> m_identityInFormat{};
    std::uint8_t m_derivedInFormat = 0;
    std::string m_typed = "SEARCHED";
    int m_request = kConsoleSend;
    bool m_throwOther = false;
    std::vector<std::string> m_sentTags;
    std::string m_tagAfterAnswer;
    std::string m_tagInFormat;
};

TEST_F(ConsoleTagGuardTest, AnAnsweredSearchSendsTheTypedTagAndKeepsTheDevicesTag) {
    EXPECT_EQ(RunConsoleLine("011 Read ID from Tag", m_options), "answer 11");
    EXPECT_EQ(m_sentTags, std::vector<std::string>{"SEARCHED"});
    EXPECT_EQ(Tag(), "DEVICE01");
    // The host's work after the answer and its text see the device's tag already.
    EXPECT_EQ(m_tagAfterAnswer, "DEVICE01");
    EXPECT_EQ(m_tagInFormat, "DEVICE01");
}

TEST_F(ConsoleTagGuardTest, AnUnansweredSearchIsTheHostsTextNotAFailure) {
    m_status = -3;
    EXPECT_EQ(RunConsoleLine("011 Read ID from Tag", m_options), "no device");
    EXPECT_EQ(m_sentTags, std::vector<std::string>{"SEARCHED"});
    EXPECT_EQ(Tag(), "DEVICE01");
    EXPECT_TRUE(m_after.empty());
    EXPECT_TRUE(m_notifier.Boxes().empty());
    // Without the guard an unanswered line stays a failure.
    EXPECT_EQ(RunConsoleLine("012 Read Message", m_options), "Failed");
}

// Three ends are run in turn: a stop after the hook wrote the tag, a foreign exception that passes
// through, and the device's own exception, which with status -3 counts as silence.
TEST_F(ConsoleTagGuardTest, TheTagComesBackHoweverTheSearchEnds) {
    m_request = 2;  // Cancel after the hook wrote the tag
    EXPECT_EQ(RunConsoleLine("011 Read ID from Tag", m_options), std::nullopt);
    EXPECT_EQ(Tag(), "DEVICE01");

    m_request = kConsoleSend;
    m_throwOther = true;  // a failed server call
    EXPECT_THROW(RunConsoleLine("011 Read ID from Tag", m_options), std::runtime_error);
    EXPECT_EQ(Tag(), "DEVICE01");

    m_throwOther = false;
    m_throw = true;  // the device object's failure, reported by the console
    m_status = -3;
    EXPECT_EQ(RunConsoleLine("011 Read ID from Tag", m_options), "no device");
    EXPECT_EQ(Tag(), "DEVICE01");
}

// The tags sent tell the story: "SEARCHED" for the search, then "DEVICE01", because the dialog's
// preset is the tag put back, then "RENAMED". Without the guard the second request would write the
// searched text into the connected device.
TEST_F(ConsoleTagGuardTest, AWriteAfterASearchSendsTheDevicesTagAndOnlyTheSearchIsGuarded) {
    ASSERT_EQ(RunConsoleLine("011 Read ID from Tag", m_options), "answer 11");
    // Write Tag with the dialog's preset (the bound tag) taken as it is.
    m_typed = Tag();
    EXPECT_EQ(RunConsoleLine("018 Write Tag & Descriptor", m_options), "answer 18");
    // A written tag stays: it is the device's now.
    m_typed = "RENAMED";
    EXPECT_EQ(RunConsoleLine("018 Write Tag & Descriptor", m_options), "answer 18");
    EXPECT_EQ(Tag(), "RENAMED");
    EXPECT_EQ(m_sentTags, (std::vector<std::string>{"SEARCHED", "DEVICE01", "RENAMED"}));
}

// Every way a search ends: only an answer shows the found device, only silence says that no
// device has the tag, and the connected device's tag and identity are bound afterwards.
struct SearchCase {
    const char* name;
    int status;
    const char* want;
    // Whether the formatter must have seen the identity of the device that answered.
    bool found;
};

const SearchCase kSearchCases[] = {
    {"Answered", 1, "answer 11", true},     {"NoReply", -3, "no device", false},
    {"RefusedSend", -2, "Failed", false},   {"FrameError", -4, "Failed", false},
    {"ChecksumError", -1, "Failed", false},
};

// The parameter comes in through the interface class because the fixture already derives from the
// test base; TestWithParam would bring in that base a second time.
class TagSearchOutcomeTest : public ConsoleTagGuardTest,
                             public ::testing::WithParamInterface<SearchCase> {};

TEST_P(TagSearchOutcomeTest, OnlySilenceMeansNoDeviceAndTheIdentityStaysTheConnectedOne) {
    const SearchCase& c = GetParam();
    m_status = c.status;
    EXPECT_EQ(RunConsoleLine("011 Read ID from Tag", m_options), c.want);
    EXPECT_EQ(m_sentTags, std::vector<std::string>{"SEARCHED"});
    // Checked for an answer only, as the other statuses bind no new identity.
    if (c.found) {
        // The answer's text shows the device that answered.
        EXPECT_EQ(m_identityInFormat, kFoundIdentity);
        EXPECT_EQ(m_derivedInFormat, kFoundIdentity[1]);
    }
    EXPECT_EQ(Tag(), "DEVICE01");
    EXPECT_EQ(m_identity, kConnectedIdentity);
    EXPECT_EQ(m_derived[0], 201);
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Outcomes, TagSearchOutcomeTest, ::testing::ValuesIn(kSearchCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The lookup hands out the same storage for each name, since only the names, their order and the
// span sizes are checked: one byte for the first, four for the last.
TEST(TagSearchReplyBytesTest, CoversWhatTheReplyBindsWithTheProgramsWidths) {
    std::vector<std::string> names;
    std::array<std::uint8_t, 8> storage{};
    const std::vector<std::span<std::uint8_t>> bytes =
        TagSearchReplyBytes([&](std::string_view name) {
            names.emplace_back(name);
            return storage.data();
        });
    EXPECT_EQ(names,
              (std::vector<std::string>{"Dummy", "MfgID", "DeviceType", "Preambles", "CmdRev",
                                        "TXRev", "SWRev", "HWRev", "Flags", "DeviceID"}));
    // Guards front() and back(), which need a list that is not empty.
    ASSERT_EQ(bytes.size(), names.size());
    EXPECT_EQ(bytes.front().size(), 1U);
    EXPECT_EQ(bytes.back().size(), 4U);
}

}  // namespace hart_console_test
}  // namespace kv::appkit
