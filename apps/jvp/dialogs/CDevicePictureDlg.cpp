#include "dialogs/CDevicePictureDlg.h"

#include <QVBoxLayout>

#include "startup/Jvp1Globals.h"

namespace kv::jvp {

namespace {

// The placeholder's size before the picture is placed; the picture sets the final size.
constexpr int kPlaceWidth = 150;
constexpr int kPlaceHeight = 120;

}  // namespace

CDevicePictureDlg::CDevicePictureDlg(QWidget* parent)
    : DialogBase(parent, Frame::WithSystemMenu), m_place(new QWidget(this)) {
    setObjectName(QStringLiteral("devicePictureDialog"));
    setWindowTitle(QString::fromUtf8(kProgramTitle));
    Named(m_place, kPicturePlace)->setMinimumSize(kPlaceWidth, kPlaceHeight);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_place, 0, Qt::AlignLeft | Qt::AlignTop);
}

void CDevicePictureDlg::OnInitDialog() {
    // A missing picture leaves the window without one (the bitmap window logs the miss).
    m_picture.ShowBitmap(m_place, kPictureBitmap, 0, 0);
    if (!m_picture.Bitmap().isNull()) {
        m_place->setFixedSize(m_picture.Bitmap().size());
    }
}

}  // namespace kv::jvp
