#include "dialogs/CPictureDlg.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kv::appkit {

namespace {

// The placeholder's size before the picture is placed; the picture sets the final size.
constexpr int kPlaceWidth = 150;
constexpr int kPlaceHeight = 120;

}  // namespace

CPictureDlg::CPictureDlg(int placeholderId, int bitmapId, const std::string& caption,
                         QWidget* parent, const std::string& text)
    : DialogBase(parent, Frame::WithSystemMenu), m_bitmapId(bitmapId), m_place(new QWidget(this)) {
    setObjectName(QStringLiteral("devicePictureDialog"));
    setWindowTitle(QString::fromStdString(caption));
    Named(m_place, placeholderId)->setMinimumSize(kPlaceWidth, kPlaceHeight);
    auto* layout = new QVBoxLayout(this);
    if (!text.empty()) {
        auto* label = new QLabel(QString::fromStdString(text), this);
        label->setObjectName(QStringLiteral("pictureText"));
        layout->addWidget(label);
    }
    layout->addWidget(m_place, 0, Qt::AlignLeft | Qt::AlignTop);
}

void CPictureDlg::OnInitDialog() {
    // A missing picture leaves the window without one (the bitmap window logs the miss).
    m_picture.ShowBitmap(m_place, m_bitmapId, 0, 0);
    if (!m_picture.Bitmap().isNull()) {
        m_place->setFixedSize(m_picture.Bitmap().size());
    }
}

}  // namespace kv::appkit
