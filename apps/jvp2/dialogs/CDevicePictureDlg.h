#pragma once
// The window with the positioner's picture that the Monitor page shows while it identifies the
// device (dialog 151): bitmap 134 at the corner of its placeholder (control 1269), drawn at its
// own size, under the caption "Orlent JVP2". Modeless; the Monitor destroys it after its reads.
// UI thread only.

#include "dialogs/CPictureDlg.h"

namespace kv::jvp2 {

class CDevicePictureDlg : public kv::appkit::CPictureDlg {
    Q_OBJECT

public:
    static constexpr int kPicturePlace = 1269;
    static constexpr int kPictureBitmap = 134;

    explicit CDevicePictureDlg(QWidget* parent = nullptr);
};

}  // namespace kv::jvp2
