/*
 * Maps pressure units to one percent scale and prepares the trend setup built on it. The factor
 * scales a reading for the left axis while the unit axis labels the right one, so both must agree
 * for each unit. The functions share only constants.
 */
#include "trend/PressureTrend.h"

namespace kv::appkit {

namespace {

// Factor times top must stay 100 for each unit: 10 × 10 bar, 0.1 × 1000 kPa, 1 × 100 psi. For
// example, 6 bar plots at 60, level with 6 on the right axis.
constexpr float kBarFactor = 10.0f;
constexpr float kKpaFactor = 0.1f;
constexpr float kBarTop = 10.0f;
constexpr float kKpaTop = 1000.0f;
constexpr float kPsiTop = 100.0f;
constexpr std::uint8_t kPressure1Sensor = 0x01;
constexpr std::uint8_t kPressure2Sensor = 0x02;

constexpr float kPercentTop = 100.0f;
constexpr float kTopLow = 99.99f;
constexpr float kRestartShift = -134217.73f;

}  // namespace

TrendSetup PercentPressureTrend() {
    TrendSetup setup;
    TrendOptions& o = setup.options;
    o.rangeMin = 0.0f;
    o.rangeMax = kPercentTop;
    o.topLow = kTopLow;
    o.rightAxis = RightAxisMode::Ratio;
    o.leftTitle = "     (%)";
    o.rightTitle = "     (%)";
    o.restartShift = kRestartShift;
    o.resetRangesOnCopy = false;
    o.copyFileState = false;
    // The function itself is stored, so no unit has to be known yet.
    setup.rightAxisForUnit = PressureUnitAxis;
    return setup;
}

float TrendPressureFactor(int unitCode) {
    switch (unitCode) {
        case kPressureUnitBar:
            return kBarFactor;
        case kPressureUnitKpa:
            return kKpaFactor;
        default:
            return 1.0f;
    }
}

UnitAxis PressureUnitAxis(int unitCode) {
    switch (unitCode) {
        case kPressureUnitBar:
            return {"     (bar)", kBarTop};
        case kPressureUnitKpa:
            return {"     (kPa)", kKpaTop};
        default:
            return {"     (psi)", kPsiTop};
    }
}

bool TrendPressureSensorPresent(int channel, std::uint8_t sensorBits) {
    switch (channel) {
        case kTrendPressure1Channel:
            return (sensorBits & kPressure1Sensor) != 0;
        case kTrendPressure2Channel:
            return (sensorBits & kPressure2Sensor) != 0;
        default:
            return true;
    }
}

}  // namespace kv::appkit
