#pragma once
// Coalesces repaints of a live view: values may change at any rate, the widget repaints at most
// kMaxRate times a second. A request a period or more after the last repaint repaints at once
// (in the same pass of the event loop, so a value shown at each poll tick costs no wake-up of
// its own); a request sooner than that arms a single-shot timer for the rest of the period, and
// later requests before it fires are merged into that one repaint. A request may name the part
// of the widget that changed; the repaint then covers only the parts named since the last one
// (any request for the whole widget makes it whole). Time is read from the suite's clock.
// UI thread only.

#include <QRegion>
#include <chrono>
#include <optional>

class QTimer;
class QWidget;

namespace kv::ui {

class RepaintThrottle {
public:
    static constexpr int kMaxRate = 25;  // per second: smooth to the eye, cheap to draw
    static constexpr auto kPeriod = std::chrono::milliseconds{1000 / kMaxRate};

    // Repaints `widget` (its update()) when the timer fires. The timer is a child of `widget`;
    // the throttle belongs to the widget and must not outlive it.
    explicit RepaintThrottle(QWidget& widget);
    ~RepaintThrottle();
    RepaintThrottle(const RepaintThrottle&) = delete;
    RepaintThrottle& operator=(const RepaintThrottle&) = delete;

    void Request();
    void Request(const QRegion& area);
    bool IsPending() const;
    QTimer& Timer() const { return *m_timer; }

private:
    void Due();
    void Repaint();

    QWidget& m_widget;
    QTimer* m_timer;  // owned by the widget
    std::optional<std::chrono::steady_clock::time_point> m_lastRepaint;
    QRegion m_area;
    bool m_whole = false;
};

}  // namespace kv::ui
