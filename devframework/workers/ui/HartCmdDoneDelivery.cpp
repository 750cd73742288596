#include "workers/ui/HartCmdDoneDelivery.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <utility>

#include "ui/ExceptionBoundary.h"

namespace kv::devframework {

namespace {
constexpr const char* kWhere = "WM_HARTCMD_DONE";
}  // namespace

void PostHartCmdDone(QObject* window, std::function<void()> handler) {
    // With the window as context, a call still queued when the window goes is dropped.
    QMetaObject::invokeMethod(
        window, [handler = std::move(handler)] { kv::ui::RunGuarded(kWhere, handler); },
        Qt::QueuedConnection);
}

void SendHartCmdDone(QObject* window, std::function<void()> handler) {
    if (QThread::currentThread() == window->thread()) {
        kv::ui::RunGuarded(kWhere, handler);
        return;
    }
    QMetaObject::invokeMethod(
        window, [&handler] { kv::ui::RunGuarded(kWhere, handler); }, Qt::BlockingQueuedConnection);
}

}  // namespace kv::devframework
