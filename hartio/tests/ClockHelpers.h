#pragma once
// Waiting for the threads under test to reach the fake clock before it is advanced.

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "kv/platform/TestClocks.h"

namespace kv::hartio::test {

// Waits (real time, bounded) until pred holds: for a condition a thread under test brings about.
// The bound is generous, as a loaded machine can keep a new thread from running for seconds.
inline bool Eventually(const std::function<bool()>& pred,
                       std::chrono::milliseconds limit = std::chrono::seconds{20}) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds{200});
    }
    return true;
}

// Waits (real time, bounded) until exactly n timed waits are pending on the clock: a timer
// thread has taken up its new due time, or dropped a cancelled one.
inline bool WaitForPending(kv::platform::FakeTimeSource& clock, std::size_t n) {
    return Eventually([&clock, n] { return clock.PendingWaiters() == n; });
}

// Advances the clock in steps until the future is ready or `limit` of fake time has passed.
template <class T>
bool AdvanceUntilReady(kv::platform::FakeTimeSource& clock, std::future<T>& future,
                       kv::platform::Duration step, kv::platform::Duration limit) {
    for (kv::platform::Duration passed{0}; passed <= limit; passed += step) {
        if (future.wait_for(std::chrono::milliseconds{1}) == std::future_status::ready) {
            return true;
        }
        clock.Advance(step);
    }
    return future.wait_for(std::chrono::milliseconds{100}) == std::future_status::ready;
}

// For a future whose thread is the clock's only waiter: each step advances only once that
// thread waits again, so no step passes it by and its waits add up exactly.
template <class T>
bool StepWithWaiter(kv::platform::FakeTimeSource& clock, std::future<T>& future,
                    kv::platform::Duration step, kv::platform::Duration limit) {
    const auto realLimit = std::chrono::steady_clock::now() + std::chrono::seconds{10};
    for (kv::platform::Duration passed{0};
         passed <= limit && std::chrono::steady_clock::now() < realLimit;) {
        if (future.wait_for(std::chrono::milliseconds{0}) == std::future_status::ready) {
            return true;
        }
        if (clock.WaitForWaiters(1, std::chrono::milliseconds{10})) {
            clock.Advance(step);
            passed += step;
        }
    }
    return future.wait_for(std::chrono::milliseconds{100}) == std::future_status::ready;
}

}  // namespace kv::hartio::test
