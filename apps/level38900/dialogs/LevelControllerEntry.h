#pragma once
// The checks of the trend page's three controller dialogs (Controller Output, PID Parameters,
// Controller Setpoint), without widgets: what an entry means, whether OK may close the dialog,
// and the message shown when it may not. The dialogs and the trend page's writes build on these.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv::level38900 {

inline constexpr std::string_view kLevelEntryEmptyText = "Input can't be null.";
inline constexpr std::string_view kLevelDeviceBusyText = "Device is busy now";
inline constexpr std::string_view kLevelPidAllZeroText =
    "It's better not to set All PID to 0 at the same time.";

// The whole text as a number (blanks around it and a leading '+' allowed); nothing for an empty
// text, for anything else that is no number, and for a number that is not finite.
std::optional<double> LevelEntryNumber(std::string_view text);

// What OK of every controller dialog shows first while the autotune runs ("Device is busy
// now"); nothing otherwise.
std::optional<std::string> LevelControllerBusyRefusal(bool autotuneRunning);

// The device's whole count of a shown PID value: the nearest integer of value × factor ("P" is
// kept as P × 100, "I" as I × 10). Truncating the single-precision product would turn a typed
// 0.53 into 52; rounding gives back the count a text shown from the device came from.
std::int32_t LevelPidCount(double value, double factor);

// The five PID edits in their order P, I, D, Kd, Beta.
enum class LevelPidField : std::uint8_t { P, I, D, Kd, Beta };
using LevelPidTexts = std::array<std::string, 5>;

struct LevelPidValues {
    std::int32_t p = 0;  // P × 100
    std::int32_t i = 0;  // I × 10
    std::int32_t d = 0;
    std::int32_t kd = 0;
    std::int32_t beta = 0;

    bool operator==(const LevelPidValues&) const = default;
};

struct LevelPidCheck {
    // Set when OK must stop: the text to show (MB_OK).
    std::optional<std::string> refusal;
    // The edit that gets the focus with the refusal (the first empty one).
    std::optional<LevelPidField> focus;
    // All five values are 0: the warning is shown, and the entry still goes on.
    bool allZeroWarning = false;
    LevelPidValues values;
};

// The PID entry's checks in their order: the first empty edit, then every value out of its
// range in one message ("PID Input out of Range:\n" and a line per value), then the all-zero
// warning. A text that is no number is refused like an empty one.
LevelPidCheck CheckLevelPidEntry(const LevelPidTexts& texts);

// The texts the PID dialog opens with: "%.2f" of "P" × 0.01, "%.1f" of "I" × 0.1, then D, Kd
// and Beta as integers.
LevelPidTexts LevelPidTextsOf(const LevelPidValues& device);

// Controller Output dialog: the loop current typed or dragged, accepted within the output range.
struct LevelOutputCheck {
    std::optional<std::string> refusal;
    double current = 0;  // mA, for "Output Current" and "Signal"
    double percent = 0;  // of the output range, for "Signal Percent"
};

LevelOutputCheck CheckLevelOutputEntry(std::string_view mA, double low, double high);

// Typing in the mA edit moves the pointer only within the fixed 4..20 mA span.
bool LevelOutputTypingMovesPointer(double mA);

// The percent shown for a pointer position within the output range ("%.3f").
std::string LevelOutputPercentText(double mA, double low, double high);

// Controller Setpoint dialog: the setpoint scaling from the device's texts and numbers.
struct LevelSetpointScaling {
    bool scaled = false;
    float scale = 1;
    float offset = 0;
    double levelLow = 0;   // the accepted setpoint range in level units
    double levelHigh = 0;

    // Setpoint units to level units and back; the identity without scaling. Nothing while the
    // scale is not a finite, non-zero number (equal "Upper SP" and "Lower SP").
    std::optional<double> ToLevel(double setpoint) const;
    std::optional<double> ToSetpoint(double level) const;
};

struct LevelSetpointDeviceValues {
    // As the device's variables show them: compared as texts for the scaling flag.
    std::string localSpUnits, pvUnits, lowerSpText, pvLrvText, upperSpText, pvUrvText;
    double lowerSp = 0, upperSp = 0, pvLrv = 0, pvUrv = 0;
    double lowerSpLimit = 0, upperSpLimit = 0;
};

LevelSetpointScaling LevelSetpointScalingOf(const LevelSetpointDeviceValues& device);

struct LevelSetpointCheck {
    std::optional<std::string> refusal;
    double setpoint = 0;  // setpoint units, for "Change LocalSP" and "Local Setpoint"
};

// OK of the setpoint dialog with the level-unit edit's text. Refused with the range message
// while the scaling cannot convert the level back.
LevelSetpointCheck CheckLevelSetpointEntry(std::string_view levelText,
                                           const LevelSetpointScaling& scaling);

}  // namespace kv::level38900
