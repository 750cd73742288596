#pragma once
// Helpers for the window tests: timers are fired by hand instead of waiting for real time.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QTimerEvent>
#include <QWidget>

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

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

// Shows `widget` and lets it paint until a pass of the event loop paints nothing more (a shown
// window's activation repaints it once more), so that later paints come only from later changes.
inline void ShowAndPaint(QWidget& widget) {
    PaintCounter counter(widget);
    widget.show();
    for (int pass = 0; pass < 10; ++pass) {
        const int before = counter.paints;
        QCoreApplication::processEvents();
        if (pass > 0 && counter.paints == before) {
            break;
        }
    }
    widget.removeEventFilter(&counter);
}

}  // namespace kv::ui::test
