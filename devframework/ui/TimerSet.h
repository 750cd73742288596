#pragma once
// Window timers by id: one repeating QTimer per id, as the programs use SetTimer/KillTimer. Setting
// an id again re-arms it with the new interval (the countdown starts over); killing it stops it
// until it is set again, so a handler can kill its timer, do slow work and set it again without
// ticks piling up. Every tick runs the handler through the exception boundary. The timers are
// children of `owner` and live on its thread (the UI thread).

#include <chrono>
#include <functional>
#include <map>
#include <memory>

class QObject;
class QTimer;

namespace kv::ui {

class TimerSet {
public:
    // Windows raises shorter intervals to this minimum; so do we, so a 0 ms timer cannot spin.
    static constexpr auto kMinimumInterval = std::chrono::milliseconds{10};

    TimerSet(QObject& owner, std::function<void(int id)> onTimer);
    ~TimerSet();
    TimerSet(const TimerSet&) = delete;
    TimerSet& operator=(const TimerSet&) = delete;

    void SetTimer(int id, std::chrono::milliseconds interval);
    void KillTimer(int id);
    void KillAll();
    bool IsActive(int id) const;
    // The timer of `id`, or nullptr when it was never set (for tests that fire it by hand).
    QTimer* Find(int id) const;

private:
    QObject& m_owner;
    std::function<void(int)> m_onTimer;
    std::map<int, std::unique_ptr<QTimer>> m_timers;
};

}  // namespace kv::ui
