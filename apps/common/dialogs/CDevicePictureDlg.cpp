#include "dialogs/CDevicePictureDlg.h"

#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPoint>
#include <QVBoxLayout>
#include <utility>

namespace kv::appkit {

namespace {

// The placeholder's 85 x 65 dialog units at an 8-point font (1.6 pixels per unit across,
// 1.625 down).
constexpr QSize kPlaceholderSize(136, 106);
constexpr int kMargin = 11;  // 7 dialog units

}  // namespace

CDevicePictureDlg::CDevicePictureDlg(DevicePictureOptions options, QWidget* parent)
    : DialogBase(parent, Frame::WithSystemMenu),
      m_options(std::move(options)),
      m_placeholder(Named(new QFrame(this), kPicture)),
      m_remaining(new QLabel(this)) {
    setObjectName(QStringLiteral("devicePictureDialog"));
    setWindowTitle(QString::fromStdString(m_options.caption));
    m_placeholder->setFixedSize(kPlaceholderSize);
    m_remaining->setObjectName(QStringLiteral("remainingText"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->addWidget(m_placeholder, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_remaining);
}

void CDevicePictureDlg::ShowRemaining(int count) {
    m_remaining->setText(QStringLiteral("%1 operations remaining").arg(count));
}

void CDevicePictureDlg::OnInitDialog() {
    layout()->activate();
    const QPoint corner = m_placeholder->mapTo(this, QPoint(0, 0));
    m_bitmap.ShowBitmap(this, m_options.bitmapId, corner.x(), corner.y());
    if (m_bitmap.Bitmap().isNull()) {
        return;  // no picture: the dialog shows its caption and count alone
    }
    m_bitmap.raise();
    // A picture larger than its placeholder takes the room it needs, so that the count below
    // stays clear of it; the corner stays where it is.
    m_placeholder->setFixedSize(kPlaceholderSize.expandedTo(m_bitmap.size()));
}

}  // namespace kv::appkit
