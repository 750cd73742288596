#pragma once
// The small window with the device's picture that the Overview shows while it initialises
// (dialog 151): the picture (bitmap 241) at its placeholder, titled by the device's maker.
// Modeless; the Overview destroys it once it has initialised. UI thread only.

#include <cstdint>
#include <string>

#include "dialogs/CBitmapWnd.h"
#include "dialogs/DialogBase.h"

namespace kv::pallas {

class CDevicePictureDlg : public kv::dialogs::DialogBase {
    Q_OBJECT

public:
    static constexpr int IDD = 151;
    static constexpr int kPicturePlace = 1497;
    static constexpr int kPictureBitmap = 241;
    // The picture's own size; its placeholders take it.
    static constexpr int kPictureWidth = 96;
    static constexpr int kPictureHeight = 112;

    explicit CDevicePictureDlg(QWidget* parent);

    // "Orlent PALLAS" for manufacturer 101 (the first byte of the device's address), else
    // "Orlent LANCET".
    static std::string TitleFor(std::uint8_t manufacturerId);

    const CBitmapWnd& Picture() const { return m_picture; }

protected:
    void OnInitDialog() override;

private:
    QWidget* m_place;
    CBitmapWnd m_picture;
};

}  // namespace kv::pallas
