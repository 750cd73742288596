#include "dialogs/CDevicePictureDlg.h"

#include <QVBoxLayout>

#include "startup/PallasStartup.h"

namespace kv::pallas {

namespace {

// The placeholder's size: the picture's own size on the dialog (74 x 70 dialog units).
constexpr int kPlaceWidth = 111;
constexpr int kPlaceHeight = 114;

}  // namespace

CDevicePictureDlg::CDevicePictureDlg(QWidget* parent)
    : DialogBase(parent, Frame::WithSystemMenu), m_place(new QWidget(this)) {
    setObjectName(QStringLiteral("devicePictureDialog"));
    Named(m_place, kPicturePlace)->setFixedSize(kPlaceWidth, kPlaceHeight);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_place);
}

std::string CDevicePictureDlg::TitleFor(std::uint8_t manufacturerId) {
    return manufacturerId == kPallasMfgId ? "Orlent PALLAS" : "Orlent LANCET";
}

void CDevicePictureDlg::OnInitDialog() {
    // A program without the picture shows the window without it (the window logs the miss).
    m_picture.ShowBitmap(this, kPictureBitmap, m_place->x(), m_place->y());
}

}  // namespace kv::pallas
