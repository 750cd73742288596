/*
 * Turns device variables into the values the trend draws, and builds the setup from which the
 * trend page is made. The level is passed on as read, the signal current is placed on the rounded
 * level range, and the setpoint goes through a conversion whose scaling
 * ComputeTrendSetpointScaling has to prepare first. The signal samples and the rescale share
 * g_signalRange, which remembers the range the points were drawn on, so that they can be moved
 * when the device's range changes.
 */
#include "trend/LevelTrend.h"

#include <cstdint>
#include <limits>

#include "helpers/UnitsCode.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "maintenance/DeviceValues.h"
#include "monitor/LevelValues.h"
#include "trend/CTrendChart.h"
#include "trend/LevelTrendPage.h"
#include "workers/HartCmdPasses.h"

namespace kv::level38900 {

namespace {

constexpr float kSignalLow = 4.0F;
constexpr float kSignalSpanShare = 0.0625F;  // 1 / 16 mA
constexpr std::uint32_t kLevelPen = 0xFF0000;
constexpr std::uint32_t kSignalPen = 0x0000FF;
constexpr std::uint32_t kSetpointPen = 0x00FF00;
constexpr std::uint32_t kDarkGreenPen = 0x007F00;
constexpr float kTopLow = 99.99F;
constexpr float kEntryLimit = 9999.9F;

// The nice level range the signal samples are drawn on (the one of the last sample or rescale).
std::array<float, 2> g_signalRange{0.0F, 0.0F};

std::array<float, 2> DeviceLevelRange() {
    return {kv::pallas::DeviceFloat("PV_LRV"), kv::pallas::DeviceFloat("PV_URV")};
}

}  // namespace

// A scratch chart does the rounding, so the result follows the chart's own NiceScale rule instead
// of a copy of it. NiceScale takes the high end before the low one.
std::array<float, 2> NiceLevelRange(float low, float high) {
    kv::appkit::CTrendChart scratch;
    scratch.NiceScale(kv::appkit::CTrendChart::kLeftAxis, high, low);
    const kv::appkit::AxisRange nice = scratch.GetAxisRange(kv::appkit::CTrendChart::kLeftAxis);
    return {nice.min, nice.max};
}

// With a nice range of 0 to 200, 12 mA gives 0 + 8 * 0.0625 * 200 = 100, the middle of the axis.
// Nothing is clamped: a current below 4 mA lands below the nice low end.
float SignalAsLevel(float mA, const std::array<float, 2>& nice) {
    return nice[0] + (mA - kSignalLow) * kSignalSpanShare * (nice[1] - nice[0]);
}

// Keeps the value's relative place: 25 on 0 to 100 becomes 25 / 100 * 200 + 0 = 50 on 0 to 200.
float RemapLevel(float value, const std::array<float, 2>& from, const std::array<float, 2>& to) {
    const float span = from[1] - from[0];
    // Avoids a division by zero, which would otherwise occur when a rescale comes before the first
    // signal sample, while g_signalRange is still 0 to 0.
    if (span == 0.0F) {
        return value;
    }
    return (value - from[0]) / span * (to[1] - to[0]) + to[0];
}

std::string LevelUnitName() {
    return kv::devframework::FormatUnitsCode(kv::pallas::DeviceByte("PV_Units"));
}

float LevelSample() {
    return kv::pallas::DeviceFloat("Position");
}

float SignalSample() {
    const auto range = DeviceLevelRange();
    // The range is worked out anew and stored with every sample, so g_signalRange matches the
    // newest point when a rescale asks for it.
    g_signalRange = NiceLevelRange(range[0], range[1]);
    return SignalAsLevel(kv::pallas::DeviceFloat("Signal"), g_signalRange);
}

// The call uses up the old range: a second call with an unchanged device range returns equal ends.
// The caller must therefore apply the result to the stored points, or they stay on the old range.
SignalRescale TakeSignalRescale() {
    const auto range = DeviceLevelRange();
    const SignalRescale rescale{g_signalRange, NiceLevelRange(range[0], range[1])};
    g_signalRange = rescale.to;
    return rescale;
}

float SetpointSample() {
    const std::optional<float> level =
        SetpointToLevelNow(kv::pallas::DeviceFloat("Local Setpoint"), kv::pallas::DeviceByte("LC Flags"));
    return level.value_or(std::numeric_limits<float>::quiet_NaN());
}

void ComputeTrendSetpointScaling() {
    ComputeSetpointScaling(kv::pallas::DeviceFloat("PV_LRV"), kv::pallas::DeviceFloat("PV_URV"), kv::pallas::DeviceFloat("Lower SP"),
                           kv::pallas::DeviceFloat("Upper SP"));
}

kv::appkit::TrendSetup LevelTrendSetup() {
    kv::appkit::TrendSetup setup;
    setup.channels[0] = {"Level", 1037, kLevelPen, true, true, LevelSample};
    setup.channels[1] = {"Signal Output", 1047, kSignalPen, true, true, SignalSample};
    setup.channels[2] = {"Controller Setpoint", 1040, kSetpointPen, true, true, SetpointSample};
    // This channel and the next have no sample function and are switched off; drawnChannels below
    // is 3, which leaves them out.
    setup.channels[3] = {"Local Setpoint", 1039, kSetpointPen, false, false, {}};
    setup.channels[4] = {"Controller PV", 1045, kDarkGreenPen, false, false, {}};
    kv::appkit::TrendOptions& o = setup.options;
    o.historyLength = kLevelTrendHistory;
    o.rangeMin = 0.0F;
    o.rangeMax = 100.0F;
    o.topLow = kTopLow;
    o.entryMin = -kEntryLimit;
    o.entryMax = kEntryLimit;
    o.rightAxis = kv::appkit::RightAxisMode::Carried;
    o.rightFixed = {4.0F, 20.0F};
    o.appendOrder = {2, 1, 3, 4, 5};
    o.commands = {32783, 32784, 32785, 32796, 32845, 32846};
    o.leftTitle = "     (%)";
    o.rightTitle = "     (mA)";
    o.yLowLabel = "Y Low";
    o.yHighLabel = "Y High";
    o.drawnChannels = 3;
    o.resetRangesOnCopy = false;
    o.copyRanges = true;
    o.detachedHelpContext = kLevelTrendHelp;
    o.helpContext = kLevelTrendHelp;
    o.sampleOnlyChannelsOn = true;
    setup.productLabel = "38900";
    // The tag is looked up at each call, not when the setup is built. A device without the
    // variable gives an empty text.
    setup.tag = [] {
        const CKvHartVariable* tag = kv::devframework::FindDeviceVariable("Tag", false);
        return tag != nullptr ? tag->AsString(nullptr) : std::string();
    };
    setup.resetRange = DeviceLevelRange;
    setup.sampleTitle = [] { return "  (" + LevelUnitName() + ")"; };
    // The new page is built from the setup handed in, not from a fresh LevelTrendSetup().
    setup.makePage = [](kv::appkit::TrendHost& host, const kv::appkit::TrendSetup& same) {
        return new LevelTrendPage(host, same);
    };
    return setup;
}

}  // namespace kv::level38900
