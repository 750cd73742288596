#pragma once
// The small window with the device's picture that the Overview shows while it initialises
// (dialog 151): the picture (bitmap 241) at its placeholder, titled by the device's maker.
// Modeless; the Overview destroys it once it has initialised. Programs built on this one show
// their own picture, placeholder and caption through PictureOptions; a picture larger than its
// placeholder keeps the placeholder's corner and takes the room it needs. UI thread only.

#include <QSize>
#include <cstdint>
#include <string>

#include "dialogs/CBitmapWnd.h"
#include "dialogs/DialogBase.h"

class QLabel;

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

    struct PictureOptions {
        std::string caption;  // empty: the caller titles the window
        int bitmapId = kPictureBitmap;
        int placeholderId = kPicturePlace;
        QSize placeholderSize{kPictureWidth, kPictureHeight};
    };

    explicit CDevicePictureDlg(QWidget* parent);
    CDevicePictureDlg(const PictureOptions& options, QWidget* parent);

    // "Orlent PALLAS" for manufacturer 101 (the first byte of the device's address), else
    // "Orlent LANCET".
    static std::string TitleFor(std::uint8_t manufacturerId);

    const CBitmapWnd& Picture() const { return m_picture; }
    QWidget* Placeholder() const { return m_place; }

    // "%d operations remaining" under the picture.
    void ShowRemaining(int count);
    QLabel* RemainingText() const { return m_remaining; }

protected:
    void OnInitDialog() override;

private:
    PictureOptions m_options;
    QWidget* m_place;
    QLabel* m_remaining;
    CBitmapWnd m_picture;
};

}  // namespace kv::pallas
