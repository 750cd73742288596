/*
 * Describes one positioner's trend to the shared trend page and passes trend calls on to the page
 * in use. The set-up consists largely of callbacks that read the bound variables and the Monitor's
 * values at the moment the page asks, so no reading is stored here. The "OptionConfig" bytes
 * decide which pressures exist and how they are named, while mode, sub-mode and access level
 * decide whether a moved pointer reaches the manual setpoint. The link looks the page up again on
 * each page operation, because the page in use can change between calls.
 */
#include "trend/Jvp2xrTrend.h"

#include <cstdint>
#include <string>
#include <utility>

#include "helpers/Jvp2xrBound.h"
#include "helpers/UnitsCode.h"
#include "monitor/Jvp2xrMonitorModel.h"
#include "positioner/MonitorPageParts.h"
#include "sheet/Jvp2xrSheet.h"
#include "sheet/Jvp2xrSheetRoutines.h"
#include "sheet/MainSheet.h"
#include "trend/CTrendPage.h"
#include "trend/PressureTrend.h"
#include "trend/TrendGlobals.h"

namespace kv::jvp2xr {

namespace {

// "OptionConfig" byte 1: the device has a single actuator pressure.
constexpr std::uint8_t kSinglePressure = 0x02;
// Firmware before this number names one pressure.
constexpr int kTwoPressuresFirmware = 30105;
constexpr int kSetpointLevel = 1;

// Tests one bit of the byte: 0x02 and 0x03 both mean a single pressure, 0x01 does not.
bool SinglePressure() {
    return (BoundByte("OptionConfig", 1) & kSinglePressure) != 0;
}

// The unit is read on each call, so samples taken after a unit change are scaled by the new
// factor.
float PressureFactor() {
    return kv::appkit::TrendPressureFactor(BoundByte("PresUnits"));
}

}  // namespace

bool TrendPressureAvailable(int channel) {
    return kv::appkit::TrendPressureSensorPresent(channel, BoundByte("OptionConfig", 0));
}

void TrendPressureLabels(
    int unitCode, std::array<kv::appkit::TrendChannel, kv::appkit::kTrendChannelCount>& channels) {
    const std::string unit = kv::devframework::FormatUnitsCode(static_cast<std::uint8_t>(unitCode));
    kv::appkit::TrendChannel& first = channels[kv::appkit::kTrendPressure1Channel];
    kv::appkit::TrendChannel& second = channels[kv::appkit::kTrendPressure2Channel];
    // Old firmware and a single sensor lead to the same caption, but only the missing sensor hides
    // the second channel below. With firmware 30104 and two sensors, the second channel keeps the
    // caption it came with and stays as it was.
    if (Jvp2xr().firmwareNumber < kTwoPressuresFirmware || SinglePressure()) {
        first.caption = "Pressure (" + unit + ")";
    } else {
        first.caption = "Pressure 1 (" + unit + ")";
        second.caption = "Pressure 2 (" + unit + ")";
    }
    if (SinglePressure()) {
        // Nothing here sets the flag back to true, so a channel hidden once stays hidden until its
        // owner resets it.
        second.shown = false;
    }
}

bool TrendChannelDrawn(int channel) {
    return channel != kv::appkit::kTrendPressure2Channel || !SinglePressure();
}

bool TrendSetpointEnabled() {
    // The level is checked first: below it, no mode enables the pointer.
    if (UserLevel() < kSetpointLevel) {
        return false;
    }
    const std::uint8_t mode = BoundByte("Mode");
    return mode == kManualMode || (mode == kSetupMode && BoundByte("SubMode") == 0);
}

// Starts from the shared percent and pressure set-up and overwrites what differs, so an option not
// named below keeps its shared value.
kv::appkit::TrendSetup Jvp2xrTrendSetup(std::function<void(float percent)> manualSetpoint) {
    kv::appkit::TrendSetup setup = kv::appkit::PercentPressureTrend();
    // Pens: blue, black, red, green and dark green (COLORREF 0x00BBGGRR).
    setup.channels[0] = {"Position (%)", 1016, 0xFF0000,
                         true,           true, [] { return Bound<float>("Pos"); }};
    setup.channels[1] = {"Manual Setpoint (%)",
                         1017,
                         0x000000,
                         true,
                         true,
                         [] { return Monitor().setpointPercent; }};
    setup.channels[2] = {
        "Signal Setpoint (%)", 1018, 0x0000FF, true, true, [] { return Monitor().setpointSignal; }};
    // The bare caption holds only until TrendPressureLabels puts in one with the unit.
    setup.channels[3] = {"Pressure 1",
                         1021,
                         0x00FF00,
                         true,
                         true,
                         [] {
                             // Pressure 1 is the sum of both variables, then converted: with
                             // "Pres" 20, "QV" 15 and a factor of 1 it plots 35, while Pressure 2
                             // plots 15.
                             return (Bound<float>("Pres") + Bound<float>("QV")) * PressureFactor(); }};
    setup.channels[4] = {"Pressure 2", 1022, 0x007F00,
                         true,         true, [] { return Bound<float>("QV") * PressureFactor(); }};
    kv::appkit::TrendOptions& o = setup.options;
    o.yLowLabel = "Y Low (%)";
    o.yHighLabel = "Y High (%)";
    o.appendOrder = {2, 1, 3, 4, 5};
    o.drawnChannels = kv::appkit::kTrendChannelCount;
    o.detachedHelpContext = kTrendHelp;
    o.hiddenChannelsOff = true;
    o.applyUnitsOnDetach = true;
    setup.productText = [] { return Jvp2xr().productName; };
    setup.fileFilterTitle = [] { return Jvp2xr().baseTitle; };
    setup.tag = [] { return Jvp2xr().parameters.TrimmedText("Tag"); };
    setup.setpointChanged = [set = std::move(manualSetpoint)](float percent) {
        // Checked again at the moment of the move, since mode or level may have changed since the
        // page last asked. An empty manualSetpoint is allowed and makes the move do nothing.
        if (set && TrendSetpointEnabled()) {
            set(percent);
        }
    };
    setup.scaleValues = [] {
        // The order matters: position first, manual setpoint second, both in percent.
        return std::array<float, 2>{Bound<float>("Pos"), Monitor().setpointPercent};
    };
    setup.setpointEnabled = TrendSetpointEnabled;
    setup.startPressureUnits = [] { return static_cast<int>(BoundByte("PresUnits")); };
    setup.channelAvailable = TrendPressureAvailable;
    setup.relabelChannels = TrendPressureLabels;
    setup.channelDrawn = TrendChannelDrawn;
    return setup;
}

// The sheet is held through a QPointer, which turns null when the sheet is destroyed, so no
// dangling pointer is left behind.
void Jvp2xrTrendLink::SetSheet(kv::appkit::MainSheet* sheet) {
    m_sheet = sheet;
}

kv::appkit::CTrendPage* Jvp2xrTrendLink::PageInUse() const {
    return kv::appkit::TrendPageInUse(m_sheet);
}

void Jvp2xrTrendLink::AddSamples() {
    kv::appkit::AddMonitorTrendSample(m_sheet);
}

void Jvp2xrTrendLink::SetPressureUnits(int code) {
    // Without a page in use the call is dropped, not kept for a later page; the operations below
    // do the same.
    if (kv::appkit::CTrendPage* page = PageInUse()) {
        page->SetPressureUnits(code);
    }
}

void Jvp2xrTrendLink::UpdatePressureLabels() {
    if (kv::appkit::CTrendPage* page = PageInUse()) {
        page->UpdatePressureLabels();
    }
}

void Jvp2xrTrendLink::ApplyPressureUnits() {
    if (kv::appkit::CTrendPage* page = PageInUse()) {
        page->UpdateTagAndUnits();
    }
}

void Jvp2xrTrendLink::RefreshUnits() {
    if (kv::appkit::CTrendPage* page = PageInUse()) {
        page->UpdateTagLabel();
    }
}

}  // namespace kv::jvp2xr
