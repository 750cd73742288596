/*
 * Turns the outcome of one poll cycle into a decision and a device mode into its display, without
 * keeping state: the caller passes the lost-cycle count in and must store the returned one for the
 * next cycle. LevelModeLookOf picks the look, which LevelModeText then turns into words.
 */
#include "monitor/LevelModeCheck.h"

#include "cmdline/LaunchParameters.h"
#include "kv/rc/ProgramTexts.h"
#include "sheet/ModeNames.h"

namespace kv::level38900 {

namespace level_mode_check {

constexpr int kServerFailureCode = 255;
constexpr int kModeCheckResponseShift = 8;
constexpr int kResponseCodeMask = 0xFF;

constexpr std::uint32_t kLampYellow = 0x00FFFF;
constexpr std::uint32_t kLampRed = 0x0000FF;
constexpr std::uint32_t kLampGreen = 0x00FF00;

// Indexes of sLevModeNames.
constexpr int kNameNormal = 3;
constexpr int kNameManual = 4;
constexpr int kNameSetup = 5;
constexpr int kNameFailsafe = 8;

// With limit 6, count 5 gives 6 and no loss; count 6 gives 7, declares the loss and starts again
// at 0. `handled` stays true, so a counted cycle is not reported as ignored.
PollJudgement CountLostCycle(int count, int limit) {
    PollJudgement judgement;
    judgement.count = count + 1;
    if (judgement.count > limit) {
        judgement.declareLost = true;
        judgement.count = 0;
    }
    return judgement;
}

}  // namespace level_mode_check

using namespace level_mode_check;

// Time-outs and server failures share one count against different limits: after four time-outs a
// single 255 answer makes 5, which is above 4, and declares the loss.
PollJudgement JudgePollCycle(int status, int rspWord, std::int32_t connectionState, int count) {
    switch (status) {
        case kPollTimeout:
            return CountLostCycle(count, kLostAfterTimeouts);
        case kPollServerBusy:
            return {.count = 0, .handled = false};
        case kPollDeviceBusy:
            return {.count = count, .handled = false};
        case kPollAnswered:
            // The response code sits in bits 8 to 15: 0xFF40 shifted by 8 and masked gives 255. In
            // other connection states the same answer goes on to the mode comparison.
            if (connectionState == kv::devframework::ConnHartServer &&
                ((rspWord >> kModeCheckResponseShift) & kResponseCodeMask) == kServerFailureCode) {
                return CountLostCycle(count, kLostAfterServerFailures);
            }
            break;
        default:
            break;
    }
    return {.count = count, .compareMode = true};
}

std::optional<LevelModeLook> LevelModeLookOf(int mode) {
    switch (mode) {
        case kLevelModeSetup:
            return LevelModeLook{kNameSetup, kLampYellow, false, true};
        case kLevelModeManual:
            return LevelModeLook{kNameManual, kLampYellow, false, true};
        // Not stable, so a passage through failsafe keeps the earlier mode as the last stable one.
        case kLevelModeFailsafe:
            return LevelModeLook{kNameFailsafe, kLampRed, false, false};
        case kLevelModeNormal:
            return LevelModeLook{kNameNormal, kLampGreen, false, true};
        case kModeCommLost:
            return LevelModeLook{-1, kLampRed, true, false};
        default:
            return std::nullopt;
    }
}

std::string LevelModeText(const LevelModeLook& look) {
    if (look.nameIndex < 0) {
        return std::string(kv::rc::ProgramText("sCL107"));
    }
    return kv::appkit::ModeNameOf("sLevModeNames", look.nameIndex);
}

}  // namespace kv::level38900
