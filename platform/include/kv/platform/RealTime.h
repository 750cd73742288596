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
std::optional<Duration> RealTimeUntil(TimePoint deadline);

}  // namespace kv::platform
