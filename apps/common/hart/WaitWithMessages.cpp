#include "hart/WaitWithMessages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <algorithm>
#include <chrono>
#include <cstdint>

#include "kv/platform/Clock.h"

namespace kv::appkit {

namespace {

// Events are handled in slices of this much clock time, so the wait neither spins nor lets a
// window go unpainted for long.
constexpr std::uint32_t kSliceMs = 5;

// Swallows every timer event of the thread while installed.
class TimerEventDropper final : public QObject {
public:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        return event->type() == QEvent::Timer;
    }
};

int g_waitDepth = 0;

}  // namespace

bool IsWaitingWithMessages() {
    return g_waitDepth > 0;
}

void WaitWithMessages(int milliseconds) {
    if (milliseconds <= 0) {
        return;
    }
    const auto wanted = static_cast<std::uint32_t>(milliseconds);
    const std::uint32_t start = kv::platform::GetTickCount();
    QCoreApplication* application = QCoreApplication::instance();
    // The filter and the depth are undone however the wait ends.
    struct Scope {
        QCoreApplication* application;
        TimerEventDropper dropper;
        explicit Scope(QCoreApplication* app) : application(app) {
            if (application != nullptr) {
                application->installEventFilter(&dropper);
            }
            ++g_waitDepth;
        }
        ~Scope() {
            --g_waitDepth;
            if (application != nullptr) {
                application->removeEventFilter(&dropper);
            }
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    } scope(application);
    for (;;) {
        if (application != nullptr) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        // Unsigned difference: right across the tick counter's wrap.
        const std::uint32_t passed = kv::platform::GetTickCount() - start;
        if (passed >= wanted) {
            return;
        }
        kv::platform::Sleep(std::min(kSliceMs, wanted - passed));
    }
}

}  // namespace kv::appkit
