// The console of Orlent JVP on the simulated JVP through the real server: which lines send what,
// the checks before a write or a clear (access level, assembly number range, mode), the dialogs'
// answers, separators, and the reply on a noisy line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Jvp1LineFixture.h"
#include "console/HartConsole.h"
#include "console/Jvp1Console.h"
#include "kv/rc/ProgramTexts.h"

namespace kv::jvp::console_line_test {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;

std::string Rc(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

template <class Param>
class Jvp1ConsoleLineBase : public test::Jvp1LineWith<Param> {
protected:
    Jvp1ConsoleLineBase() {
        m_hooks.inputText = [this](const std::string& prompt) -> std::optional<std::string> {
            m_prompts.push_back(prompt);
            return m_text;
        };
        m_hooks.inputInteger = [this](const std::string& prompt) -> std::optional<std::int32_t> {
            m_prompts.push_back(prompt);
            return m_number;
        };
        m_hooks.refreshPages = [this] { ++m_refreshes; };
        m_hooks.showCustomCurve = [this] { ++m_curves; };
    }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : this->m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    Jvp1ConsoleHooks m_hooks;
    std::optional<std::string> m_text;
    std::optional<std::int32_t> m_number;
    std::vector<std::string> m_prompts;
    int m_refreshes = 0;
    int m_curves = 0;
};

using Jvp1ConsoleLineTest = Jvp1ConsoleLineBase<test::Jvp1LineCase>;

TEST_F(Jvp1ConsoleLineTest, TheListHoldsThe32LinesWithThreeSeparators) {
    const std::vector<std::string>& lines = Jvp1ConsoleLines();
    ASSERT_EQ(lines.size(), 32U);
    EXPECT_EQ(lines.front(), "000 Read Identifier");
    EXPECT_EQ(lines.back(), "141 Read Raw Data");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("--------")), 3);
}

struct LineCase {
    const char* name;
    const char* line;
    std::uint8_t mode;  // the device's at power-up
    int level;
    std::optional<std::int32_t> number;
    std::vector<int> wire;
    std::vector<const char*> boxes;    // symbols
    std::optional<std::string> reply;  // nothing: the output stays
    const char* contains = nullptr;    // instead of the whole reply
    int refreshes = 0;
};

using Jvp1ConsoleLineCaseTest = Jvp1ConsoleLineBase<LineCase>;

TEST_P(Jvp1ConsoleLineCaseTest, TheLineSendsWhatItMayAndShowsTheReply) {
    const LineCase& c = GetParam();
    kv::hartsim::JvpOptions options;
    options.mode = c.mode;
    StartLine(options);
    m_number = c.number;
    RunProgram(
        [&] {
            const std::optional<std::string> reply = RunJvp1ConsoleLine(c.line, m_hooks);
            EXPECT_EQ(Commands(), c.wire);
            std::vector<std::string> boxes;
            for (const char* symbol : c.boxes) {
                boxes.push_back(Rc(symbol));
            }
            EXPECT_EQ(BoxTexts(), boxes);
            ASSERT_EQ(reply.has_value(), c.reply.has_value() || c.contains != nullptr);
            if (c.contains != nullptr) {
                EXPECT_NE(reply->find(c.contains), std::string::npos) << *reply;
            } else if (reply) {
                EXPECT_EQ(*reply, *c.reply);
            }
            EXPECT_EQ(m_refreshes, c.refreshes);
        },
        c.level);
}

const LineCase kLineCases[] = {
    {"Identity", "000 Read Identifier", 3, 9, {}, {0}, {}, {}, "Manufacturer ID = 101\r\n"},
    {"Separator", "--------", 3, 9, {}, {}, {}, std::nullopt},
    {"LargestAssemblyNumber", "019 Write Final Assembly", 4, 9, 16777215, {19}, {}, "", nullptr, 1},
    {"AssemblyNumberTooLarge",
     "019 Write Final Assembly",
     4,
     9,
     16777216,
     {},
     {"sCF3_20"},
     std::nullopt},
    {"NegativeAssemblyNumber", "019 Write Final Assembly", 4, 9, -1, {}, {"sCF3_20"}, std::nullopt},
    {"AssemblyCancelled", "019 Write Final Assembly", 4, 9, std::nullopt, {}, {}, std::nullopt},
    {"WriteBelowLevel2", "019 Write Final Assembly", 4, 1, 5, {}, {"sGen1"}, std::nullopt},
    {"MessageBelowLevel2", "017 Write Message", 4, 1, {}, {}, {"sGen1"}, std::nullopt},
    {"TagBelowLevel2", "018 Write Tag & Descriptor", 4, 1, {}, {}, {"sGen1"}, std::nullopt},
    {"ClearInConfigure", "138 Clear Status", 5, 9, {}, {}, {"sHC402"}, std::nullopt},
    {"ClearInCalibrate", "138 Clear Status", 6, 9, {}, {}, {"sHC402"}, std::nullopt},
    {"ClearInManual", "138 Clear Status", 4, 9, {}, {138}, {}, ""},
    // The device takes no write in Normal mode: the console says the command failed and the
    // pages are not refreshed.
    {"WriteRefusedByTheDevice", "019 Write Final Assembly", 3, 9, 7, {19}, {}, "Failed"},
    {"NoFaults", "136 Read Status", 3, 9, {}, {136}, {}, {}, "No faults"},
    {"Configuration", "210 Read Configuration", 3, 9, {}, {210}, {}, {}, "Controller Option:"},
};

INSTANTIATE_TEST_SUITE_P(Lines, Jvp1ConsoleLineCaseTest, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Jvp1ConsoleLineTest, TheStatusShowsFaultsOneAndTwoOnce) {
    kv::hartsim::JvpOptions options;
    options.faults = {0x06, 0x00, 0x00, 0x00};
    StartLine(options);
    RunProgram([&] { EXPECT_EQ(RunJvp1ConsoleLine("136 Read Status", m_hooks), Rc("sHC20")); });
}

TEST_F(Jvp1ConsoleLineTest, AnAcceptedWriteRefreshesThePagesAndUpperCasesTheMessage) {
    kv::hartsim::JvpOptions options;
    options.mode = 4;
    StartLine(options);
    m_text = "valve at tank 3";
    RunProgram([&] {
        EXPECT_EQ(RunJvp1ConsoleLine("017 Write Message", m_hooks), std::string());
        EXPECT_EQ(m_prompts, std::vector<std::string>{Rc("sHC6a")});
        EXPECT_EQ(m_refreshes, 1);
        const std::optional<std::string> readBack = RunJvp1ConsoleLine("012 Read Message", m_hooks);
        ASSERT_TRUE(readBack.has_value());
        EXPECT_EQ(readBack->rfind("Message = VALVE AT TANK 3", 0), 0U) << *readBack;
    });
}

// The tag searched for goes out upper-cased; whether a device answers or not, the bound tag is
// the connected device's again afterwards, so a later Write Tag cannot rename the device.
TEST_F(Jvp1ConsoleLineTest, ReadIdByTagSearchesAndLeavesTheBoundTagTheDevicesOwn) {
    struct TagCase {
        const char* typed;
        bool found;
    };
    StartLine();
    RunProgram([&] {
        std::memcpy(BoundBytes("Tag"), "JVP     ", 8);
        for (const TagCase& c : {TagCase{"jvp", true}, TagCase{"other", false}}) {
            SCOPED_TRACE(c.typed);
            m_text = c.typed;
            m_prompts.clear();
            const std::optional<std::string> reply =
                RunJvp1ConsoleLine("011 Read ID from Tag", m_hooks);
            ASSERT_TRUE(reply.has_value());
            EXPECT_EQ(m_prompts, std::vector<std::string>{Rc("sHC7")});
            if (c.found) {
                EXPECT_EQ(reply->rfind("Manufacturer ID = 101", 0), 0U) << *reply;
            } else {
                EXPECT_EQ(*reply, Rc("sHC500"));
            }
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(BoundBytes("Tag")), 8), "JVP     ");
        }
        EXPECT_TRUE(m_notifier.Boxes().empty()) << "no box for a tag no device has";
    });
}

// On a multidrop line the search finds another positioner: the reply's text shows that device's
// revisions and ID, and the program keeps the connected device's identity.
TEST_F(Jvp1ConsoleLineTest, ASearchOnAMultidropLineKeepsTheConnectedIdentity) {
    kv::hartsim::DeviceState other = kv::hartsim::JvpDeviceState({}, 1);
    other.tag = "FV-202";
    other.deviceId = 0x0A0B0C;
    other.hardwareRevision = 2;
    other.deviceRevision = 3;
    other.softwareRevision = 5;
    StartLine({}, {other});
    RunProgram([&] {
        const std::uint8_t hardwareRevision = Jvp1().derived.g_HardwareRevision;
        const std::vector<std::uint8_t> deviceId(BoundBytes("DeviceID"),
                                                 BoundBytes("DeviceID") + 4);
        const std::string tag(reinterpret_cast<const char*>(BoundBytes("Tag")), 8);
        // The search goes to every device on the line.
        ASSERT_EQ(kv::devframework::ProcessHartIO()->SetBroadcastCmd(1), S_OK);
        m_text = "fv-202";
        const std::optional<std::string> reply =
            RunJvp1ConsoleLine("011 Read ID from Tag", m_hooks);
        ASSERT_TRUE(reply.has_value());
        EXPECT_NE(reply->find("Device ID = " + std::to_string(0x0A0B0C)), std::string::npos)
            << *reply;
        EXPECT_NE(reply->find("Hardware Revision = 2\r\n"), std::string::npos) << *reply;
        EXPECT_EQ(Jvp1().derived.g_HardwareRevision, hardwareRevision);
        EXPECT_EQ(std::vector<std::uint8_t>(BoundBytes("DeviceID"), BoundBytes("DeviceID") + 4),
                  deviceId);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(BoundBytes("Tag")), 8), tag);
    });
}

TEST_F(Jvp1ConsoleLineTest, CustomCharacterizationOpensTheCurveAfterItsRead) {
    StartLine();
    RunProgram([&] {
        (void)RunJvp1ConsoleLine("211 Read Custom Characterization", m_hooks);
        EXPECT_EQ(Commands(), std::vector<int>{211});
        EXPECT_EQ(m_curves, 1);
    });
}
// The fields a write binds keep the typed values only when the device took the write: refused
// in Normal mode, unanswered on every try or busy on every try, the bound values are as before,
// so titles, pages and data files never show what the device does not hold.
struct WriteOutcomeCase {
    const char* name;
    std::uint8_t mode;
    std::vector<Fault> faults;  // on each write's tries
    bool taken;
};

using Jvp1ConsoleWriteTest = Jvp1ConsoleLineBase<WriteOutcomeCase>;

TEST_P(Jvp1ConsoleWriteTest, TheBoundFieldsKeepTheTypedValuesOnlyWhenTheDeviceTookThem) {
    const WriteOutcomeCase& c = GetParam();
    kv::hartsim::JvpOptions options;
    options.mode = c.mode;
    StartLine(options);
    m_text = "valve at tank 3";
    m_number = 4711;
    m_hooks.inputTagData = [](const kv::appkit::ConsoleTagData&) {
        return std::optional<kv::appkit::ConsoleTagData>({"fv-9", "feed pump", 1, 2, 99});
    };
    RunProgram([&] {
        std::memcpy(BoundBytes("Message"), "OLD MESSAGE", 11);
        std::memcpy(BoundBytes("Tag"), "JVP     ", 8);
        std::memcpy(BoundBytes("Descriptor"), "OLD DESCRIPTOR  ", 16);
        SetBoundValue<std::uint32_t>("AssyNumber", 12345);
        const std::string message = Jvp1().parameters.Text("Message");
        const std::vector<std::uint8_t> date(BoundBytes("Date"), BoundBytes("Date") + 3);
        for (const char* line :
             {"017 Write Message", "018 Write Tag & Descriptor", "019 Write Final Assembly"}) {
            SCOPED_TRACE(line);
            m_line.ScriptFaults(0, c.faults);
            EXPECT_TRUE(RunJvp1ConsoleLine(line, m_hooks).has_value());
        }
        if (c.taken) {
            EXPECT_EQ(Jvp1().parameters.Text("Message").rfind("VALVE AT TANK 3", 0), 0U);
            EXPECT_EQ(Jvp1().parameters.Text("Tag"), "FV-9    ");
            EXPECT_EQ(Jvp1().parameters.Text("Descriptor"), "FEED PUMP       ");
            EXPECT_EQ(BoundValue<std::uint32_t>("AssyNumber"), 4711U);
        } else {
            EXPECT_EQ(Jvp1().parameters.Text("Message"), message);
            EXPECT_EQ(Jvp1().parameters.Text("Tag"), "JVP     ");
            EXPECT_EQ(Jvp1().parameters.Text("Descriptor"), "OLD DESCRIPTOR  ");
            EXPECT_EQ(std::vector<std::uint8_t>(BoundBytes("Date"), BoundBytes("Date") + 3), date);
            EXPECT_EQ(BoundValue<std::uint32_t>("AssyNumber"), 12345U);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, Jvp1ConsoleWriteTest,
    ::testing::Values(WriteOutcomeCase{"Answered", 4, {}, true},
                      WriteOutcomeCase{"RefusedInNormalMode", 3, {}, false},
                      WriteOutcomeCase{"NoReply", 4, std::vector<Fault>(4, {FaultKind::NoReply}),
                                       false},
                      WriteOutcomeCase{"Busy", 4, std::vector<Fault>(4, {FaultKind::Busy}), false},
                      WriteOutcomeCase{"WrongAddress", 4,
                                       std::vector<Fault>(4, {FaultKind::WrongAddress}), false}),
    [](const auto& info) { return std::string(info.param.name); });

// true: the port itself goes (a modem pulled out); false: nothing answers on a port that stays.
using Jvp1ConsoleLostLineTest = Jvp1ConsoleLineBase<bool>;

// On a lost line a read says that it failed, not the bound values of the last answer; once the
// device answers again on the same port the same line shows its reply.
TEST_P(Jvp1ConsoleLostLineTest, AReadOnALostLineSaysItFailedUntilTheDeviceIsBack) {
    const LineLossKind loss = GetParam() ? LineLossKind::Pulled : LineLossKind::Silent;
    StartLine();
    RunProgram([&] {
        const std::optional<std::string> answered = RunJvp1ConsoleLine("012 Read Message", m_hooks);
        ASSERT_TRUE(answered.has_value());
        ASSERT_EQ(answered->rfind("Message = ", 0), 0U) << *answered;
        LoseLine(loss);
        EXPECT_EQ(RunJvp1ConsoleLine("012 Read Message", m_hooks),
                  std::optional<std::string>(kv::appkit::kConsoleFailed));
        ASSERT_NO_FATAL_FAILURE(RestoreLine(loss));
        EXPECT_EQ(RunJvp1ConsoleLine("012 Read Message", m_hooks), answered);
    });
}

INSTANTIATE_TEST_SUITE_P(Losses, Jvp1ConsoleLostLineTest, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "PulledOut" : "Silent");
                         });

// Replies lost, late, from the wrong address or busy: the server's tries carry a read, and when
// no reply comes at all the console says so instead of showing stale values as the reply.
TEST_F(Jvp1ConsoleLineTest, ANoisyLineGivesTheReplyOrFailed) {
    struct NoiseCase {
        const char* name;
        std::vector<Fault> faults;
        bool answered;
    };
    const NoiseCase cases[] = {
        {"NoReplyOnce", {{FaultKind::NoReply}}, true},
        {"WrongAddress", {{FaultKind::WrongAddress}}, true},
        {"Busy", {{FaultKind::Busy}}, true},
        {"LineGone",
         {{FaultKind::NoReply}, {FaultKind::NoReply}, {FaultKind::NoReply}, {FaultKind::NoReply}},
         false},
        // Last, and late by more than the server's tries can take on a loaded machine: the
        // device answers the same request once the delay has passed.
        {"Late", {kv::hartsim::kTooLateReply}, false},
    };
    StartLine();
    RunProgram([&] {
        for (const NoiseCase& c : cases) {
            SCOPED_TRACE(c.name);
            m_line.ScriptFaults(0, c.faults);
            const std::optional<std::string> reply =
                RunJvp1ConsoleLine("012 Read Message", m_hooks);
            ASSERT_TRUE(reply.has_value());
            if (c.answered) {
                EXPECT_EQ(reply->rfind("Message = ", 0), 0U) << *reply;
            } else {
                EXPECT_EQ(*reply, kv::appkit::kConsoleFailed);
            }
        }
        EXPECT_TRUE(m_notifier.Boxes().empty());
    });
}

}  // namespace
}  // namespace kv::jvp::console_line_test
