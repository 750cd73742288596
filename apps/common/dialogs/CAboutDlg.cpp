/*
 * Builds the whole About box in the constructor: icon on the left, version and path lines beside
 * it, OK below. The two lines are named by control id, which is how Line() finds them again later.
 */
#include "dialogs/CAboutDlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "dialogs/DialogLayout.h"
#include "kv/platform/Paths.h"
#include "kv/rc/BuildVersion.h"

namespace kv::appkit {

namespace {

constexpr int kIconSize = 32;

}  // namespace

CAboutDlg::CAboutDlg(const std::string& productTitle, QWidget* parent)
    : DialogBase(parent, Frame::WithSystemMenu) {
    setObjectName(QStringLiteral("aboutDialog"));
    const QString title = QString::fromStdString(productTitle);
    setWindowTitle(QStringLiteral("About ") + title);

    // The program's own icon; the style's information icon for a program that sets none.
    QIcon icon = QApplication::windowIcon();
    // A null icon would give an empty pixmap and leave a blank space beside the text.
    if (icon.isNull()) {
        icon = style()->standardIcon(QStyle::SP_MessageBoxInformation);
    }
    auto* iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("aboutIcon"));
    // The size is an upper limit: an icon with only smaller images is not scaled up.
    iconLabel->setPixmap(icon.pixmap(kIconSize, kIconSize));
    iconLabel->setAlignment(Qt::AlignTop);

    auto* version = Named(
        new QLabel(title + QStringLiteral(" Version ") +
                       QString::fromUtf8(kv::rc::BuildVersion()),
                   this),
        kVersionLine);
    auto* path = Named(
        new QLabel(QString::fromStdString(kv::platform::ProgramPath().string()), this), kPathLine);
    // Lets the user mark and copy the path with the mouse.
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* lines = new QVBoxLayout;
    lines->addWidget(version);
    lines->addWidget(path);
    auto* row = new QHBoxLayout;
    row->addWidget(iconLabel);
    row->addLayout(lines, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(kv::dialogs::ButtonRow({MakeButton(IDOK, QStringLiteral("OK"), true)}));
}

// Returns null for an id that names no label in this box.
QLabel* CAboutDlg::Line(int id) const {
    return findChild<QLabel*>(kv::dialogs::ControlName(id));
}

}  // namespace kv::appkit
