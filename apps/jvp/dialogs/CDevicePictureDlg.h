#pragma once
// The window with the positioner's picture that the Monitor page shows while it reads the
// device at start (dialog 151, caption "Orlent JVP"): bitmap 134 at the top-left corner of its
// placeholder (control 1183), drawn at its own size. Modeless; the Monitor destroys it after
// its reads. UI thread only.

#include "dialogs/CPictureDlg.h"

namespace kv::jvp {

class CDevicePictureDlg : public kv::appkit::CPictureDlg {
    Q_OBJECT

public:
    static constexpr int kPicturePlace = 1183;
    static constexpr int kPictureBitmap = 134;

    explicit CDevicePictureDlg(QWidget* parent = nullptr);
};

}  // namespace kv::jvp
