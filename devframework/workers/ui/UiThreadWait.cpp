#include "workers/ui/UiThreadWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <cstdint>

#include "kv/platform/Clock.h"
#include "workers/WorkerThreadCore.h"

namespace kv::devframework {

bool WaitForThreadEndPumping(WorkerThreadCore& thread, std::uint32_t waitMs) {
    // Without an application object there is no queue to keep moving (and a local loop would
    // return at once): the plain wait is the right one then.
    if (QCoreApplication::instance() == nullptr) {
        return thread.WaitForEnd(waitMs);
    }
    QEventLoop loop;
    // The loop's end posts the quit to this thread; a quit posted before exec() starts is
    // handled by it, and one still queued when the loop object goes is dropped with it.
    thread.SetEndHook(
        [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (!thread.HasEnded()) {
        if (waitMs != kv::platform::kInfinite) {
            timeout.start(static_cast<int>(std::min<std::uint32_t>(waitMs, INT32_MAX)));
        }
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    thread.SetEndHook({});
    return thread.HasEnded();
}

}  // namespace kv::devframework
