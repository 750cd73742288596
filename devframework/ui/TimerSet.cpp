/*
 * Keeps a map of timers that are created on the first SetTimer for an id and afterwards only
 * stopped or restarted, so the connection is made once per id.
 */
#include "ui/TimerSet.h"

#include <QTimer>
#include <algorithm>
#include <string>

#include "ui/ExceptionBoundary.h"

namespace kv::ui {

TimerSet::TimerSet(QObject& owner, std::function<void(int id)> onTimer)
    : m_owner(owner), m_onTimer(std::move(onTimer)) {}

// Defined here because destroying the map needs the complete QTimer type, which the header only
// declares.
TimerSet::~TimerSet() = default;

void TimerSet::SetTimer(int id, std::chrono::milliseconds interval) {
    std::unique_ptr<QTimer>& timer = m_timers[id];
    if (!timer) {
        // Both the map and the owner would delete this timer, so the set must be destroyed before
        // the owner's children are.
        timer = std::make_unique<QTimer>(&m_owner);
        timer->setObjectName(QStringLiteral("timer%1").arg(id));
        QObject::connect(timer.get(), &QTimer::timeout, &m_owner,
                         Guarded("timer " + std::to_string(id), [this, id] { m_onTimer(id); }));
    }
    timer->start(std::max(interval, kMinimumInterval));
}

void TimerSet::KillTimer(int id) {
    if (QTimer* timer = Find(id)) {
        timer->stop();
    }
}

void TimerSet::KillAll() {
    for (auto& [id, timer] : m_timers) {
        timer->stop();
    }
}

bool TimerSet::IsActive(int id) const {
    const QTimer* timer = Find(id);
    return timer != nullptr && timer->isActive();
}

QTimer* TimerSet::Find(int id) const {
    const auto it = m_timers.find(id);
    return it == m_timers.end() ? nullptr : it->second.get();
}

}  // namespace kv::ui
