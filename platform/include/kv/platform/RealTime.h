#pragma once
// Waits that the kernel times (poll on descriptors) take their time-out from here, so that the
// time source in force still decides when a deadline has come.

#include <optional>

#include "kv/platform/Clock.h"

namespace kv::platform {

// The real time left until `deadline` of the time source in force: negative once it has passed,
// Duration::max() for TimePoint::max(). Empty while a fake clock is in force, whose time moves
// only when a test advances it, whatever the deadline: a wait then goes through
// TimeSource::WaitUntil with a predicate that looks at the descriptors.
// With a ForwardingTimeSource in force, the source it forwards to decides.
std::optional<Duration> RealTimeUntil(TimePoint deadline);

// True while the time source in force stands still until something else happens (a gated test
// clock at a stop: the simulated line waits for this process to take what it sent). A thread
// that sleeps on its own until a time of that clock then wakes for nothing until the stop ends;
// the real clock never stands still.
bool ClockStandsStill();

// A time source that keeps the time of another one and only looks on (a test's record of the
// waits a thread makes): its real time is that other source's.
class ForwardingTimeSource : public TimeSource {
public:
    virtual const TimeSource& Inner() const = 0;
};

}  // namespace kv::platform
