#include "dialogs/CHotSwapDlg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kv::appkit {

CHotSwapDlg::CHotSwapDlg(QWidget* parent)
    : DialogBase(parent, Frame::WithSystemMenu),
      m_rotation(Named(new QLineEdit, kIdRotation)),
      m_clockwise(Named(new QRadioButton(QStringLiteral("Clockwise")), kIdClockwise)),
      m_counterClockwise(
          Named(new QRadioButton(QStringLiteral("Counter Clockwise")), kIdCounterClockwise)),
      m_position(Named(new QLineEdit, kIdPosition)),
      m_openStop(Named(new QLineEdit, kIdOpenStop)),
      m_range(Named(new QLineEdit, kIdRange)) {
    setObjectName(QStringLiteral("hotSwapDialog"));
    setWindowTitle(QStringLiteral("Hot Swap Parameters"));
    auto* directions = new QHBoxLayout;
    directions->addWidget(m_clockwise);
    directions->addWidget(m_counterClockwise);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Rotation (degrees)"), m_rotation);
    form->addRow(QStringLiteral("Direction"), directions);
    form->addRow(QStringLiteral("Current Position"), m_position);
    form->addRow(QStringLiteral("Open Stop Adjustment"), m_openStop);
    // The range is kept with the values but neither shown nor used.
    form->addRow(QStringLiteral("Range"), m_range);
    form->setRowVisible(m_range, false);
    m_range->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(MakeButton(IDOK, QStringLiteral("OK"), true));
    buttons->addWidget(MakeButton(IDCANCEL, QStringLiteral("Cancel"), false));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void CHotSwapDlg::OnInitDialog() {
    const HotSwapEntries entries = m_model.Entries();
    m_rotation->setText(QString::fromStdString(entries.rotation));
    m_position->setText(QString::fromStdString(entries.position));
    m_openStop->setText(QString::fromStdString(entries.openStop));
    m_range->setText(QString::fromStdString(entries.range));
    (entries.counterClockwise ? m_counterClockwise : m_clockwise)->setChecked(true);
}

void CHotSwapDlg::OnOK() {
    const HotSwapEntries entries{m_rotation->text().toStdString(),
                                 m_position->text().toStdString(),
                                 m_openStop->text().toStdString(), m_range->text().toStdString(),
                                 !m_clockwise->isChecked()};
    if (const std::optional<std::string> refused = m_model.Take(entries)) {
        ShowMessage(*refused);
        m_rotation->setFocus();
        m_rotation->selectAll();
        return;
    }
    EndDialog(IDOK);
}

}  // namespace kv::appkit
