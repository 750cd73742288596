#pragma once
// The wait cursor of a page or the sheet as their routines show and end it by explicit calls:
// each end takes back one show, an end without a show does nothing, and what is still shown
// goes with the object. UI thread only.

#include <QCursor>
#include <QGuiApplication>

namespace kv::level38900 {

class WaitCursorCount {
public:
    WaitCursorCount() = default;
    ~WaitCursorCount() {
        while (m_count > 0) {
            Set(false);
        }
    }
    WaitCursorCount(const WaitCursorCount&) = delete;
    WaitCursorCount& operator=(const WaitCursorCount&) = delete;

    void Set(bool on) {
        if (on) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            ++m_count;
        } else if (m_count > 0) {
            QGuiApplication::restoreOverrideCursor();
            --m_count;
        }
    }

private:
    int m_count = 0;
};

}  // namespace kv::level38900
