#pragma once
// Coalesces repaints of a live view: values may change at any rate, the widget repaints at most
// kMaxRate times a second. The first request arms a single-shot timer; later requests before it
// fires are merged into that one repaint. UI thread only.

#include <chrono>

class QTimer;
class QWidget;

namespace kv::ui {

class RepaintThrottle {
public:
    static constexpr int kMaxRate = 25;  // per second: smooth to the eye, cheap to draw
    static constexpr auto kPeriod = std::chrono::milliseconds{1000 / kMaxRate};

    // Repaints `widget` (its update()) when the timer fires. The timer is a child of `widget`.
    explicit RepaintThrottle(QWidget& widget);
    ~RepaintThrottle();
    RepaintThrottle(const RepaintThrottle&) = delete;
    RepaintThrottle& operator=(const RepaintThrottle&) = delete;

    void Request();
    bool IsPending() const;
    QTimer& Timer() const { return *m_timer; }

private:
    QTimer* m_timer;  // owned by the widget
};

}  // namespace kv::ui
