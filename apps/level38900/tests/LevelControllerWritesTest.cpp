/*
 * Checks that PID, setpoint and output values reach a simulated transmitter, and what follows when
 * they do not. Each test starts the device with its controller and calls a write function, then
 * looks at the result, the commands on the line, the simulator's stored values and the calls made
 * to the recording pages. Start-up traffic is cleared first, so the command lists hold only what
 * the write itself sent.
 */
#include "dialogs/LevelControllerWrites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LevelLineFixture.h"

namespace kv::level38900::level_controller_writes_test {
namespace {

using kv::hartsim::FaultKind;

constexpr std::uint8_t kRcAccessRestricted = 16;
// More refusals than the server tries a refused request.
const std::vector<kv::hartsim::Fault> kLevelWritesRefused(10, {FaultKind::ResponseCode,
                                                               kRcAccessRestricted, 0});

class RecordingControllerPages : public LevelControllerPages {
public:
    // Compared as a whole list, so an extra, missing or misplaced page call fails a test.
    std::vector<std::string> calls;
    void ShowControllerValues() override { calls.emplace_back("ShowControllerValues"); }
    void CancelPid() override { calls.emplace_back("CancelPid"); }
    void ShowPidTexts() override { calls.emplace_back("ShowPidTexts"); }
    void MarkOutputFirstShow() override { calls.emplace_back("MarkOutputFirstShow"); }
};

class LevelControllerWritesTest : public test::LevelLineTest {
protected:
    // The transmitter with its controller, in setup mode (mode 0) unless told otherwise: the
    // PID loop is configuration the device takes only there.
    void StartWithController(std::uint8_t mode = 0) {
        kv::hartsim::Level38900Options options;
        options.controller = true;
        ASSERT_NO_FATAL_FAILURE(StartLevel(options));
        // Set inside the simulator, so the change of mode costs no command on the line.
        m_line.EditDevice(0, [this, mode](kv::hartsim::SimDevice&) { m_level->SetModeLocally(mode); });
        ClearWire();
        m_notifier.Boxes();
    }
    // A 16-bit device value as the simulated transmitter keeps it.
    std::int32_t SimWord(const char* key) const {
        // High byte first: the bytes 0 and 250 give 250. -1 marks a value of another size and
        // can't be mistaken for a word, which is 0 to 65535.
        const std::vector<std::uint8_t> bytes = m_level->Value(key);
        EXPECT_EQ(bytes.size(), 2U) << key;
        return bytes.size() == 2 ? (bytes[0] << 8) | bytes[1] : -1;
    }
    void LineGone() { m_line.SetFaultRate(FaultKind::NoReply, 1.0); }

    RecordingControllerPages m_pages;
};

TEST_F(LevelControllerWritesTest, PidIsWrittenReadBackAndShown) {
    ASSERT_NO_FATAL_FAILURE(StartWithController());
    const LevelPidCheck check = CheckLevelPidEntry({"0.53", "12.3", "250", "7", "-3"});
    ASSERT_FALSE(check.refusal);
    EXPECT_TRUE(WriteLevelPid(check.values, m_pages));
    EXPECT_EQ(Commands(), (std::vector<int>{185, 184}));
    EXPECT_EQ(SimWord("P"), 53);
    EXPECT_EQ(SimWord("I"), 123);
    EXPECT_EQ(SimWord("D"), 250);
    EXPECT_EQ(m_pages.calls, (std::vector<std::string>{"CancelPid", "ShowPidTexts"}));
    EXPECT_TRUE(BoxTexts().empty());
}

struct LevelPidFailureCase {
    const char* name;
    std::vector<kv::hartsim::Fault> faults;
    bool lineGone;
    std::uint8_t mode;  // 3: the device refuses configuration writes outside setup mode
};

class LevelPidFailureTest : public LevelControllerWritesTest,
                            public ::testing::WithParamInterface<LevelPidFailureCase> {};

TEST_P(LevelPidFailureTest, AFailedPidWriteIsReportedAndKeepsTheEntry) {
    const LevelPidFailureCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartWithController(c.mode));
    // Read straight from the simulator before any fault is set, so the comparison after the failed
    // write does not depend on the line.
    const std::int32_t before = SimWord("P");
    if (c.lineGone) LineGone();
    m_line.ScriptFaults(0, c.faults);
    EXPECT_FALSE(WriteLevelPid({53, 123, 250, 7, -3}, m_pages));
    const std::vector<std::string> boxes = BoxTexts();
    // Searched for instead of comparing the whole list, since a failure may put up other boxes as
    // well.
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Apply PID failed."), boxes.end());
    const std::vector<int> commands = Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 184), 0);
    EXPECT_TRUE(m_pages.calls.empty());
    EXPECT_EQ(SimWord("P"), before);
    // The entry stays in the device variables for another try.
    EXPECT_EQ(kv::pallas::DeviceNumber("P"), 53);
}

// One way to fail per row: ten refusals, mode 3 with no fault scripted, ten Busy answers, and a
// line that never replies. The row names become test names, so they must be unique and hold no
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Faults, LevelPidFailureTest,
    ::testing::Values(
        LevelPidFailureCase{"Refused", kLevelWritesRefused, false, 0},
        LevelPidFailureCase{"WrongMode", {}, false, 3},
        LevelPidFailureCase{"Busy", std::vector<kv::hartsim::Fault>(10, {FaultKind::Busy}), false,
                            0},
        LevelPidFailureCase{"LineGone", {}, true, 0}),
    [](const ::testing::TestParamInfo<LevelPidFailureCase>& info) { return info.param.name; });

TEST_F(LevelControllerWritesTest, SetpointIsWrittenAndARefusalReadsThePrimaryBack) {
    ASSERT_NO_FATAL_FAILURE(StartWithController(3));
    // Starting from the device's own value makes sure that the write changes something.
    const double setpoint = m_level->FloatValue("Local Setpoint") + 1.5;
    EXPECT_TRUE(WriteLevelSetpoint(setpoint, m_pages));
    EXPECT_EQ(Commands(), (std::vector<int>{191}));
    EXPECT_NEAR(m_level->FloatValue("Local Setpoint"), setpoint, 1e-3);
    EXPECT_EQ(m_pages.calls, (std::vector<std::string>{"ShowControllerValues"}));

    ClearWire();
    m_pages.calls.clear();
    m_line.ScriptFaults(0, kLevelWritesRefused);
    EXPECT_FALSE(WriteLevelSetpoint(setpoint + 1, m_pages));
    // The server's own retries of a refused request left aside.
    std::vector<int> commands = Commands();
    // unique joins only neighbours: 191, 191, 3 becomes 191, 3, while a write sent again after the
    // read would still show.
    commands.erase(std::unique(commands.begin(), commands.end()), commands.end());
    EXPECT_EQ(commands, (std::vector<int>{191, 3}));
    EXPECT_NEAR(m_level->FloatValue("Local Setpoint"), setpoint, 1e-3);
    EXPECT_FALSE(BoxTexts().empty());
    EXPECT_EQ(m_pages.calls, (std::vector<std::string>{"ShowControllerValues"}));
}

TEST_F(LevelControllerWritesTest, OutputSendsFortyOnlyInSetupModeThenTwo) {
    ASSERT_NO_FATAL_FAILURE(StartWithController());
    const LevelOutputCheck output = CheckLevelOutputEntry("12", 4, 20);
    ASSERT_FALSE(output.refusal);
    // In mode 0 command 40 has to go ahead of 2; with mode 3 below, 2 goes alone.
    EXPECT_TRUE(WriteLevelOutput(output, 0, m_pages));
    EXPECT_EQ(Commands(), (std::vector<int>{40, 2}));
    EXPECT_EQ(m_pages.calls,
              (std::vector<std::string>{"MarkOutputFirstShow", "ShowControllerValues"}));

    ClearWire();
    m_line.EditDevice(0, [this](kv::hartsim::SimDevice&) { m_level->SetModeLocally(3); });
    WriteLevelOutput(output, 3, m_pages);
    EXPECT_EQ(Commands(), (std::vector<int>{2}));

    ClearWire();
    LineGone();
    // The mode passed in is 0, so 40 is tried although the simulated device was left in mode 3.
    // With no reply to 40 the write ends there, and 2 is not sent.
    EXPECT_FALSE(WriteLevelOutput(output, 0, m_pages));
    const std::vector<int> commands = Commands();
    ASSERT_FALSE(commands.empty());
    // Only the first command is compared, because an unanswered one may be sent again.
    EXPECT_EQ(commands.front(), 40);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 2), 0);
}

}  // namespace
}  // namespace kv::level38900::level_controller_writes_test
