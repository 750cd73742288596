#pragma once
// The device picture a program shows while its first page connects: a small dialog with the
// program's caption, the device's bitmap at its own size from the top-left corner of the
// placeholder control 1355 (the control only marks the place; a larger bitmap reaches past it),
// and a line that counts the operations still to come. The first page creates it modeless and
// destroys it when it is ready. UI thread only.

#include <string>

#include "dialogs/CBitmapWnd.h"
#include "dialogs/DialogBase.h"

class QLabel;

namespace kv::appkit {

struct DevicePictureOptions {
    std::string caption;
    int bitmapId = 0;  // the Qt resource ":/bitmaps/<id>"
};

class CDevicePictureDlg : public kv::dialogs::DialogBase {
    Q_OBJECT

public:
    static constexpr int kPicture = 1355;

    explicit CDevicePictureDlg(DevicePictureOptions options, QWidget* parent = nullptr);

    // "%d operations remaining" under the picture.
    void ShowRemaining(int count);

    const CBitmapWnd& BitmapWindow() const { return m_bitmap; }
    QWidget* Placeholder() const { return m_placeholder; }
    QLabel* RemainingText() const { return m_remaining; }

protected:
    void OnInitDialog() override;

private:
    DevicePictureOptions m_options;
    QWidget* m_placeholder;
    QLabel* m_remaining;
    CBitmapWnd m_bitmap;
};

}  // namespace kv::appkit
