#pragma once
// Orlent JVp4000's Check page: Orlent Pallas's Check page (readings, Set I/P with its lamp, Full
// Open and Full Closed, information fields) in the positioner's layout, with the positioner's
// picture (bitmap 134) drawn at its placeholder, control 1355. The picture is placed before the
// page's start-up, so it shows also when the start was abandoned. UI thread only.

#include "dialogs/CBitmapWnd.h"
#include "maintenance/CheckPage.h"

namespace kv::jvp4000 {

class CQ2Check : public kv::pallas::CheckPage {
    Q_OBJECT

public:
    static constexpr int kIdPwm = 1099;

    explicit CQ2Check(QWidget* parent = nullptr);

    const CBitmapWnd& Picture() const { return m_picture; }

protected:
    void OnInitDialog() override;

private:
    QWidget* m_picturePlace;
    CBitmapWnd m_picture;
};

}  // namespace kv::jvp4000
