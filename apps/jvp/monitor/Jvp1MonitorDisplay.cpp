/*
 * Converts device values into what the Monitor displays: limited live values, pressure texts,
 * percentages for signal, setpoint and position, and the look of each mode. The conversions read
 * the signal range, flags and characterization from the bound parameters at every call, so a
 * changed configuration counts at once. Nothing is stored here; DescribeMode returns a description
 * for its caller to apply.
 */
#include "monitor/Jvp1MonitorDisplay.h"

#include <algorithm>

#include "binding/Jvp1Conversions.h"
#include "dialogs/Jvp1ModeChoices.h"
#include "helpers/UnitsCode.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/rc/ProgramTexts.h"
#include "sheet/ModeNames.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp {

namespace {

using kv::hartcmds::StringPrintf;

constexpr float kPosLow = -100.0F;
constexpr float kPosHigh = 200.0F;
constexpr float kSigLow = 2.0F;
constexpr float kSigHigh = 40.0F;
constexpr float kPresLow = -100.0F;
constexpr float kPresHigh = 1000.0F;
constexpr std::uint8_t kDisplayUnitPsi = 6;
constexpr std::uint8_t kDisplayUnitBar = 7;
// "ConfigFlags1" bit 1 air to close (the signal acts reversed), bit 3 the position reversed.
constexpr std::uint8_t kReverseSignalBit = 0x02;
constexpr std::uint8_t kReversePositionBit = 0x08;
constexpr float kLoopLowMa = 4.0F;
constexpr float kPercentPerMa = 6.25F;  // 100 % over 16 mA
constexpr float kPercent = 100.0F;

float LowSignal() {
    return BoundValue<float>("LowSignal");
}

float HighSignal() {
    return BoundValue<float>("HighSignal");
}

std::uint8_t Flags1() {
    return BoundValue<std::uint8_t>("ConfigFlags1");
}

// The two reversals cancel out: flags 0x02 or 0x08 alone give true, 0x0A gives false.
bool ReversedOutput() {
    return ((Flags1() & kReverseSignalBit) != 0) != ((Flags1() & kReversePositionBit) != 0);
}

// Signed, because PositionToSignalPercent negates it.
std::int8_t CharacterizationCode() {
    return static_cast<std::int8_t>(Jvp1().derived.g_CharacterizationCode);
}

std::string ModeName(int mode) {
    return kv::appkit::ModeNameOf("sJVPModeNames", mode);
}

}  // namespace

// Keeps wild readings within the display limits: a position of 250 becomes 200, a signal of 1.5 mA
// becomes 2.
Jvp1LiveValues ClampLiveValues(Jvp1LiveValues values) {
    values.pos = std::clamp(values.pos, kPosLow, kPosHigh);
    values.sig = std::clamp(values.sig, kSigLow, kSigHigh);
    values.pres = std::clamp(values.pres, kPresLow, kPresHigh);
    return values;
}

std::string PressureText(float pressure, std::uint8_t unit) {
    // Finer digits for larger units: two decimals for psi, three for bar, none for the rest.
    const char* format = unit == kDisplayUnitPsi   ? "%7.2f"
                         : unit == kDisplayUnitBar ? "%7.3f"
                                                   : "%7.0f";
    return StringPrintf(format, static_cast<double>(pressure));
}

std::string PressureUnitLabel(std::uint8_t unit) {
    return "(" + kv::devframework::FormatUnitsCode(unit) + ")";
}

float SignalToSetpointPercent(float signalMa) {
    // Share of the configured range: 8 mA in a range of 4 to 20 gives 0.25, or 0.75 once reversed.
    // The reversal precedes the characterization.
    float f = (signalMa - LowSignal()) / (HighSignal() - LowSignal());
    if ((Flags1() & kReverseSignalBit) != 0) {
        f = 1.0F - f;
    }
    return ApplyCharacterization(f, CharacterizationCode()) * kPercent;
}

float PositionToSignalPercent(float positionPercent) {
    // Runs the steps of OutputToSetpointPercent backwards: characterization with the negated code
    // first, then the reversal.
    float c = ApplyCharacterization(positionPercent * 0.01F,
                                    static_cast<std::int8_t>(-CharacterizationCode()));
    if (ReversedOutput()) {
        c = 1.0F - c;
    }
    // The result is a percentage of 4 to 20 mA, not of the configured range: with a range of 4 to
    // 12 and c at 0.5, the signal is 8 mA and the result 25.
    return ((HighSignal() - LowSignal()) * c + LowSignal() - kLoopLowMa) * kPercentPerMa;
}

float OutputToSetpointPercent(float fraction) {
    if (ReversedOutput()) {
        fraction = 1.0F - fraction;
    }
    return ApplyCharacterization(fraction, CharacterizationCode()) * kPercent;
}

Jvp1ModeLook DescribeMode(int mode, int accessLevel) {
    Jvp1ModeLook look;
    look.known = true;
    const bool wizard = accessLevel >= kWizardAccessLevel;
    switch (mode) {
        case kModeOperating:
        case kModeManual:
        case kModeConfigure:
        case kModeCalibrate:
        case kModeDiagnostic:
            look.text = ModeName(mode);
            look.colour = mode == kModeOperating ? kLampGreen : kLampYellow;
            look.setsLastMode = true;
            // Manual alone allows dragging, and only from kDragAccessLevel up.
            look.drag = mode == kModeManual && accessLevel >= kDragAccessLevel
                            ? Jvp1ModeLook::Drag::On
                            : Jvp1ModeLook::Drag::Off;
            look.wizardEnabled = wizard;
            break;
        case kModeFailure:
            look.text = ModeName(mode);
            look.colour = kLampRed;
            look.drag = Jvp1ModeLook::Drag::Off;
            look.editingOff = true;
            break;
        // Drag and editing keep the defaults of Jvp1ModeLook here, unlike in a failure.
        case kDisplayedProcedure:
            look.text = std::string(kv::rc::ProgramText("sQ1MON5"));
            look.colour = kLampRed;
            break;
        case kDisplayedNoAnswer:
            look.text = std::string(kv::rc::ProgramText("sQ1MON6"));
            look.colour = kLampRed;
            look.editingOff = true;
            break;
        default:
            // Tells the caller that the mode has no look of its own.
            look.known = false;
            break;
    }
    return look;
}

std::string SheetCaptionWithTag() {
    return Jvp1().sheetCaption + Jvp1().parameters.Text("Tag");
}

}  // namespace kv::jvp
