/*
 * Reads the time-in-range histogram from the device and turns it into bar percentages and
 * captions. Read sends the histogram command twice, for the low and the high part, then collects
 * the ten variables as seconds and passes them to DetailBarsOf. The result is stored only when all
 * of that succeeded.
 */
#include "diag/DiagDetailModel.h"

#include <exception>

#include "basicsetup/CL1SetupAccess.h"
#include "device/CHartDevice.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "maintenance/DeviceValues.h"
#include "monitor/LevelValues.h"

namespace kv::level38900 {

namespace {

constexpr int kHistogramCommand = 160;
constexpr int kHistogramLow = 1;
constexpr int kHistogramHigh = 2;
constexpr int kDetailSecondsPerHour = 3600;
constexpr float kPercentScale = 0.01F;

// In bar order, lowest range first; the index here is the index of the bar.
constexpr std::array<const char*, kDetailBars> kRangeVariables{
    "dgTime_0to9_Percent",   "dgTime_10to19_Percent", "dgTime_20to29_Percent",
    "dgTime_30to39_Percent", "dgTime_40to49_Percent", "dgTime_50to59_Percent",
    "dgTime_60to69_Percent", "dgTime_70to79_Percent", "dgTime_80to89_Percent",
    "dgTime_90to99_Percent"};

}  // namespace

DetailBars DetailBarsOf(const std::array<float, kDetailBars>& seconds) {
    std::array<long long, kDetailBars> hours{};
    long long total = 0;
    for (std::size_t i = 0; i < kDetailBars; ++i) {
        // The whole seconds, then whole hours, both truncated toward zero.
        hours[i] = static_cast<long long>(seconds[i]) / kDetailSecondsPerHour;
        total += hours[i];
    }
    const float scale = static_cast<float>(total) * kPercentScale;
    DetailBars bars;
    for (std::size_t i = 0; i < kDetailBars; ++i) {
        // With 3 and 1 hours the scale is 0.04 and the bars get 75 and 25. Fractions are cut, so
        // three equal bars get 33 each. A total of 0 hours would divide by zero and gives 0.
        bars[i].percent =
            scale != 0.0F ? static_cast<int>(static_cast<float>(hours[i]) / scale) : 0;
        bars[i].caption = std::to_string(hours[i]);
    }
    return bars;
}

bool DiagDetailModel::Read() {
    // Declared outside the try because the handler passes it to the error box.
    CmdCtrlBlock block(true, 1, 0);
    try {
        CHartDevice* device = CHartDevice::GetInstance(false);
        device->SendHartCmd(kHistogramCommand, &block, kHistogramLow);
        device->SendHartCmd(kHistogramCommand, &block, kHistogramHigh);
        std::array<float, kDetailBars> seconds{};
        for (std::size_t i = 0; i < kDetailBars; ++i) {
            seconds[i] = static_cast<float>(kv::pallas::DeviceNumber(kRangeVariables[i]));
        }
        m_bars = DetailBarsOf(seconds);
        return true;
    } catch (CKvHartException& error) {
        ShowHartExceptionBox(error, &block);
    } catch (const std::exception&) {
        LevelMessageBox(kDetailInitFailed, MB_OK | MB_ICONERROR);
    }
    return false;
}

}  // namespace kv::level38900
