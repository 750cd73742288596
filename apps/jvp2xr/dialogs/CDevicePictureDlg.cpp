#include "dialogs/CDevicePictureDlg.h"

#include <QVBoxLayout>

#include "helpers/Jvp2xrCommandRules.h"
#include "startup/Jvp2xrGlobals.h"

namespace kv::jvp2xr {

namespace {

constexpr std::uint8_t kOtherHousingLevel = 1;
// The placeholder's size before the picture is placed; the picture sets the final size.
constexpr int kPlaceWidth = 150;
constexpr int kPlaceHeight = 120;

}  // namespace

int PictureFor(std::uint8_t optionConfig0, std::uint8_t optionConfig1,
               std::uint16_t firmwareNumber) {
    if ((optionConfig0 >> kDiagLevelShift) == kOtherHousingLevel) {
        return kPictureOtherHousing;
    }
    if (firmwareNumber < kFirmwareWithPressureParam || (optionConfig1 & kSingleSensorBit) != 0) {
        return kPictureTwoGauges;
    }
    return kPictureThreeGauges;
}

CDevicePictureDlg::CDevicePictureDlg(QWidget* parent)
    : DialogBase(parent, Frame::WithSystemMenu),
      m_bitmapId(PictureFor(BoundBytes("OptionConfig")[0], BoundBytes("OptionConfig")[1],
                            Jvp2xr().firmwareNumber)),
      m_place(new QWidget(this)) {
    setObjectName(QStringLiteral("devicePictureDialog"));
    setWindowTitle(QString::fromUtf8(kProgramTitle));
    Named(m_place, kPicturePlace)->setMinimumSize(kPlaceWidth, kPlaceHeight);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_place, 0, Qt::AlignLeft | Qt::AlignTop);
}

void CDevicePictureDlg::OnInitDialog() {
    // A missing picture leaves the window without one (the bitmap window logs the miss).
    m_picture.ShowBitmap(m_place, m_bitmapId, 0, 0);
    if (!m_picture.Bitmap().isNull()) {
        m_place->setFixedSize(m_picture.Bitmap().size());
    }
}

}  // namespace kv::jvp2xr
