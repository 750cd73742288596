#pragma once
// Orlent JVP II XR's trend: the shared trend page with the positioner's five channels (position,
// the Monitor's manual and signal setpoints, and the two pressures on the percent axis by their
// unit), the right axis in the pressure unit, the pressure captions by firmware and sensors, the
// "Position Setpoint" scale that moves the manual setpoint, and the link through which the
// Monitor, the Configure page and the sheet reach the trend page in use (the detached window's
// while it exists). UI thread only.

#include <QPointer>
#include <array>
#include <functional>

#include "sheet/Jvp2xrPageHooks.h"
#include "trend/TrendSetup.h"

namespace kv::appkit {
class CTrendPage;
class MainSheet;
}  // namespace kv::appkit

namespace kv::jvp2xr {

// Whether the device has the pressure sensor of trend channel `channel` (numbered from 0) by
// bits 0 and 1 of "OptionConfig" byte 0; the other channels always exist.
bool TrendPressureAvailable(int channel);
// The pressure check boxes' captions with the name of `unitCode`: "Pressure (unit)" below
// firmware 30105 or on a single-sensor device, else "Pressure 1 (unit)" and "Pressure 2 (unit)";
// a single-sensor device hides Pressure 2.
void TrendPressureLabels(
    int unitCode, std::array<kv::appkit::TrendChannel, kv::appkit::kTrendChannelCount>& channels);
// Pressure 2 is drawn only while the device reports two sensors (bit 1 of "OptionConfig" byte 1
// clear).
bool TrendChannelDrawn(int channel);
// The scale's setpoint pointer moves in Manual, or in Setup without a sub-mode, at access level
// 1 or more.
bool TrendSetpointEnabled();

// The trend's set-up; `manualSetpoint` is the Monitor's manual setpoint entry, which a moved
// pointer reaches only while TrendSetpointEnabled().
kv::appkit::TrendSetup Jvp2xrTrendSetup(std::function<void(float percent)> manualSetpoint);

// The trend operations the Monitor, the Configure page and the sheet call, on the current trend
// page (the main sheet's page when none is current).
class Jvp2xrTrendLink final : public TrendHooks {
public:
    void SetSheet(kv::appkit::MainSheet* sheet);

    void AddSamples() override;
    void SetPressureUnits(int code) override;
    void UpdatePressureLabels() override;
    void ApplyPressureUnits() override;
    void RefreshUnits() override;

private:
    kv::appkit::CTrendPage* PageInUse() const;

    QPointer<kv::appkit::MainSheet> m_sheet;
};

}  // namespace kv::jvp2xr
