#include "dialogs/CBitmapWnd.h"

#include <QBitmap>
#include <QFile>
#include <QPainter>
#include <QRegion>

#include "dialogs/DialogBase.h"
#include "kv/platform/DebugOutput.h"

namespace {

const QRegion kNothingShown(-1, -1, 1, 1);

QString ResourcePath(int id) {
    for (const char* suffix : {".png", ".bmp", ""}) {
        const QString path = QStringLiteral(":/bitmaps/%1%2").arg(id).arg(QLatin1String(suffix));
        if (QFile::exists(path)) {
            return path;
        }
    }
    return {};
}

// The picture's own rectangle less every pixel of the key colour. (Which mask mode leaves the
// key pixels out of a region made from the mask is easy to get backwards; the window's test
// pins it by looking through the cut-out pixels.)
QRegion ShapeOf(const QImage& bitmap) {
    const QImage opaque = bitmap.convertToFormat(QImage::Format_RGB32);
    const QImage keep = opaque.createMaskFromColor(CBitmapWnd::kKeyColor, Qt::MaskInColor);
    return QRegion(QBitmap::fromImage(keep));
}

}  // namespace

CBitmapWnd::CBitmapWnd() : QWidget(nullptr) {
    setObjectName(kv::dialogs::ControlName(kControlId));
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
}

bool CBitmapWnd::ShowBitmap(QWidget* parent, int id, int x, int y) {
    const QString path = ResourcePath(id);
    QImage bitmap;
    if (path.isEmpty() || !bitmap.load(path)) {
        kv::platform::DebugOutput("[dialogs] bitmap resource " + std::to_string(id) + " not found");
        return false;
    }
    return ShowBitmap(parent, bitmap, x, y);
}

bool CBitmapWnd::ShowBitmap(QWidget* parent, const QImage& bitmap, int x, int y) {
    const bool wasVisible = isVisible();
    m_Bitmap = bitmap;
    setParent(parent);
    setGeometry(x, y, m_Bitmap.width(), m_Bitmap.height());
    setFixedSize(m_Bitmap.size());
    const QRegion shape = ShapeOf(m_Bitmap);
    // An empty mask means "no mask" to Qt, which would show a picture that is all key colour
    // whole; a region outside the window shows none of it instead.
    setMask(shape.isEmpty() ? kNothingShown : shape);
    m_WindowRect = QRect(mapToGlobal(QPoint(0, 0)), size());
    show();
    return wasVisible;
}

void CBitmapWnd::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_Bitmap);
}
