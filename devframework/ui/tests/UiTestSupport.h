#pragma once
// Helpers for the window tests: timers are fired by hand instead of waiting for real time.

#include <QCoreApplication>
#include <QTimer>
#include <QTimerEvent>

namespace kv::ui::test {

// Delivers one tick of a running timer now, as its expiry would; false when it is not running.
[[nodiscard]] inline bool FireTimer(QTimer& timer) {
    if (!timer.isActive()) {
        return false;
    }
    QTimerEvent tick(timer.timerId());
    QCoreApplication::sendEvent(&timer, &tick);
    return true;
}

}  // namespace kv::ui::test
