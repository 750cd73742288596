#pragma once
// Events with Windows semantics: an auto-reset event releases one waiter and resets itself, a
// manual-reset event stays set until Reset. Waits run on the platform time source.

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "kv/platform/Clock.h"

namespace kv::platform {

class Event {
public:
    enum class Kind { AutoReset, ManualReset };
    explicit Event(Kind kind, bool initiallySet = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;

    // True when the event was (or became) set within the timeout; an auto-reset event is then
    // reset by this wait.
    [[nodiscard]] bool Wait(std::uint32_t timeoutMs = kInfinite);
    [[nodiscard]] bool WaitUntil(TimePoint deadline);

private:
    const bool m_manual;
    mutable std::mutex m_mutex;  // guards m_set
    std::condition_variable m_cv;
    bool m_set;
};

}  // namespace kv::platform
