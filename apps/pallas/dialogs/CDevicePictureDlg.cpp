#include "dialogs/CDevicePictureDlg.h"

#include <QLabel>
#include <QVBoxLayout>

#include "startup/PallasStartup.h"

namespace kv::pallas {

CDevicePictureDlg::CDevicePictureDlg(QWidget* parent)
    : CDevicePictureDlg(PictureOptions{}, parent) {}

CDevicePictureDlg::CDevicePictureDlg(const PictureOptions& options, QWidget* parent)
    : DialogBase(parent, Frame::WithSystemMenu),
      m_options(options),
      m_place(new QWidget(this)),
      m_remaining(new QLabel(this)) {
    setObjectName(QStringLiteral("devicePictureDialog"));
    if (!m_options.caption.empty()) {
        setWindowTitle(QString::fromStdString(m_options.caption));
    }
    Named(m_place, m_options.placeholderId)->setFixedSize(m_options.placeholderSize);
    m_remaining->setObjectName(QStringLiteral("remainingText"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_place, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_remaining);
}

void CDevicePictureDlg::ShowRemaining(int count) {
    m_remaining->setText(QStringLiteral("%1 operations remaining").arg(count));
}

std::string CDevicePictureDlg::TitleFor(std::uint8_t manufacturerId) {
    return manufacturerId == kPallasMfgId ? "Orlent PALLAS" : "Orlent LANCET";
}

void CDevicePictureDlg::OnInitDialog() {
    // A program without the picture shows the window without it (the window logs the miss).
    m_picture.ShowBitmap(m_place, m_options.bitmapId, 0, 0);
    // A larger picture would be cut at the placeholder's edge: the placeholder grows to it.
    if (!m_picture.Bitmap().isNull()) {
        m_place->setFixedSize(m_options.placeholderSize.expandedTo(m_picture.Bitmap().size()));
    }
}

}  // namespace kv::pallas
