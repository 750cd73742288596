#pragma once
// The Monitor page's judgement of a poll cycle and its display of a device mode, as pure
// functions: which cycles count towards lost communication, when it is declared, and what the
// sheet's mode text and lamp show for each mode.

#include <cstdint>
#include <optional>
#include <string>

namespace kv::level38900 {

// Device modes ("Device Mode") and the shown pseudo mode of lost communication.
inline constexpr int kLevelModeSetup = 0;
inline constexpr int kLevelModeManual = 1;
inline constexpr int kLevelModeFailsafe = 2;
inline constexpr int kLevelModeNormal = 3;
inline constexpr int kModeCommLost = 100;

// Block statuses of a poll cycle.
inline constexpr int kPollAnswered = 1;
inline constexpr int kPollDeviceBusy = 0;
inline constexpr int kPollServerBusy = -2;
inline constexpr int kPollTimeout = -3;

// Counted time-outs beyond this declare lost communication.
inline constexpr int kLostAfterTimeouts = 6;
// Counted answers with response code 255 of the HART server beyond this declare it.
inline constexpr int kLostAfterServerFailures = 4;

// What a cycle means for the mode check.
struct PollJudgement {
    int count = 0;             // the lost-cycle count after the cycle
    bool declareLost = false;  // show kModeCommLost now
    bool handled = true;       // false: the cycle is ignored (busy)
    bool compareMode = false;  // the polled mode is compared with the shown one
    bool operator==(const PollJudgement&) const = default;
};

// The cycle that ended with block status `status` and response word `rspWord`, with the lost
// count `count` so far. Time-outs (-3) count, server busy (-2) clears the count, device busy (0)
// is ignored, an answer with response code 255 counts in connection state 5 (HART server); any
// other answer, and every other status, compares the mode. Good answers leave the count.
PollJudgement JudgePollCycle(int status, int rspWord, std::int32_t connectionState, int count);

// How the sheet shows a mode: the text (an index into sLevModeNames, or sCL107 for lost
// communication), the mode lamp's colour (COLORREF 0x00BBGGRR), whether the lamp goes out, and
// whether the mode becomes the last stable mode.
struct LevelModeLook {
    int nameIndex = -1;  // -1: the lost-communication text
    std::uint32_t lampColour = 0;
    bool lampOff = false;
    bool stable = false;
    bool operator==(const LevelModeLook&) const = default;
};
// Nothing for a value that is not a mode.
std::optional<LevelModeLook> LevelModeLookOf(int mode);
// The text of a look from the program's texts.
std::string LevelModeText(const LevelModeLook& look);

}  // namespace kv::level38900
