/*
 * Picks the closing question by a chain of returns in which the first match wins, so the order of
 * the tests is the priority of the states.
 */
#include "sheet/SetupExitQuestion.h"

#include "kv/rc/ProgramTexts.h"

namespace kv::appkit {

namespace {

constexpr int kSetupMode = 0;
constexpr int kManualMode = 1;
constexpr int kStateBits = 0x0F;
constexpr int kLowPowerBit = 0x01;
constexpr int kFailsafeBit = 0x02;

constexpr char kFailsafeQuestion[] =
    "The JVP is in FAILSAFE mode. The JVPA will not respond\r\nto the input signal.  Do you "
    "still want to exit?";
constexpr char kLowPowerQuestion[] =
    "The JVP is in Low Power mode. The JVPA will not respond\r\nto the input signal.  Do you "
    "still want to exit?";

}  // namespace

std::string SetupExitQuestion(int mode, int subMode, std::string_view otherBitsQuestion) {
    if (mode == kManualMode) {
        return std::string(kv::rc::ProgramText("sCMON1"));
    }
    if (mode != kSetupMode) {
        return {};
    }
    // Masked alone, -1 would give 0x0F and ask the failsafe question, so a negative submode
    // becomes 0 first. With 0x0D the failsafe bit is clear and bit 0 is set: low power.
    const int bits = subMode < 0 ? 0 : subMode & kStateBits;
    if ((bits & kFailsafeBit) != 0) {
        return kFailsafeQuestion;
    }
    if ((bits & kLowPowerBit) != 0) {
        return kLowPowerQuestion;
    }
    if (bits != 0 && !otherBitsQuestion.empty()) {
        return std::string(otherBitsQuestion);
    }
    return std::string(kv::rc::ProgramText("sCMON1a"));
}

}  // namespace kv::appkit
