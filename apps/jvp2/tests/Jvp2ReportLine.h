#pragma once
// The device report's line tests: the Monitor's line with a simulated JVP2 whose three signature
// curves answer 192 with speed bytes of their own, so a record filled from the wrong curve shows.

#include <cstdint>

#include "Jvp2MonitorFixture.h"
#include "ServerGone.h"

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

    // A JVP2 of firmware 10201 (the signatures and, its revisions being 1, the raw read of the
    // pressure calibration), each curve with its own speed.
    void StartCalibratedLine() {
        kv::hartsim::Jvp2Options options;
        options.firmware = {1, 2, 1};
        this->StartLine(options);
        GiveEachCurveItsSpeed();
    }

    // The server that goes when the device hears a given request (ServerGone.h).
    using ServerGone = kv::appkit::test::ServerGone<Jvp2ReportLineOf>;
    friend ServerGone;
};

using Jvp2ReportLine = Jvp2ReportLineOf<int>;

}  // namespace kv::jvp2::test
