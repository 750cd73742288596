#pragma once
// The window with the transmitter's picture that the Monitor page shows while it reads the
// device at start (dialog 151, caption "Orlent GLMX", "Reading data from GLMX"): bitmap 130 at
// the top-left corner of its placeholder (control 1026), drawn at its own size. Modeless; the
// Monitor destroys it after its reads. UI thread only.

#include "dialogs/CPictureDlg.h"

namespace kv::glmx {

class GlmxDevicePictureDlg final : public kv::appkit::CPictureDlg {
    Q_OBJECT

public:
    static constexpr int kPicturePlace = 1026;
    static constexpr int kPictureBitmap = 130;

    explicit GlmxDevicePictureDlg(QWidget* parent = nullptr);
};

}  // namespace kv::glmx
