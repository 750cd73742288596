/*
 * Turns plain numbers such as a display state, an access level or a signal in mA into what the
 * Monitor page draws. Nothing here talks to the device or the view: the monitor model passes in
 * current values and hands the results on. On a good poll it calls ComputeSignalSetpoint first,
 * because FormatJvp2Readouts takes that result as an input. Titles are looked up by symbol in the
 * program's text library on each call, and the one object kept between calls is the constant radio
 * set.
 */
#include "monitor/Jvp2MonitorDisplay.h"

#include <algorithm>
#include <cmath>

#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/rc/ProgramTexts.h"
#include "sheet/ModeNames.h"

namespace kv::jvp2 {

namespace {

using kv::hartcmds::StringPrintf;
using Drag = Jvp2ModeLook::Drag;

constexpr std::uint8_t kDisplayAirToOpenBit = 0x02;
constexpr float kPercent = 100.0F;

std::string ModeName(int state) {
    return kv::appkit::ModeNameOf("sJVP2ModeNames", state);
}

}  // namespace

std::string Jvp2Text(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

Jvp2ModeLook DescribeDisplayState(int state, int accessLevel) {
    Jvp2ModeLook look;
    look.known = true;
    const bool wizard = accessLevel >= kSetupLevel;
    // Each case replaces the whole aggregate, so the values must follow the field order text,
    // colour, drag, failureShown, wizardEnabled, disablePages, known. The last true marks the
    // state as known; leaving it out would make ShowMode draw nothing.
    switch (state) {
        case kOperatingMode:
            look = {ModeName(state), kLampGreen, Drag::Off, 0, wizard, false, true};
            break;
        case kManualMode:
            look = {ModeName(state),
                    kLampYellow,
                    accessLevel >= kManualLevel ? Drag::On : Drag::Off,
                    0,
                    wizard,
                    false,
                    true};
            break;
        case kSetupMode:
            look = {ModeName(state), kLampYellow, Drag::Off, 0, wizard, false, true};
            break;
        case kFailureMode:
            look = {ModeName(state), kLampRed, Drag::Off, 1, false, true, true};
            break;
        case kTransferState:
            look = {Jvp2Text("sQ2MON5"), kLampRed, Drag::Off, 0, false, false, true};
            break;
        // Lost contact says nothing about the valve, so the drag setting and the failure display
        // stay as they were (Unchanged and -1), while the wizard and the edit pages go off.
        case kNoCommState:
            look = {Jvp2Text("sQ2MON6"), kLampRed, Drag::Unchanged, -1, false, true, true};
            break;
        default:
            return Jvp2ModeLook{};
    }
    return look;
}

const kv::appkit::ModeRadioSet& Jvp2ModeRadios() {
    static const kv::appkit::ModeRadioSet radios{{kOperatingMode, kManualMode, kSetupMode},
                                                 "Operating "};
    return radios;
}

kv::appkit::ModeChoices Jvp2ModeChoices(int displayState, int mode, int accessLevel) {
    // A failure is passed on as a bumpless transfer, since both offer the same restricted choice.
    const bool onlyManual = displayState == kTransferState || displayState == kFailureMode;
    return kv::appkit::InitialModeChoices(onlyManual ? kv::appkit::kModeStateBumpless : 0, mode,
                                          accessLevel, Jvp2ModeRadios());
}

std::vector<Jvp2MenuItem> Jvp2MonitorMenu(const Jvp2MenuState& s) {
    const bool manualLevel = s.accessLevel >= kManualLevel;
    const bool fileLevel = s.accessLevel >= kDataFileLevel;
    // What each display state leaves enabled of the greyed commands.
    bool open = false;
    bool failPosition = false;
    bool cancel = false;
    // Reset is the one command that starts enabled by access level; setup mode and a transfer take
    // it away again.
    bool reset = manualLevel;
    bool save = false;
    bool restore = false;
    bool backup = true;
    switch (s.displayState) {
        case kOperatingMode:
            save = fileLevel;
            break;
        case kManualMode:
            open = manualLevel;
            failPosition = manualLevel;
            save = fileLevel;
            break;
        case kSetupMode:
            open = manualLevel;
            reset = false;
            save = fileLevel;
            restore = fileLevel;
            break;
        case kTransferState:
            // Cancelling needs no access level, so any user can stop a running transfer.
            cancel = true;
            reset = false;
            backup = false;
            break;
        // Failure, lost contact and unknown states keep the starting values: Reset from manual
        // level up and the NVM backup while online.
        default:
            break;
    }
    return {
        {kIdFullOpen, Jvp2Text("sCL5_15"), open},
        {kIdFullClosed, Jvp2Text("sCL5_16"), open},
        {kIdSetToFailPosition, Jvp2Text("sCL5_16a"), failPosition},
        {kMenuSeparator, {}, true},
        {kIdCancelTransfer, Jvp2Text("sCL5_32"), cancel},
        {kIdReset, Jvp2Text("sCL5_33"), reset},
        {kMenuSeparator, {}, true},
        {kIdReportSetup, Jvp2Text("sCL5_34"), true},
        {kIdReport, Jvp2Text("sCL5_35"), true},
        {kMenuSeparator, {}, true},
        {kIdSaveJvpData, Jvp2Text("sCL5_27"), save},
        {kIdRestoreJvpData, Jvp2Text("sCL5_27b"), restore},
        {kMenuSeparator, {}, true},
        {kIdBackupNvm, "Backup NVM...", backup && !s.offline},
        {kMenuSeparator, {}, true},
        {kIdDetachTrend, Jvp2Text("sCL5_28"), !s.trendDetached},
        {kIdHelp, Jvp2Text("sCL5_23"), true},
    };
}

float ComputeSignalSetpoint(float signalMa, const Jvp2SignalRange& range) {
    const float span = range.highSignal - range.lowSignal;
    // Without this test an empty range would divide by zero, and a NaN limit would spread into the
    // setpoint and its text.
    if (span == 0.0F || std::isnan(span)) {
        return 0.0F;
    }
    float s = (signalMa - range.lowSignal) / span;
    // With a 4 to 20 mA range, 8 mA gives (8 - 4) / 16 = 0.25. If the air-to-open bit is clear
    // this becomes 0.75, and the curve is applied after the inversion.
    if ((range.configFlags1 & kDisplayAirToOpenBit) == 0) {
        s = 1.0F - s;
    }
    return kPercent * kv::appkit::ApplyCharacterization(
                          s, static_cast<std::int8_t>(range.characterization), range.custom);
}

Jvp2Readouts FormatJvp2Readouts(const kv::appkit::PositionerReading& r, int presUnits,
                                float signalSetpoint, float manualSetpoint) {
    Jvp2Readouts out;
    out.position = StringPrintf("%0.1f", static_cast<double>(r.pos));
    out.signalPercent = StringPrintf("%0.1f", static_cast<double>(signalSetpoint));
    out.signalMa = StringPrintf("%.2f", static_cast<double>(r.sig));
    out.pressure = kv::appkit::PressureReadout(r.pres, presUnits);
    out.setpoint = StringPrintf("%0.1f", static_cast<double>(manualSetpoint));
    // The unrounded numbers travel beside the texts, so a user of the values does not have to
    // parse them back.
    out.positionValue = r.pos;
    out.setpointValue = manualSetpoint;
    out.signalSetpointValue = signalSetpoint;
    return out;
}

}  // namespace kv::jvp2
