#pragma once
// For the line tests of a tuning stopped while it ran: Cancel Current Task once the tuning's 189
// has gone out, after noting the result code the simulated device holds meanwhile.

#include <cstdint>
#include <functional>
#include <utility>

#include "setup/SetupRunner.h"

namespace kv::appkit::test {

struct TuneCancel {
    bool tuning = false;  // the test sets it once 189 goes out
    bool cancelled = false;
    std::uint32_t codeWhileTuning = 0;  // as `readCode` found it just before the cancel
};

// An afterTick (or a pump's hook, with the runner at hand) that, the first time it runs after
// `state.tuning` was set, notes the device's code by `readCode`, cancels the current task and
// then runs `afterCancel` (may be empty: a test clears the faults it scripted for the put-back).
inline std::function<void(SetupRunner&)> CancelOnceWhileTuning(
    TuneCancel& state, std::function<std::uint32_t()> readCode,
    std::function<void()> afterCancel = {}) {
    return [&state, readCode = std::move(readCode),
            afterCancel = std::move(afterCancel)](SetupRunner& runner) {
        if (!state.tuning || state.cancelled) {
            return;
        }
        state.cancelled = true;
        state.codeWhileTuning = readCode();
        runner.CancelCurrentTask();
        if (afterCancel) {
            afterCancel();
        }
    };
}

}  // namespace kv::appkit::test
