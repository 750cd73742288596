#pragma once
// For a test that wants some of its simulated devices' time in its own hands: once held, the
// devices live on a fake clock that moves only when the test advances it, so a travel, a transfer
// or a procedure lasts exactly as long as the test says, however slowly a loaded machine runs the
// program between two of the test's steps. Until then the devices keep the platform clock.

#include <optional>

#include "kv/hartsim/DeviceClock.h"
#include "kv/platform/TestClocks.h"

namespace kv::hartsim {

class HeldDeviceClock {
public:
    // Gives the devices the held clock from now on, for this object's lifetime. Call it before
    // the devices are added to their line (they take their start times from it), and stop the
    // thread that drives the line before this object goes.
    void Hold() { m_inForce.emplace(m_time); }
    bool Held() const { return m_inForce.has_value(); }
    // Moves the held devices' time on by `d`; nothing while they keep the platform clock, whose
    // time the test's own waits move.
    void Advance(kv::platform::Duration d) {
        if (Held()) {
            m_time.Advance(d);
        }
    }

private:
    kv::platform::FakeTimeSource m_time;
    std::optional<ScopedDeviceClock> m_inForce;
};

}  // namespace kv::hartsim
