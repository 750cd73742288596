#pragma once
// How a window learns that its command worker finished a pass: the handler runs on the window's
// thread, posted (the worker does not wait) or sent (the worker waits until it ran; on the
// window's own thread it runs at once). An exception from the handler is reported there and
// goes no further.

#include <functional>

class QObject;

namespace kv::devframework {

void PostHartCmdDone(QObject* window, std::function<void()> handler);
void SendHartCmdDone(QObject* window, std::function<void()> handler);

}  // namespace kv::devframework
