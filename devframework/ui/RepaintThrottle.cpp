#include "ui/RepaintThrottle.h"

#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "kv/platform/Clock.h"

namespace kv::ui {

RepaintThrottle::RepaintThrottle(QWidget& widget) : m_widget(widget), m_timer(new QTimer(&widget)) {
    m_timer->setObjectName(QStringLiteral("repaintTimer"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(kPeriod);
    QObject::connect(m_timer, &QTimer::timeout, &widget, [this] { Repaint(); });
}

// The throttle lives inside its widget, so the widget and its timer are still there; the timer
// goes with the throttle, so no tick can reach a throttle that is gone.
RepaintThrottle::~RepaintThrottle() {
    delete m_timer;
}

void RepaintThrottle::Request() {
    m_whole = true;
    Due();
}

void RepaintThrottle::Request(const QRegion& area) {
    if (area.isEmpty()) {
        return;
    }
    m_area += area;
    Due();
}

bool RepaintThrottle::IsPending() const {
    return m_timer->isActive();
}

void RepaintThrottle::Due() {
    if (m_timer->isActive()) {
        return;  // the repaint at the end of this period takes it along
    }
    const auto now = platform::Clock().Now();
    if (!m_lastRepaint || now - *m_lastRepaint >= kPeriod || now < *m_lastRepaint) {
        Repaint();
        return;
    }
    const auto rest =
        std::chrono::ceil<std::chrono::milliseconds>(kPeriod - (now - *m_lastRepaint));
    m_timer->start(std::max(rest, std::chrono::milliseconds{1}));
}

void RepaintThrottle::Repaint() {
    m_lastRepaint = platform::Clock().Now();
    if (m_whole) {
        m_widget.update();
    } else if (!m_area.isEmpty()) {
        m_widget.update(m_area);
    }
    m_whole = false;
    m_area = QRegion();
}

}  // namespace kv::ui
