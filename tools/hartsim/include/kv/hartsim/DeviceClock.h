#pragma once
// The time the simulated devices live by: a valve's travel, a mode that settles, a procedure that
// runs, a delayed response that falls due. It is the platform clock in force unless a test gives
// the devices a clock of their own, typically a fake clock that only the test advances: the
// instruments then stand still between two of the test's readings however slowly the machine
// runs, while the line's own timings (pacing, turnaround, late replies, bursts, the second
// master) stay on the platform clock.
//
// Give the devices their clock before adding them to a line or installing a model: their start
// times are taken from it.

#include "kv/platform/Clock.h"

namespace kv::hartsim {

// The clock in force for the simulated devices.
const kv::platform::TimeSource& DeviceClock();

// Gives the simulated devices `clock` for its lifetime and restores the previous one afterwards.
class ScopedDeviceClock {
public:
    explicit ScopedDeviceClock(const kv::platform::TimeSource& clock);
    ~ScopedDeviceClock();
    ScopedDeviceClock(const ScopedDeviceClock&) = delete;
    ScopedDeviceClock& operator=(const ScopedDeviceClock&) = delete;

private:
    const kv::platform::TimeSource* m_previous;
};

}  // namespace kv::hartsim
