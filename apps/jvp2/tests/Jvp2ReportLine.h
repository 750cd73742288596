#pragma once
// The device report's line tests: the Monitor's line with a simulated JVP2 whose three signature
// curves answer 192 with speed bytes of their own, so a record filled from the wrong curve shows.

#include <cstdint>

#include "Jvp2MonitorFixture.h"

namespace kv::jvp2::test {

// The speed byte of curve 0 (current), 1 (saved) and 2 (baseline).
inline constexpr std::uint8_t kCurrentSpeed = 5;
inline constexpr std::uint8_t kSavedSpeed = 3;
inline constexpr std::uint8_t kBaselineSpeed = 4;

template <class Param>
class Jvp2ReportLineOf : public Jvp2MonitorLineOf<Param> {
protected:
    // After StartLine.
    void GiveEachCurveItsSpeed() {
        this->Device([](kv::hartsim::Jvp2Model& device) {
            device.SetSignatureSpeed(0, kCurrentSpeed);
            device.SetSignatureSpeed(1, kSavedSpeed);
            device.SetSignatureSpeed(2, kBaselineSpeed);
        });
    }
};

using Jvp2ReportLine = Jvp2ReportLineOf<int>;

}  // namespace kv::jvp2::test
