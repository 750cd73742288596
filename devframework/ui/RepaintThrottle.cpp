#include "ui/RepaintThrottle.h"

#include <QTimer>
#include <QWidget>

namespace kv::ui {

RepaintThrottle::RepaintThrottle(QWidget& widget) : m_timer(new QTimer(&widget)) {
    m_timer->setObjectName(QStringLiteral("repaintTimer"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(kPeriod);
    QObject::connect(m_timer, &QTimer::timeout, &widget, [&widget] { widget.update(); });
}

RepaintThrottle::~RepaintThrottle() = default;

void RepaintThrottle::Request() {
    if (!m_timer->isActive()) {
        m_timer->start();
    }
}

bool RepaintThrottle::IsPending() const {
    return m_timer->isActive();
}

}  // namespace kv::ui
