/*
 * Switches the application's wait cursor; Qt stacks override cursors, so each call with true needs
 * one with false.
 */
#include <QApplication>
#include <QCursor>

#include "report/ReportOptions.h"

namespace kv::appkit {

void ShowApplicationBusy(bool busy) {
    if (QApplication::instance() == nullptr) {
        return;
    }
    if (busy) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    } else {
        QApplication::restoreOverrideCursor();
    }
}

}  // namespace kv::appkit
