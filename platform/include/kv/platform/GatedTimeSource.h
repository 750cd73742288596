#pragma once
// A fast clock for tests on a simulated line that a gate may stop: real time running `factor`
// times faster, except that a driver thread asks the gate, about every millisecond of real time
// (while the gate lets the clock run freely, every few: at most 20 ms of the clock's time), how
// far the clock may run (TimePoint::max(): freely; the present time or earlier: not at all),
// and the clock never runs more than a few milliseconds of real time ahead of the driver's last
// look. A line that owes the master a request's delivery or a reply thus stops the master's reply
// wait from running out, however late a loaded machine gives the line's thread its turn, and a
// driver that gets no turn itself stops the clock rather than letting it run unwatched.
//
// A stop that lasts `stopLimit` of real time is given up until the gate lets go of it again, so
// a line that owes something for good (nobody reads it any more) cannot hang a test.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "kv/platform/Clock.h"

namespace kv::platform {

class GatedTimeSource final : public TimeSource {
public:
    // How far the clock may run now.
    using Gate = std::function<TimePoint()>;

    // Real time after which a stop is given up, unless told otherwise.
    static constexpr auto kStopLimit = std::chrono::milliseconds{500};
    // How far (in real time at the clock's rate) the clock may run ahead of the driver's last look.
    static constexpr auto kLead = std::chrono::milliseconds{10};

    explicit GatedTimeSource(double factor, std::chrono::milliseconds stopLimit = kStopLimit);
    ~GatedTimeSource() override;
    GatedTimeSource(const GatedTimeSource&) = delete;
    GatedTimeSource& operator=(const GatedTimeSource&) = delete;

    TimePoint Now() const override;
    std::chrono::system_clock::time_point WallNow() const override;
    WaitEnd WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                      TimePoint deadline, const std::function<bool()>& pred,
                      bool hold = false) override;
    // The real time that passes until this clock reaches `deadline` at the present rate (at
    // least a short slice while the clock stands at a stop short of it).
    Duration RealTimeUntil(TimePoint deadline) const;
    // True while the clock stands at a stop (the gate's, or the driver's last look that the
    // clock has caught up with): it does not move on before something else happens.
    bool Stopped() const;
    // Changes the rate from now on (time never jumps).
    void SetFactor(double factor);
    double Factor() const;
    // The real time between two of the driver's looks: a millisecond while the gate holds the
    // clock back, longer (up to 20 ms of the clock's time at `factor`, 4 ms at most) while it
    // lets the clock run freely.
    static std::chrono::steady_clock::duration LookInterval(bool gateOpen, double factor);
    // Sets the gate and starts the driver; an empty gate lets the clock run freely. Once this
    // returns the previous gate is not called again (the objects it looks at may go).
    void SetGate(Gate gate);

private:
    struct Rate {
        double factor;
        std::chrono::steady_clock::time_point realStart;  // when the rate was last anchored
        TimePoint start;                                  // this clock's time then
    };
    // The clock's time at real time `real`, and whether a stop or the lead holds it back.
    TimePoint At(std::chrono::steady_clock::time_point real, bool* stopped = nullptr) const;
    // Makes the present time the start of the rate (m_mutex held).
    TimePoint Anchor(std::chrono::steady_clock::time_point real);
    void Drive(const std::stop_token& stop);
    // Looks at the gate; returns the real time until the driver's next look.
    std::chrono::steady_clock::duration Look();

    mutable std::mutex m_mutex;  // guards m_rate, m_ceiling
    Rate m_rate;
    TimePoint m_ceiling = TimePoint::max();  // the clock stands here until the driver moves it
    TimePoint m_origin;
    std::chrono::system_clock::time_point m_wallStart;
    std::chrono::milliseconds m_stopLimit;

    Gate m_gate;  // set only while no driver runs
    // When the present stop began (driver thread only), and whether it was given up.
    std::optional<std::chrono::steady_clock::time_point> m_stopSince;
    bool m_stopGivenUp = false;
    std::jthread m_driver;  // last: stopped before the members it uses go
};

}  // namespace kv::platform
