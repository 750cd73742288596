#include "trend/GlmxTrend.h"

#include <array>
#include <cstdint>
#include <limits>

#include "helpers/UnitsCode.h"
#include "kv/rc/ProgramTexts.h"
#include "sheet/GlmxSheet.h"
#include "startup/GlmxGlobals.h"
#include "trend/GlmxTrendPage.h"

namespace kv::glmx {

namespace {

// Pens as COLORREF 0x00BBGGRR: blue, black, red, green RGB(0, 192, 0), red.
constexpr std::uint32_t kLevelPen = 0xFF0000;
constexpr std::uint32_t kSetpointPen = 0x000000;
constexpr std::uint32_t kControllerSetpointPen = 0x0000FF;
constexpr std::uint32_t kControllerPvPen = 0x00C000;
constexpr std::uint32_t kSignalPen = 0x0000FF;
// The Y entries take any number: the level range has no limits of the page's own.
constexpr float kNoEntryLimit = std::numeric_limits<float>::max();
constexpr float kTimeSpan = 180.0F;  // the oldest age shown, seconds
constexpr int kNoCommand = 0;
constexpr int kTrendReportSetupCommand = 32950;
constexpr int kTrendReportCommand = 32780;

}  // namespace

std::string GlmxLevelAxisTitle() {
    return std::string(kv::rc::ProgramText("sCL5_75")) + " (" +
           kv::devframework::FormatUnitsCode(Bound<std::uint8_t>("LevUnits")) + ")";
}

kv::appkit::TrendSetup GlmxTrendSetup() {
    kv::appkit::TrendSetup setup;
    setup.channels[kLevelCurve] = {"Level", 1016, kLevelPen,
                                   true,    true, [] { return Bound<float>("Level"); }};
    // Shown and ticked with the controller (the page decides at set-up and activation).
    setup.channels[kSetpointCurve] = {
        "Local Setpoint (Level units)",     1017, kSetpointPen, true, false,
        [] { return Glmx().setpointLevel; }};
    setup.channels[kControllerSetpointCurve] = {
        "Controller Setpoint", 1018, kControllerSetpointPen, false, false, {}};
    setup.channels[kControllerPvCurve] = {"Controller PV", 1021,  kControllerPvPen,
                                          false,           false, {}};
    setup.channels[kSignalCurve] = {"Signal Output (Right Scale)",     1022, kSignalPen, true, true,
                                    [] { return Bound<float>("Sig"); }};
    setup.channels[kSignalCurve].onRightAxis = true;
    kv::appkit::TrendOptions& o = setup.options;
    o.historyLength = kGlmxTrendHistory;
    o.rangeMin = 0.0F;
    o.rangeMax = 100.0F;
    o.entryMin = -kNoEntryLimit;
    o.entryMax = kNoEntryLimit;
    // The output current on the right, from LowerSignal at the level axis's foot to UpperSignal
    // at its top, whatever level range is shown.
    o.rightAxis = kv::appkit::RightAxisMode::Mapped;
    o.rightTitle = "mA";
    o.drawnChannels = kv::appkit::kTrendChannelCount;
    o.appendOrder = {1, 2, 3, 4, 5};
    o.commands.open = kNoCommand;
    o.commands.save = kNoCommand;
    o.commands.reportSetup = kTrendReportSetupCommand;
    o.commands.report = kTrendReportCommand;
    o.yLowLabel = "Y Low";
    o.yHighLabel = "Y High";
    o.detachedHelpContext = kDetachedTrendHelp;
    o.helpContext = GlmxHelpContext(GlmxPage::Trend);
    o.resetRangesOnCopy = false;
    o.copyFileState = false;
    o.sampleWhileStopped = true;
    o.refreshResetsY = false;
    o.historyChart = true;
    o.historyWindow = kTimeSpan;
    o.productLabelShown = true;
    setup.productLabel = "GLMX";
    setup.rightRangeFor = [](float /*levelLow*/, float /*levelHigh*/) {
        return std::array<float, 2>{Bound<float>("LowerSignal"), Bound<float>("UpperSignal")};
    };
    // The setpoint curve exists only while the controller is on, ticked or not.
    setup.channelDrawn = [](int channel) {
        return channel != kSetpointCurve || Glmx().controllerEnabled;
    };
    setup.tag = [] { return Glmx().parameters.Text("Tag"); };
    setup.reportSetup = [] {
        if (GlmxSheet* sheet = Glmx().mainSheet) {
            sheet->OnReportSetup();
        }
    };
    setup.report = [] {
        if (GlmxSheet* sheet = Glmx().mainSheet) {
            sheet->OnReport();
        }
    };
    setup.makePage = [](kv::appkit::TrendHost& host, const kv::appkit::TrendSetup& same) {
        return new GlmxTrendPage(host, same);
    };
    return setup;
}

}  // namespace kv::glmx
