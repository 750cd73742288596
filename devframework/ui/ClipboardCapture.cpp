/*
 * Renders the window that holds a widget into an image, rescales it when asked and hands it to the
 * system clipboard.
 */
#include "ui/ClipboardCapture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace kv::ui {

bool CopyWindowToClipboard(QWidget& window, double scale) {
    QWidget* top = window.window();
    // Written as a negated comparison so that a factor of NaN is refused too.
    if (!(scale > 0.0) || top->size().isEmpty()) {
        return false;
    }
    QImage image = top->grab().toImage();
    if (image.isNull()) {
        return false;
    }
    if (scale != 1.0) {
        image = image.scaled(image.size() * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QGuiApplication::clipboard()->setImage(image);
    return true;
}

}  // namespace kv::ui
