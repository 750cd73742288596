#pragma once
// A Monitor model's poll tick in a line test. A tick sends its reads without waiting: the
// server's IO thread carries them out after the tick returned, and a loaded machine may end
// their exchanges well after the tick's period. The next tick, or the test, reads their outcome,
// so a tick in a test lasts until the exchanges it sent have ended, and at least its period on
// the clock in force (the fixture's fast clock).
//
// The model is one of the Monitors that tell it: ReadsUnderWay() holds while the server's IO
// thread has not yet ended the exchange of a read the Monitor sent without waiting.

#include <gtest/gtest.h>

#include <chrono>

#include "ClockHelpers.h"
#include "kv/platform/Clock.h"

namespace kv::appkit::test {

// Real time the exchanges of one tick may take at most: only a hang reaches it.
inline constexpr auto kTickExchangeLimit = std::chrono::seconds{60};

// The rest of a tick that began at `start` (on the clock in force): until the exchanges the
// tick sent have ended, and until `period` has passed since `start`. Fails when an exchange
// never ends.
template <class MonitorModel>
void AwaitMonitorTickEnd(MonitorModel& model, kv::platform::TimePoint start,
                         kv::platform::Duration period) {
    ASSERT_TRUE(kv::hartio::test::Eventually([&model] { return !model.ReadsUnderWay(); },
                                             kTickExchangeLimit))
        << "the exchange of a read the tick sent never ended";
    if (const kv::platform::TimePoint end = start + period; kv::platform::Clock().Now() < end) {
        kv::platform::Clock().SleepUntil(end);
    }
}

// `ticks` ticks of `model`: each runs `fire` (the model's timer handler, and what the test does
// around it), then the rest of the tick.
template <class MonitorModel, class Fire>
void RunMonitorTicks(MonitorModel& model, Fire&& fire, kv::platform::Duration period,
                     int ticks = 1) {
    for (int i = 0; i < ticks; ++i) {
        const kv::platform::TimePoint start = kv::platform::Clock().Now();
        fire();
        ASSERT_NO_FATAL_FAILURE(AwaitMonitorTickEnd(model, start, period));
    }
}

}  // namespace kv::appkit::test
