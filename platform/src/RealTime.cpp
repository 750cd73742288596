#include "kv/platform/RealTime.h"

#include "kv/platform/GatedTimeSource.h"
#include "kv/platform/TestClocks.h"

namespace kv::platform {

namespace {

// The source that decides the time (through any ForwardingTimeSource).
const TimeSource& DecidingSource() {
    const TimeSource* source = &Clock();
    while (const auto* forwarding = dynamic_cast<const ForwardingTimeSource*>(source)) {
        source = &forwarding->Inner();
    }
    return *source;
}

}  // namespace

std::optional<Duration> RealTimeUntil(TimePoint deadline) {
    const TimeSource& clock = DecidingSource();
    if (dynamic_cast<const FakeTimeSource*>(&clock) != nullptr) {
        return std::nullopt;
    }
    if (deadline == TimePoint::max()) {
        return Duration::max();
    }
    if (const auto* fast = dynamic_cast<const FastTimeSource*>(&clock)) {
        return fast->RealTimeUntil(deadline);
    }
    if (const auto* gated = dynamic_cast<const GatedTimeSource*>(&clock)) {
        return gated->RealTimeUntil(deadline);
    }
    // The system clock, and any other source that runs with real time.
    return deadline - clock.Now();
}

bool ClockStandsStill() {
    const auto* gated = dynamic_cast<const GatedTimeSource*>(&DecidingSource());
    return gated != nullptr && gated->Stopped();
}

}  // namespace kv::platform
