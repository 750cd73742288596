/*
 * Works out what a Monitor page displays without touching a widget: limited readings, pressure
 * text and slope by unit, the caption and the limit markers. RunMonitorMenuCommand is the one
 * function that acts, passing a menu id on to the page's commands. Nothing is kept between calls.
 */
#include "positioner/PositionerMonitor.h"

#include <algorithm>
#include <cmath>

#include "hart/PressureUnits.h"
#include "kv/hartcmds/support/StringPrintf.h"

namespace kv::appkit {

namespace {

struct Limits {
    float lo;
    float hi;
};
constexpr Limits kPosLimits{-100.0F, 200.0F};
constexpr Limits kSigLimits{2.0F, 40.0F};
constexpr Limits kPresLimits{-100.0F, 1000.0F};

// One slope in three units, to be changed together: 0.004 psi times 6.895 is 0.02758 kPa, and a
// hundredth of that is 0.0002758 bar.
constexpr float kSlopePsi = 0.004F;
constexpr float kSlopeBar = 0.0002758F;
constexpr float kSlopeKpa = 0.02758F;

constexpr std::uint8_t kLowLimitBit = 0x04;
constexpr std::uint8_t kHighLimitBit = 0x08;
constexpr std::uint8_t kTightShutoffBit = 0x80;
constexpr std::uint32_t kMarkerBlue = 0x0000FF;
constexpr std::uint32_t kMarkerRed = 0xFF0000;

constexpr char kOfflineTitleMark[] = " - Offline ";

}  // namespace

float LimitReading(float value, float lo, float hi) {
    // NaN compares false with everything and would come out of std::min unchanged, so it is caught
    // here and becomes the lower limit. With the signal limits 2..40, 1.5 becomes 2 and 45 becomes
    // 40.
    if (std::isnan(value) || value < lo) {
        return lo;
    }
    return std::min(value, hi);
}

PositionerReading LimitPositionerReading(PositionerReading r) {
    r.pos = LimitReading(r.pos, kPosLimits.lo, kPosLimits.hi);
    r.sig = LimitReading(r.sig, kSigLimits.lo, kSigLimits.hi);
    r.pres = LimitReading(r.pres, kPresLimits.lo, kPresLimits.hi);
    return r;
}

std::string PressureReadout(float value, int unitCode) {
    // Bar gets three decimals because 1 psi is only about 0.069 bar, which one decimal would show
    // as 0.1.
    return kv::hartcmds::StringPrintf(unitCode == kPressureUnitBar ? "%.3f" : "%.1f",
                                      static_cast<double>(value));
}

float NominalPressureSlope(int unitCode) {
    return unitCode == kPressureUnitBar   ? kSlopeBar
           : unitCode == kPressureUnitKpa ? kSlopeKpa
                                          : kSlopePsi;
}

std::string MonitorCaption(const std::string& title, const std::string& tag, bool offline) {
    // A title that already carries the offline mark gets no second one. The plain path adds no
    // blank: "Pos" and "T1" give "PosT1", but "Pos T1 (Offline)" here.
    if (offline && title.find(kOfflineTitleMark) == std::string::npos) {
        return kv::hartcmds::StringPrintf("%s %s (Offline)", title.c_str(), tag.c_str());
    }
    return title + tag;
}

bool RunMonitorMenuCommand(MonitorMenuCommands& commands, int id, int restoreId) {
    // A run-time value cannot be a case label, so it is tested ahead of the switch and wins if it
    // equals one of the fixed ids.
    if (id == restoreId) {
        commands.OnRestoreJVPData();
        return true;
    }
    switch (id) {
        case monitor_ids::kIdFullOpen:
            commands.OnFullOpen();
            return true;
        case monitor_ids::kIdFullClosed:
            commands.OnFullClosed();
            return true;
        case monitor_ids::kIdCancelTransfer:
            commands.OnCancelTransfer();
            return true;
        case monitor_ids::kIdReset:
            commands.OnReset();
            return true;
        case monitor_ids::kIdSaveJvpData:
            commands.OnSaveJVPData();
            return true;
        default:
            return false;
    }
}

std::array<MonitorMarker, 3> PositionLimitMarkers(std::uint8_t flags2, float tightShutoff,
                                                  float highLimit, float lowLimit) {
    // The three markers come back in this order whether on or off, each with its value. Flags of
    // 0x84 switch on tight shutoff and the low limit and leave the high limit off.
    return {{{(flags2 & kTightShutoffBit) != 0, tightShutoff, kMarkerBlue},
             {(flags2 & kHighLimitBit) != 0, highLimit, kMarkerRed},
             {(flags2 & kLowLimitBit) != 0, lowLimit, kMarkerRed}}};
}

}  // namespace kv::appkit
