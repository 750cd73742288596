#include "sheet/SetupExitQuestion.h"

#include <gtest/gtest.h>

#include <string>

#include "kv/rc/ProgramTexts.h"

namespace kv::appkit {
namespace {

class SetupExitQuestionTest : public ::testing::Test {
protected:
    SetupExitQuestionTest() {
        std::string error;
        EXPECT_TRUE(kv::rc::LoadProgramTexts("jvp2xr", error)) << error;
    }
    ~SetupExitQuestionTest() override { kv::rc::SetProgramTexts(nullptr); }
};

// Manual mode asks sCMON1; setup mode asks by the low four submode bits, failsafe before low
// power; the program's question of the other two bits, or the plain setup question without one;
// bits above the low four, and a submode the device lacks, count as none; other modes ask
// nothing.
TEST_F(SetupExitQuestionTest, TheQuestionFollowsTheModeAndTheLowFourStateBits) {
    const std::string manual(kv::rc::ProgramText("sCMON1"));
    const std::string setup(kv::rc::ProgramText("sCMON1a"));
    ASSERT_FALSE(manual.empty());
    ASSERT_FALSE(setup.empty());
    ASSERT_NE(manual, setup);
    const auto stateQuestion = [](const std::string& state) {
        return "The JVP is in " + state +
               " mode. The JVPA will not respond\r\nto the input signal.  Do you still want to "
               "exit?";
    };
    const std::string failsafe = stateQuestion("FAILSAFE");
    const std::string lowPower = stateQuestion("Low Power");
    const std::string other = "Other state?";
    const struct {
        const char* name;
        int mode;
        int subMode;
        std::string otherBits;
        std::string question;
    } cases[] = {
        {"normal", 3, 0x03, other, ""},
        {"another mode", 7, 0x00, "", ""},
        {"manual", 1, 0x00, other, manual},
        {"manual with state bits", 1, 0x03, "", manual},
        {"setup plain", 0, 0x00, other, setup},
        {"setup failsafe", 0, 0x02, other, failsafe},
        {"setup failsafe before low power", 0, 0x0F, other, failsafe},
        {"setup low power", 0, 0x01, other, lowPower},
        {"setup low power and other bits", 0, 0x0D, other, lowPower},
        {"setup other bits, the program's question", 0, 0x04, other, other},
        {"setup other bits, no question of its own", 0, 0x08, "", setup},
        {"setup high bits only", 0, 0xF0, other, setup},
        {"setup without a submode", 0, -1, other, setup},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SetupExitQuestion(c.mode, c.subMode, c.otherBits), c.question);
    }
}

}  // namespace
}  // namespace kv::appkit
