#pragma once
// The wait cursor while a piece of device work runs on the UI thread, restored however the work
// ends; nothing without an application object (the models' tests run without one).

#include <QApplication>

namespace kv::jvp4000 {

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

}  // namespace kv::jvp4000
