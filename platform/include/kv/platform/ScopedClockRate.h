#pragma once
// A test clock's rate for one scope: the guard keeps the rate the clock runs at when it is made
// and puts it back when it goes, however the scope ends (a failed assertion returns early, a
// throw unwinds). A test that runs the clock faster through a gone line's time-outs, or through a
// pause with nothing on the line, leaves the clock at the rate it found: the program's shut-down
// waits for its server's thread on that clock, and at a sped-up rate a loaded machine's
// scheduling alone would miss the server's stop limit.
//
// `RatedClock` is a test clock with Factor() and SetFactor() (FastTimeSource, GatedTimeSource);
// the guard lives on the thread that made it, the clock may be read from any thread meanwhile.

namespace kv::platform {

template <class RatedClock>
class ScopedClockRate {
public:
    // Keeps the present rate; the scope may change it, and gets it back at the end.
    explicit ScopedClockRate(RatedClock& clock) : m_clock(clock), m_before(clock.Factor()) {}
    // Runs the clock at `factor` for the scope.
    ScopedClockRate(RatedClock& clock, double factor) : ScopedClockRate(clock) {
        clock.SetFactor(factor);
    }
    ~ScopedClockRate() { m_clock.SetFactor(m_before); }
    ScopedClockRate(const ScopedClockRate&) = delete;
    ScopedClockRate& operator=(const ScopedClockRate&) = delete;

private:
    RatedClock& m_clock;
    double m_before;
};

}  // namespace kv::platform
