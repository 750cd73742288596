#include "check/CQ2Check.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "dialogs/DialogBase.h"
#include "dialogs/JvpDialogHelp.h"

namespace kv::jvp4000 {

namespace {

// The positioner's template calls the drive output field "PWM".
void LabelCheckField(QWidget& page, int id, const QString& text) {
    auto* field = page.findChild<QLineEdit*>(kv::dialogs::ControlName(id));
    if (field == nullptr) {
        return;
    }
    for (QFormLayout* form : page.findChildren<QFormLayout*>()) {
        if (auto* label = qobject_cast<QLabel*>(form->labelForField(field)); label != nullptr) {
            label->setText(text);
        }
    }
}

}  // namespace

CQ2Check::CQ2Check(QWidget* parent) : CheckPage(parent), m_picturePlace(new QWidget) {
    m_picturePlace->setObjectName(kv::dialogs::ControlName(kJvpPicturePlace));
    m_picturePlace->setFixedSize(JvpDevicePictureOptions().placeholderSize);
    LabelCheckField(*this, kIdPwm, QStringLiteral("PWM"));
    // The picture takes a column of its own beside the information and the readings.
    if (auto* columns = qobject_cast<QBoxLayout*>(layout()); columns != nullptr) {
        columns->addWidget(m_picturePlace, 0, Qt::AlignTop);
    }
}

void CQ2Check::OnInitDialog() {
    m_picture.ShowBitmap(m_picturePlace, kJvpPictureBitmap, 0, 0);
    // A larger picture would be cut at the placeholder's edge: the placeholder grows to it.
    if (!m_picture.Bitmap().isNull()) {
        m_picturePlace->setFixedSize(
            JvpDevicePictureOptions().placeholderSize.expandedTo(m_picture.Bitmap().size()));
    }
    CheckPage::OnInitDialog();
}

}  // namespace kv::jvp4000
