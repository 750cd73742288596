#include "dialogs/CDevicePictureDlg.h"

#include <QVBoxLayout>

#include "startup/PallasStartup.h"

namespace kv::pallas {

CDevicePictureDlg::CDevicePictureDlg(QWidget* parent)
    : DialogBase(parent, Frame::WithSystemMenu), m_place(new QWidget(this)) {
    setObjectName(QStringLiteral("devicePictureDialog"));
    Named(m_place, kPicturePlace)->setFixedSize(kPictureWidth, kPictureHeight);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_place);
}

std::string CDevicePictureDlg::TitleFor(std::uint8_t manufacturerId) {
    return manufacturerId == kPallasMfgId ? "Orlent PALLAS" : "Orlent LANCET";
}

void CDevicePictureDlg::OnInitDialog() {
    // A program without the picture shows the window without it (the window logs the miss).
    m_picture.ShowBitmap(m_place, kPictureBitmap, 0, 0);
}

}  // namespace kv::pallas
