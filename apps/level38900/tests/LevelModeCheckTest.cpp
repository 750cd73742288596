/*
 * Checks two pure functions against tables of inputs and expected results. JudgePollCycle gets the
 * outcome of one poll cycle together with the count so far and returns the next count with its
 * decisions, so a run of cycles is tested here as single steps. LevelModeLookOf turns a mode
 * number into what the display shows for it, or into nothing. No device or server is needed.
 */
#include "monitor/LevelModeCheck.h"

#include <gtest/gtest.h>

#include "cmdline/LaunchParameters.h"

namespace kv::level38900::level_mode_check_test {
namespace {

namespace df = kv::devframework;

struct JudgeCase {
    const char* name;
    int status;
    int rspWord;
    std::int32_t state;
    int count;
    // The first member is the count to carry on. The second is set in the cycle that declares the
    // loss, where the count also falls back to 0: a timeout gives 5 to 6, and the next one gives 0
    // with the flag. The last is set where the cycle goes on to compare modes.
    PollJudgement expected;
};

class LevelPollJudgementTest : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(LevelPollJudgementTest, CountsDeclaresOrComparesByTheCycle) {
    const JudgeCase& c = GetParam();
    EXPECT_EQ(JudgePollCycle(c.status, c.rspWord, c.state, c.count), c.expected);
}

// The response code sits in the upper byte, so 0xFF00 is code 255 and 0x4000 below is code 64.
constexpr int kServerFailure = 0xFF00;

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelPollJudgementTest,
    ::testing::Values(
        JudgeCase{"TimeoutCounts", kPollTimeout, 0, df::ConnModem, 0, {1, false, true, false}},
        JudgeCase{"SixthTimeoutStillCounts", kPollTimeout, 0, df::ConnModem, 5,
                  {6, false, true, false}},
        JudgeCase{"SeventhTimeoutDeclares", kPollTimeout, 0, df::ConnModem, 6,
                  {0, true, true, false}},
        JudgeCase{"ServerBusyClears", kPollServerBusy, 0, df::ConnModem, 5,
                  {0, false, false, false}},
        JudgeCase{"DeviceBusyIgnoredCountKept", kPollDeviceBusy, 0, df::ConnModem, 3,
                  {3, false, false, false}},
        JudgeCase{"GoodAnswerKeepsCount", kPollAnswered, 0, df::ConnModem, 4,
                  {4, false, true, true}},
        JudgeCase{"Code255CountsAtTheServer", kPollAnswered, kServerFailure, df::ConnHartServer,
                  0, {1, false, true, false}},
        JudgeCase{"FifthCode255Declares", kPollAnswered, kServerFailure, df::ConnHartServer, 4,
                  {0, true, true, false}},
        JudgeCase{"Code255ElsewhereCompares", kPollAnswered, kServerFailure, df::ConnModem, 2,
                  {2, false, true, true}},
        JudgeCase{"OtherCodeAtTheServerCompares", kPollAnswered, 0x4000, df::ConnHartServer, 2,
                  {2, false, true, true}},
        JudgeCase{"HostErrorCompares", -1, 0, df::ConnModem, 2, {2, false, true, true}},
        JudgeCase{"OtherErrorCompares", -7, 0, df::ConnModem, 2, {2, false, true, true}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelModeLook, ShowsEachModeWithItsTextColourAndStableMark) {
    struct {
        int mode;
        std::optional<LevelModeLook> look;
    } const cases[] = {
        {kLevelModeSetup, LevelModeLook{5, 0x00FFFF, false, true}},
        {kLevelModeManual, LevelModeLook{4, 0x00FFFF, false, true}},
        {kLevelModeFailsafe, LevelModeLook{8, 0x0000FF, false, false}},
        {kLevelModeNormal, LevelModeLook{3, 0x00FF00, false, true}},
        {kModeCommLost, LevelModeLook{-1, 0x0000FF, true, false}},
        {4, std::nullopt},
        {-1, std::nullopt},
    };
    // An unknown mode must give an empty optional, not a default look.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(LevelModeLookOf(c.mode), c.look);
    }
}

}  // namespace
}  // namespace kv::level38900::level_mode_check_test
