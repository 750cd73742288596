/*
 * Turns device values into what the Monitor shows, keeping no state between calls. A mode and its
 * sub-mode bits first become a display code; DescribeMonitorMode then looks the code up in a
 * constant table for text, colour and editing rule, and SliderOf adds the slider state. A poll's
 * values go through ClampReading before FormatReadouts, which prints the numbers as given and does
 * not limit them again.
 */
#include "monitor/MonitorDisplay.h"

#include <algorithm>
#include <cmath>

#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/rc/ProgramTexts.h"
#include "positioner/PositionerMonitor.h"

namespace kv::jvp2xr {

namespace {

using kv::hartcmds::StringPrintf;
using Slider = MonitorModeLook::Slider;
using Editing = MonitorModeLook::Editing;

// Bits of a reading's option0. A clear bit makes FormatReadouts print "n/a" for that pressure, so
// an absent sensor is not mistaken for a true reading of zero.
constexpr std::uint8_t kPressureBit = 0x01;
constexpr std::uint8_t kPressure2Bit = 0x02;
constexpr std::uint8_t kSupplyBit = 0x04;
constexpr char kNotAvailable[] = "n/a";
constexpr float kPercentScale = 100.0F;
constexpr float kExpectedLimit = 200.0F;

// One row per display code: its sheet text (fixed, or the text library's symbol), colour,
// editing rule, the failsafe flag (-1 unchanged), and whether the marginal-power note follows.
struct ModeRow {
    int code;
    const char* text;
    const char* symbol;
    std::uint32_t colour;
    Editing editing;
    int failsafeShown;
    bool marginalNote;
};

// A row needs either a text or a symbol: the text wins, and a row with neither would pass a null
// symbol to ProgramText. A new display code needs a row here, and a case in SliderOf unless its
// slider is to be disabled.
constexpr ModeRow kModeRows[] = {
    {kDisplaySetup, "Setup", nullptr, kLampYellow, Editing::RuleA, 0, true},
    {kDisplayManual, "Manual", nullptr, kLampYellow, Editing::RuleA, 0, true},
    {kDisplayNormal, "Normal", nullptr, kLampGreen, Editing::RuleA, 0, true},
    {kDisplayFailsafe, "FailSafe", nullptr, kLampRed, Editing::RuleB, 1, false},
    {kDisplayLowPower, "Low Power", nullptr, kLampRed, Editing::RuleB, -1, false},
    {kDisplayFailure, "Failure", nullptr, kLampRed, Editing::RuleB, -1, false},
    {kDisplayTransfer, nullptr, "sQ2MON5", kLampRed, Editing::Transfer, 0, true},
    {kDisplayNoComm, nullptr, "sQ2MON6", kLampRed, Editing::RuleB, -1, false},
};

// Setup enables the slider only with all sub-mode bits clear, so sub-mode 1 disables it even at
// access level 2. Lost communication leaves the slider in the state it had.
Slider SliderOf(int code, int subMode, int accessLevel) {
    switch (code) {
        case kDisplaySetup:
            return subMode == 0 && accessLevel > 0 ? Slider::Enabled : Slider::Disabled;
        case kDisplayManual:
            return accessLevel > 0 ? Slider::Enabled : Slider::Disabled;
        case kDisplayNoComm:
            return Slider::Unchanged;
        default:
            return Slider::Disabled;
    }
}

std::string PressureText(bool present, float value, int unitCode) {
    return present ? kv::appkit::PressureReadout(value, unitCode) : kNotAvailable;
}

}  // namespace

MonitorModeLook DescribeMonitorMode(int code, int subMode, int accessLevel, bool marginalPower) {
    const auto row = std::find_if(std::begin(kModeRows), std::end(kModeRows),
                                  [code](const ModeRow& r) { return r.code == code; });
    // An unlisted code gives the default look: empty text, red, slider disabled, no editing rule
    // and `known` false, by which a caller can tell it from a real row.
    if (row == std::end(kModeRows)) {
        return {};
    }
    MonitorModeLook look;
    look.text = row->text != nullptr ? row->text : std::string(kv::rc::ProgramText(row->symbol));
    if (row->marginalNote && marginalPower) {
        look.text = StringPrintf("%s / %s", look.text.c_str(), "Marginal Power");
    }
    look.colour = row->colour;
    look.slider = SliderOf(code, subMode, accessLevel);
    look.editing = row->editing;
    look.failsafeShown = row->failsafeShown;
    look.known = true;
    return look;
}

// The order of the tests is the priority when several bits are set: mode 0 with sub-mode 0x06
// gives Failure (10), because bit 2 is tested before bit 1. A nonzero mode comes back unchanged,
// even one that has no row in the table.
int StartDisplayCode(int mode, int subMode) {
    if (mode != kDisplaySetup) {
        return mode;
    }
    if ((subMode & kSubFailure) != 0) {
        return kDisplayFailure;
    }
    if ((subMode & kSubFailsafe) != 0) {
        return kDisplayFailsafe;
    }
    return (subMode & kSubLowPower) != 0 ? kDisplayLowPower : kDisplayManual;
}

int CheckedDisplayCode(int mode, int subMode) {
    if (mode != kDisplaySetup) {
        return mode;
    }
    // Failure needs both bits here, unlike at start: sub-mode 0x0A gives Failure, 0x02 or 0x06
    // gives Failsafe, and 0x08 alone falls through to Setup.
    const int failureBits = kSubFailsafe | kSubFailure3;
    if ((subMode & failureBits) == failureBits) {
        return kDisplayFailure;
    }
    if ((subMode & kSubFailsafe) != 0) {
        return kDisplayFailsafe;
    }
    return (subMode & kSubLowPower) != 0 ? kDisplayLowPower : kDisplaySetup;
}

// The display code decides only the state; the device mode and access level are passed on
// unchanged.
kv::appkit::ModeChoices ChangeModeChoices(int displayCode, int mode, int accessLevel) {
    int state = 0;
    switch (displayCode) {
        case kDisplayFailsafe:
        case kDisplayTransfer:
            state = kv::appkit::kModeStateBumpless;
            break;
        case kDisplayLowPower:
        case kDisplayFailure:
            state = kv::appkit::kModeStateChanging;
            break;
        default:
            break;
    }
    return kv::appkit::InitialModeChoices(state, mode, accessLevel);
}

float ExpectedPositionFor(float signalMa, const SignalRange& range) {
    const float span = range.highSignal - range.lowSignal;
    // A NaN span compares unequal to zero, so it needs its own test before the division.
    if (span == 0.0F || std::isnan(span)) {
        return 0.0F;
    }
    // With 4 to 20 mA, a signal of 8 mA gives 4 / 16 = 0.25, or 0.75 when the signal is inverted.
    // The inversion comes before the characterization, so the curve is applied to the inverted
    // fraction.
    float x = (signalMa - range.lowSignal) / span;
    if (!range.airToOpen) {
        x = 1.0F - x;
    }
    const float y = kv::appkit::ApplyCharacterization(
        x, static_cast<std::int8_t>(range.characterization), range.custom);
    return LimitReading(kPercentScale * y, -kExpectedLimit, kExpectedLimit);
}

PollReading ClampReading(PollReading r) {
    // The first pressure is kept when either pressure bit is set, although its text still depends
    // on bit 0 alone.
    if ((r.option0 & (kPressureBit | kPressure2Bit)) == 0) {
        r.pres = 0.0F;
    }
    if ((r.option0 & kPressure2Bit) == 0) {
        r.qv = 0.0F;
    }
    if ((r.option0 & kSupplyBit) == 0) {
        r.tv = 0.0F;
    }
    // Only position, signal and first pressure are limited; qv and tv are passed on as received.
    const kv::appkit::PositionerReading limited =
        kv::appkit::LimitPositionerReading({r.pos, r.sig, r.pres});
    r.pos = limited.pos;
    r.sig = limited.sig;
    r.pres = limited.pres;
    return r;
}

MonitorReadouts FormatReadouts(const PollReading& r, float expected) {
    MonitorReadouts out;
    out.position = StringPrintf("%0.1f", static_cast<double>(r.pos));
    out.signalPercent = StringPrintf("%0.1f", static_cast<double>(expected));
    out.signalMa = StringPrintf("%.2f", static_cast<double>(r.sig));
    out.pressure = PressureText((r.option0 & kPressureBit) != 0, r.pres, r.presUnits);
    out.pressure2 = PressureText((r.option0 & kPressure2Bit) != 0, r.qv, r.presUnits);
    out.supply = PressureText((r.option0 & kSupplyBit) != 0, r.tv, r.presUnits);
    // The numbers go along unrounded beside their texts, so a user of them does not have to parse
    // the one-decimal strings.
    out.positionValue = r.pos;
    out.expectedValue = expected;
    return out;
}

}  // namespace kv::jvp2xr
