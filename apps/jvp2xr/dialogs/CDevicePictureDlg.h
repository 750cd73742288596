#pragma once
// The window with the positioner's picture that the Monitor page shows while it reads the
// device at start (dialog 151): the picture of the variant at the corner of its placeholder
// (control 1320), drawn at its own size. Modeless; the Monitor destroys it after its reads.
// UI thread only.

#include <cstdint>

#include "dialogs/CPictureDlg.h"

namespace kv::jvp2xr {

// The pictures of the variants: three gauges, two gauges, the other housing.
inline constexpr int kPictureThreeGauges = 134;
inline constexpr int kPictureTwoGauges = 218;
inline constexpr int kPictureOtherHousing = 219;

// The picture of a positioner: the other housing for diagnostics option level 1 ("OptionConfig"
// byte 0 bits 5..7 = 001); two gauges before firmware 30105 or with one actuator pressure sensor
// (byte 1 bit 1); three gauges otherwise.
int PictureFor(std::uint8_t optionConfig0, std::uint8_t optionConfig1,
               std::uint16_t firmwareNumber);

class CDevicePictureDlg : public kv::appkit::CPictureDlg {
    Q_OBJECT

public:
    static constexpr int kPicturePlace = 1320;

    // The picture follows the bound "OptionConfig" and the firmware number at construction.
    explicit CDevicePictureDlg(QWidget* parent = nullptr);
};

}  // namespace kv::jvp2xr
