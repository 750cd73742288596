#pragma once
// The wait cursor while a piece of device work runs on the UI thread, restored however the work
// ends. UI thread only.

#include <QApplication>

namespace kv::ui {

// The application's override cursor; nothing without an application object (the models' tests
// run without one).
class WaitCursor {
public:
    WaitCursor() : m_shown(QApplication::instance() != nullptr) {
        if (m_shown) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
    }
    ~WaitCursor() {
        if (m_shown) {
            QApplication::restoreOverrideCursor();
        }
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_shown;
};

// The wait cursor of a page or sheet that shows it itself: `host.SetWaitCursor(true)` on entry,
// `host.SetWaitCursor(false)` on leaving the scope.
template <class Host>
class HostWaitCursor {
public:
    explicit HostWaitCursor(Host& host) : m_host(host) { m_host.SetWaitCursor(true); }
    ~HostWaitCursor() { m_host.SetWaitCursor(false); }
    HostWaitCursor(const HostWaitCursor&) = delete;
    HostWaitCursor& operator=(const HostWaitCursor&) = delete;

private:
    Host& m_host;
};

}  // namespace kv::ui
