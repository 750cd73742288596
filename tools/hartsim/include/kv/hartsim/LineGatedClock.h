#pragma once
// The gate of a line test's fast clock (a GatedTimeSource) on a simulated serial line: while the
// line owes the master a request's delivery or a reply, or is still taking a request in, the clock
// stands, so a loaded machine that is slow to hand bytes over never makes a device look as if it
// did not answer. A stopped simulator owes nothing, so a lost line's time-outs still run out.

#include <chrono>

#include "kv/hartsim/SerialSimulator.h"
#include "kv/platform/GatedTimeSource.h"

namespace kv::hartsim {

// Real time after which a gated clock goes on although the line still owes something: longer than
// a thread of a loaded machine waits for its turn, far shorter than any test's limit. No passing
// test reaches it (a line owes for good only when something hangs); 2 s was reached on 2 cores
// running 32 sanitized tests beside a build.
inline constexpr auto kLineStopLimit = std::chrono::seconds{10};

// Gates `clock` on what `serial` owes. The gate goes (`clock.SetGate({})`) before `serial` does.
inline void GateClockOnLine(kv::platform::GatedTimeSource& clock, const SerialSimulator& serial) {
    clock.SetGate([&serial] { return serial.OwedUntil(); });
}

}  // namespace kv::hartsim
