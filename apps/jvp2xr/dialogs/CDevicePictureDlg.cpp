/*
 * Chooses the device picture from two option bytes and the firmware number and hands it to the
 * shared picture dialog, which gets its choice once, at construction.
 */
#include "dialogs/CDevicePictureDlg.h"

#include "helpers/Jvp2xrCommandRules.h"
#include "startup/Jvp2xrGlobals.h"

namespace kv::jvp2xr {

namespace {

constexpr std::uint8_t kOtherHousingLevel = 1;

}  // namespace

int PictureFor(std::uint8_t optionConfig0, std::uint8_t optionConfig1,
               std::uint16_t firmwareNumber) {
    // The housing is tested first, so this level decides the picture whatever the firmware or the
    // sensor bit.
    if ((optionConfig0 >> kDiagLevelShift) == kOtherHousingLevel) {
        return kPictureOtherHousing;
    }
    if (firmwareNumber < kFirmwareWithPressureParam || (optionConfig1 & kSingleSensorBit) != 0) {
        return kPictureTwoGauges;
    }
    return kPictureThreeGauges;
}

CDevicePictureDlg::CDevicePictureDlg(QWidget* parent)
    : CPictureDlg(kPicturePlace,
                  PictureFor(BoundBytes("OptionConfig")[0], BoundBytes("OptionConfig")[1],
                             Jvp2xr().firmwareNumber),
                  kProgramTitle, parent) {}

}  // namespace kv::jvp2xr
